/*
 * Drives one device model on top of the generic engine: it supplies the model's own measurement
 * block, status holder and unit table, adds steps to the read and write batches, and decodes the
 * reply to command 141. The constructor links these parts and the destructor undoes the links that
 * base-owned objects hold. Batch methods only queue steps; the lambdas in them decide when the
 * batch runs, so a gate can use a value that an earlier step has just read. A 141 reply fills the
 * measurement block and the variables holder first, then the status words, and only then reports a
 * change.
 */
#include "devices/HARTZorKR610.h"

#include "core/HARTDeviceCodes.h"
#include "core/HARTUnitCodeTable.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"
#include "devices/ZorModelPrgRules.h"
#include "devices/ZorUnitCodeTable.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/ThresholdCurveDescriptorSettings.h"

#include <QCoreApplication>
#include <cmath>

namespace {
// The last counter field is the single byte at offset 63, so a reply needs 64 data bytes to hold
// all of them.
constexpr int kRepliesWithCounters = 64;
constexpr uint8_t kTableHWDiagnostic = 20;
// The comparison is strictly greater: 315 is still without the tables, 316 is the first number
// that has them.
constexpr int kLastFwWithoutFactoryIDTables = 315;
constexpr int kSecondOutputParams[] = { 108, 110, 111, 112, 180 };

QString TrHARTZorKR610(const char* text)
{
    return QCoreApplication::translate("THART_ZorKR610", text);
}
} // namespace

THART_ZorKR610::THART_ZorKR610(QObject* owner)
    : THART_ZorModelEngine(owner, TZorEchoModel::KR610, hartcodes::kDevTypeKR610)
    , FVariablesExtHolder(std::make_unique<TZorKR610VariablesExtHolder>(this))
    , FHMSUnitCodeTableOneDevice(std::make_unique<TZorDefHMSUnitCodeTableOneDevice>())
    , FHWDiagnosticDataHolder(std::make_unique<THWDiagnosticDataHolder>(this))
    , FHRPManagementDataHolder(std::make_unique<THRPManagementDataHolder_KR610>(this))
{
    // Again, now that this class's measurement block and status holder are the ones allocated.
    CreateOwnedParts();
    // These links hold plain pointers to the parts, so they must come after CreateOwnedParts().
    // While the base constructor runs, virtual calls do not reach this class's Alloc overrides.
    KR610MeasBlock()->SetVariablesExtHolder(FVariablesExtHolder.get());
    FHWDiagnosticDataHolder->DeviceIdentData = DeviceIdentData();
    FHWDiagnosticDataHolder->MeasBlock = KR610MeasBlock();
    THMSUnitCodeTableItem* units = FHMSUnitCodeTableOneDevice->UnitCodeTable();
    units->SetDevManufactoryID(hartcodes::kMakerManufacturerCode);
    units->SetDevTypeID(hartcodes::kDevTypeKR610);
    units->TableItems()->AddNew(kUnitCodeKR610Unit, QStringLiteral("unit"), QString(), QString());
    UnitCodeTable()->SetManufacturerSpecificUnitCodeTable(FHMSUnitCodeTableOneDevice.get());
    // The window's rule for the user unit, with the device's own parameter 7
    // (not known while it was never read).
    ValueUnitConverter()->OnManufacturerSpecificValueConvert = ZorPrgManufacturerSpecificValueConvert(
        ZorOwnModel(hartcodes::kDevTypeKR610), UnitCodeTable(), [this]() -> std::optional<double> {
            // Looked up at each conversion instead of being captured once, so a later read or edit
            // of the parameter takes effect without setting the converter up again.
            const THART_ZorGenericParamItem p7 = GetParam(kZorKR610UnitsPerMeterParam);
            // Both must be zero to count as never read; a zero value with a non-zero attribute is
            // passed on as 0.
            if (p7.Attrib == 0 && p7.Value == 0)
                return std::nullopt;
            return p7.Value;
        });
}

THART_ZorKR610::~THART_ZorKR610()
{
    // The block outlives the holder (it belongs to the base): unhook first.
    KR610MeasBlock()->SetVariablesExtHolder(nullptr);
    // The converter and the unit table belong to the base and outlive our table.
    ValueUnitConverter()->OnManufacturerSpecificValueConvert = {};
    UnitCodeTable()->SetManufacturerSpecificUnitCodeTable(nullptr);
}

std::unique_ptr<THART_GenericMeasBlock> THART_ZorKR610::AllocMeasBlock()
{
    // KR610MeasBlock() casts the block to this type without a check, so this must return that type
    // or one derived from it.
    return std::make_unique<THART_ZorKR610MeasBlock>();
}

void THART_ZorKR610::Init()
{
    THART_ZorModelEngine::Init();
    FIsNeedReadFWInfoParamsSuccessfull = false;
}

THARTValueConverter* THART_ZorKR610::EchoValueConverter() const
{
    return ValueUnitConverter();
}

std::unique_ptr<TBaseStatusAndErrorHolder> THART_ZorKR610::AllocAdditionalTransmitterStatusHolder(int /*hartRev*/)
{
    // AdditionalDevStatusAndError() finds the holder by dynamic_cast and would yield null for
    // another type.
    return std::make_unique<TAdditionalDevStatusAndErrorKR610>();
}

QString THART_ZorKR610::GetDim(uint8_t unitCode) const
{
    QString text = THART_ZorModelEngine::GetDim(unitCode);
    // The base's text wins; the model's own table is asked only for codes the base leaves empty.
    if (text.isEmpty())
        FHMSUnitCodeTableOneDevice->GetUnitStrByUnitCode(unitCode, text);
    return text;
}

QString THART_ZorKR610::GetCommandNameStr(uint16_t cmd) const
{
    if (cmd == 144 && uint8_t(LastTableMode()) == kTableHWDiagnostic) {
        // A page count of zero means no total to show, so the text then names the page alone.
        if (AllReadableWriteablePageCount() != 0)
            return Format(TrHARTZorKR610("Read HW Diagnostic data pages (%0.2d/%0.2d)"),
                          { int(AllReadableWriteablePageCount()), int(LastTableRWPageIndex()) });
        return Format(TrHARTZorKR610("Read HW Diagnostic data page (%0.2d)"), { int(LastTableRWPageIndex()) });
    }
    return THART_ZorModelEngine::GetCommandNameStr(cmd);
}

bool THART_ZorKR610::FactoryIDTablesSupported() const
{
    return MainControllerFwNumber() > kLastFwWithoutFactoryIDTables;
}

bool THART_ZorKR610::HasSecondCurrentOutput(double p98)
{
    // NaN, infinities and values outside 32 bits are turned away first, because converting them to
    // uint32_t would be undefined behaviour.
    if (!std::isfinite(p98))
        return false;
    const double t = std::trunc(p98);
    if (t < 0 || t > 4294967295.0)
        return false;
    // Padding to four digits guarantees a second-last digit even for small values. 64 becomes
    // 0040, whose digit 4 means a second output; 48 becomes 0030 and 128 becomes 0080, which do
    // not.
    const QString hex = QStringLiteral("%1").arg(uint32_t(t), 4, 16, QLatin1Char('0'));
    const QChar c = hex.at(hex.size() - 2);
    return c >= QLatin1Char('4') && c <= QLatin1Char('7');
}

// Batches ---------------------------------------------------------------------------------------------------------

void THART_ZorKR610::AddBatchTo_RdFactoryIDTablesAtStart()
{
    // The gate acts on what follows it, so it must be queued directly before the base's step. The
    // firmware number is tested when the batch reaches it, not while the batch is built.
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return FactoryIDTablesSupported() ? batchstep::kGoOn : batchstep::kSkipNext; });
    THART_ZorModelEngine::AddBatchTo_RdFactoryIDTablesAtStart();
}

bool THART_ZorKR610::FactoryIDTextsReadNeeded() const
{
    return THART_ZorModelEngine::FactoryIDTextsReadNeeded() && FactoryIDTablesSupported();
}

void THART_ZorKR610::AddBatchTo_MeasStepsBefore141()
{
    AddNewBatchItem([this] { return RdDevVar_Vol(); });
    AddNewBatchItem([this] { return RdDevVar_Flow(); });
}

uint8_t THART_ZorKR610::UncheckMissingSecondOutputParams()
{
    // Only takes ticks away, never sets them, and lets the batch go on either way. An unusable P98
    // value counts as no second output.
    if (!HasSecondCurrentOutput(GetParam(98).Value)) {
        for (int n : kSecondOutputParams)
            SetParamChecked(n, false);
    }
    return batchstep::kGoOn;
}

void THART_ZorKR610::AddBatchTo_SecondCurrentOutputCheck()
{
    // The read must precede the gate, which judges the stored P98 value; in the other order it
    // would decide on an old one.
    AddNewBatchItem([this] { return RdParam(98); });
    AddNewBatchItem({}, {}, [this] { return UncheckMissingSecondOutputParams(); });
}

void THART_ZorKR610::AddBatchTo_ParamsRDBatch()
{
    // Queued ahead of the base's steps so that the second output's parameters are already unticked
    // when those run.
    AddBatchTo_SecondCurrentOutputCheck();
    THART_ZorModelEngine::AddBatchTo_ParamsRDBatch();
}

void THART_ZorKR610::AddBatchTo_ParamsWRPrologue()
{
    AddBatchTo_SecondCurrentOutputCheck();
    THART_ZorModelEngine::AddBatchTo_ParamsWRPrologue();
}

bool THART_ZorKR610::FactoryIDReadCodeForRest(TFactoryIDTableTypes s, uint8_t& code) const
{
    // One code is returned per call, and the order of the tests sets the priority: serial number,
    // labeled name, program version, flash ID. With labeled name and flash ID both selected, the
    // labeled name's code is returned. When nothing matches, code is left untouched.
    if (FactIDIn(tFactIDTable_SensorSerialNumber, s) || FactIDIn(tFactIDTable_LabeledName, s)) {
        code = FactIDIn(tFactIDTable_SensorSerialNumber, s) ? zorfactid::kSensorSerialNumber : zorfactid::kLabeledName;
        return true;
    }
    if (FactIDIn(tFactIDTable_ProgramVersion, s) || FactIDIn(tFactIDTable_FlashID, s)) {
        code = FactIDIn(tFactIDTable_ProgramVersion, s) ? zorfactid::kProgramVersion : zorfactid::kFlashID;
        return true;
    }
    return false;
}

TFactoryIDTableTypes THART_ZorKR610::FactoryIDWritableTables() const
{
    return THART_ZorModelEngine::FactoryIDWritableTables() | FactIDBit(tFactIDTable_LabeledName);
}

uint8_t THART_ZorKR610::ClearEchoMapOfOtherUnit()
{
    TEchoInfoStorageHolder* storage = EchoInfoStorageHolder();
    TEchoMapItems* map = storage ? storage->EchoMapAt(0) : nullptr;
    const TThresholdCurveDescriptorSettings* descriptor = ThresholdCurveDescriptorSettings();
    // A missing map or descriptor, an empty map or a matching unit leaves everything as it is;
    // only samples in a differing unit are dropped.
    if (!map || !descriptor || map->Count() == 0 || map->DistUnitCode() == descriptor->DistanceUnitCode())
        return batchstep::kGoOn;
    // A map in another unit than the restored curve would be drawn against the wrong scale.
    storage->SetRefreshFlag();
    map->BeginUpdate();
    map->Clear();
    map->EndUpdate();
    storage->ClearRefreshFlag();
    return batchstep::kGoOn;
}

void THART_ZorKR610::AddBatchTo_AfterThresholdFactoryReset()
{
    AddNewBatchItem({}, {}, [this] { return ClearEchoMapOfOtherUnit(); });
}

// Command 141 ---------------------------------------------------------------------------------------------------

bool THART_ZorKR610::Process_ReadDeviceVariablesExtCmd141()
{
    // A refused reply ends here, before the variables holder is touched, so it keeps its previous
    // values.
    if (!StorePair(zor141::kMinReply))
        return false;
    const uint8_t* d = D();
    zor141::StorePairInBlock(d, ZorMeasBlock());
    TZorKR610VariablesExtHolder& h = *FVariablesExtHolder;
    // Every path from here must reach EndUpdate(), so an early return must not be added in
    // between.
    h.BeginUpdate();
    zor141::DecodeCommon(d, h, [this](uint8_t code) { return GetDim(code); });
    // Four consecutive 4-byte values, at offsets 28 to 43: integer and fraction parts of the first
    // total, then of the second.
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
        // The counters keep their earlier values after a shorter reply; this flag is what tells
        // readers not to use them.
        h.SetRCWCLWRValid(false);
    }
    h.EndUpdate();
    if (THART_ZorGenericMeasBlock* block = ZorMeasBlock()) {
        // The test is made on the raw reply bytes, and the flag is true when the float is a
        // number.
        block->SetPVValidStateNonNAN(!IsNaNSwapFloat(d + 9));
        block->SetSVValidStateNonNAN(!IsNaNSwapFloat(d + 14));
    }
    // Takes the bits from the holder, so it has to follow the decoding above.
    zor141::StoreStatusWords(h.ErrorAndStatusBits(), h.WarningBits(), AdditionalTransmitterStatusAndError());
    DoChange();
    return true;
}
