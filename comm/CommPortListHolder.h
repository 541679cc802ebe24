#pragma once
// The one list of the PC's communication ports: serial ports, the maker's and
// its partners' FTDI-based USB HART modems (recognised by the modem table),
// the maker's classic Bluetooth modems (BlueZ pairings with their rfcomm
// ports) and the paired Bluetooth LE modems around. Scans run on TCPLThread
// over a copy of the list that the main thread swaps in at the end; every
// event reaches its handlers on the main thread.
#include "comm/BluetoothLEBackend.h"
#include "comm/BluetoothLELink.h"
#include "comm/CommItemField.h"
#include "comm/CommPortListPlatform.h"
#include "comm/FTDI_ChipClass.h"
#include "comm/MyBluetoothBLSettings.h"
#include "core/BaseEventLink.h"
#include "core/MyCollection.h"
#include "core/UpdateBracket.h"

#include <QSet>
#include <QThread>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

constexpr int32_t CPL_GroupSerial = 1000;
constexpr int32_t CPL_GroupBLE = 2000;
constexpr int32_t CPL_GroupSpecInterface = 6000;

#define CPL_PROPERTY(Type, Name, Field)            \
    Type Name() const { return Field; }            \
    void Set##Name(const Type& v) { SetItemField(this, Field, v); }

class TCommunicationPortListItem : public TMyCollectionItem {
public:
    explicit TCommunicationPortListItem(TMyCollection* collection)
        : TMyCollectionItem(collection)
    {
    }

    CPL_PROPERTY(QString, Caption, FCaption)
    CPL_PROPERTY(QString, ComportNev, FComportNev)
    CPL_PROPERTY(QString, AliasName, FAliasName)
    CPL_PROPERTY(bool, Disabled, FDisabled)
    CPL_PROPERTY(bool, Used, FUsed)
    CPL_PROPERTY(bool, OutUsed, FOutUsed)
    CPL_PROPERTY(bool, Torlendo, FTorlendo)
    CPL_PROPERTY(bool, ItemIsNew, FNewAddItem)
    CPL_PROPERTY(bool, ZorUSBModem, FUsbZorModem)
    CPL_PROPERTY(bool, ZorBTModem, FBTZorModem)
    CPL_PROPERTY(bool, ZorBLEModem, FBLEZorModem)
    CPL_PROPERTY(bool, ZorSpecInterface, FZorSpecInterface)
    CPL_PROPERTY(int32_t, ZorSpecInterfaceType, FZorSpecInterfaceType)
    CPL_PROPERTY(QString, BLEIdentifier, FBLEIdentifier)
    CPL_PROPERTY(bool, BLEPaired, FBLEPaired)
    CPL_PROPERTY(QString, BLEName, FBLEName)
    CPL_PROPERTY(QString, SiblingComportNev, FSiblingComportNev)
    CPL_PROPERTY(bool, DisabledModemDTRChanged, FDisabledDTRChanged)
    CPL_PROPERTY(bool, HasMoreModemSettings, FHasMoreModemSettings)
    CPL_PROPERTY(bool, EnabledMoreModemSettings, FEnabledMoreModemSettings)
    CPL_PROPERTY(bool, BluetoothModem, FBluetoothModem)
    CPL_PROPERTY(bool, BLEBluetoothModem, FBLEBluetoothModem)
    CPL_PROPERTY(int32_t, TypeID, FTypeID)
    CPL_PROPERTY(int32_t, SubTypeID, FSubTypeID)
    CPL_PROPERTY(int32_t, GroupID, FGoupID)
    CPL_PROPERTY(QString, DescriptionAndCaptionName, FDescriptionAndCaptionName)
    CPL_PROPERTY(bool, Visible, FVisible)
    CPL_PROPERTY(bool, TestRefreshCompleted, FTestRefreshCompleted)
    CPL_PROPERTY(bool, RealComport, FRealComport)
    CPL_PROPERTY(QString, ShortCaption, FShortCaption)
    // The last open test was refused for want of permission (not in 'dialout').
    CPL_PROPERTY(bool, AccessDenied, FAccessDenied)
    // Why no network can use the port (empty: nothing known against it).
    CPL_PROPERTY(QString, NotUsableReason, FNotUsableReason)

    bool IsZorCompatible() const { return FUsbZorModem || FBTZorModem || FBLEZorModem || FZorSpecInterface; }
    // The item of the twin port; nil when there is none.
    TCommunicationPortListItem* SiblingItem() const;
    // Free for a network: neither used, held by another program nor disabled.
    bool IsFree() const { return !FUsed && !FOutUsed && !FDisabled; }

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    QString FCaption;
    QString FComportNev;
    QString FAliasName;
    bool FDisabled = false;
    bool FUsed = false;
    bool FOutUsed = false;
    bool FTorlendo = false;
    bool FNewAddItem = true;
    bool FUsbZorModem = false;
    bool FBTZorModem = false;
    bool FBLEZorModem = false;
    bool FZorSpecInterface = false;
    int32_t FZorSpecInterfaceType = -1;
    QString FBLEIdentifier;
    bool FBLEPaired = false;
    QString FBLEName;
    QString FSiblingComportNev;
    bool FDisabledDTRChanged = false;
    bool FHasMoreModemSettings = false;
    bool FEnabledMoreModemSettings = false;
    bool FBluetoothModem = false;
    bool FBLEBluetoothModem = false;
    int32_t FTypeID = -1;
    int32_t FSubTypeID = -1;
    int32_t FGoupID = 0;
    QString FDescriptionAndCaptionName;
    bool FVisible = true;
    bool FTestRefreshCompleted = false;
    bool FRealComport = false;
    QString FShortCaption;
    bool FAccessDenied = false;
    QString FNotUsableReason;
};

class TCommunicationPortListItems : public TTypedCollection<TCommunicationPortListItem> {
public:
    explicit TCommunicationPortListItems(TPersistent* owner = nullptr);

    TCommunicationPortListItem* AddNewItem(const QString& aComportNev, const QString& aCaptionStr,
        const QString& aShortCaptionStr);
    void SetAllItemTorlendoState(bool aValue);
    void SetAllBLEItemTorlendoState(bool aSetTorlendoValue);
    void DelAllTorlendoItem();
    bool DelItemByComportNev(const QString& aComportNev);
    void SetAllItemNewAddState(bool aValue);
    void SetAllItemTestRefreshCompletedState(bool aValue);
    void SetAllItemVisibleState(bool aValue, int32_t aGroupID);
    void SetVisibleOnOnlyCompatible(int32_t aGroupID);
    void SetVisibleOnAll(int32_t aGroupID);
    void SetVisibleOnOnlyNotCompatible(int32_t aGroupID);
    TCommunicationPortListItem* GetFirstUnUsedModemItem() const;
    TCommunicationPortListItem* GetFirstUnUsedZorvaneModemItem() const;
    TCommunicationPortListItem* GetFirstUnUsedZorvaneBLEModemItem() const;
    TCommunicationPortListItem* FoundItemByComportNev(const QString& v) const;
    TCommunicationPortListItem* FoundItemBySiblingComportNev(const QString& v) const;
    TCommunicationPortListItem* FoundItemByBLEIdentifier(const QString& v) const;
    int BLEPairedCount() const;

protected:
    // By port name, without regard to case.
    int CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const override;

private:
    template <class F>
    void ForAll(F f);
    template <class P>
    TCommunicationPortListItem* FirstWhere(P pred) const;
};

// ---- the modem table

constexpr int ZorMarkerClassicBT = 1000;
constexpr int ZorMarkerBLE = 2000;

struct TZorModemTableRow {
    uint16_t VendorID;
    uint16_t ProductID;
    int ChipTypeOrMarker;
    const char* DescriptionPattern;
    const char* CaptionTemplate;
    const char* ShortCaptionTemplate;
    bool DTRChangeDisabled;
    bool MoreModemSettings;
    int32_t TypeID;
    int32_t SubTypeID;
    bool ZorUSBModem;
    int32_t SpecInterfaceType;
};

extern const std::array<TZorModemTableRow, 24> ZorModemTable;

// A pattern ending in "\!" matches by prefix, any other one exactly (case-sensitive).
bool ZorDescriptionMatches(const QString& pattern, const QString& description);
// The first matching row's index, -1 when none; marker rows never match a USB device.
int FindZorModemTableRow(uint16_t vendorID, uint16_t productID, const QString& description, int chipType);
// A marker row's name prefix (its pattern without the closing "\!").
QString ZorRowNamePrefix(const TZorModemTableRow& row);
// The USB modem row a port declares by name, without regard to case: a row's
// name ("tqm719-2", "zepla-1"), or "tqm719" for the TQM-719 with Bluetooth
// module and loop power (TQM719-2, the simulator's modem); -1 when unknown.
int DeclaredModemTableRow(const QString& name);
// A port declared as the classic Bluetooth serial port of a TQM-719-BT (a
// simulator's twin pty standing for a pairing): "tqm719-bt", or
// "tqm719-bt@NAME" with the pairing's name, which must hold "TQM719-BT"
// (default "TQM719-BT"). False for any other declaration.
bool DeclaredClassicBTPairing(const QString& declared, QString& pairingName);
// The names a port may declare, in the table's order.
QStringList DeclarableModemNames();
QString ZorTemplateWithoutPlaceholders(const QString& tmpl);
QString ZorBuildShortCaption(const QString& tmpl, const QString& portName, const QString& name = QString());
QString ZorBuildCaption(const QString& tmpl, const QString& portName, const QString& btName = QString());

// ---- Bluetooth pairings

class TTQM719BTPortListItem : public TMyCollectionItem {
public:
    explicit TTQM719BTPortListItem(TMyCollection* collection)
        : TMyCollectionItem(collection)
    {
    }
    CPL_PROPERTY(QString, BTName, FBTName)
    CPL_PROPERTY(QString, BTAssocBdAddr, FBTAssocBdAddr)
    CPL_PROPERTY(QString, BTComPortName, FBTComPortName)
    CPL_PROPERTY(bool, SelDel, FSelDel)
    CPL_PROPERTY(bool, BLEModulType, FBLEModulType)

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    QString FBTName;
    QString FBTAssocBdAddr;
    QString FBTComPortName;
    bool FSelDel = false;
    bool FBLEModulType = false;
};

class TTQM719BTPortListItems : public TTypedCollection<TTQM719BTPortListItem> {
public:
    explicit TTQM719BTPortListItems(TPersistent* owner = nullptr);
    TTQM719BTPortListItem* AddNewItem(const QString& aBTName, const QString& aBTAssocBdAddr, const QString& aBTComportName);
    TTQM719BTPortListItem* FindItemByBTComportName(const QString& v) const;
    void SetAllItemSelDelState(bool aValue);
    void DelAllSelDelItem();
};

// Pairings whose name contains namePart, each with its rfcomm port (a second
// port of one address gives a second pairing); pairings without a port are
// dropped. Returns the number of pairings in the list.
int SearchBTPairings(TTQM719BTPortListItems& list, const QList<TBTPairing>& pairings,
    const QList<TRfcommPort>& ports, const QString& namePart, bool clearFirst);

#undef CPL_PROPERTY

// ---- progress and events

enum TCommUpdateProgressStates {
    prst_IDLE,
    prst_Wait,
    prst_END,
    prst_StartSearchPort,
    prst_SearchPortNext,
    prst_OKFoundPort,
    prst_OKFoundPortAndAdd,
    prst_OkPortIsHere,
    prst_TestPortUsedOther,
    prst_PortUsedOther,
    prst_PortOKFree,
    prst_PortDisappeared,
    prst_StartUpdateItem,
    prst_EndUpdateItem,
    prst_USBMODEMSearch,
    prst_USBMODEMUpdateSearch,
    prst_USBMODEMFound,
    prst_USBMODEMNotFound,
    prst_USBMODEMStartUpdateItem,
    prst_USBMODEMEndUpdateItem,
    prst_TestUSBModemIsZorvaneModem,
    prst_ZorvaneModemFound,
    prst_ZorvaneModemNotFound,
    prst_USBMODEMFoundAndAddNewItem,
    prst_USBMODEMTestPortUsedOther,
    prst_USBMODEMPortUsedOther,
    prst_USBMODEMPortOKFree,
    prst_USBMODEMPortDisappeared,
    prst_SearchUSBAndBTPair,
    prst_SearchEndUSBAndBTPair,
    prst_TestUSBAndBTPairIsOk,
    prst_USBAndBTPairOkFound,
    prst_USBAndBTPairNotOkNotFound,
    prst_SearchBluetoothBLEDevices,
    prst_WaitSearchBluetoothBLEDevices,
    prst_SearchEndBluetoothBLEDevices,
    prst_FoundBluetoothBLEDevice,
};

// The text of a state; prst_Wait has none of its own (the previous one is repeated).
QString CommUpdateProgressText(TCommUpdateProgressStates state, int foundDeviceCount = 0);

using TCommListUpdateProgressEvent
    = std::function<void(TObject* sender, const QString& progress_msg, TCommUpdateProgressStates progress_state)>;
using TCommListPortArriveRemoveEvent = std::function<void(TObject* sender, const QString& aPortName)>;

class TCommPortListEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TNotifyEvent OnStartUpdateCommList;
    TNotifyEvent OnEndUpdateCommList;
    TCommListUpdateProgressEvent OnUpdateProgressCommList;
    TNotifyEvent OnDevicesArrived;
    TNotifyEvent OnDevicesRemoved;
    TCommListPortArriveRemoveEvent OnDevicesPortArrived;
    TCommListPortArriveRemoveEvent OnDevicesPortRemove;

protected:
    bool AssignTo(TPersistent* dest) const override;
};

// Port arrival and removal from the system's device monitor.
class TDeviceNotifier {
public:
    explicit TDeviceNotifier(std::unique_ptr<TDeviceMonitor> monitor);
    bool Active() const { return FActive; }
    TCommListPortArriveRemoveEvent OnDevicePortArrive;
    TCommListPortArriveRemoveEvent OnDevicePortRemove;

private:
    std::unique_ptr<TDeviceMonitor> FMonitor;
    bool FActive = false;
};

enum TCPLThreadModeState { tCPLMode_Idle, tCPLMode_CreateList, tCPLMode_RefreshList };

struct TCPLRefreshArgs {
    bool CheckUsedState = false;
    bool NotListCreateList = false;
    bool RefreshPortSiblingsIfNeed = false;
    bool RefreshBTInfoAndModemStates = false;
    bool RefreshBLEDevicesList = false;
};

class TCPLScanJob;
class TCommunicationPortList;

// The scan thread: runs one scan job over a copy of the list; the list takes
// the result on the main thread when the thread has finished.
class TCPLThread : public QThread {
public:
    TCPLThread(TCommunicationPortList* list, std::unique_ptr<TCPLScanJob> job, TCPLThreadModeState mode);
    ~TCPLThread() override;
    std::unique_ptr<TCPLScanJob> TakeJob();

protected:
    void run() override;

private:
    [[maybe_unused]] TCommunicationPortList* FMyCommunicationPortList; // the list the scan belongs to
    std::unique_ptr<TCPLScanJob> FJob;
    std::atomic<TCPLThreadModeState> FThreadModeState;
};

class TCommunicationPortList : public TMyComponent {
public:
    // Without backends the system's own are used.
    explicit TCommunicationPortList(QObject* owner = nullptr, TCommPortListBackends backends = {});
    ~TCommunicationPortList() override;

    // Scans; each is refused (false) while a scan runs.
    bool CreateComportListAndRefreshUSBModemToListWithThread();
    bool RefreshComportListAndUSBModemToListWithThread(bool aCheckUsedState, bool aNotListCreateList,
        bool aRefreshPortSiblingsIfNeed, bool aRefreshBTInfoAndModemStates, bool aRefreshBLEDevicesList);
    bool CreateComportListAndRefreshUSBModemToList();
    bool RefreshComportListAndUSBModemToList(bool aCheckUsedState, bool aNotListCreateList,
        bool aRefreshPortSiblingsIfNeed, bool aRefreshBTInfoAndModemStates, bool aRefreshBLEDevicesList);
    bool RefreshBLEListToList();

    QString GetFirstUnUsedComportName() const;
    QString GetFirstUnUsedZorvaneModemComportName() const;
    QString GetFirstUnUsedZorvaneBLEModemComportName() const;
    // kPortNotListed when the port is not listed (-1 is a listed port's "no sub type").
    static constexpr int32_t kPortNotListed = -2;
    int32_t GetSubTypeIDByComportName(const QString& aComportName) const;
    void SetDTRBlinking(const QString& aPortName, bool aBlinkDTROnOffState);

    void RegisterEventLink(TCommPortListEventLink* aEventLink) { FEventLinksList.Add(aEventLink); }
    void UnRegisterEventLink(TCommPortListEventLink* aEventLink) { FEventLinksList.Remove(aEventLink); }

    TCommunicationPortListItems* ComportListItems() const { return FCommPortListItems.get(); }
    void SetComportListItems(const TCommunicationPortListItems* v) { FCommPortListItems->Assign(v); }
    TFTDIChipClass* FTDI_Chipek() const { return FFTDI_Chipek; }
    TTQM719BTPortListItems* TQM719BTPortListItems() const { return FTQM719BTPortListItems.get(); }
    TCommunicationPortListItems* BLECommPortListItems() const { return FBLECommPortListItems.get(); }
    TMyBluetoothBLSettings* BluetoothBLSettings() const { return FBluetoothBLSettings.get(); }
    bool IsRefreshUpdateProgress() const { return FRefreshUpdateProgress; }
    bool ListCreateOk() const { return FListCreateOk; }
    TCommUpdateProgressStates ProgressState() const { return FProgressState; }
    bool BLEDiscoveringIsProgress() const { return FDiscoveringIsProgress; }

    bool AutoSelectZorvaneModem() const { return FAutoSelectZorModem; }
    void SetAutoSelectZorvaneModem(bool v) { FAutoSelectZorModem = v; }
    QString DefaultCommPortName() const { return FDefaultComportNev; }
    void SetDefaultCommPortName(const QString& v) { FDefaultComportNev = v; }
    bool AutoCheckDeviceArriveOrRemove() const { return FDeviceNotifier && FDeviceNotifier->Active(); }
    void SetAutoCheckDeviceArriveOrRemove(bool v);
    bool EventOnDeviceArriveOrRemove() const { return FEventOnDeviceArriveOrRemove; }
    void SetEventOnDeviceArriveOrRemove(bool v) { FEventOnDeviceArriveOrRemove = v; }
    bool AutoRefreshComportListDeviceArriveOrRemove() const { return FAutoRefreshComportListDeviceArriveOrRemove; }
    void SetAutoRefreshComportListDeviceArriveOrRemove(bool v) { FAutoRefreshComportListDeviceArriveOrRemove = v; }
    bool AutoBTPairSearchEnabled() const { return FAutoBTPairSearchEnabled; }
    void SetAutoBTPairSearchEnabled(bool v) { FAutoBTPairSearchEnabled = v; }
    bool EnabledAutoRefreshBLEList() const { return FEnabledRefreshBLEListATCompList; }
    void SetEnabledAutoRefreshBLEList(bool v) { FEnabledRefreshBLEListATCompList = v; }
    QString LastRemovedDevPortName() const { return FLastRemovedDevPortName; }
    // A network that used a port which went away is gone too.
    void ForgetGonePortUse(const QString& portName) { FUsedGone.remove(portName); }

    TNotifyEvent OnStartUpdateCommList;
    TNotifyEvent OnEndUpdateCommList;
    TCommListUpdateProgressEvent OnUpdateProgressCommList;
    TNotifyEvent OnDevicesArrived;
    TNotifyEvent OnDevicesRemoved;
    TCommListPortArriveRemoveEvent OnDevicesPortArrived;
    TCommListPortArriveRemoveEvent OnDevicesPortRemoved;

    // Seams the modem code fills; both are called on the scan thread and keep
    // their own time limits (60 s for the state test, 120 s for the search).
    // Does the classic Bluetooth modem on this port answer its status command?
    std::function<bool(const QString& portName, int32_t subTypeID)> TestBTModemState;
    // Does the USB modem on usbPort find the Bluetooth module whose port is btPort?
    std::function<bool(const QString& usbPort, int32_t subTypeID, const QString& btPort)> FindBTModuleOfModem;

    // Port events as the device monitor delivers them.
    void DevicePortArrived(const QString& portName);
    void DevicePortRemoved(const QString& portName);

    // Bracket and progress (also used by the scan job through the main thread).
    void BeginUpdate();
    void EndUpdate();
    void AbortUpdate();
    void Progress(TCommUpdateProgressStates state, int foundDeviceCount = 0);

private:
    friend class TCPLThread;
    std::unique_ptr<TCPLScanJob> MakeJob(TCPLThreadModeState mode, const TCPLRefreshArgs& args);
    bool RunScan(TCPLThreadModeState mode, const TCPLRefreshArgs& args, bool threaded);
    void ApplyJob(TCPLScanJob& job);
    void ThreadFinished();
    // With waiting, progress reports the wait until the discovery has ended.
    bool StartBLEScan(bool aWait = false);
    void ArmBLEDiscoveryTimer(TBLEDiscoveryState state);
    void BLEDiscoveryTimerTick();
    void BLEDiscoveryEnd(const QList<TBLEDeviceInfo>& devices);
    void AddOrUpdateBLEItem(const TBLEDeviceInfo& d);
    void EndBLEScan();
    void NotifyLinks(TNotifyEvent TCommPortListEventLink::*member, const TNotifyEvent& own);
    void NotifyPort(TCommListPortArriveRemoveEvent TCommPortListEventLink::*member,
        const TCommListPortArriveRemoveEvent& own, const QString& port);

    TCommPortListBackends FBackends;
    TCPLThread* FMyBackSzal = nullptr;
    bool FDestroyProgress = false;
    TEventLinkList<TCommPortListEventLink> FEventLinksList;
    TCommUpdateProgressStates FProgressState = prst_IDLE;
    QString FLastProgressMessage;
    std::unique_ptr<TCommunicationPortListItems> FCommPortListItems;
    bool FListCreateOk = false;
    bool FRefreshUpdateProgress = false;
    bool FAutoSelectZorModem = true;
    TUpdateBracket FUpdateBracket;
    QString FDefaultComportNev;
    TFTDIChipClass* FFTDI_Chipek = nullptr; // owned as a child component
    std::unique_ptr<TTQM719BTPortListItems> FTQM719BTPortListItems;
    bool FAutoBTPairSearchEnabled = true;
    std::unique_ptr<TDeviceNotifier> FDeviceNotifier;
    bool FEventOnDeviceArriveOrRemove = true;
    bool FAutoRefreshComportListDeviceArriveOrRemove = false;
    QString FLastArrivedDevPortName;
    QString FLastRemovedDevPortName;
    QSet<QString> FRemovedDuringScan;
    // Ports a network of ours uses that went away: theirs again when they come back.
    QSet<QString> FUsedGone;
    std::unique_ptr<TMyBluetoothBLSettings> FBluetoothBLSettings;
    std::unique_ptr<TBluetoothLEBackend> FBluetoothLE;
    bool FDiscoveringIsProgress = false;
    bool FBLEScanBracketOpen = false;
    bool FEnabledRefreshBLEListATCompList = true;
    int32_t FFoundedDeviceCount = 0;
    std::unique_ptr<TCommunicationPortListItems> FBLECommPortListItems;
    QTimer FDiscoveryTimer;
    QTimer FBLEWaitTimer;
    TBLEDiscoveryState FDiscoveryTimerState = tBLEDisSt_Idle;
};
