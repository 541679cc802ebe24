#include "tables/VMTContainer.h"

#include "core/XmlHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

struct TUnitText {
    int code;
    const char* text;
};

// Codes of this table generation that have a text; every other code has none.
constexpr TUnitText kVMTUnitTexts[] = {
    { 5, "Hgmm" }, { 7, "Bar" }, { 8, "mBar" }, { 15, "cuft/min" }, { 16, "gal/min" }, { 17, "liter/min" },
    { 18, "gal/min" }, { 19, "cum/hour" }, { 20, "ft/s" }, { 21, "m/s" }, { 22, "gal/s" }, { 24, "liter/s" },
    { 26, "cuft/sec" }, { 27, "cuft/day" }, { 28, "cum/sec" }, { 29, "cum/day" }, { 30, "gal/hour" },
    { 31, "gal/day" }, { 32, "degC" }, { 33, "degF" }, { 34, "degR" }, { 35, "gradK" }, { 36, "mV" },
    { 37, "Ohm" }, { 38, "Hz" }, { 39, "mA" }, { 40, "gal" }, { 41, "liter" }, { 42, "gal" }, { 43, "cum" },
    { 44, "ft" }, { 45, "m" }, { 47, "inch" }, { 48, "cm" }, { 49, "mm" }, { 50, "min" }, { 51, "sec" },
    { 52, "hour" }, { 53, "day" }, { 57, "%" }, { 58, "V" }, { 59, "pH" }, { 60, "gram" }, { 61, "kg" },
    { 62, "t" }, { 63, "lb" }, { 64, "t" }, { 65, "t" }, { 77, "t/min" }, { 78, "t/hour" }, { 79, "t/day" },
    { 80, "lb/sec" }, { 81, "lb/min" }, { 82, "lb/hour" }, { 83, "lb/day" }, { 84, "t/min" }, { 85, "t/hour" },
    { 86, "t/day" }, { 87, "t/hour" }, { 88, "t/day" }, { 92, "kg/cum" }, { 112, "cuft" }, { 138, "liter/hour" },
    { 139, "ppm" }, { 238, "ftH2O" }, { 239, "mmH2O" }, { 240, "liter/day" },
};

bool ValueDiffers(float a, float b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

bool IsValueKind(TVMTItemChangedList kind)
{
    return kind >= vmcInputValue && kind <= vmcOutputDim;
}

// A unit code attribute: absent gives 0, present must be an integer 0..255.
bool ReadUnitCode(const pugi::xml_node& node, const char* name, uint8_t& code)
{
    int v = 0;
    if (!ReadAttr(node, name, v) || v < 0 || v > 255)
        return false;
    code = static_cast<uint8_t>(v);
    return true;
}

// A point value must fit the single-precision field.
bool ReadPointValue(const pugi::xml_node& node, const char* name, double& value, QChar sep)
{
    return node.attribute(name) && ReadFileNumberAttr(node, name, value, sep) && std::fabs(value) <= double(FLT_MAX);
}

bool ReadRequiredText(const pugi::xml_node& node, const char* name, QString& text)
{
    return node.attribute(name) && ReadAttr(node, name, text);
}

} // namespace

QString VMTUnitTextByUnitCode(int aUnitCode)
{
    for (const TUnitText& t : kVMTUnitTexts)
        if (t.code == aUnitCode)
            return QString::fromLatin1(t.text);
    return aUnitCode == 244 ? QStringLiteral("dB") : QString();
}

// ---------------------------------------------------------------- point

void TVMTItem::Notice(TVMTItemChangedList kind)
{
    FChanged = true;
    FLastChangedTimeStamp = NowDateTime();
    if (IsValueKind(kind))
        FLastValueChangedTimeStamp = FLastChangedTimeStamp;
    if (FUpdateCount > 0) {
        if (kind == vmcSelectedState && FVMTHolder)
            FVMTHolder->ItemChanged(this, kind);
        return;
    }
    if (FVMTHolder)
        FVMTHolder->ItemChanged(this, kind);
    if (OnChanged)
        OnChanged(this, kind);
}

void TVMTItem::SetValueField(float& field, float value, TVMTItemChangedList kind)
{
    if (!ValueDiffers(value, field))
        return;
    field = value;
    FValueOkValid = true;
    Notice(kind);
}

void TVMTItem::SetInputValue(float value) { SetValueField(FInputValue, value, vmcInputValue); }
void TVMTItem::SetOutputValue(float value) { SetValueField(FOutputValue, value, vmcOutputValue); }

void TVMTItem::SetDimStr(QString& str, const QString& newStr, TVMTItemChangedList kind)
{
    if (FAutoUnitByUnitCodeOn || newStr == str)
        return;
    str = newStr;
    Notice(kind);
}

void TVMTItem::SetDimCode(QString& str, uint8_t& code, uint8_t newCode, TVMTItemChangedList kind)
{
    if (newCode == code)
        return;
    code = newCode;
    if (FAutoUnitByUnitCodeOn)
        str = VMTUnitTextByUnitCode(newCode);
    Notice(kind);
}

void TVMTItem::SetDimUnit(QString& str, uint8_t& code, const QString& newStr, uint8_t newCode,
                          TVMTItemChangedList kind)
{
    if (newStr == str && newCode == code)
        return;
    code = newCode;
    str = FAutoUnitByUnitCodeOn ? VMTUnitTextByUnitCode(newCode) : newStr;
    Notice(kind);
}

void TVMTItem::SetInputDimStr(const QString& value) { SetDimStr(FInputDimStr, value, vmcInputDim); }
void TVMTItem::SetOutputDimStr(const QString& value) { SetDimStr(FOutputDimStr, value, vmcOutputDim); }
void TVMTItem::SetInputDimCode(uint8_t value) { SetDimCode(FInputDimStr, FInputDimCode, value, vmcInputDim); }
void TVMTItem::SetOutputDimCode(uint8_t value) { SetDimCode(FOutputDimStr, FOutputDimCode, value, vmcOutputDim); }

void TVMTItem::SetInputDimUnit(const QString& new_dim_unit_str, uint8_t new_dim_unit_code)
{
    SetDimUnit(FInputDimStr, FInputDimCode, new_dim_unit_str, new_dim_unit_code, vmcInputDim);
}

void TVMTItem::SetOutputDimUnit(const QString& new_dim_unit_str, uint8_t new_dim_unit_code)
{
    SetDimUnit(FOutputDimStr, FOutputDimCode, new_dim_unit_str, new_dim_unit_code, vmcOutputDim);
}

void TVMTItem::SetStatus(const QString& value)
{
    if (value == FStatus)
        return;
    FStatus = value;
    Notice(vmcStatus);
}

void TVMTItem::SetValueOkValid(bool value)
{
    if (value == FValueOkValid)
        return;
    FValueOkValid = value;
    Notice(vmcValidState);
}

void TVMTItem::SetSelected(bool value)
{
    if (value == FSelected)
        return;
    FSelected = value;
    Notice(vmcSelectedState);
}

void TVMTItem::SetNoIndex(int value)
{
    if (value == FNoIndex)
        return;
    FNoIndex = value;
    Notice(vmcMyNoIndex);
}

void TVMTItem::SetAutoUnitByUnitCodeOn(bool value)
{
    if (value && !FAutoUnitByUnitCodeOn) {
        if (FInputDimCode != 0)
            FInputDimStr = VMTUnitTextByUnitCode(FInputDimCode);
        if (FOutputDimCode != 0)
            FOutputDimStr = VMTUnitTextByUnitCode(FOutputDimCode);
    }
    FAutoUnitByUnitCodeOn = value;
}

int TVMTItem::Index() const
{
    return FVMTHolder ? FVMTHolder->IndexOf(this) : -1;
}

void TVMTItem::SetIndex(int value)
{
    if (FVMTHolder)
        FVMTHolder->MoveTo(this, value);
}

QString TVMTItem::DisplayName() const
{
    const int i = Index();
    return i < 0 ? QStringLiteral("VMT_Item_xx") : QStringLiteral("VMT_Item_%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString TVMTItem::GetNamePath() const
{
    if (!FVMTHolder)
        return QStringLiteral("TVMTItem");
    return QStringLiteral("%1[%2]").arg(FVMTHolder->objectName()).arg(Index());
}

void TVMTItem::BeginUpdate()
{
    if (FUpdateCount == 0)
        FChanged = false;
    ++FUpdateCount;
}

void TVMTItem::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0 && FChanged)
        Notice(vmcAll);
}

bool TVMTItem::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TVMTItem*>(dest);
    if (!d)
        return TPersistent::AssignTo(dest);
    d->FNoIndex = FNoIndex;
    d->FInputValue = FInputValue;
    d->FOutputValue = FOutputValue;
    d->FInputDimStr = FInputDimStr;
    d->FOutputDimStr = FOutputDimStr;
    d->FInputDimCode = FInputDimCode;
    d->FOutputDimCode = FOutputDimCode;
    d->FStatus = FStatus;
    d->FValueOkValid = FValueOkValid;
    d->FSelected = FSelected;
    d->FLastChangedTimeStamp = FLastChangedTimeStamp;
    d->FLastValueChangedTimeStamp = FLastValueChangedTimeStamp;
    d->Notice(vmcAll);
    return true;
}

// ---------------------------------------------------------------- table

TVMTHolder::TVMTHolder(QObject* owner)
    : TMyComponent(owner)
{
}

TVMTHolder::~TVMTHolder()
{
    while (!FItems.empty())
        DeleteAt(Count() - 1);
    DoChanged();
    FEventLinks.Notify(&TVMTHolderEventsLink::OnBeforeDestroy, this);
}

TVMTItem* TVMTHolder::Items(int index) const
{
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

void TVMTHolder::SetItems(int index, const TVMTItem* item)
{
    if (TVMTItem* target = Items(index); target && item)
        target->Assign(item);
}

int TVMTHolder::IndexOf(const TVMTItem* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].get() == item)
            return i;
    return -1;
}

bool TVMTHolder::TableIsFull() const
{
    return FTableMaxSize == 0 || (FTableMaxSize > 0 && Count() >= FTableMaxSize);
}

void TVMTHolder::DoChanged()
{
    FChanged = true;
    if (FUpdateCount > 0)
        return;
    FEventLinks.Notify(&TVMTHolderEventsLink::OnChanged, this);
    CallNotify(OnChanged, this);
}

void TVMTHolder::DoAdded(TVMTItem* item, bool inserted)
{
    FChanged = true;
    if (FUpdateCount > 0)
        return;
    const int pos = IndexOf(item);
    auto member = inserted ? &TVMTHolderEventsLink::OnItemInsert : &TVMTHolderEventsLink::OnItemAdd;
    FEventLinks.ForEach([&](TVMTHolderEventsLink* l) { if (l->*member) (l->*member)(this, pos, item); });
    const TVMTItemChangedEvent& own = inserted ? OnItemInsert : OnItemAdd;
    if (own)
        own(this, pos, item);
}

void TVMTHolder::DoDeleted(int index)
{
    FChanged = true;
    if (FUpdateCount > 0)
        return;
    FEventLinks.ForEach([&](TVMTHolderEventsLink* l) { if (l->OnItemDel) l->OnItemDel(this, index); });
    if (OnItemDel)
        OnItemDel(this, index);
}

void TVMTHolder::ItemChanged(TVMTItem* item, TVMTItemChangedList kind)
{
    FChangedTimeStamp = item->LastChangedTime();
    FValuesChangedTimeStamp = item->LastValueChangedTime();
    if (kind == vmcSelectedState)
        FEventLinks.ForEach([&](TVMTHolderEventsLink* l) { if (l->OnItemSelected) l->OnItemSelected(this, item); });
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    if (kind == vmcAll || kind == vmcInputDim) {
        FInputDimStr = item->InputDimStr();
        FInputDimCode = item->InputDimCode();
    }
    if (kind == vmcAll || kind == vmcOutputDim) {
        FOutputDimStr = item->OutputDimStr();
        FOutputDimCode = item->OutputDimCode();
    }
    FChanged = true;
    const int pos = IndexOf(item);
    FEventLinks.ForEach([&](TVMTHolderEventsLink* l) { if (l->OnItemChanged) l->OnItemChanged(this, pos, item); });
    if (OnItemChanged)
        OnItemChanged(this, pos, item);
}

TVMTItem* TVMTHolder::Append()
{
    if (TableIsFull())
        return nullptr;
    FItems.push_back(std::unique_ptr<TVMTItem>(new TVMTItem(this)));
    TVMTItem* item = FItems.back().get();
    item->FAutoUnitByUnitCodeOn = FAutoUnitByUnitCodeOn;
    item->FNoIndex = Count();
    return item;
}

TVMTItem* TVMTHolder::Add()
{
    TVMTItem* item = Append();
    if (item)
        DoAdded(item, false);
    return item;
}

TVMTItem* TVMTHolder::Insert(int item_index)
{
    TVMTItem* item = Append();
    if (!item)
        return nullptr;
    if (item_index >= 0 && item_index < Count() - 1)
        std::rotate(FItems.begin() + item_index, FItems.end() - 1, FItems.end());
    DoAdded(item, true);
    return item;
}

TVMTItem* TVMTHolder::AddNewItem(float InputValue, float OutputValue, const QString& Status)
{
    TVMTItem* item = Add();
    if (!item)
        return nullptr;
    item->BeginUpdate();
    item->SetInputValue(InputValue);
    item->SetInputDimUnit(FInputDimStr, FInputDimCode);
    item->SetOutputValue(OutputValue);
    item->SetOutputDimUnit(FOutputDimStr, FOutputDimCode);
    item->SetStatus(Status);
    item->SetValueOkValid(true);
    item->EndUpdate();
    return item;
}

// Texts and codes one by one, so texts that follow codes end with the code's text.
void TVMTHolder::FillPoint(TVMTItem* item, float InputValue, const QString& InputDimStr, uint8_t InputDimCode,
                           float OutputValue, const QString& OutputDimStr, uint8_t OutputDimCode,
                           const QString& Status)
{
    item->BeginUpdate();
    item->SetInputValue(InputValue);
    item->SetInputDimStr(InputDimStr);
    item->SetInputDimCode(InputDimCode);
    item->SetOutputValue(OutputValue);
    item->SetOutputDimStr(OutputDimStr);
    item->SetOutputDimCode(OutputDimCode);
    item->SetStatus(Status);
    item->SetValueOkValid(true);
    item->EndUpdate();
}

TVMTItem* TVMTHolder::InsertNewItem(int aIndex, float InputValue, float OutputValue, const QString& Status)
{
    TVMTItem* item = Insert(aIndex);
    if (item)
        FillPoint(item, InputValue, FInputDimStr, FInputDimCode, OutputValue, FOutputDimStr, FOutputDimCode, Status);
    return item;
}

bool TVMTHolder::UpdateItem(int aIndex, float InputValue, const QString& InputDimStr, uint8_t InputDimCode,
                            float OutputValue, const QString& OutputDimStr, uint8_t OutputDimCode,
                            const QString& Status)
{
    TVMTItem* item = Items(aIndex);
    if (item)
        FillPoint(item, InputValue, InputDimStr, InputDimCode, OutputValue, OutputDimStr, OutputDimCode, Status);
    return item != nullptr;
}

bool TVMTHolder::UpdateItem(int aIndex, float InputValue, const QString& InputDimStr, float OutputValue,
                            const QString& OutputDimStr, const QString& Status)
{
    return UpdateItem(aIndex, InputValue, InputDimStr, FInputDimCode, OutputValue, OutputDimStr, FOutputDimCode,
                      Status);
}

void TVMTHolder::DeleteAt(int index)
{
    std::unique_ptr<TVMTItem> item = std::move(FItems[static_cast<size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    item->FVMTHolder = nullptr;
    item.reset();
    DoDeleted(index);
}

void TVMTHolder::DelItem(int item_index)
{
    if (Items(item_index))
        DeleteAt(item_index);
}

void TVMTHolder::DelAllItems()
{
    while (!FItems.empty())
        DeleteAt(Count() - 1);
    DoChanged();
}

void TVMTHolder::DeleteWhere(const std::function<bool(const TVMTItem*)>& pred)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (pred(Items(i)))
            DeleteAt(i);
}

void TVMTHolder::DelAllSelectedItems()
{
    DeleteWhere([](const TVMTItem* i) { return i->Selected(); });
}

void TVMTHolder::DelEmptyItems()
{
    DeleteWhere([](const TVMTItem* i) { return !i->ValueOkValid(); });
}

namespace {

void ClearPoint(TVMTItem* item)
{
    item->BeginUpdate();
    item->SetInputValue(0);
    item->SetOutputValue(0);
    item->SetInputDimUnit(QString(), 0);
    item->SetOutputDimUnit(QString(), 0);
    item->SetStatus(QString());
    item->SetValueOkValid(false);
    item->EndUpdate();
}

} // namespace

void TVMTHolder::ClearAllItemsValue()
{
    InBracket([this] {
        for (auto& item : FItems)
            ClearPoint(item.get());
    });
}

void TVMTHolder::ClearAllSelectedItemsValue()
{
    InBracket([this] {
        for (auto& item : FItems)
            if (item->Selected())
                ClearPoint(item.get());
    });
}

void TVMTHolder::ReNumbering()
{
    InBracket([this] {
        for (int i = 0; i < Count(); ++i)
            Items(i)->SetNoIndex(i + 1);
    });
}

void TVMTHolder::MoveTo(TVMTItem* item, int newIndex)
{
    const int from = IndexOf(item);
    if (from < 0 || Count() == 0)
        return;
    newIndex = std::clamp(newIndex, 0, Count() - 1);
    if (newIndex == from)
        return;
    std::unique_ptr<TVMTItem> moving = std::move(FItems[static_cast<size_t>(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + newIndex, std::move(moving));
    DoChanged();
}

void TVMTHolder::MoveItemUp(TVMTItem* WhichItem, int StepUp)
{
    if (WhichItem && StepUp > 0)
        MoveTo(WhichItem, IndexOf(WhichItem) - StepUp);
}

void TVMTHolder::MoveItemDown(TVMTItem* WhichItem, int StepDown)
{
    if (WhichItem && StepDown > 0)
        MoveTo(WhichItem, IndexOf(WhichItem) + StepDown);
}

TVMTItem* TVMTHolder::FoundItem(int ItemNoIndex) const
{
    for (const auto& item : FItems)
        if (item->NoIndex() == ItemNoIndex)
            return item.get();
    return nullptr;
}

void TVMTHolder::SelectAll()
{
    InBracket([this] { for (auto& i : FItems) i->SetSelected(true); });
}

void TVMTHolder::DeSelectAll()
{
    InBracket([this] { for (auto& i : FItems) i->SetSelected(false); });
}

void TVMTHolder::SelectInvert()
{
    InBracket([this] { for (auto& i : FItems) i->SetSelected(!i->Selected()); });
}

void TVMTHolder::SetTableSize(int value)
{
    if (value < 0 || value == Count() || FTableMaxSize == 0 || (FTableMaxSize > 0 && value > FTableMaxSize))
        return;
    InBracket([&] {
        while (Count() > value)
            DeleteAt(Count() - 1);
        while (Count() < value && Add()) {
        }
    });
}

void TVMTHolder::SetTableMaxSize(int value)
{
    FTableMaxSize = value;
    if (value > 0 && value < Count())
        SetTableSize(value);
}

QString TVMTHolder::InputDimStr() const
{
    if (!FItems.empty())
        FInputDimStr = FItems.front()->InputDimStr();
    return FInputDimStr;
}

uint8_t TVMTHolder::InputDimCode() const
{
    if (!FItems.empty())
        FInputDimCode = FItems.front()->InputDimCode();
    return FInputDimCode;
}

QString TVMTHolder::OutputDimStr() const
{
    if (!FItems.empty())
        FOutputDimStr = FItems.front()->OutputDimStr();
    return FOutputDimStr;
}

uint8_t TVMTHolder::OutputDimCode() const
{
    if (!FItems.empty())
        FOutputDimCode = FItems.front()->OutputDimCode();
    return FOutputDimCode;
}

void TVMTHolder::ForEachInBracket(const std::function<void(TVMTItem*)>& fn)
{
    InBracket([&] {
        for (auto& i : FItems) {
            i->BeginUpdate();
            fn(i.get());
            i->EndUpdate();
        }
    });
}

void TVMTHolder::SetInputDimStr(const QString& value)
{
    FInputDimStr = value;
    ForEachInBracket([&](TVMTItem* i) { i->SetInputDimStr(value); });
}

void TVMTHolder::SetInputDimCode(uint8_t value)
{
    FInputDimCode = value;
    ForEachInBracket([&](TVMTItem* i) { i->SetInputDimCode(value); });
}

void TVMTHolder::SetOutputDimStr(const QString& value)
{
    FOutputDimStr = value;
    ForEachInBracket([&](TVMTItem* i) { i->SetOutputDimStr(value); });
}

void TVMTHolder::SetOutputDimCode(uint8_t value)
{
    FOutputDimCode = value;
    ForEachInBracket([&](TVMTItem* i) { i->SetOutputDimCode(value); });
}

void TVMTHolder::SetInputAndOutputDimUnit(const QString& input_dim_str, uint8_t input_dim_code,
                                          const QString& output_dim_str, uint8_t output_dim_code)
{
    FInputDimStr = input_dim_str;
    FInputDimCode = input_dim_code;
    FOutputDimStr = output_dim_str;
    FOutputDimCode = output_dim_code;
    ForEachInBracket([&](TVMTItem* i) {
        i->SetInputDimUnit(input_dim_str, input_dim_code);
        i->SetOutputDimUnit(output_dim_str, output_dim_code);
    });
}

void TVMTHolder::SetInputAndOutputDimUnit(const QString& input_dim_str, const QString& output_dim_str)
{
    FInputDimStr = input_dim_str;
    FOutputDimStr = output_dim_str;
    ForEachInBracket([&](TVMTItem* i) {
        i->SetInputDimStr(input_dim_str);
        i->SetOutputDimStr(output_dim_str);
    });
}

void TVMTHolder::SetInputAndOutputDimUnit(uint8_t input_dim_code, uint8_t output_dim_code)
{
    FInputDimCode = input_dim_code;
    FOutputDimCode = output_dim_code;
    ForEachInBracket([&](TVMTItem* i) {
        i->SetInputDimCode(input_dim_code);
        i->SetOutputDimCode(output_dim_code);
    });
}

void TVMTHolder::SetAutoUnitDimByUnitCode(bool value)
{
    if (value == FAutoUnitByUnitCodeOn)
        return;
    FAutoUnitByUnitCodeOn = value;
    InBracket([&] { for (auto& i : FItems) i->SetAutoUnitByUnitCodeOn(value); });
}

TVMTItem* TVMTHolder::FirstWithLargest(float (TVMTItem::*value)() const) const
{
    TVMTItem* best = nullptr;
    for (const auto& i : FItems)
        if (!best || (i.get()->*value)() > (best->*value)())
            best = i.get();
    return best;
}

TVMTItem* TVMTHolder::GetItemWhereMaxInputValue() const
{
    return FirstWithLargest(&TVMTItem::InputValue);
}

TVMTItem* TVMTHolder::GetItemWhereMaxOutputValue() const
{
    return FirstWithLargest(&TVMTItem::OutputValue);
}

void TVMTHolder::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    FEventLinks.Notify(&TVMTHolderEventsLink::OnEnabledStateChanged, this);
}

bool TVMTHolder::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TVMTHolder*>(Source);
    if (!src)
        return TMyComponent::Assign(Source);
    if (src == this)
        return true;
    bool ok = true;
    InBracket([&] {
        FTableMaxSize = src->FTableMaxSize;
        SetTableSize(src->Count());
        for (int i = 0; i < Count() && i < src->Count(); ++i)
            ok = Items(i)->Assign(src->Items(i)) && ok;
        ok = ok && Count() == src->Count();
        FInputDimStr = src->InputDimStr();
        FInputDimCode = src->InputDimCode();
        FOutputDimStr = src->OutputDimStr();
        FOutputDimCode = src->OutputDimCode();
        FChangedTimeStamp = src->FChangedTimeStamp;
        FValuesChangedTimeStamp = src->FValuesChangedTimeStamp;
        FValid = src->FValid;
        FAutoUnitByUnitCodeOn = src->FAutoUnitByUnitCodeOn;
    });
    return ok;
}

bool TVMTHolder::TableCheckIsOk(bool SelectFirstWrongItem)
{
    TTableCheckError e = tce_NoError;
    return TableCheckIsOk(e, SelectFirstWrongItem);
}

bool TVMTHolder::TableCheckIsOk(TTableCheckError& aTableError, bool SelectFirstWrongItem)
{
    if (FAutoRemoveEmptyItemsBeforeCheck)
        DelEmptyItems();
    bool result = false;
    TTableCheckError error = tce_NoError;
    TVMTItem* wrong = GetFirstItem();
    if (Count() == 0) {
        error = tce_TableIsEmpty;
    } else if (Count() == 1) {
        if (wrong->InputValue() == 0 && wrong->OutputValue() != 0)
            error = tce_TableItemsIsAllZero;
    } else {
        for (int i = 0; i + 1 < Count() && error == tce_NoError; ++i) {
            // Written as "not below" so a NaN fails the pair.
            if (!(Items(i)->InputValue() < Items(i + 1)->InputValue()))
                error = tce_TableInputFieldsNotMonotonIncrescen;
            else if (!(Items(i)->OutputValue() < Items(i + 1)->OutputValue()))
                error = tce_TableOutputFieldsNotMonotonIncrescen;
            if (error != tce_NoError)
                wrong = Items(i + 1);
        }
        if (error == tce_NoError) {
            const bool anyNonZero = std::any_of(FItems.begin(), FItems.end(), [](const auto& i) {
                return i->InputValue() != 0 && i->OutputValue() != 0;
            });
            result = anyNonZero;
            if (!anyNonZero)
                error = tce_TableItemsIsAllZero;
        }
    }
    if (OnTableCheckIsOk)
        OnTableCheckIsOk(this, result, error, wrong);
    if ((!result || error != tce_NoError) && SelectFirstWrongItem && wrong && IndexOf(wrong) >= 0) {
        DeSelectAll();
        wrong->SetSelected(true);
    }
    aTableError = error;
    return result;
}

bool TVMTHolder::GetValuesInXmlNode(pugi::xml_node aXmlRootItem, QChar aDecimalSeparator)
{
    const int total = static_cast<int>(
        std::count_if(FItems.begin(), FItems.end(), [](const auto& i) { return i->ValueOkValid(); }));
    if (!aXmlRootItem || total == 0)
        return false;
    CallNotify(OnSaveStart, this);
    WriteAttr(aXmlRootItem, "Record_Number", total);
    WriteAttr(aXmlRootItem, "InputUnit", InputDimStr());
    WriteAttr(aXmlRootItem, "InputUnitCode", int(InputDimCode()));
    WriteAttr(aXmlRootItem, "OutputUnit", OutputDimStr());
    WriteAttr(aXmlRootItem, "OutputUnitCode", int(OutputDimCode()));
    int written = 0;
    for (const auto& item : FItems) {
        if (!item->ValueOkValid())
            continue;
        pugi::xml_node node = aXmlRootItem.append_child("Item");
        if (node) {
            WriteAttr(node, "ID", item->NoIndex());
            WriteAttr(node, "InputValue", StoredFloatToStr(double(item->InputValue()), aDecimalSeparator));
            WriteAttr(node, "OutputValue", StoredFloatToStr(double(item->OutputValue()), aDecimalSeparator));
            ++written;
        }
        if (OnSaveProgress)
            OnSaveProgress(this, total, written);
    }
    // A partial write keeps its count true to the document but is still a failure.
    if (written != total)
        WriteAttr(aXmlRootItem, "Record_Number", written);
    if (OnSaveComplete)
        OnSaveComplete(this, written);
    return written == total;
}

namespace {

struct TReadPoint {
    int id = 0;
    double input = 0;
    double output = 0;
};

} // namespace

bool TVMTHolder::LoadValuesFromXmlNode(const pugi::xml_node& aXmlRootItem, QChar aDecimalSeparator)
{
    if (!aXmlRootItem)
        return false;
    int recordNumber = 0;
    QString inputUnit;
    QString outputUnit;
    uint8_t inputCode = 0;
    uint8_t outputCode = 0;
    if (!aXmlRootItem.attribute("Record_Number") || !ReadAttr(aXmlRootItem, "Record_Number", recordNumber)
        || !ReadRequiredText(aXmlRootItem, "InputUnit", inputUnit)
        || !ReadRequiredText(aXmlRootItem, "OutputUnit", outputUnit)
        || !ReadUnitCode(aXmlRootItem, "InputUnitCode", inputCode)
        || !ReadUnitCode(aXmlRootItem, "OutputUnitCode", outputCode))
        return false;
    CallNotify(OnLoadStart, this);
    // Read everything first: the table changes only when the whole element is sound.
    std::vector<TReadPoint> points;
    bool stopped = false;
    for (pugi::xml_node child = aXmlRootItem.first_child(); child; child = child.next_sibling()) {
        TReadPoint p;
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "Item"
            || !child.attribute("ID") || !ReadAttr(child, "ID", p.id)
            || !ReadPointValue(child, "InputValue", p.input, aDecimalSeparator)
            || !ReadPointValue(child, "OutputValue", p.output, aDecimalSeparator)) {
            stopped = true;
            break;
        }
        points.push_back(p);
        if (OnLoadProgress)
            OnLoadProgress(this, recordNumber, static_cast<int>(points.size()));
    }
    const bool fits = FTableMaxSize < 0 || static_cast<int>(points.size()) <= FTableMaxSize;
    const bool ok = !stopped && fits && static_cast<int>(points.size()) == recordNumber;
    int added = 0;
    if (ok) {
        const bool follow = FAutoUnitByUnitCodeOn;
        FAutoUnitByUnitCodeOn = false;
        InBracket([&] {
            DelAllItems();
            SetInputAndOutputDimUnit(inputUnit, inputCode, outputUnit, outputCode);
            for (const TReadPoint& p : points) {
                TVMTItem* item = Add();
                if (!item)
                    break;
                item->BeginUpdate();
                item->SetNoIndex(p.id);
                item->SetInputValue(static_cast<float>(p.input));
                item->SetOutputValue(static_cast<float>(p.output));
                item->SetInputDimUnit(inputUnit, inputCode);
                item->SetOutputDimUnit(outputUnit, outputCode);
                item->SetValueOkValid(true);
                item->EndUpdate();
                ++added;
            }
        });
        FAutoUnitByUnitCodeOn = follow;
    }
    if (OnLoadComplete)
        OnLoadComplete(this, added);
    return ok && added == recordNumber;
}

void TVMTHolder::BeginUpdate()
{
    if (FUpdateCount++ > 0)
        return;
    FChanged = false;
    FEventLinks.Notify(&TVMTHolderEventsLink::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

void TVMTHolder::EndUpdate()
{
    if (FUpdateCount <= 0 || --FUpdateCount > 0)
        return;
    if (FChanged)
        DoChanged();
    FChanged = false;
    FEventLinks.Notify(&TVMTHolderEventsLink::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}
