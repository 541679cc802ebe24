#pragma once
// Parameter files: own ".par" XML with the device block, plain XML, CSV and a
// key-value text form; loading into a temporary table, matching against the
// device's table and applying the accepted parameters.
#include "core/DevFajlSaveLoadSettings.h"
#include "core/parametercontener.h"
#include "files/SaveAndLoader.h"

#include <QPointer>
#include <array>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>
#include <memory>

enum TParamSLSSet {
    SL_All_param, SL_All_NotReadOnly_param, SL_Checked_param, SL_Changed_param, SL_DownloadUploadSelected_param,
    SL_SortedParamByGroupType_param
};
// Set of TParamItemBesorolasType; bit n = member of ordinal n.
using TParamSortedGroupTypeSet = uint16_t;
constexpr TParamSortedGroupTypeSet ParamGroupBit(TParamItemBesorolasType g) { return uint16_t(1u << g); }

enum TFieldType { ftParameterNames, ftParameterDescriptor, ftParameterUnit, ftParameterUnitCode };
// Set of TFieldType; bit n = member of ordinal n.
using TFieldTypes = uint8_t;
constexpr TFieldTypes FieldTypeBit(TFieldType f) { return uint8_t(1u << f); }

class TParamSaveLoadSettingsClass : public TDeviceFajlSaveLoadSettings {
public:
    explicit TParamSaveLoadSettingsClass(QObject* owner = nullptr);

    TParamSLSSet SavedModeSettings() const { return FSavedLoadSelect; }
    void SetSavedModeSettings(TParamSLSSet value) { FSavedLoadSelect = value; }
    TParamSortedGroupTypeSet SortedParamByGroupSettings() const { return FSavedParamSortedGrouptSettings; }
    void SetSortedParamByGroupSettings(TParamSortedGroupTypeSet value) { FSavedParamSortedGrouptSettings = value; }
    TFieldTypes SaveExtraFields() const { return FAddExtraFields; }
    void SetSaveExtraFields(TFieldTypes value) { FAddExtraFields = value; }

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    TParamSLSSet FSavedLoadSelect = SL_Checked_param;
    TParamSortedGroupTypeSet FSavedParamSortedGrouptSettings = ParamGroupBit(pt_Normal);
    TFieldTypes FAddExtraFields = 0;
};

// Status of a loaded parameter, kept in its StatusIndex (-1: none).
enum TParamStatusIndexek {
    pstOk, pstNotFound, pstTooLow, pstTooHigh, pstValueError, pstTypeNotMatch, pstClassNotMatch, pstReadOnly,
    pstValidated, pstSavedOk
};
enum TApplyParameters { mApplyParameter, mCancelParameter, mEmptyParameter };

using TParamItemsStartMatchingCheckEvent = std::function<void(TObject* Sender, int ElemekMaxSzama)>;
using TParamItemsEndMatchingCheckEvent = std::function<void(TObject* Sender, bool SuccessedOK)>;
using TParamItemMatchingCheckProgressEvent = std::function<void(TObject* Sender, int ElemekMaxSzama, int AktPosIndex)>;
using TParamItemMatchingCheckEvent = std::function<void(TObject* Sender, TParameterItem* aParamItem,
                                                        TParameterItem* bParamItem,
                                                        TParamStatusIndexek& ParamItemMathingState)>;
using TParamItemsUserMachingEvent = std::function<void(TObject* Sender, TParameterHolder* AktDeviceParameterHolder,
                                                       TParameterHolder* LoadedParametersHolder, bool& ParametersOK)>;
using TParameterMatchingErrorEvent = std::function<void(TObject* Sender, TParameterHolder* SaveLoadParameterHolder,
                                                        TParameterHolder* FoundParametersHolder,
                                                        TApplyParameters& ApplyParameters)>;

class TParameterSaveAndLoader : public TSaveAndLoader {
public:
    explicit TParameterSaveAndLoader(QObject* owner = nullptr);
    ~TParameterSaveAndLoader() override;

    TParameterHolder* SaveLoadParameterHolder() const { return FMentendoParametersHolder; }
    void SetSaveLoadParameterHolder(TParameterHolder* value) { FMentendoParametersHolder = value; }
    TParameterHolder* TemporaryParameterHolder() const { return FTempParameterHolder.get(); }
    // Another table is referenced, not owned; nullptr gives a fresh own one.
    void SetTemporaryParameterHolder(TParameterHolder* value);
    TParamSaveLoadSettingsClass* SaveAndLoadSettings() const { return FParamSaveLoadSettingsClass; }
    // Copies the values of another settings object.
    void SetSaveAndLoadSettings(const TParamSaveLoadSettingsClass* value);
    TDeviceFajlSaveLoadSettings* Settings() const override { return FParamSaveLoadSettingsClass; }
    bool ReportOnParameterMatching() const { return FReportParameterMatching; }
    void SetReportOnParameterMatching(bool value) { FReportParameterMatching = value; }
    // A value a file gives in another unit than the device's parameter is
    // converted into the device's unit (and said, LoadRemarks), or refused
    // where no conversion exists, with the reason. Where the unit a device
    // holds a parameter in cannot be known (the offline viewer, whose list has
    // only its model's units: a device reports the primary value's in the unit
    // its P01 chooses), FileUnitStands says so for the parameter's number and
    // the file's unit code, and such a value keeps the unit its file gives,
    // named as its code names it.
    using TFileUnitStands = std::function<bool(int parameterNumber, uint8_t fileUnitCode)>;
    void SetFileUnitStands(TFileUnitStands value) { FFileUnitStands = std::move(value); }
    // The user's security level for the edit-access check of loaded parameters;
    // 0 leaves access levels unchecked.
    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
    void SetUserSecurityLevel(uint8_t value) { FUserSecurityLevel = value; }

    bool CheckParametersMatching();
    bool CheckParametersBeforeApply();
    // Applies the checked loaded parameters after the apply check (-3000 when it fails).
    int ApplyParameter();
    int ApplyParameterWithoutCheck();
    void EmptyParameter();
    int GetFirstWrongCheckedItemIndex() const;
    TParameterItem* GetFirstWrongCheckedItem() const;

    TParamItemsStartMatchingCheckEvent OnStartCheckParametersMatching;
    TParamItemsEndMatchingCheckEvent OnEndCheckParametersMatching;
    TParamItemMatchingCheckProgressEvent OnProgressParametersMatching;
    TParamItemMatchingCheckEvent OnParameterMatchingCheck;
    TParameterMatchingErrorEvent OnParameterMatchingError;
    TParamItemsUserMachingEvent OnCustomParameterMatchingAfterLoad;
    TParamItemsUserMachingEvent OnCustomParameterMatchingBeforeApply;
    TParamItemsStartMatchingCheckEvent OnStartParamCheckingATApply;
    TParamItemsEndMatchingCheckEvent OnEndParamCheckingATApply;
    TParamItemMatchingCheckProgressEvent OnProgressParamCheckingATApply;
    // What the last load did to the file's values that the user must know:
    // a value converted into the device's unit, a unit text of the file that
    // was not taken. One line per parameter, in file order.
    const QStringList& LoadRemarks() const { return FLoadRemarks; }

    // The whole file was read without fault and goes on to the device's table
    // now; a file refused on reading never raises it.
    TNotifyEvent OnFileReadWhole;

    // Form of a file's head by its markers.
    static TFileForm SniffForm(const QString& head);

    // The forms of parameter files: own ".par" XML, ".txt" text, ".csv" and
    // plain ".xml", in the order of the file dialogs.
    static TFileFormTable Forms();
    TFileFormTable FileForms() const override { return Forms(); }

protected:
    int CountSelection() const override;
    int ReadFile(const QString& fileName, const QByteArray& bytes) override;

private:
    bool IsSelected(const TParameterItem* it) const;
    int WriteXml(bool ownForm, QByteArray& bytes, int selected);
    int WriteOwnXml(QByteArray& bytes, int selected) { return WriteXml(true, bytes, selected); }
    int WritePlainXml(QByteArray& bytes, int selected) { return WriteXml(false, bytes, selected); }
    int WriteCsv(QByteArray& bytes, int selected);
    int WriteText(QByteArray& bytes, int selected);
    QString ValueText(const TParameterItem* it, bool fixed2) const;

    int ReadXml(const QByteArray& bytes, bool ownForm);
    int ReadOwnXml(const QByteArray& bytes) { return ReadXml(bytes, true); }
    int ReadPlainXml(const QByteArray& bytes) { return ReadXml(bytes, false); }
    int ReadCsv(const QByteArray& bytes);
    int ReadText(const QByteArray& bytes);
    // Ends a reader: a clean load is handed over, any other code applies nothing;
    // a line above 0 names where the file was refused and why.
    int FinishRead(int code, int line = 0, const QString& why = QString());
    // One item of a file as the refusals name it: its line and parameter
    // number (-1: the line gives none, and why).
    struct TItemLine {
        int line = 0;
        int number = -1;
        QString why;
    };
    // Starts a reader's items: an empty temporary table and no numbers seen;
    // false (and the file refused) when more items come than the device holds,
    // the refusal naming the first item that does not count (a parameter given
    // again, no parameter) or else the first beyond the device's.
    bool StartLoadedItems(int items, const std::function<std::vector<TItemLine>()>& itemLines = {});
    // A row of a text form whose value reads: 0 for the file's rows; a last
    // line not ended as the program's files end theirs is taken whole (and
    // said in LoadRemarks), or refused with -20 where its number has another
    // form than every number of its type before it (cut inside it).
    int TakeUnendedRow(const TTextLines::TLine& line, int number, TFlatParamValueType type, const QString& value,
                       std::array<TColumnNumberForm, 2>& forms, QString& why);
    int HandOver();
    // where: the line the file gives it at, or for XML its offset (a parameter
    // given twice names both lines).
    // The unit an XML item gives ("Unit", "UnitCode"), checked as table files
    // check theirs: the file is refused (and why) for a code that is none or
    // a text and a code that name two units; a text no table knows with no
    // code to say the unit refuses that row alone (FUnitRefusals). The item
    // keeps the code and the program's text of it, never the file's text.
    enum TUnitRead { ur_Taken, ur_RowRefused, ur_FileRefused };
    TUnitRead ReadItemUnit(const pugi::xml_node& node, TParameterItem* item, QString& why);
    // The program's text of a unit code, as the device's rows show it.
    static QString UnitTextOfCode(int code);
    TParameterItem* AddLoaded(int number, TParamItemBesorolasType group, uint16_t security, TFlatParamValueType type,
                              double value, const QString& text, int where);
    // What the count check found, with the header's count named by its key.
    static QString CountWhy(int code, int read, int announced, const char* countKey);
    // Why an element among the parameters of an XML file is passed over; empty when it is an item.
    static QString XmlSkippedWhy(const pugi::xml_node& n);
    // "“file”: why" for a refusal that names no line.
    QString KnownFormsText() const override;
    bool DeviceParametersUsable() const;
    bool LoadedParametersUsable() const;
    // The device's parameters by number (the first of each number, as
    // GetItemByPID finds it): one look-up per loaded item keeps a load linear.
    static QHash<int, TParameterItem*> ParametersByNumber(const TParameterItems* items);
    // Read-only, access level and limits, the same for every parameter.
    TParamStatusIndexek EditStatus(const TParameterItem* dev) const;
    static bool IsHiddenGroup(const TParameterItem* dev);
    bool DeviceAccepts(const TParameterItem* dev, const TParameterItem* loaded) const;
    static TParamStatusIndexek RangeStatus(const TParameterItem* dev, double value);
    static void CopyParameterDefinition(const TParameterItem* dev, TParameterItem* loaded);
    // A loaded value in another unit than the device's parameter, converted
    // into it where a conversion exists (at full precision; said in
    // LoadRemarks). False, and the status text says why, where none exists
    // (unless its file unit stands). A unit that either side does not name is
    // no other unit.
    bool TakeIntoDeviceUnit(const TParameterItem* dev, TParameterItem* loaded);
    // A value with decimals for a parameter of whole numbers is cut to its
    // whole part, as the forms take it, and said in LoadRemarks.
    void SayCutToWhole(int number, double value);
    // A unit neither converted nor taken stands between the value and the device.
    bool UnitStandsApart(const TParameterItem* dev, const TParameterItem* loaded) const;
    bool FileUnitStands(const TParameterItem* loaded) const
    {
        return FFileUnitStands && FFileUnitStands(loaded->ParameterNumberID(), loaded->ValueUnitDimCode());
    }
    int CopyCheckedParameters();

    QPointer<TParameterHolder> FMentendoParametersHolder;
    TOwnedOrReferenced<TParameterHolder> FTempParameterHolder;
    TParamSaveLoadSettingsClass* FParamSaveLoadSettingsClass = nullptr;
    bool FReportParameterMatching = true;
    uint8_t FUserSecurityLevel = 0;
    TFileUnitStands FFileUnitStands;
    QStringList FLoadRemarks;
    QHash<int, QString> FUnitRefusals; // loaded parameters whose unit cannot be told, and why
    QHash<int, int> FLoadedNumbers; // where the file gave each: a line, or for XML an offset
    std::function<int(int)> FLineOf;  // the line of such a place (null: it is the line)
    bool FRepeatedNumber = false;
    int FRepeatedNo = -1, FRepeatedWhere = 0, FRepeatedFirstWhere = 0;
};
