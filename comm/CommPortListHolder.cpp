/*
 * Keeps the program's list of serial ports, USB modems and Bluetooth devices current without
 * letting a scan touch the live list. RunScan opens an update bracket and MakeJob copies the
 * lists, sources and hooks into a TCPLScanJob, which runs on the calling thread or inside a
 * TCPLThread. ApplyJob then merges the finished copy back on the owner's thread and closes the
 * bracket. Bluetooth LE discovery works through callbacks and timers and holds its own bracket
 * level until it ends. Device arrival and removal update the live list directly, or are remembered
 * while a scan is running.
 */
#include "comm/CommPortListHolder.h"

#include <QDebug>

// Gives the text shown for a progress state. Idle and wait yield an empty string here; Progress
// replaces the wait text with the last message, so a waiting state does not blank the display.
// foundDeviceCount matters only for the BLE result state.
QString CommUpdateProgressText(TCommUpdateProgressStates state, int foundDeviceCount)
{
    switch (state) {
    case prst_IDLE: return QString();
    case prst_Wait: return QString();
    case prst_END: return QStringLiteral("End Search/Update Communication port list.");
    case prst_StartSearchPort: return QStringLiteral("Start Search Communication ports...");
    case prst_SearchPortNext: return QStringLiteral("Ok, Search Next port item...");
    case prst_OKFoundPort: return QStringLiteral("Ok, Found port...");
    case prst_OKFoundPortAndAdd: return QStringLiteral("Ok, Found port and add to list...");
    case prst_OkPortIsHere: return QStringLiteral("Ok, port is Here...");
    case prst_TestPortUsedOther: return QStringLiteral("Ok, test port used other program...");
    case prst_PortUsedOther: return QStringLiteral("Yes, port used other programs");
    case prst_PortOKFree: return QStringLiteral("No, port is free...");
    case prst_PortDisappeared: return QStringLiteral("Port disappeared");
    case prst_StartUpdateItem: return QStringLiteral("Start update");
    case prst_EndUpdateItem: return QStringLiteral("End update");
    case prst_USBMODEMSearch: return QStringLiteral("Start Search USB Modems...");
    case prst_USBMODEMUpdateSearch: return QStringLiteral("Start Update USB Modems list...");
    case prst_USBMODEMFound: return QStringLiteral("Ok, Found USB Modems");
    case prst_USBMODEMNotFound: return QStringLiteral("Not Found USB Modem");
    case prst_USBMODEMStartUpdateItem: return QStringLiteral("Start update item");
    case prst_USBMODEMEndUpdateItem: return QStringLiteral("End update item");
    case prst_TestUSBModemIsZorvaneModem: return QStringLiteral("Test, modem is compatible Modem...");
    case prst_ZorvaneModemFound: return QStringLiteral("Yes, this USB modem is compatible Modem");
    case prst_ZorvaneModemNotFound: return QStringLiteral("No, this USB modem is not compatible Modem");
    case prst_USBMODEMFoundAndAddNewItem: return QStringLiteral("New added...");
    case prst_USBMODEMTestPortUsedOther: return QStringLiteral("Test port used other...");
    case prst_USBMODEMPortUsedOther: return QStringLiteral("Port used other.");
    case prst_USBMODEMPortOKFree: return QStringLiteral("Port OK, free");
    case prst_USBMODEMPortDisappeared: return QStringLiteral("Port disappeared");
    case prst_SearchUSBAndBTPair: return QStringLiteral("Start search USB-BT modem pair...");
    case prst_SearchEndUSBAndBTPair: return QStringLiteral("End search");
    case prst_TestUSBAndBTPairIsOk: return QStringLiteral("Test USB-BT pair...");
    case prst_USBAndBTPairOkFound: return QStringLiteral("USB-BT pair ok");
    case prst_USBAndBTPairNotOkNotFound: return QStringLiteral("USB-BT pair not found");
    case prst_SearchBluetoothBLEDevices: return QStringLiteral("Start search BLE bluetooth devices...");
    case prst_WaitSearchBluetoothBLEDevices: return QStringLiteral("Wait search BLE bluetooth devices...");
    case prst_SearchEndBluetoothBLEDevices: return QStringLiteral("End search (BLE devices)");
    case prst_FoundBluetoothBLEDevice:
        return QStringLiteral("Found Bluetooth BLEDevice (Count: %1)").arg(foundDeviceCount);
    }
    // Reached only by a value outside the listed states, since the switch has no default.
    return QString();
}

// A destination of another type is passed to the base class. Otherwise the handlers named below
// overwrite those of the destination, empty ones included.
bool TCommPortListEventLink::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TCommPortListEventLink*>(dest);
    if (!d)
        return TBaseEventLink::AssignTo(dest);
    d->OnStartUpdateCommList = OnStartUpdateCommList;
    d->OnEndUpdateCommList = OnEndUpdateCommList;
    d->OnUpdateProgressCommList = OnUpdateProgressCommList;
    d->OnDevicesArrived = OnDevicesArrived;
    d->OnDevicesRemoved = OnDevicesRemoved;
    d->OnDevicesPortArrived = OnDevicesPortArrived;
    d->OnDevicesPortRemove = OnDevicesPortRemove;
    return true;
}

// Without a monitor the notifier still exists but never starts, so its owner can set handlers on
// it without a special case.
TDeviceNotifier::TDeviceNotifier(std::unique_ptr<TDeviceMonitor> monitor)
    : FMonitor(std::move(monitor))
{
    if (!FMonitor)
        return;
    // The handler is looked up when the event arrives, not now, because the owner assigns
    // OnDevicePortArrive and OnDevicePortRemove only after this constructor has returned. An event
    // before that finds an empty handler and is dropped. The captured this means the notifier must
    // stay at its address while the monitor lives.
    FMonitor->OnPortEvent = [this](bool arrived, const QString& port) {
        const TCommListPortArriveRemoveEvent& h = arrived ? OnDevicePortArrive : OnDevicePortRemove;
        if (h)
            h(nullptr, port);
    };
    FActive = FMonitor->Start();
}

// ---- filling items from the modem table

namespace {

QString Str(const char* s)
{
    return QString::fromUtf8(s);
}

// Writes what a modem table row says about a port into its item. It serves both FTDI devices
// matched by Recognise and ports that declare their modem in AddPort, so a row change affects both
// routes.
void FillUSBItem(TCommunicationPortListItem* item, const TZorModemTableRow& row, const TTQM719BTPortListItems& pairs)
{
    const QString caption = Str(row.CaptionTemplate);
    item->SetZorUSBModem(row.ZorUSBModem);
    item->SetDisabledModemDTRChanged(row.DTRChangeDisabled);
    item->SetHasMoreModemSettings(row.MoreModemSettings);
    item->SetDescriptionAndCaptionName(ZorTemplateWithoutPlaceholders(caption));
    item->SetEnabledMoreModemSettings(true);
    item->SetTypeID(row.TypeID);
    item->SetSubTypeID(row.SubTypeID);
    item->SetShortCaption(ZorBuildShortCaption(Str(row.ShortCaptionTemplate), item->ComportNev()));
    item->SetZorSpecInterfaceType(row.SpecInterfaceType);
    // A SpecInterfaceType of -1 in the table means that the row has no special interface; 0 would
    // already count as one.
    item->SetZorSpecInterface(row.SpecInterfaceType != -1);
    // Overrides the serial group that the callers set beforehand, so the group must be set before
    // this function is called, not after.
    if (row.TypeID == 300)
        item->SetGroupID(CPL_GroupSpecInterface);
    // An empty caption template leaves the caption and alias the item already has. Otherwise the
    // Bluetooth pairing known for the same port name supplies the name part, or an empty string
    // when there is none.
    if (!caption.isEmpty()) {
        const TTQM719BTPortListItem* pair = pairs.FindItemByBTComportName(item->ComportNev());
        item->SetCaption(ZorBuildCaption(caption, item->ComportNev(), pair ? pair->BTName() : QString()));
        item->SetAliasName(ZorTemplateWithoutPlaceholders(caption));
    }
}

// The texts of a Bluetooth modem item named name (pairing or device name).
void FillNamedModemTexts(TCommunicationPortListItem* item, const TZorModemTableRow& row, const QString& name)
{
    const QString caption = Str(row.CaptionTemplate);
    item->SetDisabledModemDTRChanged(row.DTRChangeDisabled);
    item->SetCaption(ZorBuildCaption(caption, item->ComportNev(), name));
    // The name follows the stripped caption in brackets, so two modems of the same row stay
    // distinguishable: for a device named M1 the alias ends in " (M1)".
    item->SetAliasName(ZorTemplateWithoutPlaceholders(caption) + QStringLiteral(" (") + name + QStringLiteral(")"));
    item->SetShortCaption(ZorBuildShortCaption(Str(row.ShortCaptionTemplate), item->ComportNev(), name));
}

// Fills an item from one discovered device. A device without a name gets "Unknown", so identifier
// ID1 gives the caption "ID1 (Name: Unknown)". The modem mark is reset here and set again in
// BLEDiscoveryEnd when the name matches a table row, so that matching has to run after this.
void FillBLEDeviceItem(TCommunicationPortListItem* item, const TBLEDeviceInfo& d)
{
    const QString name = d.Name.isEmpty() ? QStringLiteral("Unknown") : d.Name;
    item->SetTorlendo(false);
    item->SetBLEName(name);
    item->SetZorBLEModem(false);
    item->SetBLEBluetoothModem(true);
    item->SetBLEIdentifier(d.Identifier);
    // The identifier doubles as the port name, so lookups by port name find BLE devices too.
    item->SetComportNev(d.Identifier);
    item->SetBLEPaired(d.Paired);
    item->SetHasMoreModemSettings(false);
    item->SetCaption(d.Identifier + QStringLiteral(" (Name: ") + name + QStringLiteral(")"));
    item->SetAliasName(ZorTemplateWithoutPlaceholders(item->Caption()));
}

// Paired Bluetooth LE devices join the port list; the maker's modems that are
// no longer paired or seen drop out.
void MergeBLEList(TCommunicationPortListItems& ports, const TCommunicationPortListItems& ble)
{
    ports.BeginUpdate();
    // Mark and sweep: the BLE items are marked here, a device that is still paired loses its mark
    // below, and DelAllTorlendoItem removes what is still marked. That sweep covers the whole
    // list, so serial ports marked by RefreshSerialList go with it.
    ports.SetAllBLEItemTorlendoState(true);
    for (int i = 0; i < ble.Count(); ++i) {
        const TCommunicationPortListItem* b = ble.GetItem(i);
        if (b->BLEIdentifier().isEmpty())
            continue;
        TCommunicationPortListItem* p = ports.FoundItemByBLEIdentifier(b->BLEIdentifier());
        if (!b->BLEPaired())
            continue;
        // Used belongs to the program's networks, not to what the radio saw.
        const bool used = p && p->Used();
        if (!p)
            p = ports.Add();
        // The two setters below must follow Assign, so that the saved used state and the cleared
        // mark win over whatever the BLE item brought along.
        p->Assign(b);
        p->SetUsed(used);
        p->SetTorlendo(false);
    }
    ports.DelAllTorlendoItem();
    ports.Sort();
    ports.EndUpdate();
}

} // namespace

// ---- the scan job: one scan over a copy of the list, on any thread

class TCPLScanJob {
public:
    TCPLThreadModeState Mode = tCPLMode_Idle;
    TCPLRefreshArgs Args;
    std::shared_ptr<const TSerialPortEnumerator> SerialPorts;
    std::shared_ptr<const TPortOpenTester> OpenTester;
    const TUsbSerialSource* UsbSerial = nullptr;
    std::shared_ptr<const TBluetoothPairingSource> Pairings;
    bool AutoBTPairSearchEnabled = true;
    std::function<bool(const QString&, int32_t)> TestBTModemState;
    std::function<bool(const QString&, int32_t, const QString&)> FindBTModuleOfModem;
    std::function<void(TCommUpdateProgressStates, int)> OnProgress;
    // The program's own ports: never test-opened (a network may be opening one).
    QSet<QString> OwnPorts;

    TCommunicationPortListItems Items;
    TCommunicationPortListItems BLEItems;
    TTQM719BTPortListItems BTPairs;
    TFTDI_DeviceNodeItems Ftdi { nullptr };
    bool ListCreateOk = false;
    bool Aborted = false;

    // Works only on the job's own copies. The USB step is skipped when the port enumeration
    // failed; Aborted is then set and ApplyJob discards the copy, so sorting it here does no harm.
    void Run()
    {
        if (Mode == tCPLMode_CreateList) {
            if (CreateSerialList(true))
                RefreshUSBModems();
        } else if (Mode == tCPLMode_RefreshList) {
            // Forcing the twin search lets modems that are no longer new be paired again, see
            // TwinSearch.
            FForcedTwinSearch = Args.RefreshPortSiblingsIfNeed;
            // Clearing the completed marks makes FillClassicBTItem ask the modems again; otherwise
            // a modem that was asked once keeps its earlier answer.
            if (Args.RefreshBTInfoAndModemStates)
                Items.SetAllItemTestRefreshCompletedState(false);
            if (RefreshSerialList())
                RefreshUSBModems();
        }
        Items.Sort();
    }

private:
    // Held means that the item stays in the list as not usable, Gone that it has to leave the
    // list.
    enum class TOpen { Free, Held, Gone };

    void Progress(TCommUpdateProgressStates s, int count = 0) const
    {
        if (OnProgress)
            OnProgress(s, count);
    }
    // Polled between ports and devices, so a stop request takes effect after the current open test
    // or modem query, not in the middle of it. In an unthreaded scan it asks the calling thread.
    static bool Interrupted() { return QThread::currentThread()->isInterruptionRequested(); }

    // Every failure to open counts as held by another program, but a port
    // that vanished is gone and a refused one says why.
    TOpen OpenTest(TCommunicationPortListItem* item) const
    {
        // With no open tester, ports count as free. The refusal flag and the reason are rewritten
        // on each test, so a port that opens again loses the old explanation; the reason text is
        // kept only for an unwritable lock.
        QString why;
        const TPortOpenTestResult r
            = OpenTester ? OpenTester->Test(item->ComportNev(), &why) : TPortOpenTestResult::Free;
        item->SetAccessDenied(r == TPortOpenTestResult::AccessDenied);
        item->SetNotUsableReason(r == TPortOpenTestResult::LockUnwritable ? why : QString());
        switch (r) {
        case TPortOpenTestResult::Free: return TOpen::Free;
        case TPortOpenTestResult::NotFound: return TOpen::Gone;
        case TPortOpenTestResult::AccessDenied:
            qWarning().noquote() << PortAccessDeniedText(item->ComportNev());
            return TOpen::Held;
        case TPortOpenTestResult::Busy:
        case TPortOpenTestResult::LockUnwritable: return TOpen::Held;
        }
        return TOpen::Held;
    }

    // Marks item by the open test and reports it; false when the port vanished (item deleted).
    bool TestAndMark(TCommunicationPortListItem* item, TCommUpdateProgressStates held, TCommUpdateProgressStates free,
        TCommUpdateProgressStates gone)
    {
        // One of the program's own ports is marked used without being opened. It is reported with
        // the free state because no other program holds it.
        if (OwnPorts.contains(item->ComportNev())) {
            item->SetUsed(true);
            item->SetOutUsed(false);
            Progress(free);
            return true;
        }
        switch (OpenTest(item)) {
        case TOpen::Held:
            item->SetOutUsed(true);
            Progress(held);
            return true;
        case TOpen::Free:
            item->SetOutUsed(false);
            Progress(free);
            return true;
        case TOpen::Gone:
            Progress(gone);
            // The item is destroyed here, so a caller must not touch it after false. The scan
            // loops walk the enumerated entries or the FTDI devices, not Items, so the deletion
            // does not shift their index.
            Items.Delete(item->Index());
            return false;
        }
        return true;
    }

    // A failed enumeration sets Aborted, so that it is not mistaken for a system without ports,
    // which would empty the live list.
    bool ReadPorts(QList<TSerialPortEntry>& entries)
    {
        if (!SerialPorts || !SerialPorts->Enumerate(entries)) {
            Aborted = true;
            return false;
        }
        // Rebuilt on each enumeration, so a port that no longer declares a pairing loses it.
        // ClassicBluetoothInfo reads this list afterwards.
        DeclaredBTPorts.clear();
        for (const TSerialPortEntry& e : std::as_const(entries)) {
            QString name;
            if (DeclaredClassicBTPairing(e.DeclaredModem, name))
                DeclaredBTPorts.append({ name, e.PortName });
        }
        return true;
    }

    // Adds a port and, if it declares a modem, fills it from the table. May return null, so
    // callers check the result before testing the port.
    TCommunicationPortListItem* AddPort(const TSerialPortEntry& e)
    {
        TCommunicationPortListItem* item = Items.AddNewItem(e.PortName, e.DeviceName, QString());
        if (!item)
            return item;
        // Set before FillUSBItem, which may move the item to the special interface group.
        item->SetGroupID(CPL_GroupSerial);
        // A port with no USB data to tell the modem by may say what it stands for.
        if (!e.DeclaredModem.isEmpty()) {
            // Three outcomes: a table row fills the item as a recognised modem, a classic
            // Bluetooth pairing only marks it so that the open test is skipped, and an unknown
            // name is logged while the port stays a plain serial port.
            const int row = DeclaredModemTableRow(e.DeclaredModem);
            QString btName;
            if (row >= 0)
                FillUSBItem(item, ZorModemTable[size_t(row)], BTPairs);
            else if (DeclaredClassicBTPairing(e.DeclaredModem, btName))
                item->SetBluetoothModem(true); // as an rfcomm port: never opened just to test it
            else
                qWarning().noquote() << QStringLiteral("%1: unknown modem \"%2\" (known: %3)")
                                            .arg(e.PortName, e.DeclaredModem, DeclarableModemNames().join(QStringLiteral(", ")));
        }
        return item;
    }

    // Runs once the enumerated ports are in Items, because Bluetooth pairings are attached to
    // existing items. MergeBLEList also sweeps marked items, so a refresh must have unmarked the
    // ports it found before this call.
    void AfterSerialValues()
    {
        ClassicBluetoothInfo();
        MergeBLEList(Items, BLEItems);
        Progress(prst_END);
    }

    // Builds the copy from nothing. The list is cleared before the enumeration, which is harmless
    // on failure because an aborted copy is never applied.
    bool CreateSerialList(bool checkUsed)
    {
        Items.Clear();
        QList<TSerialPortEntry> entries;
        if (!ReadPorts(entries))
            return false;
        Progress(prst_IDLE);
        Progress(prst_StartSearchPort);
        for (int i = 0; i < entries.size() && !Interrupted(); ++i) {
            if (i > 0)
                Progress(prst_SearchPortNext);
            Progress(prst_OKFoundPortAndAdd);
            TCommunicationPortListItem* item = AddPort(entries[i]);
            if (!item || !checkUsed)
                continue;
            Progress(prst_TestPortUsedOther);
            // Bluetooth ports are left out of the open test; their state is settled later in
            // ClassicBluetoothInfo.
            if (!item->BluetoothModem())
                TestAndMark(item, prst_PortUsedOther, prst_PortOKFree, prst_PortDisappeared);
        }
        AfterSerialValues();
        Items.Sort();
        // An empty result counts as not created, so the next refresh takes the creation path
        // instead of comparing against nothing.
        ListCreateOk = Items.Count() > 0;
        return true;
    }

    // Compares the enumeration with the copied list: known ports keep their item, new ones are
    // added, vanished ones are dropped. False only when the enumeration failed.
    bool RefreshSerialList()
    {
        // Without a created list the caller's NotListCreateList decides: true builds the list now,
        // false leaves the serial part alone and still reports success, so Run goes on to the USB
        // step.
        if (!ListCreateOk)
            return Args.NotListCreateList ? CreateSerialList(Args.CheckUsedState) : true;
        QList<TSerialPortEntry> entries;
        if (!ReadPorts(entries))
            return false;
        // Everything is marked for removal first; a port found below loses its mark, and what is
        // still marked at the end has disappeared.
        Items.SetAllItemTorlendoState(true);
        Items.SetAllItemNewAddState(false);
        Progress(prst_IDLE);
        Progress(prst_StartSearchPort);
        for (int i = 0; i < entries.size() && !Interrupted(); ++i) {
            if (i > 0)
                Progress(prst_SearchPortNext);
            Progress(prst_OKFoundPort);
            if (TCommunicationPortListItem* item = Items.FoundItemByComportNev(entries[i].PortName)) {
                item->SetGroupID(CPL_GroupSerial);
                item->SetTorlendo(false);
                Progress(prst_OkPortIsHere);
                // Only a port last seen as held by another program is tested again, to notice when
                // it becomes free. A port listed as free is not opened, so a refresh does not
                // reveal that another program has taken it since.
                if (Args.CheckUsedState && item->OutUsed() && !item->BluetoothModem()) {
                    Progress(prst_TestPortUsedOther);
                    TestAndMark(item, prst_PortUsedOther, prst_PortOKFree, prst_PortDisappeared);
                }
                continue;
            }
            Progress(prst_OKFoundPortAndAdd);
            // A new port is tested even when CheckUsedState is false, because nothing is known
            // about it yet.
            TCommunicationPortListItem* item = AddPort(entries[i]);
            Progress(prst_TestPortUsedOther);
            if (item && !item->BluetoothModem())
                TestAndMark(item, prst_PortUsedOther, prst_PortOKFree, prst_PortDisappeared);
        }
        AfterSerialValues();
        Items.DelAllTorlendoItem();
        Items.Sort();
        return true;
    }

    // Second stage of a scan: matches the FTDI devices to the listed ports, then pairs USB modems
    // with their Bluetooth side. It needs the serial stage's items and pairings, so it must run
    // after it.
    void RefreshUSBModems()
    {
        if (!UsbSerial || !UsbSerial->Available())
            return;
        Progress(prst_USBMODEMUpdateSearch);
        if (!TFTDIChipClass::FillDeviceList(*UsbSerial, Ftdi)) {
            Progress(prst_USBMODEMNotFound);
        } else {
            Progress(prst_USBMODEMFound);
            for (int i = 0; i < Ftdi.Count() && !Interrupted(); ++i)
                UpdateUSBItem(*Ftdi.GetItem(i));
        }
        // Also without an FTDI device: a declared modem has none.
        if (AutoBTPairSearchEnabled)
            TwinSearch();
        Progress(prst_END);
    }

    // Looks for a table row by vendor, product, description and chip type. Without a match the
    // item is left exactly as it was and false is returned.
    bool Recognise(TCommunicationPortListItem* item, const TFTDI_DeviceNodeItem& dev)
    {
        const int row = FindZorModemTableRow(dev.VendorID(), dev.ProductID(), dev.Description(), dev.DeviceType());
        if (row < 0)
            return false;
        FillUSBItem(item, ZorModemTable[row], BTPairs);
        return true;
    }

    void UpdateUSBItem(const TFTDI_DeviceNodeItem& dev)
    {
        // A port the serial stage already listed is only recognised here; its open test belongs to
        // that stage.
        if (TCommunicationPortListItem* item = Items.FoundItemByComportNev(dev.ComportName())) {
            Progress(prst_USBMODEMStartUpdateItem);
            Progress(prst_TestUSBModemIsZorvaneModem);
            Progress(Recognise(item, dev) ? prst_ZorvaneModemFound : prst_USBMODEMNotFound);
            Progress(prst_USBMODEMEndUpdateItem);
            return;
        }
        Progress(prst_USBMODEMFoundAndAddNewItem);
        // The FTDI library knows a port that the enumeration did not list, so it joins the list
        // under its port name, which also serves as device name.
        TCommunicationPortListItem* item = Items.AddNewItem(dev.ComportName(), dev.ComportName(), QString());
        if (!item)
            return;
        item->SetGroupID(CPL_GroupSerial);
        // Must come before the test below, since TestAndMark may delete the item.
        Recognise(item, dev);
        Progress(prst_USBMODEMTestPortUsedOther);
        if (!item->BluetoothModem() && !item->Used())
            TestAndMark(item, prst_USBMODEMPortUsedOther, prst_USBMODEMPortOKFree, prst_USBMODEMPortDisappeared);
    }

    // Rebuilds the pairings from the system and from the declared ports, then fills the items of
    // the ports they name. A pairing whose port is not listed stays in BTPairs without an item.
    void ClassicBluetoothInfo()
    {
        BTPairs.Clear();
        QList<TBTPairing> pairings;
        // The two system lists are useful only together, so if either query fails both are emptied
        // and only the declared ports contribute.
        QList<TRfcommPort> ports;
        // Without BlueZ the system has no pairings; declared ports still have theirs.
        if (!Pairings || !Pairings->Pairings(pairings) || !Pairings->RfcommPorts(ports)) {
            pairings.clear();
            ports.clear();
        }
        for (const TZorModemTableRow& row : ZorModemTable) {
            if (row.ChipTypeOrMarker != ZorMarkerClassicBT)
                continue;
            const QString prefix = ZorRowNamePrefix(row);
            SearchBTPairings(BTPairs, pairings, ports, prefix, false);
            // A declared port is added only if no pairing already stands for that port, so the
            // system's entry wins and the port does not appear twice.
            for (const TDeclaredBTPort& d : std::as_const(DeclaredBTPorts))
                if (d.PairingName.contains(prefix) && !BTPairs.FindItemByBTComportName(d.PortName))
                    BTPairs.AddNewItem(d.PairingName, QString(), d.PortName);
            if (BTPairs.Count() <= 0)
                continue;
            Items.BeginUpdate();
            for (int i = 0; i < BTPairs.Count(); ++i) {
                const TTQM719BTPortListItem* pair = BTPairs.GetItem(i);
                TCommunicationPortListItem* item = Items.FoundItemByComportNev(pair->BTComPortName());
                // During a refresh vanished ports are still in Items with their mark; filling one
                // could query a modem that is no longer there.
                if (item && !item->Torlendo())
                    FillClassicBTItem(item, row, pair->BTName());
            }
            Items.EndUpdate();
        }
    }

    // Turns a listed port into a classic Bluetooth modem item and decides whether its further
    // settings are offered. A row without such settings switches them off, and so does a port held
    // by another program; only a positive answer from the modem switches them on.
    void FillClassicBTItem(TCommunicationPortListItem* item, const TZorModemTableRow& row, const QString& name)
    {
        item->SetBluetoothModem(true);
        item->SetZorBTModem(true);
        item->SetTypeID(row.TypeID);
        item->SetSubTypeID(row.SubTypeID);
        item->SetHasMoreModemSettings(row.MoreModemSettings);
        item->SetDescriptionAndCaptionName(ZorTemplateWithoutPlaceholders(Str(row.CaptionTemplate)));
        if (!row.MoreModemSettings) {
            item->SetEnabledMoreModemSettings(false);
        } else {
            if (item->OutUsed())
                item->SetEnabledMoreModemSettings(false);
            // Only a modem code that can ask the modem decides; until then nothing is tested.
            if (!item->Used() && !item->OutUsed() && !item->TestRefreshCompleted() && AutoBTPairSearchEnabled
                && TestBTModemState) {
                Progress(prst_TestUSBModemIsZorvaneModem);
                const bool answers = TestBTModemState(item->ComportNev(), item->SubTypeID());
                // A negative answer leaves the flag unchanged rather than clearing it.
                if (answers)
                    item->SetEnabledMoreModemSettings(true);
                Progress(answers ? prst_ZorvaneModemFound : prst_ZorvaneModemNotFound);
                // Set whatever the answer was, so a silent modem is not asked on every refresh.
                // SetAllItemTestRefreshCompletedState(false) in Run lifts it.
                item->SetTestRefreshCompleted(true);
            }
        }
        FillNamedModemTexts(item, row, name);
    }

    // The pair search joins a Bluetooth modem of type 101 with a USB modem of type 100; items of
    // other types never take part.
    static bool IsBTModem(const TCommunicationPortListItem* i) { return i->ZorBTModem() && i->TypeID() == 101; }
    static bool IsUSBTQM(const TCommunicationPortListItem* i) { return i->ZorUSBModem() && i->TypeID() == 100; }

    // Links USB modems with the Bluetooth port of the same device, each side storing the other's
    // port name. Without a Bluetooth modem in the list there is nothing to ask and the list is
    // left as it is.
    void TwinSearch()
    {
        Progress(prst_SearchUSBAndBTPair);
        Items.BeginUpdate();
        // Copies of the Bluetooth modems serve as the candidate list. A copy that has been matched
        // gets a sibling name, which takes it out of the search for the USB modems that follow.
        TCommunicationPortListItems bt;
        for (int i = 0; i < Items.Count(); ++i)
            if (IsBTModem(Items.GetItem(i)))
                bt.Add()->Assign(Items.GetItem(i));
        if (bt.Count() > 0) {
            // TwinSearchItem skips items that are not new. The forced search therefore marks the
            // unpaired, reachable USB modems as new once more, while pairs already found stay
            // untouched.
            if (FForcedTwinSearch)
                for (int i = 0; i < Items.Count(); ++i) {
                    TCommunicationPortListItem* it = Items.GetItem(i);
                    if (!it->Torlendo() && !it->OutUsed() && IsUSBTQM(it) && it->SiblingComportNev().isEmpty())
                        it->SetItemIsNew(true);
                }
            for (int i = 0; i < Items.Count() && !Interrupted(); ++i)
                TwinSearchItem(Items.GetItem(i), bt);
        }
        Items.EndUpdate();
        Progress(prst_SearchEndUSBAndBTPair);
    }

    // Tries to find the partner of one new, unpaired, reachable item. Links already present in the
    // list are used first, because asking a modem is slow and changes its state.
    void TwinSearchItem(TCommunicationPortListItem* item, TCommunicationPortListItems& bt)
    {
        if (item->Torlendo() || item->OutUsed() || !item->ItemIsNew() || !item->SiblingComportNev().isEmpty())
            return;
        // The item, if there is one, that already names this port as its partner; the link then
        // exists in one direction only and is either completed or cleared below.
        TCommunicationPortListItem* namer = Items.FoundItemBySiblingComportNev(item->ComportNev());
        // A Bluetooth item never starts a query. It completes the link when a USB modem of the
        // right type names it, and otherwise removes the wrong link from that item.
        if (IsBTModem(item)) {
            if (namer && !namer->OutUsed()) {
                if (IsUSBTQM(namer))
                    item->SetSiblingComportNev(namer->ComportNev());
                else
                    namer->SetSiblingComportNev(QString());
            }
            return;
        }
        if (!IsUSBTQM(item))
            return;
        // A free Bluetooth modem that already names this port is accepted without asking the
        // device again.
        if (namer && IsBTModem(namer) && namer->IsFree()) {
            item->SetSiblingComportNev(namer->ComportNev());
            return;
        }
        if (namer && !namer->OutUsed())
            namer->SetSiblingComportNev(QString());
        if (TCommunicationPortListItem* own = bt.FoundItemByComportNev(item->ComportNev()))
            own->SetSiblingComportNev(QString());
        // Asks the USB modem about one candidate after another and stops at the first match. The
        // tests in found run from left to right, so a taken candidate never causes a query.
        for (int c = 0; c < bt.Count() && !Interrupted(); ++c) {
            TCommunicationPortListItem* copy = bt.GetItem(c);
            Progress(prst_TestUSBAndBTPairIsOk);
            // Asking switches the modem's Bluetooth module: only for a free copy and with modem code present.
            const bool found = copy->SiblingComportNev().isEmpty() && FindBTModuleOfModem
                && FindBTModuleOfModem(item->ComportNev(), item->SubTypeID(), copy->ComportNev());
            if (!found) {
                Progress(prst_USBAndBTPairNotOkNotFound);
                continue;
            }
            // The link is written in three places. If ttyUSB0 matches rfcomm0, the copy and the
            // listed rfcomm0 both name ttyUSB0, and ttyUSB0 names rfcomm0. When ttyUSB1 follows,
            // the copy is no longer empty and rfcomm0 is passed over.
            copy->SetSiblingComportNev(item->ComportNev());
            item->SetSiblingComportNev(copy->ComportNev());
            if (TCommunicationPortListItem* btItem = Items.FoundItemByComportNev(copy->ComportNev()))
                btItem->SetSiblingComportNev(item->ComportNev());
            Progress(prst_USBAndBTPairOkFound);
            break;
        }
    }

    bool FForcedTwinSearch = false;
    // Ports that declare themselves a modem's classic Bluetooth port, with the pairing's name.
    struct TDeclaredBTPort {
        QString PairingName;
        QString PortName;
    };
    QList<TDeclaredBTPort> DeclaredBTPorts;
};

// ---- TCPLThread

TCPLThread::TCPLThread(TCommunicationPortList* list, std::unique_ptr<TCPLScanJob> job, TCPLThreadModeState mode)
    : FMyCommunicationPortList(list)
    , FJob(std::move(job))
    , FThreadModeState(mode)
{
}

// Asks the scan to stop and blocks until run has returned, so the job and the objects it points to
// are not released under a running scan. The wait can last as long as one port test or modem
// query.
TCPLThread::~TCPLThread()
{
    requestInterruption();
    wait();
}

// Hands the job over and leaves the thread without one. Call it only after run has ended, since
// run uses the same pointer without a lock.
std::unique_ptr<TCPLScanJob> TCPLThread::TakeJob()
{
    return std::move(FJob);
}

// The finished job stays in FJob until ThreadFinished collects it on the owner's thread.
void TCPLThread::run()
{
    if (FJob)
        FJob->Run();
    FThreadModeState = tCPLMode_Idle;
}

// ---- TCommunicationPortList

TCommunicationPortList::TCommunicationPortList(QObject* owner, TCommPortListBackends backends)
    : TMyComponent(owner)
    , FBackends(backends.SerialPorts ? std::move(backends) : DefaultCommPortListBackends())
    , FCommPortListItems(std::make_unique<TCommunicationPortListItems>(this))
    , FTQM719BTPortListItems(std::make_unique<TTQM719BTPortListItems>(this))
    , FBluetoothBLSettings(std::make_unique<TMyBluetoothBLSettings>())
    , FBLECommPortListItems(std::make_unique<TCommunicationPortListItems>(this))
{
    // The USB source moves out of FBackends here, so later code must get it from FFTDI_Chipek, as
    // MakeJob does.
    FFTDI_Chipek = new TFTDIChipClass(this, std::move(FBackends.UsbSerial));
    if (FBackends.BLEFactory)
        FBluetoothLE = FBackends.BLEFactory();
    if (FBluetoothLE)
        FBluetoothLE->OnDiscoveryEnd = [this](const QList<TBLEDeviceInfo>& d) { BLEDiscoveryEnd(d); };
    FDiscoveryTimer.setSingleShot(true);
    connect(&FDiscoveryTimer, &QTimer::timeout, this, [this] { BLEDiscoveryTimerTick(); });
    // The splash screen advances on progress reports: a waited discovery keeps reporting.
    FBLEWaitTimer.setInterval(100);
    connect(&FBLEWaitTimer, &QTimer::timeout, this, [this] { Progress(prst_WaitSearchBluetoothBLEDevices); });
    SetAutoCheckDeviceArriveOrRemove(true);
}

TCommunicationPortList::~TCommunicationPortList()
{
    // Makes RunScan refuse from now on, so a listener told about the destruction cannot start
    // another scan.
    FDestroyProgress = true;
    FEventLinksList.Notify(&TCommPortListEventLink::OnBeforeDestroy, this);
    // No arrival or removal may reach a list that is being taken down.
    FDeviceNotifier.reset();
    // The scan thread may use our sources and the FTDI class: it ends first.
    delete FMyBackSzal;
    FMyBackSzal = nullptr;
    if (FBackends.DTRBlinker)
        FBackends.DTRBlinker->Stop();
    FDiscoveryTimer.stop();
    FBLEWaitTimer.stop();
    // The callback captures this, so a discovery that ends later must not find it.
    if (FBluetoothLE)
        FBluetoothLE->OnDiscoveryEnd = nullptr;
}

// Event links are told first, then the list's own handler; NotifyPort keeps the same order.
void TCommunicationPortList::NotifyLinks(TNotifyEvent TCommPortListEventLink::*member, const TNotifyEvent& own)
{
    FEventLinksList.Notify(member, this);
    CallNotify(own, this);
}

// Variant of NotifyLinks for events that carry a port name; links without a handler for the event
// are skipped.
void TCommunicationPortList::NotifyPort(TCommListPortArriveRemoveEvent TCommPortListEventLink::*member,
    const TCommListPortArriveRemoveEvent& own, const QString& port)
{
    FEventLinksList.ForEach([&](TCommPortListEventLink* l) {
        if (l->*member)
            (l->*member)(this, port);
    });
    if (own)
        own(this, port);
}

// Only the outermost level announces the start. The flag is set before the listeners are called,
// so a listener that asks for a scan is refused instead of nesting one.
void TCommunicationPortList::BeginUpdate()
{
    const bool start = !FUpdateBracket.InProgress() || !FRefreshUpdateProgress;
    FUpdateBracket.Begin();
    if (start) {
        FRefreshUpdateProgress = true;
        NotifyLinks(&TCommPortListEventLink::OnStartUpdateCommList, OnStartUpdateCommList);
    }
}

// The end is announced when the last level closes. A refresh with BLE goes 1 in RunScan, 2 in
// StartBLEScan, back to 1 at the end of ApplyJob, and 0 only in EndBLEScan, so listeners hear one
// start and one end for the whole run.
void TCommunicationPortList::EndUpdate()
{
    FUpdateBracket.End();
    if (FUpdateBracket.InProgress())
        return;
    // Cleared before the notification, so a listener may start the next scan from its end handler.
    FRefreshUpdateProgress = false;
    NotifyLinks(&TCommPortListEventLink::OnEndUpdateCommList, OnEndUpdateCommList);
}

// Ends a scan that could not read the ports. All open levels are closed at once, the live list
// stays as it was, and the end is announced only if that list has entries.
void TCommunicationPortList::AbortUpdate()
{
    while (FUpdateBracket.InProgress())
        FUpdateBracket.End();
    FRefreshUpdateProgress = false;
    FListCreateOk = FCommPortListItems->Count() > 0;
    if (FListCreateOk)
        NotifyLinks(&TCommPortListEventLink::OnEndUpdateCommList, OnEndUpdateCommList);
}

// Remembers the state and text even outside an update, but reports them only while a bracket is
// open. A final message therefore has to be sent before the EndUpdate that closes the last level.
void TCommunicationPortList::Progress(TCommUpdateProgressStates state, int foundDeviceCount)
{
    FProgressState = state;
    // Waiting repeats the last text, so the reports FBLEWaitTimer sends do not replace it with an
    // empty one.
    const QString text = state == prst_Wait ? FLastProgressMessage : CommUpdateProgressText(state, foundDeviceCount);
    FLastProgressMessage = text;
    if (!FRefreshUpdateProgress)
        return;
    FEventLinksList.ForEach([&](TCommPortListEventLink* l) {
        if (l->OnUpdateProgressCommList)
            l->OnUpdateProgressCommList(this, text, state);
    });
    if (OnUpdateProgressCommList)
        OnUpdateProgressCommList(this, text, state);
}

// Takes a snapshot on the owner's thread, so the scan reads no live list. The USB source is a
// plain pointer that belongs to FFTDI_Chipek and must outlive the job.
std::unique_ptr<TCPLScanJob> TCommunicationPortList::MakeJob(TCPLThreadModeState mode, const TCPLRefreshArgs& args)
{
    auto job = std::make_unique<TCPLScanJob>();
    job->Mode = mode;
    job->Args = args;
    job->SerialPorts = FBackends.SerialPorts;
    job->OpenTester = FBackends.OpenTester;
    job->UsbSerial = FFTDI_Chipek->Source();
    job->Pairings = FBackends.Pairings;
    job->AutoBTPairSearchEnabled = FAutoBTPairSearchEnabled;
    // In a threaded scan these two hooks are called on the scan thread, so whatever is assigned to
    // them must be able to run there.
    job->TestBTModemState = TestBTModemState;
    job->FindBTModuleOfModem = FindBTModuleOfModem;
    job->Items.Assign(FCommPortListItems.get());
    job->BLEItems.Assign(FBLECommPortListItems.get());
    job->BTPairs.Assign(FTQM719BTPortListItems.get());
    job->Ftdi.Assign(FFTDI_Chipek->FTDI_DeviceInfoList());
    job->ListCreateOk = FListCreateOk;
    // Ports the program uses must not be opened by the test. That includes ports unplugged while
    // in use: they have no live item any more, but the network may be trying to reopen them.
    job->OwnPorts = FUsedGone;
    for (int i = 0; i < FCommPortListItems->Count(); ++i)
        if (const TCommunicationPortListItem* item = FCommPortListItems->GetItem(i); item->Used())
            job->OwnPorts.insert(item->ComportNev());
    return job;
}

// Starts a scan unless an update, a scan thread or the destruction is in progress; false means
// that nothing was started or announced. True says only that the scan ran or was started, since a
// failed enumeration also returns true.
bool TCommunicationPortList::RunScan(TCPLThreadModeState mode, const TCPLRefreshArgs& args, bool threaded)
{
    if (FRefreshUpdateProgress || FMyBackSzal || FDestroyProgress)
        return false;
    BeginUpdate();
    std::unique_ptr<TCPLScanJob> job = MakeJob(mode, args);
    if (!threaded) {
        job->OnProgress = [this](TCommUpdateProgressStates s, int n) { Progress(s, n); };
        job->Run();
        ApplyJob(*job);
        return true;
    }
    job->OnProgress = [this](TCommUpdateProgressStates s, int n) {
        // Progress comes from the scan thread and is queued to the owner's thread, where the
        // listeners live. The end of the thread is delivered to the same object afterwards, so the
        // reports arrive before the result is applied.
        QMetaObject::invokeMethod(this, [this, s, n] { Progress(s, n); }, Qt::QueuedConnection);
    };
    FMyBackSzal = new TCPLThread(this, std::move(job), mode);
    connect(FMyBackSzal, &QThread::finished, this, [this] { ThreadFinished(); });
    FMyBackSzal->start();
    return true;
}

// Runs on the owner's thread once the scan thread has ended.
void TCommunicationPortList::ThreadFinished()
{
    if (!FMyBackSzal)
        return;
    std::unique_ptr<TCPLScanJob> job = FMyBackSzal->TakeJob();
    delete FMyBackSzal;
    // Cleared before the result is applied, because the end notification in ApplyJob may lead a
    // listener to start a new scan, which RunScan refuses while a thread is set.
    FMyBackSzal = nullptr;
    if (job)
        ApplyJob(*job);
    else
        EndUpdate();
}

// Replaces the live lists with the job's copies, after carrying over what changed in the meantime,
// and closes the level RunScan opened.
void TCommunicationPortList::ApplyJob(TCPLScanJob& job)
{
    if (job.Aborted) {
        AbortUpdate();
        return;
    }
    // The program's own marks set while the scan ran win over the copy's.
    for (int i = 0; i < job.Items.Count(); ++i) {
        TCommunicationPortListItem* item = job.Items.GetItem(i);
        if (const TCommunicationPortListItem* live = FCommPortListItems->FoundItemByComportNev(item->ComportNev())) {
            item->SetUsed(live->Used());
            item->SetDisabled(live->Disabled());
        } else if (FUsedGone.remove(item->ComportNev())) {
            item->SetUsed(true);
        }
    }
    FCommPortListItems->BeginUpdate();
    FCommPortListItems->Assign(&job.Items);
    // The scan may have seen these ports before they were unplugged, so they are taken out again
    // inside the same update of the item list.
    for (const QString& port : std::as_const(FRemovedDuringScan))
        FCommPortListItems->DelItemByComportNev(port);
    FCommPortListItems->EndUpdate();
    FRemovedDuringScan.clear();
    FTQM719BTPortListItems->Assign(&job.BTPairs);
    FFTDI_Chipek->FTDI_DeviceInfoList()->Assign(&job.Ftdi);
    FListCreateOk = job.ListCreateOk;
    // Reached only after a refresh, not after a list creation.
    if (job.Mode == tCPLMode_RefreshList && job.Args.RefreshBLEDevicesList && FEnabledRefreshBLEListATCompList)
        StartBLEScan(true); // keeps the bracket open until the discovery ends
    EndUpdate();
}

bool TCommunicationPortList::CreateComportListAndRefreshUSBModemToListWithThread()
{
    return RunScan(tCPLMode_CreateList, {}, true);
}

bool TCommunicationPortList::RefreshComportListAndUSBModemToListWithThread(bool aCheckUsedState,
    bool aNotListCreateList, bool aRefreshPortSiblingsIfNeed, bool aRefreshBTInfoAndModemStates,
    bool aRefreshBLEDevicesList)
{
    // The flags fill TCPLRefreshArgs by position. They are all of the same type, so a changed
    // order of its fields would compile and silently swap their meaning.
    return RunScan(tCPLMode_RefreshList,
        { aCheckUsedState, aNotListCreateList, aRefreshPortSiblingsIfNeed, aRefreshBTInfoAndModemStates,
            aRefreshBLEDevicesList },
        true);
}

bool TCommunicationPortList::CreateComportListAndRefreshUSBModemToList()
{
    return RunScan(tCPLMode_CreateList, {}, false);
}

bool TCommunicationPortList::RefreshComportListAndUSBModemToList(bool aCheckUsedState, bool aNotListCreateList,
    bool aRefreshPortSiblingsIfNeed, bool aRefreshBTInfoAndModemStates, bool aRefreshBLEDevicesList)
{
    return RunScan(tCPLMode_RefreshList,
        { aCheckUsedState, aNotListCreateList, aRefreshPortSiblingsIfNeed, aRefreshBTInfoAndModemStates,
            aRefreshBLEDevicesList },
        false);
}

// ---- Bluetooth LE scan

bool TCommunicationPortList::RefreshBLEListToList()
{
    // Starts a discovery without a port scan. True means that the discovery is running; its
    // devices come later through BLEDiscoveryEnd. The level opened here closes at once, while the
    // one from StartBLEScan remains.
    if (FRefreshUpdateProgress || FMyBackSzal)
        return false;
    BeginUpdate();
    const bool started = StartBLEScan();
    EndUpdate();
    return started;
}

// On success the level opened here stays open until EndBLEScan; on failure it is closed before
// returning, so the caller's count is right either way. With aWait the wait state is reported
// periodically until the discovery ends.
bool TCommunicationPortList::StartBLEScan(bool aWait)
{
    if (!FBluetoothLE || FDiscoveringIsProgress)
        return false;
    BeginUpdate();
    bool started = false;
    if (FBluetoothLE->Enable()) {
        FDiscoveryTimer.stop();
        FDiscoveryTimerState = tBLEDisSt_Idle;
        FFoundedDeviceCount = 0;
        const QUuid filter = FBluetoothBLSettings->IsServiceUUIDEmpty() ? QUuid() : FBluetoothBLSettings->SelectedServiceUUID();
        // Armed with the same limit the discovery gets, as a guard in case the discovery never
        // reports its end.
        ArmBLEDiscoveryTimer(tBLEDisSt_WaitDiscoveryEnd);
        started = FBluetoothLE->StartDiscovery(FBluetoothBLSettings->MaxDiscoveryTimeInMiliSec(), filter);
        if (!started)
            FDiscoveryTimer.stop();
    }
    if (!started) {
        EndUpdate();
        return false;
    }
    FDiscoveringIsProgress = true;
    FBLEScanBracketOpen = true;
    Progress(prst_SearchBluetoothBLEDevices);
    if (aWait)
        FBLEWaitTimer.start();
    return true;
}

void TCommunicationPortList::ArmBLEDiscoveryTimer(TBLEDiscoveryState state)
{
    FDiscoveryTimerState = state;
    FDiscoveryTimer.stop();
    // A negative limit from the settings is raised to 0, because a timer interval must not be
    // negative.
    FDiscoveryTimer.start(std::max(0, FBluetoothBLSettings->MaxDiscoveryTimeInMiliSec()));
}

// Both the timer and the discovery callback may end the same scan. FBLEScanBracketOpen lets only
// the first of them close the level, so the count cannot drop below what others have opened.
void TCommunicationPortList::EndBLEScan()
{
    FBLEWaitTimer.stop();
    FDiscoveringIsProgress = false;
    if (!FBLEScanBracketOpen)
        return;
    FBLEScanBracketOpen = false;
    EndUpdate();
}

// Ends an overdue discovery in two steps: the first tick asks for cancellation and grants the same
// time again, the second gives up waiting. With a limit of 5000 ms the bracket closes after about
// 10000 ms at the latest.
void TCommunicationPortList::BLEDiscoveryTimerTick()
{
    FDiscoveryTimer.stop();
    if (FDiscoveryTimerState == tBLEDisSt_WaitDiscoveryEnd) {
        // Armed before the cancel call: if that call reports the end before it returns,
        // BLEDiscoveryEnd stops this timer, which arming afterwards would start again.
        ArmBLEDiscoveryTimer(tBLEDisSt_WaitCancelEnd);
        if (!FBluetoothLE || !FBluetoothLE->CancelDiscovery()) {
            FDiscoveryTimer.stop();
            Progress(prst_SearchEndBluetoothBLEDevices);
            EndBLEScan();
        }
    } else if (FDiscoveryTimerState == tBLEDisSt_WaitCancelEnd) {
        Progress(prst_SearchEndBluetoothBLEDevices);
        EndBLEScan();
    }
}

// Updates the device with this identifier or adds it. Filling the item also clears its removal
// mark.
void TCommunicationPortList::AddOrUpdateBLEItem(const TBLEDeviceInfo& d)
{
    TCommunicationPortListItem* item = FBLECommPortListItems->FoundItemByBLEIdentifier(d.Identifier);
    if (!item) {
        item = FBLECommPortListItems->Add();
        item->SetGroupID(CPL_GroupBLE);
    }
    FillBLEDeviceItem(item, d);
}

// Takes in the devices of a discovery and closes its bracket. An empty result drops nothing from
// the port list. A result that arrives after the timer has given up is still merged, but it does
// not mark the known devices for removal.
void TCommunicationPortList::BLEDiscoveryEnd(const QList<TBLEDeviceInfo>& devices)
{
    FDiscoveryTimer.stop();
    if (FDiscoveringIsProgress) {
        FBLECommPortListItems->SetAllItemTorlendoState(true);
        // Reported while the bracket is still open; after EndBLEScan it might reach nobody.
        Progress(prst_SearchEndBluetoothBLEDevices);
    }
    if (!devices.isEmpty()) {
        FFoundedDeviceCount = int32_t(devices.size());
        Progress(prst_FoundBluetoothBLEDevice, FFoundedDeviceCount);
        TCommunicationPortListItems& ble = *FBLECommPortListItems;
        ble.BeginUpdate();
        for (const TBLEDeviceInfo& d : devices)
            AddOrUpdateBLEItem(d);
        // The discovery's complete list also counts as seen: a device already known only loses its
        // mark and keeps its data, a missing one is added.
        for (const TBLEDeviceInfo& d : FBluetoothLE->AllDiscoveredDevices()) {
            if (TCommunicationPortListItem* known = ble.FoundItemByBLEIdentifier(d.Identifier))
                known->SetTorlendo(false);
            else
                AddOrUpdateBLEItem(d);
        }
        // A device counts as one of the table's BLE modems when its name contains the row's prefix
        // anywhere, not only at the start.
        for (const TZorModemTableRow& row : ZorModemTable) {
            if (row.ChipTypeOrMarker != ZorMarkerBLE)
                continue;
            for (int i = 0; i < ble.Count(); ++i) {
                TCommunicationPortListItem* item = ble.GetItem(i);
                if (item->Torlendo() || !item->BLEName().contains(ZorRowNamePrefix(row)))
                    continue;
                item->SetZorBLEModem(true);
                item->SetTypeID(row.TypeID);
                item->SetSubTypeID(row.SubTypeID);
                item->SetHasMoreModemSettings(row.MoreModemSettings);
                item->SetDescriptionAndCaptionName(ZorTemplateWithoutPlaceholders(Str(row.CaptionTemplate)));
                item->SetEnabledMoreModemSettings(row.MoreModemSettings && !item->OutUsed());
                FillNamedModemTexts(item, row, item->BLEName());
            }
        }
        ble.DelAllTorlendoItem();
        ble.EndUpdate();
        // Comes last, so that the port list receives the modem marks and texts set above and none
        // of the devices just dropped.
        MergeBLEList(*FCommPortListItems, ble);
    }
    EndBLEScan();
}

// ---- proposals, DTR, arrival and removal

QString TCommunicationPortList::GetFirstUnUsedComportName() const
{
    // Proposes a port in order of preference: the configured default if it is listed and free,
    // then a modem of the table if that choice is enabled, then any unused modem. The result is
    // empty when none fits.
    if (!FDefaultComportNev.isEmpty()) {
        const TCommunicationPortListItem* d = FCommPortListItems->FoundItemByComportNev(FDefaultComportNev);
        if (d && d->IsFree())
            return FDefaultComportNev;
    }
    if (FAutoSelectZorModem)
        if (const TCommunicationPortListItem* z = FCommPortListItems->GetFirstUnUsedZorvaneModemItem())
            return z->ComportNev();
    const TCommunicationPortListItem* any = FCommPortListItems->GetFirstUnUsedModemItem();
    return any ? any->ComportNev() : QString();
}

QString TCommunicationPortList::GetFirstUnUsedZorvaneModemComportName() const
{
    const TCommunicationPortListItem* i = FCommPortListItems->GetFirstUnUsedZorvaneModemItem();
    return i ? i->ComportNev() : QString();
}

QString TCommunicationPortList::GetFirstUnUsedZorvaneBLEModemComportName() const
{
    const TCommunicationPortListItem* i = FCommPortListItems->GetFirstUnUsedZorvaneBLEModemItem();
    return i ? i->ComportNev() : QString();
}

// An unlisted port gives kPortNotListed, so callers have to check for it before using the value as
// a subtype.
int32_t TCommunicationPortList::GetSubTypeIDByComportName(const QString& aComportName) const
{
    const TCommunicationPortListItem* i = FCommPortListItems->FoundItemByComportNev(aComportName);
    return i ? i->SubTypeID() : kPortNotListed;
}

// Stops any blinking first, so at most one port blinks and a refused request also ends the
// previous one. Blinking toggles a line of the port, hence only an unused USB modem of type 100 is
// accepted.
void TCommunicationPortList::SetDTRBlinking(const QString& aPortName, bool aBlinkDTROnOffState)
{
    TDTRBlinker* blinker = FBackends.DTRBlinker.get();
    if (!blinker)
        return;
    blinker->Stop();
    if (!aBlinkDTROnOffState)
        return;
    const TCommunicationPortListItem* i = FCommPortListItems->FoundItemByComportNev(aPortName);
    if (i && !i->Used() && !i->OutUsed() && i->ZorUSBModem() && i->TypeID() == 100)
        blinker->Start(aPortName, 150);
}

void TCommunicationPortList::SetAutoCheckDeviceArriveOrRemove(bool v)
{
    if (!v) {
        FDeviceNotifier.reset();
        return;
    }
    // Switching on twice keeps the running notifier.
    if (FDeviceNotifier)
        return;
    FDeviceNotifier = std::make_unique<TDeviceNotifier>(
        FBackends.MonitorFactory ? FBackends.MonitorFactory() : std::unique_ptr<TDeviceMonitor>());
    FDeviceNotifier->OnDevicePortArrive = [this](TObject*, const QString& port) { DevicePortArrived(port); };
    FDeviceNotifier->OnDevicePortRemove = [this](TObject*, const QString& port) { DevicePortRemoved(port); };
}

// Remembers the port and cancels a removal noted during a running scan, since the port is back.
// The automatic refresh runs on this thread, so the listeners told afterwards see the updated
// list.
void TCommunicationPortList::DevicePortArrived(const QString& portName)
{
    FLastArrivedDevPortName = portName;
    FRemovedDuringScan.remove(portName);
    if (FAutoRefreshComportListDeviceArriveOrRemove && !FRefreshUpdateProgress && !FMyBackSzal)
        RefreshComportListAndUSBModemToList(false, false, false, false, false);
    // This switch silences only the notifications; the list is kept up to date regardless.
    if (!FEventOnDeviceArriveOrRemove)
        return;
    NotifyLinks(&TCommPortListEventLink::OnDevicesArrived, OnDevicesArrived);
    NotifyPort(&TCommPortListEventLink::OnDevicesPortArrived, OnDevicesPortArrived, portName);
}

void TCommunicationPortList::DevicePortRemoved(const QString& portName)
{
    FLastRemovedDevPortName = portName;
    // Must be read before the item is deleted below. The name keeps the port out of the open tests
    // and restores its used mark when it is plugged in again.
    if (const TCommunicationPortListItem* item = FCommPortListItems->FoundItemByComportNev(portName); item && item->Used())
        FUsedGone.insert(portName);
    if (!FRefreshUpdateProgress && !FMyBackSzal)
        FCommPortListItems->DelItemByComportNev(portName);
    else
        FRemovedDuringScan.insert(portName); // dropped when the scan's result comes in
    if (FAutoRefreshComportListDeviceArriveOrRemove && !FRefreshUpdateProgress && !FMyBackSzal)
        RefreshComportListAndUSBModemToList(false, false, false, false, false);
    if (!FEventOnDeviceArriveOrRemove)
        return;
    NotifyLinks(&TCommPortListEventLink::OnDevicesRemoved, OnDevicesRemoved);
    NotifyPort(&TCommPortListEventLink::OnDevicesPortRemove, OnDevicesPortRemoved, portName);
}
