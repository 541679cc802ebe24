// Items, the modem table, caption templates and pairings of the port list.
#include "comm/CommPortListHolder.h"

// ---- TCommunicationPortListItem

TCommunicationPortListItem* TCommunicationPortListItem::SiblingItem() const
{
    // The sibling is held as a port name, not a pointer, and is looked up again on each call. The
    // result is null when no name is set, when the item is in no collection, or when no item there
    // has that name now.
    if (FSiblingComportNev.isEmpty() || !Collection())
        return nullptr;
    // The static_cast is unchecked, so an item of this type must only live in a
    // TCommunicationPortListItems.
    return static_cast<TCommunicationPortListItems*>(Collection())->FoundItemByComportNev(FSiblingComportNev);
}

// Copies the port's whole state by writing the target's fields directly, then reports one change
// at the end. A new field has to be added here by hand, or copies will lack it. The port name is
// copied without the duplicate test that AddNewItem makes.
bool TCommunicationPortListItem::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TCommunicationPortListItem*>(dest);
    // A target of another type is left to the base class, whose result is passed on.
    if (!d)
        return TMyCollectionItem::AssignTo(dest);
    d->FCaption = FCaption;
    d->FComportNev = FComportNev;
    d->FAliasName = FAliasName;
    d->FDisabled = FDisabled;
    d->FUsed = FUsed;
    d->FOutUsed = FOutUsed;
    d->FTorlendo = FTorlendo;
    d->FNewAddItem = FNewAddItem;
    d->FUsbZorModem = FUsbZorModem;
    d->FBTZorModem = FBTZorModem;
    d->FBLEZorModem = FBLEZorModem;
    d->FZorSpecInterface = FZorSpecInterface;
    d->FZorSpecInterfaceType = FZorSpecInterfaceType;
    d->FBLEIdentifier = FBLEIdentifier;
    d->FBLEPaired = FBLEPaired;
    d->FBLEName = FBLEName;
    // Only the name goes across, so the copy's SiblingItem searches the collection the copy is in,
    // not the source's.
    d->FSiblingComportNev = FSiblingComportNev;
    d->FDisabledDTRChanged = FDisabledDTRChanged;
    d->FHasMoreModemSettings = FHasMoreModemSettings;
    d->FEnabledMoreModemSettings = FEnabledMoreModemSettings;
    d->FBluetoothModem = FBluetoothModem;
    d->FBLEBluetoothModem = FBLEBluetoothModem;
    d->FTypeID = FTypeID;
    d->FSubTypeID = FSubTypeID;
    d->FGoupID = FGoupID;
    d->FDescriptionAndCaptionName = FDescriptionAndCaptionName;
    d->FVisible = FVisible;
    d->FTestRefreshCompleted = FTestRefreshCompleted;
    d->FRealComport = FRealComport;
    d->FShortCaption = FShortCaption;
    d->FAccessDenied = FAccessDenied;
    d->FNotUsableReason = FNotUsableReason;
    d->DoChanged(false);
    return true;
}

// ---- TCommunicationPortListItems

TCommunicationPortListItems::TCommunicationPortListItems(TPersistent* owner)
    : TTypedCollection<TCommunicationPortListItem>(owner, MakeItemFactory<TCommunicationPortListItem>())
{
}

// Runs f on each item in index order inside one BeginUpdate/EndUpdate pair, so bulk setters share
// a single update bracket. f must not add or delete items, since the loop walks forward by index
// and a deletion would make it skip the next item.
template <class F>
void TCommunicationPortListItems::ForAll(F f)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        f(GetItem(i));
    EndUpdate();
}

// Linear search in index order: the first item that satisfies pred wins, and null means none did.
// The finders and the "first unused" getters of this collection rest on it, so the order of the
// items decides which one they return.
template <class P>
TCommunicationPortListItem* TCommunicationPortListItems::FirstWhere(P pred) const
{
    for (int i = 0; i < Count(); ++i)
        if (pred(GetItem(i)))
            return GetItem(i);
    return nullptr;
}

// Adds a port only if both name and caption are non-empty and the name is not listed yet;
// otherwise it returns null and leaves the list as it was. This check keeps port names unique,
// which the lookups by name rely on. The short caption may be empty.
TCommunicationPortListItem* TCommunicationPortListItems::AddNewItem(const QString& aComportNev,
    const QString& aCaptionStr, const QString& aShortCaptionStr)
{
    if (aComportNev.isEmpty() || aCaptionStr.isEmpty() || FoundItemByComportNev(aComportNev))
        return nullptr;
    TCommunicationPortListItem* item = Add();
    if (!item)
        return nullptr;
    item->SetComportNev(aComportNev);
    // aCaptionStr can be a Windows device path. "COM3" with "\Device\Serial0" becomes "COM3
    // [serial port]" and is marked as a real port; "COM5" with "\Device\BthModem0" keeps the path,
    // "COM5 [\Device\BthModem0]", and is marked as a Bluetooth modem below. Both tests are
    // case-sensitive.
    if (aCaptionStr.contains(QLatin1String("\\Device\\Serial"))) {
        item->SetCaption(aComportNev + QStringLiteral(" [serial port]"));
        item->SetRealComport(true);
    } else {
        item->SetCaption(aComportNev + QStringLiteral(" [") + aCaptionStr + QStringLiteral("]"));
    }
    item->SetBluetoothModem(aCaptionStr.contains(QLatin1String("\\Device\\BthModem")));
    item->SetShortCaption(aShortCaptionStr);
    return item;
}

void TCommunicationPortListItems::SetAllItemTorlendoState(bool aValue)
{
    ForAll([&](TCommunicationPortListItem* i) { i->SetTorlendo(aValue); });
}

// Touches only the BLE modems; the flag of the other items stays as it was.
void TCommunicationPortListItems::SetAllBLEItemTorlendoState(bool aSetTorlendoValue)
{
    ForAll([&](TCommunicationPortListItem* i) {
        if (i->ZorBLEModem())
            i->SetTorlendo(aSetTorlendoValue);
    });
}

// Deletes the items whose Torlendo flag is set. Together with SetAllItemTorlendoState this allows
// mark and sweep: set the flag on all, reset it on the items to keep, then call this.
void TCommunicationPortListItems::DelAllTorlendoItem()
{
    BeginUpdate();
    // Walks backwards because Delete shifts the later items down by one; the indices still to be
    // visited stay valid.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->Torlendo())
            Delete(i);
    EndUpdate();
}

// Returns false when no item has this name, otherwise the result of Delete.
bool TCommunicationPortListItems::DelItemByComportNev(const QString& aComportNev)
{
    TCommunicationPortListItem* item = FoundItemByComportNev(aComportNev);
    return item && Delete(item->Index());
}

void TCommunicationPortListItems::SetAllItemNewAddState(bool aValue)
{
    ForAll([&](TCommunicationPortListItem* i) { i->SetItemIsNew(aValue); });
}

void TCommunicationPortListItems::SetAllItemTestRefreshCompletedState(bool aValue)
{
    ForAll([&](TCommunicationPortListItem* i) { i->SetTestRefreshCompleted(aValue); });
}

// Sets the flag on every item, not just on those in the group. With aValue true and group 2, group
// 2 is shown and all others are hidden; group -1 stands for all groups. With aValue false
// everything is hidden, whatever the group.
void TCommunicationPortListItems::SetAllItemVisibleState(bool aValue, int32_t aGroupID)
{
    ForAll([&](TCommunicationPortListItem* i) { i->SetVisible(aValue && (aGroupID == -1 || i->GroupID() == aGroupID)); });
}

// Real serial ports pass this filter and also the one in SetVisibleOnOnlyNotCompatible, so they
// show in both views as long as their group matches. Each of these filters overwrites the
// visibility left by the one before.
void TCommunicationPortListItems::SetVisibleOnOnlyCompatible(int32_t aGroupID)
{
    ForAll([&](TCommunicationPortListItem* i) {
        i->SetVisible((i->IsZorCompatible() || i->RealComport()) && (aGroupID == -1 || i->GroupID() == aGroupID));
    });
}

void TCommunicationPortListItems::SetVisibleOnAll(int32_t aGroupID)
{
    ForAll([&](TCommunicationPortListItem* i) { i->SetVisible(aGroupID == -1 || i->GroupID() == aGroupID); });
}

void TCommunicationPortListItems::SetVisibleOnOnlyNotCompatible(int32_t aGroupID)
{
    ForAll([&](TCommunicationPortListItem* i) {
        i->SetVisible((!i->IsZorCompatible() || i->RealComport()) && (aGroupID == -1 || i->GroupID() == aGroupID));
    });
}

// Hidden items are passed over, so the visibility filter set last also limits which port can be
// picked here.
TCommunicationPortListItem* TCommunicationPortListItems::GetFirstUnUsedModemItem() const
{
    return FirstWhere([](const TCommunicationPortListItem* i) { return i->Visible() && i->IsFree(); });
}

// Searches twice to give a preference: first for a free USB or BLE modem, and only if there is
// none for a classic Bluetooth one. A Bluetooth modem at index 0 therefore loses to a USB modem at
// index 4.
TCommunicationPortListItem* TCommunicationPortListItems::GetFirstUnUsedZorvaneModemItem() const
{
    const auto freeZor = [](const TCommunicationPortListItem* i) {
        return i->Visible() && i->IsFree() && (i->ZorUSBModem() || i->ZorBTModem() || i->ZorBLEModem());
    };
    if (auto* item = FirstWhere([&](const TCommunicationPortListItem* i) {
            return freeZor(i) && (i->ZorUSBModem() || i->ZorBLEModem());
        }))
        return item;
    return FirstWhere([&](const TCommunicationPortListItem* i) { return freeZor(i) && i->ZorBTModem(); });
}

TCommunicationPortListItem* TCommunicationPortListItems::GetFirstUnUsedZorvaneBLEModemItem() const
{
    return FirstWhere([](const TCommunicationPortListItem* i) { return i->Visible() && i->IsFree() && i->ZorBLEModem(); });
}

// The comparison is exact and case-sensitive, unlike the sort order in CompareItems: "com3" does
// not find "COM3".
TCommunicationPortListItem* TCommunicationPortListItems::FoundItemByComportNev(const QString& v) const
{
    return FirstWhere([&](const TCommunicationPortListItem* i) { return i->ComportNev() == v; });
}

// Finds the item that names v as its sibling, the reverse of SiblingItem. An empty v matches the
// first item that has no sibling name, so test for empty before calling.
TCommunicationPortListItem* TCommunicationPortListItems::FoundItemBySiblingComportNev(const QString& v) const
{
    return FirstWhere([&](const TCommunicationPortListItem* i) { return i->SiblingComportNev() == v; });
}

TCommunicationPortListItem* TCommunicationPortListItems::FoundItemByBLEIdentifier(const QString& v) const
{
    return FirstWhere([&](const TCommunicationPortListItem* i) { return i->BLEIdentifier() == v; });
}

int TCommunicationPortListItems::BLEPairedCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->BLEPaired() ? 1 : 0;
    return n;
}

// Orders items by port name, ignoring case. The casts are unchecked and rely on the collection
// holding only this item type.
int TCommunicationPortListItems::CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const
{
    return QString::compare(static_cast<const TCommunicationPortListItem*>(a)->ComportNev(),
        static_cast<const TCommunicationPortListItem*>(b)->ComportNev(), Qt::CaseInsensitive);
}

// ---- the modem table

const std::array<TZorModemTableRow, 24> ZorModemTable = { {
    { 0x0403, 0x6001, 0, "USB <-> Serial", "Zorvane QMD-118 HART-USB MODEM", "%ComportName%QMD-118", false, false, 0, -1, true, -1 },
    { 0x0403, 0x6001, 5, "HART-USB/RS485 MODEM", "Zorvane QRN-227 HART-USB/RS485 MODEM", "%ComportName%QRN-227", false, false, 1, -1, true, -1 },
    { 0x0403, 0x6001, 5, "HART-USB/RS485 MODEM Ex", "Zorvane QRN-227 Ex HART-USB/RS485 MODEM", "%ComportName%QRN-227 Ex", false, false, 1, -1, true, -1 },
    { 0x0403, 0x6001, 5, "TQM719-0\\!", "Zorvane TQM-719-0 HART-USB MODEM", "%ComportName%TQM-719", true, false, 100, 0, true, -1 },
    { 0x0403, 0x6001, 5, "TQM719-1\\!", "Zorvane TQM-719-1 HART-USB MODEM With PS", "%ComportName%TQM-719", true, true, 100, 1, true, -1 },
    { 0x0403, 0x6001, 5, "TQM719-2\\!", "Zorvane TQM-719-2 HART-USB/Bluetooth MODEM With PS", "%ComportName%TQM-719", true, true, 100, 2, true, -1 },
    { 0x0403, 0x6001, 5, "TQM719-3\\!", "Zorvane TQM-719-3 HART-USB MODEM With PS & Prog. Intf.", "%ComportName%TQM-719", true, true, 100, 3, true, -1 },
    { 0x0403, 0x6001, 5, "TQM719-4\\!", "Zorvane TQM-719-4 HART-USB/Bluetooth MODEM With PS & Prog. Intf.", "%ComportName%TQM-719", true, true, 100, 4, true, -1 },
    { 0, 0, ZorMarkerClassicBT, "TQM719-BT\\!", "Zorvane TQM-719-BT %BTName%HART-Bluetooth MODEM", "%ComportName%TQM-719-BT", true, true, 101, 2000, true, -1 },
    { 0, 0, ZorMarkerBLE, "TQM719\\!", "Zorvane TQM-719-BT %BTName%HART-Bluetooth MODEM", "%ComportName%TQM-719-BT", true, true, 200, 2001, true, -1 },
    { 0x0403, 0x6001, 5, "HART-USB/RS485 MODEM QX", "HART-USB/RS485 MODEM", "%ComportName%HART-USB/RS485 MODEM", false, false, 1, -1, true, -1 },
    { 0x0403, 0x6001, 5, "HART-USB/RS485 MODEM Ex QX", "HART-USB/RS485 MODEM Ex", "%ComportName%HART-USB/RS485 MODEM Ex", false, false, 1, -1, true, -1 },
    { 0x0403, 0x6001, 5, "RWA-70-0\\!", "Halvern RWA-7 USB HART MODEM", "%ComportName%RWA-70", true, false, 100, 0, true, -1 },
    { 0x0403, 0x6001, 5, "RWA-75-1\\!", "Halvern RWA-7 USB HART MODEM With PS", "%ComportName%RWA-75", true, true, 100, 1, true, -1 },
    { 0x0403, 0x6001, 5, "ZEPLA-0\\!", "FERROW ZEPLA-0 HART-USB MODEM", "%ComportName%ZEPLA-0", true, false, 100, 0, true, -1 },
    { 0x0403, 0x6001, 5, "ZEPLA-1\\!", "FERROW ZEPLA-1 HART-USB MODEM with PS", "%ComportName%ZEPLA-1", true, true, 100, 1, true, -1 },
    { 0x0403, 0x6001, 5, "ZEPLA-2\\!", "FERROW ZEPLA-2 HART-USB MODEM With PS + BT", "%ComportName%ZEPLA-2", true, true, 100, 2, true, -1 },
    { 0x0403, 0x6001, 5, "RVXMOD0\\!", "Quenby RVXMOD0 HART-USB MODEM", "%ComportName%RVXMOD0", true, false, 100, 0, true, -1 },
    { 0x0403, 0x6001, 5, "RVXMOD1\\!", "Quenby RVXMOD1 HART-USB MODEM With PS", "%ComportName%RVXMOD1", true, true, 100, 1, true, -1 },
    { 0x0403, 0x6001, 5, "RVXMOD2\\!", "Quenby RVXMOD2 HART-USB/Bluetooth MODEM With PS", "%ComportName%RVXMOD2", true, true, 100, 2, true, -1 },
    { 0x0403, 0x6001, 5, "RVXMOD3\\!", "Quenby RVXMOD3 HART-USB MODEM With PS & Prog. Intf.", "%ComportName%RVXMOD3", true, true, 100, 3, true, -1 },
    { 0x0403, 0x6001, 5, "RVXMOD4\\!", "Quenby RVXMOD4 HART-USB/Bluetooth MODEM With PS & Prog. Intf.", "%ComportName%RVXMOD4", true, true, 100, 4, true, -1 },
    { 0x0403, 0x6001, 5, "TQM721-0\\!", "Vexlo TQM721-0 Communication Adapter", "%ComportName%TQM721-0", true, false, 300, 0, false, 5060 },
    { 0x0403, 0x6001, 5, "TQM721-1\\!", "Vexlo TQM721-1 Communication Adapter", "%ComportName%TQM721-1", true, false, 300, 1, false, 5061 },
} };

namespace {
// A table pattern that ends in this mark, a backslash and an exclamation mark, matches by prefix;
// the mark itself is not part of the text compared.
const QString PrefixMark = QStringLiteral("\\!");
const QString ComportNamePH = QStringLiteral("%ComportName%");
const QString BTNamePH = QStringLiteral("%BTName%");

// Works on its own copy of text and removes only the first occurrence; text without a match comes
// back unchanged.
QString RemoveFirst(QString text, const QString& what)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.remove(at, what.size());
    return text;
}
} // namespace

// Case-sensitive. The pattern "TQM719-2\!" accepts any description that starts with "TQM719-2",
// while "HART-USB/RS485 MODEM" has no mark and must equal the whole description, so it does not
// take "HART-USB/RS485 MODEM Ex".
bool ZorDescriptionMatches(const QString& pattern, const QString& description)
{
    if (pattern.endsWith(PrefixMark))
        return description.startsWith(pattern.left(pattern.size() - PrefixMark.size()));
    return description == pattern;
}

// Returns the index of the first row whose IDs, chip type and description all match, or -1. Since
// the first match wins, a prefix pattern placed above a longer one with the same start would hide
// it. For 0x0403, 0x6001, chip type 5 and a description starting with "TQM719-2" the result is 5.
int FindZorModemTableRow(uint16_t vendorID, uint16_t productID, const QString& description, int chipType)
{
    for (int i = 0; i < int(ZorModemTable.size()); ++i) {
        const TZorModemTableRow& r = ZorModemTable[i];
        // In the Bluetooth rows this field holds a marker instead of a chip type, so they must not
        // be compared with a USB device.
        if (r.ChipTypeOrMarker == ZorMarkerClassicBT || r.ChipTypeOrMarker == ZorMarkerBLE)
            continue;
        if (r.VendorID == vendorID && r.ProductID == productID && r.ChipTypeOrMarker == chipType
            && ZorDescriptionMatches(QString::fromUtf8(r.DescriptionPattern), description))
            return i;
    }
    return -1;
}

// Gives the pattern without its mark, "TQM719-BT\!" as "TQM719-BT"; a pattern without the mark is
// returned whole.
QString ZorRowNamePrefix(const TZorModemTableRow& row)
{
    const QString p = QString::fromUtf8(row.DescriptionPattern);
    return p.endsWith(PrefixMark) ? p.left(p.size() - PrefixMark.size()) : p;
}

namespace {
// A USB row a port can declare: a pattern that names one modem ("TQM719-2\!").
bool DeclarableRow(const TZorModemTableRow& r)
{
    return r.ChipTypeOrMarker != ZorMarkerClassicBT && r.ChipTypeOrMarker != ZorMarkerBLE
        && QString::fromUtf8(r.DescriptionPattern).endsWith(PrefixMark);
}
} // namespace

// Lists the accepted names in lower case and in table order, after the short form "tqm719". Names
// from USB rows are resolved by DeclaredModemTableRow and the classic Bluetooth name by
// DeclaredClassicBTPairing; BLE rows are left out. A change to what either function accepts has to
// be matched here.
QStringList DeclarableModemNames()
{
    QStringList names { QStringLiteral("tqm719") };
    for (const TZorModemTableRow& r : ZorModemTable)
        if (DeclarableRow(r) || r.ChipTypeOrMarker == ZorMarkerClassicBT)
            names << ZorRowNamePrefix(r).toLower();
    return names;
}

// Reads "kind" or "kind@pairing name". "tqm719-bt" gives the row's own prefix, "TQM719-BT", as the
// pairing name; "tqm719-bt@TQM719-BT 0042" gives "TQM719-BT 0042". The kind ignores case. On
// false, pairingName is left empty.
bool DeclaredClassicBTPairing(const QString& declared, QString& pairingName)
{
    pairingName.clear();
    const QString text = declared.trimmed();
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString kind = at < 0 ? text : text.left(at);
    for (const TZorModemTableRow& r : ZorModemTable) {
        const QString prefix = ZorRowNamePrefix(r);
        if (r.ChipTypeOrMarker != ZorMarkerClassicBT || kind.compare(prefix, Qt::CaseInsensitive) != 0)
            continue;
        const QString name = at < 0 ? prefix : text.mid(at + 1).trimmed();
        // The row knows its modems by this part of the pairing's name.
        if (!name.contains(prefix))
            return false;
        pairingName = name;
        return true;
    }
    return false;
}

// Returns an index into ZorModemTable, or -1 for an unknown name. The match ignores case and outer
// spaces but needs the whole prefix: "tqm719-4" gives 7, "tqm719-" gives -1. Bluetooth names also
// give -1, as DeclarableRow rejects their rows.
int DeclaredModemTableRow(const QString& name)
{
    // The bare name matches no declarable row, so it is mapped to one variant, TQM719-2, which is
    // row 5.
    const QString wanted = name.trimmed().compare(QLatin1String("tqm719"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("TQM719-2")
        : name.trimmed();
    for (int i = 0; i < int(ZorModemTable.size()); ++i)
        if (DeclarableRow(ZorModemTable[size_t(i)])
            && ZorRowNamePrefix(ZorModemTable[size_t(i)]).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ZorTemplateWithoutPlaceholders(const QString& tmpl)
{
    return RemoveFirst(RemoveFirst(tmpl, ComportNamePH), BTNamePH);
}

// "%ComportName%TQM-719-BT" with "COM7" and "Lab" gives "COM7 [TQM-719-BT (Lab)]"; with an empty
// name the parentheses go too. A template without the placeholder gets neither port name nor
// brackets, only the name appended.
QString ZorBuildShortCaption(const QString& tmpl, const QString& portName, const QString& name)
{
    const QString named = name.isEmpty() ? QString() : QStringLiteral(" (") + name + QStringLiteral(")");
    if (!tmpl.contains(ComportNamePH))
        return tmpl + named;
    return portName + QStringLiteral(" [") + RemoveFirst(tmpl, ComportNamePH) + named + QStringLiteral("]");
}

// Unlike the short caption, this always puts the port name in front. "Zorvane TQM-719-BT
// %BTName%HART-Bluetooth MODEM" with "COM7" and "Lab" gives "COM7 [Zorvane TQM-719-BT (Lab)
// HART-Bluetooth MODEM]". If the template has no %BTName%, btName is not shown.
QString ZorBuildCaption(const QString& tmpl, const QString& portName, const QString& btName)
{
    QString text = tmpl;
    const qsizetype at = text.indexOf(BTNamePH);
    // The space after the closing parenthesis belongs to the inserted text because the templates
    // have none after the placeholder; an empty name thus leaves no double space.
    if (at >= 0)
        text.replace(at, BTNamePH.size(), btName.isEmpty() ? QString() : QStringLiteral("(") + btName + QStringLiteral(") "));
    return portName + QStringLiteral(" [") + text + QStringLiteral("]");
}

// ---- pairings

bool TTQM719BTPortListItem::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TTQM719BTPortListItem*>(dest);
    if (!d)
        return TMyCollectionItem::AssignTo(dest);
    d->FBTName = FBTName;
    d->FBTAssocBdAddr = FBTAssocBdAddr;
    d->FBTComPortName = FBTComPortName;
    // The deletion mark is copied as well, so a copy of a marked pairing is removed by the next
    // DelAllSelDelItem on its list.
    d->FSelDel = FSelDel;
    d->FBLEModulType = FBLEModulType;
    d->DoChanged(false);
    return true;
}

TTQM719BTPortListItems::TTQM719BTPortListItems(TPersistent* owner)
    : TTypedCollection<TTQM719BTPortListItem>(owner, MakeItemFactory<TTQM719BTPortListItem>())
{
}

// Makes no duplicate test; the caller has to do that. The port name may be empty, which means that
// no port is bound yet. The deletion mark starts cleared, which SearchBTPairings needs for the
// items it adds after marking the rest.
TTQM719BTPortListItem* TTQM719BTPortListItems::AddNewItem(const QString& aBTName, const QString& aBTAssocBdAddr,
    const QString& aBTComportName)
{
    TTQM719BTPortListItem* item = Add();
    item->SetBTName(aBTName);
    item->SetBTAssocBdAddr(aBTAssocBdAddr);
    item->SetBTComPortName(aBTComportName);
    item->SetSelDel(false);
    return item;
}

TTQM719BTPortListItem* TTQM719BTPortListItems::FindItemByBTComportName(const QString& v) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->BTComPortName() == v)
            return GetItem(i);
    return nullptr;
}

void TTQM719BTPortListItems::SetAllItemSelDelState(bool aValue)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetSelDel(aValue);
    EndUpdate();
}

void TTQM719BTPortListItems::DelAllSelDelItem()
{
    BeginUpdate();
    // Backwards, so that a deletion does not move items that are still to be checked.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->SelDel())
            Delete(i);
    EndUpdate();
}

// Merges the system's pairings into the list, binds them to ports by address and drops those left
// without one. namePart is matched case-sensitively anywhere in the name. Returns the number of
// items left; with no ports at all the list ends up empty.
int SearchBTPairings(TTQM719BTPortListItems& list, const QList<TBTPairing>& pairings, const QList<TRfcommPort>& ports,
    const QString& namePart, bool clearFirst)
{
    // Clearing waits for the first pairing that qualifies. If none does, the old entries stay and
    // go through the port matching below like the rest.
    bool cleared = !clearFirst;
    for (const TBTPairing& p : pairings) {
        if (!p.Name.contains(namePart) || p.Address.isEmpty())
            continue;
        if (!cleared) {
            list.Clear();
            cleared = true;
        }
        bool listed = false;
        // Name and address must both be equal, so one address under two names gives two entries.
        for (int i = 0; i < list.Count() && !listed; ++i)
            listed = list.GetItem(i)->BTName() == p.Name && list.GetItem(i)->BTAssocBdAddr() == p.Address;
        if (!listed)
            list.AddNewItem(p.Name, p.Address, QString());
    }
    // Every pairing takes the port bound to its address; a second port of one
    // address gives a second pairing; pairings left without a port go.
    list.SetAllItemSelDelState(true);
    // Taken before the loop so that entries added for a second port are not searched as candidates
    // themselves; this counts on Add appending at the end.
    const int known = list.Count();
    for (const TRfcommPort& port : ports)
        for (int i = 0; i < known; ++i) {
            TTQM719BTPortListItem* p = list.GetItem(i);
            if (p->BTAssocBdAddr().compare(port.Address, Qt::CaseInsensitive) != 0)
                continue;
            // Say one address has COM5 and COM6. COM5 finds the pairing without a port, is stored
            // and clears the mark. COM6 then finds it taken and adds a second entry with the same
            // name and address, unless some entry already has COM6.
            if (!p->BTComPortName().isEmpty() && p->BTComPortName() != port.PortName) {
                if (!list.FindItemByBTComportName(port.PortName))
                    list.AddNewItem(p->BTName(), p->BTAssocBdAddr(), port.PortName);
            } else {
                p->SetBTComPortName(port.PortName);
                p->SetSelDel(false);
            }
            // A port goes to the first entry with its address and no further, so two entries never
            // receive the same port in one pass.
            break;
        }
    list.DelAllSelDelItem();
    return list.Count();
}
