/*
 * Drives the device dialogs and frames as a user would, with real key events and clicks on their
 * inner widgets, and then checks what is shown, what is returned and which handlers ran. Message
 * boxes do not appear: a TMessageServiceScope puts a TScriptedMessageService in place while it
 * lives, which records each question in Asked and can run modal forms through FormRunner. Steps
 * that depend on timers or window activation wait with WaitFor. The service-level tests share one
 * login guard between dialogs and move its clock by hand, so a lock passes without real waiting.
 */
#include "app/gui/GuiWait.h"
#include "core/MessageService.h"
#include "windows/DevIDAndInfoFrame.h"
#include "windows/gui/TypeKeys.h"
#include "windows/DeviceHozzaferesForm.h"
#include "windows/DeviceInfoBoxFrame.h"
#include "windows/OpenDevicePasswordForm.h"
#include "windows/TimeOutMsgForm.h"
#include "windows/UserSecurityLevelUnlockForm.h"

#include <QApplication>
#include <QCheckBox>
#include "windows/IdentityDateEditView.h"
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Window activation is granted by the window system some time after the request, so the result has
// to be waited for. Focus checks need it, because hasFocus() is true only inside the active
// window.
bool ShownAndActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    return WaitFor([&] { return w.isActiveWindow(); });
}

// Wait dialog ------------------------------------------------------------------------------

TEST(DeviceWaitDialog, EscapeAbortsOnlyWhileCancelIsShown)
{
    TDeviceHozzaferesForm form;
    int aborts = 0;
    form.OnAbortRequest = [&](QObject*) { ++aborts; }; // the older name sets the same handler
    // The handler was assigned through OnAbortRequest and is read back through OnAbortDevice. A
    // failed check stops the test here, since the later steps count on that handler.
    ASSERT_TRUE(bool(form.OnAbortDevice));
    form.SetMessageStr(QStringLiteral("working"));
    form.Show();

    // While Cancel is hidden, Escape must neither count an abort, nor change the message, nor hide
    // the form the way a plain QDialog would.
    form.SetCancelAbortGombVisible(false);
    Key(&form, Qt::Key_Escape);
    EXPECT_EQ(aborts, 0);
    EXPECT_EQ(form.MessageStr(), QStringLiteral("working"));
    EXPECT_TRUE(form.isVisible());

    // With Cancel shown the same key raises the handler once, and the form puts its own text in
    // place of "working".
    form.SetCancelAbortGombVisible(true);
    Key(&form, Qt::Key_Escape);
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(form.MessageStr(), QStringLiteral("The aborting in progress"));
    EXPECT_TRUE(form.isVisible()); // only its owner hides it

    // Cancel is still shown here, but no handler is set. The message must stay "again", because a
    // text about aborting would announce something nobody carries out.
    form.OnAbortDevice = nullptr;
    form.SetMessageStr(QStringLiteral("again"));
    Key(&form, Qt::Key_Escape);
    EXPECT_EQ(form.MessageStr(), QStringLiteral("again"));

    // Its owner closes it without an abort request.
    form.OnAbortDevice = [&](QObject*) { ++aborts; };
    // The handler is set again before this close(), so a count that stays at 1 proves that closing
    // does not run through the abort path.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(aborts, 1);
}

TEST(DeviceWaitDialog, OneCycleMessageAndHiddenBar)
{
    TDeviceHozzaferesForm form;
    // The fixed text wins over one message and is then used up: "next" is swallowed and "fixed"
    // stays, while "after" appears normally and the stored text is empty.
    form.SetFixMessageOneCycle(QStringLiteral("fixed"));
    form.Show();
    EXPECT_EQ(form.MessageStr(), QStringLiteral("fixed"));
    form.SetMessageStr(QStringLiteral("next"));
    EXPECT_EQ(form.MessageStr(), QStringLiteral("fixed")); // instead of the next one
    form.SetMessageStr(QStringLiteral("after"));
    EXPECT_EQ(form.MessageStr(), QStringLiteral("after")); // and only once
    EXPECT_TRUE(form.FixMessageOneCycle().isEmpty());

    // With the second argument false, the message still changes but the bar is frozen: neither
    // position 5 nor the pair 20 and 7 gets through, so it stays at 0 of 10.
    form.SetProgressBarState(10, false);
    form.UpdateForm(QStringLiteral("msg only"), 5);
    form.UpdateProgressBar(20, 7);
    EXPECT_EQ(form.MessageStr(), QStringLiteral("msg only"));
    EXPECT_EQ(form.ProgressPosition(), 0);
    EXPECT_EQ(form.ProgressMaximum(), 10);
    form.SetProgressBarState(10, true);
    form.UpdateForm(QStringLiteral("m"), 5);
    EXPECT_EQ(form.ProgressPosition(), 5);
    // The first argument is the new maximum and the second the position, which is why 20 and 7
    // come back in that order.
    form.UpdateProgressBar(20, 7);
    EXPECT_EQ(form.ProgressMaximum(), 20);
    EXPECT_EQ(form.ProgressPosition(), 7);
    // Showing the form again starts a new run, so the position goes from 7 back to 0.
    form.Show();
    EXPECT_EQ(form.ProgressPosition(), 0);
}

TEST(DeviceWaitDialog, PlacedAgainstItsOwnerOrLeftInPlace)
{
    QWidget owner;
    owner.setGeometry(300, 200, 400, 300);
    owner.show();
    TDeviceHozzaferesForm form(&owner);
    form.move(10, 20);
    // All expected places are reckoned from the frame, which includes the window decoration, and
    // not from the geometry set above, which does not.
    const QRect o = owner.frameGeometry();
    // A plain QObject has no window geometry to align to, so the call must leave the form at (10,
    // 20).
    QObject notAForm;
    form.FormRepozToOwnerFormPoz(&notAForm, fp_Right);
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(10, 20));
    // The form starts at left + width, which is one pixel past QRect::right(), as right() is left
    // + width - 1. The two frames therefore touch without overlapping.
    form.FormRepozToOwnerFormPoz(&owner, fp_Right);
    EXPECT_EQ(form.frameGeometry().left(), o.left() + o.width());
    // Tops are aligned and the form is centred across. For example, an owner frame 400 wide and a
    // form 300 wide give an offset of (400 - 300) / 2 = 50.
    form.FormRepozToOwnerFormPoz(&owner, fp_TopTop);
    EXPECT_EQ(form.frameGeometry().top(), o.top());
    EXPECT_EQ(form.frameGeometry().left(), o.left() + (o.width() - form.frameGeometry().width()) / 2);

    // The setting moves a shown dialog at once.
    form.SetOwnerFormPozSettings(fp_BottomBottom);
    form.ShowInOwnerFormPoz();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.frameGeometry().top(), o.top() + o.height() - form.frameGeometry().height());
    // No show call follows, so the new left edge can come only from the setter itself.
    form.SetOwnerFormPozSettings(fp_LeftLeft);
    EXPECT_EQ(form.frameGeometry().left(), o.left());
}

// Time-out notice ---------------------------------------------------------------------------

TEST(TimeOutNotice, CountsDownInTheMessageAndClosesItself)
{
    TTimeOutMsgForm form;
    form.SetShowRemaningTimeOnInMsgText(true);
    // A tick takes one second off the count however long it lasts, so at 20 ms the five seconds
    // pass in about a tenth of a second. It is set before Show starts the countdown.
    form.SetTickIntervalMs(20);
    form.Show(QString(), QStringLiteral("Loading"), QStringLiteral("Left: <REMANING_TIME>"), 5);
    EXPECT_EQ(form.MessageText(), QStringLiteral("Left: 0:00:05"));
    EXPECT_EQ(form.MessageTitleText(), QStringLiteral("Loading"));
    ASSERT_TRUE(WaitFor([&] { return form.RemainingSeconds() <= 4; }));
    // The wait may notice the change late, after more ticks have passed. The exact text is
    // therefore demanded only if the count still stands at 4.
    EXPECT_TRUE(form.MessageText() == QStringLiteral("Left: 0:00:04") || form.RemainingSeconds() < 4);
    ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.RemainingSeconds(), 0);
    EXPECT_FALSE(form.TimerActive());
}

TEST(TimeOutNotice, PlaceholderRemovedWhenTimeNotShownAndOkCloses)
{
    TTimeOutMsgForm form;
    // The time is not shown in the text unless asked for, so the placeholder vanishes and leaves
    // "Loading done" without a gap.
    form.Show(QString(), QStringLiteral("t"), QStringLiteral("Loading <REMANING_TIME>done"), 3725);
    EXPECT_EQ(form.MessageText(), QStringLiteral("Loading done"));
    // Switching the time on after Show still finds the place for it, so the form must keep the
    // text with its placeholder and not just the stripped one. 3725 s is 1 * 3600 + 2 * 60 + 5,
    // hence 1:02:05.
    form.SetShowRemaningTimeOnInMsgText(true);
    EXPECT_EQ(form.MessageText(), QStringLiteral("Loading 1:02:05done"));
    EXPECT_TRUE(form.TimerActive());
    form.OkButton()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.TimerActive());
}

TEST(TimeOutNotice, ModalTimeOutReturnsOk)
{
    TScriptedMessageService service;
    TMessageServiceScope scope(service);
    // Takes the place of the blocking modal run: the dialog is opened without blocking and a local
    // loop spins until finished arrives. The connection is made before open(), so an early finish
    // is not missed.
    service.FormRunner = [](QObject* f) {
        auto* d = qobject_cast<QDialog*>(f);
        QEventLoop loop;
        QObject::connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
        // If the countdown never closed the dialog, the loop would end here with a result other
        // than Accepted, and the test would fail instead of hanging.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a guard, never the expected way out
        d->open();
        loop.exec();
        return d->result();
    };
    TTimeOutMsgForm form;
    form.SetTickIntervalMs(10);
    // Nobody presses OK, so Accepted must come from the countdown running out after two ticks of
    // 10 ms.
    EXPECT_EQ(form.ShowModal(QString(), QStringLiteral("t"), QStringLiteral("m"), 2), int(QDialog::Accepted));
    EXPECT_FALSE(form.TimerActive());
}

TEST(TimeOutNotice, HidingOkTakesTheCloseBoxAlong)
{
    TTimeOutMsgForm form;
    // Sixty seconds keep the countdown from closing the notice while the steps below check what
    // the user can do.
    form.Show(QString(), QStringLiteral("t"), QStringLiteral("m"), 60);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    form.TemporaryDisableOkGombVisibility();
    EXPECT_FALSE(form.OkGombVisible());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Qt hides a window when setWindowFlags changes its flags, so taking the close box away must
    // not leave the notice hidden.
    EXPECT_TRUE(form.isVisible());
    Key(&form, Qt::Key_Escape); // no way out for the user now
    EXPECT_TRUE(form.isVisible());
    form.RestoryOkGombVisibility();
    EXPECT_TRUE(form.OkGombVisible());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    // Hidden before the temporary hide: it stays hidden afterwards.
    form.SetOkGombVisible(false);
    form.TemporaryDisableOkGombVisibility();
    form.RestoryOkGombVisibility();
    EXPECT_FALSE(form.OkGombVisible());
    form.close(); // the caller can always close it
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.TimerActive());
}

// Identity frames ---------------------------------------------------------------------------

TEST(DevIDAndInfoFrame, SettersAreQuietAndEditsReport)
{
    TDevIDAndInfo_Frame frame;
    // Each handler appends its name and value to one list, so a single comparison checks the
    // order, the values and that nothing was reported twice.
    QStringList events;
    frame.OnDevTagChanged = [&](QObject*, const QString& t) { events << QStringLiteral("tag:") + t; };
    frame.OnDevDestriptionChanged = [&](QObject*, const QString& t) { events << QStringLiteral("descr:") + t; };
    frame.OnDevMessageChanged = [&](QObject*, const QString& t) { events << QStringLiteral("msg:") + t; };
    frame.OnDevLongTagChanged = [&](QObject*, const QString& t) { events << QStringLiteral("long:") + t; };
    frame.OnDevAddressChanged = [&](QObject*, uint8_t a) { events << QStringLiteral("addr:%1").arg(a); };
    frame.OnDevDateChanged = [&](QObject*, const QDate& d) { events << QStringLiteral("date:") + d.toString(Qt::ISODate); };

    frame.SetDevTag(QStringLiteral("TANK1"));
    frame.SetDevDesctription(QStringLiteral("Level"));
    frame.SetDevMessage(QStringLiteral("hello"));
    frame.SetDevLongTag(QStringLiteral("long tag"));
    frame.SetDevAddress(5);
    frame.SetDevDate(QDate(2020, 5, 6));
    frame.SetDevMaxPossibleAddress(3); // clamps the shown 5: still no event
    EXPECT_TRUE(events.isEmpty()) << qPrintable(events.join(QLatin1Char(',')));
    EXPECT_EQ(frame.DevTag(), QStringLiteral("TANK1"));
    EXPECT_EQ(frame.DevAddress(), 3);
    EXPECT_EQ(frame.DevDate(), QDate(2020, 5, 6));

    // Clearing the edit removes "TANK1" and may itself report a change, so the list is emptied
    // after it and not before.
    frame.TagLineEdit()->clear();
    events.clear();
    // One event comes per keystroke, each with the whole text so far: "A", then "AB".
    Type(frame.TagLineEdit(), QStringLiteral("AB"));
    EXPECT_EQ(events, QStringList({QStringLiteral("tag:A"), QStringLiteral("tag:AB")}));
    events.clear();
    // Values set directly on the inner widgets count as edits, unlike those given to the frame's
    // setters. The value 2 lies below the maximum of 3 set earlier, so it is not clamped.
    frame.PollingAddressEdit()->setValue(2);
    frame.DescriptorLineEdit()->setText(QStringLiteral("x"));
    frame.MessageLineEdit()->setText(QStringLiteral("y"));
    frame.LongTagLineEdit()->setText(QStringLiteral("z"));
    frame.DatePicker()->setDate(QDate(2021, 1, 2));
    // Descriptor and message show small letters as the capitals the device
    // keeps; the long tag (8-bit characters) keeps them.
    EXPECT_EQ(events, QStringList({QStringLiteral("addr:2"), QStringLiteral("descr:X"), QStringLiteral("msg:Y"),
                                   QStringLiteral("long:z"), QStringLiteral("date:2021-01-02")}));
    // The tag edit takes eight characters at most.
    Type(frame.TagLineEdit(), QStringLiteral("123456789"));
    // Nine digits are more than the edit can hold whatever it held before, so the length ends at
    // exactly 8.
    EXPECT_EQ(frame.DevTag().size(), 8);
}

TEST(DevIDAndInfoFrame, DateFallbackLongTagGroupAndButtons)
{
    TDevIDAndInfo_Frame frame;
    // 1850 is a valid QDate, so the fallback to today covers dates the frame does not take as well
    // as the null date below.
    frame.SetDevDate(QDate(1850, 1, 1));
    EXPECT_EQ(frame.DevDate(), QDate::currentDate());
    frame.SetDevDate(QDate());
    EXPECT_EQ(frame.DevDate(), QDate::currentDate());

    // The frame is never shown, so isVisible() would be false for the group in either state.
    // isHidden() tells whether the group itself was hidden.
    EXPECT_TRUE(frame.LongTagGroup()->isHidden());
    frame.SetDevLongTagUseable(true);
    EXPECT_FALSE(frame.LongTagGroup()->isHidden());

    // Each field's Refresh raises its own event once.
    QStringList clicks;
    frame.DateRefreshButton()->click(); // no handler: nothing happens
    frame.OnTagRefreshButtonClick = [&](QObject*) { clicks << QStringLiteral("tag"); };
    frame.OnDestriptionRefreshButtonClick = [&](QObject*) { clicks << QStringLiteral("descriptor"); };
    frame.OnTagDestrDateRefreshButtonClick = [&](QObject*) { clicks << QStringLiteral("date"); };
    frame.OnMessageRefreshButtonClick = [&](QObject*) { clicks << QStringLiteral("message"); };
    frame.OnLongTagRefreshButtonClick = [&](QObject*) { clicks << QStringLiteral("long tag"); };
    // The buttons are clicked in the order of the expected list, so two swapped connections or a
    // doubled event would show up in the comparison.
    for (QPushButton* b : {frame.TagRefreshButton(), frame.DescriptorRefreshButton(), frame.DateRefreshButton(),
                           frame.MessageRefreshButton(), frame.LongTagRefreshButton()})
        b->click();
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(clicks, (QStringList {"tag", "descriptor", "date", "message", "long tag"}));
}

TEST(DeviceInfoBox, ShowsWhatIsSet)
{
    TDeviceInfoBox box;
    box.SetDeviceName(QStringLiteral("P350"));
    box.SetDeviceSerialNumber(QStringLiteral("123456"));
    box.SetDeviceSW_Version(QStringLiteral("1.2.3"));
    EXPECT_EQ(box.ShownText(QStringLiteral("DeviceName_StaticText")), QStringLiteral("P350"));
    EXPECT_EQ(box.ShownText(QStringLiteral("DeviceSerialNumber_StaticText")), QStringLiteral("123456"));
    EXPECT_EQ(box.ShownText(QStringLiteral("DeviceSWFWVer_StaticText")), QStringLiteral("1.2.3"));
    box.SetDeviceDate(QDate(2024, 3, 9));
    // Only the presence of a text is checked, so the test does not depend on how the box formats a
    // date. The text setter below is compared exactly, because it passes the string on as given.
    EXPECT_FALSE(box.ShownText(QStringLiteral("DeviceDate_StaticText")).isEmpty());
    box.SetDeviceDate(QDate());
    EXPECT_TRUE(box.ShownText(QStringLiteral("DeviceDate_StaticText")).isEmpty());
    box.SetDeviceDateText(QStringLiteral("2024.03.09"));
    EXPECT_EQ(box.ShownText(QStringLiteral("DeviceDate_StaticText")), QStringLiteral("2024.03.09"));
}

// Device password ---------------------------------------------------------------------------

struct TTypedCase {
    const char* Typed;
    bool NumberMode;
    // Also decides the rest of a case: an accepted entry closes the form silently, a refused one
    // leaves it open with one warning.
    bool Accepted;
    // Stays 0 for refused entries and for accepted ones in text mode.
    int Number;
    // The text form after acceptance: a number is padded to four digits, so 42 gives "0042", and
    // letters come back as capitals.
    const char* Text;
};

TEST(OpenDevicePasswordDialog, TypedEntries)
{
    // In number mode only digits pass: "-1" and "+9" are refused although QString::toInt would
    // convert them. In text mode "eeerrruuu" passes, while the same entry with a final "x" does
    // not.
    const TTypedCase cases[] = {
        {"0042", true, true, 42, "0042"}, {"42", true, true, 42, "0042"}, {"", true, false, 0, ""},
        {"-1", true, false, 0, ""},       {"1 2", true, false, 0, ""},    {"+9", true, false, 0, ""},
        {"eeerrruuu", false, true, 0, "EEERRRUUU"},                        {"eeerrruux", false, false, 0, ""},
    };
    for (const TTypedCase& c : cases) {
        // A new service for each case makes Asked count only that case's messages. The scope is
        // declared after it and so ends first.
        TScriptedMessageService service;
        TMessageServiceScope scope(service);
        TOpenDevicePasswordForm form(nullptr, c.NumberMode);
        form.show();
        Type(form.PasswordEntry(), QString::fromUtf8(c.Typed));
        form.OkButton()->click();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted) << c.Typed;
        EXPECT_EQ(form.isVisible(), !c.Accepted) << c.Typed;
        EXPECT_EQ(form.Password(), c.Number) << c.Typed;
        EXPECT_EQ(form.PasswordStr(), QString::fromUtf8(c.Text)) << c.Typed;
        EXPECT_EQ(service.Asked.size(), c.Accepted ? 0u : 1u) << c.Typed;
        // EXPECT checks do not stop the test, so without the empty() test a missing warning would
        // lead to reading Asked[0] of an empty list.
        if (!c.Accepted && !service.Asked.empty()) {
            EXPECT_EQ(service.Asked[0].Kind, mk_Warning);
        }
    }
}

TEST(OpenDevicePasswordDialog, UpperCaseHiddenEntryAndEnter)
{
    TOpenDevicePasswordForm form(nullptr, false);
    form.show();
    ASSERT_TRUE(ShownAndActive(form));
    EXPECT_EQ(form.PasswordEntry()->echoMode(), QLineEdit::Password);
    // The length limit follows the mode: nine characters for text, and four once number mode is
    // switched on below.
    EXPECT_EQ(form.PasswordEntry()->maxLength(), 9);
    Key(form.PasswordEntry(), Qt::Key_Return); // empty: stays, presses nothing
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.PasswordEntry()->hasFocus());
    Type(form.PasswordEntry(), QStringLiteral("eru"));
    EXPECT_EQ(form.PasswordEntry()->text(), QStringLiteral("ERU"));
    // Return on a filled entry only moves the focus to OK. The form stays open, so accepting takes
    // a further press.
    Key(form.PasswordEntry(), Qt::Key_Return);
    EXPECT_TRUE(form.OkButton()->hasFocus());
    EXPECT_TRUE(form.isVisible());
    form.SetPasswordHide(false);
    EXPECT_EQ(form.PasswordEntry()->echoMode(), QLineEdit::Normal);
    form.SetPasswordFormModeIsNumberMode(true);
    EXPECT_EQ(form.PasswordEntry()->maxLength(), 4);
    Key(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
}

// Service level -----------------------------------------------------------------------------

class ServiceLevelDialog : public ::testing::Test {
protected:
    // The guard reads the time through this lambda, so adding to FNow moves its clock. FNow is
    // declared before FGuard and is already initialised when the guard is built.
    ServiceLevelDialog() : FGuard([this] { return FNow; })
    {
        // Two levels get a digest. slu_CalUser gets none, and the test of levels without a digest
        // relies on that.
        FPasswords.SetDigest(slu_SuperUser, MakePasswordDigest(QStringLiteral("super-0042"), 50));
        FPasswords.SetDigest(slu_ServiceUser, MakePasswordDigest(QStringLiteral("svc-00777"), 50));
        FScope = std::make_unique<TMessageServiceScope>(FService);
    }
    // Types the entry and presses OK on a shown dialog.
    static void Enter(TUserSecurityLevelUnlockForm& form, const QString& text)
    {
        form.PasswordEntry()->setText(text);
        form.OkButton()->click();
    }
    // Milliseconds, as the guard counts them: adding 30000 ends the lock that the dialog's note
    // gives as 30 s.
    qint64 FNow = 0;
    // Dialogs of one test share this guard, so failures outlive a closed dialog. Google Test
    // builds a new fixture for each test, so they do not leak into the next one.
    TServiceLevelLoginGuard FGuard;
    TServiceLevelPasswords FPasswords;
    TScriptedMessageService FService;
    // Declared last and therefore destroyed first, while the service it refers to still exists.
    std::unique_ptr<TMessageServiceScope> FScope;
};

TEST_F(ServiceLevelDialog, GrantsTheLevelOfAConfiguredPassword)
{
    TUserSecurityLevelUnlockForm form(nullptr, FPasswords, FGuard);
    // The digest alone is not enough: without this call the same password counts as wrong, as the
    // first entry of the lock test shows.
    form.SetServiceUserEnabled(true);
    EXPECT_EQ(form.UserSecurityLevel(), kNormalUserLevel);
    form.show();
    EXPECT_EQ(form.PasswordEntry()->maxLength(), 32);
    Enter(form, QStringLiteral("svc-00777"));
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(form.UserSecurityLevel(), kServiceUserLevel);
    EXPECT_EQ(form.Password(), QStringLiteral("svc-00777"));
    EXPECT_TRUE(FService.Asked.empty());
}

TEST_F(ServiceLevelDialog, LevelsWithoutDigestAreNamedAndCannotBeEntered)
{
    TUserSecurityLevelUnlockForm form(nullptr, FPasswords, FGuard);
    form.SetCalUserEnabled(true);
    EXPECT_TRUE(form.NoteText().contains(ServiceLevelUserName(slu_CalUser))) << qPrintable(form.NoteText());

    TServiceLevelPasswords none;
    TUserSecurityLevelUnlockForm empty(nullptr, none, FGuard);
    empty.show();
    EXPECT_TRUE(empty.NoteText().contains(QStringLiteral("No service-level password is set"))) << qPrintable(empty.NoteText());
    // Five tries are one more than the four that would close and lock a dialog with passwords.
    // Each only brings the message, so the guard's count stays 0.
    for (int i = 0; i < 5; ++i)
        Enter(empty, QStringLiteral("anything-12345"));
    EXPECT_TRUE(empty.isVisible()); // not counted as wrong entries
    EXPECT_EQ(FGuard.FailuresInRow(), 0);
    ASSERT_EQ(FService.Asked.size(), 5u);
    EXPECT_TRUE(FService.Asked.back().Text.contains(QStringLiteral("No service-level password is set")));
}

TEST_F(ServiceLevelDialog, FourthWrongEntryClosesAndLocksAlsoAfterReopening)
{
    {
        TUserSecurityLevelUnlockForm form(nullptr, FPasswords, FGuard);
        form.show();
        // Counted like any wrong entry, which is why three failures are reached after "wrong-0002"
        // and "wrong-0003" is the fourth.
        Enter(form, QStringLiteral("svc-00777")); // service level not allowed here
        Enter(form, QStringLiteral("wrong-0001"));
        Enter(form, QStringLiteral("wrong-0002"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.WrongPasswordNum(), 3);
        Enter(form, QStringLiteral("wrong-0003"));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), int(QDialog::Rejected));
        EXPECT_EQ(form.UserSecurityLevel(), kNormalUserLevel);
    }
    // The first dialog is already gone, so the lock must live in the shared guard. Otherwise
    // reopening the dialog would give four new tries.
    ASSERT_TRUE(FGuard.Locked());
    FService.Asked.clear();
    {
        TUserSecurityLevelUnlockForm form(nullptr, FPasswords, FGuard);
        form.show();
        EXPECT_TRUE(form.NoteText().contains(QStringLiteral("30 s"))) << qPrintable(form.NoteText());
        Enter(form, QStringLiteral("super-0042")); // right, but refused while locked
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.UserSecurityLevel(), kNormalUserLevel);
        ASSERT_EQ(FService.Asked.size(), 1u);
        EXPECT_TRUE(FService.Asked[0].Text.contains(QStringLiteral("Too many wrong passwords")));
        // The lock is over at exactly 30000 ms, but the row of failures is not forgotten. A single
        // wrong entry therefore locks again at once, for 60000 ms.
        FNow += 30000;
        Enter(form, QStringLiteral("wrong-0004")); // one more wrong: locked again, longer
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(FGuard.RemainingLockMs(), 60000);
    }
    FNow += 60000;
    TUserSecurityLevelUnlockForm form(nullptr, FPasswords, FGuard);
    form.show();
    Enter(form, QStringLiteral("super-0042"));
    EXPECT_EQ(form.UserSecurityLevel(), kSuperUserLevel);
    // Only the right password, given after the lock has run out, sets the row of failures back to
    // 0.
    EXPECT_EQ(FGuard.FailuresInRow(), 0);
}

} // namespace
