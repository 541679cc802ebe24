/*
 * Implements one map point: the value setters skip an unchanged value, store a new one and then
 * raise a notice. Unit texts take one of two routes. With the automatic mode off they are set
 * directly; with it on the text setters do nothing and a changed code fetches its text from the
 * table of the owning list. CopySampleTo and AssignTo write the fields directly and raise no
 * notice themselves.
 */
#include "tables/SampleMapItems.h"

#include <cmath>

bool SameDoubleOrBothNaN(double a, double b)
{
    // With NaN on either side this is false, so setting NaN over NaN passes the setters' early
    // return and raises the notices again.
    return !(std::isnan(a) || std::isnan(b)) && a == b;
}

TBaseEchoMapItem::TBaseEchoMapItem(TMyCollection* collection)
    : TBaseItem(collection)
{
    TBaseEchoMapItem::Init();
}

void TBaseEchoMapItem::Init()
{
    // The automatic unit mode is not reset below, so a point keeps it through a later Init.
    TBaseItem::Init();
    FADValue = 0;
    FAmplValue = 0;
    FDistValue = 0;
    FDistValueValid = false;
    FAmplValueUnitStr.clear();
    FAmplValueUnitCode = 0;
    FDistValueUnitStr.clear();
    FDistValueUnitCode = 0;
}

void TBaseEchoMapItem::SetADValue(uint16_t value)
{
    if (value == FADValue)
        return;
    FADValue = value;
    DoValueChanged();
}

void TBaseEchoMapItem::SetAutoUnitStrByUnitCodeOn(bool value)
{
    if (value == FAutoUnitStrByUnitCodeOn)
        return;
    if (value)
        TakeUnitTextsFromCodes();
    FAutoUnitStrByUnitCodeOn = value;
}

// Before the mode is on, while the texts may still be set.
void TBaseEchoMapItem::TakeUnitTextsFromCodes()
{
    if (!UnitCodeTableComp())
        return;
    // Code 0 is skipped: a point without a code keeps the text it was given.
    if (FDistValueUnitCode != 0)
        SetDistUnitStr(UnitText(FDistValueUnitCode));
    if (FAmplValueUnitCode != 0)
        SetAmplUnitStr(UnitText(FAmplValueUnitCode));
}

TCustomUnitCodeTableComp* TBaseEchoMapItem::UnitCodeTableComp() const
{
    // Cross-cast from the collection to the table interface; null for a point outside a list or in
    // a list that offers no table.
    const auto* source = dynamic_cast<const TUnitCodeTableSource*>(Collection());
    return source ? source->UnitCodeTableComp() : nullptr;
}

QString TBaseEchoMapItem::UnitText(uint8_t code) const
{
    TCustomUnitCodeTableComp* table = UnitCodeTableComp();
    return table ? table->GetUnitStrByUnitCode(code) : QString();
}

void TBaseEchoMapItem::SetAmplValue(double value)
{
    if (SameDoubleOrBothNaN(value, FAmplValue))
        return;
    BeginUpdate();
    FAmplValue = value;
    DoValueChanged();
    EndUpdate();
}

void TBaseEchoMapItem::SetDistValue(double value)
{
    if (SameDoubleOrBothNaN(value, FDistValue))
        return;
    BeginUpdate();
    FDistValue = value;
    DoValueChanged();
    EndUpdate();
}

void TBaseEchoMapItem::SetDistValueValid(bool value)
{
    if (value == FDistValueValid)
        return;
    FDistValueValid = value;
    DoChanged(false);
}

void TBaseEchoMapItem::SetAmplUnitStr(const QString& value)
{
    if (value == FAmplValueUnitStr || AutoUnitStrByUnitCodeOn())
        return;
    FAmplValueUnitStr = value;
    DoChanged(false);
}

void TBaseEchoMapItem::SetDistUnitStr(const QString& value)
{
    if (value == FDistValueUnitStr || AutoUnitStrByUnitCodeOn())
        return;
    FDistValueUnitStr = value;
    DoChanged(false);
}

void TBaseEchoMapItem::SetAmplUnitCode(uint8_t value)
{
    if (value == FAmplValueUnitCode)
        return;
    FAmplValueUnitCode = value;
    // Written directly, because SetAmplUnitStr refuses texts in this mode. Without a table the old
    // text stays beside the new code.
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        FAmplValueUnitStr = UnitText(value);
    DoChanged(false);
}

void TBaseEchoMapItem::SetDistUnitCode(uint8_t value)
{
    if (value == FDistValueUnitCode)
        return;
    FDistValueUnitCode = value;
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        FDistValueUnitStr = UnitText(value);
    DoChanged(false);
}

void TBaseEchoMapItem::SetValueOkValid(bool value)
{
    BeginUpdate();
    // GetValueOkValid needs both flags, so both are written within one bracket.
    SetDistValueValid(value);
    TBaseItem::SetValueOkValid(value);
    EndUpdate();
}

void TBaseEchoMapItem::SetDistUnit(const QString& aDistUnitStr, uint8_t aDistUnitCode)
{
    BeginUpdate();
    SetDistUnitStr(aDistUnitStr);
    SetDistUnitCode(aDistUnitCode);
    EndUpdate();
}

void TBaseEchoMapItem::SetAmplUnit(const QString& aAmplUnitStr, uint8_t aAmplUnitCode)
{
    BeginUpdate();
    SetAmplUnitStr(aAmplUnitStr);
    SetAmplUnitCode(aAmplUnitCode);
    EndUpdate();
}

void TBaseEchoMapItem::CopySampleTo(TBaseEchoMapItem* d) const
{
    // Direct writes reach the texts even when the destination is in automatic mode. The raw value
    // is left to AssignTo.
    d->FAmplValue = FAmplValue;
    d->FAmplValueUnitStr = FAmplValueUnitStr;
    d->FAmplValueUnitCode = FAmplValueUnitCode;
    d->FDistValue = FDistValue;
    d->FDistValueValid = FDistValueValid;
    d->FDistValueUnitStr = FDistValueUnitStr;
    d->FDistValueUnitCode = FDistValueUnitCode;
}

bool TBaseEchoMapItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TBaseEchoMapItem*>(dest))
        d->FADValue = FADValue;
    return TBaseItem::AssignTo(dest);
}
