#pragma once
// The non-modal wait and progress dialog of device work: a title, a message
// line, an optional progress bar and an optional Cancel button.
#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

enum TFormPozition { fp_Default, fp_Center };

class TDeviceHozzaferesForm : public QDialog {
public:
    explicit TDeviceHozzaferesForm(QWidget* owner = nullptr);

    // Empty text: the default title.
    void SetMessageTitle(const QString& text);
    QString MessageTitle() const;
    void SetMessageStr(const QString& text);
    QString MessageStr() const;
    // Shown instead of the next message once, then forgotten.
    void SetFixedOneCycleMessage(const QString& text) { FFixedOneCycleMessage = text; }
    void SetProgressBarState(int maximum, bool visible);
    void UpdateForm(const QString& text, int position, int maximum);
    void UpdateProgressbarMax(int maximum);
    void SetCancelAbortGombVisible(bool visible);
    bool GetCancelAbortGombVisible() const { return FCancelVisible; }
    void FormRepozToOwnerFormPoz(QWidget* ownerForm, TFormPozition position);
    // Shows without blocking, progress back at 0.
    void ShowProgress();
    // Cancel button (and Escape) with a handler set.
    void AbortClick();

    bool ProgressBarVisible() const;
    int ProgressPosition() const;
    int ProgressMaximum() const;
    QPushButton* CancelButton() const { return FCancelButton; }

    std::function<void(QObject* Sender)> OnAbortRequest;

    static QString DefaultTitle();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* FTitleLabel = nullptr;
    QLabel* FMessageLabel = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QPushButton* FCancelButton = nullptr;
    bool FCancelVisible = false;
    bool FProgressVisible = false;
    QString FFixedOneCycleMessage;
};
