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

int TVMTSaveAndLoader::WriteForm(int form, QByteArray& bytes, int selected)
{
    const TVMTHolder* table = FMentendoVMTHolder;
    const QChar dec = LocalSettings()->DecimalSeparator();
    int written = 0;
    if (form == 3)
        return WriteCsv(bytes, dec);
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
            reg = FoldVMTPoint(it->InputValue(), it->OutputValue(), reg);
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
    if (LoadTargetMissing())
        return 0;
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

int TVMTSaveAndLoader::ReadXml(const QByteArray& bytes, bool ownForm)
{
    TVMTHolder scratch;
    PrepareScratch(scratch);
    pugi::xml_document doc;
    TFileHeaderData head;
    const pugi::xml_node data = OpenXmlData(doc, bytes, kOldVMTFileRoot, ownForm, scratch, head);
    if (!data)
        return 0;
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
            reg = FoldVMTPoint(it->InputValue(), it->OutputValue(), reg);
        }
        LoadProgress(head.recordNumber, read);
    }
    scratch.EndUpdate();
    return Commit(CountCheckCode(read, head.recordNumber, taken, &head, reg), scratch, taken, true);
}
