#include "devices/ZorVariablesExtCommon.h"

#include "hart/AdditionalStatusHolders.h"
#include "hart/HARTGenericUnits.h"
#include "hart/HARTZorGenMBlock.h"

TZorVariablesExtHolderBase::TZorVariablesExtHolderBase(QObject* owner)
    : TBasePropertyHolderToSubCommandEngine(owner)
{
    Init();
}

void TZorVariablesExtHolderBase::Init()
{
    FErrorAndStatusBits = THART_ERRSTAT();
    FWarningBits = 0;
    FPVValueUnitCode = 45;
    FPVValue = 0;
    FPVValueUnitStr = GetHARTUnitCodeStr(45);
    FSVValueUnitCode = 0;
    FSVValue = 0;
    FSVValueUnitStr = GetHARTUnitCodeStr(0);
    FLevDistValueUnitCode = 45;
    FLevDistValueUnitStr = GetHARTUnitCodeStr(45);
    FLevelValue = FDistValue = 0;
    FTOTUnitCode = 0;
    FTOTUnitStr = GetHARTUnitCodeStr(0);
    FSensorTempValueUnitCode = 32;
    FSensorTempValue = 0;
    FSensorTempValueUnitStr = GetHARTUnitCodeStr(32);
    FOutputCurrentValue = 0;
    FOutputCurrentValueUnitCode = 39;
    FOutputCurrentValueUnitStr = GetHARTUnitCodeStr(39);
    FSensorPercentRange = FOutputPercentRange = 0;
    FP01ValuePVMode = 0;
}

void TZorVariablesExtHolderBase::SetErrorAndStatusBits(THART_ERRSTAT v)
{
    if (v.error == FErrorAndStatusBits.error && v.status == FErrorAndStatusBits.status)
        return;
    FErrorAndStatusBits = v;
    DoChanged();
}

void TZorVariablesExtHolderBase::DoEndUpdate()
{
    TBasePropertyHolderToSubCommandEngine::DoEndUpdate();
    FLastUpdateTime = NowDateTime();
}

void TZorVariablesExtHolderBase::CopyCommonTo(TZorVariablesExtHolderBase& d) const
{
    const TDateTime keep = d.FLastUpdateTime;
    d.FErrorAndStatusBits = FErrorAndStatusBits;
    d.FWarningBits = FWarningBits;
    d.FPVValueUnitCode = FPVValueUnitCode;
    d.FPVValue = FPVValue;
    d.FPVValueUnitStr = FPVValueUnitStr;
    d.FSVValueUnitCode = FSVValueUnitCode;
    d.FSVValue = FSVValue;
    d.FSVValueUnitStr = FSVValueUnitStr;
    d.FLevDistValueUnitCode = FLevDistValueUnitCode;
    d.FLevDistValueUnitStr = FLevDistValueUnitStr;
    d.FLevelValue = FLevelValue;
    d.FDistValue = FDistValue;
    d.FTOTUnitCode = FTOTUnitCode;
    d.FTOTUnitStr = FTOTUnitStr;
    d.FSensorTempValueUnitCode = FSensorTempValueUnitCode;
    d.FSensorTempValue = FSensorTempValue;
    d.FSensorTempValueUnitStr = FSensorTempValueUnitStr;
    d.FOutputCurrentValue = FOutputCurrentValue;
    d.FOutputCurrentValueUnitCode = FOutputCurrentValueUnitCode;
    d.FOutputCurrentValueUnitStr = FOutputCurrentValueUnitStr;
    d.FSensorPercentRange = FSensorPercentRange;
    d.FOutputPercentRange = FOutputPercentRange;
    d.FP01ValuePVMode = FP01ValuePVMode;
    d.FLastUpdateTime = keep;
}

namespace zor141 {

void DecodeCommon(const uint8_t* d, TZorVariablesExtHolderBase& h, const TDimFunc& dim)
{
    h.SetErrorAndStatusBits(SwapES(d + 2));
    h.SetWarningBits(Swap(d + 6));
    h.SetPVValueUnitCode(d[8]);
    h.SetPVValueUnitStr(dim(d[8]));
    h.SetPVValue(SwapFloat(d + 9));
    h.SetSVValueUnitCode(d[13]);
    h.SetSVValueUnitStr(dim(d[13]));
    h.SetSVValue(SwapFloat(d + 14));
    h.SetLevDistValueUnitCode(d[18]);
    h.SetLevDistValueUnitStr(dim(d[18]));
    h.SetLevelValue(SwapFloat(d + 19));
    h.SetDistValue(SwapFloat(d + 23));
    h.SetTOTUnitCode(d[27]);
    h.SetTOTUnitStr(dim(d[27]));
    h.SetSensorTempValueUnitCode(d[44]);
    h.SetSensorTempValueUnitStr(dim(d[44]));
    h.SetSensorTempValue(SwapFloat(d + 45));
    h.SetOutputCurrentValue(SwapFloat(d + 49));
    h.SetOutputCurrentValueUnitCode(39);
    h.SetOutputCurrentValueUnitStr(dim(39));
    h.SetSensorPercentRange(d[53]);
    h.SetOutputPercentRange(d[54]);
    h.SetP01ValuePVMode(SwapLong(d + 55));
}

void StorePairInBlock(const uint8_t* d, THART_ZorGenericMeasBlock* block)
{
    if (!block)
        return;
    block->BeginUpdate();
    block->SetES(SwapES(d + 2));
    block->EndUpdate();
}

void StoreStatusWords(THART_ERRSTAT pair, uint16_t warnings, TBaseStatusAndErrorHolder* status)
{
    if (!status)
        return;
    const uint8_t bytes[kStatusWordBytes] = { uint8_t(pair.error >> 8), uint8_t(pair.error & 0xFF),
                                              uint8_t(pair.status >> 8), uint8_t(pair.status & 0xFF),
                                              uint8_t(warnings >> 8), uint8_t(warnings & 0xFF) };
    status->BeginUpdate();
    for (int i = 0; i < kStatusWordBytes; ++i)
        status->SetValue(i, bytes[i]);
    if (status->UsedByteNum() < kStatusWordBytes)
        status->SetUsedByteNum(kStatusWordBytes);
    status->SetUsedOn(true);
    status->EndUpdate();
}

} // namespace zor141
