/*
 * Resets the P350 reply fields to their start values and copies them from one holder to another.
 * Both methods extend the base's work on the common fields, so a new field needs a line in Init
 * and one in AssignTo.
 */
#include "devices/P350VariablesExtHolder.h"

#include "hart/HARTGenericUnits.h"

TZorP350VariablesExtHolder::TZorP350VariablesExtHolder(QObject* owner)
    : TZorVariablesExtHolderBase(owner)
{
    // The base constructor cannot reach this class's override through a virtual call, so Init is
    // called again here, where it resolves to this version.
    Init();
}

void TZorP350VariablesExtHolder::Init()
{
    TZorVariablesExtHolderBase::Init();
    FTOT1Int64MiliLiter = FTOT2Int64MiliLiter = 0;
    FTOT1 = FTOT2 = FP72 = FP76 = FP75 = FTVValue = FQVValue = 0;
    FP75UnitCode = FP02C = FTVUnitCode = FQVUnitCode = 0;
    FP30 = 0;
    FPCountFuresz = 0;
    FPCountFureszValid = false;
    FPTMaxTempValue = FPTMinTempValue = 0;
    FPTTempValueUnitCode = 32;
    // The text is looked up from the same code as the line above, so the two start out in
    // agreement.
    FPTTempValueUnitStr = GetHARTUnitCodeStr(32);
}

bool TZorP350VariablesExtHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TZorP350VariablesExtHolder*>(dest);
    // A destination of another type is left to the base class to accept or refuse.
    if (!d)
        return TZorVariablesExtHolderBase::AssignTo(dest);
    // The fields are written directly, not through the setters, so the single DoChanged() at the
    // end reports the copy after the last field is in place.
    CopyCommonTo(*d);
    d->FTOT1Int64MiliLiter = FTOT1Int64MiliLiter;
    d->FTOT2Int64MiliLiter = FTOT2Int64MiliLiter;
    d->FTOT1 = FTOT1;
    d->FTOT2 = FTOT2;
    d->FP72 = FP72;
    d->FP76 = FP76;
    d->FP75UnitCode = FP75UnitCode;
    d->FP75 = FP75;
    d->FP02C = FP02C;
    d->FP30 = FP30;
    d->FTVUnitCode = FTVUnitCode;
    d->FTVValue = FTVValue;
    d->FQVUnitCode = FQVUnitCode;
    d->FQVValue = FQVValue;
    d->FPCountFuresz = FPCountFuresz;
    d->FPCountFureszValid = FPCountFureszValid;
    d->FPTMaxTempValue = FPTMaxTempValue;
    d->FPTMinTempValue = FPTMinTempValue;
    d->FPTTempValueUnitCode = FPTTempValueUnitCode;
    d->FPTTempValueUnitStr = FPTTempValueUnitStr;
    d->DoChanged();
    return true;
}
