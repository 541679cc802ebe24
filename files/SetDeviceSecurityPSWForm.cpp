/*
 * Takes a new password from two fields and accepts only when CheckNewDevicePassword passes both
 * texts for the current mode, number or letters. The result is stored just before accept(), for
 * the caller to read afterwards. A refusal records the error code and leaves the dialog without
 * accepting it.
 */
#include "files/SetDeviceSecurityPSWForm.h"

#include <QLineEdit>

TSetDeviceSecurityPSW::TSetDeviceSecurityPSW(QWidget* owner, bool numberModeOn)
    : TPasswordEntryDialog(owner, tr("Save"))
{
    setObjectName(QStringLiteral("SetDeviceSecurityPSW"));
    setWindowTitle(tr("Device write protection..."));
    AddText(tr("Password:"));
    PasswordEdit1 = AddEntry(true, DevicePasswordMaxLength(numberModeOn));
    AddText(tr("Password retry:"));
    PasswordEdit2 = AddEntry(true, DevicePasswordMaxLength(numberModeOn));
    FinishLayout();
    // Uses both edits, so it has to come after the AddEntry calls.
    SetPasswordFormModeIsNumberMode(numberModeOn);
}

void TSetDeviceSecurityPSW::SetPasswordFormModeIsNumberMode(bool numberMode)
{
    FPasswordIsNumModeORStringMode = numberMode;
    PasswordEdit1->setMaxLength(DevicePasswordMaxLength(numberMode));
    PasswordEdit2->setMaxLength(DevicePasswordMaxLength(numberMode));
    FPasswordNum = 0;
    FPasswordStr.clear();
}

void TSetDeviceSecurityPSW::OkClick()
{
    const TDevicePasswordCheck check
        = CheckNewDevicePassword(PasswordEdit1->text(), PasswordEdit2->text(), FPasswordIsNumModeORStringMode);
    FSyntaxError = check.Error;
    if (check.Ok()) {
        FPasswordNum = check.Number;
        FPasswordStr = check.Text;
        accept();
        return;
    }
    if (check.Error == dps_NotNumber)
        FPasswordNum = 0;
    if (check.Error == dps_NotERULetter)
        FPasswordStr.clear();
    // Only an empty retry is reported against the second edit; every other error goes to the
    // first.
    Refuse(DevicePasswordSyntaxText(check.Error), check.Error == dps_SecondEmpty ? PasswordEdit2 : PasswordEdit1);
}
