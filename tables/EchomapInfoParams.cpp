#include "tables/EchomapInfoParams.h"

#include "core/TextFormat.h"
#include "tables/EchoMapItems.h"

// ---------------------------------------------------------------- entry

TEchoMapInfoParamItem::TEchoMapInfoParamItem(TMyCollection* collection)
    : TBaseItem(collection)
{
    TEchoMapInfoParamItem::Init();
}

void TEchoMapInfoParamItem::Init()
{
    TBaseItem::Init();
    FSecurityLevel = 0xC0FF;
    FUsedOn = true;
    FParamItemNID = -1;
    FGroupID = -1;
    FParamValue = -1.0;
}

double TEchoMapInfoParamItem::Value() const
{
    return FParamItem ? FParamItem->Value() : FParamValue;
}

bool TEchoMapInfoParamItem::SetValue(double v)
{
    if (FParamItem)
        return FParamItem->SetValue(v);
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
    if (v == FParamValueValid && !FParamItem)
        return;
    FParamValueValid = v;
    DoValidChanged();
}

void TEchoMapInfoParamItem::DoValueChanged()
{
    FParamValueChanged = true;
    TBaseItem::DoValueChanged();
    FEventLinkList.Notify(&TEchomapInfoParamItemEventLink::OnValueChanged, this);
}

void TEchoMapInfoParamItem::SetSelected(bool v)
{
    Set(FSelected, v);
}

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

uint16_t TEchoMapInfoParamItem::SecurityLevel() const
{
    return FParamItem && !FUseSecurityLevelSeparetFromParamItem ? FParamItem->SecurityLevel() : FSecurityLevel;
}

bool TEchoMapInfoParamItem::HasAccess(uint16_t aUserLevel, uint16_t bits) const
{
    const uint16_t word = SecurityLevel();
    if ((word & 0x3FFF) == 0)
        return true;
    return (word & aUserLevel & bits) != 0;
}

QString TEchoMapInfoParamItem::ShortName() const
{
    if (FParamItemNID < 0)
        return QString();
    if (FParamItemDigit >= pdst_DigitA && FParamItemDigit <= pdst_DigitD)
        return Format(QStringLiteral("P%0.2d_%s"), { FParamItemNID, QString(QChar('A' + FParamItemDigit - 1)) });
    return Format(QStringLiteral("P%0.2d"), { FParamItemNID });
}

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
        d->FSelectedToDownload = FSelectedToDownload;
        // The target binds within its own parameter model, never to ours.
        d->ReBind();
    }
    return TBaseItem::AssignTo(dest);
}

// ---------------------------------------------------------------- list

TEchoMapInfoParamItems::TEchoMapInfoParamItems(TPersistent* owner)
    : TTypedCollection<TEchoMapInfoParamItem, TBaseItems>(owner, MakeItemFactory<TEchoMapInfoParamItem>())
{
}

TEchoMapInfoParameters* TEchoMapInfoParamItems::Parameters() const
{
    return dynamic_cast<TEchoMapInfoParameters*>(GetOwner());
}

bool TEchoMapInfoParamItems::Admits(int32_t nid, TParamDigitSType digit) const
{
    if (FDuplicates == dupAccept || Count() == 0 || !FindItemByParamNumberIDAndDigitType(nid, digit))
        return true;
    if (FDuplicates == dupError)
        Error(QStringLiteral("List does not allow duplicates item ($0%x)"), 0);
    return false;
}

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
    if (aParamItem)
        item->SetParamItem(aParamItem);
    item->SetValueOkValidProp(true);
    item->SetCaption(aCaption);
    item->SetSecurityLevel(aSecurityLevel);
    item->EndUpdate();
    return item;
}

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
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetUsedOn(aAllUsedOn);
    EndUpdate();
}

int TEchoMapInfoParamItems::GetUsedOnItemCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->UsedOn() ? 1 : 0;
    return n;
}

int TEchoMapInfoParamItems::GetCheckedItemCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->UsedOn() && GetItem(i)->Checked() ? 1 : 0;
    return n;
}

void TEchoMapInfoParamItems::CheckedAll(int32_t aGroupID)
{
    ForUsed([&](TEchoMapInfoParamItem* p) { p->SetChecked(aGroupID == -1 || p->GroupID() == aGroupID); });
}

void TEchoMapInfoParamItems::UnCheckedAll()
{
    ForUsed([](TEchoMapInfoParamItem* p) { p->SetChecked(false); });
}

void TEchoMapInfoParamItems::SetValueValidStateAll(int32_t aGroupID, bool aValidState)
{
    ForUsed([&](TEchoMapInfoParamItem* p) {
        if (aGroupID == -1 || p->GroupID() == aGroupID)
            p->SetValueValid(aValidState);
    });
}

bool TEchoMapInfoParamItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TEchoMapInfoParamItems*>(Source);
    if (!src)
        return TTypedCollection::Assign(Source);
    if (src == this)
        return true;
    BeginUpdate();
    Clear();
    FEnabled = src->FEnabled;
    FDuplicates = src->FDuplicates;
    for (int i = 0; i < src->Count(); ++i)
        AddFromOtherItem(src->GetItem(i));
    EndUpdate();
    return true;
}

void TEchoMapInfoParamItems::DoChanged()
{
    if (!UpdateInProgress())
        CallNotify(OnChanged, this);
}

// ---------------------------------------------------------------- parameters object

namespace {

struct TDefaultEntry {
    int number;
    const char* caption;
    int group;
    bool used;
};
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
    for (const TDefaultEntry& e : kDefaultEntries)
        FEchoMapInfoParamItems->AddNew(e.number, pdst_NotSegmented, 0xC0FF, e.group, QString::fromUtf8(e.caption),
                                       nullptr, e.used);
    FEchoMapInfoParamItems->OnChanged = [this](TObject*) { ListChanged(); };
}

TEchoMapInfoParameters::~TEchoMapInfoParameters()
{
    FEchoMapInfoParamItems->OnChanged = nullptr;
    SetParameterHolder(nullptr);
}

void TEchoMapInfoParameters::SetEchoMapInfoParameters(const TEchoMapInfoParamItems* v)
{
    if (v && v != FEchoMapInfoParamItems.get())
        FEchoMapInfoParamItems->Assign(v);
}

void TEchoMapInfoParameters::SetParameterHolder(TEchoMapParamSource* value)
{
    if (value == FParameterHolder)
        return;
    if (FParameterHolder) {
        FParameterHolder->OnItemsChanged = nullptr;
        FParameterHolder->OnDestroyed = nullptr;
    }
    FParameterHolder = value;
    if (value) {
        value->OnItemsChanged = [this] { ReBindAll(); };
        value->OnDestroyed = [this] {
            FParameterHolder = nullptr;
            ReBindAll();
        };
    }
    ReBindAll();
}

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
    ReBindAll();
    FParamInfoChanged = true;
    FBracket.MarkChanged();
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
    if (v != uALev_Special)
        FActualUserSecurityLevel = UserTypeAccessLevelToSecurityLevel(v);
}

bool TEchoMapInfoParameters::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TEchoMapInfoParameters*>(Source);
    if (!src)
        return TMyComponent::Assign(Source);
    if (src != this)
        FEchoMapInfoParamItems->Assign(src->FEchoMapInfoParamItems.get());
    return true;
}
