/*
 * These GUI tests start the main form on an INI file in a temporary folder, close it or trigger
 * Exit, and check both what the form took from the file and what it wrote back. The fixture sets
 * the global SettingsFileNameWithPath before a form is built and collects the errors that forms
 * report. Written files are mostly read back by Python's configparser, so that the program's own
 * reader does not vouch for its own writer. KeptSettingsFile() is shared state whose read counter
 * runs on across tests, so the tests compare differences in it. A typical test destroys its first
 * form by leaving a block, then examines the file or starts a second form.
 */
#include "GuiWait.h"
#include "common/PythonRunner.h"

#include "app/LaunchWindows.h"
#include "app/SettingsFileCache.h"
#include "app/SettingsFilePath.h"
#include "app/Tarvo2_MainForm.h"
#include "comm/LogForm.h"
#include "core/HARTDeviceCodes.h"
#include "core/IniFile.h"
#include "core/SafeFileSave.h"
#include "devices/ZorDeviceWindows.h"
#include "windows/ServiceLevelLogin.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {

// Python's configparser as an independent reader of the written file; keys
// and section names come back decoded from their percent escapes.
QJsonObject ReadWithConfigParser(const QString& path)
{
    // strict=True makes a repeated section or key an error instead of a silent merge,
    // interpolation=None leaves percent signs in values alone, and optionxform=str keeps the case
    // of keys, which configparser would otherwise lower. Only names are unquoted; values come back
    // as they stand in the file.
    static const char* script = R"(
import configparser, json, sys, urllib.parse
p = configparser.ConfigParser(interpolation=None, strict=True)
p.optionxform = str
p.read(sys.argv[1], encoding='utf-8')
print(json.dumps({urllib.parse.unquote(s): {urllib.parse.unquote(k): v for k, v in p[s].items()} for s in p.sections()}))
)";
    const testsupport::PythonResult result = testsupport::RunPython(QString::fromLatin1(script), {path});
    // A parse error ends Python with a non-zero exit code and gives an empty object. A missing
    // file does too, because configparser's read() skips it silently. Callers that depend on the
    // content therefore first assert that the object is not empty.
    if (!result.started || result.exitCode != 0)
        return {};
    return QJsonDocument::fromJson(result.out).object();
}

class MainFormSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no form starts with a
        // path into a folder that could not be created.
        ASSERT_TRUE(dir.isValid());
        SettingsFileNameWithPath = dir.filePath(QStringLiteral("001A2B3C4D5E.ini"));
    }
    // Runs before the fixture's members are destroyed, so the global path is cleared before the
    // QTemporaryDir removes the folder it points into.
    void TearDown() override { SettingsFileNameWithPath.clear(); }
    // Builds a form with the given command line arguments but does not show it. The caller owns
    // the form and must destroy it before the fixture goes, because the error callback captures
    // the fixture.
    std::unique_ptr<TTarvo2_MainForm> NewForm(const QStringList& args = {})
    {
        auto form = std::make_unique<TTarvo2_MainForm>(args);
        // The callback is attached after the constructor has run, so an error met during
        // construction does not pass through it. Such an error is seen through SettingsErrorText()
        // or once the form reports it after show().
        form->OnShowError = [this](const QString& text) { errors << text; };
        return form;
    }
    // Returns the raw bytes, for checks that a file was left untouched. A file that cannot be
    // opened gives an empty array, the same as an empty file.
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole file, since WriteOnly truncates. Without the Text flag the line ends are
    // written exactly as given.
    void WriteSettings(const QByteArray& text)
    {
        QFile f(SettingsFileNameWithPath);
        // This ASSERT leaves only this helper, not the test that called it. A caller that must
        // stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // GoogleTest makes a new fixture object for each test, so a test starts with an empty folder
    // of its own.
    QTemporaryDir dir;
    // Errors from all forms of one test gather here in order. Tests clear the list between steps
    // so that a count of 1 refers to the last step alone.
    QStringList errors;
};

TEST_F(MainFormSettingsTest, FirstStartWithoutFile)
{
    // Nothing has been written to the folder yet, so all values checked below are built-in
    // defaults.
    auto form = NewForm();
    form->show();
    EXPECT_TRUE(form->ProjectDockPanel()->isVisible());
    EXPECT_EQ(form->dockWidgetArea(form->ProjectDockPanel()), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(form->MainLogFormDockPanel()->isVisible());
    EXPECT_EQ(form->dockWidgetArea(form->MainLogFormDockPanel()), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(form->DefaultNetworkSettings()->SpecialDetectOn());
    EXPECT_TRUE(form->DefaultNetworkSettings()->OnlyFirstDetect());
    EXPECT_EQ(form->NodeLogFormDefaultDocked(), 3);
    EXPECT_FALSE(form->VisibleOnNodeLogForm());
}

TEST_F(MainFormSettingsTest, StateLayoutAndDefaultsRoundTrip)
{
    const QRect floatAt(210, 160, 280, 360);
    {
        auto form = NewForm({QStringLiteral("LOG_FORM_ON")});
        form->show();
        form->setGeometry(40, 30, 700, 500);
        form->ProjectDockPanel()->setFloating(true);
        form->ProjectDockPanel()->setGeometry(floatAt);
        TNodeNetworkSettingsHolder* defaults = form->DefaultNetworkSettings();
        defaults->SetSelectedComPort(QStringLiteral("/dev/ttyUSB0"));
        defaults->SetCycleTime(1100);
        defaults->SetGapTime(260);
        defaults->SetSDEndAddress(31);
        // Closing writes the DefaultNetworkSettings section only when this flag is set; changing
        // the values alone is not enough, as the next test shows.
        defaults->SetChangedSettings(true);
        form->close();
        // The pointer comes from the form, so this check has to stay inside the block, while the
        // form still exists.
        EXPECT_FALSE(defaults->ChangedSettings()) << "written, so no longer changed";
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    const QJsonObject file = ReadWithConfigParser(SettingsFileNameWithPath);
    ASSERT_FALSE(file.isEmpty());
    const QJsonObject main = file.value(QStringLiteral("MainForm")).toObject();
    // The file holds the version without the first character of VerzioStr(), hence mid(1).
    EXPECT_EQ(main.value(QStringLiteral("Program_Version")).toString(), TTarvo2_MainForm().VerzioStr().mid(1));
    EXPECT_EQ(main.value(QStringLiteral("Node_Log_Visible")).toString(), QStringLiteral("0"));
    EXPECT_EQ(main.value(QStringLiteral("Node_Log_Default_Docked_State_Index")).toString(), QStringLiteral("3"));
    EXPECT_EQ(main.value(QStringLiteral("Project_Form_Visible")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(main.contains(QStringLiteral("Main_Log_Visible"))) << "only ever written by hand";
    EXPECT_FALSE(main.contains(QStringLiteral("Only_be_start_once")));
    EXPECT_EQ(main.value(QStringLiteral("Width")).toString(), QStringLiteral("700"));
    EXPECT_FALSE(main.value(QStringLiteral("Dock_Layout")).toString().isEmpty());
    const QJsonObject project = file.value(QStringLiteral("ProjectForm")).toObject();
    // A floating panel is stored with index 0 and its position in the Float_ keys, here 210 and
    // 160 from floatAt.
    EXPECT_EQ(project.value(QStringLiteral("Docked_State_Index")).toString(), QStringLiteral("0"));
    EXPECT_EQ(project.value(QStringLiteral("Float_Left")).toString(), QString::number(floatAt.left()));
    EXPECT_EQ(project.value(QStringLiteral("Float_Top")).toString(), QString::number(floatAt.top()));
    EXPECT_EQ(project.value(QStringLiteral("Visible")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(file.contains(QStringLiteral("MainLogForm")));
    const QJsonObject defaults = file.value(QStringLiteral("DefaultNetworkSettings")).toObject();
    EXPECT_EQ(defaults.value(QStringLiteral("COM_port")).toString(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(defaults.value(QStringLiteral("CycleTime")).toString(), QStringLiteral("1100"));
    // Key names differ from the setters: the gap time of 260 is stored as TimeOutTime, and the end
    // address of 31 as SearchEndAddress.
    EXPECT_EQ(defaults.value(QStringLiteral("TimeOutTime")).toString(), QStringLiteral("260"));
    EXPECT_EQ(defaults.value(QStringLiteral("SearchEndAddress")).toString(), QStringLiteral("31"));
    // The test never set this value. It is the default of a first start, written along with the
    // changed ones once the section is written at all.
    EXPECT_EQ(defaults.value(QStringLiteral("SpecialDetectMode")).toString(), QStringLiteral("1"));

    // The second start gets no arguments, so whatever it restores can only come from the file.
    auto form = NewForm();
    form->show();
    EXPECT_EQ(form->geometry(), QRect(40, 30, 700, 500));
    EXPECT_TRUE(form->ProjectDockPanel()->isFloating());
    EXPECT_EQ(form->ProjectDockPanel()->geometry(), floatAt);
    EXPECT_FALSE(form->MainLogFormDockPanel()->isVisible()) << "LOG_FORM_ON holds for its own start only";
    EXPECT_EQ(form->DefaultNetworkSettings()->SelectedComPort(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(form->DefaultNetworkSettings()->CycleTime(), 1100);
    EXPECT_EQ(form->DefaultNetworkSettings()->GapTime(), 260);
    EXPECT_EQ(form->DefaultNetworkSettings()->SDEndAddress(), 31);
}

TEST_F(MainFormSettingsTest, ClosedPanelComesBackHiddenAndUnchangedDefaultsAreNotWritten)
{
    {
        auto form = NewForm();
        form->show();
        form->ProjectDockPanel()->close();
        form->DefaultNetworkSettings()->SetCycleTime(5000); // not stored as default
        form->close();
    }
    const QJsonObject file = ReadWithConfigParser(SettingsFileNameWithPath);
    ASSERT_FALSE(file.isEmpty());
    // The panel's visibility is stored twice, in its own section and in MainForm, and the two must
    // agree.
    EXPECT_EQ(file.value(QStringLiteral("ProjectForm")).toObject().value(QStringLiteral("Visible")).toString(), QStringLiteral("0"));
    EXPECT_EQ(file.value(QStringLiteral("MainForm")).toObject().value(QStringLiteral("Project_Form_Visible")).toString(), QStringLiteral("0"));
    // The cycle time was changed to 5000 without SetChangedSettings(true), so the whole section
    // stays out of the file.
    EXPECT_FALSE(file.contains(QStringLiteral("DefaultNetworkSettings")));
    // The panel never floated, so there is no floating position to store.
    EXPECT_FALSE(file.value(QStringLiteral("ProjectForm")).toObject().contains(QStringLiteral("Float_Top")));

    auto form = NewForm();
    form->show();
    EXPECT_FALSE(form->ProjectDockPanel()->isVisible());
    // The menu action has to follow the restored state; a checked action beside a hidden panel
    // would mislead the user.
    EXPECT_FALSE(form->MainFormAction_ProjectWindowShowHide->isChecked());
}

TEST_F(MainFormSettingsTest, SystemLogKeepsRowsLoggedWhileHiddenAndLogFormOnShowsItAfterAnyClose)
{
    {
        auto form = NewForm();
        form->show();
        ASSERT_FALSE(form->MainLogFormDockPanel()->isVisible());
        EXPECT_TRUE(form->MainFormAction_SystemLog->isVisible());
        EXPECT_TRUE(form->MainFormAction_SystemLog->isEnabled());
        EXPECT_FALSE(form->MainFormAction_SystemLog->isChecked());
        // The start message is logged from the event queue. Running the queue here, before the
        // panel is opened, ensures the row arrives while the panel is still hidden, which is the
        // case under test.
        QCoreApplication::processEvents(); // the after-show step
        // "Program started." arrived while the panel was closed.
        form->MainFormAction_SystemLog->trigger();
        EXPECT_TRUE(form->MainLogFormDockPanel()->isVisible());
        EXPECT_TRUE(form->MainFormAction_SystemLog->isChecked());
        const auto& rows = form->SystemLog()->Log()->ComRows();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const TLogRow& r) { return r.Message == QStringLiteral("Program started."); }));
        form->MainLogFormDockPanel()->close();
        // The panel was closed directly and not through the action, so this checks that the action
        // follows the panel as well as driving it.
        EXPECT_FALSE(form->MainFormAction_SystemLog->isChecked());
        form->close();
    }
    EXPECT_FALSE(ReadWithConfigParser(SettingsFileNameWithPath).value(QStringLiteral("MainForm")).toObject()
                     .contains(QStringLiteral("Main_Log_Visible")));
    {
        auto form = NewForm();
        form->show();
        // The log was opened during the previous run, yet without a stored key or argument it
        // starts hidden again.
        EXPECT_FALSE(form->MainLogFormDockPanel()->isVisible());
        form->close();
    }
    // Closed with the log hidden, twice: the command line still shows it.
    auto form = NewForm({QStringLiteral("LOG_FORM_ON")});
    form->show();
    EXPECT_TRUE(form->MainLogFormDockPanel()->isVisible());
    EXPECT_TRUE(form->MainFormAction_SystemLog->isChecked());
}

// A start reads the settings file once, whatever its size: the single-instance
// switch, the service-level login, the main form and its panels all take
// that one reading, and Exit writes from it without reading the file again.
TEST_F(MainFormSettingsTest, TheStartReadsTheFileOnceAndExitWritesWithoutReadingItAgain)
{
    WriteSettings("[MainForm]\nNode_Log_Default_Docked_State_Index=2\nOnly_be_start_once=0\n"
                  "[MainLogForm]\nDocked_State_Index=2\n[ServiceLevelLogin]\nWrongPasswordsInRow=2\n");
    // Dropping the kept content forces a real read, and the counter is noted afterwards because
    // earlier tests may have raised it.
    KeptSettingsFile().Forget();
    const int reads = KeptSettingsFile().Reads();
    // As main() does before the form.
    EXPECT_FALSE(ReadOnlyBeStartOnce(KeptSettingsFile().Read(SettingsFileNameWithPath)));
    TZorDeviceWindows windows;
    SetUpServiceLevelLogin(windows, SettingsFileNameWithPath);
    EXPECT_EQ(ProgramServiceLevelLoginGuard().FailuresInRow(), 2);
    // The guard is shared by the whole program, so the two failures loaded from the file are reset
    // here before they can affect later tests. The file must still say 2 at the end, which shows
    // that Exit carries the section over from what was read.
    ProgramServiceLevelLoginGuard() = TServiceLevelLoginGuard();
    {
        auto form = NewForm();
        form->show();
        // The value 2 differs from the default of 3, so it proves that the file's value was used.
        EXPECT_EQ(form->NodeLogFormDefaultDocked(), 2);
        EXPECT_EQ(form->dockWidgetArea(form->MainLogFormDockPanel()), Qt::RightDockWidgetArea);
        EXPECT_EQ(KeptSettingsFile().Reads(), reads + 1);
        form->close();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The Python check below runs outside the program and does not touch this counter. The count
    // is nevertheless taken before line checks that build a further form.
    EXPECT_EQ(KeptSettingsFile().Reads(), reads + 1) << "Exit wrote what the start read";
    const QJsonObject file = ReadWithConfigParser(SettingsFileNameWithPath);
    EXPECT_EQ(file.value(QStringLiteral("MainForm")).toObject().value(QStringLiteral("Program_Version")).toString(), TTarvo2_MainForm().VerzioStr().mid(1));
    EXPECT_EQ(file.value(QStringLiteral("ServiceLevelLogin")).toObject().value(QStringLiteral("WrongPasswordsInRow")).toString(), QStringLiteral("2"));
}

// What another window or program wrote into the file after the start is
// still there after Exit: a file changed since it was read is read again.
TEST_F(MainFormSettingsTest, WhatOthersWroteAfterTheStartIsKeptAtExit)
{
    WriteSettings("[MainForm]\nNode_Log_Default_Docked_State_Index=2\n");
    KeptSettingsFile().Forget();
    const int reads = KeptSettingsFile().Reads();
    {
        auto form = NewForm();
        form->show();
        {
            // A separate TIniFile changes the file on disk behind the kept copy, as another window
            // would.
            TIniFile other(SettingsFileNameWithPath);
            other.WriteString(QStringLiteral("EchoMapChart"), QStringLiteral("Zoom"), QStringLiteral("3"));
            ASSERT_TRUE(other.UpdateFile());
        }
        form->close();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // One read for the start and one at Exit, because the file had changed in between. Writing
    // from the first reading would have lost the Zoom key.
    EXPECT_EQ(KeptSettingsFile().Reads(), reads + 2);
    const QJsonObject file = ReadWithConfigParser(SettingsFileNameWithPath);
    EXPECT_EQ(file.value(QStringLiteral("EchoMapChart")).toObject().value(QStringLiteral("Zoom")).toString(), QStringLiteral("3"));
    EXPECT_EQ(file.value(QStringLiteral("MainForm")).toObject().value(QStringLiteral("Node_Log_Default_Docked_State_Index")).toString(), QStringLiteral("2"));
    EXPECT_TRUE(file.value(QStringLiteral("MainForm")).toObject().contains(QStringLiteral("Program_Version")));
}

TEST_F(MainFormSettingsTest, HandWrittenKeysAndOtherSectionsAreRespected)
{
    WriteSettings("; kept comment\n[EchoMapChart]\nZoom=2\n"
                  "[MainForm]\nMain_Log_Visible=0\nNode_Log_Visible=1\nNode_Log_Default_Docked_State_Index=2\nOnly_be_start_once=0\n"
                  "[ProjectForm]\nDocked_State_Index=-1\n"
                  "[MainLogForm]\nDocked_State_Index=2\n");
    {
        // The argument asks for the log while the file holds Main_Log_Visible=0, so the two
        // contradict each other on purpose.
        auto form = NewForm({QStringLiteral("LOG_FORM_ON")});
        form->show();
        EXPECT_FALSE(form->MainLogFormDockPanel()->isVisible()) << "the stored key overrides LOG_FORM_ON";
        // Index 2 stands for the right dock area, where a first start would use the bottom.
        EXPECT_EQ(form->dockWidgetArea(form->MainLogFormDockPanel()), Qt::RightDockWidgetArea);
        EXPECT_EQ(form->dockWidgetArea(form->ProjectDockPanel()), Qt::LeftDockWidgetArea) << "-1 docks left";
        EXPECT_TRUE(form->VisibleOnNodeLogForm());
        EXPECT_EQ(form->NodeLogFormDefaultDocked(), 2);
        form->close();
    }
    const QJsonObject file = ReadWithConfigParser(SettingsFileNameWithPath);
    EXPECT_EQ(file.value(QStringLiteral("EchoMapChart")).toObject().value(QStringLiteral("Zoom")).toString(), QStringLiteral("2"));
    EXPECT_EQ(file.value(QStringLiteral("MainForm")).toObject().value(QStringLiteral("Only_be_start_once")).toString(), QStringLiteral("0"));
    EXPECT_EQ(file.value(QStringLiteral("MainForm")).toObject().value(QStringLiteral("Node_Log_Default_Docked_State_Index")).toString(), QStringLiteral("2"));
    QFile raw(SettingsFileNameWithPath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes are checked because configparser drops comments and could not show whether the
    // line survived, or that it is still first.
    EXPECT_TRUE(raw.readAll().startsWith("; kept comment"));
}

TEST_F(MainFormSettingsTest, NodeLogLayoutsOfNetworksAreWrittenUnderEscapedPortNames)
{
    auto form = NewForm();
    form->show();
    TDockPanelLayout layout;
    layout.DockedStateIndex = 3;
    layout.Bounds = QRect(0, 300, 700, 140);
    layout.Visible = true;
    // The form asks this callback for the node log layouts when it saves; here one network on one
    // port answers.
    form->OnCollectNodeLogLayouts = [&] { return QList<TNodeLogLayoutEntry> {{QStringLiteral("/dev/ttyUSB0"), layout}}; };
    // Saves directly, without closing the form, and reports success through the return value.
    ASSERT_TRUE(form->SaveMainSettings(SettingsFileNameWithPath));
    const QJsonObject file = ReadWithConfigParser(SettingsFileNameWithPath);
    // NodeLogForms has a key named after the port, and the layout itself goes into a section of
    // its own for that port. The helper has already decoded the names, so the plain port name is
    // compared. The bounds QRect(0, 300, 700, 140) give Height 140.
    EXPECT_EQ(file.value(QStringLiteral("NodeLogForms")).toObject().value(QStringLiteral("/dev/ttyUSB0")).toString(), QStringLiteral("1"));
    EXPECT_EQ(file.value(QStringLiteral("NodeLogForms./dev/ttyUSB0")).toObject().value(QStringLiteral("Height")).toString(), QStringLiteral("140"));
}

// The devices' guard codes come from the settings file; a value out of range
// keeps the built-in code, and without the section every code is built in.
TEST_F(MainFormSettingsTest, GuardCodesAreReadFromTheFile)
{
    {
        // The codes are copied into a local value, since the temporary form is gone at the end of
        // this statement.
        const TZorGuardCodes codes = NewForm()->GuardCodes();
        EXPECT_EQ(codes.FactoryResetCode, hartcodes::kFactoryResetCode);
        EXPECT_EQ(codes.DeviceIdWriteCode, hartcodes::kDeviceIdWriteCode);
    }
    // The three keys cover the two outcomes: 4660 and 17 fit into 16 bits and are taken, while
    // 70000 exceeds 65535 and is passed over. The lines end in CRLF, which must not disturb the
    // numbers.
    WriteSettings("[DeviceGuardCodes]\r\nFactoryResetCode=4660\r\nDeviceIdWriteCode=70000\r\nFeatureFlagsWriteCode=17\r\n");
    const TZorGuardCodes codes = NewForm()->GuardCodes();
    EXPECT_EQ(codes.FactoryResetCode, 4660);
    EXPECT_EQ(codes.DeviceIdWriteCode, hartcodes::kDeviceIdWriteCode) << "70000 is no 16-bit code";
    EXPECT_EQ(codes.FeatureFlagsWriteCode, 17);
    // A code out of range falls back quietly and is not reported as a settings error.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormSettingsTest, UnreadableFileIsReportedAndNeverOverwritten)
{
    // A folder where the file should be: it exists but cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(SettingsFileNameWithPath));
    auto form = NewForm();
    // The problem is known as soon as the form is constructed, but it is shown to the user only
    // after show(), so the test has to wait for the callback.
    EXPECT_FALSE(form->SettingsErrorText().isEmpty());
    form->show();
    ASSERT_TRUE(WaitFor([this] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors.first().contains(SettingsFileNameWithPath));
    // Removes the report from the start, so that the count after close() covers the failed save
    // alone.
    errors.clear();
    form->close();
    ASSERT_EQ(errors.size(), 1) << "the failed save is reported";
    EXPECT_TRUE(QFileInfo(SettingsFileNameWithPath).isDir());
}

// File > Exit saves the settings: a save that fails says which file and why,
// and leaves the file as it was, with no temporary file beside it.
TEST_F(MainFormSettingsTest, AFailedSaveAtExitNamesTheFileAndTheReason)
{
    const QByteArray before = "[Main_Form]\nLeft=10\n";
    ASSERT_NO_FATAL_FAILURE(WriteSettings(before));
    // Looks for temporary files of an unfinished save. QDir leaves hidden files out unless
    // QDir::Hidden is given, so a hidden one would otherwise be missed.
    auto leftovers = [this] {
        return QDir(dir.path()).entryList({ QStringLiteral("*.tarvo2-save-*") }, QDir::Files | QDir::Hidden);
    };
    {
        auto form = NewForm();
        form->show();
        errors.clear();
        // While this object lives, a save fails at its write stage as on a full disk, which is why
        // the message must carry the system's text for ENOSPC. It ends with the block, so the
        // second half of the test runs without it.
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        form->MainFormAction_Exit->trigger();
        ASSERT_EQ(errors.size(), 1) << "the failed save is reported";
        EXPECT_TRUE(errors[0].contains(SettingsFileNameWithPath) && errors[0].contains(SystemErrorText(ENOSPC)))
            << errors[0].toStdString();
    }
    EXPECT_EQ(ReadFile(SettingsFileNameWithPath), before);
    EXPECT_EQ(leftovers(), QStringList());
    // A settings file made read-only is refused, not replaced.
    ASSERT_TRUE(QFile::setPermissions(SettingsFileNameWithPath, QFile::ReadOwner));
    {
        auto form = NewForm();
        form->show();
        errors.clear();
        form->MainFormAction_Exit->trigger();
        ASSERT_EQ(errors.size(), 1) << "the refused save is reported";
        EXPECT_TRUE(errors[0].contains(SettingsFileNameWithPath) && errors[0].contains(QStringLiteral("read-only")))
            << errors[0].toStdString();
    }
    EXPECT_EQ(ReadFile(SettingsFileNameWithPath), before);
    EXPECT_EQ(leftovers(), QStringList());
}

// A settings file just under the size limit, many sections without a blank
// line between them (as the earlier program wrote them), is saved again at
// Exit and keeps every section. One whose names the writer must escape would
// grow past the limit: that is said in the window at the start already, and
// again when Exit cannot save; the file stays as it was.
TEST_F(MainFormSettingsTest, AFileJustUnderTheSizeLimitIsSavedAgainAndOneThatCannotBeIsSaidAtStart)
{
    // Adds small sections until at most 4096 bytes are left below the limit. The names count up in
    // base 36, so they never repeat: i = 100 is 2 * 36 + 28 and gives "2s", the section S2s that
    // is looked up below.
    const auto manySections = [](const QByteArray& prefix) {
        QByteArray text = "[MainForm]\nNode_Log_Default_Docked_State_Index=2\n";
        for (int i = 0; text.size() < TIniFile::kMaxFileBytes - 4096; ++i)
            text += "[" + prefix + QByteArray::number(i, 36) + "]\nk=1\n";
        return text;
    };
    const QByteArray fits = manySections("S");
    ASSERT_NO_FATAL_FAILURE(WriteSettings(fits));
    qsizetype sections = 0;
    {
        auto form = NewForm();
        EXPECT_EQ(form->SettingsErrorText(), QString());
        EXPECT_EQ(form->NodeLogFormDefaultDocked(), 2);
        // Counted before the form saves, and kept outside the block for comparison with the saved
        // file.
        sections = KeptSettingsFile().Read(SettingsFileNameWithPath).ReadSections().size();
        form->show();
        form->close();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // One extra blank line per section would already exceed these 4096 bytes, so this also shows
    // that the sections were not spread out.
    EXPECT_LE(QFileInfo(SettingsFileNameWithPath).size(), fits.size() + 4096) << "only what the form wrote was added";
    {
        const TIniFile saved(SettingsFileNameWithPath);
        ASSERT_TRUE(saved.LoadOk()) << saved.ErrorString().toStdString();
        // The form may add sections of its own, so the number can rise but must not fall.
        EXPECT_GE(saved.ReadSections().size(), sections);
        EXPECT_TRUE(saved.ValueExists(QStringLiteral("MainForm"), QStringLiteral("Program_Version")));
        EXPECT_EQ(saved.ReadInteger(QStringLiteral("S2s"), QStringLiteral("k"), 0), 1);
    }

    // A slash in a name is percent-escaped on writing and takes three bytes instead of one. That
    // adds two bytes per section, so 2049 sections already need 4098 bytes, more than the 4096
    // that can be left.
    const QByteArray grows = manySections("S/");
    ASSERT_NO_FATAL_FAILURE(WriteSettings(grows));
    {
        auto form = NewForm();
        EXPECT_EQ(form->NodeLogFormDefaultDocked(), 2) << "what was read is taken";
        form->show();
        // The file loads without trouble, so this message is a warning in advance, given before
        // the user has changed anything.
        ASSERT_TRUE(WaitFor([this] { return !errors.isEmpty(); }));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(SettingsFileNameWithPath) && errors[0].contains(QStringLiteral("cannot be saved again"))
                    && errors[0].contains(QStringLiteral("larger than 16 MB")))
            << errors[0].toStdString();
        errors.clear();
        form->close();
        ASSERT_EQ(errors.size(), 1) << "the refused save is reported";
        EXPECT_TRUE(errors[0].contains(SettingsFileNameWithPath) && errors[0].contains(QStringLiteral("was not saved")))
            << errors[0].toStdString();
    }
    // Neither the warning at the start nor the refused save may alter a single byte.
    EXPECT_EQ(ReadFile(SettingsFileNameWithPath), grows);
}

} // namespace
