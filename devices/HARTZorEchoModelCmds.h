#pragma once
// THART_ZorEchoModelCmds: what the P350-family and KR610 engines share of the
// echo data: the first echo map's pages and distance calibration (202), the
// threshold-curve descriptor page of table 12 and the threshold map built
// from it. The model engines derive from it.
#include "devices/ZorEchoPages.h"
#include "devices/ZorThresholdDescriptorPage.h"
#include "hart/HARTZorGenWithRWTableCommands.h"

#include <memory>

class TThresholdCurveDescriptorSettings;
class TZorVariablesExtHolderBase;

class THART_ZorEchoModelCmds : public THART_ZorGenWithRWTableCmds {
public:
    THART_ZorEchoModelCmds(TZorEchoModel model, QObject* owner = nullptr);
    ~THART_ZorEchoModelCmds() override;

    TZorEchoModel EchoModel() const { return FEchoModel; }
    TThresholdCurveDescriptorSettings* ThresholdCurveDescriptorSettings() const { return FThresholdCurveDescriptorSettings.get(); }
    // P350: the highest AD value seen in echo map 0 and the enabled main points (-1 none).
    int MaxPossibleThreholdADValue() const { return FMaxPossibleThreholdADValue; }
    // Sample index and distance of echo map 0 by the calibration of command 202.
    TZorEchoPages EchoPages() const;

    // Echo list and echo map pages.
    bool ReadSweepControl_Cmd202() override;
    bool Process_ReadSweepControl_Cmd202() override;
    bool Process_LFEchoMapPage() override;
    double SampleIndexToDistance(int index, uint8_t fromUnit, uint8_t toUnit, double oneSampleDistance) const override;
    int DistanceToMapSampleIndex(uint8_t fromUnit, uint8_t toUnit, double oneSampleDistance, double distance) const override;
    int DistanceWidthToSampleCount(uint8_t unitCode, double width) const;
    bool EndEchoListAndLFMapReadForBatch() override;
    bool EndEchoListAndMapsReadForBatch() override;
    uint16_t AmplDBToADValue(double dB) const override;
    bool RecalcEchoListAmplADValues(bool useMap) override;

    // Threshold-curve descriptor page (wire table 12).
    void AddBatchTo_ReadTresholdCurveDescriptorInfo() override;
    void AddBatchTo_WriteTresholdCurveDescriptorInfo() override;
    bool PrepareReadTresholdCurveDescriptorInfo();
    // False, with the batch list empty and the reason in LastDescriptorWriteCheck,
    // when the descriptor holds a value the device cannot take.
    bool PrepareWriteTresholdCurveDescriptorInfo();
    const TZorDescriptorWriteCheck& LastDescriptorWriteCheck() const { return FLastDescriptorWriteCheck; }
    bool ProcessOtherTableReadPageAnswer(uint8_t table) override;
    bool PutTableWritePageData(uint8_t table, uint8_t page) override;
    bool ProcessOtherTableWritePageAnswer(uint8_t table) override;
    void CopyThresholdCurveDescriptorToEchoInfoParams(bool withCalSet);

    // Threshold map.
    void BuildThresholdMap();
    void RecalcThresholdMap() { BuildThresholdMap(); }
    void DoStartReCalcThresholdMaps() override { BuildThresholdMap(); }

protected:
    // Converts the echo distances; the KR610's knows its own length unit.
    virtual THARTValueConverter* EchoValueConverter() const;
    // The decoded command 141 reply, for the measured distance.
    virtual const TZorVariablesExtHolderBase* EchoVariablesExt() const { return nullptr; }
    TZorDescriptorContext DescriptorContext(const IZorSampleDistance& conversions) const;

private:
    void StoreMeasuredDistance();
    int InterfaceThresholdOffset();

    const TZorEchoModel FEchoModel;
    std::unique_ptr<TThresholdCurveDescriptorSettings> FThresholdCurveDescriptorSettings;
    std::unique_ptr<THARTUnitCodeTableComp> FEchoUnitTable;
    std::unique_ptr<THARTValueConverter> FEchoConverter;
    int FMaxPossibleThreholdADValue = -1;
    TZorDescriptorWriteCheck FLastDescriptorWriteCheck;
};
