/*
 * Checks how FTDI chips are recognised and how the device list is built, using a simulated USB
 * serial source. The fixture and the source share one State object, so a test edits its nodes or
 * failure switches, calls RefreshDeviceInfoList and reads the resulting list. Opening goes by
 * index into that list, so the successful open follows a refresh.
 */
#include "comm/FTDI_ChipClass.h"

#include "FakeUsbSerialSource.h"

#include <gtest/gtest.h>

namespace {

// Gaps such as 1 and 3 count as unknown, just like numbers outside the range such as -1 and 10.
TEST(FTDIChipType, DriverNumbersKeepOnlyKnownValues)
{
    const struct {
        int number;
        ftdiDeviceChipType type;
    } cases[] = { { 0, ftdiDevice232BM }, { 1, ftdiDeviceUnknown }, { 2, ftdiDevice100AX }, { 3, ftdiDeviceUnknown },
        { 4, ftdiDevice2232C }, { 5, ftdiDevice232R }, { 9, ftdiDeviceXSeries }, { 10, ftdiDeviceUnknown },
        { -1, ftdiDeviceUnknown } };
    for (const auto& c : cases)
        EXPECT_EQ(FTDIChipTypeFromDriverNumber(c.number), c.type) << c.number;
}

// The revision is turned into a driver number first and then into a type. An unlisted revision
// such as 0x1234 stays unknown and is not rounded down to 0x1000.
TEST(FTDIChipType, FromBcdDevice)
{
    const struct {
        uint16_t bcd;
        ftdiDeviceChipType type;
    } cases[] = { { 0x0400, ftdiDevice232BM }, { 0x0600, ftdiDevice232R }, { 0x0700, ftdiDevice2232H },
        { 0x0800, ftdiDevice4232H }, { 0x0900, ftdiDevice232H }, { 0x1000, ftdiDeviceXSeries },
        { 0x0200, ftdiDeviceUnknown }, { 0x1234, ftdiDeviceUnknown } };
    for (const auto& c : cases)
        EXPECT_EQ(FTDIChipTypeFromDriverNumber(FTDIDriverNumberFromBcdDevice(c.bcd)), c.type) << std::hex << c.bcd;
}

class FTDIChipClassTest : public ::testing::Test {
protected:
    // State must be declared before Chips, whose initialiser hands it to the fake source. Shared
    // ownership lets tests go on changing it afterwards.
    std::shared_ptr<TFakeUsbSerialSource::TState> State = std::make_shared<TFakeUsbSerialSource::TState>();
    TFTDIChipClass Chips { nullptr, std::make_unique<TFakeUsbSerialSource>(State) };
};

TEST_F(FTDIChipClassTest, ListsOnlyFtdiDevicesWithTheirFacts)
{
    TUsbSerialNode acm;
    acm.ttyName = "ttyACM0";
    acm.driver = "cdc_acm";
    acm.vendorId = 0x2341;
    // The foreign device sits in the middle on purpose: it must leave no gap, so ttyUSB0 moves up
    // to index 1. Source order is kept, not sorted by name.
    State->Nodes = { FtdiNode("ttyUSB1", "TQM719-1 X", 0x0600, "A"), acm, FtdiNode("ttyUSB0", "USB <-> Serial", 0x0400) };
    ASSERT_TRUE(Chips.RefreshDeviceInfoList());
    const TFTDI_DeviceNodeItems* list = Chips.FTDI_DeviceInfoList();
    ASSERT_EQ(list->Count(), 2);
    const TFTDI_DeviceNodeItem* a = list->GetItem(0);
    EXPECT_EQ(a->ComportName(), "ttyUSB1");
    EXPECT_EQ(a->Description(), "TQM719-1 X");
    EXPECT_EQ(a->DeviceType(), ftdiDevice232R);
    EXPECT_EQ(a->VendorID(), 0x0403);
    EXPECT_EQ(a->ProductID(), 0x6001);
    // The ID joins vendor and product: 0x0403 in the upper 16 bits and 0x6001 in the lower give
    // 0x04036001.
    EXPECT_EQ(a->ID(), 0x04036001u);
    EXPECT_EQ(a->Flags(), 0u);
    EXPECT_EQ(list->GetItem(1)->DeviceType(), ftdiDevice232BM);
}

TEST_F(FTDIChipClassTest, LongTextsAreCut)
{
    // Both texts exceed their limits, 70 against 64 characters and 20 against 16.
    State->Nodes = { FtdiNode("ttyUSB0", QString(70, 'd'), 0x0600, QString(20, 's')) };
    ASSERT_TRUE(Chips.RefreshDeviceInfoList());
    EXPECT_EQ(Chips.FTDI_DeviceInfoList()->GetItem(0)->Description(), QString(64, 'd'));
    EXPECT_EQ(Chips.FTDI_DeviceInfoList()->GetItem(0)->SerialNumber(), QString(16, 's'));
}

TEST_F(FTDIChipClassTest, DeviceHeldByOtherKeepsItsLastEntry)
{
    State->Nodes = { FtdiNode("ttyUSB0", "TQM719-2") };
    ASSERT_TRUE(Chips.RefreshDeviceInfoList());
    State->Nodes[0].heldByOther = true;
    // The first refresh stored the old text. While the device is held elsewhere, the new one must
    // not replace it; only the opened flag is added.
    State->Nodes[0].product = "changed";
    ASSERT_TRUE(Chips.RefreshDeviceInfoList());
    const TFTDI_DeviceNodeItem* item = Chips.FTDI_DeviceInfoList()->GetItem(0);
    EXPECT_EQ(item->Flags() & FTDI_FlagOpened, FTDI_FlagOpened);
    EXPECT_EQ(item->Description(), "TQM719-2");
}

TEST_F(FTDIChipClassTest, ListShrinksAndRefreshFailsWithoutDevices)
{
    State->Nodes = { FtdiNode("ttyUSB0", "a"), FtdiNode("ttyUSB1", "b") };
    ASSERT_TRUE(Chips.RefreshDeviceInfoList());
    State->Nodes.removeLast();
    ASSERT_TRUE(Chips.RefreshDeviceInfoList());
    EXPECT_EQ(Chips.FTDI_DeviceInfoList()->Count(), 1);
    State->Nodes.clear();
    EXPECT_FALSE(Chips.RefreshDeviceInfoList());
    // A device is put back so that the failure can come only from Fails, not from an empty list.
    State->Nodes = { FtdiNode("ttyUSB0", "a") };
    State->Fails = true;
    EXPECT_FALSE(Chips.RefreshDeviceInfoList());
}

TEST_F(FTDIChipClassTest, WithoutSourceEverythingAnswersNo)
{
    State->Available = false;
    // A node is present, so the refusals stem from Available alone.
    State->Nodes = { FtdiNode("ttyUSB0", "a") };
    EXPECT_FALSE(Chips.CheckDllFileExists());
    EXPECT_FALSE(Chips.RefreshDeviceInfoList());
    EXPECT_FALSE(Chips.OpenDeviceByIndex(0));
    EXPECT_EQ(Chips.GetComPortNum(), -1);
}

TEST_F(FTDIChipClassTest, OpenSelectsWithoutTouchingTheDevice)
{
    State->Nodes = { FtdiNode("ttyUSB3", "a") };
    ASSERT_TRUE(Chips.RefreshDeviceInfoList());
    EXPECT_EQ(Chips.GetComPortNum(), -1) << "nothing open";
    // An index past the one-entry list is refused and does not block the valid open that follows.
    EXPECT_FALSE(Chips.OpenDeviceByIndex(5));
    ASSERT_TRUE(Chips.OpenDeviceByIndex(0));
    EXPECT_TRUE(Chips.Connected());
    EXPECT_EQ(Chips.ConncetedComportName(), "ttyUSB3");
    // The number is taken from the port name, so ttyUSB3 gives 3; -1 means nothing is open.
    EXPECT_EQ(Chips.GetComPortNum(), 3);
    EXPECT_FALSE(Chips.OpenDeviceByIndex(0)) << "already open";
    Chips.CloseDevice();
    EXPECT_FALSE(Chips.Connected());
    EXPECT_TRUE(Chips.ConncetedComportName().isEmpty());
}

} // namespace
