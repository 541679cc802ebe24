#pragma once
// "Device write protection...": a new write-protection password for a
// device, typed twice, as a number 0000-9999 or as nine letters E, R, U.
#include "windows/DevicePasswordRules.h"
#include "windows/PasswordEntryDialog.h"

class TSetDeviceSecurityPSW : public TPasswordEntryDialog {
    Q_OBJECT
public:
    explicit TSetDeviceSecurityPSW(QWidget* owner = nullptr, bool numberModeOn = true);

    bool PasswordFormModeIsNumberMode() const { return FPasswordIsNumModeORStringMode; }
    void SetPasswordFormModeIsNumberMode(bool numberMode);
    uint16_t Password() const { return FPasswordNum; }
    const QString& PasswordStr() const { return FPasswordStr; }
    // The code of the last refused Save (dps_Ok after a good one).
    TDevicePasswordSyntax SyntaxErrorCode() const { return FSyntaxError; }

protected:
    void OkClick() override;

private:
    QLineEdit* PasswordEdit1 = nullptr;
    QLineEdit* PasswordEdit2 = nullptr;
    bool FPasswordIsNumModeORStringMode = true;
    uint16_t FPasswordNum = 0;
    QString FPasswordStr;
    TDevicePasswordSyntax FSyntaxError = dps_Ok;
};
