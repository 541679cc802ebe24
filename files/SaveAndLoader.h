#pragma once
// Base of the parameter and linearisation-table file savers: result codes,
// events, the device check, the choice of file form and the common XML header.
//
// Saving builds the whole file in memory and commits it through SaveFileSafely, so
// a save that writes nothing or fails never touches an existing file.
// Loading reads into scratch data; descendants apply only a load whose codes
// are all clear.
#include "core/DevFajlSaveLoadSettings.h"
#include "core/DelphiTypes.h"
#include "core/MyBaseComp.h"
#include "core/TextFormat.h"
#include "core/TextLines.h"
#include "files/FileForms.h"
#include "hart/DeviceIdentData.h"
#include "files/MyLocalSettingsInfo.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace pugi {
class xml_node;
class xml_document;
}

// A sub-object that is either the owner's own or referenced from elsewhere;
// a referenced one destroyed elsewhere reads as null.
template <class T>
class TOwnedOrReferenced {
public:
    T* get() const { return FObject.data(); }
    // nullptr gives a fresh own object made by make(); true when it changed.
    template <class Make>
    bool Set(T* value, Make make)
    {
        if (value && value == FObject)
            return false;
        if (FOwned)
            delete FObject.data();
        FOwned = !value;
        FObject = value ? value : make();
        return true;
    }

private:
    QPointer<T> FObject;
    bool FOwned = false;
};

// Result codes of the savers (0 = no error).
namespace slerr {
constexpr int FileMissing = -1;        // no file; text forms: no line
constexpr int ReadFailed = -2;         // cannot be parsed or read
constexpr int BadTextHeader = -3;      // text forms: header lines not those of the form
constexpr int NoItemButAnnounced = -4;
constexpr int NoItemNoneAnnounced = -5;
constexpr int MoreThanAnnounced = -6;
constexpr int FewerThanAnnounced = -7; // or an item could not be taken
constexpr int NoCountInHeader = -8;
constexpr int NothingTaken = -9;
constexpr int NoDataElement = -12;
constexpr int NoRootElement = -13;
constexpr int NoItemNoCount = -14;
constexpr int BadRow = -15;           // a row or item cannot be read: the whole file is refused
constexpr int ValueOutOfRange = -16;  // a number the table cannot hold (beyond single precision)
constexpr int RepeatedItem = -17;     // a parameter named twice: the whole file is refused
constexpr int TooManyItems = -18;     // more items than the device's table holds
constexpr int LineTooLong = -19;      // text forms: a line longer than any the form holds
constexpr int CutOffRow = -20;        // text forms: the last row has no line end (the file was cut off)
constexpr int HeaderRefused = -200;
constexpr int UnknownForm = -201;
constexpr int NoFileName = -202;
constexpr int NoHolder = -500;
constexpr int HolderEmpty = -502;
constexpr int NothingSelected = -503;
constexpr int FewerWritten = -504;
constexpr int MoreWritten = -505;
constexpr int FileExists = -506;
constexpr int WriteFailed = -507;      // the file could not be written; an old one is unchanged
constexpr int LinkRefused = -508;      // the name is a link another user planted in a shared folder
constexpr int TargetRefused = -509;    // the file there may not be replaced (read-only, another user's, ...)
constexpr int CrcMismatch = -1000;
constexpr int DeviceMismatch = -2000;
constexpr int ApplyCheckFailed = -3000;
} // namespace slerr

class TBaseLoadedFileInfo : public TComponent {
public:
    using TComponent::TComponent;
    virtual void InitValues() = 0;
};

class TLoadedFileInfo : public TBaseLoadedFileInfo {
public:
    explicit TLoadedFileInfo(QObject* owner = nullptr);

    void InitValues() override;
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value);
    const QString& VersionNumber() const { return FVersionNum; }
    void SetVersionNumber(const QString& value);
    const QString& ModuleVersionNumber() const { return FModuleVersionNum; }
    void SetModuleVersionNumber(const QString& value);
    TDateTime CreateDate() const { return FCreateDateTime; }
    void SetCreateDate(TDateTime value);
    bool ValidOk() const { return FValidOk; }

    TNotifyEvent OnChanged;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    void Changed();
    QString FTitle;
    QString FVersionNum;
    QString FModuleVersionNum;
    TDateTime FCreateDateTime = 0;
    bool FValidOk = false;
};

using TSL_ProgressEvent = std::function<void(TObject* Sender, int TotalSize, int ProgressPoz)>;
using TSL_LoadSavedCompleteEvent = std::function<void(TObject* Sender, int LoadedSavedNum, int ErrorCode)>;
using TSL_LoadedDeviceInfoEvent = std::function<void(TObject* Sender, const TDeviceIdentData* LoadedDeviceInfo)>;
using TSL_MatchLoadedDeviceInfoEvent = std::function<void(TObject* Sender, const TDeviceIdentData* DeviceInfo,
                                                          const TDeviceIdentData* LoadedDeviceInfo, bool& DevicesIsMatch)>;
using TSL_LoadedDeviceInfoAndSelectedNotMatchEvent
    = std::function<void(TObject* Sender, const TDeviceIdentData* SelectedDeviceInfo,
                         const TDeviceIdentData* LoadedDeviceInfo, bool& LoadingContinue)>;
using TSL_LoadSaveErrorEvent = std::function<void(TObject* Sender, int ErrorCode)>;

// What the common header of an XML file told the reader.
struct TFileHeaderData {
    int recordNumber = -1;            // "Record_Number"; -1 when missing or not a number
    uint32_t storedCrc = 0xFFFFFFFFu;  // "CRC_Checksum" (absent: FFFFFFFF; empty or not hex: 0)
    QChar decimalSeparator;            // of the item values
    bool hasDeviceBlock = false;
};

class TSaveAndLoader : public TComponent {
public:
    explicit TSaveAndLoader(QObject* owner = nullptr);
    ~TSaveAndLoader() override;

    TDeviceIdentData* DeviceInfo() const { return FDeviceInfo.get(); }
    // Another record is referenced, not owned; nullptr gives a fresh own one.
    void SetDeviceInfo(TDeviceIdentData* value);
    TMyLocalSettingsInfo* LocalSettings() const { return FLocalSettingsInfo.get(); }
    void SetLocalSettings(TMyLocalSettingsInfo* value);
    bool MonitoringDeviceInfoIsMatchOn() const { return FCheckDeviceInfoEgyezes; }
    void SetMonitoringDeviceInfoIsMatchOn(bool value) { FCheckDeviceInfoEgyezes = value; }
    TDeviceIdentData* LoadedDeviceInfo() const { return FLoadedDeviceInfo; }
    TLoadedFileInfo* LoadedFileInfo() const { return FLoadedFileInfo; }
    int LastErrorCodeATLoad() const { return FLastErrCode_AT_Load; }
    int LastErrorCodeATSave() const { return FLastErrCode_AT_Save; }
    // The file and the system's reason of the last failed write or refusal
    // (WriteFailed, LinkRefused, TargetRefused); empty otherwise.
    const QString& LastSaveErrorText() const { return FLastSaveErrorText; }
    // What the last load code alone does not say: the file, the line and why
    // (empty when the code says it all).
    const QString& LastLoadErrorDetail() const { return FLastLoadErrorDetail; }
    // What a load that took the file changed of its values, for the user; empty: nothing.
    virtual QString LoadNote() const { return QString(); }

    virtual TDeviceFajlSaveLoadSettings* Settings() const = 0;

    // Items written; 0 with LastErrorCodeATSave set on failure.
    int SaveToFile(const QString& fileName, bool IfFileExitOwerride);
    // Items taken over; 0 with LastErrorCodeATLoad set on failure.
    int LoadFromFile(const QString& fileName);

    // The same as LoadFromFile for bytes already read; the name picks the form.
    int LoadFromBytes(const QByteArray& bytes, const QString& fileName);

    void Loaded();

    // The forms this saver knows (TFileFormRow).
    virtual TFileFormTable FileForms() const = 0;
    const TFileFormRow* FileFormRow(TFileForm form) const { return FileFormRowOf(FileForms(), form); }
    // The form of a name: the own extension (the settings' DefaultFileExt), then
    // the extensions of the table; ff_None for none or another.
    TFileForm FileFormByName(const QString& fileName) const;

    bool CheckLoadedDeviceInfo(const TDeviceIdentData* loaded);

    TSL_ProgressEvent OnSaveProgress;
    TSL_LoadSavedCompleteEvent OnSaveCompleted;
    TSL_ProgressEvent OnLoadProgress;
    TSL_LoadSavedCompleteEvent OnLoadCompleted;
    TSL_LoadedDeviceInfoEvent OnLoadedDeviceInfo;
    TSL_MatchLoadedDeviceInfoEvent OnLoadingDeviceInfoMatching;
    TSL_LoadedDeviceInfoAndSelectedNotMatchEvent OnLoadedDeviceInfoMismatch;
    TSL_LoadSaveErrorEvent OnLoadError;
    TSL_LoadSaveErrorEvent OnSaveError;

protected:
    // --- hooks of the descendants
    // Items the selection will write: -1 no holder, 0 empty holder, else the selection (may be 0).
    virtual int CountSelection() const = 0;
    // Reads a whole file's bytes; returns items taken over.
    virtual int ReadFile(const QString& fileName, const QByteArray& bytes) = 0;
    virtual bool CreateMissingFolders() const { return false; }

    // The form a save writes: the settings' DefaultSaveFileType, or by the name
    // (another or no extension: the own form).
    TFileForm SaveFormFor(const QString& fileName) const;
    // The form's writer into bytes, recording the row's saved type; returns the
    // items written. A form without a writer writes nothing and reports -201.
    int WriteForm(TFileForm form, QByteArray& bytes, int selected);
    // The form's reader; a form without one reports -201.
    int ReadForm(TFileForm form, const QByteArray& bytes);

    // Row entries for a descendant's member writer and reader.
    template <auto Member>
    static int FormWriter(TSaveAndLoader& saver, QByteArray& bytes, int selected)
    {
        return (static_cast<TFormMemberClass<decltype(Member)>&>(saver).*Member)(bytes, selected);
    }
    template <auto Member>
    static int FormReader(TSaveAndLoader& saver, const QByteArray& bytes)
    {
        return (static_cast<TFormMemberClass<decltype(Member)>&>(saver).*Member)(bytes);
    }

    // --- services
    void ReportSaveError(int code);
    void ReportLoadError(int code);
    // A load error with why: the detail names the file, the line (above 0) and why.
    void ReportLoadError(int code, int line, const QString& why);
    // A load error whose detail (naming the file) is given whole.
    void ReportLoadRefusal(int code, const QString& detail);
    void SetLoadCode(int code)
    {
        FLastErrCode_AT_Load = code;
        FLastLoadErrorDetail.clear();
    }
    void SetSaveCode(int code) { FLastErrCode_AT_Save = code; }
    // Why a writer wrote nothing (the file stays as it was).
    void SetSaveRefusalText(const QString& why) { FLastSaveErrorText = why; }
    void SaveProgress(int total, int pos);
    void LoadProgress(int total, int pos);
    void LoadCompleted(int count);
    bool AskContinueAfterMismatch();
    // Goes on when monitoring is off, the devices match or the user says so.
    bool DeviceCheckPasses();
    void PrepareLoadedDeviceInfo();

    // The file of the load under way (empty for bytes without a name).
    const QString& LoadFileName() const { return FLoadFileName; }
    // "“name”: why" for a refusal that names no line.
    QString FileNameText(const QString& why) const;
    // What the forms this saver reads are, for a file of none of them.
    virtual QString KnownFormsText() const { return QString(); }
    // First 1024 bytes as text.
    static QString SniffText(const QByteArray& bytes);
    // Reports the lines of a text form refused by their reader (-19, -20); false when they are whole.
    bool LinesRefused(const TTextLines& lines);

    // Header under root: Title, Version, ModuleVersion, LocalSettings, Creation,
    // DeviceDatas (when asked), Record_Number, CRC_Checksum (returned for filling).
    pugi::xml_node WriteHeader(pugi::xml_node root, const QString& moduleVersion, bool withDeviceBlock,
                               bool withDevIdAndFw, int recordNumber);
    static void SetHeaderCrc(pugi::xml_node crcNode, uint32_t crcRegister);
    // The reading steps of the common header; returns 0 or a load code (why and
    // the element at fault, for the refusal's detail). Fills the loaded file
    // info and identity; a required device block is the caller's check.
    int ReadHeader(const pugi::xml_node& root, TFileHeaderData& out, QString* why = nullptr,
                   pugi::xml_node* where = nullptr);
    // The refusal of an XML file whose root is neither name, which lacks its
    // data element, or whose header was refused: the detail names the file,
    // the line and why.
    void ReportNoRoot(const pugi::xml_document& doc, const QByteArray& bytes, const char* rootName);
    void ReportNoDataElement(const pugi::xml_node& root, const QByteArray& bytes, const char* dataName,
                             const QString& what);
    void ReportHeaderRefusal(int code, const pugi::xml_node& root, const pugi::xml_node& where,
                             const QByteArray& bytes, const QString& why);
    // The device block a form requires is missing from the header.
    static QString NoDeviceBlockWhy();
    // Finds the root by its names; null when neither.
    static pugi::xml_node FindRoot(const pugi::xml_document& doc, const char* name, const char* oldName);
    // Code of the count and checksum rules of the XML readers.
    // The checksum is compared only with a header given and CRCCheckSumOn.
    int CountCheckCode(int read, int announced, int taken, const TFileHeaderData* head = nullptr,
                       uint32_t crcRegister = 0) const;

private:
    int RefusalCode(const QString& fileName);

    template <class>
    struct TFormMember;
    template <class TSaver, class... TArgs>
    struct TFormMember<int (TSaver::*)(TArgs...)> {
        using Type = TSaver;
    };
    template <class TMember>
    using TFormMemberClass = typename TFormMember<TMember>::Type;

    TOwnedOrReferenced<TDeviceIdentData> FDeviceInfo;
    TOwnedOrReferenced<TMyLocalSettingsInfo> FLocalSettingsInfo;
    bool FCheckDeviceInfoEgyezes = true;
    TDeviceIdentData* FLoadedDeviceInfo = nullptr;
    TLoadedFileInfo* FLoadedFileInfo = nullptr;
    int FLastErrCode_AT_Load = 0;
    int FLastErrCode_AT_Save = 0;
    QString FLastSaveErrorText;
    QString FLastLoadErrorDetail;
    QString FLoadFileName; // of the load under way
};

// --- shared file helpers

// Text of a file: UTF-8 (a byte-order mark is dropped); bytes that are not
// valid UTF-8 are read as Latin-1.
QString DecodeFileText(const QByteArray& bytes);
// The line rules of the savers' text forms: no line of theirs is longer. A
// last row without its line end (as an editor may leave it) is read when its
// reader finds it whole, and refused as cut off otherwise.
inline constexpr TTextLineRules kFileRowLineRules { 4096, false, false };
// A line of a text form that holds a CR ending no line: the file's lines end
// with a CR alone, which these forms never have; and why, for the user.
bool HoldsLoneCr(QByteArrayView line);
QString LoneCrWhy();
// Why a text form refuses a row its reader cannot take (in why), and the
// code: a row with a lone CR, or of nothing but ^Z (the end-of-file mark of
// older programs), is damaged (-15); one of nothing but NUL bytes, or a last
// row without its line end that is no whole row, was cut off (-20; whole: it
// holds more than a row, which no cut gives); any other row gives the
// reader's reason (-15).
int TextRowRefusal(const TTextLines::TLine& line, const QString& readersWhy, QString& why, bool whole = false);
// Why a text form with no line at all is refused.
QString EmptyFileWhy();
// What a load says of a last line not ended as the program's files end
// theirs (no line end, or a CR without its LF) that it took whole: what it
// took from it (taken), so that a line cut short can be found.
QString UnendedLastLineNote(const TTextLines::TLine& line, const QString& taken);
// Why a last line without its line end is refused as cut off inside a
// number: the number has other decimals (-1: no decimal mark) than every row
// before it gives in its column.
QString CutInNumberWhy(const QString& number, int decimals);
// Parses XML as UTF-8 (or as declared); not valid UTF-8 and undeclared: Latin-1.
// A failure gives why (the program's words) and the line at fault (0: none).
bool ParseXmlFileBytes(pugi::xml_document& doc, const QByteArray& bytes, QString* why = nullptr, int* line = nullptr);
// Finite and within single precision (a float field would turn it infinite).
bool FitsSingle(double value);
// The general float text of a value with the given decimal mark.
QString FileFloatText(double value, QChar decimalSeparator);
// A value with two decimals and the given decimal mark.
QString FileFixed2Text(double value, QChar decimalSeparator);
