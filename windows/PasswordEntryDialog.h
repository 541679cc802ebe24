#pragma once
// Base of the small password dialogs: texts and entries stacked, the "Hide
// password" switch (checked at start), OK and Cancel. Enter in an entry moves
// on to the next entry, and from the last to OK, only when it is not empty;
// Escape and Cancel close with Cancel; showing clears the entries and
// focuses the first one. Subclasses check the entries when OK is pressed.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QValidator>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Turns typed letters into capitals; accepts everything else as it is.
class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

class TPasswordEntryDialog : public QDialog {
    Q_OBJECT
public:
    bool PasswordHide() const;
    void SetPasswordHide(bool hide);
    // Modal, through the message service; QDialog::Accepted on success.
    int Execute();

    QLineEdit* PasswordEntry(int index = 0) const { return FEntries.value(index); }
    QPushButton* OkButton() const { return OkGomb; }

protected:
    TPasswordEntryDialog(QWidget* owner, const QString& okCaption);

    QLabel* AddText(const QString& text, bool bold = false);
    QLineEdit* AddEntry(bool upperCase, int maxLength);
    // The switch and the buttons go below what was added so far.
    void FinishLayout();
    virtual void OkClick() = 0;
    // Warns and puts the focus back into an entry.
    void Refuse(const QString& warning, QLineEdit* focus);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* FLayout = nullptr;
    QCheckBox* HidePass = nullptr;
    QPushButton* OkGomb = nullptr;
    QPushButton* CancelGomb = nullptr;
    QList<QLineEdit*> FEntries;
};
