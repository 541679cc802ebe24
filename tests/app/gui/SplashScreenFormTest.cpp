/*
 * Checks the splash screen's timing and the about box on real windows, polling with WaitFor until
 * a state is reached. The splash tests share a fixture in events mode, where the test starts the
 * steps with StepOn and ends them with CloseWithFadeIfNeed, as a scan would. The minimum time can
 * hold that ending back and the maximum time can force one. One test runs the base form without
 * events mode, where it steps and closes by itself.
 */
#include "app/AboutForm.h"
#include "app/SplashScreenForm.h"

#include "GuiWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The program's settings, with a shorter minimum time and no fade pause.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        splash.SetFadeCloseMode(true);
        splash.SetEventsModeOn(true);
        // The bar gets one step for every 10 units of delay: 700 makes 70 steps here, and 50 makes
        // 5 in the base form's test.
        splash.SetDelay(700);
        splash.SetDelayMinScreenTime(400);
        splash.SetFadeInterval(0);
        splash.OnSplashScreenShow = [this](TObject*) { ++shows; };
    }
    void ShowAndWaitForShowEvent()
    {
        splash.show();
        // Waits for the form's own report of being shown, so the steps do not start before it.
        ASSERT_TRUE(WaitFor([this] { return shows == 1; }));
    }
    TFormSplashScreen splash;
    int shows = 0;
};

TEST_F(SplashTest, EarlyScanEndWaitsForTheMinimumTimeThenFades)
{
    ShowAndWaitForShowEvent();
    EXPECT_EQ(splash.ProgressMaximum(), 70);
    splash.StepOn();
    // At least one step has run but the bar is far from 70, so a full bar later on must come from
    // the close request.
    ASSERT_TRUE(WaitFor([this] { return splash.ProgressPosition() > 0; }));
    splash.SetLoadProgressStatusLabelStr(QStringLiteral("Complete."));
    splash.CloseWithFadeIfNeed();
    EXPECT_TRUE(splash.IsClosePending());
    EXPECT_FALSE(splash.IsFading());
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.StatusText(), QStringLiteral("Complete."));
    // "Complete." with a full bar, for as long as the splash stays.
    bool barLeftFull = false;
    ASSERT_TRUE(WaitFor([&] {
        // Turns true at the first poll that finds the bar not full and then stays true. Visibility
        // is tested first, so the bar's value after closing does not count.
        barLeftFull = barLeftFull || (splash.isVisible() && splash.ProgressPosition() != splash.ProgressMaximum());
        return !splash.isVisible();
    }));
    EXPECT_FALSE(barLeftFull);
    EXPECT_EQ(splash.CloseTime(), 0) << "closed by the fade";
    EXPECT_EQ(splash.result(), QDialog::Accepted);
    EXPECT_EQ(shows, 1);
}

TEST_F(SplashTest, LateScanEndFadesAtOnce)
{
    splash.SetDelayMinScreenTime(10);
    ShowAndWaitForShowEvent();
    splash.StepOn();
    // Outlasts the minimum time of 10, so the close request has nothing left to wait for.
    Spin(100);
    splash.CloseWithFadeIfNeed();
    EXPECT_FALSE(splash.IsClosePending());
    EXPECT_TRUE(splash.IsFading());
    EXPECT_EQ(splash.ProgressPosition(), splash.ProgressMaximum()) << "the bar fills when the fade starts";
    ASSERT_TRUE(WaitFor([this] { return !splash.isVisible(); }));
}

TEST_F(SplashTest, StepOffLetsExactlyOneMoreStepRun)
{
    ShowAndWaitForShowEvent();
    // Must not be remembered as a stop request, or the run started next would end before the third
    // step.
    splash.StepOff(); // timer not running yet: nothing
    splash.StepOn();
    ASSERT_TRUE(WaitFor([this] { return splash.ProgressPosition() >= 3; }));
    splash.StepOff();
    // Read straight after StepOff with no event handling between, so the one step still to come is
    // not yet counted.
    const int paused = splash.ProgressPosition();
    ASSERT_TRUE(WaitFor([this, paused] { return splash.ProgressPosition() > paused; }));
    Spin(200); // and no step after it
    EXPECT_EQ(splash.ProgressPosition(), paused + 1);
    splash.StepOn();
    ASSERT_TRUE(WaitFor([this, paused] { return splash.ProgressPosition() > paused + 3; }));
}

TEST_F(SplashTest, KeysAndCloseRequestsAreRefused)
{
    ShowAndWaitForShowEvent();
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_A)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&splash, &press);
    }
    // The form refuses this itself: a plain dialog would hide on close() and on Escape.
    splash.close(); // what Alt+F4 asks for
    QApplication::processEvents();
    EXPECT_TRUE(splash.isVisible());
}

TEST_F(SplashTest, ScanThatNeverEndsIsBoundedByTheMaximumTime)
{
    splash.SetDelayMaxScreenTime(600);
    ShowAndWaitForShowEvent();
    splash.StepOn();
    // CloseWithFadeIfNeed is never called, so only the maximum time of 600 can close the splash
    // within the 5000 allowed.
    ASSERT_TRUE(WaitFor([this] { return !splash.isVisible(); }, 5000));
}

TEST(Splash, WithoutEventsModeItRunsItsStepsAndFadesByItself)
{
    TBaseSplashScreenForm splash;
    splash.SetFadeCloseMode(true);
    splash.SetFadeInterval(0);
    splash.SetDelay(50); // 5 steps of 100 ms
    splash.SetDelayMinScreenTime(0);
    // A maximum of 0 does not cut the run short: the bar still reaches its fifth step.
    splash.SetDelayMaxScreenTime(0);
    EXPECT_EQ(splash.ProgressMaximum(), 5);
    splash.show();
    ASSERT_TRUE(WaitFor([&] { return !splash.isVisible(); }));
    EXPECT_EQ(splash.ProgressPosition(), 5);
    EXPECT_EQ(splash.CloseTime(), 0);
    // The base shows its title; the program's splash hides it.
    bool titleShown = false;
    // The splash has closed by now, so isVisible() would be false for every label. isHidden()
    // tells only whether the label itself was hidden.
    for (QLabel* label : splash.findChildren<QLabel*>())
        titleShown |= label->text() == QStringLiteral("Tarvo Configuration Software") && !label->isHidden();
    EXPECT_TRUE(titleShown);
}

TEST(AboutBox, ShowsVersionDateAndMailLinkAndEscapeMeansOk)
{
    TAboutForm about;
    about.SetVersionAndDate(QStringLiteral("V1.2.3.0"), QStringLiteral("14/12/2026"));
    EXPECT_EQ(about.VersionText(), QStringLiteral("V1.2.3.0"));
    EXPECT_EQ(about.DateText(), QStringLiteral("14/12/2026"));
    auto* mail = about.findChild<QLabel*>(QStringLiteral("MailLink"));
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->text().contains(QStringLiteral("mailto:%1").arg(QLatin1String(kCustomerServiceEMail))));
    about.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&about, &escape);
    EXPECT_FALSE(about.isVisible());
    // QDialog normally rejects on Escape; this box must report Accepted.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
