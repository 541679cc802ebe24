#pragma once
// HART unit codes: texts and unit classes from the constant HART table, the
// reserved codes 250-253, and the manufacturer-specific codes 240-249 of one
// device type through an attached manufacturer table.
#include "core/MyBaseComp.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

enum THARTValueUnitClassType : int {
    hvucType_NOT_DEFINED,
    hvucType_Temperature,
    hvucType_Pressure,
    hvucType_VolumetricFlow,
    hvucType_Velocity,
    hvucType_Volume,
    hvucType_Length,
    hvucType_Time,
    hvucType_Mass,
    hvucType_MassFlow,
    hvucType_MassPerVolume,
    hvucType_Viscosity,
    hvucType_ElectronicPotencial,
    hvucType_ElectronicCurrent,
    hvucType_Resistance,
    hvucType_Energy,
    hvucType_Power,
    hvucType_RadialVelocity,
    hvucType_Miscellaneous,
    hvucType_ManufacturerSpecific,
    hvucType_NotUsed,
    hvucType_None,
    hvucType_Unknow,
    hvucType_Special,
};

enum THART_VersionType { hVerType_V5 };

// Codes the engines name in their conversions.
inline constexpr uint8_t kUnitFtPerSec = 20, kUnitMPerSec = 21, kUnitDegC = 32, kUnitDegF = 33, kUnitLitre = 41,
                         kUnitCubicMetre = 43, kUnitFeet = 44, kUnitMetre = 45, kUnitDB = 244;

struct THARTUnitCodeTableOneItemType {
    uint16_t UnitCode;
    const char* UnitStr; // UTF-8
    THARTValueUnitClassType UnitClassType;
};

// The constant HART unit table, in pick-list order.
std::span<const THARTUnitCodeTableOneItemType> HARTUnitCodeTableRows();
// First row with the code, nil when the table has none.
const THARTUnitCodeTableOneItemType* FindHARTUnitCodeRow(uint16_t aUnitCode);

// One pick-list line: "psi=6" in caption-value mode, else "psi(Code: 6)".
QString UnitCodeListLine(const QString& aUnitStr, uint16_t aUnitCode, bool aCaptionValueModeOn,
                         QChar aCaptionValueSeparator);

// Plain lookups without a manufacturer table, for code that has no component at
// hand (the HART engine); they answer as a THARTUnitCodeTableComp without an
// attached table: reserved texts for 250-253, the HART table's text otherwise
// (true except for an unknown code, which leaves the text alone, and for the
// manufacturer-specific 240-245, which give the HART table's text and false).
bool HARTUnitTextByCode(uint16_t aUnitCode, QString& aUnitStr);
QString HARTUnitTextByCode(uint16_t aUnitCode);
// A unit as the pages name it: the code's text in the table above ("CuMt"),
// whatever a device's answer spelled it ("CuMtr"); the text as given where the
// code names nothing.
QString HARTUnitShownName(const QString& aUnitStr, uint16_t aUnitCode);
THARTValueUnitClassType HARTUnitClassByCode(uint16_t aUnitCode);

class THMSBaseUnitCodeTable;

// Abstract base of every unit-code table other classes reference.
class TCustomUnitCodeTableComp : public TMyComponent {
public:
    using TMyComponent::TMyComponent;

    virtual bool GetUnitStrByUnitCode(uint16_t aUnitCode, QString& aUnitStr) const = 0;
    virtual QString GetUnitStrByUnitCode(uint16_t aUnitCode) const;
    virtual bool GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID, uint16_t aDevTypeID,
                                      QString& aUnitStr) const;
    virtual QString GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID,
                                         uint16_t aDevTypeID) const;
    virtual int GetUnitClassTypeByUnitCode(uint16_t aUnitCode) const = 0;
    virtual bool GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn,
                                          QChar aCaptionValueSeparator, bool aIncludeMFSUnits,
                                          bool aClearItemsBeforeFill) const = 0;
    bool GetAndFillUnitCodeListTo(QStringList* aStrings) const;
};

class THARTUnitCodeTableComp : public TCustomUnitCodeTableComp {
public:
    explicit THARTUnitCodeTableComp(QObject* owner = nullptr);
    ~THARTUnitCodeTableComp() override;

    THART_VersionType HARTVersion() const { return FHARTVersionType; }
    void SetHARTVersion(THART_VersionType value) { FHARTVersionType = value; }
    // Not owned; cleared automatically when that table is destroyed.
    THMSBaseUnitCodeTable* ManufacturerSpecificUnitCodeTable() const;
    void SetManufacturerSpecificUnitCodeTable(THMSBaseUnitCodeTable* value);

    using TCustomUnitCodeTableComp::GetUnitStrByUnitCode;
    bool GetUnitStrByUnitCode(uint16_t aUnitCode, QString& aUnitStr) const override;
    bool GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID, uint16_t aDevTypeID,
                              QString& aUnitStr) const override;
    int GetUnitClassTypeByUnitCode(uint16_t aUnitCode) const override;
    THARTValueUnitClassType GetUnitClassTypeByUnitCodeATEnumerationType(uint16_t aUnitCode) const;
    using TCustomUnitCodeTableComp::GetAndFillUnitCodeListTo;
    bool GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn, QChar aCaptionValueSeparator,
                                  bool aIncludeMFSUnits, bool aClearItemsBeforeFill) const override;

    // 250 and 251: empty text, 252 "Unknown", 253 "Special"; false for other codes.
    static bool GetReservedUnitStr(uint16_t aUnitCode, QString& aUnitStr);

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    // Steps shared by both text lookups; asks the attached table through askTable.
    template <class FAsk>
    bool LookupUnitStr(uint16_t aUnitCode, QString& aUnitStr, FAsk askTable) const;

    THART_VersionType FHARTVersionType = hVerType_V5;
    QPointer<QObject> FMSpecificUnitCodeTable;
};
