#pragma once
// The program's service-mode login: a correct password raises the user level
// from 17 to 51 (super user), 119 (calibration user) or 127 (service user),
// as far as the caller allows. Passwords are checked against the digests of
// the settings file; wrong entries are counted by a guard that outlives the
// dialog, so closing and reopening it does not lift a lock-out.
#include "windows/PasswordEntryDialog.h"
#include "windows/ServiceLevelLogin.h"

class QTimer;

class TUserSecurityLevelUnlockForm : public TPasswordEntryDialog {
    Q_OBJECT
public:
    explicit TUserSecurityLevelUnlockForm(QWidget* owner, const TServiceLevelPasswords& passwords,
                                          TServiceLevelLoginGuard& guard = ProgramServiceLevelLoginGuard());

    bool SuperUserEnabled() const { return FPossible.SuperUser; }
    void SetSuperUserEnabled(bool value);
    bool CalUserEnabled() const { return FPossible.CalUser; }
    void SetCalUserEnabled(bool value);
    bool ServiceUserEnabled() const { return FPossible.ServiceUser; }
    void SetServiceUserEnabled(bool value);
    // The last entry and the granted level (17 unless OK succeeded).
    const QString& Password() const { return FPassword; }
    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
    int WrongPasswordNum() const { return FWrongPasswordNum; }

    QString NoteText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void OkClick() override;

private:
    void RefreshNote();
    QString LockedText() const;
    QString NoPasswordText() const;

    QLineEdit* PasswordEdit = nullptr;
    QLabel* NoteLabel = nullptr;
    QTimer* FNoteTimer = nullptr;
    TServiceLevelPasswords FPasswords;
    TServiceLevelLoginGuard& FGuard;
    TServiceLevelPossible FPossible;
    QString FPassword;
    uint8_t FUserSecurityLevel = kNormalUserLevel;
    int FWrongPasswordNum = 0;
};
