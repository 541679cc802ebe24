/*
 * Copies items of the older parameter list into a plain struct, writes text items back, and
 * forwards item changes to a callback. Callers need just the forward-declared list type, as the
 * older header stays in here.
 */
#include "devices/ZorOldModelAccess.h"

#include "core/parametercontener.h"

bool ZorReadOldItem(const TParameterItems* items, int number, TZorOldItemState& state)
{
    // A null list counts as an unknown number; state is then left untouched.
    const TParameterItem* it = items ? items->GetItemByPID(number) : nullptr;
    if (!it)
        return false;
    state.Value = it->Value();
    state.DeviceValue = it->LastValue();
    state.Changed = it->ValueChanged();
    state.Refusal = it->ValueRefusal();
    state.ValueText = it->ValueInStr();
    state.Unit = it->ValueUnitDim();
    state.UnitCode = it->ValueUnitDimCode();
    state.Attrib = it->Attrib();
    state.Status = it->Status();
    state.TextItem = it->ValueType() == t_pvalue_string;
    state.TextMaxLength = it->ValueInStrMaxLength();
    state.ReadOnly = it->ReadOnlyParameter();
    return true;
}

bool ZorSetOldItemText(TParameterItems* items, int number, const QString& text)
{
    TParameterItem* it = items ? items->GetItemByPID(number) : nullptr;
    if (!it || it->ValueInStr() == text
        || (it->ValueInStrMaxLength() != 0 && text.size() > it->ValueInStrMaxLength()))
        return false;
    it->SetValueInStr(text);
    // Read back because the item may not take the text as given; nothing is marked unless it holds
    // exactly this text.
    if (it->ValueInStr() != text)
        return false;
    items->SetPCheckedState(number, true);
    it->SetCheckedForDownloadUpload(true);
    return true;
}

struct TZorOldItemsWatch::TImpl {
    TParameterHolderEventLinks Link;
    TParameterItems* Items = nullptr;
};

TZorOldItemsWatch::TZorOldItemsWatch() = default;

TZorOldItemsWatch::~TZorOldItemsWatch()
{
    // The bound list must still exist here, since Unbind calls into it.
    Unbind();
}

void TZorOldItemsWatch::Bind(TParameterItems* items, std::function<void(int number)> onChange)
{
    Unbind();
    // Binding a null list just ends the former watch.
    if (!items)
        return;
    FImpl = std::make_unique<TImpl>();
    FImpl->Items = items;
    FImpl->Link.OnItemChanged = [onChange = std::move(onChange)](TObject*, int, TParameterItem* item) {
        if (item && onChange)
            onChange(item->ParameterNumberID());
    };
    items->RegisterLink(&FImpl->Link);
}

void TZorOldItemsWatch::Unbind()
{
    if (!FImpl)
        return;
    // Unregister first: the list was given a pointer to the Link that reset destroys.
    FImpl->Items->UnRegisterLink(&FImpl->Link);
    FImpl.reset();
}
