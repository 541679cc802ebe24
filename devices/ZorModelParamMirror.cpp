#include "devices/ZorModelParamMirror.h"

#include "core/BaseParamItem.h"
#include "core/HARTUnitCodeTable.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorOldModelAccess.h"
#include "hart/HARTZorGeneric.h"
#include "tables/EchomapInfoParams.h"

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
    FModelLink.OnItemChanged = [this](TObject*, TBaseParamItem* item) { ModelItemChanged(item); };
    if (FModel) {
        FModel->RegisterLink(&FModelLink);
        FModel->SetTypedValueTaker([this](TBaseParamItem* item, const TTypedItemValue& value) {
            return TakeTypedValue(item, value);
        });
    }
    FOldWatch->Bind(FOldItems, [this](int number) { OldItemChanged(number); });
}

TZorModelParamMirror::~TZorModelParamMirror()
{
    // The echo data outlives the window: its values are the device's again.
    for (int number : EchoNumbers())
        CopyOldIntoEcho(number, false);
    FOldWatch->Unbind();
    if (FModel) {
        FModel->SetTypedValueTaker(nullptr);
        FModel->UnRegisterLink(&FModelLink);
    }
}

void TZorModelParamMirror::EndLoadFile()
{
    if (FLoadFileCount > 0)
        --FLoadFileCount;
}

void TZorModelParamMirror::ModelItemChanged(TBaseParamItem* item)
{
    if (!item || Resting())
        return;
    TRealParamItem* real = item->MyRealParamItem();
    const int number = real ? real->ParameterNumberID() : item->ParameterNumberID();
    if (number < 0)
        return;
    TBusyScope busy(FBusy);
    if (!item->ValueValid() || (real && !real->ValueValid())) {
        if (item->ValueChanged() && real && number <= kLastFlatNumber) {
            // The list holds the refused value too, so every page shows it
            // with the same mark and reason, and a Send refuses it.
            const QString reason = RefusalReasonOf ? RefusalReasonOf(item) : QString();
            ZorHoldRefusedValue(FOldItems, number, WithListDigits(real, real->Value(), FOldItems), reason);
            real->SetValueRefusal(reason);
            CopyOldIntoEcho(number);
        }
        if (item->ValueChanged() && OnModelValueRefused)
            OnModelValueRefused(number);
    } else if (number <= kLastFlatNumber && real) {
        // The list holds the value; the model and the echo page show what it took.
        const bool stored = ZorSetParameterValueATDigit(FOldItems, number, 0, float(WithListDigits(real, real->Value(), FOldItems)));
        if (stored)
            CopyOldInto(number, real);
        CopyOldIntoEcho(number);
        if (stored && OnOldParameterMarked)
            OnOldParameterMarked(number);
    } else if (number == kUserUnitNameParam && real) {
        const QString name = real->ValueInStr();
        UserUnitNameStored(name, ZorSetOldItemText(FOldItems, number, name));
    }
    if (OnModelItemChanged)
        OnModelItemChanged(number);
}

TTypedValueAnswer TZorModelParamMirror::TakeTypedValue(TBaseParamItem* item, const TTypedItemValue& value)
{
    TTypedValueAnswer answer;
    TRealParamItem* real = item ? item->MyRealParamItem() : nullptr;
    if (!real || Resting())
        return answer;
    const int number = real->ParameterNumberID();
    TZorOldItemState old;
    if (!ZorReadOldItem(FOldItems, number, old))
        return answer; // no flat twin: the model's item holds it
    answer.Handled = true;
    TBusyScope busy(FBusy);
    if (value.IsText) {
        if (number != kUserUnitNameParam || !old.TextItem)
            return TTypedValueAnswer {}; // a text the list keeps as no number: the item's own
        const bool stored = ZorSetOldItemText(FOldItems, number, value.Text);
        if (!ZorReadOldItem(FOldItems, number, old))
            return answer;
        if (old.ValueText != value.Text)
            answer.Refusal = QCoreApplication::translate("TZorModelParamMirror", "At most %1 characters: the text has %2.")
                                 .arg(old.TextMaxLength)
                                 .arg(value.Text.size());
        CopyOldInto(number, real);
        UserUnitNameStored(old.ValueText, stored);
        if (OnModelItemChanged)
            OnModelItemChanged(number);
        return answer;
    }
    double whole = 0;
    if (!real->ValueWithItemAt(item, value.Number, whole)) {
        answer.Refusal = RefusalReasonOf ? RefusalReasonOf(item) : QString();
        if (answer.Refusal.isEmpty())
            answer.Refusal = QCoreApplication::translate("TZorModelParamMirror", "Not a value this parameter can hold.");
        return answer;
    }
    whole = WithListDigits(real, whole, FOldItems);
    if (item->NewValueIsPossibleAssignIn(value.Number)) {
        const bool stored = ZorSetParameterValueATDigit(FOldItems, number, 0, float(whole));
        if (IsSegmentedRealType(real->ParameterType()) && ZorReadOldItem(FOldItems, number, old))
            FDigitEdits[number] = old.Value;
        CopyOldInto(number, real);
        CopyOldIntoEcho(number);
        if (stored && OnOldParameterMarked)
            OnOldParameterMarked(number);
    } else {
        // Outside the item's limits: the list holds it refused, so every page
        // shows it with the same mark and reason, and a Send refuses it.
        const QString reason = RefusalReasonOf ? RefusalReasonOf(item) : QString();
        ZorHoldRefusedValue(FOldItems, number, whole, reason);
        CopyOldInto(number, real);
        CopyOldIntoEcho(number);
        if (OnModelValueRefused)
            OnModelValueRefused(number);
    }
    if (OnModelItemChanged)
        OnModelItemChanged(number);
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

void TZorModelParamMirror::CopyOldInto(int number, TRealParamItem* real)
{
    TZorOldItemState old;
    if (!ZorReadOldItem(FOldItems, number, old))
        return;
    real->BeginUpdate();
    real->SetValueUnit(ModelUnitText(FModel, old.UnitCode, old.Unit));
    real->SetValueUnitCode(old.UnitCode);
    real->SetAttribute(old.Attrib);
    if (old.TextItem) {
        real->SetValueInStr(old.ValueText);
    } else {
        // The model's saved value is the device's, so its page marks a change
        // exactly while the list holds one.
        real->SetSavedValue(old.DeviceValue);
        real->SetValue(old.Value);
    }
    real->SetStatusStr(old.Status);
    real->EndUpdate();
    // After the bracket: its end reports the value, which drops any refusal.
    real->SetValueRefusal(old.Refusal);
}

bool TZorModelParamMirror::EchoShowsOldItem(const TEchoMapInfoParamItem* item) const
{
    // The values the echo page's Apply sends, and every other entry of a
    // parameter the user may change once the device gave the page a value for
    // it; the device's own readings (read-only) stay the echo read's.
    const int n = item ? item->ItemNumberID() : -1;
    if (n < 0 || n > kLastFlatNumber)
        return false;
    TZorOldItemState old;
    if (!ZorReadOldItem(FOldItems, n, old) || old.ReadOnly)
        return false;
    const bool curveWide = n == 4 || n == 5 || n == 34 || n == 35;
    return curveWide || item->ValueValid() || item->DeviceValueKnown();
}

std::vector<int> TZorModelParamMirror::EchoNumbers() const
{
    std::vector<int> numbers;
    for (int i = 0; FEchoItems && i < FEchoItems->Count(); ++i)
        if (const TEchoMapInfoParamItem* item = FEchoItems->GetItem(i); EchoShowsOldItem(item))
            numbers.push_back(item->ItemNumberID());
    return numbers;
}

void TZorModelParamMirror::SetEchoInfoItems(TEchoMapInfoParamItems* items)
{
    FEchoItems = items;
    CopyAllOldToEcho();
}

void TZorModelParamMirror::CopyAllOldToEcho()
{
    for (int number : EchoNumbers())
        CopyOldIntoEcho(number);
}

void TZorModelParamMirror::CopyOldIntoEcho(int number, bool withList)
{
    TEchoMapInfoParamItem* item = FEchoItems && number >= 0 && number <= kLastFlatNumber
        ? FEchoItems->FindItemByParamNumberID(number)
        : nullptr;
    TZorOldItemState old;
    if (!EchoShowsOldItem(item) || !ZorReadOldItem(FOldItems, number, old))
        return;
    const bool changed = withList && old.Changed;
    if (!changed && !FDeviceGave.count(number)) {
        // The list holds no value of the device's: the page keeps what the
        // device gave it, and no change of the list's waits on it.
        if (!item->SelectedToDownload())
            return;
        item->BeginUpdate();
        item->SetValue(item->DeviceValue());
        item->SetValueValid(item->DeviceValueKnown());
        item->SetSelectedToDownload(false);
        item->EndUpdateFromDevice();
        item->SetValueRefusal(QString());
        return;
    }
    // The list's value and state: a change waiting shows in front of the device's value.
    item->BeginUpdate();
    if (old.UnitCode != 0) {
        item->SetValueUnit(old.Unit);
        item->SetValueUnitCode(old.UnitCode);
    }
    item->SetValueValid(true);
    item->SetDeviceValue(old.DeviceValue);
    item->SetValue(changed ? old.Value : old.DeviceValue);
    item->SetSelectedToDownload(changed);
    item->EndUpdate();
    item->SetValueChanged(changed);
    item->SetValueRefusal(changed ? old.Refusal : QString()); // after the bracket, whose end drops it
}

bool TZorModelParamMirror::DigitEditWaits(int number, float listValue) const
{
    const auto it = FDigitEdits.find(number);
    return it != FDigitEdits.end() && it->second == listValue;
}

void TZorModelParamMirror::OldItemChanged(int number)
{
    if (Resting())
        return;
    // A value given the list elsewhere (typed whole, loaded) is no digit edit.
    if (const auto edit = FDigitEdits.find(number); edit != FDigitEdits.end())
        if (TZorOldItemState old; !ZorReadOldItem(FOldItems, number, old) || old.Value != edit->second)
            FDigitEdits.erase(edit);
    CopyOldIntoEcho(number);
    TRealParamItem* real = FModel ? FModel->Parameters()->RealParameterItems()->GetItemByParamNumberID(number) : nullptr;
    if (!real)
        return;
    TBusyScope busy(FBusy);
    CopyOldInto(number, real);
}

void TZorModelParamMirror::CopyReadValue(int number, const THART_ZorGenericParamItem& record)
{
    if (!FModel)
        return;
    TRealParamItem* real = FModel->Parameters()->RealParameterItems()->GetItemByParamNumberID(number);
    if (!real)
        return;
    FDeviceGave.insert(number);
    TBusyScope busy(FBusy);
    if (TZorOldItemState old; ZorReadOldItem(FOldItems, number, old)) {
        // The list took the read by its one rule: the device's value behind any edit waiting.
        CopyOldInto(number, real);
        CopyOldIntoEcho(number);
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

void TZorModelParamMirror::WriteModelItem(int number, const std::function<void(TRealParamItem*)>& write)
{
    if (!FModel)
        return;
    if (TRealParamItem* real = FModel->Parameters()->RealParameterItems()->GetItemByParamNumberID(number)) {
        TBusyScope busy(FBusy);
        write(real);
    }
}

void TZorModelParamMirror::CopyStatus(int number, const QString& status)
{
    WriteModelItem(number, [&](TRealParamItem* real) { real->SetStatusStr(status); });
}

void TZorModelParamMirror::CopyAllOldToModel()
{
    if (!FModel)
        return;
    TBusyScope busy(FBusy);
    TParameterItemsPHV3* items = FModel->Parameters();
    TRealParamItems* reals = items->RealParameterItems();
    items->BeginUpdate();
    for (int i = 0; i < reals->Count(); ++i) {
        TRealParamItem* real = reals->GetItem(i);
        if (real && real->Used())
            CopyOldInto(real->ParameterNumberID(), real);
    }
    items->EndUpdate();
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
        // A value the list still holds as a change keeps it: only what the
        // device took (or the model alone holds) is the saved value now.
        TRealParamItems* reals = items->RealParameterItems();
        items->BeginUpdate();
        for (int i = 0; i < reals->Count(); ++i) {
            TRealParamItem* real = reals->GetItem(i);
            if (!real || !real->Used())
                continue;
            TZorOldItemState old;
            if (ZorReadOldItem(FOldItems, real->ParameterNumberID(), old) && old.Changed)
                CopyOldInto(real->ParameterNumberID(), real);
            else
                real->SetValueOkSaved();
        }
        items->EndUpdate();
        CopyAllOldToEcho();
    }
    if (clear == 3) {
        items->UnCheckedAll(false);
        items->DwnlUplUnCheckedAll(false, true);
    }
}
