/*
 * Keeps an echo list, four echo maps, two threshold maps and a set of parameter entries together
 * in memory, writes them as one XML text or as CSV, and reads the XML back. Saving counts the
 * items first, streams the blocks through a text writer that folds a checksum on the way, and puts
 * the checksum into the header last; the bytes are handed out only when the written count equals
 * the expected one. Loading parses and checks the header, fills a temporary holder block by block,
 * and only then assigns it, or just its values, to this object. A damaged number met anywhere on
 * the way is remembered through a thread-local record and refuses the file. Progress brackets nest
 * and the refresh flag surrounds a load, so each begin needs its end on every path.
 */
#include "tables/EchoInfoStorageHolderComp.h"

#include "core/Base64.h"
#include "core/CRC32Generator.h"
#include "core/SafeFileRead.h"
#include "tables/EchoXmlCrc.h"
#include "core/TextLines.h"
#include "core/XmlHelpers.h"
#include "tables/EchoFileText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>
#include <QFile>
#include <QFileInfo>

namespace {

// The root element's name, used by the writer, by the document that Extras builds and by the
// loader; a file with another root is refused as NotEchoMapFile.
const char kRootName[] = "EchoInfoStorageHolderSettingsDataBlock";
// The block names go by position: entry 0 of FEchoMapsItems is written under the first name and
// read back from it, and so on to entry 3. The order must therefore stay that in which the
// constructor adds the maps (LF, SF, LW, SW).
const char* const kMapBlockNames[4] = { "LFEchoMapData", "SFEchoMapData", "LWEchoMapData", "SWEchoMapData" };
// The info block says it holds every integer parameter as the number the
// device means, for readers that took a file without the mark for wire forms.
// Every file holds the numbers, with the mark or without it.
const char kIntegerFormAttr[] = "IntegerParamForm";
const char kIntegerFormDecimal[] = "decimal";

// The context is fixed, so each message must be listed under it in the translations. Placeholders
// such as %1 are filled by the caller after the translation, which has to keep them.
QString TrEchoInfoStorageHolderComp(const char* s)
{
    return QCoreApplication::translate("EchoInfoStorageHolder", s);
}

} // namespace

// ---------------------------------------------------------------- holder

TEchoInfoStorageHolder::TEchoInfoStorageHolder(QObject* owner)
    : TMyComponent(owner)
    , FEchoListItems(std::make_unique<TEchoListItems>(this))
    , FEchoMapInfoParameters(std::make_unique<TEchoMapInfoParameters>())
    , FEchoMapsItems(std::make_unique<TEchoMapsItems>(this))
    , FThresholdMapItems(std::make_unique<TThresholdMapItems>(this))
    , FInterfaceThresholdMapItems(std::make_unique<TThresholdMapItems>(this))
{
    // The IDs 1 to 4 are what the file stores as EMapID and what the sibling pairs name, while the
    // loops in this code go by the positions 0 to 3.
    FEchoMapsItems->AddNewItem(1, QStringLiteral("LF-EchoMap"));
    FEchoMapsItems->AddNewItem(2, QStringLiteral("SF-EchoMap"));
    FEchoMapsItems->AddNewItem(3, QStringLiteral("LW-EchoMap"));
    FEchoMapsItems->AddNewItem(4, QStringLiteral("SW-EchoMap"));
    // Pairs LF with LW (1 and 3) and SF with SW (2 and 4). The pairs are given by ID, so the four
    // entries have to exist before these calls.
    FEchoMapsItems->SetItemSibling(1, 3);
    FEchoMapsItems->SetItemSibling(2, 4);
    // The callback holds a bare `this`; the destructor clears it first, so that tearing down the
    // parameter model cannot call back into a half-destroyed holder.
    FEchoMapInfoParameters->OnChanged = [this](TObject*) { DoParamInfoChanged(); };
}

TEchoInfoStorageHolder::~TEchoInfoStorageHolder()
{
    // Observers first, then the maps that link into the descriptor's points,
    // then the rest; nothing below touches what went before it.
    FEchoMapInfoParameters->OnChanged = nullptr;
    FThresholdCurveDescriptorSettings = nullptr;
    FThresholdMapItems.reset();
    FInterfaceThresholdMapItems.reset();
    FEchoMapsItems.reset();
    FEchoListItems.reset();
    // The model lets go of its parameter source while it is still whole; the next line destroys
    // it.
    FEchoMapInfoParameters->SetParameterHolder(nullptr);
    FEchoMapInfoParameters.reset();
}

// The index is a position in the collection, not an EItemID. Gives null when there is no entry at
// that position, so a caller that does not stay below Count() has to check the result.
TEchoMapItems* TEchoInfoStorageHolder::EchoMapAt(int index) const
{
    const TEchoMapsItem* entry = FEchoMapsItems->GetItem(index);
    return entry ? entry->EchoMap() : nullptr;
}

// Passes the table on to the echo list and to each echo map. Setting the table that is already set
// does nothing, so a map that got another table in between is not brought back by calling this
// again; Assign therefore hands the table to the maps itself.
void TEchoInfoStorageHolder::SetUnitCodeTableComp(TCustomUnitCodeTableComp* value)
{
    if (value == FUnitCodeToUnitStrConverter)
        return;
    FUnitCodeToUnitStrConverter = value;
    FEchoListItems->SetUnitCodeTableComp(value);
    for (int i = 0; i < FEchoMapsItems->Count(); ++i)
        EchoMapAt(i)->SetUnitCodeTableComp(value);
}

// Binds the parameter model to a source. The table is only an offer: it is taken when a source is
// given and no table is set yet, so a table set earlier wins. Calling again with the same source
// returns at once and does not look at the table either.
void TEchoInfoStorageHolder::SetParameterHolder(TEchoMapParamSource* value, TCustomUnitCodeTableComp* aTable)
{
    if (value == FParameterHolder)
        return;
    FParameterHolder = value;
    FEchoMapInfoParameters->SetParameterHolder(value);
    if (value && !FUnitCodeToUnitStrConverter && aTable)
        SetUnitCodeTableComp(aTable);
}

void TEchoInfoStorageHolder::DoParamInfoChanged()
{
    NotifyLinksThenOwn(FEventLinks, &TEchoInfoSHEventLink::OnParamInfoChanged, OnParamInfoChanged, this);
}

// Raises two different events: OnRefreshFlagChanged only when the flag really goes from false to
// true, OnSetRefreshFlag on each call. Two calls in a row give one change event and two set
// events.
void TEchoInfoStorageHolder::SetRefreshFlag()
{
    if (!FRefreshFlag) {
        FRefreshFlag = true;
        NotifyLinksThenOwn(FEventLinks, &TEchoInfoSHEventLink::OnRefreshFlagChanged, OnRefreshFlagChanged, this, true);
    }
    NotifyLinksThenOwn(FEventLinks, &TEchoInfoSHEventLink::OnSetRefreshFlag, OnSetRefreshFlag, this);
}

// The counterpart of SetRefreshFlag with the same rule: the change event comes only when the flag
// was set, the clear event on each call.
void TEchoInfoStorageHolder::ClearRefreshFlag()
{
    if (FRefreshFlag) {
        FRefreshFlag = false;
        NotifyLinksThenOwn(FEventLinks, &TEchoInfoSHEventLink::OnRefreshFlagChanged, OnRefreshFlagChanged, this, false);
    }
    NotifyLinksThenOwn(FEventLinks, &TEchoInfoSHEventLink::OnClearRefreshFlag, OnClearRefreshFlag, this);
}

// Asks the event links and then the holder's own handler to recalculate. The result says only that
// at least one handler was assigned and called, not that a recalculation succeeded, since the
// handlers return nothing.
bool TEchoInfoStorageHolder::DoStartReCalcThresholdMaps()
{
    bool called = false;
    FEventLinks.ForEach([&](TEchoInfoSHEventLink* l) {
        if (l->OnStartReCalcThreholdMaps) {
            l->OnStartReCalcThreholdMaps(this);
            called = true;
        }
    });
    if (OnStartReCalcThreholdMaps) {
        OnStartReCalcThreholdMaps(this);
        called = true;
    }
    return called;
}

// The end event follows once the start handlers have returned, and only if there was one. Without
// any handler nobody recalculated, so no end is announced and the result is false.
bool TEchoInfoStorageHolder::StartReCalcThresholdMaps()
{
    if (!DoStartReCalcThresholdMaps())
        return false;
    NotifyLinksThenOwn(FEventLinks, &TEchoInfoSHEventLink::OnEndReCalcThresholdMaps, OnEndReCalcThresholdMaps, this);
    return true;
}

// The handlers overwrite one another's answer, so the last one called decides. If a link answers
// true and the holder's own handler false, the result is false; with no handler at all it is false
// too.
bool TEchoInfoStorageHolder::ApplyThresholdCurveDescriptorSettingsTo()
{
    bool result = false;
    FEventLinks.ForEach([&](TEchoInfoSHEventLink* l) {
        if (l->OnApplyThresholdCurveDescriptorSettingsTo)
            result = l->OnApplyThresholdCurveDescriptorSettingsTo(this);
    });
    if (OnApplyThresholdCurveDescriptorSettingsTo)
        result = OnApplyThresholdCurveDescriptorSettingsTo(this);
    return result;
}

// The mask items of the user set, or null when no descriptor is attached; the callers take null as
// "no mask points possible".
TThresholdSettingsItems* TEchoInfoStorageHolder::UserMaskItems() const
{
    return FThresholdCurveDescriptorSettings
        ? FThresholdCurveDescriptorSettings->UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems()
        : nullptr;
}

// A map point only mirrors a settings item, so deleting means disabling that item. Refused unless
// the point exists, is editable, is linked to a settings item and that item belongs to group 2.
// The map's own list is not touched here: updating it is left to the recalculation, so a caller
// passing false has to start one later.
bool TEchoInfoStorageHolder::DelCurrentThresholdMaskPoint(int32_t aSelectedThPointIndex, bool aReCalcThresholdMapsEnabled)
{
    const TThresholdMapItem* p = FThresholdMapItems->GetItem(aSelectedThPointIndex);
    TThresholdSettingsItem* s = p ? p->ThresholdSettingsItem() : nullptr;
    if (!p || !p->EditableThisPoint() || !s || s->ThGroupID() != 2)
        return false;
    s->SetEnabled(false);
    if (aReCalcThresholdMapsEnabled)
        StartReCalcThresholdMaps();
    return true;
}

// Possible only with a descriptor attached and while the user mask still has an unused item to
// offer.
bool TEchoInfoStorageHolder::IsPossibleAddNewThresholdMaskPoint() const
{
    const TThresholdSettingsItems* mask = UserMaskItems();
    return mask && !mask->IsUsedItemCountMax();
}

// The new point goes into the user mask settings, not into the map. The recalculation is requested
// only after the item was accepted, and a true result does not depend on whether any handler
// carried it out.
bool TEchoInfoStorageHolder::AddToNewThreholdMaskPoint(uint16_t aDistCoarse, uint16_t aADCValue, uint16_t aWidthCoarse,
                                                       double aDistValue, bool aReCalcThresholdMapsEnabled)
{
    TThresholdSettingsItems* mask = UserMaskItems();
    if (!mask || !mask->ReInitAndOrAddItem(aDistCoarse, aADCValue, aWidthCoarse, aDistValue))
        return false;
    if (aReCalcThresholdMapsEnabled)
        StartReCalcThresholdMaps();
    return true;
}

// Sets the lock on the map point itself, unlike the deletion, which works on the linked settings
// item. A missing or non-editable point is refused and nothing is recalculated.
bool TEchoInfoStorageHolder::SetCurrentThresholdPointLockedStateTo(int32_t aSelectedThPointIndex, bool aLockedState,
                                                                   bool aReCalcThresholdMapsEnabled)
{
    TThresholdMapItem* p = FThresholdMapItems->GetItem(aSelectedThPointIndex);
    if (!p || !p->EditableThisPoint())
        return false;
    p->SetLocked(aLockedState);
    if (aReCalcThresholdMapsEnabled)
        StartReCalcThresholdMaps();
    return true;
}

// An index without a point reads as unlocked, so false does not prove that the point exists.
bool TEchoInfoStorageHolder::GetCurrentThresholdPointLockedState(int32_t aSelectedThPointIndex) const
{
    const TThresholdMapItem* p = FThresholdMapItems->GetItem(aSelectedThPointIndex);
    return p && p->Locked();
}

// Overwrites the user settings with the calibration settings, for the main list and the mask list,
// and then recalculates. Succeeds when at least one item was copied.
bool TEchoInfoStorageHolder::SetResetUserThresholdSetToCalSet()
{
    if (!FThresholdCurveDescriptorSettings)
        return false;
    TTHSettingsType* user = FThresholdCurveDescriptorSettings->UserSettingsSet();
    TTHSettingsType* cal = FThresholdCurveDescriptorSettings->CalSettingsSet();
    int copied = 0;
    auto copyList = [&](TThresholdSettings* to, const TThresholdSettings* from) {
        to->BeginUpdate();
        TThresholdSettingsItems* items = to->ThresholdSettingsItems();
        items->BeginUpdate();
        for (int i = 0; i < items->Count(); ++i) {
            TThresholdSettingsItem* u = items->GetItem(i);
            // Items are paired by their index and the user list keeps its length. With 10 user
            // items and 8 calibration items, items 0 to 7 are copied and 8 and 9 keep their
            // values; surplus calibration items are ignored.
            const TThresholdSettingsItem* c = from->ThresholdSettingsItems()->GetItem(i);
            if (!c)
                continue;
            u->BeginUpdate();
            u->SetEnabled(c->Enabled());
            u->SetADCValue(c->ADCValue());
            u->SetDistCoarse(c->DistCoarse());
            u->SetWidthCoarse(c->WidthCoarse());
            u->SetDistValue(c->DistValue());
            u->SetDistValueUnitCode(c->DistValueUnitCode());
            u->SetDistValueUnitStr(c->DistValueUnitStr());
            u->SetDistWidthValue(c->DistWidthValue());
            u->SetAmplValue(c->AmplValue());
            u->SetAmplValueUnitCode(c->AmplValueUnitCode());
            u->SetAmplValueUnitStr(c->AmplValueUnitStr());
            // Comes after the value setters, so that the item ends up unmodified whatever they did
            // to the flag.
            u->SetModified(false);
            u->EndUpdate();
            ++copied;
        }
        items->EndUpdate();
        to->EndUpdate();
    };
    copyList(user->MainThresholdSettings(), cal->MainThresholdSettings());
    copyList(user->MaskThresholdSettings(), cal->MaskThresholdSettings());
    // Nothing was copied, because a list was empty on one side or the other: the settings are as
    // before and no recalculation is needed.
    if (copied == 0)
        return false;
    StartReCalcThresholdMaps();
    return true;
}

int32_t TEchoInfoStorageHolder::SaveToFileOnlyUserThresholdDescriptorSettings(const QString& aFileNameWithPath,
                                                                              bool aIfFileExitOwerWrite, bool aDataEncode)
{
    // Cleared before the first return, so that a save refused for lack of a descriptor does not
    // show the error of an earlier one.
    FLastSaveErrorText.clear();
    if (!FThresholdCurveDescriptorSettings)
        return 0;
    // The type bit limits the file to the user set. The descriptor does the writing; its count and
    // its error text are passed on as they are.
    const int32_t saved = FThresholdCurveDescriptorSettings->SaveToFile(aFileNameWithPath, SetTypeBit(tSType_UserSet),
                                                                        aIfFileExitOwerWrite, aDataEncode);
    FLastSaveErrorText = FThresholdCurveDescriptorSettings->LastSaveError();
    return saved;
}

int32_t TEchoInfoStorageHolder::LoadOnlyThresholdDescriptorSettingsValuesFromFile(const QString& aFileNameWithPath,
                                                                                  bool aCheckCRCAtLoad)
{
    if (!FThresholdCurveDescriptorSettings)
        return 0;
    const int32_t result = FThresholdCurveDescriptorSettings->LoadFromFile(aFileNameWithPath, aCheckCRCAtLoad);
    // Only a load that read something changes the settings behind the threshold maps, so only then
    // are the maps recalculated.
    if (result > 0)
        StartReCalcThresholdMaps();
    return result;
}

QString TEchoInfoStorageHolder::ThresholdLoadErrorText() const
{
    return FThresholdCurveDescriptorSettings ? FThresholdCurveDescriptorSettings->LastLoadError() : QString();
}

// Copies the data of another holder; any other source goes to the base class. Event handlers,
// event links, the unit table and the last load and save messages stay this holder's own, which
// lets LoadFromBytes assign a bare temporary to a fully wired holder.
bool TEchoInfoStorageHolder::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TEchoInfoStorageHolder*>(Source);
    if (!src)
        return TMyComponent::Assign(Source);
    // Assigning a holder to itself counts as done; the collections are not assigned to themselves.
    if (src == this)
        return true;
    FEchoListItems->Assign(src->FEchoListItems.get());
    FEchoMapsItems->Assign(src->FEchoMapsItems.get());
    FThresholdMapItems->Assign(src->FThresholdMapItems.get());
    FInterfaceThresholdMapItems->Assign(src->FInterfaceThresholdMapItems.get());
    FEchoMapInfoParameters->Assign(src->FEchoMapInfoParameters.get());
    // The entries follow this storage's parameter model, not the source's: a
    // device's storage loading a file stays bound to the device.
    FEchoMapInfoParameters->SetParameterHolder(FParameterHolder);
    FMDistValue = src->FMDistValue;
    FMDistValueValid = src->FMDistValueValid;
    FMDistValueUnitStr = src->FMDistValueUnitStr;
    FMDistValueUnitCode = src->FMDistValueUnitCode;
    // Settings are copied only when both holders have a descriptor. The temporary of a load has
    // none attached by this code, so a descriptor filled from the file just before is not
    // overwritten.
    if (FThresholdCurveDescriptorSettings && src->FThresholdCurveDescriptorSettings)
        FThresholdCurveDescriptorSettings->Assign(src->FThresholdCurveDescriptorSettings);
    // The maps of this holder are its own: the source's table does not come along.
    for (int i = 0; i < FEchoMapsItems->Count(); ++i)
        EchoMapAt(i)->SetUnitCodeTableComp(FUnitCodeToUnitStrConverter);
    return true;
}

namespace {

// Replaces the content of `to` with the units, sampling values and points of `from`. The map's ID,
// caption and display flags are left alone, as they belong to the target. The units and sampling
// go in before the points.
void CopyThresholdMapValues(const TThresholdMapItems* from, TThresholdMapItems* to)
{
    to->BeginUpdate();
    to->Clear();
    to->SetDistAndAmplUnit(from->DistUnitStr(), from->DistUnitCode(), from->AmplUnitStr(), from->AmplUnitCode());
    to->SetSampleTimeInUSec(from->SampleTimeInUSec());
    to->SetOneSampleDistanceValue(from->OneSampleDistanceValue());
    to->SetOneSampleDistanceValueUnitCode(from->OneSampleDistanceValueUnitCode());
    for (int i = 0; i < from->Count(); ++i)
        to->AddFromOtherItem(from->GetItem(i));
    to->EndUpdate();
}

} // namespace

// Brings over measured values only, so that the target keeps its own captions, IDs, sibling pairs
// and parameter selection. Null is refused. The target must be another holder: its lists are
// cleared before this one's are read.
bool TEchoInfoStorageHolder::CopyOnlyValuesTo(TEchoInfoStorageHolder* t) const
{
    if (!t)
        return false;
    t->SetMDistValue(FMDistValue);
    t->SetMDistValueValid(FMDistValueValid);
    t->SetMDistValueUnitStr(FMDistValueUnitStr);
    t->SetMDistValueUnitCode(FMDistValueUnitCode);

    TEchoListItems* list = t->EchoList();
    list->BeginUpdate();
    list->Clear();
    list->SetDistAndAmplUnit(FEchoListItems->DistUnitStr(), FEchoListItems->DistUnitCode(),
                             FEchoListItems->AmplUnitStr(), FEchoListItems->AmplUnitCode());
    for (int i = 0; i < FEchoListItems->Count(); ++i)
        list->AddFromOtherItem(FEchoListItems->GetItem(i));
    list->EndUpdate();

    t->EchoMaps()->BeginUpdate();
    // Empties the samples of all target maps at once but keeps the entries, which the loop then
    // looks up. A map without a counterpart in the source therefore ends up empty, not with old
    // samples.
    t->EchoMaps()->ClearAllItemsEchoMap();
    for (int i = 0; i < FEchoMapsItems->Count(); ++i) {
        const TEchoMapsItem* srcEntry = FEchoMapsItems->GetItem(i);
        // Matched by ID and not by position. When the source is a file's temporary, its IDs are
        // the EMapID values of the file; an ID the target does not have is skipped.
        TEchoMapsItem* entry = t->EchoMaps()->FindItemByID(srcEntry->EItemID());
        if (!entry)
            continue;
        const TEchoMapItems* from = srcEntry->EchoMap();
        TEchoMapItems* to = entry->EchoMap();
        entry->BeginUpdate();
        to->BeginUpdate();
        to->SetDistAndAmplUnit(from->DistUnitStr(), from->DistUnitCode(), from->AmplUnitStr(), from->AmplUnitCode());
        to->SetSampleTimeInUSec(from->SampleTimeInUSec());
        to->SetOneSampleDistanceValue(from->OneSampleDistanceValue());
        to->SetOneSampleDistanceValueUnitCode(from->OneSampleDistanceValueUnitCode());
        // The units, the sampling values and the window go in before the samples are copied, all
        // inside one update bracket.
        to->SetEchoMapWinInfo(from->EchoMapWinInfo());
        to->AddCopiesOf(from);
        to->EndUpdate();
        entry->EndUpdate();
    }
    t->EchoMaps()->EndUpdate();

    t->EchoMapParamInfos()->BeginUpdate();
    for (int i = 0; i < EchoInfoParameters()->Count(); ++i) {
        const TEchoMapInfoParamItem* s = EchoInfoParameters()->GetItem(i);
        // A parameter is identified by its number together with its digit type. Those the target
        // does not list are skipped, and those the source does not list keep their old value.
        TEchoMapInfoParamItem* d = t->EchoInfoParameters()->FindItemByParamNumberIDAndDigitType(s->ItemNumberID(), s->ItemDigit());
        if (!d)
            continue;
        d->BeginUpdate();
        d->SetValue(s->Value());
        d->SetValueInStr(s->ValueInStr());
        d->SetValueUnit(s->ValueUnit());
        d->SetValueUnitCode(s->ValueUnitCode());
        d->EndUpdate();
    }
    t->EchoMapParamInfos()->EndUpdate();

    CopyThresholdMapValues(FThresholdMapItems.get(), t->ThresholdMap());
    CopyThresholdMapValues(FInterfaceThresholdMapItems.get(), t->InterfaceThresholdMap());
    return true;
}

// ---------------------------------------------------------------- progress brackets

void TEchoInfoStorageHolder::BeginSaveProgress(int32_t aCount)
{
    FLastAktSaveingItemCount = aCount;
    // Brackets nest: the outermost one resets the counters, fixes the total and raises the start
    // event; inner ones, one for each block, only deepen the nesting. A count passed by an inner
    // bracket does not change the total shown.
    if (FSaveUpdateCount == 0) {
        FAktSavedItemCount = FAllSavedItemCount = 0;
        FSaveingItemCount = aCount;
        CallNotify(OnSaveStart, this);
    }
    ++FSaveUpdateCount;
}

// Called once for each written item by WriteEach, with the total that the outermost bracket set.
void TEchoInfoStorageHolder::StepSaveProgress(uint16_t n)
{
    FAktSavedItemCount += n;
    if (OnSaveProgress)
        OnSaveProgress(this, FSaveingItemCount, FAktSavedItemCount);
}

void TEchoInfoStorageHolder::EndSaveProgress(int32_t aCount)
{
    // An end without a begin is ignored, which keeps the nesting depth from going below zero.
    if (FSaveUpdateCount <= 0)
        return;
    // The outermost end reports the sum that the inner ends have gathered and does not add its own
    // count. With two inner blocks of 10 and 20 items, OnSaveComplete gets 30.
    if (--FSaveUpdateCount == 0) {
        if (OnSaveComplete)
            OnSaveComplete(this, FAllSavedItemCount);
        return;
    }
    FAktSavedItemCount = aCount;
    FAllSavedItemCount += aCount;
    if (OnSaveProgress)
        OnSaveProgress(this, FSaveingItemCount, FAllSavedItemCount);
}

void TEchoInfoStorageHolder::BeginLoadProgress(int32_t aCount)
{
    FLastAktLoadingItemCount = aCount;
    // The same nesting as for saving: only the outermost begin resets the counters and raises the
    // start event.
    if (FLoadUpdateCount == 0) {
        FAktLoadedItemCount = FAllLoadedItemCount = 0;
        FLoadingItemCount = aCount;
        CallNotify(OnLoadStart, this);
    }
    ++FLoadUpdateCount;
}

void TEchoInfoStorageHolder::StepLoadProgress(uint16_t n)
{
    FAktLoadedItemCount += n;
    if (OnLoadProgress)
        OnLoadProgress(this, FLoadingItemCount, FAktLoadedItemCount);
}

void TEchoInfoStorageHolder::EndLoadProgress(int32_t aCount)
{
    if (FLoadUpdateCount <= 0)
        return;
    // As for saving, the outermost end completes with the sum of the inner counts, and its own
    // argument is not added.
    if (--FLoadUpdateCount == 0) {
        if (OnLoadComplete)
            OnLoadComplete(this, FAllLoadedItemCount);
        return;
    }
    FAktLoadedItemCount = aCount;
    FAllLoadedItemCount += aCount;
    if (OnLoadProgress)
        OnLoadProgress(this, FLoadingItemCount, FAllLoadedItemCount);
}

// Replaces the total in the middle of a load. LoadFromBytes has to open its bracket with 0,
// because the number of records is known only after the header has been parsed.
void TEchoInfoStorageHolder::SetLoadProgressTotal(int32_t aTotal)
{
    FLoadingItemCount = aTotal;
    if (OnLoadProgress)
        OnLoadProgress(this, aTotal, FAktLoadedItemCount);
}

// ---------------------------------------------------------------- echo-map file: writing

class TEchoInfoStorageHolder::TFileWriter {
public:
    // Binds the text writer to the caller's byte array, which has to outlive this object. The
    // `false` asks for the indented form with the checksum; the inner XML of encoded blocks uses a
    // second writer without either.
    TFileWriter(TEchoInfoStorageHolder& h, bool encode, QByteArray& out)
        : H(h)
        , Encode(encode)
        , W(out, false)
    {
    }

    // One block's "ItemsData" at depth 2: the inner progress bracket, the
    // items, the encoding.
    template <class TList, class FItem>
    void Items(const TList& list, FItem writeItem)
    {
        // The count is used for the bracket, for the choice between an empty and an open element,
        // and for Records, so `list` must not change while its items are written.
        const int count = list.Count();
        H.BeginSaveProgress(count);
        W.Open(2, "ItemsData");
        if (Encode) {
            W.Attr("Encoded", true);
            // The items' XML without indentation, as one Base64 text.
            QByteArray xml;
            // A rough room of 160 bytes for each item, so that the array seldom has to grow; 1000
            // items reserve 160032 bytes. A wrong guess costs time, not correctness.
            xml.reserve(qsizetype(count) * 160 + 32);
            echotext::TXmlTextWriter raw(xml, true);
            raw.Open(0, "ItemsData");
            // An empty list gives an element closed at once, so the end tag further down is
            // written only for a count above zero.
            if (count == 0)
                raw.CloseEmpty();
            else
                raw.CloseStart();
            WriteEach(list, raw, 0, writeItem);
            if (count > 0)
                raw.End(0, "ItemsData");
            const QByteArray text = Base64Encode(raw.Out());
            // The checksum takes in the Base64 text and not the XML inside it, as a parser of the
            // finished file sees only that text. The call also closes the element opened at depth
            // 2.
            W.TextAndEnd("ItemsData", std::string_view(text.constData(), size_t(text.size())));
        } else if (count == 0) {
            W.CloseEmpty();
        } else {
            W.CloseStart();
            WriteEach(list, W, 3, writeItem);
            W.End(2, "ItemsData");
        }
        H.EndSaveProgress(count);
        // Added up over all blocks; SaveToBytes compares the sum with the total it counted
        // beforehand.
        Records += count;
    }

    // Frames each item as an empty element. `writeItem` may only add attributes: the start tag is
    // still open when it is called and is closed right after it.
    template <class TList, class FItem>
    void WriteEach(const TList& list, echotext::TXmlTextWriter& w, int depth, FItem writeItem)
    {
        for (int i = 0; i < list.Count(); ++i) {
            w.Open(depth, "Item");
            writeItem(w, list.GetItem(i));
            w.CloseEmpty();
            H.StepSaveProgress(1);
        }
    }

    void EchoList()
    {
        const TEchoListItems& l = *H.EchoList();
        W.Open(1, "EchoListData");
        W.Attr("RecordNumber", l.Count());
        W.Attr("DistanceUnit", l.DistUnitStr());
        W.Attr("DistanceUnitCode", l.DistUnitCode());
        W.Attr("AmplitudeUnit", l.AmplUnitStr());
        W.Attr("AmplitudeUnitCode", l.AmplUnitCode());
        W.Attr("SelectedPeak", l.SelectedPeakIndex());
        W.Attr("AutoUnitByUnitCodeOn", l.AutoUnitDimByUnitCode());
        W.CloseStart();
        // The attributes go into the open start tag in this order. EchoList of the reader looks
        // them up by name, so a renamed one would silently take its default there.
        Items(l, [](echotext::TXmlTextWriter& w, const TEchoListItem* e) {
            w.Attr("ID", e->NoIndex());
            // The device gives both as 4-byte floats.
            w.Attr("DistanceValue", DeviceSingle(e->DistValue()));
            w.Attr("AmplitudeValue", DeviceSingle(e->AmplValue()));
            w.Attr("ExtraValue", e->ExtraValue());
            w.Attr("ExtraValue2", e->ExtraValue2());
            w.Attr("AmplADValue", e->AmplADValue());
        });
        W.End(1, "EchoListData");
    }

    // The units and sampling attributes shared by echo maps and threshold maps; to be called
    // between Open and CloseStart. The spellings, such as SampeTInUsec, are the file format:
    // TBlockUnits and Sampling of the reader look for exactly these names.
    template <class TMap>
    void SamplingAttrs(const TMap& m)
    {
        W.Attr("DistanceValueUnit", m.DistUnitStr());
        W.Attr("DistanceValueUnitCode", m.DistUnitCode());
        W.Attr("AmplitudeValueUnit", m.AmplUnitStr());
        W.Attr("AmplitudeValueUnitCode", m.AmplUnitCode());
        W.Attr("AutoUnitByUnitCodeOn", m.AutoUnitDimByUnitCode());
        W.Attr("SampeTInUsec", m.SampleTimeInUSec());
        W.Attr("SampleDist", m.OneSampleDistanceValue());
        W.Attr("SampleDistUCode", m.OneSampleDistanceValueUnitCode());
        W.Attr("SampleDistValid", m.OneSampleDistValid());
        W.Attr("IndexOfSampleAtZeroDistance", m.IndexOfSampleAtZeroDistance());
    }

    bool MapEntry(const char* name, const TEchoMapsItem* entry)
    {
        // All four map blocks are required in a file, so a missing entry fails the whole save
        // instead of leaving a gap.
        if (!entry)
            return false;
        const TEchoMapItems& m = *entry->EchoMap();
        W.Open(1, name);
        W.Attr("EMapID", entry->EItemID());
        W.Attr("EMapCaptionName", entry->CaptionName());
        W.Attr("UplDwlChecked", m.UplDwlChecked());
        W.Attr("RecordNumber", m.Count());
        SamplingAttrs(m);
        W.CloseStart();
        const TEchoMapWinInfo* wi = m.EchoMapWinInfo();
        W.Open(2, "EchoMapWinInfoData");
        W.Attr("ValueOkValid", wi->ValueOkValid());
        W.Attr("StartPozIndex", wi->StartPozIndex());
        W.Attr("WidthItemCount", wi->WidthItemCount());
        W.Attr("StartPozDist", wi->StartPozDist());
        W.Attr("WidthInDist", wi->WidthInDist());
        W.Attr("DistUnitCode", wi->DistUnitCode());
        W.Attr("Height", wi->Height());
        W.Attr("HeightUnitCode", wi->HeightUnitCode());
        W.CloseEmpty();
        // These six attributes, in this order and with nothing between them, are what
        // kSampleAttributes of the reader expects. Adding, moving or renaming one still loads, but
        // each sample then goes through the slower lookup by name.
        Items(m, [](echotext::TXmlTextWriter& w, const TEchoMapItem* s) {
            w.Attr("ID", s->ID());
            w.Attr("Negative", s->Negativ());
            w.Attr("ADValue", s->ADValue());
            w.Attr("DistanceValue", s->DistValue());
            w.Attr("DistanceValueValid", s->DistValueValid());
            w.Attr("AmplitudeValue", s->AmplValue());
        });
        W.End(1, name);
        return true;
    }

    // Both threshold maps are written under the same element name. The loader tells them apart by
    // their order alone: the first is the threshold map, the next one the interface threshold map.
    void ThresholdMap(const TThresholdMapItems& m)
    {
        W.Open(1, "ThresholdMapData");
        W.Attr("THMapID", m.TresholdMapID());
        W.Attr("THMapCaptionName", m.CaptionName());
        W.Attr("UplDwlChecked", m.UplDwlChecked());
        W.Attr("ShowInhibitItems", m.ShowInhibitItems());
        W.Attr("RecordNumber", m.Count());
        SamplingAttrs(m);
        W.CloseStart();
        Items(m, [](echotext::TXmlTextWriter& w, const TThresholdMapItem* p) {
            w.Attr("ID", p->ID());
            w.Attr("ADValue", p->ADValue());
            w.Attr("DistanceValue", p->DistValue());
            w.Attr("DistanceValueValid", p->DistValueValid());
            w.Attr("AmplitudeValue", p->AmplValue());
            w.Attr("TrSeItemID", p->ThreholdSettingsItemID());
            w.Attr("Visible", p->Visible());
            w.Attr("GroupID", p->GroupID());
            w.Attr("TypeID", p->TypeID());
            w.Attr("EditableThisPoint", p->EditableThisPoint());
            w.Attr("XAxisCheckOn", p->XAxisCheckOn());
            w.Attr("XAxisMovableMinValue", p->XAxisMovableMinValue());
            w.Attr("XAxisMovableMaxValue", p->XAxisMovableMaxValue());
            w.Attr("YAxisCheckOn", p->YAxisCheckOn());
            w.Attr("YAxisMovableMinValue", p->YAxisMovableMinValue());
            w.Attr("YAxisMovableMaxValue", p->YAxisMovableMaxValue());
            w.Attr("Locked", p->Locked());
        });
        W.End(1, "ThresholdMapData");
    }

    void InfoParams()
    {
        const TEchoMapInfoParamItems& l = *H.EchoInfoParameters();
        W.Open(1, "EchoInfoParamData");
        W.Attr("RecordNumber", l.Count());
        // Passed as a QString on purpose: a plain character pointer would convert to bool first,
        // choose that overload of Attr and write a boolean instead of the word.
        W.Attr(kIntegerFormAttr, QString::fromLatin1(kIntegerFormDecimal));
        W.CloseStart();
        Items(l, [](echotext::TXmlTextWriter& w, const TEchoMapInfoParamItem* p) {
            w.Attr("PID", p->ItemNumberID());
            w.Attr("UsedOn", p->UsedOn());
            w.Attr("ParamDigitSType", int(p->ItemDigit()));
            w.Attr("Caption", p->Caption());
            w.Attr("Value", DeviceSingle(p->Value())); // the device's 4-byte floats (or whole numbers)
            w.Attr("ValueInStr", p->ValueInStr());
            w.Attr("ValueUnit", p->ValueUnit());
            w.Attr("ValueUnitCode", p->ValueUnitCode());
            w.Attr("ValueValid", p->ValueValid());
            w.Attr("ValueChanged", p->ValueChanged());
            w.Attr("CheckedState", p->Checked());
            w.Attr("UplDwlCheckedState", p->UplDwnChecked());
            w.Attr("SelectedState", p->Selected());
            w.Attr("GroupID", p->GroupID());
            w.Attr("SecurityLevel", p->SecurityLevel());
            w.Attr("UseSecLevelSepPItem", p->UseSecurityLevelSeparetFromParamItem());
            w.Attr("WriteSecLevValueToPItemEnabled", p->WriteSecurityLevelValueToParamItemEnabled());
        });
        W.End(1, "EchoInfoParamData");
    }

    // The small blocks after the items, built as a document (the descriptor
    // and the derived class write into nodes) and printed in place.
    void Extras()
    {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child(kRootName);
        pugi::xml_node md = root.append_child("MeasuredDistance");
        WriteSingleAttr(md, "Value", H.MDistValue());
        WriteAttr(md, "Unit", H.MDistValueUnitStr());
        WriteAttr(md, "UnitCode", H.MDistValueUnitCode());
        WriteAttr(md, "ValueValid", H.MDistValueValid());

        pugi::xml_node sib = root.append_child("EchoMapsSiblingsSettings");
        const TEchoMapsItems& maps = *H.EchoMaps();
        int n = 0;
        for (int i = 0; i < maps.Count(); ++i) {
            const TEchoMapItems* sibling = maps.GetItem(i)->EchoMap()->SiblingEchoMapItems();
            if (!sibling)
                continue;
            // A sibling that belongs to no entry of this collection is written as SiblingID -1.
            // Maps without a sibling write no item, so the running ID counts items and is not the
            // position of a map.
            const TEchoMapsItem* other = maps.FindItemByMap(sibling);
            pugi::xml_node item = sib.append_child("Item");
            WriteAttr(item, "ID", ++n);
            WriteAttr(item, "EMapID", maps.GetItem(i)->EItemID());
            WriteAttr(item, "SiblingID", other ? other->EItemID() : -1);
        }
        // The number of items is known only after the loop; prepending still makes it the first
        // attribute.
        sib.prepend_attribute("RecordNumber").set_value(n);

        pugi::xml_node outer = root.append_child("ThresholdCurveDescriptorSettings");
        // The element is nested in one of the same name, and the loader walks down both levels to
        // find DataCount.
        pugi::xml_node inner = outer.append_child("ThresholdCurveDescriptorSettings");
        TBaseThresholdCurveDescriptorSettings* d = H.ThresholdCurveDescriptorSettings();
        int count = 0;
        // Counts the main and the mask items of the calibration set and of the user set. Without a
        // descriptor the block is still written, with a count of 0.
        if (d)
            for (TTHSettingsType* s : { d->CalSettingsSet(), d->UserSettingsSet() })
                count += s->MainThresholdSettings()->ThresholdSettingsItems()->Count()
                    + s->MaskThresholdSettings()->ThresholdSettingsItems()->Count();
        WriteAttr(inner, "DataCount", count);
        // The mark stands on the element around the data, not on ThCDSettingsData itself; the
        // loader looks for it in the same place.
        if (Encode)
            WriteAttr(inner, "Encoded", true);
        // The settings items take part in the progress but not in Records, because the total that
        // SaveToBytes checks does not count them either.
        H.BeginSaveProgress(count);
        pugi::xml_node data = inner.append_child("ThCDSettingsData");
        const bool wrote = d && d->GetThresholdCurveDescriptorSettingsInXmlNode(data, kAllSetTypes);
        // Encoding replaces the readable content of the node by its encoded text, so it is done
        // only when the descriptor has written something.
        if (Encode && wrote)
            echoxml::EncodeItemsDataNode(data);
        H.EndSaveProgress(wrote ? count : 0);
        H.AddOtherDataToXMLNode(root.append_child("OtherData"));
        // The blocks are printed one by one at depth 1. The root element of this document is not
        // printed, since Write has already opened the real one as text.
        for (pugi::xml_node block = root.first_child(); block; block = block.next_sibling())
            W.Subtree(block, 1);
    }

    // The whole file; empty when a block could not be written.
    bool Write(int32_t records)
    {
        // Reserves about 150 bytes for each record, 110 when encoded, plus 16 KiB for the rest.
        // For 1000 records this is 166384 or 126384 bytes. It is only an estimate.
        W.Reserve(qsizetype(records) * (Encode ? 110 : 150) + 16384);
        W.Text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        W.Open(0, kRootName);
        W.CloseStart();
        pugi::xml_document hdoc;
        pugi::xml_node header = hdoc.append_child("Header");
        header.append_child("VersionInfo").text().set(H.ModuleVersionStr().toStdString().c_str());
        echoxml::WriteCreation(header.append_child("Creation"));
        // Left empty for now: the checksum is known only at the end and covers the file with this
        // element empty. The position within the header does not matter, as the text is found
        // again by searching.
        header.append_child("CRC");
        pugi::xml_node ext = header.append_child("ExtendedHeaderData");
        // The handler may fill the node or refuse it. Without a handler, or when it returns false,
        // the node is taken out again, so that no empty ExtendedHeaderData reaches the file.
        if (!H.OnAddExtendedDataToXMLHeader || !H.OnAddExtendedDataToXMLHeader(&H, ext))
            header.remove_child(ext);
        // Every item of the blocks below is written: the count is known now.
        header.append_child("AllRecordCount").text().set(records);
        // The two positions enclose the header text in the output. The search for the CRC element
        // stays between them, so a value or block further down can never be mistaken for it.
        const qsizetype headerAt = W.Out().size();
        W.Subtree(header, 1);
        const qsizetype headerEnd = W.Out().size();
        EchoList();
        bool ok = true;
        // Stops at the first map that cannot be written; the caller then throws away what has been
        // written so far.
        for (int i = 0; i < 4 && ok; ++i)
            ok = MapEntry(kMapBlockNames[i], H.FEchoMapsItems->GetItem(i));
        if (!ok)
            return false;
        // The threshold map has to come before the interface threshold map, because only the order
        // tells them apart when reading.
        ThresholdMap(*H.FThresholdMapItems);
        ThresholdMap(*H.FInterfaceThresholdMapItems);
        InfoParams();
        Extras();
        W.End(0, kRootName);
        QByteArray& out = W.Out();
        // The CRC element is the header's first empty "CRC".
        static const QByteArray kEmpty = QByteArrayLiteral("<CRC />");
        const qsizetype at = out.indexOf(kEmpty, headerAt);
        if (at < 0 || at >= headerEnd)
            return false;
        // The register starts with all bits set and is inverted at the end, as is usual for
        // CRC-32. It must be read before the replacement below, which changes the text but not the
        // register.
        const QByteArray crc = TCRC32Core::LongwordToHex(~W.Crc()).toLatin1();
        // Makes the text longer, so positions behind the header no longer hold after this line.
        // Nothing uses them any more.
        out.replace(at, kEmpty.size(), "<CRC>" + crc + "</CRC>");
        return true;
    }

    TEchoInfoStorageHolder& H;
    bool Encode;
    echotext::TXmlTextWriter W;
    // The number of items written by Items. It leaves out the sibling items and the descriptor's
    // settings.
    int32_t Records = 0;
};

// Builds the whole file in memory and gives either all of it or an empty array. A holder without
// items still gives a file, with a record count of 0, so success shows in the bytes and not in the
// count.
QByteArray TEchoInfoStorageHolder::SaveToBytes(bool aDataEncode, int32_t* aRecordCount)
{
    const int total = FEchoListItems->Count() + FEchoMapsItems->CountAllItemsItemCount()
        + EchoInfoParameters()->Count() + FThresholdMapItems->Count() + FInterfaceThresholdMapItems->Count();
    BeginSaveProgress(total);
    QByteArray bytes;
    TFileWriter w(*this, aDataEncode, bytes);
    // The header already states `total` as AllRecordCount. If the blocks wrote another number, the
    // file would contradict itself, and it is dropped.
    if (!w.Write(total) || w.Records != total)
        bytes.clear();
    const int32_t records = bytes.isEmpty() ? 0 : w.Records;
    EndSaveProgress(records);
    if (aRecordCount)
        *aRecordCount = records;
    return bytes;
}

int32_t TEchoInfoStorageHolder::SaveToStream(QIODevice* aStream, bool aDataEncode)
{
    if (!aStream)
        return 0;
    int32_t records = 0;
    const QByteArray bytes = SaveToBytes(aDataEncode, &records);
    // A device that takes only a part of the bytes counts as a failure, and the result is 0.
    if (bytes.isEmpty() || aStream->write(bytes) != bytes.size())
        return 0;
    return records;
}

int32_t TEchoInfoStorageHolder::SaveToFile(const QString& aFileNameWithPath, bool aIfFileExitOwerWrite, bool aDataEncode)
{
    FLastSaveErrorText.clear();
    // An empty name, or an existing file without leave to overwrite it, is refused before anything
    // is built. The error text stays empty then; only a failing write fills it.
    if (aFileNameWithPath.isEmpty() || (QFile::exists(aFileNameWithPath) && !aIfFileExitOwerWrite))
        return 0;
    int32_t records = 0;
    const QByteArray bytes = SaveToBytes(aDataEncode, &records);
    // The bytes are complete before the target is touched, so a failure while building leaves an
    // existing file as it was.
    if (bytes.isEmpty() || !echoxml::WriteFileAtomically(aFileNameWithPath, bytes, &FLastSaveErrorText))
        return 0;
    return records;
}

// ---------------------------------------------------------------- CSV

QByteArray TEchoInfoStorageHolder::CSVText() const
{
    TFormatSettings fs;
    // The decimal sign is a comma, which is why the fields are separated by semicolons: 1.5
    // becomes "1,5000".
    fs.DecimalSeparator = QLatin1Char(',');
    // Only the first echo map goes into the CSV, next to the echo list.
    const TEchoMapItems* map = EchoMapAt(0);
    const TEchoListItems& list = *FEchoListItems;
    const QString mapUnit = map ? map->DistUnitStr() : QString();
    QString out = Format(QStringLiteral("Distance [%s];Echo map [%s];Threshold [%s];AD inc. [%s];Ampl [%s];"
                                        "EchoList distance [%s];Echo list [%s];EchoList Selected peak\r\n"),
                         { mapUnit, mapUnit, QStringLiteral("ADinc"), QStringLiteral("ADinc"), QStringLiteral("uV"),
                           list.DistUnitStr(), QStringLiteral("dB") });
    const int samples = map ? map->Count() : 0;
    const QString null = QStringLiteral("null");
    // There are as many rows as the longer of the two lists has items. With 3 samples and 5 echoes
    // there are 5 rows, the last two without map values. This relies on GetItem giving null beyond
    // the end of a list.
    for (int i = 0; i < std::max(samples, list.Count()); ++i) {
        const TEchoMapItem* s = map ? map->GetItem(i) : nullptr;
        const TEchoListItem* e = list.GetItem(i);
        QStringList f;
        // Eight fields, in the order of the eight headings. The second, third and fifth hold the
        // word "null" in each row. A missing sample also writes "null", while a missing echo
        // leaves its three fields empty.
        f << (s ? Format(QStringLiteral("%0.4f"), { s->DistValue() }, fs) : null) << null << null
          << (s ? Format(QStringLiteral("%d"), { int(s->ADValue()) }) : null) << null
          << (e ? Format(QStringLiteral("%0.4f"), { e->DistValue() }, fs) : QString())
          << (e ? Format(QStringLiteral("%0.4f"), { e->AmplValue() }, fs) : QString())
          << (e ? QString::fromLatin1(e->IsSelectedPeak() ? "true" : "false") : QString());
        out += f.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

int32_t TEchoInfoStorageHolder::SaveToStreamCSV(QIODevice* aStream)
{
    if (!aStream)
        return 0;
    const int32_t count = FEchoMapsItems->CountAllItemsItemCount() + FEchoListItems->Count();
    BeginSaveProgress(count);
    const QByteArray text = CSVText();
    // The text is built as a whole before the device sees it; a short write gives 0.
    const bool ok = aStream->write(text) == text.size();
    EndSaveProgress(ok ? count : 0);
    return ok ? count : 0;
}

int32_t TEchoInfoStorageHolder::SaveToCSVFile(const QString& aFileNameWithPath, bool aIfFileExitOwerWrite)
{
    FLastSaveErrorText.clear();
    if (aFileNameWithPath.isEmpty() || (QFile::exists(aFileNameWithPath) && !aIfFileExitOwerWrite))
        return 0;
    // The CSV is written without progress events, unlike SaveToStreamCSV, which brackets the same
    // text.
    if (!echoxml::WriteFileAtomically(aFileNameWithPath, CSVText(), &FLastSaveErrorText))
        return 0;
    return FEchoMapsItems->CountAllItemsItemCount() + FEchoListItems->Count();
}

// ---------------------------------------------------------------- echo-map file: reading

namespace {

// The first number of the file being read that is there but is no number: the
// file is refused, so that a damaged value is never taken as another (0 or a
// fallback). The reader sets it for the time of one load.
struct TBadNumber {
    // Only a view: the byte array that was parsed has to live as long as this record. It is needed
    // to turn a node's position into a line number.
    QByteArrayView Bytes;   // what the document was parsed from
    pugi::xml_node DocRoot; // nodes of decoded blocks lie outside it: no line
    // 0 stands for "no line known", which is the case for nodes of a decoded block.
    int Line = 0;
    // Also serves as the mark that something was noted: an empty text means that no damaged number
    // has been found.
    QString Why;
};
// Null outside a load, and NoteBadNumber then does nothing. Being thread-local, it lets loads in
// different threads run without mixing their findings, and spares each reading helper an extra
// argument.
thread_local TBadNumber* tBadNumber = nullptr;

// Installs the record for one load and takes it away on any way out. The destructor sets null
// instead of an earlier record, so on one thread scopes must not be nested.
class TBadNumberScope {
public:
    explicit TBadNumberScope(TBadNumber& b) { tBadNumber = &b; }
    ~TBadNumberScope() { tBadNumber = nullptr; }
    TBadNumberScope(const TBadNumberScope&) = delete;
    TBadNumberScope& operator=(const TBadNumberScope&) = delete;
};

// What this program writes for values that are no finite number: read as unreadable, not as damage.
bool IsNonFiniteText(std::string_view t)
{
    return t == "NAN" || t == "INF" || t == "-INF";
}

// why: what is wrong with the attribute's text; empty: it is no number.
void NoteBadNumber(pugi::xml_node n, const char* name, const QString& why = QString())
{
    // pugixml gives an empty text for a missing attribute, so missing and empty are treated alike
    // here: neither is damage.
    const char* text = n.attribute(name).value();
    // NAN and INF are what a float field of ours may hold; a whole number never.
    if (!tBadNumber || !tBadNumber->Why.isEmpty() || !*text || (why.isEmpty() && IsNonFiniteText(text)))
        return;
    // A decoded block is a document of its own, so its nodes have another root and no place in the
    // bytes of the file.
    const bool inFile = n.root() == tBadNumber->DocRoot;
    tBadNumber->Line = inFile ? XmlNodeLine(n, tBadNumber->Bytes) : 0;
    tBadNumber->Why = why.isEmpty() ? XmlNotANumberText(n, name) : why;
    // A decoded block has no lines: its item is named instead (the info
    // parameters by their parameter number), unless the name itself is bad.
    for (const char* key : { "ID", "PID" })
        if (!inFile && n.attribute(key)) {
            if (std::string_view(key) != name)
                tBadNumber->Why = QStringLiteral("%1 (%2)").arg(tBadNumber->Why, QuotedXmlAttribute(n, key));
            break;
        }
}

QString BadIntegerText(pugi::xml_node n, const char* name, qint64 lo, qint64 hi)
{
    return TrEchoInfoStorageHolderComp("%1 is not a whole number from %2 to %3")
        .arg(QuotedXmlAttribute(n, name))
        .arg(lo)
        .arg(hi);
}

// A whole number that does not read or does not fit where it goes.
void NoteBadInteger(pugi::xml_node n, const char* name, qint64 lo, qint64 hi)
{
    // Passing a reason makes NoteBadNumber take NAN and INF as damage too, as these texts are
    // excused only in floating-point fields.
    NoteBadNumber(n, name, BadIntegerText(n, name, lo, hi));
}

// Present and convertible (integers within T's range); false otherwise. A
// number there but damaged is noted, so that the file is refused.
template <class T>
bool Required(pugi::xml_node n, const char* name, T& v)
{
    // A missing attribute is reported by the result alone and not noted as damage; whether the
    // block can do without it is for the caller to decide.
    if (!n.attribute(name))
        return false;
    if constexpr (std::is_same_v<T, double>) {
        if (ReadAttr(n, name, v))
            return true;
        NoteBadNumber(n, name);
        return false;
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>) {
        // Booleans and texts that do not convert are not noted, so in Opt they lead to the
        // fallback without refusing the file.
        return ReadAttr(n, name, v);
    } else {
        // Read into 64 bits first and then compared with the range of T, so that a value too large
        // is refused and not cut off. For a uint8_t the text "300" is noted as damage; a plain
        // cast would have stored 44. On failure v stays as it was.
        qint64 wide = 0;
        constexpr qint64 lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
        if (!ReadAttr(n, name, wide) || wide < lo || wide > hi) {
            NoteBadInteger(n, name, lo, hi);
            return false;
        }
        v = T(wide);
        return true;
    }
}

// Present attribute: its value, or the fallback when it does not convert
// (an empty text; anything else that does not convert refuses the file).
// Missing: v keeps what it holds.
template <class T>
void Opt(pugi::xml_node n, const char* name, T& v, T fallback)
{
    // With a damaged number the fallback is stored and reading goes on; the refusal follows in
    // LoadFromBytes, which looks at the noted number after all blocks. With an empty text nothing
    // is noted and the fallback counts.
    if (n.attribute(name) && !Required(n, name, v))
        v = fallback;
}

// Present and not empty.
bool HasValue(pugi::xml_node n, const char* name)
{
    // Lets a caller treat an empty attribute like a missing one, so that the variable keeps the
    // value it started with.
    return n.attribute(name) && *n.attribute(name).value();
}

// The units of a block, read before its items because the items are given them. The name of a code
// attribute is the name of the unit plus "Code", such as DistanceUnit and DistanceUnitCode.
struct TBlockUnits {
    QString DistStr, AmplStr;
    uint8_t DistCode = 0, AmplCode = 0;
    bool Read(pugi::xml_node b, const char* distName, const char* amplName)
    {
        const std::string d = distName, a = amplName;
        // The results for the unit texts are not looked at: a missing text leaves the string
        // empty. The codes are stricter, and one that is present but does not read fails the
        // block.
        ReadAttr(b, distName, DistStr);
        ReadAttr(b, amplName, AmplStr);
        // A code left out is 0.
        const auto code = [&b](const std::string& name, uint8_t& v) {
            return !b.attribute(name.c_str()) || Required(b, name.c_str(), v);
        };
        return code(d + "Code", DistCode) && code(a + "Code", AmplCode);
    }
};

// The node whose children are the block's items: "ItemsData" itself, or its
// decoded form, which `decoded` holds (read in place, not copied back).
pugi::xml_node ItemsData(pugi::xml_node b, bool& ok, pugi::xml_document& decoded, bool& encoded)
{
    // When this fails, `ok` is false but the raw node is still returned if it exists, so that the
    // caller can run its frame, empty the list and report the failure in the usual way.
    pugi::xml_node data = b.child("ItemsData");
    encoded = false;
    ok = data && ReadAttr(data, "Encoded", encoded);
    if (ok && encoded) {
        // The node returned here points into `decoded`, which the caller must keep alive while it
        // walks the items.
        if (pugi::xml_node items = echoxml::DecodeItemsData(data, decoded))
            return items;
        ok = false;
    }
    return data;
}

bool IsItemWithID(pugi::xml_node n, int& id)
{
    return std::string_view(n.name()) == "Item" && Required(n, "ID", id);
}

} // namespace

class TEchoInfoStorageHolder::TFileReader {
public:
    // Reads into the holder given here. LoadFromBytes passes its temporary, so a block refused
    // halfway leaves the real holder as it was.
    explicit TFileReader(TEchoInfoStorageHolder& h)
        : H(h)
    {
    }

    // The shared frame of a block: progress, list bracket, setup, the items
    // (`fill` appends them and counts them; false: one was refused), count check.
    template <class TList, class FSetup, class FFill>
    bool ItemsFrame(TList& list, int recordNumber, bool failed, FSetup setup, FFill fill)
    {
        // The order matters: the list is emptied, then `setup` gives it units and settings, then
        // the items arrive. Both brackets are closed on failure too, as the steps in between only
        // set a flag and do not return.
        H.BeginLoadProgress(recordNumber);
        int appended = 0;
        list.BeginUpdate();
        list.Clear();
        if (!setup())
            failed = true;
        if (!failed)
            failed = !fill(appended);
        list.EndUpdate();
        H.EndLoadProgress(appended);
        Loaded += appended;
        // The number of items has to match the RecordNumber of the block exactly. With 5 announced
        // and 4 present the result is false, although the 4 are in the list; the caller then
        // discards the temporary.
        return !failed && appended == recordNumber;
    }

    // A block's items as XML nodes, each read by `readItem`.
    template <class TList, class FSetup, class FItem>
    bool Block(pugi::xml_node b, TList& list, FSetup setup, FItem readItem)
    {
        // Without a readable RecordNumber or without an ItemsData element the block is refused
        // before the list is touched.
        int recordNumber = 0;
        if (!b || !Required(b, "RecordNumber", recordNumber))
            return false;
        bool dataOk = false, encoded = false;
        pugi::xml_document decoded;
        pugi::xml_node data = ItemsData(b, dataOk, decoded, encoded);
        if (!data)
            return false;
        return ItemsFrame(list, recordNumber, !dataOk, setup, [&](int& appended) {
            for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
                // Text beside the items of an encoded block is no item.
                if (encoded && (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata))
                    continue;
                // One refused item ends the block. Any node that `readItem` does not recognise
                // counts as refused, not as something to be skipped.
                if (!readItem(n))
                    return false;
                ++appended;
                H.StepLoadProgress(1);
            }
            return true;
        });
    }

    bool EchoList(pugi::xml_node b, TEchoListItems& l)
    {
        TBlockUnits u;
        int selectedPeak = -1;
        // The selected peak and the units are needed by each item, so they are read ahead of the
        // frame; without them the list is not even cleared.
        if (!b || !Required(b, "SelectedPeak", selectedPeak)
            || !u.Read(b, "DistanceUnit", "AmplitudeUnit"))
            return false;
        // The automatic choice of units is switched off in the setup, so that the units of the
        // file are kept as they stand. Afterwards the remembered state comes back, and then the
        // state from the file, if it reads, takes its place.
        const bool autoUnits = l.AutoUnitDimByUnitCode();
        const bool ok = Block(
            b, l,
            [&] {
                l.SetAutoUnitDimByUnitCode(false);
                l.SetDistAndAmplUnit(u.DistStr, u.DistCode, u.AmplStr, u.AmplCode);
                return true;
            },
            [&](pugi::xml_node n) {
                int id = 0;
                if (!IsItemWithID(n, id))
                    return false;
                // Added only after the ID has been read, so a refused item does not leave an empty
                // entry behind.
                TEchoListItem* e = l.Add();
                if (!e)
                    return false;
                double dist = 0, ampl = 0, extra = -1, extra2 = -1;
                uint16_t ad = 0;
                int peak = -1;
                Opt(n, "DistanceValue", dist, 0.0);
                if (HasValue(n, "AmplitudeValue"))
                    Opt(n, "AmplitudeValue", ampl, 0.0);
                // These replace the -1 set above: an item without the attribute gets 0, one with
                // an empty attribute gets -1.
                extra = 0;
                extra2 = 0;
                Opt(n, "ExtraValue", extra, -1.0);
                Opt(n, "ExtraValue2", extra2, -1.0);
                Opt<uint16_t>(n, "AmplADValue", ad, 0);
                if (HasValue(n, "SelectedPeak"))
                    Opt(n, "SelectedPeak", peak, -1);
                e->BeginUpdate();
                e->SetNoIndex(id);
                e->SetDistValue(dist);
                e->SetDistUnit(u.DistStr, u.DistCode);
                e->SetAmplValue(ampl);
                e->SetAmplUnit(u.AmplStr, u.AmplCode);
                // The peak index of the item itself counts when it is given; without one, or with
                // -1, the one of the block is used. EchoList of the writer puts it on the block
                // only.
                e->SetIndexSPeak(peak == -1 ? selectedPeak : peak);
                e->SetExtraValue(extra);
                e->SetExtraValue2(extra2);
                e->SetAmplADValue(ad);
                // The file has no attribute for this flag: an echo that could be read counts as
                // valid.
                e->SetValueOkValid(true);
                e->EndUpdate();
                return true;
            });
        l.SetAutoUnitDimByUnitCode(autoUnits);
        bool fileAuto = autoUnits;
        if (ReadAttr(b, "AutoUnitByUnitCodeOn", fileAuto))
            l.SetAutoUnitDimByUnitCode(fileAuto);
        return ok;
    }

    // Sets up a map before its items arrive. Leaves the automatic units off, so each use needs
    // RestoreAuto afterwards. Returns true in any case, which suits it as a setup step; a damaged
    // number shows through the noted one instead.
    template <class TMap>
    static bool Sampling(pugi::xml_node b, TMap& m, const TBlockUnits& u)
    {
        double sampleTime = 0, sampleDist = 1.0;
        uint8_t sampleDistCode = 0;
        Opt(b, "SampeTInUsec", sampleTime, 0.0);
        Opt(b, "SampleDist", sampleDist, 1.0);
        Opt<uint8_t>(b, "SampleDistUCode", sampleDistCode, 0);
        m.SetAutoUnitDimByUnitCode(false);
        m.SetDistAndAmplUnit(u.DistStr, u.DistCode, u.AmplStr, u.AmplCode);
        m.SetSampleTimeInUSec(sampleTime);
        m.SetOneSampleDistanceValue(sampleDist);
        m.SetOneSampleDistanceValueUnitCode(sampleDistCode);
        // Written by us and harmless to restore.
        bool valid = false;
        int zero = -1;
        // Restored after the setters for the sample distance, so that the values of the file stand
        // at the end. An attribute that is missing or does not read leaves the map's own value.
        if (ReadAttr(b, "SampleDistValid", valid))
            m.SetOneSampleDistValid(valid);
        if (b.attribute("IndexOfSampleAtZeroDistance") && Required(b, "IndexOfSampleAtZeroDistance", zero))
            m.SetIndexOfSampleAtZeroDistance(zero);
        return true;
    }

    // Called after good and failed blocks alike: first the state from before the load, then the
    // state from the file if there is one that reads.
    template <class TMap>
    static void RestoreAuto(pugi::xml_node b, TMap& m, bool remembered)
    {
        m.SetAutoUnitDimByUnitCode(remembered);
        bool fileAuto = remembered;
        if (ReadAttr(b, "AutoUnitByUnitCodeOn", fileAuto))
            m.SetAutoUnitDimByUnitCode(fileAuto);
    }

    // A name equal to a literal, compared in line: a call to strcmp per
    // attribute was a tenth of a whole map's load. Stops at the first
    // difference, so it never reads past the end of a shorter name.
    static bool NameIs(const char* name, std::string_view literal)
    {
        for (size_t i = 0; i < literal.size(); ++i)
            if (name[i] != literal[i])
                return false;
        // The name must end here as well. The name "Items" passes the loop for the literal "Item"
        // and is turned down by this test.
        return name[literal.size()] == 0;
    }

    // One sample between reading and adding. The ID is missing because it is only checked and not
    // kept: AddLoadedItem is not given one.
    struct TPlainSample {
        uint16_t AD = 0;
        double Dist = 0, Ampl = 0;
        bool DistValid = false, Negative = false;
    };

    // The attributes of a sample as this program writes them, in this order.
    static constexpr std::string_view kSampleAttributes[6] = { "ID", "Negative", "ADValue", "DistanceValue",
                                                               "DistanceValueValid", "AmplitudeValue" };

    // The six attribute texts of a sample, plain numbers and booleans.
    static bool PlainSampleValues(const std::string_view (&v)[6], TPlainSample& s)
    {
        // The texts come in the order of kSampleAttributes. Anything that is not plain, or out of
        // range such as an ADValue of 70000, gives false without noting damage; the general reader
        // then decides between fallback and refusal. `s` may be partly filled at that point.
        int64_t id = 0, ad = 0;
        if (!echotext::ReadPlainInt(v[0], id) || id < std::numeric_limits<int>::min()
            || id > std::numeric_limits<int>::max() || !echotext::ReadPlainBool(v[1], s.Negative)
            || !echotext::ReadPlainInt(v[2], ad) || ad < 0 || ad > 0xFFFF || !echotext::ReadPlainFloat(v[3], s.Dist)
            || !echotext::ReadPlainBool(v[4], s.DistValid) || !echotext::ReadPlainFloat(v[5], s.Ampl))
            return false;
        s.AD = uint16_t(ad);
        return true;
    }

    // A sample as this program writes it: these attributes in this order,
    // plain number texts; read without lookups by name or QString.
    static bool PlainSample(pugi::xml_node n, TPlainSample& s)
    {
        if (!NameIs(n.name(), "Item"))
            return false;
        pugi::xml_attribute a = n.first_attribute();
        std::string_view v[6];
        for (int i = 0; i < 6; ++i, a = a.next_attribute()) {
            if (!a || !NameIs(a.name(), kSampleAttributes[i]))
                return false;
            v[i] = a.value();
        }
        // After six matches no attribute may be left. A sample with a seventh one is not of the
        // plain form and is read by name.
        return !a && PlainSampleValues(v, s);
    }

    // The decoded items of an encoded map exactly as this program writes
    // them ("<ItemsData>", then "<Item ID=\"..\" .../>" with the six plain
    // attributes, then "</ItemsData>"; white space between elements), read
    // straight from the text: a second XML document of thousands of nodes
    // was a third of a map's load. False for any other form, which the
    // general reader then takes.
    static bool ScanPlainSamples(std::string_view x, std::vector<TPlainSample>& out)
    {
        size_t i = 0;
        // Skips white space and tells whether there was any. Between elements it may be absent,
        // but before an attribute it is required.
        const auto space = [&x, &i] {
            const size_t from = i;
            while (i < x.size() && (x[i] == ' ' || x[i] == '\t' || x[i] == '\r' || x[i] == '\n'))
                ++i;
            return i > from;
        };
        // Steps forward only on a full match, so a failed try can be followed by another at the
        // same place. The position never goes beyond the end of the text, which substr requires.
        const auto literal = [&x, &i](std::string_view s) {
            if (x.substr(i, s.size()) != s)
                return false;
            i += s.size();
            return true;
        };
        // Nothing but white space after the end.
        const auto atEnd = [&] {
            space();
            return i == x.size();
        };
        space();
        if (literal("<ItemsData/>"))
            return atEnd();
        if (!literal("<ItemsData>"))
            return false;
        for (;;) {
            space();
            // Tried ahead of the item, as each round starts at either the end tag or the next
            // sample. A text that breaks off matches neither and gives false.
            if (literal("</ItemsData>"))
                return atEnd();
            // This also matches the beginning of a longer name such as "<Items"; the white space
            // demanded before the first attribute then turns it down.
            if (!literal("<Item"))
                return false;
            std::string_view v[6];
            for (int k = 0; k < 6; ++k) {
                if (!space() || !literal(kSampleAttributes[k]) || !literal("=\""))
                    return false;
                const size_t end = x.find('"', i);
                if (end == std::string_view::npos)
                    return false;
                // Taken as it stands, without resolving character references. That is enough,
                // because the plain readers accept only digits, signs and the two boolean words,
                // and a value with "&" makes the scan fail.
                v[k] = x.substr(i, end - i);
                i = end + 1;
            }
            space();
            TPlainSample s;
            if (!literal("/>") || !PlainSampleValues(v, s))
                return false;
            // Samples found before a failure remain in `out`; the caller drops them together with
            // the failed scan.
            out.push_back(s);
        }
    }

    // Any other form: by name, with the general conversions and their fallbacks.
    static bool AnySample(pugi::xml_node n, TPlainSample& s)
    {
        int id = 0;
        if (!IsItemWithID(n, id))
            return false;
        // Clears what a failed plain attempt may have left, as a missing attribute keeps the value
        // the field already has.
        s = TPlainSample();
        Opt<uint16_t>(n, "ADValue", s.AD, 0);
        Opt(n, "DistanceValue", s.Dist, 0.0);
        Opt(n, "DistanceValueValid", s.DistValid, false);
        if (HasValue(n, "AmplitudeValue"))
            Opt(n, "AmplitudeValue", s.Ampl, 0.0);
        Opt(n, "Negative", s.Negative, false);
        return true;
    }

    bool Map(pugi::xml_node b, TEchoMapItems& m)
    {
        TBlockUnits u;
        if (!b || !u.Read(b, "DistanceValueUnit", "AmplitudeValueUnit"))
            return false;
        const bool autoUnits = m.AutoUnitDimByUnitCode();
        // One time stamp for the whole map: reading the clock per sample costs more than the sample.
        const TDateTime loadedAt = NowDateTime();
        bool taken = false;
        // The quick way is tried first. What decides about the second way is `taken` and not `ok`:
        // a map in the plain form that fails, for example by a wrong count, is refused and not
        // read again.
        bool ok = EncodedPlainMap(b, m, u, loadedAt, taken);
        if (!taken)
            ok = Block(
                b, m, [&] { return Sampling(b, m, u); },
                [&](pugi::xml_node n) {
                    TPlainSample p;
                    // The map's units are the block's (set up before the items).
                    return (PlainSample(n, p) || AnySample(n, p))
                        && m.AddLoadedItem(p.AD, p.Dist, p.DistValid, p.Ampl, p.Negative, loadedAt);
                });
        // The window is read even if the samples failed; that does no harm, as the block is then
        // refused as a whole.
        WinInfo(b.child("EchoMapWinInfoData"), *m.EchoMapWinInfo());
        RestoreAuto(b, m, autoUnits);
        return ok;
    }

    // An encoded map in this program's own form, in the frame Block reads a
    // map in. `taken` false: the block is of another form and Block reads it.
    bool EncodedPlainMap(pugi::xml_node b, TEchoMapItems& m, const TBlockUnits& u, TDateTime loadedAt, bool& taken)
    {
        taken = false;
        int recordNumber = 0;
        bool encoded = false;
        pugi::xml_node data = b.child("ItemsData");
        // Each return up to the scan leaves `taken` false and hands the block to Block. A negative
        // count goes there too and is refused, since no number of items can equal it.
        if (!Required(b, "RecordNumber", recordNumber) || recordNumber < 0 || !data
            || !ReadAttr(data, "Encoded", encoded) || !encoded)
            return false;
        const char* text = data.text().get();
        QByteArray xml;
        // The encoded text is not copied: the array only refers to the text inside the parsed
        // document, which outlives this call.
        if (!*text || !Base64Decode(QByteArray::fromRawData(text, qsizetype(std::strlen(text))), xml))
            return false;
        std::vector<TPlainSample> samples;
        // A sample takes well over 60 characters: the count in the file cannot make this reserve too much.
        samples.reserve(std::min(size_t(recordNumber), size_t(xml.size()) / 60 + 1));
        // The whole text is scanned before the map is touched, so Block still finds the map as it
        // was when the form does not fit.
        if (!ScanPlainSamples(std::string_view(xml.constData(), size_t(xml.size())), samples))
            return false;
        // From here on the block belongs to this way, and its result is final.
        taken = true;
        return ItemsFrame(m, recordNumber, false, [&] { return Sampling(b, m, u); }, [&](int& appended) {
            for (const TPlainSample& p : samples) {
                if (!m.AddLoadedItem(p.AD, p.Dist, p.DistValid, p.Ampl, p.Negative, loadedAt))
                    return false;
                ++appended;
                H.StepLoadProgress(1);
            }
            return true;
        });
    }

    static void WinInfo(pugi::xml_node w, TEchoMapWinInfo& info)
    {
        bool valid = false;
        // Without a readable validity flag the window is only marked invalid; its other fields
        // keep what they hold.
        if (!w || !w.attribute("ValueOkValid") || !ReadAttr(w, "ValueOkValid", valid)) {
            info.SetValueOkValid(false);
            return;
        }
        int32_t start = -1, width = -1;
        double startDist = 0, widthDist = 0, height = 0;
        uint8_t distCode = 0, heightCode = 0;
        Opt(w, "StartPozIndex", start, -1);
        Opt(w, "WidthItemCount", width, -1);
        Opt(w, "StartPozDist", startDist, 0.0);
        Opt(w, "WidthInDist", widthDist, 0.0);
        Opt<uint8_t>(w, "DistUnitCode", distCode, 0);
        Opt(w, "Height", height, 0.0);
        Opt<uint8_t>(w, "HeightUnitCode", heightCode, 0);
        info.BeginUpdate();
        info.SetValueOkValid(valid);
        info.SetStartPozIndex(start);
        info.SetWidthItemCount(width);
        info.SetStartPozDist(startDist);
        info.SetWidthInDist(widthDist);
        info.SetDistUnitCode(distCode);
        info.SetHeight(height);
        info.SetHeightUnitCode(heightCode);
        info.EndUpdate();
    }

    bool MapEntry(pugi::xml_node b, TEchoMapsItem* entry)
    {
        int id = 0;
        if (!b || !entry || !Required(b, "EMapID", id))
            return false;
        QString caption;
        bool upl = false;
        Opt(b, "EMapCaptionName", caption, QString());
        Opt(b, "UplDwlChecked", upl, false);
        entry->BeginUpdate();
        // The entry takes the ID from the file. CopyOnlyValuesTo and the sibling pairs find maps
        // by this ID, whatever their position.
        entry->SetEItemID(id);
        entry->SetCaptionName(caption);
        entry->EchoMap()->SetUplDwlChecked(upl);
        const bool ok = Map(b, *entry->EchoMap());
        entry->EndUpdate();
        return ok;
    }

    bool Threshold(pugi::xml_node b, TThresholdMapItems& m)
    {
        TBlockUnits u;
        if (!b || !u.Read(b, "DistanceValueUnit", "AmplitudeValueUnit"))
            return false;
        int32_t mapID = -1;
        QString caption;
        bool upl = false, inhibit = false;
        Opt(b, "THMapID", mapID, -1);
        Opt(b, "THMapCaptionName", caption, QString());
        Opt(b, "UplDwlChecked", upl, false);
        Opt(b, "ShowInhibitItems", inhibit, false);
        const bool autoUnits = m.AutoUnitDimByUnitCode();
        const bool ok = Block(
            b, m,
            [&] {
                // The caption, the ID and the flags were read before the frame, but they are set
                // only here, after the list has been emptied.
                Sampling(b, m, u);
                m.SetTresholdMapID(mapID);
                m.SetCaptionName(caption);
                m.SetUplDwlChecked(upl);
                m.SetShowInhibitItems(inhibit);
                return true;
            },
            [&](pugi::xml_node n) {
                int id = 0;
                if (!IsItemWithID(n, id))
                    return false;
                TThresholdMapItem* p = m.Add();
                uint16_t ad = 0;
                // The values an item keeps when an attribute is missing; they are the same as the
                // fallbacks for an empty one. Visible is the only flag that starts as true.
                double dist = 0, ampl = 0, xmin = -1, xmax = -1, ymin = -1, ymax = -1;
                bool distValid = false, visible = true, locked = false, editable = false, xon = false, yon = false;
                int32_t trSe = -1, group = -1, type = -1;
                Opt<uint16_t>(n, "ADValue", ad, 0);
                Opt(n, "DistanceValue", dist, 0.0);
                Opt(n, "DistanceValueValid", distValid, false);
                if (HasValue(n, "AmplitudeValue"))
                    Opt(n, "AmplitudeValue", ampl, 0.0);
                Opt(n, "TrSeItemID", trSe, -1);
                Opt(n, "Visible", visible, true);
                Opt(n, "GroupID", group, -1);
                Opt(n, "TypeID", type, -1);
                Opt(n, "Locked", locked, false);
                Opt(n, "EditableThisPoint", editable, false);
                Opt(n, "XAxisCheckOn", xon, false);
                Opt(n, "XAxisMovableMinValue", xmin, -1.0);
                Opt(n, "XAxisMovableMaxValue", xmax, -1.0);
                Opt(n, "YAxisCheckOn", yon, false);
                Opt(n, "YAxisMovableMinValue", ymin, -1.0);
                Opt(n, "YAxisMovableMaxValue", ymax, -1.0);
                p->BeginUpdate();
                p->SetVisible(visible);
                p->SetADValue(ad);
                p->SetDistValue(dist);
                p->SetDistValueValid(distValid);
                p->SetDistUnit(u.DistStr, u.DistCode);
                p->SetAmplValue(ampl);
                p->SetAmplUnit(u.AmplStr, u.AmplCode);
                p->SetThreholdSettingsItemID(trSe);
                p->SetGroupID(group);
                p->SetTypeID(type);
                p->SetLocked(locked);
                p->SetEditableThisPoint(editable);
                p->SetXAxisCheckOn(xon);
                p->SetXAxisMovableMinValue(xmin);
                p->SetXAxisMovableMaxValue(xmax);
                p->SetYAxisCheckOn(yon);
                p->SetYAxisMovableMinValue(ymin);
                p->SetYAxisMovableMaxValue(ymax);
                p->EndUpdate();
                return true;
            });
        RestoreAuto(b, m, autoUnits);
        return ok;
    }

    bool Info(pugi::xml_node b, TEchoMapInfoParameters& params)
    {
        TEchoMapInfoParamItems& l = *params.EchoMapInfoParameters();
        // The model is held in an update bracket around the whole block, besides the one that the
        // frame opens on the list inside it. It is closed before the result is returned, also on
        // failure.
        params.BeginUpdate();
        const bool ok = Block(
            b, l, [] { return true; },
            [&](pugi::xml_node n) {
                int pid = 0;
                // These items carry a PID instead of an ID, so IsItemWithID cannot be used; a
                // missing or damaged PID refuses the block.
                if (std::string_view(n.name()) != "Item" || !Required(n, "PID", pid))
                    return false;
                bool used = true, valid = false, checked = false, upl = false, selected = false, sep = false,
                     writeSec = false;
                int digit = 0, group = -1;
                QString caption, valueStr, unit;
                double value = -1.0;
                uint8_t unitCode = 0;
                uint16_t security = 0xC0FF;
                Opt(n, "UsedOn", used, true);
                Opt(n, "ParamDigitSType", digit, 0);
                // A number outside the known digit types is set to 0 and does not refuse the file.
                // The cast to the enumeration further down relies on this check.
                if (digit < pdst_NotSegmented || digit > pdst_DigitD)
                    digit = 0;
                Opt(n, "Caption", caption, QString());
                Opt(n, "Value", value, -1.0);
                Opt(n, "ValueInStr", valueStr, QString());
                Opt(n, "ValueUnit", unit, QString());
                // An empty unit code counts as none and leaves 0.
                if (HasValue(n, "ValueUnitCode"))
                    Opt<uint8_t>(n, "ValueUnitCode", unitCode, 0);
                Opt<uint16_t>(n, "SecurityLevel", security, 0xC0FF);
                Opt(n, "UseSecLevelSepPItem", sep, false);
                Opt(n, "WriteSecLevValueToPItemEnabled", writeSec, false);
                Opt(n, "CheckedState", checked, false);
                Opt(n, "UplDwlCheckedState", upl, false);
                Opt(n, "SelectedState", selected, false);
                Opt(n, "GroupID", group, -1);
                Opt(n, "ValueValid", valid, false);
                TEchoMapInfoParamItem* p = l.Add();
                p->BeginUpdate();
                p->SetItemNumberID(pid);
                p->SetUsedOn(used);
                p->SetItemDigit(TParamDigitSType(digit));
                p->SetCaption(caption);
                p->SetValue(value);
                p->SetValueInStr(valueStr);
                p->SetValueUnit(unit);
                p->SetValueUnitCode(unitCode);
                p->SetSecurityLevel(security);
                p->SetUseSecurityLevelSeparetFromParamItem(sep);
                p->SetWriteSecurityLevelValueToParamItemEnabled(writeSec);
                p->SetChecked(checked);
                p->SetUplDwnChecked(upl);
                p->SetSelected(selected);
                p->SetGroupID(group);
                p->SetValueValid(valid);
                p->EndUpdate();
                return true;
            });
        params.EndUpdate();
        return ok;
    }

    TEchoInfoStorageHolder& H;
    // The items added by all blocks so far, including those of a block that failed in the end. It
    // becomes the result of a successful load.
    int32_t Loaded = 0;
};

// Three cases: nothing noted gives an empty text, a known line gives the message with file and
// line, and a value from a decoded block, which has no line, gives the file name and the reason
// only.
QString TEchoInfoStorageHolder::LoadErrorText(const QString& fileName) const
{
    if (FLastLoadErrorWhy.isEmpty())
        return QString();
    if (FLastLoadErrorLine > 0)
        return FileLineText(fileName, FLastLoadErrorLine, FLastLoadErrorWhy);
    return QStringLiteral("\"%1\": %2").arg(QFileInfo(fileName).fileName(), FLastLoadErrorWhy);
}

// Records the reason and returns 0, so that a failing path can end with a single return statement.
int32_t TEchoInfoStorageHolder::Fail(TEchoInfoSHLoadError e)
{
    FLastLoadError = e;
    return 0;
}

namespace {

// Both marks are negative, so neither can equal the type of a device holder, which is 0 or more.
// They are kept apart because a file that names no type may load, while one with an unreadable
// type may not.
constexpr int kNoFileDeviceType = -1;
constexpr int kUnreadableFileDeviceType = -2;

// The device type a file names in its extended header, kNoFileDeviceType when
// it names none, kUnreadableFileDeviceType when it is no number.
int FileDeviceType(pugi::xml_node header)
{
    int type = kNoFileDeviceType;
    const pugi::xml_node t = header.child("ExtendedHeaderData").child("DeviceIdentifyInfo").child("DevTypeID");
    if (t && !TryTextToInt(QString::fromUtf8(t.text().get()).trimmed(), type))
        return kUnreadableFileDeviceType;
    return type;
}

// The map and sibling IDs of the siblings block. An item with an attribute
// that is missing or no whole number pairs nothing and is skipped, a count
// that does not read skips them all; the rest of the file loads either way.
// `skipped` says which and why.
std::vector<std::pair<int, int>> ReadSiblings(pugi::xml_node s, QByteArrayView bytes,
                                             std::vector<TEchoInfoSHLoadNote>& skipped)
{
    constexpr qint64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Reads a whole number within the range of int. Unlike Required it notes nothing, because a
    // damaged sibling item must not refuse the file; the third argument may be left out when only
    // the check is wanted.
    const auto readable = [](pugi::xml_node n, const char* name, int* value = nullptr) {
        qint64 wide = 0;
        if (!ReadAttr(n, name, wide) || wide < lo || wide > hi)
            return false;
        if (value)
            *value = int(wide);
        return true;
    };
    // A missing count is accepted, and a readable one is not compared with the number of items.
    if (s.attribute("RecordNumber") && !readable(s, "RecordNumber")) {
        skipped.push_back({ XmlNodeLine(s, bytes), TrEchoInfoStorageHolderComp("the sibling items were skipped: %1")
                                                       .arg(BadIntegerText(s, "RecordNumber", lo, hi)) });
        return {};
    }
    std::vector<std::pair<int, int>> pairs;
    for (pugi::xml_node n = s.child("Item"); n; n = n.next_sibling("Item")) {
        const char* const names[3] = { "ID", "EMapID", "SiblingID" };
        int values[3] = {};
        QString why;
        // Stops at the first attribute that is missing or damaged, so the note names one reason
        // for each item.
        for (int i = 0; i < 3 && why.isEmpty(); ++i) {
            if (!n.attribute(names[i]))
                why = TrEchoInfoStorageHolderComp("it has no %1").arg(QLatin1String(names[i]));
            else if (!readable(n, names[i], &values[i]))
                why = BadIntegerText(n, names[i], lo, hi);
        }
        if (!why.isEmpty()) {
            // Each part ends with a space, which is why the message below has none after %1. With
            // an ID of 2 the part in front of "was skipped" shows that attribute; an item without
            // ID and EMapID gives just "the sibling item was skipped".
            QString item; // the item as far as it names itself
            for (const char* name : { "ID", "EMapID" })
                if (n.attribute(name))
                    item += QuotedXmlAttribute(n, name) + QLatin1Char(' ');
            skipped.push_back({ XmlNodeLine(n, bytes),
                                TrEchoInfoStorageHolderComp("the sibling item %1was skipped: %2").arg(item, why) });
            continue;
        }
        // An item with the ID -1 is passed over without a note.
        if (values[0] != -1)
            pairs.emplace_back(values[1], values[2]);
    }
    return pairs;
}

// Sets the pairs in the order of the file, within one update bracket. The IDs are looked up in the
// holder given here, so its entries must already carry the IDs of the file.
void ApplySiblings(const std::vector<std::pair<int, int>>& pairs, TEchoMapsItems& maps)
{
    maps.BeginUpdate();
    for (const auto& [mapID, siblingID] : pairs)
        maps.SetItemSibling(mapID, siblingID);
    maps.EndUpdate();
}

} // namespace

// The load behind all the public ones. Everything is read into a temporary holder and taken over
// at the end, so a file refused on the way leaves the lists and maps as they were. The result is
// the number of items read, and 0 on failure; FLastLoadError tells a failure from a file without
// items.
int32_t TEchoInfoStorageHolder::LoadFromBytes(const QByteArray& bytes, bool aCheckCRCAtLoad, bool aCopyFromOnlyValuesToIn)
{
    BeginLoadProgress(0);
    FLastLoadedCRCIsError = false;
    FLastLoadError = TEchoInfoSHLoadError::None;
    FLastLoadFileName.clear();
    FLastLoadWhy.clear();
    FLastLoadErrorLine = 0;
    FLastLoadErrorWhy.clear();
    FLastLoadSkipped.clear();
    SetRefreshFlag();
    int32_t result = 0;
    // Run as a lambda so that each early return leaves only this part: the end of the progress
    // bracket and the clearing of the refresh flag below are reached in any case. `result` stays 0
    // unless the end is reached.
    [&] {
        pugi::xml_document doc;
        if (!ParseXml(doc, bytes, &FLastLoadWhy))
            return Fail(TEchoInfoSHLoadError::ParseError);
        pugi::xml_node root = doc.child(kRootName);
        pugi::xml_node header = root.child("Header");
        if (!root || !header)
            return Fail(TEchoInfoSHLoadError::NotEchoMapFile);
        if (!StrToModuleVersion(QString::fromUtf8(header.child("VersionInfo").text().get()), FLastLoadedModuleVersion))
            FLastLoadedModuleVersion = {};
        int expected = -1;
        // A missing or unreadable record count is no error: it only serves as the total of the
        // progress display.
        if (!TryTextToInt(QString::fromUtf8(header.child("AllRecordCount").text().get()).trimmed(), expected))
            expected = -1;
        pugi::xml_node crc = header.child("CRC");
        const uint32_t stored = TCRC32Core::HexToLongword(QString::fromUtf8(crc.text().get()).trimmed());
        // The stored checksum was calculated with this element empty, so it is emptied before the
        // comparison, after its text has been read.
        crc.remove_children();
        // For failures after the version has been read: the version of a refused file must not
        // remain as the last loaded one.
        const auto failed = [&](TEchoInfoSHLoadError e) {
            FLastLoadedModuleVersion = {};
            return Fail(e);
        };
        TEchoInfoStorageHolder temp;
        if (expected > 0)
            SetLoadProgressTotal(expected);
        // Checked before the extended header is handed to a handler and before any block is read.
        // With the check switched off a wrong checksum goes unreported.
        if (aCheckCRCAtLoad && !echoxml::XmlCRC32Matches(doc, stored)) {
            FLastLoadedCRCIsError = true;
            return failed(TEchoInfoSHLoadError::CRCError);
        }
        if (pugi::xml_node ext = header.child("ExtendedHeaderData"))
            if (OnEndReadExtendedDataFromXMLHeader && !OnEndReadExtendedDataFromXMLHeader(this, ext))
                return failed(TEchoInfoSHLoadError::HeaderRefused);
        // A device's own holder takes no file of another device type.
        const int fileType = FileDeviceType(header);
        // For a holder of device type 5, a file of type 7 is refused, and so is one whose type is
        // no number; a file that names no type passes. A holder without a type of its own takes
        // them all.
        if (FDeviceTypeID >= 0 && fileType != kNoFileDeviceType && fileType != FDeviceTypeID)
            return failed(TEchoInfoSHLoadError::DeviceTypeMismatch);
        TBadNumber badNumber;
        badNumber.Bytes = bytes;
        badNumber.DocRoot = doc.root();
        // Active until the lambda ends, so damage in any block and in the measured distance is
        // noted. The record is declared before it and so outlives it.
        const TBadNumberScope badNumberScope(badNumber);
        TFileReader r(temp);
        bool ok = r.EchoList(root.child("EchoListData"), *temp.EchoList());
        // The echo list, the four maps and the parameter block are required; the threshold maps,
        // the measured distance, the siblings and the descriptor may be missing.
        for (int i = 0; i < 4 && ok; ++i)
            ok = r.MapEntry(root.child(kMapBlockNames[i]), temp.EchoMapsItemAt(i));
        pugi::xml_node th = root.child("ThresholdMapData");
        if (ok && th)
            ok = r.Threshold(th, *temp.ThresholdMap());
        // The next block of the same name is the interface threshold map, following the order in
        // which Write puts them out.
        pugi::xml_node ith = th ? th.next_sibling("ThresholdMapData") : pugi::xml_node();
        if (ok && ith)
            ok = r.Threshold(ith, *temp.InterfaceThresholdMap());
        ok = ok && r.Info(root.child("EchoInfoParamData"), *temp.EchoMapParamInfos());
        if (ok)
            if (pugi::xml_node md = root.child("MeasuredDistance")) {
                double v = 0;
                QString unit;
                uint8_t code = 0;
                bool valid = false;
                // All or nothing: the four parts are taken over only if each of them is there and
                // reads. A block with one part missing is ignored without failing the load, but a
                // damaged number in it is noted and refuses the file.
                if (Required(md, "Value", v) && md.attribute("Unit") && ReadAttr(md, "Unit", unit)
                    && Required(md, "UnitCode", code) && Required(md, "ValueValid", valid)) {
                    temp.SetMDistValue(v);
                    temp.SetMDistValueUnitStr(unit);
                    temp.SetMDistValueUnitCode(code);
                    temp.SetMDistValueValid(valid);
                }
            }
        std::vector<std::pair<int, int>> siblings;
        std::vector<TEchoInfoSHLoadNote> skipped;
        // A load of values only keeps the sibling pairs of the target, so the block is not read
        // then and no notes arise.
        if (ok && !aCopyFromOnlyValuesToIn)
            if (pugi::xml_node s = root.child("EchoMapsSiblingsSettings"))
                siblings = ReadSiblings(s, bytes, skipped);
        pugi::xml_node inner = root.child("ThresholdCurveDescriptorSettings").child("ThresholdCurveDescriptorSettings");
        int dataCount = 0;
        const bool hasDataCount = ok && inner && Required(inner, "DataCount", dataCount);
        // A damaged number says where it stands, whatever else failed after it.
        if (!badNumber.Why.isEmpty()) {
            FLastLoadErrorLine = badNumber.Line;
            FLastLoadErrorWhy = badNumber.Why;
            return failed(TEchoInfoSHLoadError::BadBlock);
        }
        if (!ok)
            return failed(TEchoInfoSHLoadError::BadBlock);
        // The descriptor only from a file that names this device's type.
        const bool descriptorAllowed = FDeviceTypeID < 0 || fileType == FDeviceTypeID;
        bool descriptorRead = false;
        if (FThresholdCurveDescriptorSettings && descriptorAllowed && hasDataCount) {
            bool encoded = false;
            pugi::xml_node data = inner.child("ThCDSettingsData");
            // The settings go straight into this holder's descriptor and not into the temporary,
            // so this has to wait until all the blocks have been accepted.
            if (data && ReadAttr(inner, "Encoded", encoded) && (!encoded || echoxml::DecodeItemsDataNode(data))) {
                BeginLoadProgress(dataCount);
                FThresholdCurveDescriptorSettings->BeginUpdate();
                descriptorRead = FThresholdCurveDescriptorSettings->LoadThresholdCurveDescriptorSettingsFromXmlNode(data, false);
                FThresholdCurveDescriptorSettings->EndUpdate();
                EndLoadProgress(descriptorRead ? dataCount : 0);
            }
        }
        ReadOtherDataFromXMLNode(root.child("OtherData"));
        if (aCopyFromOnlyValuesToIn) {
            temp.CopyOnlyValuesTo(this);
        } else {
            // The temporary's samples move over rather than being copied.
            for (int i = 0; i < temp.EchoMaps()->Count(); ++i)
                temp.EchoMaps()->GetItem(i)->EchoMap()->SetSamplesMoveOnAssign(true);
            Assign(&temp);
            // After Assign, because only then do the entries here carry the IDs and maps of the
            // file that the pairs refer to.
            ApplySiblings(siblings, *FEchoMapsItems);
            // Set only for a load that succeeded; otherwise the list stays empty, as it was
            // cleared at the start.
            FLastLoadSkipped = std::move(skipped);
        }
        // The map points lost the setting points they linked to: rebuild them.
        if (descriptorRead)
            StartReCalcThresholdMaps();
        // Counts the items of the blocks; those of the descriptor and the sibling pairs are not
        // included.
        result = r.Loaded;
        return result;
    }();
    EndLoadProgress(result);
    ClearRefreshFlag();
    return result;
}

int32_t TEchoInfoStorageHolder::LoadFromStream(QIODevice* aStream, bool aCheckCRCAtLoad, bool aCopyFromOnlyValuesToIn)
{
    // Cleared here as well, because a device that cannot be read ends in Fail without reaching
    // LoadFromBytes, and the name of an earlier file would otherwise appear in the message.
    FLastLoadFileName.clear();
    FLastLoadWhy.clear();
    QByteArray bytes;
    if (!echoxml::ReadWholeDevice(aStream, bytes))
        return Fail(TEchoInfoSHLoadError::NoStream);
    return LoadFromBytes(bytes, aCheckCRCAtLoad, aCopyFromOnlyValuesToIn);
}

int32_t TEchoInfoStorageHolder::LoadFromFileWith(const QString& aFileNameWithPath, bool aCheckCRCAtLoad, bool aOnlyValues)
{
    // An echo-map file holds a few megabytes at most.
    constexpr qint64 kMaxEchoMapFileBytes = 64LL * 1024 * 1024;
    // Set before reading, so that a file that cannot be opened is named in the error text.
    FLastLoadFileName = aFileNameWithPath;
    FLastLoadWhy.clear();
    // A named pipe or a device is refused without being waited on; no
    // checksum was looked at, so none is said to be wrong.
    QByteArray bytes;
    if (ReadFileWhole(aFileNameWithPath, kMaxEchoMapFileBytes, bytes, &FLastLoadWhy) != TFileReadRefusal::None) {
        FLastLoadedCRCIsError = false;
        return Fail(TEchoInfoSHLoadError::NoStream);
    }
    const int32_t loaded = LoadFromBytes(bytes, aCheckCRCAtLoad, aOnlyValues);
    FLastLoadFileName = aFileNameWithPath; // the bytes' load knows no name
    return loaded;
}

QString TEchoInfoStorageHolder::LastLoadSkippedText() const
{
    QStringList lines;
    // One text line for each skipped sibling item. The notes keep line and reason apart, since
    // LoadFromBytes does not know the file name while it collects them.
    for (const TEchoInfoSHLoadNote& note : FLastLoadSkipped)
        lines << FileLineText(FLastLoadFileName, note.Line, note.Why);
    return lines.join(QLatin1Char('\n'));
}

QString TEchoInfoStorageHolder::LastLoadErrorText() const
{
    const QString file = QDir::toNativeSeparators(FLastLoadFileName);
    // Chooses between the wording with a file name and the one for bytes or streams. Only the
    // first contains %1, so a name is filled in only there.
    const auto named = [&](const char* withFile, const char* without) {
        return file.isEmpty() ? TrEchoInfoStorageHolderComp(without) : TrEchoInfoStorageHolderComp(withFile).arg(file);
    };
    switch (FLastLoadError) {
    case TEchoInfoSHLoadError::None: return QString();
    case TEchoInfoSHLoadError::NoStream:
        return FLastLoadWhy.isEmpty() ? named("\"%1\" could not be read.", "The data could not be read.") : FLastLoadWhy;
    case TEchoInfoSHLoadError::ParseError:
        // The sentence is put together from pieces: the translated part has no full stop, as
        // either a stop or the parser's reason in brackets follows it.
        return named("\"%1\" is no XML document", "The data are no XML document")
            + (FLastLoadWhy.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + FLastLoadWhy + QStringLiteral(")."));
    case TEchoInfoSHLoadError::NotEchoMapFile:
        return named("\"%1\" is no echo-map file: its root element or its header is missing.",
                     "The data are no echo-map file: the root element or the header is missing.");
    case TEchoInfoSHLoadError::CRCError:
        return named("The checksum of \"%1\" does not match its content.", "The checksum does not match the content.");
    case TEchoInfoSHLoadError::HeaderRefused:
        return named("The extended header of \"%1\" was refused.", "The extended header was refused.");
    case TEchoInfoSHLoadError::BadBlock:
        // A value the block refused says itself where it stands.
        if (!FLastLoadErrorWhy.isEmpty() && !FLastLoadFileName.isEmpty())
            return LoadErrorText(FLastLoadFileName);
        return named("A data block of \"%1\" is missing or cannot be read.", "A data block is missing or cannot be read.");
    case TEchoInfoSHLoadError::DeviceTypeMismatch:
        return named("\"%1\" holds the echo map of another device type.", "The data are the echo map of another device type.");
    }
    return QString();
}

int32_t TEchoInfoStorageHolder::LoadFromFile(const QString& aFileNameWithPath, bool aCheckCRCAtLoad)
{
    return LoadFromFileWith(aFileNameWithPath, aCheckCRCAtLoad, false);
}

int32_t TEchoInfoStorageHolder::LoadOnlyValuesFromFile(const QString& aFileNameWithPath, bool aCheckCRCAtLoad)
{
    return LoadFromFileWith(aFileNameWithPath, aCheckCRCAtLoad, true);
}
