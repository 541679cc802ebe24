#pragma once
// The PC-side copy of a device's threshold-curve description: device words,
// four settings sets (main threshold and mask points each), and the
// descriptor file with its header, CRC-32 and optional Base64 data.
//
// Also the shared pieces of our echo XML files: the Base64 form of a data
// element and the document CRC computed over the text as it reads back.
#include "core/BasePropertyHolders.h"
#include "tables/ThresholdSettingsItems.h"

#include <QByteArray>
#include <QIODevice>
#include <pugixml.hpp>

enum TSetType { tSType_CActiveSet, tSType_FactDefSet, tSType_CalSet, tSType_UserSet };
using TSetTypes = uint8_t; // bit n = TSetType n
constexpr TSetTypes SetTypeBit(TSetType t) { return TSetTypes(1u << t); }
constexpr TSetTypes kAllSetTypes = 0x0F;

struct TTCDSHVersionType {
    uint16_t MajorVer = 0;
    uint16_t MinorVer = 0;
    uint16_t ReleaseVer = 0;
    uint16_t BuildVer = 0;
};
// "a.b.c[.d]": the first three must be integers; false leaves aVersion alone.
bool StrToModuleVersion(const QString& aText, TTCDSHVersionType& aVersion);
QString ModuleVersionText(const TTCDSHVersionType& v);

namespace echoxml {
// Replaces the children of aElement by the Base64 text (CR LF every 76
// characters) of the element's XML without its attributes.
bool EncodeItemsDataNode(pugi::xml_node aElement);
// The reverse; false for an empty text or a text that is no Base64 of XML.
bool DecodeItemsDataNode(pugi::xml_node aElement);
// Decodes aElement's Base64 text into aInto without touching aElement and
// gives the decoded element, whose children are the items (text nodes among
// them are no items); a null node for an empty or undecodable text.
pugi::xml_node DecodeItemsData(pugi::xml_node aElement, pugi::xml_document& aInto);
// The finished file: fills aCrcElement with the CRC of the document as a
// parser will return it (line breaks as LF), then gives the bytes to write.
QByteArray FinishWithCrc(pugi::xml_document& doc, pugi::xml_node aCrcElement);
// Writes bytes through SaveFileSafely: an existing file stays whole when
// anything fails, and why names the file and the reason.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* why = nullptr);
bool ReadWholeDevice(QIODevice* aStream, QByteArray& bytes);
// "yyyy.mm.dd" and "h:mm:ss" of now.
void WriteCreation(pugi::xml_node aCreation);
} // namespace echoxml

class TTHSettingsType : public TBasePropertyHolderObj {
public:
    explicit TTHSettingsType(QObject* owner = nullptr);
    ~TTHSettingsType() override;

    bool Valid() const { return FValid; }
    void SetValid(bool v) { SetField(FValid, v); }
    const QString& CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& v) { SetField(FCaptionName, v); }
    int32_t THGroupID() const { return FTHGroupID; }
    void SetTHGroupID(int32_t v) { SetField(FTHGroupID, v); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { SetField(FEnabled, v); }
    double GainMultiplier(int i) const { return i >= 0 && i < 4 ? FGainMultipliers[i] : 0.0; }
    void SetGainMultiplier(int i, double v)
    {
        if (i >= 0 && i < 4)
            SetField(FGainMultipliers[i], v);
    }
    uint16_t Aut_width_rel() const { return FAut_width_rel; }
    void SetAut_width_rel(uint16_t v) { SetField(FAut_width_rel, v); }
    uint16_t Aut_height_rel() const { return FAut_height_rel; }
    void SetAut_height_rel(uint16_t v) { SetField(FAut_height_rel, v); }
    double Aut_width_abs() const { return FAut_width_abs; }
    void SetAut_width_abs(double v) { SetField(FAut_width_abs, v); }
    uint16_t Aut_height_abs() const { return FAut_height_abs; }
    void SetAut_height_abs(uint16_t v) { SetField(FAut_height_abs, v); }
    TThresholdSettings* MainThresholdSettings() const { return FMainThresholdSettings.get(); }
    void SetMainThresholdSettings(const TThresholdSettings* v);
    TThresholdSettings* MaskThresholdSettings() const { return FMaskThresholdSettings.get(); }
    void SetMaskThresholdSettings(const TThresholdSettings* v);

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    void AddFixedPoints(TThresholdSettings* s, int firstID, int count, const QStringList& captions);

    bool FValid = false;
    QString FCaptionName;
    int32_t FTHGroupID = -1;
    bool FEnabled = false;
    double FGainMultipliers[4] = { 0, 0, 0, 0 };
    uint16_t FAut_width_rel = 0;
    uint16_t FAut_height_rel = 0;
    double FAut_width_abs = 0;
    uint16_t FAut_height_abs = 0;
    std::unique_ptr<TThresholdSettings> FMainThresholdSettings;
    std::unique_ptr<TThresholdSettings> FMaskThresholdSettings;
};

class TBaseThresholdCurveDescriptorSettings : public TBasePropertyHolderObj {
public:
    explicit TBaseThresholdCurveDescriptorSettings(QObject* owner = nullptr);
    ~TBaseThresholdCurveDescriptorSettings() override;

    TTHSettingsType* CurrentActiveSet() const { return FSets[tSType_CActiveSet].get(); }
    TTHSettingsType* FactDefSettingsSet() const { return FSets[tSType_FactDefSet].get(); }
    TTHSettingsType* CalSettingsSet() const { return FSets[tSType_CalSet].get(); }
    TTHSettingsType* UserSettingsSet() const { return FSets[tSType_UserSet].get(); }
    TTHSettingsType* Set(TSetType t) const { return FSets[t].get(); }
    bool Valid() const { return FValid; }
    void SetValid(bool v) { SetField(FValid, v); }
    uint16_t InitedValue() const { return FInitedValue; }
    void SetInitedValue(uint16_t v) { SetField(FInitedValue, v); }
    uint16_t TxPkAmplitude() const { return FTxPkAmplitude; }
    void SetTxPkAmplitude(uint16_t v) { SetField(FTxPkAmplitude, v); }
    uint16_t Gain() const { return FGain; }
    void SetGain(uint16_t v) { SetField(FGain, v); }
    uint16_t Fix() const { return FFix; }
    void SetFix(uint16_t v) { SetField(FFix, v); }
    double ThresholdOffsetValue() const { return FThresholdOffsetValue; }
    void SetThresholdOffsetValue(double v) { SetField(FThresholdOffsetValue, v); }
    uint8_t DistanceUnitCode() const { return FDistanceUnitCode; }
    void SetDistanceUnitCode(uint8_t v) { SetField(FDistanceUnitCode, v); }
    int32_t LastLoadedItemCount() const { return FLastLoadedItemCount; }
    int32_t LastSavedItemCount() const { return FLastSavedItemCount; }
    bool LastLoadedCRCIsError() const { return FLastLoadedCRCIsError; }
    virtual TTCDSHVersionType GetModuleVersion() const { return { 1, 2, 0, 0 }; }
    QString ModuleVersionStr() const { return ModuleVersionText(GetModuleVersion()); }
    QString LastLoadedModuleVersionStr() const { return ModuleVersionText(FLastLoadedModuleVersion); }

    double GetAktCurrentGainValue() const { return GainOf(CurrentActiveSet()); }
    double GetAktFactDefGaingValue() const { return GainOf(FactDefSettingsSet()); }
    double GetAktCalGainValue() const { return GainOf(CalSettingsSet()); }
    double GetAktUserGainValue() const { return GainOf(UserSettingsSet()); }
    bool CopyCurrentActiveSetToUser() { return CopySet(CurrentActiveSet(), UserSettingsSet()); }
    bool CopyCurrentActiveSetToCal() { return CopySet(CurrentActiveSet(), CalSettingsSet()); }
    bool InitCurrentActiveSetFromUser() { return CopySet(UserSettingsSet(), CurrentActiveSet()); }
    bool InitCurrentActiveSetFromCal() { return CopySet(CalSettingsSet(), CurrentActiveSet()); }
    uint8_t GetOnlyInitedValue() const { return FInitedValue & 1; }
    uint8_t GetOnlySourceValue() const { return (FInitedValue >> 1) & 3; }

    // The data element "ThCDSettingsData" and its wrapper "ThresholdCurveDescriptorSettings".
    bool GetThresholdCurveDescriptorSettingsInXmlNode(pugi::xml_node aXmlRootItem, TSetTypes aGetSetSettings) const;
    bool LoadThresholdCurveDescriptorSettingsFromXmlNode(pugi::xml_node aXmlRootItem, bool aCopyDataToDirect);
    bool GetThresholdCurveDescriptorSettingsInXmlNode(pugi::xml_node aXmlRootItem,
                                                      const TBaseThresholdCurveDescriptorSettings* aSaveTCDSettings,
                                                      TSetTypes aGetSetSettings);
    bool LoadThresholdCurveDescriptorSettingsFromXmlNode(pugi::xml_node aXmlRootItem,
                                                         TBaseThresholdCurveDescriptorSettings* aLoadTCDSettings,
                                                         bool aCopyDataToDirect);
    static bool AddTHSettingsSetToXMLNode(pugi::xml_node aElement, const TTHSettingsType* aSet);
    static bool GetTHSettingsSetFromXMLNode(pugi::xml_node aElement, TTHSettingsType* aSet, bool aCopyDataToDirect);
    static bool GetTHSettingsSetFromXMLNode(pugi::xml_node aElement, TTHSettingsType* aSet, bool aCopyDataToDirect,
                                            QString* aWhy);
    // Why the last load was refused, when a value of the file was no number of
    // its kind or outside its point's limits (it names the set, the point and
    // the value); empty otherwise.
    const QString& LastLoadError() const { return FLastLoadError; }
    // Why the last save to a file failed (the file and the system's reason); empty otherwise.
    const QString& LastSaveError() const { return FLastSaveError; }

    // The descriptor file. Results: sets written or read, 0 on failure. An
    // empty set selection means all four. Saving never truncates an existing
    // file on failure; loading changes nothing unless the whole file reads.
    int32_t SaveToStream(QIODevice* aStream, TSetTypes aSaveGetSetSettings, bool aDataEncode);
    int32_t LoadFromStream(QIODevice* aStream, bool aCheckCRCAtLoad, bool aCopyDataToDirect);
    int32_t SaveToFile(const QString& aFileNameWithPath, TSetTypes aSaveGetSetSettings, bool aIfFileExitOwerWrite,
                       bool aDataEncode);
    int32_t LoadFromFile(const QString& aFileNameWithPath, bool aCheckCRCAtLoad);
    QByteArray SaveToBytes(TSetTypes aSaveGetSetSettings, bool aDataEncode);
    int32_t LoadFromBytes(const QByteArray& bytes, bool aCheckCRCAtLoad, bool aCopyDataToDirect);

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    double GainOf(const TTHSettingsType* s) const;
    bool CopySet(TTHSettingsType* from, TTHSettingsType* to);

    uint8_t FDistanceUnitCode = 0;
    uint16_t FInitedValue = 0;
    uint16_t FTxPkAmplitude = 0;
    uint16_t FGain = 0;
    uint16_t FFix = 0;
    std::unique_ptr<TTHSettingsType> FSets[4];
    double FThresholdOffsetValue = 0;
    bool FValid = false;
    TTCDSHVersionType FLastLoadedModuleVersion;
    bool FLastLoadedCRCIsError = false;
    int32_t FLastLoadedItemCount = 0;
    int32_t FLastSavedItemCount = 0;
    QString FLastLoadError;
    QString FLastSaveError;
};

class TThresholdCurveDescriptorSettings : public TBaseThresholdCurveDescriptorSettings {
public:
    using TBaseThresholdCurveDescriptorSettings::TBaseThresholdCurveDescriptorSettings;
};
