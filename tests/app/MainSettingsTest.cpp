/*
 * Tests the reading and writing of the main settings file: network settings, dock window layouts,
 * the log windows' layouts per port, and the start-once switch. Most tests work on an ini object
 * in memory; those for functions that take a path use a file in a temporary folder. Together they
 * fix the key names and the defaults for missing or damaged values, on which existing settings
 * files depend.
 */
#include "app/MainSettings.h"
#include "app/NodeNetworkSettingsHolder.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace mainsettings;

// Each test gets its own temporary folder, removed with the fixture.
class MainSettingsTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // Replaces the whole file. It is closed when f goes out of scope, so the text is on disk when
    // this returns.
    void WriteText(const QByteArray& text)
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
};

TEST_F(MainSettingsTest, NetworkSettingsReadWithTheirOwnDefaultsInOneUpdate)
{
    TIniFile ini;
    ini.SetText("[DefaultNetworkSettings]\nCOM_port=/dev/ttyUSB0\nCycleTime=1500\nTimeOutTime=250\n");
    TNodeNetworkSettingsHolder holder;
    int changes = 0;
    holder.OnChanged = [&](TObject*) { ++changes; };
    ASSERT_TRUE(ReadNetworkSettings(&ini, kDefaultNetworkSettingsSection, &holder));
    // Three keys are present and the others fall back to defaults, yet listeners hear of one
    // change, so they do not see a half-read holder.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(holder.SelectedComPort(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(holder.CycleTime(), 1500);
    EXPECT_EQ(holder.GapTime(), 250) << "TimeOutTime is the gap time";
    // Missing keys take the file's defaults, not the holder's.
    EXPECT_FALSE(holder.SpecialDetectOn());
    EXPECT_FALSE(holder.OnlyFirstDetect());
    EXPECT_EQ(holder.SDStartAddress(), 0);
    EXPECT_EQ(holder.SDEndAddress(), 15);
    EXPECT_EQ(holder.MaxRetryCount(), 1);
    EXPECT_FALSE(holder.FullAddressRangeOn());

    // A missing section, a missing ini object and a missing holder are each reported as false.
    EXPECT_FALSE(ReadNetworkSettings(&ini, QStringLiteral("Missing"), &holder));
    EXPECT_FALSE(ReadNetworkSettings(nullptr, kDefaultNetworkSettingsSection, &holder));
    EXPECT_FALSE(ReadNetworkSettings(&ini, kDefaultNetworkSettingsSection, nullptr));
}

// A settings file written by an older version may carry keys no longer read
// (ShowOnlyZorCompatible): they neither stop the read nor change what is read.
TEST_F(MainSettingsTest, NetworkSettingsWithRetiredKeysStillRead)
{
    TIniFile ini;
    ini.SetText("[DefaultNetworkSettings]\nCOM_port=/dev/ttyUSB1\nShowOnlyZorCompatible=1\nCycleTime=900\n"
                "ShowOnlyCompatible=1\nSearchEndAddress=20\n");
    TNodeNetworkSettingsHolder holder;
    ASSERT_TRUE(ReadNetworkSettings(&ini, kDefaultNetworkSettingsSection, &holder));
    EXPECT_EQ(holder.SelectedComPort(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(holder.CycleTime(), 900);
    EXPECT_EQ(holder.SDEndAddress(), 20);
    // Writing goes over the same ini object, so unknown keys survive only if the section is not
    // cleared first.
    ASSERT_TRUE(WriteNetworkSettings(&ini, kDefaultNetworkSettingsSection, &holder));
    EXPECT_TRUE(ini.ValueExists(kDefaultNetworkSettingsSection, QStringLiteral("ShowOnlyZorCompatible")))
        << "a key this version does not know stays in the file";
}

TEST_F(MainSettingsTest, DamagedOrOutOfRangeNetworkValuesReadAsDefaults)
{
    TIniFile ini;
    // A bad value falls back to a default and is not clamped to the nearest limit:
    // SearchEndAddress=64 reads as 15 and MaxRetryCount=256 as 1. Each key is judged alone, so one
    // bad value does not make the read fail.
    ini.SetText("[DefaultNetworkSettings]\nCycleTime=abc\nTimeOutTime=-5\nSearchStartAddress=300\n"
                "SearchEndAddress=64\nMaxRetryCount=256\nSpecialDetectMode=yes\n");
    TNodeNetworkSettingsHolder holder;
    ASSERT_TRUE(ReadNetworkSettings(&ini, kDefaultNetworkSettingsSection, &holder));
    EXPECT_EQ(holder.CycleTime(), 800);
    EXPECT_EQ(holder.GapTime(), 800);
    EXPECT_EQ(holder.SDStartAddress(), 0);
    EXPECT_EQ(holder.SDEndAddress(), 15);
    EXPECT_EQ(holder.MaxRetryCount(), 1);
    EXPECT_FALSE(holder.SpecialDetectOn());
}

TEST_F(MainSettingsTest, NetworkSettingsRoundTripAndClearTheChangedMark)
{
    TNodeNetworkSettingsHolder out;
    // The numbers and switches differ from the defaults for missing keys, such as 3, 40 and 4
    // against 0, 15 and 1, so a key that was not written would show up when read back.
    out.SetSelectedComPort(QStringLiteral("/dev/ttyACM2"));
    out.SetCycleTime(900);
    out.SetGapTime(120);
    out.SetSpecialDetectOn(true);
    out.SetSDStartAddress(3);
    out.SetSDEndAddress(40);
    out.SetMaxRetryCount(4);
    out.SetOnlyFirstDetect(true);
    out.SetFullAddressRangeOn(true);
    out.SetChangedSettings(true);
    TIniFile ini;
    ASSERT_TRUE(WriteNetworkSettings(&ini, kDefaultNetworkSettingsSection, &out));
    // Writing changes the holder too: its settings count as saved from here on.
    EXPECT_FALSE(out.ChangedSettings());
    // Compares the key names and also their order in the section.
    EXPECT_EQ(ini.ReadSection(kDefaultNetworkSettingsSection),
              (QStringList {"COM_port", "CycleTime", "TimeOutTime", "SpecialDetectMode", "SearchStartAddress", "SearchEndAddress",
                            "MaxRetryCount", "OnlyFirstDetectOn", "ScanFullAddressRangeOn"}));
    // Switches are stored as 1, not as a word; the word yes reads as off in the test of damaged
    // values.
    EXPECT_EQ(ini.ReadString(kDefaultNetworkSettingsSection, QStringLiteral("SpecialDetectMode"), QString()), QStringLiteral("1"));

    TNodeNetworkSettingsHolder in;
    ASSERT_TRUE(ReadNetworkSettings(&ini, kDefaultNetworkSettingsSection, &in));
    EXPECT_EQ(in.SelectedComPort(), out.SelectedComPort());
    EXPECT_EQ(in.CycleTime(), 900);
    EXPECT_EQ(in.GapTime(), 120);
    EXPECT_TRUE(in.SpecialDetectOn());
    EXPECT_EQ(in.SDStartAddress(), 3);
    EXPECT_EQ(in.SDEndAddress(), 40);
    EXPECT_EQ(in.MaxRetryCount(), 4);
    EXPECT_TRUE(in.OnlyFirstDetect());
    EXPECT_TRUE(in.FullAddressRangeOn());
}

TEST_F(MainSettingsTest, DockLayoutFloatingAndDocked)
{
    TIniFile ini;
    TDockPanelLayout floating;
    floating.Floating = true;
    floating.Bounds = QRect(300, 200, 260, 410);
    floating.OriginalSize = QSize(260, 410);
    floating.FloatPos = QPoint(300, 200);
    floating.Visible = true;
    ASSERT_TRUE(WriteDockPanelLayout(&ini, kProjectFormSection, floating));
    // The fallback -9 is a value the layout does not hold, so a 0 here proves that the key was
    // really written.
    EXPECT_EQ(ini.ReadInteger(kProjectFormSection, QStringLiteral("Docked_State_Index"), -9), 0);
    EXPECT_EQ(ini.ReadInteger(kProjectFormSection, QStringLiteral("Float_Left"), -9), 300);

    TOneDockedSettingsPersistent record;
    ASSERT_TRUE(ReadDockPanelLayout(&ini, kProjectFormSection, &record));
    EXPECT_EQ(record.FDockedStateIndex, 0);
    EXPECT_EQ(record.FFloatLeft, 300);
    EXPECT_EQ(record.FFloatTop, 200);
    EXPECT_EQ(record.FWidth, 260);
    EXPECT_EQ(record.FHeight, 410);
    EXPECT_TRUE(record.FVisible);

    // Docked again: the float position goes, the index names the site.
    TDockPanelLayout docked;
    // Bounds and OriginalSize differ on purpose: 800 by 150 docked against 260 by 410 floating, so
    // the height read back tells which one was saved.
    docked.DockedStateIndex = dsiBottom;
    docked.Bounds = QRect(0, 400, 800, 150);
    docked.OriginalSize = QSize(260, 410);
    docked.Visible = false;
    // Written over the floating layout in the same section. The old float keys must be deleted,
    // since just not writing them would leave 300 and 200 behind.
    ASSERT_TRUE(WriteDockPanelLayout(&ini, kProjectFormSection, docked));
    EXPECT_FALSE(ini.ValueExists(kProjectFormSection, QStringLiteral("Float_Top")));
    EXPECT_FALSE(ini.ValueExists(kProjectFormSection, QStringLiteral("Float_Left")));
    record = {};
    // Set to the opposite of the saved value, so the false checked below must come from the ini.
    record.FVisible = true;
    ASSERT_TRUE(ReadDockPanelLayout(&ini, kProjectFormSection, &record));
    EXPECT_EQ(record.FDockedStateIndex, dsiBottom);
    EXPECT_EQ(record.FHeight, 150) << "docked: the docked size";
    EXPECT_FALSE(record.FVisible);
    EXPECT_FALSE(WriteDockPanelLayout(nullptr, kProjectFormSection, docked));
}

TEST_F(MainSettingsTest, DockLayoutReadRules)
{
    TIniFile ini;
    // A has no dock index, B has auto-hide together with Visible=0, and C has auto-hide alone.
    ini.SetText("[A]\nTop=5\n[B]\nDocked_State_Index=-1\nAuto_Hide=1\nVisible=0\n[C]\nAuto_Hide=1\n");
    TOneDockedSettingsPersistent record;
    // Left 1, top 2, width 3, height 4. Section A holds only Top=5, so the top becomes 5 and the
    // rest stays.
    record.SetBoundsFromRect(QRect(1, 2, 3, 4));
    ASSERT_TRUE(ReadDockPanelLayout(&ini, QStringLiteral("A"), &record));
    EXPECT_EQ(record.FDockedStateIndex, dsiOther) << "no index key";
    EXPECT_EQ(record.FTop, 5);
    EXPECT_EQ(record.FLeft, 1) << "absent keys keep the window's bounds";
    EXPECT_EQ(record.FWidth, 3);

    // Starts afresh, because absent keys keep what the record already holds and values from A
    // would carry over.
    record = {};
    ASSERT_TRUE(ReadDockPanelLayout(&ini, QStringLiteral("C"), &record));
    EXPECT_TRUE(record.FAutoHide);
    EXPECT_TRUE(record.FVisible) << "auto-hide means shown";
    record = {};
    ASSERT_TRUE(ReadDockPanelLayout(&ini, QStringLiteral("B"), &record));
    EXPECT_FALSE(record.FVisible) << "an explicit Visible wins";
    EXPECT_FALSE(ReadDockPanelLayout(&ini, QStringLiteral("Missing"), &record));
}

TEST_F(MainSettingsTest, NodeLogLayoutsByPortName)
{
    {
        TIniFile ini(Path());
        // A leftover entry for a port that is not among the layouts written next.
        ini.WriteBool(kNodeLogFormsSection, QStringLiteral("/dev/ttyOLD"), true);
        TDockPanelLayout layout;
        layout.DockedStateIndex = dsiRight;
        layout.Bounds = QRect(10, 20, 300, 200);
        layout.Visible = true;
        // The same layout goes under two port names, one of them with slashes, which must still
        // work as part of a section name.
        WriteNodeLogLayouts(&ini, kNodeLogFormsSection, {{QStringLiteral("/dev/ttyUSB0"), layout}, {QStringLiteral("COM3"), layout}});
        // The readers below open the file by its path, so the changes must be on disk before they
        // run.
        ASSERT_TRUE(ini.UpdateFile());
    }
    TOneDockedSettingsPersistent record;
    ASSERT_TRUE(ReadSavedNodeLogLayout(Path(), kNodeLogFormsSection, &record, QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(record.FDockedStateIndex, dsiRight);
    EXPECT_EQ(record.FWidth, 300);
    EXPECT_TRUE(ReadSavedNodeLogLayout(Path(), kNodeLogFormsSection, &record, QStringLiteral("COM3")));
    EXPECT_FALSE(ReadSavedNodeLogLayout(Path(), kNodeLogFormsSection, &record, QStringLiteral("/dev/ttyOLD"))) << "erased before writing";
    // A port never saved and a file that does not exist both give false.
    EXPECT_FALSE(ReadSavedNodeLogLayout(Path(), kNodeLogFormsSection, &record, QStringLiteral("/dev/ttyS9")));
    EXPECT_FALSE(ReadSavedNodeLogLayout(dir.filePath(QStringLiteral("none.ini")), kNodeLogFormsSection, &record, QStringLiteral("COM3")));
    // The general layout reader finds the same record when given the section name built for the
    // port.
    EXPECT_TRUE(ReadSavedDockLayout(Path(), NodeLogLayoutSection(kNodeLogFormsSection, QStringLiteral("/dev/ttyUSB0")), &record));
    // This section was never written.
    EXPECT_FALSE(ReadSavedDockLayout(Path(), kMainLogFormSection, &record));
}

TEST_F(MainSettingsTest, OnlyBeStartOnce)
{
    struct Case {
        const char* text;
        bool expected;
    };
    // Only a readable 0 in the right section turns the rule off. A missing file, a missing key, a
    // word in place of a number and unreadable bytes all leave it on.
    const Case cases[] = {
        {nullptr, true},
        {"[MainForm]\nOnly_be_start_once=0\n", false},
        {"[MainForm]\nOnly_be_start_once=1\n", true},
        {"[MainForm]\nOnly_be_start_once=maybe\n", true},
        {"[Other]\nOnly_be_start_once=0\n", true},
        {"\xff\xfe garbage \x01", true},
    };
    for (const Case& c : cases) {
        // Removes the file of the previous row, so the row with a null text really runs without
        // one.
        QFile::remove(Path());
        if (c.text)
            WriteText(c.text);
        EXPECT_EQ(ReadOnlyBeStartOnce(Path()), c.expected) << (c.text ? c.text : "(no file)");
    }
}

} // namespace
