/*
 * Writes the selected parameters of a device's holder as XML, CSV or text, and reads such files
 * back. The writers walk the device's holder and take the items IsSelected passes. The readers
 * first check the header, then call StartLoadedItems, which resets the shared load state, and add
 * rows to the temporary holder through AddLoaded. From there a load ends in FinishRead, which
 * either reports the fault and empties the temporary holder or lets HandOver apply its items to
 * the device's parameters. No reader may call AddLoaded before StartLoadedItems, because the
 * repeat check depends on what that clears.
 */
#include "files/ParameterSaveAndLoader.h"

#include "core/CRC32Generator.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"
#include "core/HARTDeviceCodes.h"
#include "files/VMTFileForms.h"
#include "hart/HARTGenericUnits.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>
#include <bit>
#include <cmath>

namespace {

// New files get this root. ReadXml and SniffForm also accept the name below it, so both must stay
// for files that carry the other root to load.
const char kParamFileRoot[] = "Parameter_Settings_File";
const char kOldParamFileRoot[] = "Tarvo_Parameter_Settings_File";
const QString kModuleVersion = QStringLiteral("2.0.0.0");
// These titles are part of the file format: ReadCsv compares the whole first line with them, and
// SniffForm knows a CSV file by this first one. A changed wording makes existing files unreadable.
const QString kCsvCol1 = QStringLiteral("Parameter Identification Number");
const QString kCsvCol2 = QStringLiteral("Parameter Type");
const QString kCsvCol3 = QStringLiteral("Parameter Value");
const QString kCrLf = QStringLiteral("\r\n");

// Shifting out the low byte first keeps the checksum independent of the machine's byte order:
// 0x00000102 is folded as 02, 01, 00, 00.
uint32_t FoldLE32(uint32_t value, uint32_t reg)
{
    for (int i = 0; i < 4; ++i)
        reg = TCRC32Core::ReCountCRC(uint8_t(value >> (8 * i)), reg);
    return reg;
}

// Parameter number and its value as a single, both little-endian.
uint32_t FoldParameter(const TParameterItem* it, uint32_t reg)
{
    // An item still without a number (-1) leaves the checksum as it was.
    if (it->ParameterNumberID() == -1)
        return reg;
    reg = FoldLE32(uint32_t(it->ParameterNumberID()), reg);
    // The bits of the stored float are folded, not its text, so the way a number is written does
    // not matter: 1.0 is 0x3F800000 and goes in as 00, 00, 80, 3F. Name, type and unit do not
    // enter the sum.
    return FoldLE32(std::bit_cast<uint32_t>(it->Value()), reg);
}

// At least two digits, padded with a zero: 7 gives "P07", 123 gives "P123". The readers parse the
// digits after the "P" as a number, so the padding carries no meaning.
QString PNumber(int number)
{
    return QStringLiteral("P%1").arg(number, 2, 10, QLatin1Char('0'));
}

// A text value never breaks the line structure of the text forms.
QString OneLine(QString text)
{
    // Each CR and each LF becomes one space, so a CR LF pair leaves two and the length of the text
    // stays the same.
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString TrParameterSaveAndLoader(const char* s)
{
    return QCoreApplication::translate("ParameterSaveAndLoader", s);
}

void SetIfPresent(pugi::xml_node n, const char* name, const QString& value)
{
    WriteAttr(n, name, value);
}

// A value no parameter can hold refuses the file, naming the value and the limit.
QString ValueBeyondWhy(int number, const QString& text)
{
    // The number is quoted as the file wrote it, while the limit is shown with the system's
    // decimal separator, since the message is for the user and not for a file.
    return TrParameterSaveAndLoader("the value \"%1\" of parameter %2 is beyond what a parameter holds: its size "
                                    "must stay below %3.")
        .arg(LineExcerpt(text.trimmed()))
        .arg(number)
        .arg(StoredFloatToStr(TParameterItem::kValueMagnitudeLimit, SystemDecimalSeparator()));
}

// The text is kept for numbers as well, because TakeUnendedRow judges how a number was written.
// The value is filled for the numeric types alone and stays 0 for a text.
struct TCsvParameterRow {
    int number = -1;
    TFlatParamValueType type = t_pvalue_single;
    double value = 0;
    QString text;
};

// A row of the CSV form: "P" and the number, the type ordinal, the value
// (running to the end of the line). 0, or the code and why the row is damaged.
int ParseCsvParameterRow(const QString& l, QChar L, TCsvParameterRow& row, QString& why)
{
    // Only the first two separators divide the row. A separator further on belongs to the value.
    const qsizetype s1 = l.indexOf(L);
    const qsizetype s2 = s1 < 0 ? -1 : l.indexOf(L, s1 + 1);
    if (s2 < 0) {
        why = TrParameterSaveAndLoader("\"%1\" is no row of a parameter number, a type and a value.").arg(LineExcerpt(l));
        return slerr::BadRow;
    }
    const QString pField = l.left(s1).trimmed();
    const qsizetype p = pField.indexOf(QLatin1Char('P'));
    // Whatever precedes the "P" in the field is ignored: "P07" leaves "07", which is 7. Negative
    // numbers are refused, as -1 stands for "no parameter" elsewhere in this file.
    if (p < 0 || !TryTextToInt(pField.mid(p + 1), row.number) || row.number < 0) {
        why = TrParameterSaveAndLoader("\"%1\" names no parameter (\"P\" and its number).").arg(LineExcerpt(pField));
        return slerr::BadRow;
    }
    const QString typeText = l.mid(s1 + 1, s2 - s1 - 1).trimmed();
    int type = -1;
    // The range check has to come before the cast below, so that only a declared value type
    // reaches the switch and array index that use it later.
    if (!TryTextToInt(typeText, type) || type < t_pvalue_single || type > t_pvalue_string) {
        why = TrParameterSaveAndLoader("the type \"%1\" of parameter %2 is none of 0 to 3.")
                  .arg(LineExcerpt(typeText))
                  .arg(row.number);
        return slerr::BadRow;
    }
    row.type = TFlatParamValueType(type);
    // With ";" as separator, "P07;3;a;b" gives the text "a;b". It is not trimmed, so the blanks of
    // a text parameter survive.
    row.text = l.mid(s2 + 1);
    if (row.text.isEmpty()) {
        why = TrParameterSaveAndLoader("parameter %1 has no value.").arg(row.number);
        return slerr::BadRow;
    }
    // A text type is complete here. The conversion and the size limit below concern numbers only.
    if (!IsNumericType(row.type))
        return 0;
    // Tested ahead of the conversion so that a number such as "12," is refused with its own
    // reason, whatever the conversion would make of it.
    if (EndsInDecimalMark(row.text)) {
        why = TrParameterSaveAndLoader("parameter %1 takes a number: %2").arg(row.number).arg(EndsInDecimalMarkWhy(row.text));
        return slerr::BadRow;
    }
    if (!TryFileTextToFloat(row.text, row.value)) {
        why = TrParameterSaveAndLoader("parameter %1 takes a number, the line gives \"%2\".")
                  .arg(row.number)
                  .arg(LineExcerpt(row.text));
        return slerr::BadRow;
    }
    // This has its own code, apart from BadRow: the row is well formed and only its value is too
    // large. ReadCsv treats the two codes differently.
    if (!TParameterItem::ValueFits(row.value)) {
        why = ValueBeyondWhy(row.number, row.text);
        return slerr::ValueOutOfRange;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- settings

TParamSaveLoadSettingsClass::TParamSaveLoadSettingsClass(QObject* owner)
    : TDeviceFajlSaveLoadSettings(owner)
{
    SetTitle(QStringLiteral("TARVO - parameter list"));
    // The extension comes from the Forms() table, giving ".par", so the two cannot drift apart.
    // The row is dereferenced untested: ff_SysDef has to stay in the table.
    SetDefaultFileExt(QLatin1Char('.') + QLatin1String(FileFormRowOf(TParameterSaveAndLoader::Forms(), ff_SysDef)->Extension));
}

// The base class copies its part first and can refuse the whole assignment. The two fields of this
// class are copied only when the target has them; a target of another settings class still counts
// as assigned.
bool TParamSaveLoadSettingsClass::AssignTo(TPersistent* dest) const
{
    if (!TDeviceFajlSaveLoadSettings::AssignTo(dest))
        return false;
    if (auto* d = dynamic_cast<TParamSaveLoadSettingsClass*>(dest)) {
        d->FSavedLoadSelect = FSavedLoadSelect;
        d->FSavedParamSortedGrouptSettings = FSavedParamSortedGrouptSettings;
    }
    return true;
}

// ---------------------------------------------------------------- saver

TParameterSaveAndLoader::TParameterSaveAndLoader(QObject* owner)
    : TSaveAndLoader(owner)
    , FParamSaveLoadSettingsClass(new TParamSaveLoadSettingsClass(this))
{
    // Passing null lets the setter's factory provide a holder. The readers use
    // TemporaryParameterHolder() without a null test, so one has to exist from construction on.
    SetTemporaryParameterHolder(nullptr);
}

TParameterSaveAndLoader::~TParameterSaveAndLoader() = default;

void TParameterSaveAndLoader::SetTemporaryParameterHolder(TParameterHolder* value)
{
    FTempParameterHolder.Set(value, [this] { return new TParameterHolder(this); });
}

// The contents are copied into the object made in the constructor and the caller's pointer is not
// kept. Null and the own object are ignored, so the settings pointer stays the same throughout.
void TParameterSaveAndLoader::SetSaveAndLoadSettings(const TParamSaveLoadSettingsClass* value)
{
    if (value && value != FParamSaveLoadSettingsClass)
        FParamSaveLoadSettingsClass->Assign(value);
}

// CountSelection and the three writers share this one filter. The count written in a header
// therefore agrees with the rows after it, as long as neither settings nor items change between
// counting and writing.
bool TParameterSaveAndLoader::IsSelected(const TParameterItem* it) const
{
    if (!it || !it->Used())
        return false;
    switch (FParamSaveLoadSettingsClass->SavedModeSettings()) {
    case SL_All_param: return true;
    case SL_All_NotReadOnly_param: return !it->ReadOnlyParameter();
    case SL_Checked_param: return it->Checked();
    case SL_Changed_param: return it->ValueChanged();
    case SL_DownloadUploadSelected_param: return it->CheckedForDownloadUpload();
    // The setting is a mask with one bit for each group, so several groups can be chosen at once.
    case SL_SortedParamByGroupType_param:
        return FParamSaveLoadSettingsClass->SortedParamByGroupSettings() & ParamGroupBit(it->ParamGroup());
    }
    return false;
}

// Returns a count of at least 1 or an slerr code. A missing holder, an empty one and a selection
// that matches nothing each give a different code, so the caller can tell the user which it was.
int TParameterSaveAndLoader::CountSelection() const
{
    if (!FMentendoParametersHolder)
        return slerr::NoHolder;
    const TParameterItems* items = FMentendoParametersHolder->Parameters();
    if (items->Count() == 0)
        return slerr::HolderEmpty;
    int n = 0;
    for (int i = 0; i < items->Count(); ++i)
        n += IsSelected(items->GetItem(i)) ? 1 : 0;
    return n > 0 ? n : slerr::NothingSelected;
}

// The CSV and text writers ask for fixed2, the XML writer does not. The flag affects only
// t_pvalue_single.
QString TParameterSaveAndLoader::ValueText(const TParameterItem* it, bool fixed2) const
{
    const QChar dec = LocalSettings()->DecimalSeparator();
    switch (it->ValueType()) {
    case t_pvalue_single: return fixed2 ? FileFixed2Text(it->Value(), dec) : FileFloatText(it->Value(), dec);
    // Cut towards zero, the same way AddLoaded treats an integer on reading: 2.9 is written as 2
    // and -2.9 as -2.
    case t_pvalue_integer: return QString::number(qint64(std::trunc(double(it->Value()))));
    default: return OneLine(it->ValueInStr());
    }
}

TFileFormTable TParameterSaveAndLoader::Forms()
{
    using S = TParameterSaveAndLoader;
    // One row ties a form to its extension, title, writer, file type and reader, so a new form is
    // added here. The rows are static and outlive the call that returns the table.
    static constexpr TFileFormRow forms[] = {
        { ff_SysDef, "par", QT_TRANSLATE_NOOP("ParameterFileTexts", "Parameters list file"), FormWriter<&S::WriteOwnXml>,
          sft_SysDefFile, FormReader<&S::ReadOwnXml> },
        { ff_Text, "txt", QT_TRANSLATE_NOOP("ParameterFileTexts", "Parameters text list file"), FormWriter<&S::WriteText>,
          sft_TEXTFile, FormReader<&S::ReadText> },
        { ff_Csv, "csv", QT_TRANSLATE_NOOP("ParameterFileTexts", "*.csv file"), FormWriter<&S::WriteCsv>, sft_CSVFile,
          FormReader<&S::ReadCsv> },
        { ff_Xml, "xml", nullptr, FormWriter<&S::WritePlainXml>, sft_XMLFile, FormReader<&S::ReadPlainXml> },
    };
    return forms;
}

// Expects a holder to be present, as it is dereferenced at once; CountSelection is the method that
// reports a missing one. The count given as selected goes into the header before any item is
// written.
int TParameterSaveAndLoader::WriteXml(bool ownForm, QByteArray& bytes, int selected)
{
    const TParameterItems* items = FMentendoParametersHolder->Parameters();
    const TFieldTypes extra = FParamSaveLoadSettingsClass->SaveExtraFields();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kParamFileRoot);
    // The checksum's node is kept because its value is known only after the last item, although it
    // stands in the header ahead of the items.
    pugi::xml_node crcNode = WriteHeader(root, kModuleVersion, ownForm, true, selected);
    pugi::xml_node data = root.append_child("Parameters_Data");
    uint32_t reg = TCRC32Core::kPreset;
    int written = 0;
    // Progress is measured against all items of the holder, selected or not, so that it reaches
    // its end even when few are written.
    SaveProgress(items->Count(), 0);
    for (int i = 0; i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        if (IsSelected(it)) {
            pugi::xml_node n = data.append_child("Item");
            WriteAttr(n, "ID", it->ParameterNumberID());
            // Name, description, unit and unit code are written only when their bit is set in the
            // settings. ID, Type and Value are written for each item, since ReadXml takes no item
            // without them.
            if (extra & FieldTypeBit(ftParameterNames))
                SetIfPresent(n, "Name", it->Name());
            if (extra & FieldTypeBit(ftParameterDescriptor))
                SetIfPresent(n, "Description", it->Description());
            WriteAttr(n, "Type", int(it->ValueType()));
            WriteAttr(n, "Value", ValueText(it, false));
            if (extra & FieldTypeBit(ftParameterUnit))
                SetIfPresent(n, "Unit", it->ValueUnitDim());
            if (extra & FieldTypeBit(ftParameterUnitCode))
                WriteAttr(n, "UnitCode", int(it->ValueUnitDimCode()));
            // Folded in the order of writing. ReadXml folds in the order of the file, and the same
            // items in another order would give another sum.
            reg = FoldParameter(it, reg);
            ++written;
        }
        SaveProgress(items->Count(), i + 1);
    }
    if (FParamSaveLoadSettingsClass->CRCCheckSumOn())
        SetHeaderCrc(crcNode, reg);
    // Has to follow SetHeaderCrc, otherwise the bytes would lack the checksum.
    bytes = XmlToBytes(doc);
    return written;
}

// The selection count goes unused: this form has no field for it, so ReadCsv has no announced
// number to compare its rows with.
int TParameterSaveAndLoader::WriteCsv(QByteArray& bytes, int)
{
    const TParameterItems* items = FMentendoParametersHolder->Parameters();
    // The same separator goes into the title line and the rows. ReadCsv finds it right after the
    // first title and does not consult the settings.
    const QChar L = LocalSettings()->ListItemSeparator();
    QString out = kCsvCol1 + L + kCsvCol2 + L + kCsvCol3 + kCrLf;
    int written = 0;
    SaveProgress(items->Count(), 0);
    for (int i = 0; i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        if (IsSelected(it)) {
            // With ";" as separator, an integer parameter 7 of value 12 becomes "P07;1;12".
            out += PNumber(it->ParameterNumberID()) + L + QString::number(int(it->ValueType())) + L
                + ValueText(it, true) + kCrLf;
            ++written;
        }
        SaveProgress(items->Count(), i + 1);
    }
    bytes = out.toUtf8();
    return written;
}

int TParameterSaveAndLoader::WriteText(QByteArray& bytes, int selected)
{
    const TParameterItems* items = FMentendoParametersHolder->Parameters();
    const TDeviceIdentData* d = DeviceInfo();
    // Without device data the type number is 0 and the other fields are empty, but their lines are
    // still written.
    QString out = QStringLiteral("[TypeID=%1]").arg(d ? d->TypeID() : 0) + kCrLf;
    out += QStringLiteral("TAG=") + OneLine(d ? d->Tag() : QString()) + kCrLf;
    out += QStringLiteral("DESCRIPTOR=") + OneLine(d ? d->Descriptor() : QString()) + kCrLf;
    out += QStringLiteral("MESSAGE=") + OneLine(d ? d->Messages() : QString()) + kCrLf;
    // The count is fixed before the rows are written. ReadText compares it with the rows it finds.
    out += QStringLiteral("RECORD_NUMBER=%1").arg(selected) + kCrLf;
    int written = 0;
    SaveProgress(items->Count(), 0);
    for (int i = 0; i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        if (IsSelected(it)) {
            out += PNumber(it->ParameterNumberID()) + QStringLiteral("_VALUE=") + ValueText(it, true) + kCrLf;
            ++written;
        }
        SaveProgress(items->Count(), i + 1);
    }
    bytes = out.toUtf8();
    return written;
}

// ---------------------------------------------------------------- readers

TFileForm TParameterSaveAndLoader::SniffForm(const QString& head)
{
    // Both XML forms have the same root, so the device block decides: with "DeviceDatas" in the
    // head it is the own form, otherwise plain XML.
    if (head.contains(QLatin1String(kParamFileRoot)) || head.contains(QLatin1String(kOldParamFileRoot)))
        return head.contains(QLatin1String("DeviceDatas")) ? ff_SysDef : ff_Xml;
    if (head.contains(kCsvCol1))
        return ff_Csv;
    // The text form has no title of its own. Brackets could stand in many files, hence the demand
    // for "TAG=" beside them and the place of this test after the more telling marks.
    if (head.contains(QLatin1Char('[')) && head.contains(QLatin1Char(']')) && head.contains(QLatin1String("TAG=")))
        return ff_Text;
    return ff_None;
}

int TParameterSaveAndLoader::ReadFile(const QString& fileName, const QByteArray& bytes)
{
    FLoadRemarks.clear();
    // The name is asked first and the contents only when the name tells no form. A file with a
    // known extension is thus read as that form even if it holds another.
    TFileForm form = FileFormByName(fileName);
    if (form == ff_None)
        form = SniffForm(SniffText(bytes));
    return ReadForm(form, bytes);
}

// Gives an empty text for a code outside 0 to 255 as well as for one that neither table knows, so
// callers can test for empty alone.
QString TParameterSaveAndLoader::UnitTextOfCode(int code)
{
    // Looked up once: a file of many rows asks for each row's unit.
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int c = 0; c <= 255; ++c) {
            const QString engine = GetHARTUnitCodeStr(c);
            // The HART table has the first word. The VMT file table only fills the codes for which
            // that one has no text.
            t[size_t(c)] = engine.isEmpty() ? VMTFileUnitTextOfCode(c) : engine;
        }
        return t;
    }();
    return code >= 0 && code <= 255 ? texts[size_t(code)] : QString();
}

// Returns one of three outcomes. On ur_Taken the item has its unit, or keeps the empty one if the
// file gives none. On ur_RowRefused the item stays in the holder without a unit and its number
// goes into FUnitRefusals. On ur_FileRefused the caller must end the whole load.
TParameterSaveAndLoader::TUnitRead TParameterSaveAndLoader::ReadItemUnit(const pugi::xml_node& node,
                                                                         TParameterItem* item, QString& why)
{
    const pugi::xml_attribute codeAttr = node.attribute("UnitCode");
    const pugi::xml_attribute textAttr = node.attribute("Unit");
    // Most files give no unit: the item keeps none (AddLoaded).
    if (!codeAttr && !textAttr)
        return ur_Taken;
    int code = 0;
    // A blank UnitCode counts as no code and leaves code at 0. Anything else has to be a whole
    // number that fits the single byte of unit.code.
    if (codeAttr && !XmlString(codeAttr.value()).trimmed().isEmpty()
        && (!TryTextToInt(XmlString(codeAttr.value()), code) || code < 0 || code > 255)) {
        why = TrParameterSaveAndLoader("parameter %1: %2 is no unit code (0 to 255).")
                  .arg(item->ParameterNumberID())
                  .arg(QuotedXmlAttribute(node, "UnitCode"));
        return ur_FileRefused;
    }
    const QString text = XmlString(textAttr.value());
    TVMTFileUnit unit;
    // A maker's own code (the user unit 249) has the device's text, which no
    // table of the program holds: its code alone says the unit.
    const bool devicesOwn = code >= 240 && UnitTextOfCode(code).isEmpty() && VMTFileUnitOfText(text).code == 0;
    // The file's text is dropped in this case: if neither table knows 249 nor the text beside it,
    // the item gets code 249 and an empty unit text.
    if (devicesOwn) {
        unit.code = uint8_t(code);
    } else {
        const int number = item->ParameterNumberID();
        const TVMTXmlItemCheck c = ReadXmlFileUnit(node, "Unit", "UnitCode", unit, [number] {
            return TrParameterSaveAndLoader("the unit of parameter %1 cannot be told.").arg(number);
        });
        if (c.code != 0) {
            // Only a unit text that cannot be told is forgiven for its row. Every other fault of
            // the unit refuses the file.
            why = c.why;
            if (!c.untoldText)
                return ur_FileRefused;
            // The other rows do not depend on it: this one alone is refused, saying why.
            FUnitRefusals.insert(number, why);
            return ur_RowRefused;
        }
        // A text the program cannot take beside a code it knows: the code says the unit.
        if (c.textNotTaken)
            FLoadRemarks << QStringLiteral("%1: ").arg(PNumber(number))
                    + UnitTextNotTakenNote(text, unit.code, UnitTextOfCode(unit.code));
    }
    item->SetValueUnitDimCode(unit.code);
    // The text is taken from the program's table, not from the file, so equal codes show equal
    // texts whatever spelling the file used.
    item->SetValueUnitDim(UnitTextOfCode(unit.code));
    return ur_Taken;
}

// Returns the new item, or null when the number was given before or the value cannot be held;
// callers see the second case as taken falling behind the rows read. The place in where is a line
// number for CSV and text but a byte offset for XML, and FinishRead converts it.
TParameterItem* TParameterSaveAndLoader::AddLoaded(int number, TParamItemBesorolasType group, uint16_t security,
                                                   TFlatParamValueType type, double value, const QString& text,
                                                   int where)
{
    // A file that names a parameter twice is refused whole: which value would it mean?
    if (const auto seen = FLoadedNumbers.constFind(number); seen != FLoadedNumbers.cend()) {
        // Only the first repeat is kept for the message: with the numbers 5, 7, 5, 7 the report
        // names 5. Reading goes on meanwhile, and FinishRead turns the flag into the refusal.
        if (!FRepeatedNumber) {
            FRepeatedNo = number;
            FRepeatedWhere = where;
            FRepeatedFirstWhere = *seen;
        }
        FRepeatedNumber = true;
        return nullptr;
    }
    // Noted before the value is tried, so a number whose value is refused below still counts as
    // given.
    FLoadedNumbers.insert(number, where);
    TParameterItems* items = TemporaryParameterHolder()->Parameters();
    TParameterItem* it = items->AddUsed();
    it->SetParameterNumberID(number);
    it->SetParamGroup(group);
    it->SetSecurityLevel(security);
    // CSV and text rows carry no unit. For XML, ReadItemUnit fills it in after this method
    // returns.
    it->SetValueUnitDim(QString());
    it->SetValueUnitDimCode(0);
    it->SetValueType(type);
    bool ok = true;
    if (type == t_pvalue_single)
        ok = it->SetValue(float(value));
    else if (type == t_pvalue_integer) {
        // An integer parameter takes the whole part, and the user is told when something was cut:
        // 3.7 is stored as 3 with a remark, 3.0 as 3 without one.
        ok = it->SetValue(float(std::trunc(value)));
        if (ok && value != std::trunc(value))
            SayCutToWhole(number, value);
    }
    else
        it->SetValueInStr(text);
    if (!ok) {
        // A value the table cannot hold is not taken as 0.
        items->Delete(items->Count() - 1);
        return nullptr;
    }
    it->ValueChangeOK();
    return it;
}

// The steps run from the outside in: parse, root, header, device block, device check, data
// element. Nothing here touches the temporary holder before StartLoadedItems. Once that has
// returned true, each way out goes through FinishRead, which drops the shared state again.
int TParameterSaveAndLoader::ReadXml(const QByteArray& bytes, bool ownForm)
{
    pugi::xml_document doc;
    QString refusal;
    int line = 0;
    if (!ParseXmlFileBytes(doc, bytes, &refusal, &line)) {
        ReportLoadError(slerr::ReadFailed, line, refusal);
        LoadCompleted(0);
        return 0;
    }
    const pugi::xml_node root = FindRoot(doc, kParamFileRoot, kOldParamFileRoot);
    if (!root) {
        ReportNoRoot(doc, bytes, kParamFileRoot);
        LoadCompleted(0);
        return 0;
    }
    TFileHeaderData head;
    pugi::xml_node refusedAt;
    if (const int code = ReadHeader(root, head, &refusal, &refusedAt)) {
        ReportHeaderRefusal(code, root, refusedAt, bytes, refusal);
        return 0;
    }
    // Only the own form must name its device. Plain XML is accepted without the block.
    if (ownForm && !head.hasDeviceBlock) {
        ReportHeaderRefusal(slerr::HeaderRefused, root, root.child("Header"), bytes, NoDeviceBlockWhy());
        LoadCompleted(0);
        return 0;
    }
    // Raised ahead of the device check, so a listener gets the file's device data even when the
    // load is then refused as a mismatch.
    if (OnLoadedDeviceInfo)
        OnLoadedDeviceInfo(this, LoadedDeviceInfo());
    if (!DeviceCheckPasses()) {
        ReportLoadError(slerr::DeviceMismatch);
        LoadCompleted(0);
        return 0;
    }
    const pugi::xml_node data = root.child("Parameters_Data");
    if (!data) {
        ReportNoDataElement(root, bytes, "Parameters_Data", TrParameterSaveAndLoader("the parameters"));
        LoadCompleted(0);
        return 0;
    }
    // Each child counts, including those that turn out to be no parameter, since the limit is
    // checked before any of them is parsed.
    int items = 0;
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling())
        ++items;
    // The list of lines is built by the callback only when the file is refused for its size; a
    // file that fits does not pay for it.
    if (!StartLoadedItems(items, [&] {
            std::vector<TItemLine> lines;
            for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
                TItemLine l { XmlNodeLine(n, bytes), -1, XmlSkippedWhy(n) };
                if (l.why.isEmpty())
                    TryTextToInt(XmlString(n.attribute("ID").value()), l.number);
                lines.push_back(l);
            }
            return lines;
        }))
        return 0;
    // Lines are counted only for a refusal; each item is known by its offset till then.
    FLineOf = [&bytes](int offset) { return int(std::count(bytes.begin(), bytes.begin() + offset, '\n')) + 1; };
    TParameterItems* temp = TemporaryParameterHolder()->Parameters();
    LoadProgress(head.recordNumber, 0);
    int read = 0, taken = 0;
    uint32_t reg = TCRC32Core::kPreset;
    pugi::xml_node skipped;
    // Each way out of the loop below has to call EndUpdate before FinishRead, as the refusals
    // inside it do.
    temp->BeginUpdate();
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
        TParameterValueItem v;
        QString why;
        if (!GetParameterValueItemFromXmlNode(n, v, &why)) {
            // A value that is no number refuses the file: it is never taken as
            // another. Other elements are passed over; the count check decides.
            if (why.isEmpty()) {
                // Only the first element passed over is remembered. It is named if the count check
                // fails; if the count agrees, the file loads without it.
                skipped = skipped ? skipped : n;
                continue;
            }
            temp->EndUpdate();
            return FinishRead(slerr::BadRow, XmlNodeLine(n, bytes), why);
        }
        // Checked before AddLoaded, so that the refusal names this item and its limit rather than
        // showing up later as one parameter too few.
        if (IsNumericType(v.type) && !TParameterItem::ValueFits(v.value)) {
            temp->EndUpdate();
            return FinishRead(slerr::ValueOutOfRange, XmlNodeLine(n, bytes),
                              ValueBeyondWhy(v.number, XmlString(n.attribute("Value").value())));
        }
        // Two counts are kept: read for the items recognised as parameters, taken for those
        // AddLoaded accepted. CountCheckCode needs both.
        ++read;
        const int where = int(std::clamp<ptrdiff_t>(n.offset_debug(), 0, bytes.size()));
        if (TParameterItem* it = AddLoaded(v.number, v.group, v.securityByte, v.type, v.value, v.text, where)) {
            ++taken;
            // The sum is taken from the stored item, after conversion to float and the cut to a
            // whole number. It therefore checks what will be applied, not the file's text.
            reg = FoldParameter(it, reg);
            // A unit no table knows refuses its row alone; any other unit fault, the file.
            if (ReadItemUnit(n, it, why) == ur_FileRefused) {
                temp->EndUpdate();
                return FinishRead(slerr::BadRow, XmlNodeLine(n, bytes), why);
            }
        }
        LoadProgress(head.recordNumber, read);
    }
    temp->EndUpdate();
    const int code = CountCheckCode(read, head.recordNumber, taken, &head, reg);
    if (code == 0)
        return FinishRead(0);
    // Named: the first element passed over, else the header's count.
    const pugi::xml_node count = root.child("Header").child("Record_Number");
    QString why = CountWhy(code, read, head.recordNumber, "Record_Number");
    // Both reasons are joined, cause first: "the element <X> is no parameter; the header announces
    // 5 (Record_Number), the file holds 4 parameters."
    if (skipped) {
        const QString skippedWhy = XmlSkippedWhy(skipped);
        why = (skippedWhy.isEmpty() ? TrParameterSaveAndLoader("the item is no parameter") : skippedWhy)
            + QStringLiteral("; ") + why;
    }
    return FinishRead(code, std::max(1, XmlNodeLine(skipped ? skipped : (count ? count : root), bytes)), why);
}

// An empty answer means the node has the shape of a parameter. The tests go from node type to name
// to attributes to the ID, so each may rely on those before it. The type and value themselves are
// not judged here.
QString TParameterSaveAndLoader::XmlSkippedWhy(const pugi::xml_node& n)
{
    if (n.type() != pugi::node_element)
        return TrParameterSaveAndLoader("the text \"%1\" stands among the parameters")
            .arg(LineExcerpt(XmlString(n.value()).trimmed()));
    if (std::string_view(n.name()) != "Item")
        return TrParameterSaveAndLoader("the element <%1> is no parameter (\"Item\")").arg(XmlString(n.name()));
    for (const char* needed : { "ID", "Type", "Value" })
        if (!n.attribute(needed))
            return TrParameterSaveAndLoader("the item has no \"%1\"").arg(QLatin1String(needed));
    bool whole = false;
    XmlString(n.attribute("ID").value()).trimmed().toInt(&whole);
    if (!whole)
        return TrParameterSaveAndLoader("%1 is not a whole number").arg(QuotedXmlAttribute(n, "ID"));
    return QString();
}

// This form announces no count and holds no checksum. What protects the load is the strict title
// line, the refusal at the first damaged row and the comparison of rows accepted with rows taken.
int TParameterSaveAndLoader::ReadCsv(const QByteArray& bytes)
{
    const TTextLines lines(bytes, kFileRowLineRules);
    if (LinesRefused(lines))
        return 0;
    if (lines.Count() == 0) {
        ReportLoadError(slerr::FileMissing, 0, EmptyFileWhy());
        return 0;
    }
    // The list separator is the one the file was written with.
    const QString first = lines.FirstLines(1).first();
    // The character right after the first title is the separator, so a file written under other
    // regional settings still loads. If the line is too short for one, L is null and the
    // comparison below cannot match.
    const QChar L = first.size() > kCsvCol1.size() ? first.at(kCsvCol1.size()) : QChar();
    if (!TMyLocalSettingsInfo::CheckListItemSeparatorIsOk(L) || first != kCsvCol1 + L + kCsvCol2 + L + kCsvCol3) {
        // A lone CR gets its own reason, because the first line then contains more than a line and
        // calling it a wrong title would mislead.
        ReportLoadError(slerr::BadTextHeader, 1,
                        HoldsLoneCr(lines.begin()->Bytes)
                            ? LoneCrWhy()
                            : TrParameterSaveAndLoader("the line is not the header of a parameter CSV file (\"%1\").")
                                  .arg(kCsvCol1 + QLatin1Char(';') + kCsvCol2 + QLatin1Char(';') + kCsvCol3));
        return 0;
    }
    // One is taken off for the title line. The callback uses the same row parser as the load, so
    // both give the same reason for a damaged row.
    if (!StartLoadedItems(lines.NonBlankCount() - 1, [&] {
            std::vector<TItemLine> items;
            for (const TTextLines::TLine& line : lines) {
                if (line.Number == 1 || TTextLines::IsBlank(line.Bytes))
                    continue;
                TItemLine l { line.Number, -1, QString() };
                TCsvParameterRow row;
                if (ParseCsvParameterRow(lines.Decode(line.Bytes), L, row, l.why) == 0)
                    l.number = row.number;
                items.push_back(l);
            }
            return items;
        }))
        return 0;
    TParameterItems* temp = TemporaryParameterHolder()->Parameters();
    LoadProgress(lines.Count(), 0);
    int accepted = 0, taken = 0, refused = 0, refusedLine = 0, firstNotTaken = 0;
    QString why;
    std::array<TColumnNumberForm, 2> forms; // of the values of types 0 and 1
    temp->BeginUpdate();
    for (const TTextLines::TLine& line : lines) {
        if (line.Number == 1 || TTextLines::IsBlank(line.Bytes))
            continue;
        TCsvParameterRow row;
        // A number that stops at its decimal mark is none; a last row without
        // its line end is taken only whole.
        refused = ParseCsvParameterRow(lines.Decode(line.Bytes), L, row, why);
        if (refused == 0)
            refused = TakeUnendedRow(line, row.number, row.type, row.text, forms, why);
        if (refused != 0) {
            // Only BadRow is passed on to TextRowRefusal; a value out of range or a cut-off row
            // keeps its code. The reason goes in as a copy because why is also where the new one
            // is written.
            if (refused == slerr::BadRow)
                refused = TextRowRefusal(line, QString(why), why);
            refusedLine = line.Number;
            break;
        }
        ++accepted;
        // A CSV row has neither group nor security level, so both get neutral values.
        if (AddLoaded(row.number, pt_NotDefined, 0, row.type, row.value, row.text, line.Number))
            ++taken;
        else if (firstNotTaken == 0)
            firstNotTaken = line.Number;
        LoadProgress(lines.Count(), line.Number - 1);
    }
    temp->EndUpdate();
    if (refused != 0)
        return FinishRead(refused, refusedLine, why);
    if (accepted == 0)
        return FinishRead(slerr::NoItemNoCount, 1, TrParameterSaveAndLoader("no parameter row follows this line."));
    // Of four rows accepted, three taken give FewerThanAnnounced and none gives NothingTaken. A
    // repeated number also ends up here, but FinishRead then puts RepeatedItem in place of the
    // code.
    if (taken != accepted)
        return FinishRead(taken == 0 ? slerr::NothingTaken : slerr::FewerThanAnnounced, firstNotTaken,
                          TrParameterSaveAndLoader("the parameter's value cannot be taken."));
    return FinishRead(0);
}

namespace {

// A parameter line of the text form: "P", its number, "_VALUE", "=" and the
// value. The number (-1 when the line is none) and where the value starts.
int TextParameterNumber(const QString& l, qsizetype& eq)
{
    // In "P07_VALUE=12" the "P" is at 0, "_VALUE" at 3 and "=" at 9: the number is read from the
    // two characters between, and the value starts at 10. The first "=" counts, so a text value
    // may contain more. The position is of use only when the number returned is not -1.
    const qsizetype v = l.indexOf(QLatin1String("_VALUE"));
    const qsizetype p = l.indexOf(QLatin1Char('P'));
    eq = l.indexOf(QLatin1Char('='));
    int number = -1;
    if (v < 0 || p < 0 || p > v || eq < 0 || !TryTextToInt(l.mid(p + 1, v - p - 1), number) || number < 0)
        return -1;
    return number;
}

QString NoTextParameterLineWhy(const QString& l)
{
    // NUL padding shown as such rather than as a row of escapes.
    const QString t = l.trimmed();
    // The test for empty comes first, as an empty line would otherwise pass for one made of NUL
    // bytes only.
    if (!t.isEmpty() && t.count(QChar(u'\0')) == t.size())
        return TrParameterSaveAndLoader("the line holds nothing but NUL bytes, as a file whose write was cut short "
                                        "may end; it is no parameter line.");
    return TrParameterSaveAndLoader("\"%1\" is no parameter line (\"P\", its number, \"_VALUE=\" and the value).")
        .arg(LineExcerpt(l));
}

} // namespace

// The form gives no types, so the device's own parameters help to decide how a value is read. As
// in ReadXml, the header and the device check come first, and the ends after StartLoadedItems go
// through FinishRead.
int TParameterSaveAndLoader::ReadText(const QByteArray& bytes)
{
    const TTextLines lines(bytes, kFileRowLineRules);
    if (LinesRefused(lines))
        return 0;
    if (lines.Count() == 0) {
        ReportLoadError(slerr::FileMissing, 0, EmptyFileWhy());
        return 0;
    }
    const QString headerWhy = TrParameterSaveAndLoader(
        "a parameter text file starts with five header lines: the device type in brackets, \"TAG=\", "
        "\"DESCRIPTOR=\", \"MESSAGE=\" and \"RECORD_NUMBER=\".");
    // Must precede the line count: a file with only CR line ends looks like a single line and
    // would be reported as ending too early.
    if (HoldsLoneCr(lines.begin()->Bytes)) {
        ReportLoadError(slerr::BadTextHeader, 1, LoneCrWhy());
        return 0;
    }
    if (lines.Count() < 5) {
        ReportLoadError(slerr::BadTextHeader, lines.Count(),
                        TrParameterSaveAndLoader("the file ends after %1 lines; %2").arg(lines.Count()).arg(headerWhy));
        return 0;
    }
    // Line 1 and the header keys of lines 2 to 6.
    const QStringList head = lines.FirstLines(6);
    const QString& l1 = head.first();
    const qsizetype open = l1.indexOf(QLatin1Char('['));
    const qsizetype close = l1.indexOf(QLatin1Char(']'));
    const bool brackets = open >= 0 && close > open;
    const QString bracketText = brackets ? l1.mid(open + 1, close - open - 1) : QString();
    QString tag, descriptor, message;
    int announced = -1;
    int countLine = 0;
    bool found = false;
    for (int i = 1; i < head.size(); ++i) {
        const QString& l = head[i];
        // Takes all behind the key up to the end of the line, blanks included. It is called only
        // where the key is known to be in the line.
        auto after = [&](const QString& key) { return l.mid(l.indexOf(key) + key.size()); };
        if (l.contains(QLatin1String("TAG="))) {
            tag = after(QStringLiteral("TAG="));
            found = true;
        } else if (l.contains(QLatin1String("DESCRIPTOR="))) {
            descriptor = after(QStringLiteral("DESCRIPTOR="));
            found = true;
        } else if (l.contains(QLatin1String("MESSAGE="))) {
            message = after(QStringLiteral("MESSAGE="));
            found = true;
        } else if (l.contains(QLatin1String("RECORD_NUMBER="))) {
            int n = -1;
            // A count that is unreadable or negative becomes -1, which stands for "none given" in
            // the count check.
            announced = TryTextToInt(after(QStringLiteral("RECORD_NUMBER=")).trimmed(), n) && n >= 0 ? n : -1;
            found = found || announced >= 0;
            countLine = i + 1;
        }
    }
    // Either sign is enough, the brackets or one usable key, so a header that is only partly
    // intact still loads.
    if (!brackets && !found) {
        ReportLoadError(slerr::BadTextHeader, 1,
                        TrParameterSaveAndLoader("\"%1\" names no device type in brackets, and the lines after it "
                                                 "hold no header key; %2")
                            .arg(LineExcerpt(l1), headerWhy));
        return 0;
    }
    PrepareLoadedDeviceInfo();
    TDeviceIdentData* d = LoadedDeviceInfo();
    // The text header names no manufacturer, so the maker's own code is filled in before the
    // device check looks at these data.
    d->SetFactoryID(hartcodes::kMakerManufacturerCode);
    d->SetFactoryName(GetFactoryStrByID(hartcodes::kMakerManufacturerCode, 0));
    int typeId = 0;
    const qsizetype t = bracketText.indexOf(QLatin1String("TypeID="));
    // The 7 is the length of "TypeID=". "[TypeID=5]" gives 5. A missing number or one beyond 65535
    // becomes 0, so the cast to 16 bits below cannot cut anything off.
    if (t < 0 || !TryTextToInt(bracketText.mid(t + 7).trimmed(), typeId) || typeId < 0 || typeId > 0xFFFF)
        typeId = 0;
    d->SetTypeID(uint16_t(typeId));
    d->SetTypeName(bracketText);
    d->SetTag(tag);
    d->SetDescriptor(descriptor);
    d->SetMessages(message);
    if (OnLoadedDeviceInfo)
        OnLoadedDeviceInfo(this, d);
    if (!DeviceCheckPasses()) {
        ReportLoadError(slerr::DeviceMismatch);
        LoadCompleted(0);
        return 0;
    }
    // Parameter lines are the lines from line 6 on.
    int items = 0;
    // Counts each line with content, parameter or not, because the limit is checked before the
    // lines are parsed.
    for (const TTextLines::TLine& line : lines)
        items += line.Number > 5 && !TTextLines::IsBlank(line.Bytes) ? 1 : 0;
    if (!StartLoadedItems(items, [&] {
            std::vector<TItemLine> found;
            for (const TTextLines::TLine& line : lines) {
                if (line.Number <= 5 || TTextLines::IsBlank(line.Bytes))
                    continue;
                const QString l = lines.Decode(line.Bytes);
                qsizetype eq = 0;
                TItemLine item { line.Number, TextParameterNumber(l, eq), QString() };
                if (item.number < 0)
                    item.why = NoTextParameterLineWhy(l);
                found.push_back(item);
            }
            return found;
        }))
        return 0;
    TParameterItems* temp = TemporaryParameterHolder()->Parameters();
    LoadProgress(announced, 0);
    // Looked up by number for the types. Without a holder there is nothing to look up, and the
    // values alone decide.
    const QHash<int, TParameterItem*> device
        = ParametersByNumber(FMentendoParametersHolder ? FMentendoParametersHolder->Parameters() : nullptr);
    int read = 0, taken = 0, refused = 0, refusedLine = 0, skippedLine = 0;
    QString why, skippedText;
    std::array<TColumnNumberForm, 2> forms; // of the values of types 0 and 1
    temp->BeginUpdate();
    for (const TTextLines::TLine& line : lines) {
        if (line.Number <= 5)
            continue;
        const QString l = lines.Decode(line.Bytes);
        // A last line without its line end is read when it is whole; one
        // that stops before its value, or with a value no number where a
        // number is due, was cut off.
        const bool lastUnended = !line.Ended && !TTextLines::IsBlank(line.Bytes);
        qsizetype eq = 0;
        const int number = TextParameterNumber(l, eq);
        // An unended last line "P07_VALUE=" stops before its value and is treated as cut off. The
        // same line with its line end goes on as a parameter with an empty value.
        if (number < 0 || (lastUnended && eq + 1 == l.size())) {
            // Lines that are no parameter lines are passed over: the count check decides.
            const bool damaged = HoldsLoneCr(line.Bytes) || (!line.Ended && !TTextLines::IsBlank(line.Bytes));
            if (!damaged) {
                // The first such line is kept as the likely cause, to be named should the count
                // not agree. Blank lines are passed over without being noted.
                if (skippedLine == 0 && !TTextLines::IsBlank(line.Bytes)) {
                    skippedLine = line.Number;
                    skippedText = NoTextParameterLineWhy(l);
                }
                continue;
            }
            refused = TextRowRefusal(line, NoTextParameterLineWhy(l), why);
            refusedLine = line.Number;
            break;
        }
        ++read;
        const QString text = l.mid(eq + 1);
        // The form carries no types: a text parameter of the device keeps its text as written.
        const TParameterItem* dev = device.value(number);
        double value = 0;
        TFlatParamValueType type = t_pvalue_single;
        // The device's text type wins over the look of the value, so "12" stays a text there.
        // Otherwise a number becomes a single. Where the device does not know the parameter,
        // another value is a text by length: "abc" becomes t_pvalue_string4, "hello"
        // t_pvalue_string.
        if (dev && !IsNumericType(dev->ValueType()))
            type = dev->ValueType();
        else if (TryFileTextToFloat(text, value))
            type = t_pvalue_single;
        else if (EndsInDecimalMark(text)) {
            // A digit is missing (in a last line without its line end, the line was cut there).
            refused = slerr::BadRow;
            why = TrParameterSaveAndLoader("parameter %1 takes a number: %2").arg(number).arg(EndsInDecimalMarkWhy(text));
        } else if (dev) {
            // A number parameter of the device without a number: never 0, never skipped.
            refused = slerr::BadRow;
            why = TrParameterSaveAndLoader("parameter %1 takes a number, the line gives \"%2\".")
                      .arg(number)
                      .arg(LineExcerpt(text));
        } else
            type = text.size() < 5 ? t_pvalue_string4 : t_pvalue_string;
        // A last line without its line end is taken only whole; a number is
        // written as the device's parameter is (a whole one for an integer).
        if (refused == 0)
            refused = TakeUnendedRow(line, number, dev && IsNumericType(type) ? dev->ValueType() : type, text, forms, why);
        // Testing for single alone is enough, because none of the branches above sets the integer
        // type.
        if (refused == 0 && type == t_pvalue_single && !TParameterItem::ValueFits(value)) {
            refused = slerr::ValueOutOfRange;
            why = ValueBeyondWhy(number, text);
        }
        if (refused == slerr::BadRow)
            refused = TextRowRefusal(line, QString(why), why);
        if (refused != 0) {
            refusedLine = line.Number;
            break;
        }
        if (AddLoaded(number, pt_NotDefined, 0, type, value, text, line.Number))
            ++taken;
        LoadProgress(announced, read);
    }
    temp->EndUpdate();
    if (refused != 0)
        return FinishRead(refused, refusedLine, why);
    // Called without header data and sum: the text form has no checksum, so the announced count is
    // the whole check.
    const int code = CountCheckCode(read, announced, taken);
    if (code == 0)
        return FinishRead(0);
    // Named: the first line passed over, else the header's count (line 5 when it gives none).
    why = CountWhy(code, read, announced, "RECORD_NUMBER");
    // The reason for the skipped line is a full sentence, so the count's reason, which starts in
    // lower case, gets a capital to follow it.
    if (skippedLine > 0)
        why = skippedText + QLatin1Char(' ') + why.left(1).toUpper() + why.mid(1);
    return FinishRead(code, skippedLine > 0 ? skippedLine : (countLine > 0 ? countLine : 5), why);
}

// Called for each row, not just the last: complete rows teach the forms how the file writes its
// numbers, and the last row is measured against them. Returns 0 when the row may be taken, or
// CutOffRow with the reason in why.
int TParameterSaveAndLoader::TakeUnendedRow(const TTextLines::TLine& line, int number, TFlatParamValueType type,
                                            const QString& value, std::array<TColumnNumberForm, 2>& forms,
                                            QString& why)
{
    const bool numeric = IsNumericType(type);
    if (line.EndMissing()) {
        // Cut inside its number, where the file's rows before write their numbers otherwise.
        if (!line.Ended && numeric && !forms[size_t(type)].Fits(value)) {
            why = CutInNumberWhy(value.trimmed(), forms[size_t(type)].Decimals());
            return slerr::CutOffRow;
        }
        // The row is taken, but the user is told that the file ends without a line end. FinishRead
        // drops the remark again if the load fails.
        FLoadRemarks << FileLineText(LoadFileName(), line.Number,
                                     UnendedLastLineNote(line, QStringLiteral("%1 = \"%2\"")
                                                                   .arg(PNumber(number), LineExcerpt(value))));
    }
    // Comes after the check, so that a value is not compared with itself.
    if (numeric)
        forms[size_t(type)].See(value);
    return 0;
}

// Has to run once before the first AddLoaded. When it returns false, the refusal is already
// reported and LoadCompleted called, so the reader only has to return 0.
bool TParameterSaveAndLoader::StartLoadedItems(int items, const std::function<std::vector<TItemLine>()>& itemLines)
{
    TemporaryParameterHolder()->Parameters()->Clear();
    FUnitRefusals.clear();
    FLoadedNumbers.clear();
    // The places of the repeat need no reset: they are read only while this flag is set, and
    // AddLoaded fills them before setting it.
    FRepeatedNumber = false;
    FRepeatedNo = -1;
    // Each parameter may come once, so a file with more items than the device
    // has parameters cannot fit it: refused before any item is built.
    const int most = DeviceParametersUsable() ? FMentendoParametersHolder->Parameters()->Count() : -1;
    // A limit of -1 means that there are no usable device parameters to compare with. With 40
    // parameters, 40 items pass and 41 are refused.
    if (most < 0 || items <= most)
        return true;
    // Named: the first item that gives no parameter or one given before, else the first beyond the device's.
    const QString counts = TrParameterSaveAndLoader("The file holds %1 items, the device has %2 parameters.")
                               .arg(items)
                               .arg(most);
    int line = 0;
    QString why;
    QHash<int, int> seen;
    const std::vector<TItemLine> lines = itemLines ? itemLines() : std::vector<TItemLine>();
    // Stops at the first item at fault, since a line other than 0 ends the loop.
    for (size_t i = 0; i < lines.size() && line == 0; ++i) {
        const TItemLine& it = lines[i];
        if (it.number < 0) {
            line = it.line;
            why = it.why;
        } else if (seen.contains(it.number)) {
            line = it.line;
            why = TrParameterSaveAndLoader("parameter %1 is given again; line %2 gave it first.")
                      .arg(it.number)
                      .arg(seen.value(it.number));
        }
        seen.insert(it.number, it.line);
    }
    // The index counts from 0, so lines[most] is the first item too many: for 40 parameters, the
    // 41st.
    if (line == 0 && lines.size() > size_t(most)) {
        line = lines[size_t(most)].line;
        why = TrParameterSaveAndLoader("this item is one more than the device's parameters.");
    }
    if (line > 0)
        ReportLoadError(slerr::TooManyItems, line, why + QLatin1Char(' ') + counts);
    else
        ReportLoadRefusal(slerr::TooManyItems, FileNameText(counts));
    LoadCompleted(0);
    return false;
}

// Names the marks by which SniffForm knows a file; a change there needs one here.
QString TParameterSaveAndLoader::KnownFormsText() const
{
    return TrParameterSaveAndLoader("A parameter file is XML with the root <Parameter_Settings_File>, CSV headed "
                                    "\"Parameter Identification Number;Parameter Type;Parameter Value\", or the "
                                    "text form, which starts with the device type in brackets and \"TAG=\".");
}

// The default covers the codes that mean a plain difference in number, such as FewerThanAnnounced.
// The key is quoted as the form spells it, "Record_Number" in XML and "RECORD_NUMBER" in text, so
// the user can find it in the file.
QString TParameterSaveAndLoader::CountWhy(int code, int read, int announced, const char* countKey)
{
    const QString key = QLatin1String(countKey);
    switch (code) {
    case slerr::CrcMismatch:
        return TrParameterSaveAndLoader("the parameters do not give the checksum the header holds (\"CRC_Checksum\").");
    case slerr::NothingTaken: return TrParameterSaveAndLoader("no parameter of the file could be taken.");
    case slerr::NoItemNoCount:
        return TrParameterSaveAndLoader("the file holds no parameter, and its header gives no count (%1).").arg(key);
    case slerr::NoItemNoneAnnounced: return TrParameterSaveAndLoader("the file holds no parameter.");
    case slerr::NoCountInHeader:
        return TrParameterSaveAndLoader("the header gives no count of parameters (%1), the file holds %2.")
            .arg(key)
            .arg(read);
    default: break;
    }
    return TrParameterSaveAndLoader("the header announces %1 (%2), the file holds %3 parameters.")
        .arg(announced)
        .arg(key)
        .arg(read);
}

// Common end of the three readers once items are being loaded. Returns the number applied, or 0
// after a refusal. A file is taken whole or not at all: with any code other than 0, nothing
// reaches the device's parameters.
int TParameterSaveAndLoader::FinishRead(int code, int line, const QString& why)
{
    FLoadedNumbers.clear();
    QString detailWhy = why;
    if (FRepeatedNumber && code != slerr::RepeatedItem) {
        code = slerr::RepeatedItem;
        const auto lineOf = [this](int where) { return FLineOf ? FLineOf(where) : where; };
        line = lineOf(FRepeatedWhere);
        detailWhy = TrParameterSaveAndLoader("parameter %1 is given again; line %2 gave it first.")
                        .arg(FRepeatedNo)
                        .arg(lineOf(FRepeatedFirstWhere));
    }
    // Must be dropped here, after its last use. It refers to the bytes of the XML reader's caller,
    // and a CSV or text load that followed would have its line numbers taken for offsets.
    FLineOf = nullptr;
    if (code != 0) {
        // A load that does not add up applies nothing, and did nothing to say.
        FLoadRemarks.clear();
        ReportLoadError(code, line, detailWhy);
        TemporaryParameterHolder()->Parameters()->Clear();
        FUnitRefusals.clear();
        LoadCompleted(0);
        return 0;
    }
    SetLoadCode(0);
    // Raised when the whole file has been read and found good, but before anything is applied, so
    // the temporary items are still untouched by HandOver.
    if (OnFileReadWhole)
        OnFileReadWhole(this);
    const int result = HandOver();
    LoadCompleted(result);
    return result;
}

// Decides what happens to the temporary items. A match is applied directly. A mismatch is applied
// without the check if reporting is off; otherwise the listener decides.
int TParameterSaveAndLoader::HandOver()
{
    if (CheckParametersMatching())
        return ApplyParameter();
    if (!FReportParameterMatching)
        return ApplyParameterWithoutCheck();
    // Preset to apply, so a mismatch is applied when no handler is connected or the handler leaves
    // the answer alone.
    TApplyParameters answer = mApplyParameter;
    if (OnParameterMatchingError)
        OnParameterMatchingError(this, FMentendoParametersHolder, TemporaryParameterHolder(), answer);
    switch (answer) {
    case mApplyParameter: return ApplyParameterWithoutCheck();
    // A cancel by the user is no failed load: the code stays 0 and only the count of 0 shows that
    // nothing was applied.
    case mCancelParameter: SetLoadCode(0); return 0;
    case mEmptyParameter: EmptyParameter(); return 0;
    }
    return 0;
}
