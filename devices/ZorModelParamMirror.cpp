#include "devices/ZorModelParamMirror.h"

#include "core/BaseParamItem.h"
#include "core/HARTUnitCodeTable.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorOldModelAccess.h"
#include "hart/HARTZorGeneric.h"

#include <cmath>

namespace {

constexpr int kLastFlatNumber = 255;
constexpr int kUserUnitNameParam = 510;
constexpr int kHexAttrib = 17;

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

} // namespace

TZorModelParamMirror::TZorModelParamMirror(TParameterHolderV3* model, TParameterItems* oldItems)
    : FModel(model)
    , FOldItems(oldItems)
    , FOldWatch(std::make_unique<TZorOldItemsWatch>())
{
    FModelLink.OnItemChanged = [this](TObject*, TBaseParamItem* item) { ModelItemChanged(item); };
    if (FModel)
        FModel->RegisterLink(&FModelLink);
    FOldWatch->Bind(FOldItems, [this](int number) { OldItemChanged(number); });
}

TZorModelParamMirror::~TZorModelParamMirror()
{
    FOldWatch->Unbind();
    if (FModel)
        FModel->UnRegisterLink(&FModelLink);
}

void TZorModelParamMirror::EndLoadFile()
{
    if (FLoadFileCount > 0)
        --FLoadFileCount;
}

bool TZorModelParamMirror::HexDigitsAsDecimal(double rawValue, double& decimal)
{
    return ZorHexDigitsAsDecimal(rawValue, decimal);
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
        if (item->ValueChanged() && OnModelValueRefused)
            OnModelValueRefused(number);
    } else if (number <= kLastFlatNumber && real) {
        if (ZorSetParameterValueATDigit(FOldItems, number, 0, float(real->Value())) && OnOldParameterMarked)
            OnOldParameterMarked(number);
    } else if (number == kUserUnitNameParam && real) {
        const QString name = real->ValueInStr();
        if (ZorSetOldItemText(FOldItems, number, name) && OnOldParameterMarked)
            OnOldParameterMarked(number);
        if (OnUserUnitNameChanged)
            OnUserUnitNameChanged(name);
        if (TBaseParamItem* unitDigit = FModel->Parameters()->GetItemByParamNumberIDAndParamDigitSType(0, pdst_DigitB))
            unitDigit->NotifyLinksValueChanged();
    }
    if (OnModelItemChanged)
        OnModelItemChanged(number);
}

void TZorModelParamMirror::CopyOldInto(int number, TRealParamItem* real, bool asSaved)
{
    TZorOldItemState old;
    if (!ZorReadOldItem(FOldItems, number, old))
        return;
    real->BeginUpdate();
    real->SetValueUnit(ModelUnitText(FModel, old.UnitCode, old.Unit));
    real->SetValueUnitCode(old.UnitCode);
    real->SetAttribute(old.Attrib);
    if (old.TextItem)
        real->SetValueInStr(old.ValueText);
    else
        real->SetValue(old.Value);
    real->SetStatusStr(old.Status);
    if (asSaved)
        real->SetValueOkSaved();
    real->EndUpdate();
}

void TZorModelParamMirror::OldItemChanged(int number)
{
    if (!FOldToModelEnabled || Resting() || !FModel)
        return;
    TRealParamItem* real = FModel->Parameters()->RealParameterItems()->GetItemByParamNumberID(number);
    if (!real)
        return;
    TBusyScope busy(FBusy);
    CopyOldInto(number, real, false);
}

void TZorModelParamMirror::CopyReadValue(int number, double value, int attrib, const QString& status)
{
    if (!FModel)
        return;
    TRealParamItem* real = FModel->Parameters()->RealParameterItems()->GetItemByParamNumberID(number);
    if (!real)
        return;
    TBusyScope busy(FBusy);
    TZorOldItemState old;
    const bool twin = ZorReadOldItem(FOldItems, number, old);
    real->BeginUpdate();
    real->SetStatusStr(status);
    if (twin) {
        real->SetValueUnit(ModelUnitText(FModel, old.UnitCode, old.Unit));
        real->SetValueUnitCode(old.UnitCode);
    }
    double shown = value;
    if (attrib == kHexAttrib) {
        if (HexDigitsAsDecimal(value, shown)) {
            real->SetAttribute(1);
        } else {
            real->SetAttribute(kHexAttrib);
            shown = value;
        }
    } else {
        real->SetAttribute(attrib);
    }
    if (twin && old.TextItem)
        real->SetValueInStr(old.ValueText);
    else
        real->SetValue(shown);
    real->SetValueOkSaved();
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

void TZorModelParamMirror::KeepChanged(int number)
{
    WriteModelItem(number, [](TRealParamItem* real) { real->SetValueChangedState(true); });
}

void TZorModelParamMirror::MarkRefused(int number, const QString& reason)
{
    WriteModelItem(number, [&](TRealParamItem* real) { real->SetValueRefusal(reason); });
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
            CopyOldInto(real->ParameterNumberID(), real, true);
    }
    items->SetAllParamValueOkSaved(true);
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
    if (what == 1 || what == 2)
        items->SetAllParamValueOkSaved(false);
    if (clear == 3) {
        items->UnCheckedAll(false);
        items->DwnlUplUnCheckedAll(false, true);
    }
}
