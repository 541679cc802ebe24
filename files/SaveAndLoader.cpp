/*
 * Saves a selection of records to a file and loads one back, in a form looked up in a table of
 * file forms. A save checks the selection and the target, lets the form's writer fill a buffer in
 * memory, and then puts the buffer on disk; a load reads the file whole and passes its bytes to
 * ReadFile. The XML header is written and read here too, and its record count and checksum are
 * later held against what was read. Outcomes are kept as codes and passed on through events, so a
 * code has to be set before the completion event that reports it.
 */
#include "files/SaveAndLoader.h"

#include "core/CRC32Generator.h"
#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace {

// 67,108,864 bytes, the limit LoadFromFile hands to ReadFileWhole. LoadFromBytes takes bytes
// already in memory and does not apply it.
constexpr qint64 kMaxFileSize = 64LL * 1024 * 1024;
constexpr int kSniffBytes = 1024;

QString ChildText(const pugi::xml_node& parent, const char* name)
{
    return XmlString(parent.child_value(name));
}

bool WriteFileBytes(const QString& fileName, const QByteArray& bytes, bool createFolders, QString& why)
{
    // The folders come first, since the save needs its folder to be there. When they cannot be
    // made, the reason is in why and the file itself has not been touched.
    if (createFolders && !MakeFolderPath(QFileInfo(fileName).absolutePath(), &why))
        return false;
    return SaveFileSafely(fileName, bytes, &why);
}

// minorDigits is the least width of the last number, filled with zeros: versions 1, 2 and 5 give
// "1:2.05" with two digits and "1:2.5" with one. A longer number is not cut, so 12 stays "12" with
// one digit.
QString FwVersionText(const TDevInfoFwVersionType& v, int minorDigits)
{
    return QStringLiteral("%1:%2.%3").arg(v.SpecVer).arg(v.MajorVer).arg(v.MinorVer, minorDigits, 10, QLatin1Char('0'));
}

void WriteFwInfo(pugi::xml_node parent, const TDevInfoDevStaticControllersFwVersionsType& fw)
{
    const TDevInfoFwVersionType& m = fw.MainCFwVer;
    // A main version of three zeros counts as not known: no element is written then, not even for
    // sub controllers marked as used.
    if (m.MajorVer == 0 && m.MinorVer == 0 && m.SpecVer == 0)
        return;
    pugi::xml_node n = parent.append_child("FwInfoData");
    WriteAttr(n, "MainC", FwVersionText(m, 2));
    // The rows refer to the versions inside fw and do not copy them, which is enough because the
    // table does not outlive this call.
    const struct {
        bool used;
        const TDevInfoFwVersionType& ver;
        const char* name;
    } subs[] = { { fw.SubC01Used, fw.SubC01FwVer, "Sub01C" }, { fw.SubC02Used, fw.SubC02FwVer, "Sub02C" },
                 { fw.SubC03Used, fw.SubC03FwVer, "Sub03C" }, { fw.SubC04Used, fw.SubC04FwVer, "Sub04C" } };
    for (const auto& s : subs)
        if (s.used)
            WriteAttr(n, s.name, FwVersionText(s.ver, 1));
}

void AppendText(pugi::xml_node parent, const char* name, const QString& text)
{
    // pugixml copies the text it is given, so the temporary UTF-8 buffer may go at the end of the
    // statement. An empty text still leaves the element in place, which a reader can tell from a
    // missing one.
    parent.append_child(name).text().set(text.toUtf8().constData());
}

// Format settings of a file: its separators, the date and time separators
// taken from its formats.
TFormatSettings FileFormatSettings(QChar decimal, const QString& dateFormat, const QString& timeFormat)
{
    // Starts from the user's current settings, so whatever the file does not state keeps the
    // user's value. The file's own separator and formats then go over them.
    TLocalFormatSettings s = GetUserActualFormatSettings();
    s.DecimalSeparator = decimal;
    s.DateFormat = dateFormat;
    s.TimeFormat = timeFormat;
    TMyLocalSettingsInfo::GetDateSeparatorFromDateFormatStr(dateFormat, s.DateSeparator);
    TMyLocalSettingsInfo::GetTimeSepratorFromTimeFormatStr(timeFormat, s.TimeSeparator);
    return s.ToFormatSettings();
}

} // namespace

// ---------------------------------------------------------------- TLoadedFileInfo

TLoadedFileInfo::TLoadedFileInfo(QObject* owner)
    : TBaseLoadedFileInfo(owner)
{
}

// Clears without raising OnChanged. ReadHeader calls it first, so after a refused header the info
// is empty and not valid, with nothing left of the file loaded before.
void TLoadedFileInfo::InitValues()
{
    FTitle.clear();
    FVersionNum.clear();
    FModuleVersionNum.clear();
    FCreateDateTime = 0;
    FValidOk = false;
}

void TLoadedFileInfo::Changed()
{
    // Set ahead of the event, so a handler that looks at the info already finds it valid.
    FValidOk = true;
    CallNotify(OnChanged, this);
}

void TLoadedFileInfo::SetTitle(const QString& value)
{
    // An equal value neither raises the event nor makes the info valid. After InitValues an empty
    // title therefore changes nothing, and the info becomes valid with the first value that
    // differs from the cleared one. The other setters keep the same rule.
    if (value == FTitle)
        return;
    FTitle = value;
    Changed();
}

void TLoadedFileInfo::SetVersionNumber(const QString& value)
{
    if (value == FVersionNum)
        return;
    FVersionNum = value;
    Changed();
}

void TLoadedFileInfo::SetModuleVersionNumber(const QString& value)
{
    if (value == FModuleVersionNum)
        return;
    FModuleVersionNum = value;
    Changed();
}

void TLoadedFileInfo::SetCreateDate(TDateTime value)
{
    if (value == FCreateDateTime)
        return;
    FCreateDateTime = value;
    Changed();
}

bool TLoadedFileInfo::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TLoadedFileInfo*>(dest);
    if (!d)
        return TBaseLoadedFileInfo::AssignTo(dest);
    // Fields are copied directly, past the setters, so the target raises no OnChanged and takes
    // over the valid mark as it is here, even when that is false.
    d->FTitle = FTitle;
    d->FVersionNum = FVersionNum;
    d->FModuleVersionNum = FModuleVersionNum;
    d->FCreateDateTime = FCreateDateTime;
    d->FValidOk = FValidOk;
    return true;
}

// ---------------------------------------------------------------- TSaveAndLoader

TSaveAndLoader::TSaveAndLoader(QObject* owner)
    : TComponent(owner)
    , FLoadedDeviceInfo(new TDeviceIdentData(this))
    , FLoadedFileInfo(new TLoadedFileInfo(this))
{
    SetDeviceInfo(nullptr);
    SetLocalSettings(nullptr);
}

TSaveAndLoader::~TSaveAndLoader() = default;

void TSaveAndLoader::SetDeviceInfo(TDeviceIdentData* value)
{
    FDeviceInfo.Set(value, [this] { return new TDeviceIdentData(this); });
}

void TSaveAndLoader::SetLocalSettings(TMyLocalSettingsInfo* value)
{
    // When the change was to no outside settings, the values are read afresh at once, so that a
    // save or load does not work with unfilled formats. Settings handed in by the caller are left
    // as the caller filled them.
    if (FLocalSettingsInfo.Set(value, [this] { return new TMyLocalSettingsInfo(this); }) && !value)
        FLocalSettingsInfo.get()->RefreshValues();
}

void TSaveAndLoader::Loaded()
{
    if (TMyLocalSettingsInfo* ls = LocalSettings())
        ls->RefreshValues();
}

void TSaveAndLoader::ReportSaveError(int code)
{
    FLastErrCode_AT_Save = code;
    if (OnSaveError)
        OnSaveError(this, code);
}

void TSaveAndLoader::ReportLoadError(int code)
{
    // The code is stored before the event, so a handler can read it from the saver. The detail is
    // cleared because this overload has none, and the text of an earlier error must not stand
    // beside the new code.
    FLastErrCode_AT_Load = code;
    FLastLoadErrorDetail.clear();
    if (OnLoadError)
        OnLoadError(this, code);
}

void TSaveAndLoader::ReportLoadError(int code, int line, const QString& why)
{
    FLastErrCode_AT_Load = code;
    // An empty why leaves no detail at all. A line above 0 gives a text with file name and line; 0
    // means the place is not known and gives the file name alone. Both use FLoadFileName, so that
    // has to be set before reading begins.
    FLastLoadErrorDetail = why.isEmpty() ? QString() : (line > 0 ? FileLineText(FLoadFileName, line, why) : FileNameText(why));
    if (OnLoadError)
        OnLoadError(this, code);
}

void TSaveAndLoader::ReportLoadRefusal(int code, const QString& detail)
{
    FLastErrCode_AT_Load = code;
    // Taken as it stands, with no file name or line put in front, unlike the overload with a line
    // number.
    FLastLoadErrorDetail = detail;
    if (OnLoadError)
        OnLoadError(this, code);
}

// True means the reader has to stop: the error is already reported here, with the line it
// concerns. A refusal other than a cut-off line is reported as a line too long.
bool TSaveAndLoader::LinesRefused(const TTextLines& lines)
{
    if (lines.Ok())
        return false;
    ReportLoadError(lines.Refusal() == TTextLines::tl_CutOff ? slerr::CutOffRow : slerr::LineTooLong,
                    lines.RefusedLine(), lines.RefusalWhy());
    return true;
}

void TSaveAndLoader::SaveProgress(int total, int pos)
{
    if (OnSaveProgress)
        OnSaveProgress(this, total, pos);
}

void TSaveAndLoader::LoadProgress(int total, int pos)
{
    if (OnLoadProgress)
        OnLoadProgress(this, total, pos);
}

void TSaveAndLoader::LoadCompleted(int count)
{
    // Passes on the last load code, so the final code must be set before this is called.
    if (OnLoadCompleted)
        OnLoadCompleted(this, count, FLastErrCode_AT_Load);
}

TFileForm TSaveAndLoader::FileFormByName(const QString& fileName) const
{
    const QString ext = QFileInfo(fileName).suffix();
    if (ext.isEmpty())
        return ff_None;
    // The settings' own extension is tried first and may be given with or without its dot. If it
    // is ".xml", a name ending in ".XML" is therefore the system form and not the plain XML one.
    // The loop below leaves out ff_SysDef because it was decided here.
    QString own = Settings() ? Settings()->DefaultFileExt() : QString();
    if (own.startsWith(QLatin1Char('.')))
        own.remove(0, 1);
    if (ext.compare(own, Qt::CaseInsensitive) == 0)
        return ff_SysDef;
    for (const TFileFormRow& row : FileForms())
        if (row.Form != ff_SysDef && row.Extension && ext.compare(QLatin1String(row.Extension), Qt::CaseInsensitive) == 0)
            return row.Form;
    return ff_None;
}

TFileForm TSaveAndLoader::SaveFormFor(const QString& fileName) const
{
    // A type fixed in the settings wins over the name: with dsft_CSVFile even "a.xml" is written
    // as CSV. The extension counts only for dsft_AutoByExt, and one that is missing or unknown
    // then gives the system form.
    switch (Settings()->DefaultSaveFileType()) {
    case dsft_SysDefFile: return ff_SysDef;
    case dsft_XMLFile: return ff_Xml;
    case dsft_CSVFile: return ff_Csv;
    case dsft_TEXTFile: return ff_Text;
    case dsft_AutoByExt: break;
    }
    const TFileForm byName = FileFormByName(fileName);
    return byName == ff_None ? ff_SysDef : byName;
}

int TSaveAndLoader::WriteForm(TFileForm form, QByteArray& bytes, int selected)
{
    const TFileFormRow* row = FileFormRow(form);
    if (!row || !row->Write) {
        ReportSaveError(slerr::UnknownForm);
        return 0;
    }
    const int written = row->Write(*this, bytes, selected);
    // Noted once the writer has run, whatever number of records it wrote. A form without a writer
    // leaves the earlier mark as it was.
    Settings()->SetSavedFileType(row->Saved);
    return written;
}

int TSaveAndLoader::ReadForm(TFileForm form, const QByteArray& bytes)
{
    const TFileFormRow* row = FileFormRow(form);
    if (!row || !row->Read) {
        // Named by its first line that holds anything: the head of a file decides its form.
        const QStringList head = SniffText(bytes).split(QLatin1Char('\n'));
        int line = 0;
        while (line < head.size() && head[line].trimmed().isEmpty())
            ++line;
        QString why = line == head.size()
            ? (bytes.isEmpty() ? EmptyFileWhy() : QCoreApplication::translate("SaveAndLoader", "the file holds nothing but blank lines."))
            : QCoreApplication::translate("SaveAndLoader", "\"%1\" begins no form of file the program reads.")
                  .arg(LineExcerpt(head[line].trimmed()));
        if (const QString forms = KnownFormsText(); !forms.isEmpty())
            why += QLatin1Char(' ') + forms;
        ReportLoadError(slerr::UnknownForm, line == head.size() ? 0 : line + 1, why);
        return 0;
    }
    return row->Read(*this, bytes);
}

QString TSaveAndLoader::FileNameText(const QString& why) const
{
    const QString name = QFileInfo(FLoadFileName).fileName();
    return name.isEmpty() ? why : QStringLiteral("\"%1\": %2").arg(name, why);
}

// The code of a refusal: a planted link keeps its own.
int TSaveAndLoader::RefusalCode(const QString& fileName)
{
    // The refusal's reason goes straight into FLastSaveErrorText, where it stays for the caller to
    // show. With no refusal it is emptied again and 0 tells SaveToFile to go on.
    const TSaveRefusal refusal = SaveTargetRefusal(fileName, &FLastSaveErrorText);
    if (refusal == TSaveRefusal::None) {
        FLastSaveErrorText.clear();
        return 0;
    }
    return refusal == TSaveRefusal::Link ? slerr::LinkRefused : slerr::TargetRefused;
}

// Returns the number of records written, 0 when the save was refused. Refusals over the name, the
// target or the form raise OnSaveError alone; OnSaveCompleted follows for an empty selection, a
// failed write and a save that ran to its end.
int TSaveAndLoader::SaveToFile(const QString& fileName, bool IfFileExitOwerride)
{
    FLastSaveErrorText.clear();
    if (fileName.isEmpty()) {
        ReportSaveError(slerr::NoFileName);
        return 0;
    }
    // The result is a count or an error code in the same int. NoHolder ends the save here; the
    // other values of 0 or less wait until the form is known and are then reported as the code.
    const int selected = CountSelection();
    if (selected == slerr::NoHolder) {
        ReportSaveError(selected);
        return 0;
    }
    if (SaveTargetExists(fileName) && !IfFileExitOwerride) {
        ReportSaveError(slerr::FileExists);
        return 0;
    }
    if (const int refused = RefusalCode(fileName); refused != 0) {
        ReportSaveError(refused);
        return 0;
    }
    // Reset before the form is chosen, so a save that stops early does not leave the type of the
    // previous one behind.
    Settings()->SetSavedFileType(sft_NotDefined);
    const TFileForm form = SaveFormFor(fileName);
    const TFileFormRow* row = FileFormRow(form);
    if (!row) {
        ReportSaveError(slerr::UnknownForm);
        return 0;
    }
    if (!row->Write) {
        // A name the saver knows but never writes (a table's ".txt").
        SetSaveCode(0);
        return 0;
    }
    // Counted before anything is created: nothing to write leaves any old file alone.
    if (selected <= 0) {
        ReportSaveError(selected);
        if (OnSaveCompleted)
            OnSaveCompleted(this, 0, FLastErrCode_AT_Save);
        return 0;
    }
    // The form's writer fills memory and not the file, so whatever it does, the old file stays
    // whole until the bytes are complete.
    QByteArray bytes;
    const int written = WriteForm(form, bytes, selected);
    QString finalName = fileName;
    // A name without an extension gets the default one, added just as the settings give it: "data"
    // and ".xml" make "data.xml". The checks above looked at "data", so the new name has to pass
    // the test for an existing file and the test for refusal again.
    if (written > 0 && QFileInfo(fileName).suffix().isEmpty())
        finalName += Settings()->DefaultFileExt();
    if (finalName != fileName && SaveTargetExists(finalName) && !IfFileExitOwerride) {
        ReportSaveError(slerr::FileExists);
        return 0;
    }
    if (const int refused = finalName != fileName ? RefusalCode(finalName) : 0; refused != 0) {
        ReportSaveError(refused);
        return 0;
    }
    // With nothing written no file is made. Since selected is above 0 here, such a save ends below
    // as FewerWritten.
    if (written > 0 && !WriteFileBytes(finalName, bytes, CreateMissingFolders(), FLastSaveErrorText)) {
        ReportSaveError(slerr::WriteFailed);
        if (OnSaveCompleted)
            OnSaveCompleted(this, 0, FLastErrCode_AT_Save);
        return 0;
    }
    // The file is on disk by now, and a wrong count does not take it back: with 5 selected and 3
    // written the file stays, the code is FewerWritten and 3 is returned.
    if (written == selected)
        SetSaveCode(0);
    else
        ReportSaveError(written < selected ? slerr::FewerWritten : slerr::MoreWritten);
    if (OnSaveCompleted)
        OnSaveCompleted(this, written, FLastErrCode_AT_Save);
    return written;
}

int TSaveAndLoader::LoadFromFile(const QString& fileName)
{
    SetLoadCode(0);
    // Kept for the error texts, which name the file long after this method has passed the bytes
    // on.
    FLoadFileName = fileName;
    if (fileName.isEmpty()) {
        ReportLoadError(slerr::NoFileName);
        return 0;
    }
    // A named pipe, a device or a folder is refused without being waited on.
    QByteArray bytes;
    QString why;
    switch (ReadFileWhole(fileName, kMaxFileSize, bytes, &why)) {
    case TFileReadRefusal::None: return ReadFile(fileName, bytes);
    case TFileReadRefusal::Missing: ReportLoadRefusal(slerr::FileMissing, why); return 0;
    default: ReportLoadRefusal(slerr::ReadFailed, why); return 0;
    }
}

int TSaveAndLoader::LoadFromBytes(const QByteArray& bytes, const QString& fileName)
{
    // Same start as LoadFromFile, but nothing is read from disk: fileName serves the messages and
    // ReadFile, and an empty one is not refused.
    SetLoadCode(0);
    FLoadFileName = fileName;
    return ReadFile(fileName, bytes);
}

bool TSaveAndLoader::CheckLoadedDeviceInfo(const TDeviceIdentData* loaded)
{
    const TDeviceIdentData* own = DeviceInfo();
    if (!own || !loaded)
        return false;
    // Only the factory and the type have to agree; another serial number or tag is still a match.
    // The event receives this first verdict along with both devices.
    bool match = own->FactoryID() == loaded->FactoryID() && own->TypeID() == loaded->TypeID();
    if (OnLoadingDeviceInfoMatching)
        OnLoadingDeviceInfoMatching(this, own, loaded, match);
    return match;
}

bool TSaveAndLoader::AskContinueAfterMismatch()
{
    // Without a handler the load goes on after a mismatch.
    bool goOn = true;
    if (OnLoadedDeviceInfoMismatch)
        OnLoadedDeviceInfoMismatch(this, DeviceInfo(), FLoadedDeviceInfo, goOn);
    return goOn;
}

bool TSaveAndLoader::DeviceCheckPasses()
{
    // The order matters: with the check switched off nothing is compared and no event is raised,
    // and the question about going on comes up only after a failed comparison.
    return !FCheckDeviceInfoEgyezes || CheckLoadedDeviceInfo(FLoadedDeviceInfo) || AskContinueAfterMismatch();
}

void TSaveAndLoader::PrepareLoadedDeviceInfo()
{
    // Automatic names are switched off before ReadHeader sets the IDs, so that the names are those
    // the file gives and not ones looked up from an ID. Clearing then removes what the previous
    // file left.
    FLoadedDeviceInfo->SetFactoryNameAutoComplementByFactoryID(false);
    FLoadedDeviceInfo->SetDeviceTypeNameAutoComplementByDeviceTypeID(false);
    FLoadedDeviceInfo->ClearInit();
}

QString TSaveAndLoader::SniffText(const QByteArray& bytes)
{
    // The cut may fall inside a character of several bytes. The decoder then takes the whole piece
    // as Latin-1, which leaves ASCII text unchanged, so a head in ASCII reads the same.
    return DecodeFileText(bytes.left(kSniffBytes));
}

void TSaveAndLoader::ReportNoRoot(const pugi::xml_document& doc, const QByteArray& bytes, const char* rootName)
{
    const pugi::xml_node found = doc.document_element();
    // A root of another name is reported with its line, at least 1, because 0 would make the
    // report drop the line. Without any root there is no place to name, and 0 is meant.
    ReportLoadError(slerr::NoRootElement, found ? std::max(1, XmlNodeLine(found, bytes)) : 0,
                    found ? QCoreApplication::translate("SaveAndLoader", "the file's root element is <%1>, not <%2>.")
                                .arg(XmlString(found.name()), QLatin1String(rootName))
                          : QCoreApplication::translate("SaveAndLoader", "the file holds no root element <%1>.")
                                .arg(QLatin1String(rootName)));
}

void TSaveAndLoader::ReportNoDataElement(const pugi::xml_node& root, const QByteArray& bytes, const char* dataName,
                                         const QString& what)
{
    ReportLoadError(slerr::NoDataElement, std::max(1, XmlNodeLine(root, bytes)),
                    QCoreApplication::translate("SaveAndLoader", "the file has no <%1> element, which holds %2.")
                        .arg(QLatin1String(dataName), what));
}

void TSaveAndLoader::ReportHeaderRefusal(int code, const pugi::xml_node& root, const pugi::xml_node& where,
                                         const QByteArray& bytes, const QString& why)
{
    // An empty node for where falls back to the root, so a caller can pass on what ReadHeader gave
    // without testing it.
    ReportLoadError(code, std::max(1, XmlNodeLine(where ? where : root, bytes)), why);
}

QString TSaveAndLoader::NoDeviceBlockWhy()
{
    return QCoreApplication::translate("SaveAndLoader",
                                       "the header names no device (<DeviceDatas>), which a file of this form holds.");
}

pugi::xml_node TSaveAndLoader::FindRoot(const pugi::xml_document& doc, const char* name, const char* oldName)
{
    // The current name wins when both are present. With neither, the result is an empty node,
    // which tests as false.
    pugi::xml_node root = doc.child(name);
    return root ? root : doc.child(oldName);
}

// Returns the checksum element still empty: the checksum is settled only after the records, so the
// caller keeps the node and fills it through SetHeaderCrc. The device block is left out when it is
// not wanted or no device is set.
pugi::xml_node TSaveAndLoader::WriteHeader(pugi::xml_node root, const QString& moduleVersion, bool withDeviceBlock,
                                           bool withDevIdAndFw, int recordNumber)
{
    const TDeviceFajlSaveLoadSettings* st = Settings();
    const TMyLocalSettingsInfo* ls = LocalSettings();
    pugi::xml_node header = root.append_child("Header");
    AppendText(header, "Title", st->Title());
    if (st->VersionNumberIncludeOn())
        AppendText(header, "Version", st->VersionNumber());
    AppendText(header, "ModuleVersion", moduleVersion);
    WriteLocalSettingsToXMLNode(ls, header);
    const TFormatSettings fs = ls->FormatSettings();
    // Taken once for both attributes, so a save around midnight cannot pair the date of one day
    // with the time of the next.
    const TDateTime now = NowDateTime();
    pugi::xml_node creation = header.append_child("Creation");
    WriteAttr(creation, "Date", FormatDateTime(ls->DateFormat(), now, fs));
    WriteAttr(creation, "Time", FormatDateTime(ls->TimeFormat(), now, fs));
    if (const TDeviceIdentData* d = DeviceInfo(); withDeviceBlock && d) {
        pugi::xml_node dev = header.append_child("DeviceDatas");
        pugi::xml_node fact = dev.append_child("FactoryInfo");
        WriteAttr(fact, "FactoryID", int(d->FactoryID()));
        WriteAttr(fact, "FactoryName", d->FactoryName());
        pugi::xml_node type = dev.append_child("TypeInfo");
        WriteAttr(type, "TypeID", int(d->TypeID()));
        WriteAttr(type, "TypeName", d->TypeName());
        AppendText(dev, "SerialNumber", d->SerialNumber());
        // DevID and the firmware versions are written on request only, and ReadHeader does not
        // read them back.
        if (withDevIdAndFw)
            AppendText(dev, "DevID", QString::number(d->DevID()));
        AppendText(dev, "Tag", d->Tag());
        AppendText(dev, "Descriptor", d->Descriptor());
        AppendText(dev, "Messages", d->Messages());
        AppendText(dev, "Date", FormatDateTime(ls->DateFormat(), d->Date(), fs));
        if (withDevIdAndFw)
            WriteFwInfo(dev, d->DevFwInfo());
    }
    AppendText(header, "Record_Number", QString::number(recordNumber));
    return header.append_child("CRC_Checksum");
}

// Takes the running register, not its complement. CountCheckCode compares the complement with the
// number read from the file, so the text written has to stand for ~crcRegister: a register of
// 0xFFFFFFFF belongs to a stored 0.
void TSaveAndLoader::SetHeaderCrc(pugi::xml_node crcNode, uint32_t crcRegister)
{
    crcNode.text().set(TCRC32Core::LongwordToHex(crcRegister, true).toLatin1().constData());
}

// Returns 0, or HeaderRefused with the reason in why and the element at fault in where; both may
// be null. Everything that can refuse comes before the file and device info is filled, so a
// refused header leaves the file info cleared and the device info as it was.
int TSaveAndLoader::ReadHeader(const pugi::xml_node& root, TFileHeaderData& out, QString* why, pugi::xml_node* where)
{
    // The texts are marked with QT_TRANSLATE_NOOP where they are passed in, so the translation
    // tools find them, and are translated here once one is needed.
    const auto refuse = [&](const pugi::xml_node& at, const char* text) {
        if (why)
            *why = QCoreApplication::translate("SaveAndLoader", text);
        if (where)
            *where = at;
        return slerr::HeaderRefused;
    };
    const TDeviceFajlSaveLoadSettings* st = Settings();
    FLoadedFileInfo->InitValues();
    const pugi::xml_node header = root.child("Header");
    if (!header)
        return refuse(root, QT_TRANSLATE_NOOP("SaveAndLoader", "the file has no header (<Header>)."));
    const QString title = ChildText(header, "Title");
    QString version;
    if (st->VersionNumberIncludeOn()) {
        const pugi::xml_node v = header.child("Version");
        if (v) {
            version = XmlString(v.child_value());
            if (version.isEmpty())
                return refuse(v, QT_TRANSLATE_NOOP("SaveAndLoader", "the version of the file (<Version>) is empty."));
        }
    }
    const bool oldVersion = version == QLatin1String("2.0.0.0");
    const QString moduleVersion = ChildText(header, "ModuleVersion");
    if (moduleVersion.isEmpty() && !oldVersion)
        return refuse(header.child("ModuleVersion") ? header.child("ModuleVersion") : header,
                      QT_TRANSLATE_NOOP("SaveAndLoader", "the header gives no format version (<ModuleVersion>), which "
                                                         "every file but one of version 2.0.0.0 gives."));

    QChar dec, list;
    QString dateFormat, timeFormat;
    if (ReadLocalSettingsFromXMLNode(header, dec, list, dateFormat, timeFormat)) {
        out.decimalSeparator = dec;
    } else if (oldVersion) {
        // A file of this version may lack its own formats, so the program's current ones stand in.
        // They replace whatever the failed read may have put into the two format strings.
        out.decimalSeparator = LocalSettings()->DecimalSeparator();
        dateFormat = LocalSettings()->DateFormat();
        timeFormat = LocalSettings()->TimeFormat();
    } else {
        return refuse(header.child("LocalSettings") ? header.child("LocalSettings") : header,
                      QT_TRANSLATE_NOOP("SaveAndLoader", "the header gives no whole <LocalSettings> (the separators "
                                                         "and the date and time forms of the file), which every file "
                                                         "but one of version 2.0.0.0 gives."));
    }
    const TFormatSettings fs = FileFormatSettings(out.decimalSeparator, dateFormat, timeFormat);
    if (const pugi::xml_node c = header.child("Creation")) {
        TDateTime when = 0;
        const QString text = XmlString(c.attribute("Date").value()) + QLatin1Char(' ')
            + XmlString(c.attribute("Time").value());
        // Joined with a blank in the same way as the text above, since WriteHeader stores date and
        // time apart. A text that does not fit is no reason to refuse the file; the creation date
        // just stays 0.
        if (TryStrToDateTimeFmt(text, dateFormat + QLatin1Char(' ') + timeFormat, when, fs))
            FLoadedFileInfo->SetCreateDate(when);
    }
    FLoadedFileInfo->SetTitle(title);
    FLoadedFileInfo->SetVersionNumber(version);
    FLoadedFileInfo->SetModuleVersionNumber(moduleVersion);

    // Done even when the file has no device block, so the device of an earlier load is not taken
    // for this one's.
    PrepareLoadedDeviceInfo();
    const pugi::xml_node dev = header.child("DeviceDatas");
    out.hasDeviceBlock = bool(dev);
    if (dev) {
        TDeviceIdentData* d = FLoadedDeviceInfo;
        int n = 0;
        QString text;
        const pugi::xml_node fact = dev.child("FactoryInfo");
        // Read as an int and checked before the cast, which would wrap: 70000 would turn into
        // 4464. A number out of range is passed over and the ID keeps its cleared value.
        if (fact.attribute("FactoryID") && ReadAttr(fact, "FactoryID", n) && n >= 0 && n <= 0xFFFF)
            d->SetFactoryID(uint16_t(n));
        if (fact.attribute("FactoryName") && ReadAttr(fact, "FactoryName", text))
            d->SetFactoryName(text);
        const pugi::xml_node type = dev.child("TypeInfo");
        if (type.attribute("TypeID") && ReadAttr(type, "TypeID", n) && n >= 0 && n <= 0xFFFF)
            d->SetTypeID(uint16_t(n));
        if (type.attribute("TypeName") && ReadAttr(type, "TypeName", text))
            d->SetTypeName(text);
        // Tested for presence, not for content: an empty element sets an empty text, a missing one
        // leaves the cleared value. The next three fields work alike.
        if (dev.child("SerialNumber"))
            d->SetSerialNumber(ChildText(dev, "SerialNumber"));
        if (dev.child("Tag"))
            d->SetTag(ChildText(dev, "Tag"));
        if (dev.child("Descriptor"))
            d->SetDescriptor(ChildText(dev, "Descriptor"));
        if (dev.child("Messages"))
            d->SetMessages(ChildText(dev, "Messages"));
        TDateTime date = 0;
        if (dev.child("Date") && TryStrToDateTimeFmt(ChildText(dev, "Date"), dateFormat, date, fs))
            d->SetDate(date);
    }
    int count = -1;
    // -1 stands for no usable count, whether it is missing, no number or negative: " 12 " gives 12
    // and "-3" gives -1. CountCheckCode relies on that value.
    out.recordNumber = TryTextToInt(ChildText(header, "Record_Number").trimmed(), count) && count >= 0 ? count : -1;
    const pugi::xml_node crc = header.child("CRC_Checksum");
    // Without a checksum element the value is 0xFFFFFFFF, which matches a register of 0 alone.
    // With the check switched on, a file lacking its checksum therefore ends as a mismatch in
    // nearly every case.
    out.storedCrc = crc ? TCRC32Core::HexToLongword(XmlString(crc.child_value()).trimmed()) : 0xFFFFFFFFu;
    return 0;
}

// Compares the records read, the number the header announced (-1: none) and those taken over. The
// first finding wins: nothing read, nothing taken, wrong checksum, then the counts, so a damaged
// file is reported as such even when its counts differ too. A null head skips the checksum.
int TSaveAndLoader::CountCheckCode(int read, int announced, int taken, const TFileHeaderData* head,
                                  uint32_t crcRegister) const
{
    if (read == 0)
        return announced >= 1 ? slerr::NoItemButAnnounced
                              : (announced == -1 ? slerr::NoItemNoCount : slerr::NoItemNoneAnnounced);
    if (taken == 0)
        return slerr::NothingTaken;
    if (head && Settings()->CRCCheckSumOn() && ~crcRegister != head->storedCrc)
        return slerr::CrcMismatch;
    if (read == announced && announced == taken)
        return 0;
    if (announced == -1)
        return slerr::NoCountInHeader;
    // With 5 read and 4 announced the result is MoreThanAnnounced. Both 4 read of 5 announced and
    // 5 read of which only 3 were taken give FewerThanAnnounced.
    return announced < read ? slerr::MoreThanAnnounced : slerr::FewerThanAnnounced;
}

// ---------------------------------------------------------------- helpers

QString DecodeFileText(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless makes a character cut off at the end count as an error too, instead of being held
    // back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    // One bad byte turns the whole text to Latin-1, where every byte is a character and nothing
    // can fail. A lone 0xE9 before a "t" thus reads as "é". The byte order mark is already gone in
    // both cases.
    if (utf8.hasError())
        return QString::fromLatin1(view);
    return text;
}

namespace {

// Why the XML of a file did not parse, in the program's words; atEnd: the fault
// stands where the file ends.
QString XmlFaultWhy(const TXmlParseFault& f, bool atEnd)
{
    const auto tr = [](const char* s) { return QCoreApplication::translate("SaveAndLoader", s); };
    // Comes before the status, so the user learns about the declaration and not about some syntax
    // error that followed from it.
    if (f.Doctype)
        return tr("the file holds a document type declaration (DOCTYPE), which no file of the program has; it is not read.");
    // These two are settled ahead of the general end test: a file without elements has no place to
    // point at, and a wrong end tag means a cut file only when it is found at the very end.
    switch (f.Status) {
    case pugi::status_no_document_element: return tr("the file holds no XML element.");
    case pugi::status_end_element_mismatch:
        return atEnd ? tr("the file ends before its elements are closed: it looks cut off.")
                     : tr("an end tag here does not close the element that is open.");
    default: break;
    }
    if (atEnd)
        return tr("the file ends in the middle of an element: it looks cut off.");
    switch (f.Status) {
    case pugi::status_bad_start_element: return tr("a start tag here cannot be read.");
    case pugi::status_bad_attribute: return tr("an attribute here cannot be read.");
    case pugi::status_bad_end_element: return tr("an end tag here cannot be read.");
    default: return tr("the XML cannot be read here.");
    }
}

} // namespace

// Parses the bytes as they are when they are valid UTF-8 or declare another encoding, and
// otherwise as Latin-1 text. On success why and line are left untouched; on failure line gets 0 if
// the place is not known.
bool ParseXmlFileBytes(pugi::xml_document& doc, const QByteArray& bytes, QString* why, int* line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(bytes);
    // The declaration is looked for in the first 200 bytes. A file that declares UTF-8 but holds
    // bytes that are not falls to Latin-1, since its declaration cannot be right.
    const bool declaredOther = bytes.left(200).contains("encoding=") && !bytes.left(200).toLower().contains("utf-8");
    TXmlParseFault fault;
    const bool asIs = !utf8.hasError() || declaredOther;
    const QString latin1 = asIs ? QString() : QString::fromLatin1(bytes);
    if (asIs ? ParseXml(doc, bytes, nullptr, &fault) : ParseXmlText(doc, latin1, nullptr, &fault))
        return true;
    // The offset is into the bytes parsed: the Latin-1 text was parsed as UTF-8.
    const QByteArray parsed = asIs ? bytes : latin1.toUtf8();
    // Blanks after the last element do not count as content. In "<a><b>\n" end is 6, so a fault at
    // offset 5, the last ">", is seen as standing at the end of the file.
    qsizetype end = parsed.size();
    while (end > 0 && QChar::isSpace(uchar(parsed[end - 1])))
        --end;
    // pugixml names the last byte of a file that stops inside an element.
    if (why)
        *why = XmlFaultWhy(fault, fault.Offset >= end - 1);
    if (line)
        *line = fault.Offset < 0 ? 0 : int(parsed.left(std::min(fault.Offset, end)).count('\n')) + 1;
    return false;
}

bool HoldsLoneCr(QByteArrayView line)
{
    // The CR of a CR LF is no part of the line's bytes.
    return line.contains('\r');
}

QString LoneCrWhy()
{
    return QCoreApplication::translate("SaveAndLoader",
                                       "the line holds a carriage return (CR) without a line feed: the file's lines "
                                       "end with a CR alone, as no file of this form does (CR LF or LF).");
}

namespace {

// Nothing but `mark` (and blanks).
bool OnlyMarks(QByteArrayView line, char mark)
{
    // A line that is empty or all blanks has to give false, so finding no other character is not
    // enough; the mark must have been seen at least once.
    bool found = false;
    for (const char c : line) {
        if (c == mark)
            found = true;
        else if (c != ' ' && c != '\t')
            return false;
    }
    return found;
}

} // namespace

// Meant for a row its reader has already failed to read: it finds the code and the best reason.
// Causes visible in the bytes go before readersWhy, which would only describe their effect. The
// caller sets whole to keep a missing line end from being taken as a cut.
int TextRowRefusal(const TTextLines::TLine& line, const QString& readersWhy, QString& why, bool whole)
{
    if (HoldsLoneCr(line.Bytes)) {
        why = LoneCrWhy();
        return slerr::BadRow;
    }
    if (OnlyMarks(line.Bytes, '\0')) {
        why = QCoreApplication::translate("SaveAndLoader",
                                          "the line holds nothing but NUL bytes, as a file whose write was cut short "
                                          "may end.");
        return slerr::CutOffRow;
    }
    if (OnlyMarks(line.Bytes, '\x1A')) {
        why = QCoreApplication::translate("SaveAndLoader",
                                          "the line holds nothing but ^Z (0x1A), the end-of-file mark some older "
                                          "programs put after the last row; remove it.");
        return slerr::BadRow;
    }
    if (!line.Ended && !whole) {
        why = TTextLines::CutOffWhy();
        return slerr::CutOffRow;
    }
    why = readersWhy;
    return slerr::BadRow;
}

QString EmptyFileWhy()
{
    return QCoreApplication::translate("SaveAndLoader", "the file is empty.");
}

QString UnendedLastLineNote(const TTextLines::TLine& line, const QString& taken)
{
    const QString how = line.Ended
        ? QCoreApplication::translate("SaveAndLoader", "the last line ends in a carriage return (CR) without its line feed (LF)")
        : QCoreApplication::translate("SaveAndLoader", "the last line has no line end");
    // Both texts go in with one call of arg, so a "%1" inside the taken row is not mistaken for a
    // place to fill. CutInNumberWhy does the same with its number.
    return QCoreApplication::translate("SaveAndLoader",
                                       "%1, as no file the program saves ends; it was taken as it stands: %2. "
                                       "Check that the file was not cut off there.")
        .arg(how, taken);
}

QString CutInNumberWhy(const QString& number, int decimals)
{
    // A negative count means the number has no decimals, and 1 gets its own wording for the
    // singular: -1, 1 and 3 give "no decimals", "1 decimal" and "3 decimals".
    const auto form = [](int d) {
        if (d < 0)
            return QCoreApplication::translate("SaveAndLoader", "no decimals");
        if (d == 1)
            return QCoreApplication::translate("SaveAndLoader", "1 decimal");
        return QCoreApplication::translate("SaveAndLoader", "%1 decimals").arg(d);
    };
    return QCoreApplication::translate("SaveAndLoader",
                                       "the line has no line end, and \"%1\" is written with %2 where every row "
                                       "before it gives %3: the file looks cut off in the middle of that number.")
        .arg(LineExcerpt(number), form(TColumnNumberForm::DecimalsOf(number)), form(decimals));
}

bool FitsSingle(double value)
{
    // Tests the range, not the precision: 1e38 passes, 1e39 does not, nor do infinities and NaN. A
    // value too small for a float passes as well and may become 0 when it is stored.
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

QString FileFloatText(double value, QChar decimalSeparator)
{
    return StoredFloatToStr(value, decimalSeparator);
}

QString FileFixed2Text(double value, QChar decimalSeparator)
{
    // QString::number writes a point and no thousands marks whatever the locale, so the one
    // replacement below is enough: 1234.5 with a comma gives "1234,50". A small negative such as
    // -0.004 rounds to "-0.00" and loses its sign.
    QString t = QString::number(value, 'f', 2);
    if (t == QLatin1String("-0.00"))
        t.remove(0, 1);
    return t.replace(QLatin1Char('.'), decimalSeparator);
}
