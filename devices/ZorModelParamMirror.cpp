#include "devices/ZorModelParamMirror.h"

#include "core/BaseParamItem.h"
#include "core/HARTUnitCodeTable.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorOldModelAccess.h"
#include "hart/HARTZorGeneric.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr int kLastFlatNumber = 255;
constexpr int kUserUnitNameParam = 510;

// Sets a flag for the life of a scope.
class TBusyScope {
public:
    explicit TBusyScope(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
    ~TBusyScope() { FFlag = FWas; }

private:
    bool& FFlag;
    bool FWas;
};

// The newer model names a unit as its own unit table does, the names its unit
// boxes offer, so a page never shows one unit under two names; a code that
// table does not know keeps the device's text.
QString ModelUnitText(const TParameterHolderV3* model, uint8_t code, const QString& deviceText)
{
    QString text;
    TCustomUnitCodeTableComp* table = model ? model->UnitCodeTableComp() : nullptr;
    if (code != 0 && table && table->GetUnitStrByUnitCode(code, text) && !text.isEmpty())
        return text;
    return deviceText;
}

// The model holds only the digits its pages have boxes for: the others of a
// digit-coded value are the list's, never dropped to 0.
double WithListDigits(const TRealParamItem* real, double whole, const TParameterItems* list)
{
    TZorOldItemState old;
    TZorSendParam p;
    p.Value = whole;
    if (!ZorReadOldItem(list, real->ParameterNumberID(), old) || old.TextItem || !real->SegmentLayout(p.SegmentWeight, p.SegmentSpan))
        return whole;
    for (int d = 0; d < 4; ++d)
        if (real->IsAssignedDigit(TParamDigitType(d)))
            p.ChangedSegments |= uint8_t(1u << d);
    return ZorWithDeviceSegments(p, old.Value);
}

} // namespace

TZorModelParamMirror::TZorModelParamMirror(TParameterHolderV3* model, TParameterItems* oldItems)
    : FModel(model)
    , FOldItems(oldItems)
    , FOldWatch(std::make_unique<TZorOldItemsWatch>())
{
    if (FModel) {
        // Every real parameter reads the list's value; those it does not hold keep their own.
        TBusyScope busy(FBusy);
        TRealParamItems* reals = FModel->Parameters()->RealParameterItems();
        for (int i = 0; i < reals->Count(); ++i)
            if (TRealParamItem* real = reals->GetItem(i))
                real->SetValueHolder(this);
    }
    FModelLink.OnItemChanged = [this](TObject*, TBaseParamItem* item) { ModelItemChanged(item); };
    if (FModel) {
        FModel->RegisterLink(&FModelLink);
        FModel->SetTypedValueTaker([this](TBaseParamItem* item, const TTypedItemValue& value) {
            return TakeTypedValue(item, value);
        });
    }
    FOldWatch->Bind(FOldItems, [this](int number) { HolderItemChanged(number); });
}

TZorModelParamMirror::~TZorModelParamMirror()
{
    // The echo data outlives the window: its values are the device's again.
    ReleaseEchoItems();
    FOldWatch->Unbind();
    if (FModel) {
        FModel->SetTypedValueTaker(nullptr);
        FModel->UnRegisterLink(&FModelLink);
        TBusyScope busy(FBusy);
        TRealParamItems* reals = FModel->Parameters()->RealParameterItems();
        for (int i = 0; i < reals->Count(); ++i)
            if (TRealParamItem* real = reals->GetItem(i); real && real->ValueHolder() == this)
                real->SetValueHolder(nullptr);
    }
}

void TZorModelParamMirror::EndLoadFile()
{
    if (FLoadFileCount > 0)
        --FLoadFileCount;
}

TRealParamItem* TZorModelParamMirror::RealOf(int number) const
{
    return FModel ? FModel->Parameters()->RealParameterItems()->GetItemByParamNumberID(number) : nullptr;
}

// The holder's side ----------------------------------------------------------------------------

bool TZorModelParamMirror::HeldValue(int32_t number, TParamHeldValue& held) const
{
    TZorOldItemState old;
    if (!ZorReadOldItem(FOldItems, number, old))
        return false;
    held.Value = old.Value;
    held.DeviceValue = old.DeviceValue;
    held.Changed = old.Changed;
    held.TextItem = old.TextItem;
    held.Text = old.ValueText;
    held.Refusal = old.Refusal;
    held.Unit = ModelUnitText(FModel, old.UnitCode, old.Unit);
    held.UnitCode = old.UnitCode;
    held.Attribute = old.Attrib;
    held.Status = old.Status;
    return true;
}

bool TZorModelParamMirror::FitsItems(const TRealParamItem* real, const TBaseParamItem* by, double whole,
                                     QString& reason) const
{
    // A digit's edit answers for its own digit; a whole value for every item.
    for (int d = 0; d < 4; ++d) {
        TBaseParamItem* item = real->GetParamSubItem(d);
        if (!item || (by && item != by))
            continue;
        if (!item->NewValueIsPossibleAssignIn(real->ShareOf(item, whole))) {
            reason = RefusalReasonOf ? RefusalReasonOf(item) : QString();
            return false;
        }
    }
    return true;
}

bool TZorModelParamMirror::PutHeldValue(TRealParamItem* real, TBaseParamItem* by, double whole)
{
    TZorOldItemState old;
    if (!real || Resting() || !ZorReadOldItem(FOldItems, real->ParameterNumberID(), old) || old.TextItem)
        return false;
    const int number = real->ParameterNumberID();
    bool stored = false;
    bool refused = false;
    {
        TBusyScope busy(FBusy);
        TBusyScope putting(FPutting);
        whole = WithListDigits(real, whole, FOldItems);
        QString reason;
        if (FitsItems(real, by, whole, reason)) {
            stored = ZorSetParameterValueATDigit(FOldItems, number, 0, float(whole));
            if (by && IsSegmentedRealType(real->ParameterType()) && ZorReadOldItem(FOldItems, number, old))
                FDigitEdits[number] = old.Value;
        } else {
            // Outside the item's limits: the list holds it refused, so every
            // page shows it with the same mark and reason, and a Send refuses it.
            ZorHoldRefusedValue(FOldItems, number, whole, reason);
            stored = refused = true;
        }
        ShowHeldValue(number);
    }
    if (refused && OnModelValueRefused)
        OnModelValueRefused(number);
    else if (stored && OnOldParameterMarked)
        OnOldParameterMarked(number);
    if (OnModelItemChanged)
        OnModelItemChanged(number);
    return stored;
}

bool TZorModelParamMirror::PutHeldText(TRealParamItem* real, const QString& text)
{
    TZorOldItemState old;
    if (!real || Resting() || !ZorReadOldItem(FOldItems, real->ParameterNumberID(), old) || !old.TextItem)
        return false;
    const int number = real->ParameterNumberID();
    bool stored = false;
    {
        TBusyScope busy(FBusy);
        TBusyScope putting(FPutting);
        stored = ZorSetOldItemText(FOldItems, number, text);
        ShowHeldValue(number);
    }
    if (number == kUserUnitNameParam && ZorReadOldItem(FOldItems, number, old))
        UserUnitNameStored(old.ValueText, stored);
    else if (stored && OnOldParameterMarked)
        OnOldParameterMarked(number);
    if (OnModelItemChanged)
        OnModelItemChanged(number);
    return stored;
}

void TZorModelParamMirror::ShowHeldValue(int number)
{
    if (TRealParamItem* real = RealOf(number); real && real->ValueHolder() == this)
        real->HeldValueChanged();
    if (TEchoMapInfoParamItem* item = EchoItemOf(number))
        item->HeldValueChanged();
}

void TZorModelParamMirror::HolderItemChanged(int number)
{
    // A value given the list elsewhere (typed whole, loaded) is no digit edit.
    if (const auto edit = FDigitEdits.find(number); edit != FDigitEdits.end())
        if (TZorOldItemState old; !ZorReadOldItem(FOldItems, number, old) || old.Value != edit->second)
            FDigitEdits.erase(edit);
    // A value given the model: the pages hear of it once the list has taken it whole.
    if (FPutting)
        return;
    {
        // What the pages' observers do on the notice (a dependence's value) is
        // not taken: the list's value stands.
        TBusyScope busy(FBusy);
        ShowHeldValue(number);
    }
    if (OnListValueShown && !FBusy)
        OnListValueShown(number);
}

// The model's side -----------------------------------------------------------------------------

void TZorModelParamMirror::ModelItemChanged(TBaseParamItem* item)
{
    if (!item || Resting())
        return;
    TRealParamItem* real = item->MyRealParamItem();
    const int number = real ? real->ParameterNumberID() : item->ParameterNumberID();
    if (number < 0)
        return;
    // An item without a flat twin holds its value itself: one its limits refuse waits refused.
    if (!item->ShowsHeldValue() && !item->ValueValid() && item->ValueChanged() && OnModelValueRefused)
        OnModelValueRefused(number);
    if (OnModelItemChanged)
        OnModelItemChanged(number);
}

TTypedValueAnswer TZorModelParamMirror::TakeTypedValue(TBaseParamItem* item, const TTypedItemValue& value)
{
    TTypedValueAnswer answer;
    TRealParamItem* real = item ? item->MyRealParamItem() : nullptr;
    TZorOldItemState old;
    if (!real || real->ValueHolder() != this || !ZorReadOldItem(FOldItems, real->ParameterNumberID(), old))
        return answer; // no flat twin: the model's item holds it
    answer.Handled = true;
    // While the list is being written or a file loaded, the list's value stands.
    if (Resting())
        return answer;
    const int number = real->ParameterNumberID();
    if (old.TextItem) {
        const QString text = value.IsText ? value.Text : item->ValueInStr();
        PutHeldText(real, text);
        if (ZorReadOldItem(FOldItems, number, old) && old.ValueText != text)
            answer.Refusal = QCoreApplication::translate("TZorModelParamMirror", "At most %1 characters: the text has %2.")
                                 .arg(old.TextMaxLength)
                                 .arg(text.size());
        return answer;
    }
    double typed = value.Number;
    double whole = 0;
    if ((value.IsText && !ParseParamNumber(value.Text, item->DecimalSeparator(), typed))
        || !real->ValueWithItemAt(item, typed, whole)) {
        answer.Refusal = RefusalReasonOf ? RefusalReasonOf(item) : QString();
        if (answer.Refusal.isEmpty())
            answer.Refusal = QCoreApplication::translate("TZorModelParamMirror", "Not a value this parameter can hold.");
        return answer;
    }
    PutHeldValue(real, item, whole);
    return answer;
}

void TZorModelParamMirror::UserUnitNameStored(const QString& name, bool marked)
{
    if (marked && OnOldParameterMarked)
        OnOldParameterMarked(kUserUnitNameParam);
    if (OnUserUnitNameChanged)
        OnUserUnitNameChanged(name);
    // The unit boxes name the device's unit 249 by it.
    if (TBaseParamItem* unitDigit = FModel->Parameters()->GetItemByParamNumberIDAndParamDigitSType(0, pdst_DigitB))
        unitDigit->NotifyLinksValueChanged();
}

bool TZorModelParamMirror::AnyModelValueRefused() const
{
    TRealParamItems* reals = FModel ? FModel->Parameters()->RealParameterItems() : nullptr;
    for (int i = 0; reals && i < reals->Count(); ++i)
        if (const TRealParamItem* real = reals->GetItem(i); real && real->Used() && real->ValueChanged() && !real->ValueValid())
            return true;
    return false;
}

// The echo page ---------------------------------------------------------------------------------

bool TZorModelParamMirror::EchoShowsOldItem(const TEchoMapInfoParamItem& item) const
{
    // The values the echo page's Apply sends, and every other entry of a
    // parameter the user may change once the device gave the page a value for
    // it; the device's own readings (read-only) stay the echo read's.
    const int n = item.ItemNumberID();
    if (n < 0 || n > kLastFlatNumber)
        return false;
    TZorOldItemState old;
    if (!ZorReadOldItem(FOldItems, n, old) || old.ReadOnly)
        return false;
    const bool curveWide = n == 4 || n == 5 || n == 34 || n == 35;
    return curveWide || item.OwnValueValid() || item.OwnDeviceValueKnown();
}

bool TZorModelParamMirror::EchoHeldValue(const TEchoMapInfoParamItem& item, TEchoMapHeldValue& held) const
{
    const int number = item.ItemNumberID();
    TZorOldItemState old;
    if (&item != EchoItemOf(number) || !EchoShowsOldItem(item) || !ZorReadOldItem(FOldItems, number, old))
        return false;
    // The list holds no value of the device's: the page keeps what the device
    // gave it, and no change of the list's waits on it.
    if (!old.Changed && !FDeviceGave.count(number))
        return false;
    // A change waiting shows in front of the device's value.
    held.Value = old.Changed ? old.Value : old.DeviceValue;
    held.DeviceValue = old.DeviceValue;
    held.Changed = old.Changed;
    held.Refusal = old.Refusal;
    held.Unit = old.Unit;
    held.UnitCode = old.UnitCode;
    return true;
}

TEchoMapInfoParamItem* TZorModelParamMirror::EchoItemOf(int number) const
{
    return FEchoItems && number >= 0 && number <= kLastFlatNumber ? FEchoItems->FindItemByParamNumberID(number) : nullptr;
}

void TZorModelParamMirror::SetEchoInfoItems(TEchoMapInfoParamItems* items)
{
    if (items == FEchoItems)
        return;
    ReleaseEchoItems();
    FEchoItems = items;
    for (int i = 0; FEchoItems && i < FEchoItems->Count(); ++i)
        if (TEchoMapInfoParamItem* item = FEchoItems->GetItem(i); item && EchoItemOf(item->ItemNumberID()) == item)
            item->SetValueHolder(this);
}

void TZorModelParamMirror::ReleaseEchoItems()
{
    for (int i = 0; FEchoItems && i < FEchoItems->Count(); ++i) {
        TEchoMapInfoParamItem* item = FEchoItems->GetItem(i);
        if (!item || item->ValueHolder() != this)
            continue;
        // What the page shows of the list is the device's value once the list is gone.
        TEchoMapHeldValue held;
        const bool shown = EchoHeldValue(*item, held);
        const bool deviceGave = FDeviceGave.count(item->ItemNumberID()) != 0;
        if (shown) {
            item->BeginUpdate();
            if (held.UnitCode != 0) {
                item->SetValueUnit(held.Unit);
                item->SetValueUnitCode(held.UnitCode);
            }
            item->SetValue(deviceGave ? held.DeviceValue : item->OwnDeviceValue());
            item->SetValueValid(deviceGave || item->OwnDeviceValueKnown());
            item->SetSelectedToDownload(false);
            item->EndUpdateFromDevice();
            item->SetValueRefusal(QString());
        }
        item->SetValueHolder(nullptr);
    }
    FEchoItems = nullptr;
}

void TZorModelParamMirror::EchoValuesRead()
{
    for (int i = 0; FEchoItems && i < FEchoItems->Count(); ++i)
        if (TEchoMapInfoParamItem* item = FEchoItems->GetItem(i); item && item->ValueHolder() == this)
            item->HeldValueChanged();
}

bool TZorModelParamMirror::DigitEditWaits(int number, float listValue) const
{
    const auto it = FDigitEdits.find(number);
    return it != FDigitEdits.end() && it->second == listValue;
}

// Answers of the device --------------------------------------------------------------------------

void TZorModelParamMirror::TakeReadValue(int number, const THART_ZorGenericParamItem& record)
{
    TRealParamItem* real = RealOf(number);
    if (!real)
        return;
    FDeviceGave.insert(number);
    TBusyScope busy(FBusy);
    if (TParamHeldValue held; real->HeldValue(held)) {
        // The list took the read by its one rule: the device's value behind any edit waiting.
        ShowHeldValue(number);
        return;
    }
    // No flat twin: the model's item holds the device's value itself, by the same rule.
    uint8_t attrib = 0;
    const double device = ZorParamNumber(record, &attrib);
    const bool editWaits = real->ValueChanged();
    real->BeginUpdate();
    real->SetStatusStr(record.Status);
    real->SetAttribute(attrib);
    real->SetSavedValue(device);
    if (!editWaits)
        real->SetValue(device);
    real->EndUpdate();
}

void TZorModelParamMirror::TakeStatus(int number, const QString& status)
{
    TRealParamItem* real = RealOf(number);
    if (!real)
        return;
    TBusyScope busy(FBusy);
    if (TParamHeldValue held; real->HeldValue(held))
        ShowHeldValue(number); // the list holds the status
    else
        real->SetStatusStr(status);
}

void TZorModelParamMirror::ShowAllHeldValues()
{
    if (!FModel)
        return;
    TBusyScope busy(FBusy);
    TParameterItemsPHV3* items = FModel->Parameters();
    TRealParamItems* reals = items->RealParameterItems();
    items->BeginUpdate();
    for (int i = 0; i < reals->Count(); ++i)
        if (TRealParamItem* real = reals->GetItem(i); real && real->Used() && real->ValueHolder() == this)
            real->HeldValueChanged();
    items->EndUpdate();
    EchoValuesRead();
}

void TZorModelParamMirror::AcceptModel(int what, int clear)
{
    if (!FModel)
        return;
    TBusyScope busy(FBusy);
    TParameterItemsPHV3* items = FModel->Parameters();
    if (what == 2) {
        items->UnCheckedAll(false);
        items->DwnlUplUnCheckedAll(false, true);
    }
    if (what == 1 || what == 2) {
        // The list holds its parameters' device values: only what the model
        // alone holds is the saved value now.
        TRealParamItems* reals = items->RealParameterItems();
        items->BeginUpdate();
        for (int i = 0; i < reals->Count(); ++i) {
            TRealParamItem* real = reals->GetItem(i);
            if (!real || !real->Used())
                continue;
            if (TParamHeldValue held; real->HeldValue(held))
                real->HeldValueChanged();
            else
                real->SetValueOkSaved();
        }
        items->EndUpdate();
        EchoValuesRead();
    }
    if (clear == 3) {
        items->UnCheckedAll(false);
        items->DwnlUplUnCheckedAll(false, true);
    }
}
