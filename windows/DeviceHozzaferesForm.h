#pragma once
// The non-modal wait and progress dialog of device work: a title, "Please
// wait!", a progress bar, a message line and an optional Cancel button that
// asks the owner to abort. Escape aborts only while Cancel is shown, so a
// wait that cannot be cancelled never reports an abort; the user cannot
// close the dialog, its owner hides it.
#include "windows/FormPozPlacement.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// Older name of the placement type.
using TFormPozition = TFormPozType;

using TAbortDeviceRequestEvents = std::function<void(QObject* Sender)>;

class TDeviceHozzaferesForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeviceHozzaferesForm(QWidget* owner = nullptr);

    // Empty text: the default title.
    void SetMessageTitle(const QString& text);
    QString MessageTitle() const;
    // Shows the one-cycle message instead of the text when one is set, once.
    void SetMessageStr(const QString& text);
    QString MessageStr() const;
    void SetProgressBarState(int maximum, bool visible);
    // Message, and the bar when it is shown; painted at once.
    void UpdateForm(const QString& text, int position, int maximum);
    void UpdateForm(const QString& text, int position);
    void UpdateProgressbarMax(int maximum);
    void UpdateProgressBar(int maximum, int position);

    bool CancelAbortGombVisible() const { return FCancelGombEnabled; }
    void SetCancelAbortGombVisible(bool visible);
    const QString& FixMessageOneCycle() const { return FixMessageStr; }
    void SetFixMessageOneCycle(const QString& text) { FixMessageStr = text; }
    TFormPozType OwnerFormPozSettings() const { return FOwnerFormPoz; }
    // Moves a shown dialog at once when its owner is a window.
    void SetOwnerFormPozSettings(TFormPozType placement);

    // Progress back at 0, the one-cycle message when set, shown without blocking.
    void Show();
    // Show, then placed against the owner as OwnerFormPozSettings says.
    void ShowInOwnerFormPoz();
    // Against a widget's window rectangle; anything else leaves the dialog in place.
    void FormRepozToOwnerFormPoz(QObject* component, TFormPozType placement);
    // Cancel, and Escape while Cancel is shown: with a handler, tells it.
    void AbortClick();

    int ProgressPosition() const;
    int ProgressMaximum() const;
    QPushButton* CancelButton() const { return CancelGomb; }

    TAbortDeviceRequestEvents OnAbortDevice;

    static QString DefaultTitle();

    // Older names, kept for the windows that already use them.
    TAbortDeviceRequestEvents& OnAbortRequest = OnAbortDevice;
    bool GetCancelAbortGombVisible() const { return CancelAbortGombVisible(); }
    void SetFixedOneCycleMessage(const QString& text) { SetFixMessageOneCycle(text); }
    void ShowProgress() { Show(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* MessageTitleLabel = nullptr;
    QLabel* WaitLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* MessageLabel = nullptr;
    QPushButton* CancelGomb = nullptr;
    bool FCancelGombEnabled = false;
    bool FProgressVisible = false;
    QString FixMessageStr;
    TFormPozType FOwnerFormPoz = fp_Center;
};
