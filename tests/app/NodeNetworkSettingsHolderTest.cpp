/*
 * Checks the settings object of a node network: its defaults, the highest address it derives from
 * its scan options, when it raises notices, how the selected port reaches its gateway
 * sub-settings, and what Assign copies. Each test builds its own holders, so no state passes
 * between tests. Tests about notices attach a Counter first, then make their calls and compare the
 * counts. The port and Assign tests depend on call order, because a port is passed on according to
 * the communication mode in force at that moment.
 */
#include "app/NodeNetworkSettingsHolder.h"

#include <gtest/gtest.h>

namespace {

// The hooks capture the address of this Counter, so it has to stay in place while the holder can
// still raise a notice. Assigning a fresh value to it, as a later test does, resets the counts and
// leaves the hooks valid.
struct Counter {
    int changes = 0;
    int begins = 0;
    int ends = 0;
    void Attach(TNodeNetworkSettingsHolder& h)
    {
        h.OnChanged = [this](TObject*) { ++changes; };
        h.OnBeginUpdate = [this](TObject*) { ++begins; };
        h.OnEndUpdate = [this](TObject*) { ++ends; };
    }
};

TEST(NodeNetworkSettingsHolder, DefaultsAfterCreation)
{
    TNodeNetworkSettingsHolder h;
    EXPECT_EQ(h.SelectedCommunicationMode(), tComMode_SerialUsb);
    EXPECT_TRUE(h.SelectedComPort().isEmpty());
    EXPECT_EQ(h.CycleTime(), 800);
    EXPECT_EQ(h.GapTime(), 800);
    EXPECT_TRUE(h.SpecialDetectOn());
    EXPECT_EQ(h.SDStartAddress(), 0);
    EXPECT_EQ(h.SDEndAddress(), 15);
    EXPECT_EQ(h.MaxRetryCount(), 1);
    EXPECT_EQ(h.MaxPossibleSAddress(), 63);
    EXPECT_TRUE(h.OnlyFirstDetect());
    EXPECT_FALSE(h.FullAddressRangeOn());
    EXPECT_TRUE(h.AutoRefreshComportList());
    EXPECT_FALSE(h.ChangedSettings());
    EXPECT_EQ(h.VexloIntfSettings()->TimeOutTimeInMiliSec(), 3000);
    EXPECT_EQ(h.VexloIntfSettings()->GapTimeInMiliSec(), 400);
    EXPECT_EQ(h.VexloIntfSettings()->BaudRate(), 9600);
    EXPECT_EQ(h.VexloIntfSettings()->Parity(), QSerialPort::OddParity);
    EXPECT_TRUE(h.VexloIntfSettings()->PortAutoApplyOn());
}

TEST(NodeNetworkSettingsHolder, HighestScannedAddress)
{
    // The two results differ in one input: expectedByFullRange ignores special detection and is 63
    // or 15 by fullRange alone. With fullRange and special both on and an end address of 30, the
    // first result is 30 and the second is 63.
    struct Case {
        bool fullRange;
        bool special;
        uint8_t endAddress;
        uint8_t expected;
        uint8_t expectedByFullRange;
    };
    const Case cases[] = {
        {false, true, 7, 15, 15},   // never below 15
        {false, true, 40, 40, 15},
        {true, false, 7, 63, 63},   // full range without special detection
        {true, true, 7, 15, 63},    // special detection keeps its end address
        {true, true, 30, 30, 63},
        {false, false, 3, 15, 15},
    };
    for (const Case& c : cases) {
        TNodeNetworkSettingsHolder h;
        h.SetFullAddressRangeOn(c.fullRange);
        h.SetSpecialDetectOn(c.special);
        h.SetSDEndAddress(c.endAddress);
        // The cast to int matters for the failure text, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(h.GetAktMaxSAddressBy(), c.expected) << c.fullRange << c.special << int(c.endAddress);
        EXPECT_EQ(h.GetAktMaxSAddressByFullRangeSettings(), c.expectedByFullRange);
    }
}

TEST(NodeNetworkSettingsHolder, SettersNotifyOnlyOnRealChange)
{
    TNodeNetworkSettingsHolder h;
    Counter c;
    c.Attach(h);
    // 800 and the empty port are the values a new holder already has, so neither call counts as a
    // change.
    h.SetCycleTime(800);
    h.SetSelectedComPort(QString());
    EXPECT_EQ(c.changes, 0);
    h.SetCycleTime(900);
    h.SetSelectedComPort(QStringLiteral("/dev/ttyUSB0"));
    h.VexloIntfSettings()->SetBaudRate(19200); // a sub-settings change is the holder's change
    h.ModBusSettings()->SetGapTimeInMiliSec(77);
    // One notice for each of the four calls from the cycle time on. The mode is still serial, so
    // choosing the port does not also write to a gateway's settings.
    EXPECT_EQ(c.changes, 4);
}

TEST(NodeNetworkSettingsHolder, UpdateFoldsChangesIntoOneNotice)
{
    TNodeNetworkSettingsHolder h;
    Counter c;
    c.Attach(h);
    h.BeginUpdate();
    h.BeginUpdate();
    h.Init(tComMode_Bluetooth);
    h.SetGapTime(10);
    // This closes the inner level only. The changes made by Init and SetGapTime stay pending until
    // the outer level ends.
    h.EndUpdate();
    EXPECT_EQ(c.changes, 0);
    h.EndUpdate();
    EXPECT_EQ(c.changes, 1);
    // Begin and end notices belong to the outermost pair, so two nested levels still give one of
    // each.
    EXPECT_EQ(c.begins, 1);
    EXPECT_EQ(c.ends, 1);
    h.EndUpdate(); // unbalanced end does nothing
    EXPECT_EQ(c.ends, 1);

    c = {};
    h.BeginUpdate();
    h.EndUpdate();
    EXPECT_EQ(c.changes, 0) << "no change, no notice";
}

TEST(NodeNetworkSettingsHolder, PortFollowsIntoTheGatewaySettingsOnlyInTheirMode)
{
    TNodeNetworkSettingsHolder h;
    h.SetSelectedComPort(QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(h.ModBusSettings()->Port().isEmpty()) << "serial mode leaves the gateways alone";
    EXPECT_TRUE(h.VexloIntfSettings()->Port().isEmpty());
    // Entering a gateway mode hands over the port chosen earlier, without a new call to
    // SetSelectedComPort.
    h.SetSelectedCommunicationMode(tComMode_ModBusOverCHub);
    EXPECT_EQ(h.ModBusSettings()->Port(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(h.VexloIntfSettings()->Port().isEmpty());
    h.SetSelectedCommunicationMode(tComMode_TQM721VexloConnect);
    EXPECT_EQ(h.VexloIntfSettings()->Port(), QStringLiteral("/dev/ttyUSB0"));
    h.SetSelectedComPort(QStringLiteral("/dev/ttyACM1"));
    EXPECT_EQ(h.VexloIntfSettings()->Port(), QStringLiteral("/dev/ttyACM1"));
    // The gateway whose mode was left keeps the port it last received; a later choice goes to the
    // current mode's gateway alone.
    EXPECT_EQ(h.ModBusSettings()->Port(), QStringLiteral("/dev/ttyUSB0"));

    // Init puts the gateway settings back to their own defaults.
    h.ModBusSettings()->SetDeviceMBusAddress(9);
    h.Init(tComMode_SerialUsb);
    // Comparing with a newly built object instead of a number keeps this check valid if the
    // default address changes.
    EXPECT_EQ(h.ModBusSettings()->DeviceMBusAddress(), TMyCHModbusSettings().DeviceMBusAddress());
    EXPECT_TRUE(h.ModBusSettings()->Port().isEmpty());
}

TEST(NodeNetworkSettingsHolder, AssignCopiesValuesAndNotifiesOnce)
{
    TNodeNetworkSettingsHolder src;
    // The mode is set before the port, so the port also lands in the source's Vexlo settings,
    // where the copy is checked below. The values differ from the defaults tested above, so a
    // field that Assign missed would show.
    src.SetSelectedCommunicationMode(tComMode_TQM721VexloConnect);
    src.SetSelectedComPort(QStringLiteral("/dev/ttyUSB3"));
    src.SetCycleTime(1234);
    src.SetGapTime(55);
    src.SetSpecialDetectOn(false);
    src.SetSDStartAddress(4);
    src.SetSDEndAddress(44);
    src.SetMaxRetryCount(3);
    src.SetOnlyFirstDetect(false);
    src.SetFullAddressRangeOn(true);
    src.SetMoreModeOn(true);
    src.SetUsedAndVisibleShortCaption(true);
    src.SetChangedSettings(true);
    src.VexloIntfSettings()->SetCustomBaudRate(250000);
    src.ModBusSettings()->SetDeviceMBusAddress(7);

    TNodeNetworkSettingsHolder dst;
    Counter c;
    c.Attach(dst);
    ASSERT_TRUE(dst.Assign(&src));
    // Assign changes many fields and both sub-settings, yet the holder reports them as a single
    // change.
    EXPECT_EQ(c.changes, 1);
    EXPECT_EQ(dst.SelectedCommunicationMode(), tComMode_TQM721VexloConnect);
    EXPECT_EQ(dst.SelectedComPort(), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(dst.CycleTime(), 1234);
    EXPECT_EQ(dst.GapTime(), 55);
    EXPECT_FALSE(dst.SpecialDetectOn());
    EXPECT_EQ(dst.SDStartAddress(), 4);
    EXPECT_EQ(dst.SDEndAddress(), 44);
    EXPECT_EQ(dst.MaxRetryCount(), 3);
    EXPECT_FALSE(dst.OnlyFirstDetect());
    EXPECT_TRUE(dst.FullAddressRangeOn());
    EXPECT_TRUE(dst.MoreModeOn());
    EXPECT_TRUE(dst.UsedAndVisibleShortCaption());
    EXPECT_FALSE(dst.ChangedSettings()) << "the changed mark is not copied";
    EXPECT_EQ(dst.VexloIntfSettings()->CustomBaudRate(), 250000);
    EXPECT_EQ(dst.VexloIntfSettings()->Port(), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(dst.ModBusSettings()->DeviceMBusAddress(), 7);

    // Equal values still notify; a foreign class is an assignment error.
    ASSERT_TRUE(dst.Assign(&src));
    EXPECT_EQ(c.changes, 2);
    TMyVexloIntfSettings other;
    EXPECT_FALSE(dst.Assign(&other));
    EXPECT_FALSE(dst.Assign(nullptr));
    // Both refused calls leave the count where the second successful Assign put it.
    EXPECT_EQ(c.changes, 2);
}

} // namespace
