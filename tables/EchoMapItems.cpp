/*
 * Builds, links and copies echo maps: lists of samples with a window description and an optional
 * sibling map. Loaded and copied samples are written field by field into the new item and reported
 * once, after the last field. A change of the window or the sibling is reported as a change of the
 * whole map. Sibling references are recorded on both sides, so a destroyed map can clear the
 * pointers that lead to it.
 */
#include "tables/EchoMapItems.h"

#include <algorithm>

// ---------------------------------------------------------------- sample

TEchoMapItem::TEchoMapItem(TMyCollection* collection)
    : TBaseEchoMapItem(collection)
{
    // Named with its class because a constructor does not dispatch to a further derived Init; the
    // base constructor could not reach this one either.
    TEchoMapItem::Init();
}

void TEchoMapItem::Init()
{
    TBaseEchoMapItem::Init();
    FNegativ = false;
}

void TEchoMapItem::SetNegativ(bool value)
{
    if (value == FNegativ)
        return;
    FNegativ = value;
    DoChanged(false);
}

bool TEchoMapItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TEchoMapItem*>(dest)) {
        CopySampleTo(d);
        d->FNegativ = FNegativ;
    }
    // Runs for every destination, and its answer is the result; a destination of another type just
    // misses the sample fields above.
    return TBaseEchoMapItem::AssignTo(dest);
}

// ---------------------------------------------------------------- window info

void TEchoMapWinInfo::ReportChanged()
{
    // Marked in either case: outside a bracket the notice follows at once, inside one the mark
    // stays for EndUpdate to act on.
    FBracket.MarkChanged();
    if (!FBracket.InProgress())
        CallNotify(OnChanged, this);
}

void TEchoMapWinInfo::EndUpdate()
{
    FBracket.Close([this] { CallNotify(OnChanged, this); }, [] {});
}

bool TEchoMapWinInfo::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TEchoMapWinInfo*>(dest);
    if (!d)
        return false;
    d->FUplDwlChecked = FUplDwlChecked;
    d->FValueOkValid = FValueOkValid;
    d->FWinStartPozIndex = FWinStartPozIndex;
    d->FWinWidthItemCount = FWinWidthItemCount;
    d->FWinStartPozDist = FWinStartPozDist;
    d->FWinWidthInDist = FWinWidthInDist;
    d->FDistUnitCode = FDistUnitCode;
    d->FWinHeightValue = FWinHeightValue;
    d->FWinHeightUnitCode = FWinHeightUnitCode;
    // The nine fields are written directly and reported once, so a handler sees a complete window.
    // The report goes out even when nothing differed, and it waits if the destination has an open
    // bracket.
    d->ReportChanged();
    return true;
}

// ---------------------------------------------------------------- map

template class TSampleMapItems<TEchoMapItem, TEchoMapItemsEventLinks, TEchoMapItemsFGSettings>;

TEchoMapItems::TEchoMapItems(TPersistent* owner)
    : TEchoMapItemsBase(owner)
    , FEchoMapWinInfo(std::make_unique<TEchoMapWinInfo>(this))
{
    FEchoMapWinInfo->OnChanged = [this](TObject*) { Update(nullptr); };
}

TEchoMapItems::~TEchoMapItems()
{
    // Leaves the sibling's list first, then clears the pointer in each map that refers to this
    // one; those maps get no notice. The window info outlives this body, so its handler, which
    // captures this, is removed last.
    ReferenceSibling(nullptr);
    for (TEchoMapItems* referrer : FReferencedBy)
        referrer->FSiblingEchoMapItems = nullptr;
    FEchoMapWinInfo->OnChanged = nullptr;
}

// Keeps both sides equal: a map stands in FReferencedBy of exactly the map it points to. If A
// moves from B to C, A is erased from B's list and added to C's. It sends no notice, so the
// destructor can use it too.
void TEchoMapItems::ReferenceSibling(TEchoMapItems* value)
{
    if (FSiblingEchoMapItems)
        std::erase(FSiblingEchoMapItems->FReferencedBy, this);
    FSiblingEchoMapItems = value;
    if (value)
        value->FReferencedBy.push_back(this);
}

void TEchoMapItems::SetSiblingEchoMapItems(TEchoMapItems* value)
{
    if (value == FSiblingEchoMapItems)
        return;
    ReferenceSibling(value);
    Update(nullptr);
}

void TEchoMapItems::SetEchoMapWinInfo(const TEchoMapWinInfo* value)
{
    // Copies the contents and keeps the owned object, so the OnChanged handler set in the
    // constructor stays in place.
    if (value && value != FEchoMapWinInfo.get())
        FEchoMapWinInfo->Assign(value);
}

TEchoMapItem* TEchoMapItems::AddNewItem(double aDistValue, const QString& aDistValueUnitStr,
                                        uint8_t aDistValueUnitCode, double aAmplValue,
                                        const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                        uint16_t aADValue)
{
    return FillSample(Add(), aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue, aAmplValueUnitStr,
                      aAmplValueUnitCode, aADValue);
}

TEchoMapItem* TEchoMapItems::AddNewItem(uint16_t aADValue, double aDistValue, double aAmplValue)
{
    // Uses the stored units, not the getters, so the first sample is not consulted. The AD value
    // comes first here but last in the call.
    return AddNewItem(aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue, FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aADValue);
}

TEchoMapItem* TEchoMapItems::AddLoadedItem(uint16_t aADValue, double aDistValue, bool aDistValueValid,
                                           double aAmplValue, bool aNegativ)
{
    return AddLoadedItem(aADValue, aDistValue, aDistValueValid, aAmplValue, aNegativ, NowDateTime());
}

TEchoMapItem* TEchoMapItems::AddLoadedItem(uint16_t aADValue, double aDistValue, bool aDistValueValid,
                                           double aAmplValue, bool aNegativ, TDateTime aLoadedAt)
{
    // What Add and the setters leave, without a bracket and notice per field.
    TEchoMapItem* item = TTypedCollection::Add();
    if (!item)
        return nullptr;
    item->FAutoUnitStrByUnitCodeOn = FAutoUnitByUnitCodeOn;
    item->FADValue = aADValue;
    item->FDistValue = aDistValue;
    item->FDistValueValid = aDistValueValid;
    item->FAmplValue = aAmplValue;
    item->FNegativ = aNegativ;
    item->FDistValueUnitCode = FUnits.StoredDistCode();
    item->FAmplValueUnitCode = FUnits.StoredAmplCode();
    // In automatic mode the texts are left alone, since they follow the codes.
    if (!FAutoUnitByUnitCodeOn) {
        item->FDistValueUnitStr = FUnits.StoredDistStr();
        item->FAmplValueUnitStr = FUnits.StoredAmplStr();
    }
    item->SetLastChangedTime(aLoadedAt);
    item->SetLastValueChangedTime(aLoadedAt);
    Update(item);
    return item;
}

// Units, validity and the time of the last value change come from the source sample, while the
// time of the last change is aNow: copying is a change of the sample but not a new value. The
// automatic mode is this map's own. aOther must not be null.
void TEchoMapItems::AppendCopyOf(const TEchoMapItem* aOther, TDateTime aNow)
{
    TEchoMapItem* item = TTypedCollection::Add();
    if (!item)
        return;
    item->FAutoUnitStrByUnitCodeOn = FAutoUnitByUnitCodeOn;
    item->FADValue = aOther->FADValue;
    item->FValueOkValid = aOther->FValueOkValid;
    item->FAmplValue = aOther->FAmplValue;
    item->FAmplValueUnitStr = aOther->FAmplValueUnitStr;
    item->FAmplValueUnitCode = aOther->FAmplValueUnitCode;
    item->FDistValue = aOther->FDistValue;
    item->FDistValueValid = aOther->FDistValueValid;
    item->FDistValueUnitStr = aOther->FDistValueUnitStr;
    item->FDistValueUnitCode = aOther->FDistValueUnitCode;
    item->FNegativ = aOther->FNegativ;
    item->SetLastValueChangedTime(aOther->LastValueChangedTime());
    item->SetLastChangedTime(aNow);
    Update(item);
}

void TEchoMapItems::AddCopiesOf(const TEchoMapItems* aOther)
{
    // Appending a map to itself would never end, because the loop asks for Count on each pass and
    // each pass adds a sample.
    if (!aOther || aOther == this)
        return;
    const TDateTime now = NowDateTime();
    InBracket([&] {
        for (int i = 0; i < aOther->Count(); ++i)
            AppendCopyOf(aOther->GetItem(i), now);
    });
}

// What AppendCopyOf leaves on each sample, without making and freeing one.
void TEchoMapItems::TakeSamplesOf(TEchoMapItems* aOther)
{
    const TDateTime now = NowDateTime();
    // The values travel with the moved samples, so just the mode and the change time need setting.
    // The source gives its samples up.
    TakeItemsFrom(*aOther, [&](TMyCollectionItem* taken) {
        auto* item = static_cast<TEchoMapItem*>(taken);
        item->FAutoUnitStrByUnitCodeOn = FAutoUnitByUnitCodeOn;
        item->SetLastChangedTime(now);
        Update(item);
    });
}

TEchoMapItem* TEchoMapItems::InsertNewItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                           uint8_t aDistValueUnitCode, double aAmplValue,
                                           const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                           uint16_t aADValue)
{
    return FillSample(Insert(aIndex), aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue,
                      aAmplValueUnitStr, aAmplValueUnitCode, aADValue);
}

bool TEchoMapItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TEchoMapItems*>(Source);
    if (!src)
        return TTypedCollection::Assign(Source);
    // Clear below would otherwise wipe the samples before they could be copied.
    if (src == this)
        return true;
    // The settings come before the samples, because each sample takes over this map's automatic
    // mode as it is added. A source whose sibling is this map leaves the present sibling
    // unchanged, so this step cannot make the map its own sibling.
    InBracket([&] {
        Clear();
        AssignListSettings(*src);
        // The same sibling map; the list of maps re-resolves it among its own maps.
        if (src->FSiblingEchoMapItems != this)
            SetSiblingEchoMapItems(src->FSiblingEchoMapItems);
        FEchoMapWinInfo->Assign(src->FEchoMapWinInfo.get());
        // The source chooses by this flag whether its samples are moved out; that changes the
        // source, hence the const_cast.
        if (src->FSamplesMoveOnAssign)
            TakeSamplesOf(const_cast<TEchoMapItems*>(src));
        else
            AddCopiesOf(src);
        FModified = true;
    });
    return true;
}
