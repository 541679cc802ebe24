/*
 * Writes and reads first-generation linearisation tables as XML, in the own form and the plain
 * one, and lists the file forms the loader knows. Saving walks the shown table once, adds an
 * element for each selected point and carries a running checksum that goes into the header at the
 * end. Loading fills a scratch table instead, and a refused point returns before the commit, so
 * the shown table is not touched halfway. Both directions fold the point values in table order
 * from the same preset, so a change to the folding on one side has to be made on the other.
 */
#include "files/VMTSaveAndLoader.h"

namespace {

const char kOldVMTFileRoot[] = "Tarvo_VMT_Settings_File";

struct TVMTItemValues {
    int id = 0;
    double input = 0, output = 0;
    QString inputUnit, outputUnit;
    int inputCode = 0, outputCode = 0;
};

// "Item" with a numeric "ID", "InputValue" and "OutputValue"; units optional.
bool ReadVMTItemValuesFromXMLNode(const pugi::xml_node& n, QChar dec, TVMTItemValues& v)
{
    if (std::string_view(n.name()) != "Item" || !n.attribute("ID") || !n.attribute("InputValue")
        || !n.attribute("OutputValue"))
        return false;
    if (!ReadAttr(n, "ID", v.id) || !ReadFileNumberAttr(n, "InputValue", v.input, dec)
        || !ReadFileNumberAttr(n, "OutputValue", v.output, dec))
        return false;
    // The results are ignored because a missing unit is no error: the field keeps its empty text
    // or code 0. ReadXml later overwrites all four with what ReadVMTXmlUnit settled.
    ReadAttr(n, "InputUnit", v.inputUnit);
    ReadAttr(n, "OutputUnit", v.outputUnit);
    ReadAttr(n, "InputUnitCode", v.inputCode);
    ReadAttr(n, "OutputUnitCode", v.outputCode);
    return true;
}

} // namespace

TVMTSaveLoadSettingsClass::TVMTSaveLoadSettingsClass(QObject* owner)
    : TDeviceFajlSaveLoadSettings(owner)
{
    SetTitle(QStringLiteral("VMT (Linarisation table)"));
    // Gives ".lin", taken from the ff_SysDef row so that the two cannot drift apart. The row is
    // used unchecked, so it must stay in Forms() and keep an extension.
    SetDefaultFileExt(QLatin1Char('.') + QLatin1String(FileFormRowOf(TVMTSaveAndLoader::Forms(), ff_SysDef)->Extension));
}

// Has to run before the first point is added, since ReadXml tests the scratch table's count
// against the limit copied here.
void TVMTFirstGenTable::PrepareScratch(THolder& scratch, const TList& target)
{
    scratch.SetTableMaxSize(target.TableMaxSize());
    scratch.SetAutoUnitDimByUnitCode(target.AutoUnitDimByUnitCode());
}

TVMTSaveAndLoader::TVMTSaveAndLoader(QObject* owner)
    : TVMTTableSaveAndLoader(owner)
    , FVMTSaveLoadSettingsClass(new TVMTSaveLoadSettingsClass(this))
{
}

TFileFormTable TVMTSaveAndLoader::Forms()
{
    using S = TVMTSaveAndLoader;
    // The ff_SysDef and ff_Xml rows end in the same WriteXml and ReadXml; their wrappers differ
    // only in the ownForm flag.
    static constexpr TFileFormRow forms[] = {
        { ff_SysDef, "lin", QT_TRANSLATE_NOOP("VMTFrameFiles", "VMT table file"), FormWriter<&S::WriteOwnXml>,
          sft_SysDefFile, FormReader<&S::ReadOwnXml> },
        { ff_Csv, "csv", QT_TRANSLATE_NOOP("VMTFrameFiles", "*.csv file"), FormWriter<&S::WriteCsv>, sft_CSVFile,
          FormReader<&S::ReadCsv> },
        { ff_Xml, "xml", nullptr, FormWriter<&S::WritePlainXml>, sft_XMLFile, FormReader<&S::ReadPlainXml> },
        // The older text form: by its content, also under the own extension.
        { ff_Text, nullptr, nullptr, nullptr, sft_NotDefined, FormReader<&S::ReadOldText>, true },
    };
    return forms;
}

int TVMTSaveAndLoader::WriteXml(bool ownForm, QByteArray& bytes, int selected)
{
    const TVMTHolder* table = FMentendoVMTHolder;
    const QChar dec = LocalSettings()->DecimalSeparator();
    int written = 0;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kVMTFileRoot);
    // The header comes before the points, but the checksum is known only after the last one, so
    // its node is kept until then.
    pugi::xml_node crcNode = WriteHeader(root, QStringLiteral("2.0.0.0"), ownForm, false, selected);
    pugi::xml_node data = root.append_child("VMT_Data");
    uint32_t reg = TCRC32Core::kPreset;
    for (int i = 0; i < table->Count(); ++i) {
        if (const TVMTItem* it = table->Items(i); IsSelected(it)) {
            pugi::xml_node n = data.append_child("Item");
            WriteAttr(n, "ID", it->NoIndex());
            WriteAttr(n, "InputValue", FileFloatText(it->InputValue(), dec));
            WriteAttr(n, "InputUnit", it->InputDimStr());
            WriteAttr(n, "InputUnitCode", int(it->InputDimCode()));
            WriteAttr(n, "OutputValue", FileFloatText(it->OutputValue(), dec));
            WriteAttr(n, "OutputUnit", it->OutputDimStr());
            WriteAttr(n, "OutputUnitCode", int(it->OutputDimCode()));
            // Only the two values enter the checksum; the point's number and units do not.
            reg = FoldVMTPoint(it->InputValue(), it->OutputValue(), reg);
            ++written;
        }
        // Counts every row, selected or not, so progress runs over the whole table.
        SaveProgress(table->Count(), i);
    }
    if (FVMTSaveLoadSettingsClass->CRCCheckSumOn())
        SetHeaderCrc(crcNode, reg);
    bytes = XmlToBytes(doc);
    return written;
}

int TVMTSaveAndLoader::ReadFile(const QString& fileName, const QByteArray& bytes)
{
    return ReadTableFile(fileName, bytes);
}

int TVMTSaveAndLoader::ReadXml(const QByteArray& bytes, bool ownForm)
{
    TVMTHolder scratch;
    PrepareScratch(scratch);
    pugi::xml_document doc;
    TFileHeaderData head;
    const pugi::xml_node data = OpenXmlData(doc, bytes, kOldVMTFileRoot, ownForm, head);
    if (!data)
        return 0;
    LoadProgress(head.recordNumber, 0);
    int read = 0, taken = 0;
    uint32_t reg = TCRC32Core::kPreset;
    pugi::xml_node skipped;
    // Each way out of the loop below must call EndUpdate before it returns.
    scratch.BeginUpdate();
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
        // A point that cannot be read whole refuses the file: a value missing,
        // empty or no number is never taken as another, nor passed over.
        const TVMTXmlItemCheck check = CheckVMTXmlItem(n, head.decimalSeparator, slerr::ValueOutOfRange);
        if (!check.item) {
            // Only the first element that is no item is remembered, for CommitCounted.
            skipped = skipped ? skipped : n;
            continue;
        }
        TVMTItemValues v;
        // The check's own code wins; FewerThanAnnounced stands in when the check passed but the
        // values could not be read.
        if (check.code != 0 || !ReadVMTItemValuesFromXMLNode(n, head.decimalSeparator, v)) {
            scratch.EndUpdate();
            return RefusePoint(bytes, n, check.code != 0 ? check.code : slerr::FewerThanAnnounced, check.why);
        }
        // A unit text never stands beside a code that names another unit (or none).
        TVMTFileUnit in, out;
        const TVMTXmlItemCheck inUnit = ReadVMTXmlUnit(n, "Input", in);
        const TVMTXmlItemCheck outUnit = inUnit.code == 0 ? ReadVMTXmlUnit(n, "Output", out) : TVMTXmlItemCheck();
        if (const TVMTXmlItemCheck& units = inUnit.code != 0 ? inUnit : outUnit; units.code != 0) {
            scratch.EndUpdate();
            return RefusePoint(bytes, n, units.code, units.why);
        }
        // Notes are made only once both units are accepted, so a point refused for its output unit
        // leaves none for its input.
        if (inUnit.textNotTaken)
            NoteUnitText(n, bytes, "Input", in);
        if (outUnit.textNotTaken)
            NoteUnitText(n, bytes, "Output", out);
        v.inputUnit = in.text;
        v.inputCode = in.code;
        v.outputUnit = out.text;
        v.outputCode = out.code;
        ++read;
        // A negative limit means no limit. With a limit of 30, the 31st point finds 30 in the
        // table and refuses the file, with read already at 31.
        if (scratch.TableMaxSize() >= 0 && scratch.Count() >= scratch.TableMaxSize()) {
            scratch.EndUpdate();
            return RefuseTooMany(scratch, read);
        }
        // Each point with its own number and units, as the file holds them.
        if (TVMTItem* it = scratch.Add()) {
            scratch.UpdateItem(scratch.Count() - 1, float(v.input), v.inputUnit, uint8_t(v.inputCode),
                               float(v.output), v.outputUnit, uint8_t(v.outputCode), QString());
            it->SetNoIndex(v.id);
            ++taken;
            // Folds the values read back from the item, after narrowing to single precision,
            // because WriteXml also folds what the table holds.
            reg = FoldVMTPoint(it->InputValue(), it->OutputValue(), reg);
        }
        LoadProgress(head.recordNumber, read);
    }
    scratch.EndUpdate();
    // Three counts meet here: points read, points the header announced, and points taken, which
    // falls behind read if Add gives no item.
    return CommitCounted(CountCheckCode(read, head.recordNumber, taken, &head, reg), bytes, data, skipped, read,
                         head.recordNumber, scratch, taken);
}
