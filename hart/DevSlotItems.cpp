/*
 * Keeps the list of device-variable slots and reports its changes to registered observers. Update
 * hands a changed slot to OnItemChanged, Notify turns additions and removals into OnItemAdd and
 * OnItemDel, and the Do... hooks report on the list as a whole. A holder pairs the list with the
 * extended device status and announces a new status through the list's own signal. The teardown
 * flag of the list silences item and change events while it is being destroyed.
 */
#include "hart/DevSlotItems.h"

TDevSlotItem::TDevSlotItem(TMyCollection* collection)
    : TBaseItem(collection)
{
    // Init is virtual; the qualified name shows that exactly this version runs here, not an
    // override of a further derived class.
    TDevSlotItem::Init();
}

void TDevSlotItem::Init()
{
    TBaseItem::Init();
    FLastUpdateTime = 0;
    FEnabled = false;
    FDevVariableCode = FDevVariableClass = FDevUnitCode = FDevVariableStatus = 0;
    FDevUnitStr.clear();
    FDevVariableValue = 0;
    FDevTimeStamp = 0;
}

void TDevSlotItem::SetVariableValue(double value)
{
    // An equal value raises no event. A NaN never equals itself, so storing one always counts as a
    // change.
    if (FDevVariableValue == value)
        return;
    FDevVariableValue = value;
    DoValueChanged();
}

void TDevSlotItem::BeforeDestroy()
{
    if (FDestroyingProgressing)
        return;
    FDestroyingProgressing = true;
    TBaseItem::BeforeDestroy();
}

// Writes the fields directly, so the copy does not raise one event per field.
bool TDevSlotItem::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TDevSlotItem*>(dest);
    if (!d)
        return TBaseItem::AssignTo(dest);
    d->FLastUpdateTime = FLastUpdateTime;
    d->FEnabled = FEnabled;
    d->FDevVariableCode = FDevVariableCode;
    d->FDevVariableClass = FDevVariableClass;
    d->FDevUnitCode = FDevUnitCode;
    d->FDevUnitStr = FDevUnitStr;
    d->FDevVariableValue = FDevVariableValue;
    d->FDevVariableStatus = FDevVariableStatus;
    d->FDevTimeStamp = FDevTimeStamp;
    return TBaseItem::AssignTo(dest);
}

// Slot list -----------------------------------------------------------------------

TDevSlotItems::TDevSlotItems(TPersistent* owner)
    : TBaseItemsOf<TDevSlotItem>(owner)
{
}

TDevSlotItems::~TDevSlotItems()
{
    // Observers are not told about the teardown of the list itself.
    FDestroying = true;
    // Must run here: once this destructor is done, the overrides and the observer list are gone.
    Clear();
}

void TDevSlotItems::SetItemsSize(int n)
{
    // A negative size is ignored. Going from 5 to 3 deletes index 4, then 3, so the remaining
    // slots keep their indexes.
    if (n < 0 || n == Count())
        return;
    BeginUpdate();
    while (Count() > n)
        Delete(Count() - 1);
    while (Count() < n)
        Add();
    EndUpdate();
}

bool TDevSlotItems::AddFromOtherItem(const TDevSlotItem* item)
{
    if (!item)
        return false;
    return Add()->Assign(item);
}

bool TDevSlotItems::Assign(const TPersistent* source)
{
    auto* other = dynamic_cast<const TDevSlotItems*>(source);
    if (!other)
        return false;
    // Without this exit, Clear would empty the source before it is copied.
    if (other == this)
        return true;
    BeginUpdate();
    Clear();
    for (int i = 0; i < other->Count(); ++i)
        AddFromOtherItem(other->GetItem(i));
    EndUpdate();
    return true;
}

void TDevSlotItems::Update(TMyCollectionItem* item)
{
    // A null item means the whole list changed, so there is no slot to report.
    if (item && !FDestroying) {
        auto* slot = static_cast<TDevSlotItem*>(item);
        FEventLinks.ForEach([&](TDevSlotItemsEventLinks* l) {
            if (l->OnItemChanged)
                l->OnItemChanged(this, slot);
        });
    }
    TBaseItemsOf<TDevSlotItem>::Update(item);
}

void TDevSlotItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    TBaseItemsOf<TDevSlotItem>::Notify(item, action);
    if (FDestroying || action == TCollectionNotification::cnDeleting)
        return;
    auto* slot = static_cast<TDevSlotItem*>(item);
    auto member = action == TCollectionNotification::cnAdded ? &TDevSlotItemsEventLinks::OnItemAdd
                                                             : &TDevSlotItemsEventLinks::OnItemDel;
    FEventLinks.ForEach([&](TDevSlotItemsEventLinks* l) {
        if (l->*member)
            (l->*member)(this, slot);
    });
}

void TDevSlotItems::DoBeginUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnBeginUpdate, this);
}

void TDevSlotItems::DoEndUpdate()
{
    if (!FDestroying)
        FEventLinks.Notify(&TBaseEventLink::OnEndUpdate, this);
}

void TDevSlotItems::DoChanged()
{
    if (!FDestroying && !UpdateInProgress())
        FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
}

// Holder --------------------------------------------------------------------------

TCustomDevSlotItemsHolder::TCustomDevSlotItemsHolder(QObject* owner)
    : TMyComponent(owner)
    , FItems(this)
{
}

bool TCustomDevSlotItemsHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TCustomDevSlotItemsHolder*>(dest);
    if (!d)
        return TMyComponent::AssignTo(dest);
    // Set before the items, so observers called during their copy already read the new status.
    d->FExtendedDeviceStatus = FExtendedDeviceStatus;
    return d->FItems.Assign(&FItems);
}

void TDevSlotItemsHolder::SetExtendedDeviceStatus(uint8_t value)
{
    if (FExtendedDeviceStatus == value)
        return;
    FExtendedDeviceStatus = value;
    FItems.SignalChanged();
}
