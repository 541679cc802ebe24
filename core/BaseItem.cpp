#include "core/BaseItem.h"

TBaseItem::TBaseItem(TMyCollection* collection)
    : TMyCollectionItem(collection)
{
    TBaseItem::Init();
}

void TBaseItem::Init()
{
    FValueOkValid = false;
    FLastChangedTimeStamp = 0;
    FLastValueChangedTimeStamp = 0;
}

void TBaseItem::SetValueOkValid(bool value)
{
    if (FValueOkValid == value)
        return;
    FValueOkValid = value;
    DoValidChanged();
}

// Inside an update bracket the change is only noted: its end stamps and reports it once.
void TBaseItem::DoChanged(bool allItems)
{
    FAnyChanged = true;
    if (FUpdateCount != 0)
        return;
    FLastChangedTimeStamp = NowDateTime();
    Changed(allItems);
}

void TBaseItem::DoValueChanged()
{
    FValueChanged = true;
    DoChanged(false);
    FLastValueChangedTimeStamp = FLastChangedTimeStamp;
}

void TBaseItem::DoValidChanged()
{
    FValidChanged = true;
    DoChanged(false);
}

void TBaseItem::BeginUpdate()
{
    if (FUpdateCount == 0) {
        FAnyChanged = false;
        FValueChanged = false;
        FValidChanged = false;
        DoBeginUpdate();
    }
    ++FUpdateCount;
}

void TBaseItem::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0) {
        if (FAnyChanged) {
            if (FValueChanged)
                DoValueChanged();
            else
                DoChanged(false);
            FAnyChanged = false;
            FValueChanged = false;
            FValidChanged = false;
        }
        DoEndUpdate();
    }
}

bool TBaseItem::AssignTo(TPersistent* dest) const
{
    auto* item = dynamic_cast<TBaseItem*>(dest);
    if (!item)
        return false;
    item->FValueOkValid = FValueOkValid;
    item->FLastChangedTimeStamp = FLastChangedTimeStamp;
    item->FLastValueChangedTimeStamp = FLastValueChangedTimeStamp;
    item->DoChanged(false);
    return true;
}

QString TBaseItem::GetDisplayName() const
{
    const int index = Index();
    if (index < 0)
        return QStringLiteral("Item_xx");
    return QStringLiteral("Item_%1").arg(index, 2, 10, QLatin1Char('0'));
}

bool TBaseItemEventLink::AssignTo(TPersistent* dest) const
{
    if (auto* link = dynamic_cast<TBaseItemEventLink*>(dest)) {
        link->OnValidChanged = OnValidChanged;
        link->OnValueChanged = OnValueChanged;
    }
    return TBaseEventLink::AssignTo(dest);
}

bool TParamItemEventLink::AssignTo(TPersistent* dest) const
{
    if (auto* link = dynamic_cast<TParamItemEventLink*>(dest)) {
        link->OnValueUnitChanged = OnValueUnitChanged;
        link->OnSelectedChanged = OnSelectedChanged;
    }
    return TBaseItemEventLink::AssignTo(dest);
}
