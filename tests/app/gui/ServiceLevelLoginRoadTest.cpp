// The service level as the program sets it up: a level password set through
// the command line's code path lands in the settings file; the P350's
// programming window (made by the program's window factory, on the simulator)
// and the offline echo-map viewer log in against it; the count of wrong
// passwords and the lock's end stay in the settings file across windows and
// a restart.
#include "GuiWait.h"
#include "app/LaunchWindows.h"
#include "app/SettingsFilePath.h"
#include "core/IniFile.h"
#include "core/MessageService.h"
#include "devices/HARTZorGenericPrgWindowForm.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/gui/NodeWindowsLine.h"
#include "echomap/ListMapViewerForm.h"
#include "echomap/gui/PressKey.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/ServiceLevelLogin.h"
#include "windows/UserSecurityLevelUnlockForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

const QString kServicePassword = QStringLiteral("Service-Key-24680");
constexpr int kFastRounds = 50;

// The login dialog answered as a user types: each entry, then OK, until
// the dialog closes; a user who still faces it gives up (Cancel).
class LoginScript {
public:
    QStringList Entries;
    QStringList Notes; // the dialog's note as it opened
    int Run(TUserSecurityLevelUnlockForm& login)
    {
        login.show();
        Notes << login.NoteText();
        for (const QString& entry : std::exchange(Entries, {})) {
            if (!login.isVisible())
                break;
            login.PasswordEntry()->setText(entry);
            login.OkButton()->click();
        }
        if (login.isVisible())
            login.reject();
        return login.result();
    }
};

class ServiceLevelLoginRoad : public NodeWindowsLine {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = dir.filePath(QStringLiteral("0A1B2C3D4E5F.ini"));
        SettingsFileNameWithPath = settings;
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            return SafeAnswer(r.Buttons);
        };
        service.FormRunner = [this](QObject* form) { return RunForm(form); };
    }
    void TearDown() override
    {
        // The next test starts without this one's wrong passwords.
        ProgramServiceLevelLoginGuard() = TServiceLevelLoginGuard();
        SettingsFileNameWithPath.clear();
        NodeWindowsLine::TearDown();
    }
    // As main() does at start.
    void StartProgram() { SetUpServiceLevelLogin(windows, settings); }
    // As a new start of the program: nothing kept in memory.
    void RestartProgram()
    {
        ProgramServiceLevelLoginGuard() = TServiceLevelLoginGuard();
        StartProgram();
    }
    void StartP350()
    {
        ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350));
        // As the node window does after a detection: the identities that tell the family's forms apart.
        ASSERT_EQ(models.GetTagsMessage(), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return !models.ActivityInProgress(); }, 30000));
    }
    int RunForm(QObject* object)
    {
        if (auto* login = qobject_cast<TUserSecurityLevelUnlockForm*>(object))
            return logins.Run(*login);
        auto* w = qobject_cast<THARTZorGenericPrgWForm*>(object);
        if (!w)
            return 0;
        w->show();
        if (!WaitFor([&] { return w->NetworkHooked(); }) || !WaitIdle(*w))
            return 0;
        if (Scenario)
            Scenario(*w);
        w->done(0);
        return w->result();
    }
    bool WaitIdle(THARTZorGenericPrgWForm& w)
    {
        return WaitFor([&] { return !models.ActivityInProgress() && !w.AblakTiltva(); }, 30000);
    }
    // Ctrl+Shift+F10 in the window's advanced face.
    static void PressLoginKeys(QWidget& w)
    {
        PressKey(&w, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    }
    int KeptWrongPasswords() const
    {
        return TIniFile(settings).ReadInteger(ServiceLevelLoginSection(), QStringLiteral("WrongPasswordsInRow"), 0);
    }

    QTemporaryDir dir;
    QString settings;
    TZorHARTNetwork models {nullptr, 4};
    TScriptedMessageService service;
    TMessageServiceScope scope {service};
    LoginScript logins;
    std::function<void(THARTZorGenericPrgWForm&)> Scenario;
    QStringList asked;
};

TEST_F(ServiceLevelLoginRoad, P350WindowEntersTheServiceLevelAndTheWrongPasswordsOutliveARestart)
{
    QString in = kServicePassword + QLatin1Char('\n') + kServicePassword + QLatin1Char('\n');
    QString out;
    QTextStream inStream(&in), outStream(&out);
    ASSERT_EQ(RunServiceLevelPasswordCommand({QStringLiteral("--set-level-password=127")}, settings, inStream, outStream,
                                             kFastRounds),
              0)
        << out.toStdString();
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(StartP350());

    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        w.SetBasicAdvancedMode(false); // the login keys work on the advanced face
        logins.Entries = {QStringLiteral("Service-Key-00000"), kServicePassword};
        PressLoginKeys(w);
        ASSERT_EQ(logins.Notes.size(), 1);
        EXPECT_FALSE(logins.Notes[0].contains(QStringLiteral("No service-level password is set"))) << logins.Notes[0].toStdString();
        ASSERT_EQ(w.UserSecurityLevel(), kServiceUserLevel) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(KeptWrongPasswords(), 0) << "a granted login clears the count";

        // What the level opens: the device ID is written.
        ASSERT_TRUE(w.WriteDeviceIDGomb->isVisibleTo(&w));
        w.DeviceID->setValue(0x2468AC);
        ClickAt(w.WriteDeviceIDGomb, w.WriteDeviceIDGomb->rect().center());
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(device->DeviceId(), 0x2468ACu);

        // Two wrong passwords, then the user gives up.
        logins.Entries = {QStringLiteral("guess-11111"), QStringLiteral("guess-22222")};
        PressLoginKeys(w);
        EXPECT_EQ(w.UserSecurityLevel(), kServiceUserLevel) << "a refused login takes nothing away";
        ran = true;
    };
    models.ShowDeviceProgAblak(0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(KeptWrongPasswords(), 2);
    EXPECT_EQ(QFileInfo(settings).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions()) << "the settings file is the owner's alone";

    // A new start of the program and a new window: the two count on.
    RestartProgram();
    EXPECT_EQ(ProgramServiceLevelLoginGuard().FailuresInRow(), 2);
    models.GetDevice_(0)->SetUserSecurityLevel(kNormalUserLevel); // a new node starts as a normal user
    ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        // The third wrong one is still free, the fourth locks and closes the dialog.
        logins.Entries = {QStringLiteral("guess-33333"), QStringLiteral("guess-44444"), kServicePassword};
        PressLoginKeys(w);
        EXPECT_EQ(w.UserSecurityLevel(), kNormalUserLevel);
        EXPECT_TRUE(asked.join(QLatin1Char(' ')).contains(QStringLiteral("Too many wrong passwords")))
            << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(KeptWrongPasswords(), 4);

        // Locked: even the right password is refused, and the dialog says why.
        asked.clear();
        logins.Entries = {kServicePassword};
        PressLoginKeys(w);
        EXPECT_TRUE(logins.Notes.last().contains(QStringLiteral("Too many wrong passwords"))) << logins.Notes.last().toStdString();
        EXPECT_EQ(w.UserSecurityLevel(), kNormalUserLevel);
        EXPECT_FALSE(w.WriteDeviceIDGomb->isVisibleTo(&w));
        ran = true;
    };
    models.ShowDeviceProgAblak(0);
    ASSERT_TRUE(ran);

    // The lock's end is in the file: another restart is locked as well.
    RestartProgram();
    EXPECT_TRUE(ProgramServiceLevelLoginGuard().Locked());
    EXPECT_GT(ProgramServiceLevelLoginGuard().RemainingLockMs(), 20000);
}

// The offline echo-map viewer the main form opens checks the same digests:
// the service level shows the AD-increment series.
TEST_F(ServiceLevelLoginRoad, EchoMapViewerOfTheProgramEntersTheServiceLevel)
{
    ASSERT_EQ(SetServiceLevelPassword(settings, slu_ServiceUser, kServicePassword, kFastRounds), sslp_Ok);
    StartProgram();
    TEchoInfoStorageHolder file;
    TEchoMapItems* map = file.EchoMap();
    map->SetDistValueUnit(QStringLiteral("m"), 45);
    map->SetOneSampleDistanceValue(0.1);
    map->SetOneSampleDistanceValueUnitCode(45);
    for (int i = 0; i < 20; ++i)
        map->AddNewItem(uint16_t(100 + 10 * i), 0.1 * i, 0.0);
    const QString dat = dir.filePath(QStringLiteral("echo.dat"));
    ASSERT_GT(file.SaveToFile(dat, true, false), 0);

    LaunchEchoMapFileViewer(nullptr, dat);
    TListMapViewerForm* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TListMapViewerForm*>(w); v && v->isVisible())
            viewer = v;
    ASSERT_NE(viewer, nullptr);
    logins.Entries = {kServicePassword};
    PressKey(viewer, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(logins.Notes.size(), 1);
    EXPECT_FALSE(logins.Notes[0].contains(QStringLiteral("No service-level password is set"))) << logins.Notes[0].toStdString();
    EXPECT_EQ(viewer->UserSecurityLevel(), kServiceUserLevel) << asked.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(viewer->EnableShowADIncremensSerieses());
    delete viewer;
}

} // namespace
