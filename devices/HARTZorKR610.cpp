#include "devices/HARTZorKR610.h"

#include "core/HARTUnitCodeTable.h"
#include "core/MSpecUnitCodeTable.h"
#include "core/ValueConvert.h"
#include "hart/HARTDeviceCodes.h"

namespace {
constexpr int kRepliesWithCounters = 64;
}

THART_ZorKR610::THART_ZorKR610(QObject* owner)
    : THART_ZorEchoModelCmds(TZorEchoModel::KR610, owner)
    , FVariablesExtHolder(std::make_unique<TZorKR610VariablesExtHolder>(this))
    , FHMSUnitCodeTableOneDevice(std::make_unique<TZorDefHMSUnitCodeTableOneDevice>())
    , FModelUnitTable(std::make_unique<THARTUnitCodeTableComp>())
    , FModelConverter(std::make_unique<TZorHARTValueConverter>())
    , FHWDiagnosticDataHolder(std::make_unique<THWDiagnosticDataHolder>(this))
    , FHRPManagementDataHolder(std::make_unique<THRPManagementDataHolder_KR610>(this))
{
    // Again, now that this class's measurement block is the one allocated.
    CreateOwnedParts();
    KR610MeasBlock()->SetVariablesExtHolder(FVariablesExtHolder.get());
    FHWDiagnosticDataHolder->DeviceIdentData = DeviceIdentData();
    FHWDiagnosticDataHolder->MeasBlock = KR610MeasBlock();
    FHMSUnitCodeTableOneDevice->LoadProgrammingWindowTable(hartcodes::kDevTypeKR610);
    FModelUnitTable->SetManufacturerSpecificUnitCodeTable(FHMSUnitCodeTableOneDevice.get());
    FModelConverter->SetUnitCodeTable(FModelUnitTable.get());
    FModelConverter->OnManufacturerSpecificValueConvert =
        MakeZorKR610ManufacturerSpecificValueConvert(FModelUnitTable.get(), [this] { return GetParam(7).Value; });
}

THART_ZorKR610::~THART_ZorKR610()
{
    // The block outlives the holder (it belongs to the base): unhook first.
    KR610MeasBlock()->SetVariablesExtHolder(nullptr);
}

std::unique_ptr<THART_GenericMeasBlock> THART_ZorKR610::AllocMeasBlock()
{
    return std::make_unique<THART_ZorKR610MeasBlock>();
}

THARTValueConverter* THART_ZorKR610::EchoValueConverter() const
{
    return FModelConverter.get();
}

const TZorVariablesExtHolderBase* THART_ZorKR610::EchoVariablesExt() const
{
    return FVariablesExtHolder.get();
}

QString THART_ZorKR610::GetDim(uint8_t unitCode) const
{
    QString text = THART_ZorGenWithRWTableCmds::GetDim(unitCode);
    if (text.isEmpty())
        FHMSUnitCodeTableOneDevice->GetUnitStrByUnitCode(unitCode, text);
    return text;
}

bool THART_ZorKR610::Process_ReadDeviceVariablesExtCmd141()
{
    if (!StorePair(zor141::kMinReply))
        return false;
    const uint8_t* d = D();
    zor141::StorePairInBlock(d, ZorMeasBlock());
    TZorKR610VariablesExtHolder& h = *FVariablesExtHolder;
    h.BeginUpdate();
    zor141::DecodeCommon(d, h, [this](uint8_t code) { return GetDim(code); });
    h.SetTOT1Int(SwapLong(d + 28));
    h.SetTOT1Fract(SwapLong(d + 32));
    h.SetTOT2Int(SwapLong(d + 36));
    h.SetTOT2Fract(SwapLong(d + 40));
    if (HasData(kRepliesWithCounters)) {
        h.SetRestartCounter(Swap(d + 59));
        h.SetWatchdogCounter(Swap(d + 61));
        h.SetLastWatchdogReason(d[63]);
        h.SetRCWCLWRValid(true);
    } else {
        h.SetRCWCLWRValid(false);
    }
    h.EndUpdate();
    if (THART_ZorGenericMeasBlock* block = ZorMeasBlock()) {
        block->SetPVValidStateNonNAN(!IsNaNSwapFloat(d + 9));
        block->SetSVValidStateNonNAN(!IsNaNSwapFloat(d + 14));
    }
    zor141::StoreWarnings(h.WarningBits(), AdditionalTransmitterStatusAndError());
    DoChange();
    return true;
}
