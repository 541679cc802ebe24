/*
 * Manages the parameters that go with an echo map, each entry identified by number and digit. An
 * entry may be bound to a parameter of an outside source, and a value holder may lie over that:
 * Value() asks the holder first, then the bound parameter, then the entry's own field. The
 * parameters object owns the list, listens to the source and looks the bindings up again when the
 * list or the source's items change. SetValue writes to the bound parameter if there is one, and
 * changes of that parameter come back through the entry's link.
 */
#include "tables/EchomapInfoParams.h"

#include "core/TextFormat.h"

#include <algorithm>
#include <utility>
#include "tables/EchoMapItems.h"

// ---------------------------------------------------------------- entry

TEchoMapInfoParamItem::TEchoMapInfoParamItem(TMyCollection* collection)
    : TLinkedTableItem(collection)
{
    TEchoMapInfoParamItem::Init();
    // A change of the bound parameter's value is treated like one of the entry's own: it marks the
    // entry changed and drops an old refusal. The link is a member, so the captured pointer stays
    // good as long as the link exists.
    FParamItemLink.OnValueChanged = [this](TObject*) { DoValueChanged(); };
}

// The own link leaves the bound item's list by itself.
TEchoMapInfoParamItem::~TEchoMapInfoParamItem() = default;

// There is one link per entry, so it must leave the old parameter before it joins the new one. The
// early return keeps it from being registered twice with the same parameter. Binding sends no
// notice from here.
void TEchoMapInfoParamItem::SetParamItem(TEchoMapBoundParam* v)
{
    if (v == FParamItem)
        return;
    if (FParamItem)
        FParamItem->UnRegisterLink(&FParamItemLink);
    FParamItem = v;
    if (v)
        v->RegisterLink(&FParamItemLink);
}

void TEchoMapInfoParamItem::Init()
{
    TLinkedTableItem::Init();
    // All eight bits of the low byte, which SecurityAccessLevel() takes as levels, plus the top
    // two bits.
    FSecurityLevel = 0xC0FF;
    FUsedOn = true;
    FParamItemNID = -1;
    FGroupID = -1;
    FParamValue = -1.0;
}

// A new holder, or none, can change what the getters return, so listeners are told at once.
void TEchoMapInfoParamItem::SetValueHolder(IEchoMapValueHolder* aHolder)
{
    if (aHolder == FValueHolder)
        return;
    FValueHolder = aHolder;
    HeldValueChanged();
}

// False without a holder or when the holder has nothing for this entry; aHeld may then not be
// used.
bool TEchoMapInfoParamItem::HeldValue(TEchoMapHeldValue& aHeld) const
{
    return FValueHolder && FValueHolder->EchoHeldValue(*this, aHeld);
}

// Calls the base versions by name. The entry's own DoValueChanged would set FParamValueChanged and
// clear the refusal, though its own value has not changed.
void TEchoMapInfoParamItem::HeldValueChanged()
{
    TLinkedTableItem::DoValidChanged();
    TLinkedTableItem::DoValueChanged();
}

double TEchoMapInfoParamItem::Value() const
{
    if (TEchoMapHeldValue held; HeldValue(held))
        return held.Value;
    return FParamItem ? FParamItem->Value() : FParamValue;
}

// A held value with unit code 0 brings no unit of its own, so the unit comes from the bound
// parameter or the own field while the number still comes from the holder. ValueUnitCode() follows
// the same test, which keeps text and code together.
QString TEchoMapInfoParamItem::ValueUnit() const
{
    if (TEchoMapHeldValue held; HeldValue(held) && held.UnitCode != 0)
        return held.Unit;
    return FParamItem ? FParamItem->ValueUnit() : FParamValueUnitStr;
}

uint8_t TEchoMapInfoParamItem::ValueUnitCode() const
{
    if (TEchoMapHeldValue held; HeldValue(held) && held.UnitCode != 0)
        return held.UnitCode;
    return FParamItem ? FParamItem->ValueUnitCode() : FParamValueUnitCode;
}

// A held value counts as valid by itself. Otherwise the entry's own flag decides, even when a
// parameter is bound.
bool TEchoMapInfoParamItem::ValueValid() const
{
    TEchoMapHeldValue held;
    return HeldValue(held) || FParamValueValid;
}

bool TEchoMapInfoParamItem::ValueChanged() const
{
    if (TEchoMapHeldValue held; HeldValue(held))
        return held.Changed;
    return FParamItem ? FParamItem->ValueChanged() : FParamValueChanged;
}

bool TEchoMapInfoParamItem::DeviceValueKnown() const
{
    TEchoMapHeldValue held;
    return HeldValue(held) || FDeviceValueKnown;
}

double TEchoMapInfoParamItem::DeviceValue() const
{
    TEchoMapHeldValue held;
    return HeldValue(held) ? held.DeviceValue : FDeviceValue;
}

// A held value is selected exactly while it is changed; the stored selection is not consulted
// until the holder lets go.
bool TEchoMapInfoParamItem::SelectedToDownload() const
{
    TEchoMapHeldValue held;
    return HeldValue(held) ? held.Changed : FSelectedToDownload;
}

// A held value that is unchanged shows no refusal, whatever text the holder has supplied.
QString TEchoMapInfoParamItem::ValueRefusal() const
{
    TEchoMapHeldValue held;
    if (HeldValue(held))
        return held.Changed ? held.Refusal : QString();
    return FValueRefusal;
}

// The result is that of the bound parameter; an unbound entry returns false even when it stores a
// new value. The holder is not involved, so Value() goes on returning a held value after this
// call.
bool TEchoMapInfoParamItem::SetValue(double v)
{
    if (FParamItem)
        return FParamItem->SetValue(v);
    // NaN differs from itself, so a plain comparison would report a change each time NaN is set
    // again.
    if (!SameDoubleOrBothNaN(v, FParamValue)) {
        FParamValue = v;
        DoValueChanged();
    }
    return false;
}

QString TEchoMapInfoParamItem::ValueInStr() const
{
    return FParamItem ? FParamItem->ValueInStr() : FParamValueInStr;
}

// True means that the text went to the bound parameter. Unbound, the text alone is stored and the
// number in FParamValue stays as it was.
bool TEchoMapInfoParamItem::SetValueInStr(const QString& v)
{
    if (FParamItem) {
        FParamItem->SetValueInStr(v);
        return true;
    }
    if (v != FParamValueInStr) {
        FParamValueInStr = v;
        DoValueChanged();
    }
    return false;
}

void TEchoMapInfoParamItem::SetValueValid(bool v)
{
    // A bound entry reports even a repeated flag; an unbound one reports real changes alone.
    if (v == FParamValueValid && !FParamItem)
        return;
    FParamValueValid = v;
    DoValidChanged();
}

void TEchoMapInfoParamItem::DoValueChanged()
{
    // Set before the base call, so that handlers already see the entry as changed.
    FParamValueChanged = true;
    FValueRefusal.clear(); // the refused value is gone
    TLinkedTableItem::DoValueChanged();
}

void TEchoMapInfoParamItem::SelectionChanged()
{
    // The collection may be absent or of another type; then no one is told of the selection.
    if (auto* list = dynamic_cast<TEchoMapInfoParamItems*>(Collection()))
        list->DoSelectedItem(this);
}

void TEchoMapInfoParamItem::SetValueUnit(const QString& v)
{
    if (FParamItem)
        FParamItem->SetValueUnit(v);
    else
        Set(FParamValueUnitStr, v);
}

void TEchoMapInfoParamItem::SetValueUnitCode(uint8_t v)
{
    if (FParamItem)
        FParamItem->SetValueUnitCode(v);
    else
        Set(FParamValueUnitCode, v);
}

void TEchoMapInfoParamItem::SetCaption(const QString& v)
{
    if (FParamItem) {
        FParamItem->SetCaption(v);
        FParamCaption = v; // shown again once unbound
    } else {
        Set(FParamCaption, v);
    }
}

void TEchoMapInfoParamItem::EndUpdateFromDevice()
{
    EndUpdate();
    // After the outermost bracket: its end reports the new value, which marks the item changed.
    if (!UpdateInProgress())
        SetValueChanged(false);
    // The number is stored even when invalid, but DeviceValueKnown() then stays false unless a
    // holder has a value.
    FDeviceValueKnown = FParamValueValid;
    FDeviceValue = FParamItem ? FParamItem->Value() : FParamValue; // its own, not a holder's
}

void TEchoMapInfoParamItem::SetValueChanged(bool v)
{
    if (FParamItem) {
        FParamItem->SetValueChangedState(v);
        // ValueChanged() reads the parameter while bound; the copy here gives the same answer
        // after unbinding.
        FParamValueChanged = v;
    } else {
        Set(FParamValueChanged, v);
    }
}

void TEchoMapInfoParamItem::SetSecurityLevel(uint16_t v)
{
    // FParamItem is used right after the test, so WritesSecurityThrough() may be true only while a
    // parameter is bound. With write-through, an entry at 0xC0FF over a parameter at 0x80FF still
    // passes 0xC0FF on, although its own word does not change.
    const bool through = WritesSecurityThrough() && FParamItem->SecurityLevel() != v;
    if (v == FSecurityLevel && !through)
        return;
    FSecurityLevel = v;
    if (through)
        FParamItem->SetSecurityLevel(v);
    DoChanged(false);
}

// Builds the set from the entry's own word, not the bound parameter's: the low byte is taken as it
// is, and the two access bits become members of the set.
TParamAccessLevels TEchoMapInfoParamItem::SecurityAccessLevel() const
{
    TParamAccessLevels set = FSecurityLevel & 0x00FF;
    if (FSecurityLevel & securityword::kWriteAccess)
        set |= AccessLevelBit(paLev_AllUserWriteAccess);
    if (FSecurityLevel & securityword::kReadAccess)
        set |= AccessLevelBit(paLev_AllUserReadAccess);
    return set;
}

void TEchoMapInfoParamItem::SetSecurityAccessLevel(TParamAccessLevels v)
{
    if (v == SecurityAccessLevel())
        return;
    // Keeps bits 8 to 13, which the set cannot express, and replaces the rest. From 0xC0FF, a set
    // of 0x0003 without the two access members gives 0x0003; access bits return just through the
    // lines below.
    uint16_t word = (FSecurityLevel & 0x3F00) | (v & 0x00FF);
    if (v & AccessLevelBit(paLev_AllUserWriteAccess))
        word |= securityword::kWriteAccess;
    if (v & AccessLevelBit(paLev_AllUserReadAccess))
        word |= securityword::kReadAccess;
    FSecurityLevel = word;
    if (WritesSecurityThrough())
        FParamItem->SetSecurityLevel(word);
    DoChanged(false);
}

// While the entry shares the parameter's security, the parameter answers, in line with
// SecurityLevel().
bool TEchoMapInfoParamItem::IsReadOnly() const
{
    if (FParamItem && !FUseSecurityLevelSeparetFromParamItem)
        return FParamItem->IsReadOnly();
    return IsReadAccess() && !IsWriteAccess();
}

bool TEchoMapInfoParamItem::IsWriteOnly() const
{
    return !IsReadAccess() && IsWriteAccess();
}

// Each takes the other access bit along, so that the test holds afterwards:
// read-only drops write access, leaving read-only restores it, and alike.
void TEchoMapInfoParamItem::SetReadOnly(bool aReadOnly)
{
    if (aReadOnly == IsReadOnly())
        return;
    // Starts from the word in effect, which may be the bound parameter's, so that its level bits
    // carry over into the new word.
    const uint16_t word = SecurityLevel();
    SetSecurityLevel(aReadOnly ? uint16_t((word | securityword::kReadAccess) & ~securityword::kWriteAccess)
                               : uint16_t(word | securityword::kWriteAccess));
}

void TEchoMapInfoParamItem::SetWriteOnly(bool aWriteOnly)
{
    if (aWriteOnly == IsWriteOnly())
        return;
    const uint16_t word = SecurityLevel();
    SetSecurityLevel(aWriteOnly ? uint16_t((word | securityword::kWriteAccess) & ~securityword::kReadAccess)
                                : uint16_t(word | securityword::kReadAccess));
}

// The parameters object is reached through the list's owner. An entry outside such a list keeps
// the binding it has.
void TEchoMapInfoParamItem::ReBind()
{
    auto* list = dynamic_cast<TEchoMapInfoParamItems*>(Collection());
    if (TEchoMapInfoParameters* owner = list ? list->Parameters() : nullptr)
        owner->ReBind(this);
}

void TEchoMapInfoParamItem::SetItemNumberID(int32_t v)
{
    if (v == FParamItemNID)
        return;
    FParamItemNID = v;
    // Number and digit together form the key for the lookup, so a change of either rebinds. This
    // comes before the notice, so that handlers already meet the new parameter.
    ReBind();
    DoChanged(false);
}

void TEchoMapInfoParamItem::SetItemDigit(TParamDigitSType v)
{
    if (v == FParamItemDigit)
        return;
    FParamItemDigit = v;
    ReBind();
    DoChanged(false);
}

// The word in effect: the bound parameter's, unless the entry is set to keep its own.
uint16_t TEchoMapInfoParamItem::SecurityLevel() const
{
    return FParamItem && !FUseSecurityLevelSeparetFromParamItem ? FParamItem->SecurityLevel() : FSecurityLevel;
}

bool TEchoMapInfoParamItem::HasAccess(uint16_t aUserLevel, uint16_t bits) const
{
    const uint16_t word = SecurityLevel();
    // With the low 14 bits clear the word restricts no one, so 0xC000 grants access to all users.
    // Otherwise word, user and requested bits must share a bit: 0xC0FF with user 0x8001 and bits
    // 0x8000 leaves 0x8000, so access is given, while the word 0x40FF leaves 0 and refuses it.
    if ((word & 0x3FFF) == 0)
        return true;
    return (word & aUserLevel & bits) != 0;
}

QString TEchoMapInfoParamItem::ShortName() const
{
    if (FParamItemNID < 0)
        return QString();
    // The letter is counted from pdst_DigitA, which has to be 1: number 12 with the second digit
    // gives 'A' + 2 - 1, thus "P12_B".
    if (FParamItemDigit >= pdst_DigitA && FParamItemDigit <= pdst_DigitD)
        return Format(QStringLiteral("P%0.2d_%s"), { FParamItemNID, QString(QChar('A' + FParamItemDigit - 1)) });
    return Format(QStringLiteral("P%0.2d"), { FParamItemNID });
}

// Number 29 with the caption "Treshold" gives "P29_Treshold", and without a caption "P29". Unlike
// ShortName(), it does not leave out negative numbers or show the digit.
QString TEchoMapInfoParamItem::GetDisplayName() const
{
    const QString caption = Caption();
    if (!caption.isEmpty())
        return Format(QStringLiteral("P%0.2d_%s"), { FParamItemNID, caption });
    return Format(QStringLiteral("P%0.2d"), { FParamItemNID });
}

bool TEchoMapInfoParamItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TEchoMapInfoParamItem*>(dest)) {
        // The word in effect is copied, so the target keeps the access that applied here even if
        // it finds no parameter to bind. Value, text and units are the entry's own fields instead,
        // not what a holder or bound parameter shows. The holder, the changed mark and the refusal
        // are not passed on.
        d->FSecurityLevel = SecurityLevel();
        d->FUseSecurityLevelSeparetFromParamItem = FUseSecurityLevelSeparetFromParamItem;
        d->FWriteSecurityLevelValueToParamItemEnabled = FWriteSecurityLevelValueToParamItemEnabled;
        d->FUsedOn = FUsedOn;
        d->FChecked = FChecked;
        d->FUplDwlChecked = FUplDwlChecked;
        d->FSelected = FSelected;
        d->FParamItemNID = FParamItemNID;
        d->FParamItemDigit = FParamItemDigit;
        d->FGroupID = FGroupID;
        d->FParamValue = FParamValue;
        d->FParamValueInStr = FParamValueInStr;
        d->FParamValueUnitStr = FParamValueUnitStr;
        d->FParamValueUnitCode = FParamValueUnitCode;
        d->FParamCaption = FParamCaption;
        d->FParamValueValid = FParamValueValid;
        d->FDeviceValueKnown = FDeviceValueKnown;
        d->FDeviceValue = FDeviceValue;
        d->FSelectedToDownload = FSelectedToDownload;
        // The target binds within its own parameter model, never to ours.
        d->ReBind();
    }
    return TLinkedTableItem::AssignTo(dest);
}

// ---------------------------------------------------------------- list

TEchoMapInfoParamItems::TEchoMapInfoParamItems(TPersistent* owner)
    : TLinkedTableItems(owner)
{
}

// Null when the list is owned by something else; its entries are then not bound by lookup.
TEchoMapInfoParameters* TEchoMapInfoParamItems::Parameters() const
{
    return dynamic_cast<TEchoMapInfoParameters*>(GetOwner());
}

// Two entries are duplicates when number and digit both match, so the digits of one number can
// stand side by side. dupAccept skips the search, dupError reports through Error, and otherwise
// the new entry is refused quietly.
bool TEchoMapInfoParamItems::Admits(int32_t nid, TParamDigitSType digit) const
{
    if (FDuplicates == dupAccept || Count() == 0 || !FindItemByParamNumberIDAndDigitType(nid, digit))
        return true;
    if (FDuplicates == dupError)
        Error(QStringLiteral("List does not allow duplicates item ($0%x)"), 0);
    return false;
}

// Returns nullptr when the duplicate rule refuses the entry, so callers must test the result
// unless the list accepts duplicates.
TEchoMapInfoParamItem* TEchoMapInfoParamItems::AddNew(int32_t aParamItemNumberID, TParamDigitSType aParamItemDigit,
                                                      uint16_t aSecurityLevel, int32_t aGroupID, const QString& aCaption,
                                                      TEchoMapBoundParam* aParamItem, bool aUsedOn)
{
    if (!Admits(aParamItemNumberID, aParamItemDigit))
        return nullptr;
    TEchoMapInfoParamItem* item = Add();
    item->BeginUpdate();
    item->SetUsedOn(aUsedOn);
    item->SetItemNumberID(aParamItemNumberID);
    item->SetItemDigit(aParamItemDigit);
    item->SetGroupID(aGroupID);
    // Comes after number and digit, whose setters look the binding up again and would replace the
    // given parameter. It comes before the caption, which thereby also reaches the bound
    // parameter.
    if (aParamItem)
        item->SetParamItem(aParamItem);
    item->SetValueOkValidProp(true);
    item->SetCaption(aCaption);
    item->SetSecurityLevel(aSecurityLevel);
    item->EndUpdate();
    return item;
}

TEchoMapInfoParamItem* TEchoMapInfoParamItems::InsertNew(int aIndex, int32_t aParamItemNumberID, uint16_t aSecurityLevel,
                                                         int32_t aGroupID, const QString& aCaption,
                                                         TEchoMapBoundParam* aParamItem, bool aUsedOn,
                                                         TParamDigitSType aParamItemDigit)
{
    if (!Admits(aParamItemNumberID, aParamItemDigit))
        return nullptr;
    // An index out of range is moved to the nearest end: with 13 entries, -5 inserts at the front
    // and 99 appends at 13.
    TEchoMapInfoParamItem* item = Insert(std::clamp(aIndex, 0, Count()));
    item->BeginUpdate();
    item->SetUsedOn(aUsedOn);
    item->SetItemNumberID(aParamItemNumberID);
    item->SetItemDigit(aParamItemDigit);
    if (aParamItem)
        item->SetParamItem(aParamItem);
    item->SetGroupID(aGroupID);
    item->SetValueOkValidProp(true);
    item->SetCaption(aCaption);
    item->SetSecurityLevel(aSecurityLevel);
    item->EndUpdate();
    return item;
}

// The check comes before Add, so a refused entry leaves no empty one behind.
bool TEchoMapInfoParamItems::AddFromOtherItem(const TEchoMapInfoParamItem* aOtherItem)
{
    if (!aOtherItem || !Admits(aOtherItem->ItemNumberID(), aOtherItem->ItemDigit()))
        return false;
    return Add()->Assign(aOtherItem);
}

void TEchoMapInfoParamItems::DelAllItems()
{
    BeginUpdate();
    Clear();
    EndUpdate();
}

void TEchoMapInfoParamItems::DelAllSelectedItems()
{
    BeginUpdate();
    // Runs from the back, as a deletion moves later entries down: after deleting index 2 the old
    // entry 3 stands there, and a forward loop would pass over it.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->Selected())
            Delete(i);
    EndUpdate();
}

// The result tells whether an entry was found, not whether its state changed.
bool TEchoMapInfoParamItems::SetUsedOnState(int32_t aParamItemNumberID, bool aUsedOn)
{
    TEchoMapInfoParamItem* item = FindItemByParamNumberID(aParamItemNumberID);
    if (item)
        item->SetUsedOn(aUsedOn);
    return item;
}

bool TEchoMapInfoParamItems::SetAndChangeCaptionValue(int32_t aParamItemNumberID, const QString& aCaptionValue)
{
    TEchoMapInfoParamItem* item = FindItemByParamNumberID(aParamItemNumberID);
    if (item)
        item->SetCaption(aCaptionValue);
    return item;
}

void TEchoMapInfoParamItems::DoSelectedItem(TEchoMapInfoParamItem* item)
{
    NotifyLinksThenOwn(FEventLinks, &TEchoMapInfoParamItemsEventLink::OnItemSelected, OnItemSelected, this, item);
}

// Ignores the digit: where several entries share a number, the first in list order is found, and
// the calls that rely on this reach that one alone.
TEchoMapInfoParamItem* TEchoMapInfoParamItems::FindItemByParamNumberID(int32_t aParamNumberID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ItemNumberID() == aParamNumberID)
            return GetItem(i);
    return nullptr;
}

TEchoMapInfoParamItem* TEchoMapInfoParamItems::FindItemByParamNumberIDAndDigitType(int32_t aParamNumberID,
                                                                                  TParamDigitSType aParamDigit) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ItemNumberID() == aParamNumberID && GetItem(i)->ItemDigit() == aParamDigit)
            return GetItem(i);
    return nullptr;
}

bool TEchoMapInfoParamItems::SetValueTo(int32_t aParamNumberID, double aValue)
{
    TEchoMapInfoParamItem* item = FindItemByParamNumberID(aParamNumberID);
    if (!item)
        return false;
    // The bracket gathers the notices of the change. True means that the entry was found; what
    // SetValue returned is not passed on.
    item->BeginUpdate();
    item->SetValue(aValue);
    item->EndUpdate();
    return true;
}

bool TEchoMapInfoParamItems::SetValueTo(int32_t aParamNumberID, const QString& aValue)
{
    TEchoMapInfoParamItem* item = FindItemByParamNumberID(aParamNumberID);
    if (!item)
        return false;
    item->BeginUpdate();
    item->SetValueInStr(aValue);
    item->EndUpdate();
    return true;
}

void TEchoMapInfoParamItems::SetAllUsedOnState(bool aAllUsedOn)
{
    // Goes over all entries and not just the used ones, or those switched off could not be
    // switched on again.
    ForEachItem([&](TEchoMapInfoParamItem* p) { p->SetUsedOn(aAllUsedOn); });
}

int TEchoMapInfoParamItems::GetUsedOnItemCount() const
{
    return CountUsed([](const TEchoMapInfoParamItem*) { return true; });
}

int TEchoMapInfoParamItems::GetCheckedItemCount() const
{
    return CountUsed([](const TEchoMapInfoParamItem* p) { return p->Checked(); });
}

int TEchoMapInfoParamItems::GetDwnlUplCheckedItemCount() const
{
    return CountUsed([](const TEchoMapInfoParamItem* p) { return p->UplDwnChecked(); });
}

int TEchoMapInfoParamItems::GetSelectedToDownloadItemCount() const
{
    return CountUsed([](const TEchoMapInfoParamItem* p) { return p->SelectedToDownload(); });
}

void TEchoMapInfoParamItems::CheckedAll(int32_t aGroupID)
{
    // Entries outside the group are unchecked, not left alone. With the default list, group 2
    // checks 70 to 75 and unchecks 4, 5, 6, 10, 11 and 29; -1 checks all used entries.
    ForUsed([&](TEchoMapInfoParamItem* p) { p->SetChecked(aGroupID == -1 || p->GroupID() == aGroupID); });
}

void TEchoMapInfoParamItems::UnCheckedAll()
{
    ForUsed([](TEchoMapInfoParamItem* p) { p->SetChecked(false); });
}

void TEchoMapInfoParamItems::CheckedInvert()
{
    ForUsed([](TEchoMapInfoParamItem* p) { p->SetChecked(!p->Checked()); });
}

void TEchoMapInfoParamItems::DwnlUplCheckedAll(int32_t aGroupID)
{
    // As with CheckedAll, choosing a group also clears the mark on used entries of other groups.
    ForUsed([&](TEchoMapInfoParamItem* p) { p->SetUplDwnChecked(aGroupID == -1 || p->GroupID() == aGroupID); });
}

void TEchoMapInfoParamItems::DwnlUplUnCheckedAll()
{
    ForUsed([](TEchoMapInfoParamItem* p) { p->SetUplDwnChecked(false); });
}

void TEchoMapInfoParamItems::DwnlUplCheckedInvert()
{
    ForUsed([](TEchoMapInfoParamItem* p) { p->SetUplDwnChecked(!p->UplDwnChecked()); });
}

void TEchoMapInfoParamItems::SetAllSelectedToDownloadStateTo(int32_t aGroupID, bool aNewSelectedToDownloadState)
{
    ForUsed([&](TEchoMapInfoParamItem* p) {
        // Here entries of other groups keep their state, so groups can be selected one after
        // another.
        if (aGroupID == -1 || p->GroupID() == aGroupID)
            p->SetSelectedToDownload(aNewSelectedToDownloadState);
    });
}

void TEchoMapInfoParamItems::SetValueValidStateAll(int32_t aGroupID, bool aValidState)
{
    ForUsed([&](TEchoMapInfoParamItem* p) {
        // Other groups keep their flag, as with the download selection.
        if (aGroupID == -1 || p->GroupID() == aGroupID)
            p->SetValueValid(aValidState);
    });
}

bool TEchoMapInfoParamItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TEchoMapInfoParamItems*>(Source);
    if (!src)
        return TLinkedTableItems::Assign(Source);
    if (src == this)
        return true;
    BeginUpdate();
    Clear();
    FEnabled = src->FEnabled;
    // Taken over before the entries are added, since Admits reads it: a source that accepts
    // duplicates would otherwise lose them under this list's old rule.
    FDuplicates = src->FDuplicates;
    for (int i = 0; i < src->Count(); ++i)
        AddFromOtherItem(src->GetItem(i));
    EndUpdate();
    return true;
}

// ---------------------------------------------------------------- parameters object

namespace {

// One row of the default list; "used" is the initial UsedOn state.
struct TDefaultEntry {
    int number;
    const char* caption;
    int group;
    bool used;
};
// The order here is the order of the entries in a new list. Number 31 is present but switched off,
// so counts and group calls for used entries pass over it.
constexpr TDefaultEntry kDefaultEntries[] = {
    { 4, "Max. distance", 1, true }, { 5, "Dead zone", 1, true }, { 6, "Far block", 1, true },
    { 10, "4mA value", 1, true }, { 11, "20mA value", 1, true }, { 29, "Treshold", 1, true },
    { 70, "Echo count", 2, true }, { 71, "Measured window", 2, true }, { 72, "Echo ampl. in window", 2, true },
    { 73, "Echo position in window", 2, true }, { 74, "SNR", 2, true }, { 75, "Block value", 2, true },
    { 31, "Sound velocity at 20 degC", 1, false },
};

} // namespace

TEchoMapInfoParameters::TEchoMapInfoParameters(QObject* owner)
    : TMyComponent(owner)
    , FEchoMapInfoParamItems(std::make_unique<TEchoMapInfoParamItems>(this))
{
    setObjectName(QStringLiteral("EchoInfoParameters"));
    FActualUserSecurityLevel = UserTypeAccessLevelToSecurityLevel(uALev_NUser);
    // The list is filled before OnChanged is connected, so building the defaults does not count as
    // a change.
    for (const TDefaultEntry& e : kDefaultEntries)
        FEchoMapInfoParamItems->AddNew(e.number, pdst_NotSegmented, 0xC0FF, e.group, QString::fromUtf8(e.caption),
                                       nullptr, e.used);
    FEchoMapInfoParamItems->OnChanged = [this](TObject*) { ListChanged(); };
    FSourceListener.OnItemsChanged = [this] { ReBindAll(); };
    // The source forgets us before it calls this.
    FSourceListener.OnDestroyed = [this] {
        // Cleared directly, because SetParameterHolder would call RemoveListener on a source that
        // is being destroyed. With no source, ReBindAll then unbinds the entries, which fall back
        // on their own fields.
        FParameterHolder = nullptr;
        ReBindAll();
    };
}

TEchoMapInfoParameters::~TEchoMapInfoParameters()
{
    // Disconnected first, so that no list notice reaches an object under destruction. Dropping the
    // source then removes the listener, a member here that the source must not call later.
    FEchoMapInfoParamItems->OnChanged = nullptr;
    SetParameterHolder(nullptr);
}

// Copies the entries into the own list; the list object itself is not exchanged.
void TEchoMapInfoParameters::SetEchoMapInfoParameters(const TEchoMapInfoParamItems* v)
{
    if (v && v != FEchoMapInfoParamItems.get())
        FEchoMapInfoParamItems->Assign(v);
}

void TEchoMapInfoParameters::SetEntry(int position, const TEchoMapInfoParamItem* value)
{
    TEchoMapInfoParamItem* entry = Entry(position);
    if (entry && value && entry != value)
        entry->Assign(value);
}

// The source is referred to, not owned. The listener moves from the old source to the new one
// before the entries are bound again, and null unbinds them.
void TEchoMapInfoParameters::SetParameterHolder(TEchoMapParamSource* value)
{
    if (value == FParameterHolder)
        return;
    if (FParameterHolder)
        FParameterHolder->RemoveListener(&FSourceListener);
    FParameterHolder = value;
    if (value)
        value->AddListener(&FSourceListener);
    ReBindAll();
}

// A source without a match for number and digit should give null here, which unbinds the entry.
void TEchoMapInfoParameters::ReBind(TEchoMapInfoParamItem* item)
{
    item->SetParamItem(FParameterHolder ? FParameterHolder->GetItemByParamNumberIDAndParamDigitSType(
                                              item->ItemNumberID(), item->ItemDigit())
                                        : nullptr);
}

void TEchoMapInfoParameters::ReBindAll()
{
    for (int i = 0; i < FEchoMapInfoParamItems->Count(); ++i)
        ReBind(FEchoMapInfoParamItems->GetItem(i));
}

void TEchoMapInfoParameters::ListChanged()
{
    // Entries may be new or have other numbers now. Those whose parameter is unchanged leave
    // SetParamItem at once, so repeated calls do little.
    ReBindAll();
    FParamInfoChanged = true;
    FBracket.MarkChanged();
    // In an open bracket the change is just marked, and EndUpdate takes care of the notice.
    if (!FBracket.InProgress())
        CallNotify(OnChanged, this);
}

void TEchoMapInfoParameters::BeginUpdate()
{
    FBracket.Open([this] { FParamInfoChanged = false; });
}

void TEchoMapInfoParameters::EndUpdate()
{
    FBracket.Close([this] { CallNotify(OnChanged, this); }, [this] { FParamInfoChanged = false; });
}

void TEchoMapInfoParameters::SetActualUserTypeAccessLevel(TUserTypeAccessLevel v)
{
    if (v == FActualUserTypeAccessLevel)
        return;
    FActualUserTypeAccessLevel = v;
    // For uALev_Special the previous word stays in force until SetActualUserSecurityLevel replaces
    // it.
    if (v != uALev_Special)
        FActualUserSecurityLevel = UserTypeAccessLevelToSecurityLevel(v);
    UserSecurityLevelChanged();
}

void TEchoMapInfoParameters::SetActualUserSecurityLevel(uint16_t v)
{
    // The word can be set freely for uALev_Special alone; for other user types it follows from the
    // type, and the call has no effect.
    if (FActualUserTypeAccessLevel != uALev_Special || v == FActualUserSecurityLevel)
        return;
    FActualUserSecurityLevel = v;
    UserSecurityLevelChanged();
}

void TEchoMapInfoParameters::SetCheckOnUserSecurityLevel(bool v)
{
    if (v == FCheckOnUserSecurityLevel)
        return;
    FCheckOnUserSecurityLevel = v;
    UserSecurityLevelChanged();
}

void TEchoMapInfoParameters::UserSecurityLevelChanged()
{
    // Links registered with the list hear of it first, then this object's own handler.
    FEchoMapInfoParamItems->EventLinks().Notify(&TEchoMapInfoParamItemsEventLink::OnUserSecurityLevelChanged,
                                                FEchoMapInfoParamItems.get());
    CallNotify(OnUserSecurityLevelChanged, this);
}

bool TEchoMapInfoParameters::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TEchoMapInfoParameters*>(Source);
    if (!src)
        return TMyComponent::Assign(Source);
    if (src == this)
        return true;
    BeginUpdate();
    // Both objects then share one source, each with its own listener. Set before the list is
    // copied, so that the new entries are bound to it as they arrive.
    SetParameterHolder(src->FParameterHolder);
    FEchoMapInfoParamItems->Assign(src->FEchoMapInfoParamItems.get());
    EndUpdate();
    return true;
}

// ---------------------------------------------------------------- source

void TEchoMapParamSource::AddListener(TListener* aListener)
{
    // A listener is entered once, so it gets one call per notice however often it was added.
    if (aListener && std::find(FListeners.begin(), FListeners.end(), aListener) == FListeners.end())
        FListeners.push_back(aListener);
}

void TEchoMapParamSource::RemoveListener(TListener* aListener)
{
    std::erase(FListeners, aListener);
}

void TEchoMapParamSource::NotifyItemsChanged()
{
    // A copy: a listener may leave (or another join) during the notice.
    const std::vector<TListener*> listeners = FListeners;
    // An earlier handler may have removed, or even destroyed, a later listener. Its pointer is
    // therefore looked up in the live list before it is used; one that joined meanwhile waits for
    // the next notice.
    for (TListener* l : listeners)
        if (std::find(FListeners.begin(), FListeners.end(), l) != FListeners.end() && l->OnItemsChanged)
            l->OnItemsChanged();
}

// Has to run while the source's parameters still exist, because the entries that unbind now
// unregister their links from them.
void TEchoMapParamSource::NotifyDestroyed()
{
    // The list is emptied before the calls, so a handler that removes its listener does not
    // disturb the loop.
    const std::vector<TListener*> listeners = std::exchange(FListeners, {});
    for (TListener* l : listeners)
        if (l->OnDestroyed)
            l->OnDestroyed();
}
