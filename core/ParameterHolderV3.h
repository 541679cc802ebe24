#pragma once
// The parameter model of one device model: the item collection, the user's
// access level and security word, the firmware version items are judged
// against, and the documents the model travels in (the definitions document
// "Parameter_Settings_Data_Block" and the two values documents).
#include "core/ParameterItemsPHV3.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <pugixml.hpp>

class TParameterHolderCompPHSettings;

struct TPHVersionType {
    uint16_t MajorVer = 0;
    uint16_t MinorVer = 0;
    uint16_t ReleaseVer = 0;
    uint16_t BuildVer = 0;
};

// "Major.Minor.Release".
QString PHVersionToStr(const TPHVersionType& aVersion);
// Three or four dot-separated numbers (a missing or bad fourth gives 0);
// anything else gives 0.0.0.0 and false.
bool StrToPHVersion(const QString& aText, TPHVersionType& aVersion);

// Item time stamps: "yyyy.mm.dd@h:mm:ss", always year, month, day.
QString ParamTimeStampToStr(TDateTime aValue);
bool StrToParamTimeStamp(const QString& aText, TDateTime& aValue);

using TParameterHolderProgressEvent = std::function<void(TObject* Sender, int TotalSize, int ProgressPoz)>;
using TParameterHolderLoadSavedCompleteEvent = std::function<void(TObject* Sender, int NumberOfItems)>;

// Result codes of the older values document reader.
namespace oldvalues {
constexpr int kNoDocument = 0;
constexpr int kReadError = -1;
constexpr int kOtherTypeCode = -2;
constexpr int kOtherTypeName = -3;
constexpr int kBadTotal = -4;
constexpr int kFileError = -24;
} // namespace oldvalues

// A value a user gave a bound item: a number, or a text for a text item (or a
// number typed as text, read with the item's decimal separator).
struct TTypedItemValue {
    bool IsText = false;
    double Number = 0;
    QString Text;
};

// What became of a typed value: whether the item itself still has to take it
// (no other store holds this item's values), and why it was refused.
struct TTypedValueAnswer {
    bool Handled = false;
    QString Refusal;
};

class TParameterHolderV3 : public TMyComponent, public IParamVersionFilter {
public:
    explicit TParameterHolderV3(QObject* owner = nullptr);
    ~TParameterHolderV3() override;

    static TPHVersionType PHModuleVersion() { return {4, 7, 0, 0}; }
    QString PHModuleVersionStr() const { return PHVersionToStr(PHModuleVersion()); }
    QString LastLoadedPHModuleVersionStr() const { return PHVersionToStr(FLastLoadedPHModuleVersion); }

    TParameterItemsPHV3* Parameters() const { return FParameters.get(); }
    void SetParameters(const TParameterItemsPHV3* value) { FParameters->Assign(value); }
    bool Enabled() const { return FParameters->Enabled(); }
    void SetEnabled(bool value) { FParameters->SetEnabled(value); }
    TDuplicates Duplicates() const { return FParameters->Duplicates(); }
    void SetDuplicates(TDuplicates value) { FParameters->SetDuplicates(value); }
    bool AutoValueConvertByUnitCodeEnabled() const { return FParameters->AutoValueConvertByUnitCodeEnabled(); }
    void SetAutoValueConvertByUnitCodeEnabled(bool value) { FParameters->SetAutoValueConvertByUnitCodeEnabled(value); }
    TCustomUnitCodeTableComp* UnitCodeTableComp() const { return FParameters->UnitCodeTableComp(); }
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value) { FParameters->SetUnitCodeTableComp(value); }
    THARTValueConverter* ValueConverterComp() const { return FParameters->ValueConverterComp(); }
    void SetValueConverterComp(THARTValueConverter* value) { FParameters->SetValueConverterComp(value); }

    // Access level and security word.
    TUserTypeAccessLevel ActualUserTypeAccessLevel() const { return FActualUserTypeAccessLevel; }
    void SetActualUserTypeAccessLevel(TUserTypeAccessLevel value);
    uint16_t ActualUserSecurityLevel() const { return FActualUserSecurityLevel; }
    // Only while the level is uALev_Special.
    void SetActualUserSecurityLevel(uint16_t value);
    bool CheckOnUserSecurityLevel() const { return FCheckOnUserSecurityLevel; }
    void SetCheckOnUserSecurityLevel(bool value);
    TNotifyEvent OnUserSecurityLevelChanged;

    // Firmware version.
    uint32_t ActualVersion() const override;
    void SetActualVersion(uint32_t value);
    bool CheckOnActualVersion() const override { return FCheckOnVersionCInfo; }
    void SetCheckOnActualVersion(bool value);
    TNotifyEvent OnActualVersionChanged;
    TParameterHolderCompPHSettings* ActualVersionCPHSettings() const { return FVersionCInfoCompPHSettings.get(); }
    void SetActualVersionCPHSettings(const TParameterHolderCompPHSettings* value);

    bool GetVersionUseable(const TBaseParamItem* aItem) const;
    bool GetVersionEditable(const TBaseParamItem* aItem) const;
    bool GetVersionUseAndEditable(const TBaseParamItem* aItem) const;
    bool GetVersionUseable(const TRealParamItem* aItem) const;
    bool GetVersionEditable(const TRealParamItem* aItem) const;
    bool GetVersionUseAndEditable(const TRealParamItem* aItem) const;
    // The item is visible (editable) at the user's security word, when that check is on.
    bool GetUserVisible(const TBaseParamItem* aItem) const;
    bool GetUserEditable(const TBaseParamItem* aItem) const;

    // Where a bound control's typed value goes. A model whose values are kept
    // in another store (a window's list that travels to the device) sets a
    // taker: the store takes the value first and the item then shows what it
    // took, so a page never shows what the store does not hold.
    using TTypedValueTaker = std::function<TTypedValueAnswer(TBaseParamItem* aItem, const TTypedItemValue& aValue)>;
    void SetTypedValueTaker(TTypedValueTaker aTaker) { FTypedValueTaker = std::move(aTaker); }
    // The taker's answer, or the item takes the value itself; the refusal's reason when refused.
    TTypedValueAnswer PutTypedValue(TBaseParamItem* aItem, const TTypedItemValue& aValue);

    bool RegisterLink(TParameterItemsPHV3EventLink* aLink) { return FParameters->RegisterLink(aLink); }
    bool UnRegisterLink(TParameterItemsPHV3EventLink* aLink) { return FParameters->UnRegisterLink(aLink); }

    bool Assign(const TPersistent* source) override;
    // After the model is read: resolve every dependence, then evaluate it.
    void Loaded();

    // Definitions document. The stream is the whole document's bytes; nil: 0
    // and nothing fires. Saving returns the logical items written; loading the
    // logical items read, 0 on any failure (the model then stays as it was).
    int SaveToStream(QByteArray* aStream);
    int LoadFromStream(const QByteArray* aStream);
    // 0 for an empty name, or an existing file without overwrite; the file is
    // written only when the document holds items, and replaced atomically; why:
    // a failed write's file and reason.
    int SaveToFile(const QString& aFileName, bool aOverwrite, QString* why = nullptr);
    int LoadFromFile(const QString& aFileName);
    // Why the last LoadFromFile or LoadFromFileOld could not read its file
    // (naming it and the reason); empty when the file was read.
    const QString& LastFileReadError() const { return FLastFileReadError; }
    // The largest definitions or values file read: far more than any holds.
    static constexpr qint64 kMaxDefinitionsFileBytes = 16LL * 1024 * 1024;
    // The "ParametersData" property of a programming window: the document's bytes.
    QByteArray ParametersData();

    // Built-in V3 models (":/models/<name>.xml").
    static QString BuiltInModelPath(const QString& aName);
    int LoadBuiltInModel(const QString& aName);

    // Values document ("PHSMainRoot"). Empty names take the defaults.
    QString GetParameterValuesInXmlStr(const QString& aRootName = QString(), const QString& aElementName = QString());
    bool GetParameterValuesInXmlNode(pugi::xml_node aNode, const QString& aName);
    // False for empty or malformed text, a missing root or a refused document;
    // the model is then unchanged.
    bool LoadParameterValuesFromXmlStr(const QString& aText, bool aSkipErrors, const QString& aRootName = QString(),
                                       const QString& aElementName = QString());
    bool LoadParameterValuesFromXmlNode(pugi::xml_node aNode, const QString& aName, bool aSkipErrors);

    // Older values document ("Parameter_Settings_File").
    int SaveToStreamOld(QByteArray* aStream, int aTypeCode, const QString& aTypeName);
    int SaveToFileOld(const QString& aFileName, const QString& aDir, bool aOverwrite, const QString& aTypeName,
                      int aTypeCode, QString* why = nullptr);
    int LoadFromStreamOld(const QByteArray* aStream, int aTypeCode, const QString& aTypeName);
    int LoadFromFileOld(const QString& aFileName, const QString& aDir, const QString& aTypeName, int aTypeCode);

    // Parameter numbers whose values the last values read did not apply:
    // unknown, read-only, not editable at the user's level or refused by
    // their version limits.
    QList<int32_t> LastSkippedValueParams() const { return FLastSkippedValueParams; }

    TNotifyEvent OnLoadStart;
    TNotifyEvent OnSaveStart;
    TParameterHolderProgressEvent OnLoadProgress;
    TParameterHolderProgressEvent OnSaveProgress;
    TParameterHolderLoadSavedCompleteEvent OnLoadComplete;
    TParameterHolderLoadSavedCompleteEvent OnSaveComplete;

private:
    void NotifySecurityChanged();
    void NotifyVersionChanged();
    void Progress(const TParameterHolderProgressEvent& event, int total, int pos);
    int LoadDefinitions(const QByteArray& aBytes, int& aRead);
    // May this real parameter take a value from a document?
    bool ValueWriteAdmitted(const TRealParamItem* aReal) const;
    void ReapplyUnitComponents();

    std::unique_ptr<TParameterItemsPHV3> FParameters;
    TPHVersionType FLastLoadedPHModuleVersion;
    QString FLastFileReadError;
    uint16_t FActualUserSecurityLevel = 0xC003;
    TUserTypeAccessLevel FActualUserTypeAccessLevel = uALev_NUser;
    bool FCheckOnUserSecurityLevel = false;
    bool FCheckOnVersionCInfo = false;
    std::unique_ptr<TParameterHolderCompPHSettings> FVersionCInfoCompPHSettings;
    QList<int32_t> FLastSkippedValueParams;
    int FOldDocFactoryID = -1;
    TTypedValueTaker FTypedValueTaker;
};

// Element writers and readers of the definitions document, one item at a time.
namespace phv3xml {
bool WriteParamItem(const TBaseParamItem* aItem, pugi::xml_node aItems);
void WriteRealParamItem(const TRealParamItem* aItem, pugi::xml_node aItems);
bool ReadParamItem(pugi::xml_node aElement, TParameterItemsPHV3* aTarget);
bool ReadRealParamItem(pugi::xml_node aElement, TParameterItemsPHV3* aTarget);
} // namespace phv3xml
