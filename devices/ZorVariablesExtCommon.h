#pragma once
// Fields that the P350 family and the KR610 share in their command-141
// holders, and the decoding of the reply bytes both layouts have in common.
#include "core/BasePropertyHolders.h"
#include "core/DelphiTypes.h"
#include "hart/HARTTypes.h"

#include <QString>
#include <functional>

class THART_ZorGenericMeasBlock;
class TBaseStatusAndErrorHolder;

class TZorVariablesExtHolderBase : public TBasePropertyHolderToSubCommandEngine {
public:
    explicit TZorVariablesExtHolderBase(QObject* owner = nullptr);

    THART_ERRSTAT ErrorAndStatusBits() const { return FErrorAndStatusBits; }
    uint16_t WarningBits() const { return FWarningBits; }
    uint8_t PVValueUnitCode() const { return FPVValueUnitCode; }
    double PVValue() const { return FPVValue; }
    QString PVValueUnitStr() const { return FPVValueUnitStr; }
    uint8_t SVValueUnitCode() const { return FSVValueUnitCode; }
    double SVValue() const { return FSVValue; }
    QString SVValueUnitStr() const { return FSVValueUnitStr; }
    uint8_t LevDistValueUnitCode() const { return FLevDistValueUnitCode; }
    QString LevDistValueUnitStr() const { return FLevDistValueUnitStr; }
    double LevelValue() const { return FLevelValue; }
    double DistValue() const { return FDistValue; }
    uint8_t TOTUnitCode() const { return FTOTUnitCode; }
    QString TOTUnitStr() const { return FTOTUnitStr; }
    uint8_t SensorTempValueUnitCode() const { return FSensorTempValueUnitCode; }
    double SensorTempValue() const { return FSensorTempValue; }
    QString SensorTempValueUnitStr() const { return FSensorTempValueUnitStr; }
    double OutputCurrentValue() const { return FOutputCurrentValue; }
    uint8_t OutputCurrentValueUnitCode() const { return FOutputCurrentValueUnitCode; }
    QString OutputCurrentValueUnitStr() const { return FOutputCurrentValueUnitStr; }
    uint8_t SensorPercentRange() const { return FSensorPercentRange; }
    uint8_t OutputPercentRange() const { return FOutputPercentRange; }
    uint32_t P01ValuePVMode() const { return FP01ValuePVMode; }
    TDateTime LastUpdateTime() const { return FLastUpdateTime; }

    void SetErrorAndStatusBits(THART_ERRSTAT v);
    void SetWarningBits(uint16_t v) { SetField(FWarningBits, v); }
    void SetPVValueUnitCode(uint8_t v) { SetField(FPVValueUnitCode, v); }
    void SetPVValue(double v) { SetField(FPVValue, v); }
    void SetPVValueUnitStr(const QString& v) { SetField(FPVValueUnitStr, v); }
    void SetSVValueUnitCode(uint8_t v) { SetField(FSVValueUnitCode, v); }
    void SetSVValue(double v) { SetField(FSVValue, v); }
    void SetSVValueUnitStr(const QString& v) { SetField(FSVValueUnitStr, v); }
    void SetLevDistValueUnitCode(uint8_t v) { SetField(FLevDistValueUnitCode, v); }
    void SetLevDistValueUnitStr(const QString& v) { SetField(FLevDistValueUnitStr, v); }
    void SetLevelValue(double v) { SetField(FLevelValue, v); }
    void SetDistValue(double v) { SetField(FDistValue, v); }
    void SetTOTUnitCode(uint8_t v) { SetField(FTOTUnitCode, v); }
    void SetTOTUnitStr(const QString& v) { SetField(FTOTUnitStr, v); }
    void SetSensorTempValueUnitCode(uint8_t v) { SetField(FSensorTempValueUnitCode, v); }
    void SetSensorTempValue(double v) { SetField(FSensorTempValue, v); }
    void SetSensorTempValueUnitStr(const QString& v) { SetField(FSensorTempValueUnitStr, v); }
    void SetOutputCurrentValue(double v) { SetField(FOutputCurrentValue, v); }
    void SetOutputCurrentValueUnitCode(uint8_t v) { SetField(FOutputCurrentValueUnitCode, v); }
    void SetOutputCurrentValueUnitStr(const QString& v) { SetField(FOutputCurrentValueUnitStr, v); }
    void SetSensorPercentRange(uint8_t v) { SetField(FSensorPercentRange, v); }
    void SetOutputPercentRange(uint8_t v) { SetField(FOutputPercentRange, v); }
    void SetP01ValuePVMode(uint32_t v) { SetField(FP01ValuePVMode, v); }

    bool IsNoEcho() const { return (FErrorAndStatusBits.error & 0x0001) != 0; }
    bool IsValueStableValid() const { return (FErrorAndStatusBits.status & 0x4000) != 0; }

protected:
    void Init() override;
    void DoEndUpdate() override;
    void CopyCommonTo(TZorVariablesExtHolderBase& d) const;

private:
    THART_ERRSTAT FErrorAndStatusBits;
    uint16_t FWarningBits = 0;
    uint8_t FPVValueUnitCode = 45;
    double FPVValue = 0;
    QString FPVValueUnitStr;
    uint8_t FSVValueUnitCode = 0;
    double FSVValue = 0;
    QString FSVValueUnitStr;
    uint8_t FLevDistValueUnitCode = 45;
    QString FLevDistValueUnitStr;
    double FLevelValue = 0;
    double FDistValue = 0;
    uint8_t FTOTUnitCode = 0;
    QString FTOTUnitStr;
    uint8_t FSensorTempValueUnitCode = 32;
    double FSensorTempValue = 0;
    QString FSensorTempValueUnitStr;
    double FOutputCurrentValue = 0;
    uint8_t FOutputCurrentValueUnitCode = 39;
    QString FOutputCurrentValueUnitStr;
    uint8_t FSensorPercentRange = 0;
    uint8_t FOutputPercentRange = 0;
    uint32_t FP01ValuePVMode = 0;
    TDateTime FLastUpdateTime = 0;
};

namespace zor141 {
// Shortest reply both layouts decode.
constexpr int kMinReply = 59;
using TDimFunc = std::function<QString(uint8_t)>;
// Bytes 2-27 and 44-58 of the reply (d starts at the response code).
void DecodeCommon(const uint8_t* d, TZorVariablesExtHolderBase& h, const TDimFunc& dim);
// The error/status pair into the measurement block.
void StorePairInBlock(const uint8_t* d, THART_ZorGenericMeasBlock* block);
// The device-specific bytes 0 to 5 of the additional status (command 48) are
// the error word, the status word and the warning word, high bytes first: the
// reply carries all three, so they follow every polling pass, also while a
// status window is open (command 48 is read only on request, when idle).
constexpr int kStatusWordBytes = 6;
void StoreStatusWords(THART_ERRSTAT pair, uint16_t warnings, TBaseStatusAndErrorHolder* status);
} // namespace zor141
