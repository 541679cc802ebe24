/*
 * Copies status, units and values from a holder into the measurement block whenever the holder
 * reports the end of an update. SetHolder installs the callback that starts the copy, and a
 * derived class adds its own values through CopyModelValues.
 */
#include "devices/ZorModelMBlock.h"

#include "devices/ZorVariablesExtCommon.h"

TZorModelMeasBlock::TZorModelMeasBlock(zormblock::TModel model)
    : FModel(model)
{
    SetRelayPresentState(true);
}

TZorModelMeasBlock::~TZorModelMeasBlock()
{
    // The callback captures this block, so it is removed before the block is gone; a holder still
    // set must be alive here.
    SetHolder(nullptr);
}

void TZorModelMeasBlock::SetHolder(TZorVariablesExtHolderBase* holder)
{
    if (holder == FHolder)
        return;
    if (FHolder)
        FHolder->OnEndUpdate = nullptr;
    FHolder = holder;
    if (FHolder)
        FHolder->OnEndUpdate = [this](TObject*) { VariablesExtHolderEndUpdate(); };
}

void TZorModelMeasBlock::SetLEVDISTUnitANDUnitCode(const QString& unit, uint8_t code)
{
    BeginUpdate();
    SetLEVUnitANDUnitCode(unit, code);
    SetDISTUnitANDUnitCode(unit, code);
    EndUpdate();
}

void TZorModelMeasBlock::VariablesExtHolderEndUpdate()
{
    const TZorVariablesExtHolderBase* h = FHolder;
    if (!h)
        return;
    // One outer bracket spans the whole copy; the bracket in SetLEVDISTUnitANDUnitCode nests
    // inside it.
    BeginUpdate();
    SetES(h->ErrorAndStatusBits());
    SetPVUnitANDUnitCode(h->PVValueUnitStr(), h->PVValueUnitCode());
    SetPV(float(h->PVValue()));
    SetSVUnitANDUnitCode(h->SVValueUnitStr(), h->SVValueUnitCode());
    SetSV(float(h->SVValue()));
    SetCurrent(float(h->OutputCurrentValue()));
    SetLEVDISTUnitANDUnitCode(h->LevDistValueUnitStr(), h->LevDistValueUnitCode());
    SetLEV(float(h->LevelValue()));
    SetDIST(float(h->DistValue()));
    CopyModelValues();
    Changed();
    EndUpdate();
}
