#pragma once
// Identity of one HART device, the HART packed-ASCII coding of tag,
// descriptor and message, and the lookups that turn manufacturer and
// device-type codes into names.
#include "core/DelphiTypes.h"
#include "core/MyBaseComp.h"

#include <QString>
#include <cstdint>
#include <optional>

#pragma pack(push, 1)
struct TDevInfoFwVersionType {
    uint16_t MajorVer = 0;
    uint16_t MinorVer = 0;
    uint16_t ReleaseVer = 0;
    uint16_t BuildVer = 0;
    uint16_t SpecVer = 0;
    bool operator==(const TDevInfoFwVersionType&) const = default;
};

struct TDevInfoDevStaticControllersFwVersionsType {
    TDevInfoFwVersionType MainCFwVer;
    bool SubC01Used = false;
    TDevInfoFwVersionType SubC01FwVer;
    bool SubC02Used = false;
    TDevInfoFwVersionType SubC02FwVer;
    bool SubC03Used = false;
    TDevInfoFwVersionType SubC03FwVer;
    bool SubC04Used = false;
    TDevInfoFwVersionType SubC04FwVer;
    bool operator==(const TDevInfoDevStaticControllersFwVersionsType&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(TDevInfoFwVersionType) == 10);
static_assert(sizeof(TDevInfoDevStaticControllersFwVersionsType) == 54);

class TDeviceIdentData : public TComponent {
public:
    explicit TDeviceIdentData(QObject* owner = nullptr);

    void InitDefaults();
    void ClearInit();

    int32_t DeviceHARTRev() const { return FDeviceHARTRev; }
    void SetDeviceHARTRev(int32_t value);
    uint16_t OrigFactoryID() const { return FDeviceOrigFactoryID; }
    void SetOrigFactoryID(uint16_t value);
    uint16_t FactoryID() const { return FDeviceFactoryID; }
    void SetFactoryID(uint16_t value);
    QString FactoryName() const { return FDeviceFactoryName; }
    void SetFactoryName(const QString& value);
    uint16_t TypeID() const { return FDeviceTypeID; }
    void SetTypeID(uint16_t value);
    QString TypeName() const { return FDeviceTypeName; }
    void SetTypeName(const QString& value);
    uint32_t DevID() const { return FDeviceDevID; }
    void SetDevID(uint32_t value);
    QString SerialNumber() const;
    void SetSerialNumber(const QString& value);
    bool DevSerialNumberEQDevID() const { return FDeviceSerNumEQDevID; }
    void SetDevSerialNumberEQDevID(bool value);
    uint32_t FinalAssemblyNumber() const { return FDeviceFinalAssemblyNumber; }
    void SetFinalAssemblyNumber(uint32_t value);
    QString Tag() const { return FDeviceTag; }
    void SetTag(const QString& value);
    QString LongTag() const { return FDeviceLongTag; }
    void SetLongTag(const QString& value);
    QString Descriptor() const { return FDeviceDescriptor; }
    void SetDescriptor(const QString& value);
    QString Messages() const { return FDeviceMessages; }
    void SetMessages(const QString& value);
    TDateTime Date() const { return FDeviceDate; }
    void SetDate(TDateTime value);
    int GetDateYear() const;
    int GetDateMonth() const;
    int GetDateDay() const;
    uint8_t ShortAddress() const { return FDeviceShortAddress; }
    void SetShortAddress(uint8_t value);
    uint8_t MaxPossibleDevShortAddress() const { return FMaxPossibleDevShortAddress; }
    void SetMaxPossibleDevShortAddress(uint8_t value);
    uint16_t SubTypeID() const { return FDeviceSubTypeID; }
    void SetSubTypeID(uint16_t value);
    QString SubTypeName() const { return FDeviceSubTypeName; }
    void SetSubTypeName(const QString& value);
    uint16_t PrivateLabelDistributorCode() const { return FPrivateLabelDistributorCode; }
    void SetPrivateLabelDistributorCode(uint16_t value);
    const TDevInfoDevStaticControllersFwVersionsType& DevFwInfo() const { return FDevFwInfo; }
    void SetDevFwInfo(const TDevInfoDevStaticControllersFwVersionsType& value);
    QString DevicePartNumber() const { return FDevicePartNumber; }
    void SetDevicePartNumber(const QString& value);
    QString DeviceElteroSzam() const { return FDeviceElteroSzam; }
    void SetDeviceElteroSzam(const QString& value);
    QString DeviceSensorSerialNumber() const { return FDeviceSensorSerialNumber; }
    void SetDeviceSensorSerialNumber(const QString& value);

    bool Valid() const { return FOkValid; }
    bool FactoryNameAutoComplementByFactoryID() const { return FAutoFindFactoryNameByFactID; }
    void SetFactoryNameAutoComplementByFactoryID(bool value);
    bool DeviceTypeNameAutoComplementByDeviceTypeID() const { return FAutoFindDeviceTypeNameByTypeID; }
    void SetDeviceTypeNameAutoComplementByDeviceTypeID(bool value);

    TNotifyEvent OnChanged;

protected:
    bool AssignTo(TPersistent* dest) const override;
    virtual void DoChanged();

private:
    template <class T>
    void SetField(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        DoChanged();
    }
    void SetStoredName(QString& field, const QString& value);

    int32_t FDeviceHARTRev = 5;
    uint16_t FDeviceOrigFactoryID = 0;
    uint16_t FDeviceFactoryID = 0;
    QString FDeviceFactoryName;
    uint16_t FDeviceTypeID = 0;
    QString FDeviceTypeName;
    uint32_t FDeviceDevID = 0;
    QString FDeviceSerialNumber;
    bool FDeviceSerNumEQDevID = true;
    uint32_t FDeviceFinalAssemblyNumber = 0;
    QString FDeviceTag;
    QString FDeviceLongTag;
    QString FDeviceDescriptor;
    QString FDeviceMessages;
    TDateTime FDeviceDate = 0;
    uint8_t FDeviceShortAddress = 0;
    uint8_t FMaxPossibleDevShortAddress = 63;
    uint16_t FDeviceSubTypeID = 0;
    QString FDeviceSubTypeName;
    uint16_t FPrivateLabelDistributorCode = 0;
    TDevInfoDevStaticControllersFwVersionsType FDevFwInfo;
    QString FDevicePartNumber;
    QString FDeviceElteroSzam;
    QString FDeviceSensorSerialNumber;
    bool FOkValid = false;
    bool FAutoFindFactoryNameByFactID = true;
    bool FAutoFindDeviceTypeNameByTypeID = true;
};

// HART packed ASCII: four 6-bit characters in three bytes.
int StrToPackedASCII(const QString& text, uint8_t* out, int outCapacity);
void PackASCII4Chars(const QString& fourChars, uint8_t* out3);
QString PackedASCIIToStr(const uint8_t* bytes, int count);
QString UnpackASCII3Bytes(const uint8_t* bytes3);
bool IsPackedASCIIStr(const QString& text);
// The text as the coding holds it: the small letters a-z as capitals (one
// character for one: no other letter becomes one of the set).
QString PackedASCIIForm(const QString& text);
// The characters of the text the coding cannot hold, each once, in order.
QString PackedASCIIOutsideChars(const QString& text);
// The characters the coding holds, as the user is told them.
QString PackedASCIIAllowedText();
// Why the coding cannot hold the text (its characters outside the set and
// the set); empty when it can.
QString PackedASCIIRefusal(const QString& text);

// What the model layer (devices/) tells this layer of a maker's device type it
// has a model for; this layer keeps no model's name nor rule of its own.
struct TMakerModelType {
    // The name the identity gives the code once the device is identified
    // (the second set below); empty where the model names none.
    QString IdentityName;
    // A "busy" answer means the device's local menu holds the remote mode.
    bool BusyMeansMenuLock = false;
};
using TMakerModelTypeLookup = std::optional<TMakerModelType> (*)(uint16_t deviceTypeID);
// Set once by the model layer as the program starts (ZorRegisterModelTypes);
// returns the lookup it replaces. Without one no type is a model's.
TMakerModelTypeLookup SetMakerModelTypeLookup(TMakerModelTypeLookup lookup);
// The model of the maker's (or its partner's) device type; none for another
// manufacturer's or a type no model has.
std::optional<TMakerModelType> MakerModelTypeOf(uint16_t deviceTypeID, uint16_t factoryID);

// Names by the identity record's automatic completion (first set).
QString GetFactoryStrByID(uint16_t factoryID, uint16_t deviceTypeID);
uint16_t GetFactoryIDByStr(const QString& name, uint16_t deviceTypeID);
QString GetDeviceTypeStrByID(uint16_t deviceTypeID, uint16_t factoryID);
bool IsZorDeviceTypeID(uint16_t deviceTypeID, uint16_t factoryID);
uint16_t GetDeviceTypeIDByStr(const QString& name, uint16_t factoryID);

// Names once the engine has identified a device (second set: the first's,
// the names only this set knows, and the models' identity names).
QString GetFactoryStrByIDLabeling(uint16_t factoryID, uint16_t deviceTypeID);
QString GetDeviceTypeStrByIDLabeling(uint16_t deviceTypeID, uint16_t factoryID);
bool IsZorDeviceTypeIDLabeling(uint16_t deviceTypeID, uint16_t factoryID);
