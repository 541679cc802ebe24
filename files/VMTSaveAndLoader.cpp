#include "files/VMTSaveAndLoader.h"

#include "core/CRC32Generator.h"
#include "core/XmlHelpers.h"
#include "files/VMTFileForms.h"

#include <bit>

namespace {

const char kOldVMTFileRoot[] = "Tarvo_VMT_Settings_File";

uint32_t FoldSingle(float value, uint32_t reg)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        reg = TCRC32Core::ReCountCRC(uint8_t(bits >> (8 * i)), reg);
    return reg;
}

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
    if (!ReadAttr(n, "ID", v.id) || !ReadAttr(n, "InputValue", v.input, dec) || !ReadAttr(n, "OutputValue", v.output, dec))
        return false;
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
    SetDefaultFileExt(QStringLiteral(".lin"));
}

TVMTSaveAndLoader::TVMTSaveAndLoader(QObject* owner)
    : TSaveAndLoader(owner)
    , FVMTSaveLoadSettingsClass(new TVMTSaveLoadSettingsClass(this))
{
}

bool TVMTSaveAndLoader::IsSelected(const TVMTItem* it) const
{
    return it && (FVMTSaveLoadSettingsClass->SaveModeSettings() == svmt_All || it->ValueOkValid());
}

int TVMTSaveAndLoader::CountSelection() const
{
    if (!FMentendoVMTHolder)
        return slerr::NoHolder;
    if (FMentendoVMTHolder->TableIsEmpty())
        return slerr::HolderEmpty;
    const int n = CountSelectedVMTItems(*FMentendoVMTHolder, [this](const TVMTItem* it) { return IsSelected(it); });
    return n > 0 ? n : slerr::NothingSelected;
}

int TVMTSaveAndLoader::WriteForm(int form, QByteArray& bytes, int selected)
{
    const TVMTHolder* table = FMentendoVMTHolder;
    const QChar dec = LocalSettings()->DecimalSeparator();
    int written = 0;
    if (form == 3) {
        const std::vector<TVMTFilePoint> points = SelectedVMTPoints(
            *table, [this](const TVMTItem* it) { return IsSelected(it); },
            [&](int i) { SaveProgress(table->Count(), i); });
        bytes = WriteVMTCsv(table->InputDimStr(), table->OutputDimStr(), points, dec);
        FVMTSaveLoadSettingsClass->SetSavedFileType(sft_CSVFile);
        return int(points.size());
    }
    const bool ownForm = form != 2;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kVMTFileRoot);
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
            reg = FoldSingle(it->OutputValue(), FoldSingle(it->InputValue(), reg));
            ++written;
        }
        SaveProgress(table->Count(), i);
    }
    if (FVMTSaveLoadSettingsClass->CRCCheckSumOn())
        SetHeaderCrc(crcNode, reg);
    bytes = XmlToBytes(doc);
    FVMTSaveLoadSettingsClass->SetSavedFileType(ownForm ? sft_SysDefFile : sft_XMLFile);
    return written;
}

int TVMTSaveAndLoader::ReadFile(const QString& fileName, const QByteArray& bytes)
{
    if (!FMentendoVMTHolder) {
        ReportLoadError(slerr::NoHolder);
        return 0;
    }
    int form = FileFormByName(fileName);
    const int sniffed = SniffVMTForm(SniffText(bytes));
    if (form == 1)
        form = sniffed == 4 ? 4 : 1;
    else if (form == 0)
        form = sniffed;
    switch (form) {
    case 1: return ReadXml(bytes, true);
    case 2: return ReadXml(bytes, false);
    case 3: return ReadRows(ReadVMTCsv(bytes));
    case 4: return ReadRows(ReadVMTOldText(bytes));
    default: ReportLoadError(slerr::UnknownForm); return 0;
    }
}

void TVMTSaveAndLoader::PrepareScratch(TVMTHolder& scratch) const
{
    scratch.SetTableMaxSize(FMentendoVMTHolder->TableMaxSize());
    scratch.SetAutoUnitDimByUnitCode(FMentendoVMTHolder->AutoUnitDimByUnitCode());
}

int TVMTSaveAndLoader::Commit(int code, const TVMTHolder& scratch, int taken, bool completion)
{
    if (code != 0) {
        // The shown table stays as it was.
        ReportLoadError(code);
        if (completion)
            LoadCompleted(0);
        return 0;
    }
    FMentendoVMTHolder->Assign(&scratch);
    SetLoadCode(0);
    LoadCompleted(taken);
    return taken;
}

int TVMTSaveAndLoader::ReadRows(const TVMTTextRead& rows)
{
    LoadedFileInfo()->InitValues();
    TVMTHolder scratch;
    PrepareScratch(scratch);
    if (rows.code != 0)
        return Commit(rows.code, scratch, 0, rows.completion);
    // The points are single precision: a larger number would become infinite.
    for (const TVMTFilePoint& p : rows.points)
        if (!FitsSingle(p.input) || !FitsSingle(p.output))
            return Commit(slerr::ValueOutOfRange, scratch, 0, true);
    LoadProgress(rows.lines, 0);
    int taken = 0;
    scratch.BeginUpdate();
    scratch.SetInputAndOutputDimUnit(rows.inputUnit, rows.outputUnit);
    for (size_t i = 0; i < rows.points.size(); ++i) {
        if (TVMTItem* it = scratch.AddNewItem(float(rows.points[i].input), float(rows.points[i].output), QString())) {
            it->SetValueOkValid(rows.valid[i]);
            ++taken;
        }
        LoadProgress(rows.lines, int(i) + 1);
    }
    scratch.EndUpdate();
    return Commit(VMTTextCountCode(rows.accepted, taken), scratch, taken, true);
}

int TVMTSaveAndLoader::ReadXml(const QByteArray& bytes, bool ownForm)
{
    TVMTHolder scratch;
    PrepareScratch(scratch);
    pugi::xml_document doc;
    if (!ParseXmlFileBytes(doc, bytes))
        return Commit(slerr::ReadFailed, scratch, 0, false);
    const pugi::xml_node root = FindRoot(doc, kVMTFileRoot, kOldVMTFileRoot);
    if (!root)
        return Commit(slerr::NoRootElement, scratch, 0, true);
    TFileHeaderData head;
    int code = ReadHeader(root, head);
    if (code == 0 && ownForm && !head.hasDeviceBlock)
        code = slerr::HeaderRefused;
    if (code != 0)
        return Commit(code, scratch, 0, false);
    if (!DeviceCheckPasses())
        return Commit(slerr::DeviceMismatch, scratch, 0, false);
    const pugi::xml_node data = root.child("VMT_Data");
    if (!data)
        return Commit(slerr::NoDataElement, scratch, 0, true);
    LoadProgress(head.recordNumber, 0);
    int read = 0, taken = 0;
    uint32_t reg = TCRC32Core::kPreset;
    scratch.BeginUpdate();
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
        TVMTItemValues v;
        if (!ReadVMTItemValuesFromXMLNode(n, head.decimalSeparator, v))
            continue;
        if (!FitsSingle(v.input) || !FitsSingle(v.output)) {
            scratch.EndUpdate();
            return Commit(slerr::ValueOutOfRange, scratch, 0, true);
        }
        ++read;
        scratch.SetInputAndOutputDimUnit(v.inputUnit, v.outputUnit);
        if (const TVMTItem* it = scratch.AddNewItem(float(v.input), float(v.output), QString())) {
            ++taken;
            reg = FoldSingle(it->OutputValue(), FoldSingle(it->InputValue(), reg));
        }
        LoadProgress(head.recordNumber, read);
    }
    scratch.EndUpdate();
    return Commit(CountCheckCode(read, head.recordNumber, taken, &head, reg), scratch, taken, true);
}
