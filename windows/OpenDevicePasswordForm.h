#pragma once
// Asks for the password of a device that reports itself locked: a number
// 0000-9999 (every caller) or, in letter mode, nine letters E, R, U.
#include "windows/PasswordEntryDialog.h"

class TOpenDevicePasswordForm : public TPasswordEntryDialog {
    Q_OBJECT
public:
    explicit TOpenDevicePasswordForm(QWidget* owner = nullptr, bool numberMode = true);

    bool PasswordFormModeIsNumberMode() const { return FPasswordIsNumModeORStringMode; }
    void SetPasswordFormModeIsNumberMode(bool numberMode);
    // The accepted number and its four-digit text, or the accepted letters.
    int Password() const { return FPasswordNum; }
    const QString& PasswordStr() const { return FPasswordStr; }

protected:
    void OkClick() override;

private:
    QLineEdit* PasswordEdit = nullptr;
    bool FPasswordIsNumModeORStringMode = true;
    int FPasswordNum = 0;
    QString FPasswordStr;
};
