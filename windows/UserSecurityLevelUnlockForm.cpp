/*
 * Asks for a password and turns it into a user level. OK first tests for a lock-out, then for a
 * configured password, then checks the entry against the digests; only a match leads to accept().
 * Failures go to the guard, which is held by reference and outlives the dialog, and to a count
 * that starts at zero with each dialog. The note under the entry is rebuilt from the guard and the
 * permitted levels whenever one of these may have changed.
 */
#include "windows/UserSecurityLevelUnlockForm.h"

#include "core/MessageService.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>

TUserSecurityLevelUnlockForm::TUserSecurityLevelUnlockForm(QWidget* owner, const TServiceLevelPasswords& passwords,
                                                           TServiceLevelLoginGuard& guard)
    : TPasswordEntryDialog(owner, tr("OK")), FPasswords(passwords), FGuard(guard)
{
    setObjectName(QStringLiteral("UserSecurityLevelUnlockForm"));
    // Wrong entries of other windows and earlier runs count too.
    FGuard.Reload();
    setWindowTitle(tr("Enter the service mode..."));
    AddText(tr("If you wants to enter service mode, please enter your password!"));
    AddText(tr("The password is:"));
    PasswordEdit = AddEntry(false, kServiceLevelPasswordMaxLength);
    NoteLabel = AddText(QString());
    NoteLabel->setWordWrap(true);
    NoteLabel->hide();
    NoteLabel->setStyleSheet(QStringLiteral("color: #a00000;"));
    FinishLayout();
    // While locked, the note counts down.
    FNoteTimer = new QTimer(this);
    FNoteTimer->setInterval(1000);
    connect(FNoteTimer, &QTimer::timeout, this, [this] { RefreshNote(); });
    setMinimumWidth(440);
    RefreshNote();
}

void TUserSecurityLevelUnlockForm::SetSuperUserEnabled(bool value)
{
    FPossible.SuperUser = value;
    RefreshNote();
}

void TUserSecurityLevelUnlockForm::SetCalUserEnabled(bool value)
{
    FPossible.CalUser = value;
    RefreshNote();
}

void TUserSecurityLevelUnlockForm::SetServiceUserEnabled(bool value)
{
    FPossible.ServiceUser = value;
    RefreshNote();
}

QString TUserSecurityLevelUnlockForm::NoteText() const
{
    return NoteLabel->text();
}

void TUserSecurityLevelUnlockForm::showEvent(QShowEvent* event)
{
    TPasswordEntryDialog::showEvent(event);
    // The constructor's refresh ran while the dialog was hidden and so left the timer stopped; a
    // lock-out already in force starts its countdown here.
    RefreshNote();
}

QString TUserSecurityLevelUnlockForm::NoPasswordText() const
{
    return tr("No service-level password is set on this computer, so the service mode cannot be entered.\n"
              "See \"Service-level passwords\" in the README.");
}

QString TUserSecurityLevelUnlockForm::LockedText() const
{
    // Rounds up, so the countdown does not reach 0 while time remains: 1 ms gives 1 s, 1000 ms
    // gives 1 s, 1001 ms gives 2 s.
    const qint64 seconds = (FGuard.RemainingLockMs() + 999) / 1000;
    return tr("Too many wrong passwords: the service mode can be tried again in %1 s.").arg(seconds);
}

void TUserSecurityLevelUnlockForm::RefreshNote()
{
    QStringList lines;
    if (!AnyServiceLevelUnlockable(FPossible, FPasswords)) {
        lines << NoPasswordText();
    } else {
        const QStringList missing = UnconfiguredServiceLevels(FPossible, FPasswords);
        if (!missing.isEmpty())
            lines << tr("No password is set for: %1.").arg(missing.join(QStringLiteral(", ")));
    }
    const bool locked = FGuard.Locked();
    if (locked)
        lines << LockedText();
    const QString note = lines.join(QLatin1Char('\n'));
    // The timer comes here every second, so the layout is touched only when the text differs. qMax
    // lets the window grow for a longer note but does not shrink it again.
    if (note != NoteLabel->text()) {
        NoteLabel->setText(note);
        NoteLabel->setVisible(!lines.isEmpty());
        // The wrapped note decides the height.
        layout()->activate();
        resize(width(), qMax(height(), heightForWidth(width())));
    }
    if (locked && isVisible())
        FNoteTimer->start();
    else
        FNoteTimer->stop();
}

void TUserSecurityLevelUnlockForm::OkClick()
{
    FPassword = PasswordEdit->text();
    // Falls back to the normal level first, so that each path below except a match leaves no level
    // from an earlier OK.
    FUserSecurityLevel = kNormalUserLevel;
    // Neither a lock-out nor a missing digest counts as a wrong entry.
    if (FGuard.Locked()) {
        RefreshNote();
        Refuse(LockedText(), PasswordEdit);
        return;
    }
    if (!AnyServiceLevelUnlockable(FPossible, FPasswords)) {
        Refuse(NoPasswordText(), PasswordEdit);
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor); // the digests are slow on purpose
    const uint8_t level = CheckServiceLevelPassword(FPassword, FPossible, FPasswords);
    QGuiApplication::restoreOverrideCursor();
    if (level != kNormalUserLevel) {
        FUserSecurityLevel = level;
        FGuard.RegisterSuccess();
        accept();
        return;
    }
    FGuard.RegisterFailure();
    // The count is raised only further down, so it holds the earlier wrong entries of this dialog:
    // kFreeFailures of them are refused in place and the next one closes it. The failure is
    // registered before this test, so a lock-out it sets off closes the dialog at once.
    if (FWrongPasswordNum >= TServiceLevelLoginGuard::kFreeFailures || FGuard.Locked()) {
        ShowMessage(this, mk_Warning, tr("Wrong password input!") + QStringLiteral("\r\n") + LockedText());
        reject();
        return;
    }
    ++FWrongPasswordNum;
    Refuse(tr("Wrong password input!"), PasswordEdit);
    RefreshNote();
}
