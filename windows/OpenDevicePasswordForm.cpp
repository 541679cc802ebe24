/*
 * Collects one password through the base dialog and lets the shared device password rules judge it
 * when OK is pressed. The number mode selects both the entry's length limit and the check. A
 * result is stored just before the dialog accepts, so callers read it after an accepted run.
 */
#include "windows/OpenDevicePasswordForm.h"

#include "windows/DevicePasswordRules.h"

#include <QLineEdit>

TOpenDevicePasswordForm::TOpenDevicePasswordForm(QWidget* owner, bool numberMode)
    : TPasswordEntryDialog(owner, tr("OK"))
{
    setObjectName(QStringLiteral("OpenDevicePasswordForm"));
    setWindowTitle(tr("Device password..."));
    AddText(tr("The device is protected by passwords!"), true);
    AddText(tr("The password needed to access:"));
    PasswordEdit = AddEntry(true, DevicePasswordMaxLength(numberMode));
    FinishLayout();
    // Comes after AddEntry, because it writes through PasswordEdit.
    SetPasswordFormModeIsNumberMode(numberMode);
}

void TOpenDevicePasswordForm::SetPasswordFormModeIsNumberMode(bool numberMode)
{
    FPasswordIsNumModeORStringMode = numberMode;
    PasswordEdit->setMaxLength(DevicePasswordMaxLength(numberMode));
    FPasswordNum = 0;
    FPasswordStr.clear();
}

void TOpenDevicePasswordForm::OkClick()
{
    const TDevicePasswordCheck check = CheckDevicePasswordEntry(PasswordEdit->text(), FPasswordIsNumModeORStringMode);
    if (check.Ok()) {
        FPasswordNum = check.Number;
        FPasswordStr = check.Text;
        accept();
        return;
    }
    // A refusal resets the current mode's result and leaves the dialog open for another try.
    if (FPasswordIsNumModeORStringMode)
        FPasswordNum = 0;
    else
        FPasswordStr.clear();
    Refuse(DevicePasswordSyntaxText(check.Error), PasswordEdit);
}
