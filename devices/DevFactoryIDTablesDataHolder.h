#pragma once
// TDeviceFactoryIDTablesDataHolder: the factory identity tables of one of the
// maker's level transmitters (basic identification words, factory texts and
// two raw byte tables), filled from command 170 and written with 171.
#include "core/BasePropertyHolders.h"

#include <QString>
#include <array>
#include <cstdint>

class TDeviceFactoryIDTablesDataHolder : public TBasePropertyHolderToSubCommandEngine {
public:
    static constexpr int kProgramVersionTableSize = 76;
    static constexpr int kFlashIDTableSize = 16;
    using TProgramVersionTable = std::array<uint8_t, kProgramVersionTableSize>;
    using TFlashIDTable = std::array<uint8_t, kFlashIDTableSize>;

    explicit TDeviceFactoryIDTablesDataHolder(QObject* owner = nullptr);

    bool Valid() const { return FValid; }
    uint16_t P94WValue() const { return FP94WValue; }
    uint16_t P95WValue() const { return FP95WValue; }
    uint16_t P96WValue() const { return FP96WValue; }
    uint16_t P98WValue() const { return FP98WValue; }
    uint16_t P18WValue() const { return FP18WValue; }
    uint8_t P19Value() const { return FP19Value; }
    uint16_t HWFeatureSubCode() const { return FHWFeatureSubCode; }
    uint16_t FWFeatureSubCode() const { return FFWFeatureSubCode; }
    // The firmware's feature sub-code tells the sub-type in its lowest bit.
    uint16_t SubTypeID() const { return FFWFeatureSubCode & 1; }
    // The basic table (the feature sub-codes) was read; another table alone makes the holder valid.
    bool BasicRead() const { return FBasicRead; }
    QString PartNumber() const { return FPartNumber; }
    QString ZorvaneSerialNumber() const { return FZorvaneSerialNumber; }
    QString ElteroSzam() const { return FElteroSzam; }
    QString SensorSerialNumber() const { return FSensorSerialNumber; }
    QString LabeledName() const { return FLabeledName; }
    const TProgramVersionTable& ProgramVersionTableBytes() const { return FProgramVersionTableBytes; }
    const TFlashIDTable& FlashIDTableBytes() const { return FFlashIDTableBytes; }

    void SetValid(bool v) { SetField(FValid, v); }
    void SetP94WValue(uint16_t v) { SetField(FP94WValue, v); }
    void SetP95WValue(uint16_t v) { SetField(FP95WValue, v); }
    void SetP96WValue(uint16_t v) { SetField(FP96WValue, v); }
    void SetP98WValue(uint16_t v) { SetField(FP98WValue, v); }
    void SetP18WValue(uint16_t v) { SetField(FP18WValue, v); }
    void SetP19Value(uint8_t v) { SetField(FP19Value, v); }
    void SetHWFeatureSubCode(uint16_t v) { SetField(FHWFeatureSubCode, v); }
    void SetFWFeatureSubCode(uint16_t v) { SetField(FFWFeatureSubCode, v); }
    void SetBasicRead(bool v) { SetField(FBasicRead, v); }
    void SetPartNumber(const QString& v) { SetField(FPartNumber, v); }
    void SetZorvaneSerialNumber(const QString& v) { SetField(FZorvaneSerialNumber, v); }
    void SetElteroSzam(const QString& v) { SetField(FElteroSzam, v); }
    void SetSensorSerialNumber(const QString& v) { SetField(FSensorSerialNumber, v); }
    void SetLabeledName(const QString& v) { SetField(FLabeledName, v); }
    // Copy exactly the table's size from bytes; they always notify, even for identical bytes.
    void SetProgramVersionTableBytes(const uint8_t* bytes);
    void SetFlashIDTableBytes(const uint8_t* bytes);

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FValid = false;
    bool FBasicRead = false;
    uint16_t FP94WValue = 0, FP95WValue = 0, FP96WValue = 0, FP98WValue = 0, FP18WValue = 0;
    uint8_t FP19Value = 0;
    uint16_t FHWFeatureSubCode = 0, FFWFeatureSubCode = 0;
    QString FPartNumber, FZorvaneSerialNumber, FElteroSzam, FSensorSerialNumber, FLabeledName;
    TProgramVersionTable FProgramVersionTableBytes {};
    TFlashIDTable FFlashIDTableBytes {};
};
