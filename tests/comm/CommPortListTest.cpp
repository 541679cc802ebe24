/*
 * Checks the modem table, the item lists and the whole port list without real hardware. The first
 * tests call the table, caption and list helpers directly; the later ones run
 * TCommunicationPortList over a fake system whose ports, USB nodes, Bluetooth pairings and open
 * results the test fills in. What a scan finds is read back from the list's items, while an event
 * link records the progress steps, texts, port events and start and end counts. MakeList has to
 * run before a test touches the list or the fake monitor, Bluetooth LE backend or blinker. The
 * fake system may be changed between scans to play a device that comes or goes. Threaded scans and
 * Bluetooth LE discovery finish through the event loop, so those tests wait before they read
 * results.
 */
#include "comm/CommPortListHolder.h"

#include "FakeCommPortListPlatform.h"

#include <gtest/gtest.h>

namespace {

// ---- modem table, templates, items

TEST(ZorModemTable, HasItsRowsAndUsbIds)
{
    // Other tests address rows by number, up to 23, so a row added or moved in the middle shifts
    // their expectations as well.
    ASSERT_EQ(ZorModemTable.size(), 24u);
    for (const TZorModemTableRow& r : ZorModemTable) {
        // Bluetooth rows carry a marker in place of a chip type and have zero ids; the remaining
        // rows share one vendor and product id.
        const bool marker = r.ChipTypeOrMarker == ZorMarkerClassicBT || r.ChipTypeOrMarker == ZorMarkerBLE;
        EXPECT_EQ(r.VendorID, marker ? 0 : 0x0403) << r.DescriptionPattern;
        EXPECT_EQ(r.ProductID, marker ? 0 : 0x6001) << r.DescriptionPattern;
    }
}

TEST(ZorModemTable, Matching)
{
    // The row is the expected index, -1 for no match. "HART-USB/RS485 MODEM Ex" must give row 2
    // although row 1's text is the beginning of it, because these rows compare the whole
    // description. "TQM719-3 Rev B" gives row 6, because there the beginning is enough.
    const struct {
        const char* description;
        int chip;
        uint16_t vid;
        int row;
    } cases[] = {
        { "USB <-> Serial", 0, 0x0403, 0 },
        { "USB <-> Serial", 5, 0x0403, -1 }, // chip type must agree
        { "HART-USB/RS485 MODEM", 5, 0x0403, 1 },
        { "HART-USB/RS485 MODEM Ex", 5, 0x0403, 2 },
        { "HART-USB/RS485 MODEM Ex2", 5, 0x0403, -1 }, // exact rows take no suffix
        { "HART-USB/RS485 MODEM Ex QX", 5, 0x0403, 11 },
        { "TQM719-3 Rev B", 5, 0x0403, 6 }, // prefix rows
        { "TQM719-1", 5, 0x0403, 4 },
        { "tqm719-1", 5, 0x0403, -1 }, // case-sensitive
        { "TQM719-BT 0042", 5, 0x0403, -1 }, // marker rows never match USB devices
        { "TQM719-1", 5, 0x1234, -1 },
        { "ZEPLA-2 x", 5, 0x0403, 16 },
        { "TQM721-1", 5, 0x0403, 23 },
    };
    // The product id is the same for each case; only vendor, description and chip type decide the
    // outcome here.
    for (const auto& c : cases)
        EXPECT_EQ(FindZorModemTableRow(c.vid, 0x6001, c.description, c.chip), c.row) << c.description;
}

TEST(ZorModemTable, CaptionsFromTemplates)
{
    const TZorModemTableRow& usb = ZorModemTable[4];
    EXPECT_EQ(ZorBuildCaption(usb.CaptionTemplate, "COM5"), "COM5 [Zorvane TQM-719-1 HART-USB MODEM With PS]");
    EXPECT_EQ(ZorBuildShortCaption(usb.ShortCaptionTemplate, "COM5"), "COM5 [TQM-719]");
    EXPECT_EQ(ZorTemplateWithoutPlaceholders(usb.CaptionTemplate), "Zorvane TQM-719-1 HART-USB MODEM With PS");

    // This template has a place for the device's name. When no name is given, the brackets around
    // it must go as well, leaving no "()" or double space in the caption.
    const TZorModemTableRow& bt = ZorModemTable[8];
    EXPECT_EQ(ZorBuildCaption(bt.CaptionTemplate, "rfcomm0", "TQM719-BT 42"),
        "rfcomm0 [Zorvane TQM-719-BT (TQM719-BT 42) HART-Bluetooth MODEM]");
    EXPECT_EQ(ZorBuildCaption(bt.CaptionTemplate, "rfcomm0"), "rfcomm0 [Zorvane TQM-719-BT HART-Bluetooth MODEM]");
    EXPECT_EQ(ZorBuildShortCaption(bt.ShortCaptionTemplate, "rfcomm0", "TQM719-BT 42"),
        "rfcomm0 [TQM-719-BT (TQM719-BT 42)]");
    EXPECT_EQ(ZorTemplateWithoutPlaceholders(bt.CaptionTemplate), "Zorvane TQM-719-BT HART-Bluetooth MODEM");
    // A template without placeholders drops the port name, but a given device name is still
    // appended in brackets: "Plain" and "n" make "Plain (n)".
    EXPECT_EQ(ZorBuildShortCaption("Plain", "ttyS0", "n"), "Plain (n)");
    EXPECT_EQ(ZorBuildShortCaption("Plain", "ttyS0"), "Plain");
    EXPECT_EQ(ZorRowNamePrefix(ZorModemTable[9]), "TQM719");
}

TEST(CommunicationPortListItems, AddNewItemKindsAndRefusals)
{
    TCommunicationPortListItems items;
    // The kind of port is read from the device name, not from the port name: "\Device\Serial0"
    // makes a real serial port, and "\Device\BthModem0" below makes a Bluetooth one, whose caption
    // shows the device name.
    const TCommunicationPortListItem* s = items.AddNewItem("ttyS0", "\\Device\\Serial0", "");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Caption(), "ttyS0 [serial port]");
    EXPECT_TRUE(s->RealComport());
    EXPECT_FALSE(s->BluetoothModem());
    const TCommunicationPortListItem* b = items.AddNewItem("rfcomm0", "\\Device\\BthModem0", "short");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Caption(), "rfcomm0 [\\Device\\BthModem0]");
    EXPECT_TRUE(b->BluetoothModem());
    EXPECT_EQ(b->ShortCaption(), "short");
    // A refused item comes back as null and leaves the list as it was: a port already listed, an
    // empty port name and an empty device name are all refused, so the count stays 2.
    EXPECT_FALSE(items.AddNewItem("ttyS0", "\\Device\\Serial0", "")) << "already listed";
    EXPECT_FALSE(items.AddNewItem("", "x", ""));
    EXPECT_FALSE(items.AddNewItem("ttyS1", "", ""));
    EXPECT_EQ(items.Count(), 2);
    EXPECT_TRUE(items.DelItemByComportNev("ttyS0"));
    // Deleting a port that is no longer listed returns false and does no harm.
    EXPECT_FALSE(items.DelItemByComportNev("ttyS0"));
}

TEST(CommunicationPortListItems, VisibilityFiltersAndSorting)
{
    TCommunicationPortListItems items;
    items.AddNewItem("ttyUSB1", "x", "")->SetZorUSBModem(true);
    items.AddNewItem("TTYS0", "\\Device\\Serial0", "");
    items.AddNewItem("ttyACM0", "y", "");
    // The visibility filters below work on one group at a time, so the items need a group first.
    for (int i = 0; i < items.Count(); ++i)
        items.GetItem(i)->SetGroupID(CPL_GroupSerial);
    // Sorting ignores letter case. Compared by character code, "TTYS0" would come first, as
    // capitals sort before small letters; here it belongs between "ttyACM0" and "ttyUSB1".
    items.Sort();
    EXPECT_EQ(items.GetItem(0)->ComportNev(), "ttyACM0");
    EXPECT_EQ(items.GetItem(1)->ComportNev(), "TTYS0");
    EXPECT_EQ(items.GetItem(2)->ComportNev(), "ttyUSB1");

    // Only ttyACM0 is hidden: it is neither a recognised modem nor a plain serial port. TTYS0
    // counts as plain because of its device name.
    items.SetVisibleOnOnlyCompatible(CPL_GroupSerial);
    EXPECT_FALSE(items.FoundItemByComportNev("ttyACM0")->Visible());
    EXPECT_TRUE(items.FoundItemByComportNev("TTYS0")->Visible()) << "a plain serial port stays";
    EXPECT_TRUE(items.FoundItemByComportNev("ttyUSB1")->Visible());
    // A filter switches items on as well as off, so ttyACM0 reappears without a reset in between.
    items.SetVisibleOnOnlyNotCompatible(CPL_GroupSerial);
    EXPECT_TRUE(items.FoundItemByComportNev("ttyACM0")->Visible());
    EXPECT_FALSE(items.FoundItemByComportNev("ttyUSB1")->Visible());
    // Choosing a group also hides the items of other groups: all three belong to the serial group
    // and none to this one.
    items.SetVisibleOnAll(CPL_GroupBLE);
    EXPECT_FALSE(items.FoundItemByComportNev("ttyACM0")->Visible());
    // With -1 the call is not limited to one group, so the serial item shows again.
    items.SetAllItemVisibleState(true, -1);
    EXPECT_TRUE(items.FoundItemByComportNev("ttyACM0")->Visible());
}

TEST(BTPairings, NamesAddressesAndPorts)
{
    TTQM719BTPortListItems list;
    const QList<TBTPairing> pairings = { { "TQM719-BT 0007", "00:11:22:33:44:55" }, { "Headset", "AA:AA:AA:AA:AA:AA" },
        { "TQM719-BT 0008", "00:11:22:33:44:66" } };
    const QList<TRfcommPort> ports = { { "rfcomm0", "00:11:22:33:44:55" }, { "rfcomm1", "00:11:22:33:44:55" },
        { "rfcomm2", "AA:AA:AA:AA:AA:AA" } };
    // Pairings and ports are joined by address, one item for each matching port. The address of
    // 0007 has rfcomm0 and rfcomm1 and gives two items with the same name. The headset has a port
    // too, but its name does not begin with the wanted text.
    EXPECT_EQ(SearchBTPairings(list, pairings, ports, "TQM719-BT", true), 2) << "0008 has no port: dropped";
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->BTComPortName(), "rfcomm0");
    EXPECT_EQ(list.GetItem(1)->BTComPortName(), "rfcomm1");
    EXPECT_EQ(list.GetItem(1)->BTName(), "TQM719-BT 0007");
    EXPECT_TRUE(list.FindItemByBTComportName("rfcomm1"));
    EXPECT_FALSE(list.FindItemByBTComportName("rfcomm2"));
}

// ---- the list over a fake system

using TProgressLog = QList<TCommUpdateProgressStates>;

// Gives each test a fresh fake system and a recorder for what the list reports. The list is not
// made in SetUp, so a test can first change what the system will answer.
class CommPortListTest : public ::testing::Test {
public:
    // The entries belong together: the USB node names the port ttyUSB0, and the pairing and
    // rfcomm0 share one address. A test that changes one side breaks the match and with it the
    // recognition of that modem.
    void SetUp() override
    {
        Sys().Ports = { { "\\Device\\Serial0", "ttyS0" }, { "FT232R USB UART", "ttyUSB0" }, { "\\Device\\BthModem0", "rfcomm0" } };
        Sys().Usb->Nodes = { FtdiNode("ttyUSB0", "TQM719-2 0815") };
        Sys().Pairings = { { "TQM719-BT 0815", "00:11:22:33:44:55" } };
        Sys().Rfcomm = { { "rfcomm0", "00:11:22:33:44:55" } };
    }
    // Returns a reference to the system that the list's backends read, so a change made after
    // MakeList is seen by the next scan.
    TFakeSystem& Sys() { return *Fake.System; }

    // Builds the list over the fake backends and connects the recorder. It may be called again
    // within a test: the new list is then complete before the old one is destroyed.
    void MakeList()
    {
        List = std::make_unique<TCommunicationPortList>(nullptr, Fake.Make());
        // The short limit keeps tests with a Bluetooth LE scan quick; a test that has to watch a
        // running discovery sets a longer one.
        List->BluetoothBLSettings()->SetMaxDiscoveryTimeInMiliSec(20);
        Link.OnUpdateProgressCommList = [this](TObject*, const QString& text, TCommUpdateProgressStates s) {
            Progress << s;
            Texts << text;
            // Once false, this stays false, so a single report from another thread is still
            // visible at the end of the test.
            OnMainThread = OnMainThread && QThread::currentThread() == qApp->thread();
        };
        Link.OnStartUpdateCommList = [this](TObject*) { ++Starts; };
        Link.OnEndUpdateCommList = [this](TObject*) { ++Ends; };
        Link.OnDevicesPortArrived = [this](TObject*, const QString& p) { PortEvents << "+" + p; };
        Link.OnDevicesPortRemove = [this](TObject*, const QString& p) { PortEvents << "-" + p; };
        List->RegisterEventLink(&Link);
    }
    // Null when the port is not listed. The list owns the item and may delete it on a removal or
    // refresh, so the tests look it up again after each step and do not keep the pointer.
    TCommunicationPortListItem* Item(const QString& port) const
    {
        return List->ComportListItems()->FoundItemByComportNev(port);
    }
    // Keeps the list's own order, so comparing the result checks the sorting too.
    QStringList Ports() const
    {
        QStringList out;
        for (int i = 0; i < List->ComportListItems()->Count(); ++i)
            out << List->ComportListItems()->GetItem(i)->ComportNev();
        return out;
    }

    // Members are destroyed in reverse order, so the fake system is still there while the list is
    // being destroyed.
    TFakeBackends Fake;
    std::unique_ptr<TCommunicationPortList> List;
    TCommPortListEventLink Link;
    TProgressLog Progress;
    QStringList Texts, PortEvents;
    int Starts = 0, Ends = 0;
    bool OnMainThread = true;
};

// The steps of one full scan over the ports from SetUp, in the order the system lists them: ttyS0,
// ttyUSB0, rfcomm0. The first two are opened and found free; the third has no prst_PortOKFree. The
// first prst_END closes the port search only. The modem is recognised after it, and the twin
// search finds nothing because no FindBTModuleOfModem is set.
const TProgressLog CreateSequence = {
    prst_IDLE, prst_StartSearchPort,
    prst_OKFoundPortAndAdd, prst_TestPortUsedOther, prst_PortOKFree,
    prst_SearchPortNext, prst_OKFoundPortAndAdd, prst_TestPortUsedOther, prst_PortOKFree,
    prst_SearchPortNext, prst_OKFoundPortAndAdd, prst_TestPortUsedOther, // Bluetooth port: never opened
    prst_END,
    prst_USBMODEMUpdateSearch, prst_USBMODEMFound,
    prst_USBMODEMStartUpdateItem, prst_TestUSBModemIsZorvaneModem, prst_ZorvaneModemFound, prst_USBMODEMEndUpdateItem,
    prst_SearchUSBAndBTPair, prst_TestUSBAndBTPairIsOk, prst_USBAndBTPairNotOkNotFound, prst_SearchEndUSBAndBTPair,
    prst_END,
};

// Used after a scan on the caller's thread and after one on its own thread, so both must give the
// same list. A failed ASSERT leaves only this function; the calling test goes on.
void ExpectScannedList(const CommPortListTest& t)
{
    // The list is sorted, though the system reports ttyS0 first.
    EXPECT_EQ(t.Ports(), (QStringList { "rfcomm0", "ttyS0", "ttyUSB0" }));
    const TCommunicationPortListItem* usb = t.Item("ttyUSB0");
    ASSERT_TRUE(usb);
    EXPECT_TRUE(usb->ZorUSBModem());
    EXPECT_EQ(usb->TypeID(), 100);
    // The number comes from the matched table row: "TQM719-2 0815" begins with the text of the
    // TQM719-2 row.
    EXPECT_EQ(usb->SubTypeID(), 2);
    EXPECT_EQ(usb->Caption(), "ttyUSB0 [Zorvane TQM-719-2 HART-USB/Bluetooth MODEM With PS]");
    EXPECT_EQ(usb->ShortCaption(), "ttyUSB0 [TQM-719]");
    EXPECT_TRUE(usb->DisabledModemDTRChanged());
    EXPECT_TRUE(usb->HasMoreModemSettings());
    const TCommunicationPortListItem* bt = t.Item("rfcomm0");
    ASSERT_TRUE(bt);
    EXPECT_TRUE(bt->ZorBTModem());
    EXPECT_TRUE(bt->BluetoothModem());
    EXPECT_EQ(bt->TypeID(), 101);
    EXPECT_EQ(bt->SubTypeID(), 2000);
    EXPECT_EQ(bt->Caption(), "rfcomm0 [Zorvane TQM-719-BT (TQM719-BT 0815) HART-Bluetooth MODEM]");
    // The caption puts the pairing's name in the middle, the alias puts it at the end.
    EXPECT_EQ(bt->AliasName(), "Zorvane TQM-719-BT HART-Bluetooth MODEM (TQM719-BT 0815)");
    EXPECT_FALSE(bt->EnabledMoreModemSettings()) << "not tested without modem code";
    const TCommunicationPortListItem* s = t.Item("ttyS0");
    EXPECT_TRUE(s->RealComport());
    EXPECT_EQ(s->GroupID(), CPL_GroupSerial);
}

TEST_F(CommPortListTest, ScanOnCallersThreadReportsEveryStep)
{
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    EXPECT_EQ(Progress, CreateSequence);
    // Texts and states are recorded in the same handler, so index 1 here belongs to
    // prst_StartSearchPort.
    EXPECT_EQ(Texts[1], "Start Search Communication ports...");
    // One start and one end for the whole run, even though the sequence holds prst_END twice.
    EXPECT_EQ(Starts, 1);
    EXPECT_EQ(Ends, 1);
    EXPECT_FALSE(List->IsRefreshUpdateProgress());
    EXPECT_TRUE(List->ListCreateOk());
    EXPECT_FALSE(Sys().OpenTested.contains("rfcomm0"));
    ExpectScannedList(*this);
    EXPECT_EQ(List->TQM719BTPortListItems()->Count(), 1);
    EXPECT_EQ(List->FTDI_Chipek()->FTDI_DeviceInfoList()->Count(), 1);
}

TEST_F(CommPortListTest, ScanOnThreadHandsItsListToTheMainThread)
{
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToListWithThread());
    // The flag is set before the call returns. The two calls below rely on it: both kinds of scan
    // are refused while one is running.
    EXPECT_TRUE(List->IsRefreshUpdateProgress());
    EXPECT_FALSE(List->CreateComportListAndRefreshUSBModemToList()) << "one scan at a time";
    EXPECT_FALSE(List->RefreshComportListAndUSBModemToListWithThread(true, true, false, false, false));
    ASSERT_TRUE(WaitUntil([this] { return Ends > 0; }));
    EXPECT_TRUE(OnMainThread);
    // The steps must arrive complete and in the same order as on the caller's thread, although
    // they are passed over from another one.
    EXPECT_EQ(Progress, CreateSequence);
    EXPECT_EQ(Starts, 1);
    ExpectScannedList(*this);
}

TEST_F(CommPortListTest, ProgramMarksMadeDuringAThreadedScanSurvive)
{
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    ASSERT_TRUE(List->RefreshComportListAndUSBModemToListWithThread(true, false, false, false, false));
    // The mark is set on the current list when the scan is already under way, so the scan's result
    // has to take it over when it arrives.
    Item("ttyS0")->SetUsed(true);
    // The first scan already counted one end, so the second makes it 2.
    ASSERT_TRUE(WaitUntil([this] { return Ends == 2; }));
    EXPECT_TRUE(Item("ttyS0")->Used());
}

TEST_F(CommPortListTest, RefreshKeepsAddsAndDropsPorts)
{
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    Sys().Ports.removeFirst(); // ttyS0 gone
    Sys().Ports.append(TSerialPortEntry { "ACM", "ttyACM0" });
    Progress.clear();
    ASSERT_TRUE(List->RefreshComportListAndUSBModemToList(false, false, false, false, false));
    EXPECT_EQ(Ports(), (QStringList { "rfcomm0", "ttyACM0", "ttyUSB0" }));
    EXPECT_TRUE(Item("ttyACM0")->ItemIsNew());
    EXPECT_FALSE(Item("ttyUSB0")->ItemIsNew());
    EXPECT_TRUE(Item("ttyUSB0")->ZorUSBModem()) << "a kept port keeps its recognition";
    // With ttyS0 gone, ttyUSB0 is the first port found. A port already listed is reported as
    // present and not as added, and no open test follows, since the first argument is false.
    EXPECT_EQ(Progress.mid(0, 5),
        (TProgressLog { prst_IDLE, prst_StartSearchPort, prst_OKFoundPort, prst_OkPortIsHere, prst_SearchPortNext }));
}

TEST_F(CommPortListTest, OpenTestsMarkHeldRefusedAndVanishedPorts)
{
    Sys().Ports.append(TSerialPortEntry { "x", "ttyACM0" });
    Sys().Ports.append(TSerialPortEntry { "y", "ttyACM1" });
    // Each result leads to a different outcome: a busy port counts as used from outside, a refused
    // one additionally as access denied, and one that is not found is left out of the list.
    Sys().OpenResults = { { "ttyS0", TPortOpenTestResult::Busy }, { "ttyACM0", TPortOpenTestResult::AccessDenied },
        { "ttyACM1", TPortOpenTestResult::NotFound } };
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    EXPECT_TRUE(Item("ttyS0")->OutUsed());
    EXPECT_FALSE(Item("ttyS0")->AccessDenied());
    EXPECT_TRUE(Item("ttyACM0")->OutUsed());
    EXPECT_TRUE(Item("ttyACM0")->AccessDenied());
    EXPECT_FALSE(Item("ttyACM1")) << "a port that vanished mid-scan is not listed";
    EXPECT_TRUE(Progress.contains(prst_PortDisappeared));
    // On many Linux systems the serial ports belong to the dialout group, so the message has to
    // name it for the user.
    EXPECT_TRUE(PortAccessDeniedText("/dev/ttyACM0").contains("dialout"));

    // A held port is tested again on a refresh that asks for it, and freed.
    Sys().OpenResults.remove("ttyS0");
    // The first argument asks for the open tests to be repeated. Nothing is set for ttyS0 any
    // more, so it opens normally and its mark has to be cleared.
    ASSERT_TRUE(List->RefreshComportListAndUSBModemToList(true, false, false, false, false));
    EXPECT_FALSE(Item("ttyS0")->OutUsed());
}

TEST_F(CommPortListTest, UnreadablePortListAbortsQuietly)
{
    Sys().PortsReadable = false;
    MakeList();
    // The return value only says that the scan was run; whether the ports could be read is told by
    // ListCreateOk.
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    EXPECT_FALSE(List->ListCreateOk());
    EXPECT_EQ(Ends, 0) << "an empty list fires no end events";
    EXPECT_FALSE(List->IsRefreshUpdateProgress());
    EXPECT_EQ(List->ComportListItems()->Count(), 0);
}

TEST_F(CommPortListTest, WorksWithoutUdevAndBlueZ)
{
    Sys().Usb->Available = false;
    // Only the pairings go. The system still lists rfcomm0 as a port, so it stays in the list,
    // just not recognised as a modem.
    Sys().Pairings.clear();
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    EXPECT_EQ(Ports(), (QStringList { "rfcomm0", "ttyS0", "ttyUSB0" }));
    EXPECT_FALSE(Item("ttyUSB0")->ZorUSBModem());
    EXPECT_FALSE(Item("rfcomm0")->ZorBTModem());
    // Without a USB source the whole modem step is skipped, not run with an empty result.
    EXPECT_FALSE(Progress.contains(prst_USBMODEMUpdateSearch));
}

TEST_F(CommPortListTest, ProposalsAndSubTypes)
{
    // A Bluetooth modem comes first in the list, the USB modem is still proposed first.
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    EXPECT_EQ(List->GetFirstUnUsedComportName(), "ttyUSB0");
    EXPECT_EQ(List->GetFirstUnUsedZorvaneModemComportName(), "ttyUSB0");
    // A used port is passed over, so the next recognised modem is proposed, here the Bluetooth
    // one.
    Item("ttyUSB0")->SetUsed(true);
    EXPECT_EQ(List->GetFirstUnUsedComportName(), "rfcomm0");
    // Without the preference for modems the list order decides: rfcomm0 comes first but is
    // disabled, so ttyS0 is next.
    List->SetAutoSelectZorvaneModem(false);
    Item("rfcomm0")->SetDisabled(true);
    EXPECT_EQ(List->GetFirstUnUsedComportName(), "ttyS0");
    // The default port is still marked as used at this point, so the proposal does not change
    // until the mark is cleared below.
    List->SetDefaultCommPortName("ttyUSB0");
    EXPECT_EQ(List->GetFirstUnUsedComportName(), "ttyS0") << "the default is used only when free";
    Item("ttyUSB0")->SetUsed(false);
    EXPECT_EQ(List->GetFirstUnUsedComportName(), "ttyUSB0");

    // There are three different answers: the modem's sub type, -1 for a listed port without one,
    // and kPortNotListed for an unknown port. Callers must not treat the last two alike.
    EXPECT_EQ(List->GetSubTypeIDByComportName("ttyUSB0"), 2);
    EXPECT_EQ(List->GetSubTypeIDByComportName("ttyS0"), -1);
    EXPECT_EQ(List->GetSubTypeIDByComportName("ttyUSB9"), TCommunicationPortList::kPortNotListed);
    EXPECT_TRUE(List->GetFirstUnUsedZorvaneBLEModemComportName().isEmpty());
}

TEST_F(CommPortListTest, ArrivalAndRemovalUpdateTheList)
{
    MakeList();
    ASSERT_TRUE(Fake.Monitor);
    EXPECT_TRUE(List->AutoCheckDeviceArriveOrRemove());
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    int removed = 0;
    List->OnDevicesRemoved = [&](TObject*) { ++removed; };

    Sys().Usb->Nodes.clear();
    // Index 1 is ttyUSB0. It leaves the fake system before the removal is reported, as with a real
    // device.
    Sys().Ports.removeAt(1);
    Fake.Monitor->Remove("ttyUSB0");
    // Automatic refresh is still off here, so the removal event itself has to delete the item.
    EXPECT_FALSE(Item("ttyUSB0")) << "deleted at once";
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(PortEvents, QStringList { "-ttyUSB0" });
    EXPECT_EQ(List->LastRemovedDevPortName(), "ttyUSB0");

    // The arrival is passed on to the links even though the list does not change.
    Fake.Monitor->Arrive("ttyACM0");
    EXPECT_FALSE(Item("ttyACM0")) << "automatic refresh is off by default";
    List->SetAutoRefreshComportListDeviceArriveOrRemove(true);
    // The port must be in the fake system before the arrival is reported, because the automatic
    // refresh reads the system again within that call.
    Sys().Ports.append(TSerialPortEntry { "ACM", "ttyACM0" });
    Fake.Monitor->Arrive("ttyACM0");
    EXPECT_TRUE(Item("ttyACM0"));
    EXPECT_EQ(PortEvents, (QStringList { "-ttyUSB0", "+ttyACM0", "+ttyACM0" }));

    // This switches off only the passing on of events; the count of 3 shows that the link was not
    // called.
    List->SetEventOnDeviceArriveOrRemove(false);
    Fake.Monitor->Remove("ttyACM0");
    EXPECT_EQ(PortEvents.size(), 3);
    List->SetAutoCheckDeviceArriveOrRemove(false);
    EXPECT_FALSE(List->AutoCheckDeviceArriveOrRemove());
}

// A network's port that goes and comes back is still the network's: no scan
// opens it to test it (the network may be opening it that moment, and the
// test's lock would refuse it), unless the network went meanwhile.
TEST_F(CommPortListTest, APortOfOursThatComesBackIsNotOpenTestedAndStaysOurs)
{
    for (const bool networkDeleted : { false, true }) {
        SCOPED_TRACE(networkDeleted ? "network deleted while the port was away" : "network kept");
        // Each round gets a new list, so nothing remembered about ttyS0 in the first round can
        // affect the second.
        MakeList();
        ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
        ASSERT_TRUE(Item("ttyS0"));
        Item("ttyS0")->SetUsed(true);
        const QList<TSerialPortEntry> ports = Sys().Ports;
        Sys().Ports.removeFirst(); // ttyS0
        // The item that carries the used mark is deleted here, so the list has to remember the use
        // of the port elsewhere until the port returns.
        Fake.Monitor->Remove("ttyS0");
        ASSERT_FALSE(Item("ttyS0"));
        if (networkDeleted)
            List->ForgetGonePortUse("ttyS0");
        Sys().Ports = ports;
        // Forgets the tests of the first scan, when ttyS0 was an ordinary port and was opened.
        // Only tests after its return count below.
        Sys().OpenTested.clear();
        Fake.Monitor->Arrive("ttyS0");
        ASSERT_TRUE(List->RefreshComportListAndUSBModemToList(false, false, false, false, false));
        ASSERT_TRUE(Item("ttyS0"));
        // With the network kept, the port must not be opened and is used again. With the network
        // deleted, it is treated like a new port: opened for the test and left free.
        EXPECT_EQ(Sys().OpenTested.contains("ttyS0"), networkDeleted);
        EXPECT_EQ(Item("ttyS0")->Used(), !networkDeleted);
        EXPECT_FALSE(Item("ttyS0")->OutUsed());
        // A new list on a thread neither.
        Sys().OpenTested.clear();
        // A full scan builds its list anew on another thread, so the use of the port has to be
        // known there too, or the port would be opened after all.
        ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToListWithThread());
        ASSERT_TRUE(WaitUntil([this] { return !List->IsRefreshUpdateProgress(); }));
        EXPECT_EQ(Sys().OpenTested.contains("ttyS0"), networkDeleted);
        EXPECT_EQ(Item("ttyS0")->Used(), !networkDeleted);
    }
}

TEST_F(CommPortListTest, RemovalDuringAThreadedScanIsAppliedToItsResult)
{
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToListWithThread());
    // The fake system still lists ttyS0, so the scan itself will find it. The port can be missing
    // at the end only if the removal is remembered and applied to the scan's result.
    Fake.Monitor->Remove("ttyS0");
    ASSERT_TRUE(WaitUntil([this] { return Ends > 0; }));
    EXPECT_FALSE(Item("ttyS0"));
}

TEST_F(CommPortListTest, TwinSearchAsksTheModemThroughTheSeam)
{
    MakeList();
    QStringList asked;
    // Stands in for the modem code that asks a USB modem for its Bluetooth module. Returning true
    // makes the two ports twins.
    List->FindBTModuleOfModem = [&](const QString& usb, int32_t sub, const QString& bt) {
        asked << QStringLiteral("%1/%2/%3").arg(usb).arg(sub).arg(bt);
        return true;
    };
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    EXPECT_EQ(asked, QStringList { "ttyUSB0/2/rfcomm0" });
    // The link between twins is set on both items, so either port leads to the other.
    EXPECT_EQ(Item("ttyUSB0")->SiblingComportNev(), "rfcomm0");
    EXPECT_EQ(Item("rfcomm0")->SiblingComportNev(), "ttyUSB0");
    EXPECT_EQ(Item("ttyUSB0")->SiblingItem(), Item("rfcomm0"));
    EXPECT_TRUE(Progress.contains(prst_USBAndBTPairOkFound));

    // Twins stay across a refresh and the modem is not asked again.
    ASSERT_TRUE(List->RefreshComportListAndUSBModemToList(false, false, false, false, false));
    // The answer is kept with the items, which spares the modem a second question.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(Item("ttyUSB0")->SiblingComportNev(), "rfcomm0");
}

// Ports the system does not list may declare a TQM719 and the classic
// Bluetooth port of one (a simulator's two ptys); without BlueZ and without
// any FTDI device the Bluetooth one is still tested (never by an open test)
// and the pair is searched.
TEST_F(CommPortListTest, DeclaredModemPortsWithoutBlueZOrFTDIDevice)
{
    // No pairing can be read here, so whatever is recognised must come from the declaration in the
    // third field of a port entry.
    Sys().PairingsReadable = false;
    Sys().Usb->Nodes.clear();
    Sys().Ports = { { "\\Device\\BthModem0", "rfcomm0" }, { "/tmp/modem-line", "/tmp/modem-line", "tqm719" },
        { "/tmp/modem-bt", "/tmp/modem-bt", "tqm719-bt@TQM719-BT Lab" } };
    MakeList();
    QStringList asked;
    List->TestBTModemState = [&](const QString& port, int32_t sub) {
        asked << QStringLiteral("state %1/%2").arg(port).arg(sub);
        return true;
    };
    List->FindBTModuleOfModem = [&](const QString& usb, int32_t sub, const QString& bt) {
        asked << QStringLiteral("twin %1/%2/%3").arg(usb).arg(sub).arg(bt);
        return true;
    };
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    // The Bluetooth port's state is asked first, then the pair. The double slash in the second
    // text is the separator followed by the path's own slash. The 2 comes from "tqm719", which
    // stands for the TQM719-2 row.
    EXPECT_EQ(asked, (QStringList { "state /tmp/modem-bt/2000", "twin /tmp/modem-line/2//tmp/modem-bt" }));
    EXPECT_FALSE(Item("rfcomm0")->ZorBTModem()) << "no BlueZ: no pairing";
    const TCommunicationPortListItem* bt = Item("/tmp/modem-bt");
    ASSERT_TRUE(bt);
    EXPECT_TRUE(bt->ZorBTModem());
    EXPECT_EQ(bt->Caption(), "/tmp/modem-bt [Zorvane TQM-719-BT (TQM719-BT Lab) HART-Bluetooth MODEM]");
    EXPECT_TRUE(bt->EnabledMoreModemSettings());
    EXPECT_FALSE(Sys().OpenTested.contains("/tmp/modem-bt"));
    EXPECT_EQ(Item("/tmp/modem-line")->SiblingComportNev(), "/tmp/modem-bt");
    EXPECT_EQ(bt->SiblingComportNev(), "/tmp/modem-line");
}

TEST_F(CommPortListTest, ModemStateTestEnablesBluetoothModemSettingsOnce)
{
    MakeList();
    int tests = 0;
    // Answers true only for the expected port and sub type, so the enabled settings below also
    // prove that the right arguments were passed.
    List->TestBTModemState = [&](const QString& port, int32_t sub) {
        ++tests;
        return port == "rfcomm0" && sub == 2000;
    };
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    EXPECT_EQ(tests, 1);
    EXPECT_TRUE(Item("rfcomm0")->EnabledMoreModemSettings());
    EXPECT_TRUE(Item("rfcomm0")->TestRefreshCompleted());
    // The finished test is marked on the item, so an ordinary refresh does not ask the modem
    // again.
    ASSERT_TRUE(List->RefreshComportListAndUSBModemToList(false, false, false, false, false));
    EXPECT_EQ(tests, 1);
    // The fourth argument clears those marks.
    ASSERT_TRUE(List->RefreshComportListAndUSBModemToList(false, false, false, true, false));
    EXPECT_EQ(tests, 2) << "asked again after clearing the test marks";
}

TEST_F(CommPortListTest, BluetoothLEScanListsPairedModemsOnly)
{
    MakeList();
    ASSERT_TRUE(Fake.BLE);
    // One paired modem, one modem that is not paired, and one paired device without a name, to
    // separate what is found from what gets listed.
    Fake.BLE->Devices = { { "C4:00:00:00:00:01", "TQM719 LE 7", true }, { "C4:00:00:00:00:02", "TQM719 LE 8", false },
        { "C4:00:00:00:00:03", "", true } };
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    Progress.clear();
    ASSERT_TRUE(List->RefreshBLEListToList());
    // The call returns while the discovery is still running; the results are there only after the
    // second end event.
    EXPECT_TRUE(List->BLEDiscoveringIsProgress());
    ASSERT_TRUE(WaitUntil([this] { return Ends == 2; }));
    EXPECT_EQ(Progress,
        (TProgressLog { prst_SearchBluetoothBLEDevices, prst_SearchEndBluetoothBLEDevices, prst_FoundBluetoothBLEDevice }));
    // The count covers everything discovered, including the unpaired device that the port list
    // leaves out.
    EXPECT_EQ(Texts.last(), "Found Bluetooth BLEDevice (Count: 3)");

    const TCommunicationPortListItem* modem = Item("C4:00:00:00:00:01");
    ASSERT_TRUE(modem);
    EXPECT_TRUE(modem->ZorBLEModem());
    EXPECT_EQ(modem->TypeID(), 200);
    EXPECT_EQ(modem->SubTypeID(), 2001);
    EXPECT_EQ(modem->GroupID(), CPL_GroupBLE);
    EXPECT_EQ(modem->Caption(), "C4:00:00:00:00:01 [Zorvane TQM-719-BT (TQM719 LE 7) HART-Bluetooth MODEM]");
    EXPECT_FALSE(Item("C4:00:00:00:00:02")) << "not paired";
    ASSERT_TRUE(Item("C4:00:00:00:00:03"));
    // A paired device without a name is listed under a substitute name, but the proposal below
    // goes to the recognised modem.
    EXPECT_EQ(Item("C4:00:00:00:00:03")->BLEName(), "Unknown");
    EXPECT_EQ(List->BLECommPortListItems()->Count(), 3);
    EXPECT_EQ(List->GetFirstUnUsedZorvaneBLEModemComportName(), "C4:00:00:00:00:01");

    // Unpaired since: the modem drops out of the port list on the next scan.
    Fake.BLE->Devices[0].Paired = false;
    ASSERT_TRUE(List->RefreshBLEListToList());
    ASSERT_TRUE(WaitUntil([this] { return Ends == 3; }));
    EXPECT_FALSE(Item("C4:00:00:00:00:01"));
}

TEST_F(CommPortListTest, BluetoothLEScanEndsByWatchdogWhenDiscoveryHangs)
{
    MakeList();
    Fake.BLE->DiscoveryEndsByItself = false;
    // Neither the discovery nor its cancelling ever reports an end, so only the list's own time
    // limit can finish the scan.
    Fake.BLE->CancelBehaviour = TFakeBluetoothLEBackend::TCancel::NeverEnds;
    ASSERT_TRUE(List->RefreshBLEListToList());
    ASSERT_TRUE(WaitUntil([this] { return Ends == 1; }));
    EXPECT_FALSE(List->BLEDiscoveringIsProgress());
    EXPECT_EQ(Progress.last(), prst_SearchEndBluetoothBLEDevices);
    // Cancelling is tried once before the scan is given up.
    EXPECT_EQ(Fake.BLE->Cancels, 1);
}

TEST_F(CommPortListTest, ThreadedRefreshWithBluetoothLEEndsAfterDiscovery)
{
    MakeList();
    Fake.BLE->Devices = { { "C4:00:00:00:00:01", "TQM719 LE 7", true } };
    Fake.BLE->DiscoveryEndsByItself = false;
    // Long enough for the port scan to finish first; with the fixture's 20 the waiting state might
    // be missed.
    List->BluetoothBLSettings()->SetMaxDiscoveryTimeInMiliSec(250);
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    // The last argument adds a Bluetooth LE discovery to the port refresh.
    ASSERT_TRUE(List->RefreshComportListAndUSBModemToListWithThread(false, false, false, false, true));
    ASSERT_TRUE(WaitUntil([this] { return Progress.contains(prst_WaitSearchBluetoothBLEDevices); }));
    EXPECT_EQ(Ends, 1) << "the refresh stays open while the discovery runs";
    EXPECT_EQ(Texts.last(), "Wait search BLE bluetooth devices...");
    ASSERT_TRUE(WaitUntil([this] { return Ends == 2; }));
    // Both parts share one start and one end, so a user of the events sees a single refresh that
    // brings USB and Bluetooth LE ports together.
    EXPECT_EQ(Starts, 2);
    EXPECT_TRUE(Item("C4:00:00:00:00:01"));
    EXPECT_TRUE(Item("ttyUSB0"));
}

TEST_F(CommPortListTest, DTRBlinkingOnlyOnAFreeTQM719)
{
    MakeList();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    // A plain serial port is ignored, since it is not a recognised TQM719.
    List->SetDTRBlinking("ttyS0", true);
    EXPECT_FALSE(Fake.Blinker->Running());
    List->SetDTRBlinking("ttyUSB0", true);
    EXPECT_TRUE(Fake.Blinker->Running());
    EXPECT_EQ(Fake.Blinker->Port, "ttyUSB0");
    EXPECT_EQ(Fake.Blinker->Step, 150);
    List->SetDTRBlinking("ttyUSB0", false);
    EXPECT_FALSE(Fake.Blinker->Running());
    // A used port must be left alone: flashing its DTR line would disturb whoever has it open.
    Item("ttyUSB0")->SetUsed(true);
    List->SetDTRBlinking("ttyUSB0", true);
    EXPECT_FALSE(Fake.Blinker->Running());
}

TEST_F(CommPortListTest, DestroyTellsLinksAndWaitsForTheScan)
{
    MakeList();
    int before = 0;
    // The handler is set after the link was registered, so the list has to look it up in the link
    // at the moment of the call.
    Link.OnBeforeDestroy = [&](TObject*) { ++before; };
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToListWithThread());
    // The scan's thread may still be running here, and it works with the list's backends, so the
    // list must not go away before the thread has ended.
    List.reset();
    EXPECT_EQ(before, 1);
    DrainEvents(); // queued progress of the finished scan must go nowhere
}

TEST_F(CommPortListTest, BracketAndProgressEvents)
{
    MakeList();
    List->Progress(prst_StartSearchPort);
    EXPECT_TRUE(Progress.isEmpty()) << "progress is reported only inside a bracket";
    List->BeginUpdate();
    // Brackets nest: only the outermost BeginUpdate reports a start, and only the matching last
    // EndUpdate reports the end.
    List->BeginUpdate();
    EXPECT_EQ(Starts, 1);
    List->Progress(prst_OKFoundPort);
    // This state has no text of its own, so the previous text is sent again while the state still
    // changes.
    List->Progress(prst_Wait);
    EXPECT_EQ(Texts, (QStringList { "Ok, Found port...", "Ok, Found port..." }));
    EXPECT_EQ(List->ProgressState(), prst_Wait);
    List->EndUpdate();
    EXPECT_EQ(Ends, 0);
    List->EndUpdate();
    EXPECT_EQ(Ends, 1);
    EXPECT_FALSE(List->IsRefreshUpdateProgress());
}

TEST(CommPortListEventLink, AssignCopiesTheHandlers)
{
    TCommPortListEventLink a, b;
    int hits = 0;
    // Both handlers capture the counter by reference, so the copies in b count into the same
    // variable, and 2 shows that each was copied.
    a.OnStartUpdateCommList = [&](TObject*) { ++hits; };
    a.OnDevicesPortRemove = [&](TObject*, const QString&) { ++hits; };
    ASSERT_TRUE(b.Assign(&a));
    b.OnStartUpdateCommList(nullptr);
    b.OnDevicesPortRemove(nullptr, "x");
    EXPECT_EQ(hits, 2);
}

} // namespace
