#include "files/VMTSaveAndLoaderVMTV3.h"

#include "core/CRC32Generator.h"
#include "core/XmlHelpers.h"

#include <bit>

namespace {

uint32_t FoldSingle(double value, uint32_t reg)
{
    const uint32_t bits = std::bit_cast<uint32_t>(float(value));
    for (int i = 0; i < 4; ++i)
        reg = TCRC32Core::ReCountCRC(uint8_t(bits >> (8 * i)), reg);
    return reg;
}

uint32_t FoldPoint(const TVMTableItem_V3* it, uint32_t reg)
{
    return FoldSingle(it->OutputValue(), FoldSingle(it->InputValue(), reg));
}

// The holder writes its numbers with its own separator; the file's is the local settings' one.
class TSeparatorScope {
public:
    TSeparatorScope(TVMTableHolder_V3* holder, QChar sep)
        : FHolder(holder)
        , FOld(holder->DecimalSeparator())
    {
        FHolder->SetDecimalSeparator(sep);
    }
    ~TSeparatorScope() { FHolder->SetDecimalSeparator(FOld); }

private:
    TVMTableHolder_V3* FHolder;
    QChar FOld;
};

} // namespace

TVMTSLSettings::TVMTSLSettings(QObject* owner)
    : TDeviceFajlSaveLoadSettings(owner)
{
    SetTitle(QStringLiteral("VMT (Linarisation table)"));
    SetDefaultFileExt(QStringLiteral(".lin"));
}

TVMTSaveAndLoaderVMTV3::TVMTSaveAndLoaderVMTV3(QObject* owner)
    : TSaveAndLoader(owner)
    , FSaveLoadSettings(new TVMTSLSettings(this))
{
}

int TVMTSaveAndLoaderVMTV3::SaveFormFor(const QString& fileName) const
{
    // A .txt name is known but has no writer.
    const int form = TSaveAndLoader::SaveFormFor(fileName);
    return form == 4 ? 0 : form;
}

bool TVMTSaveAndLoaderVMTV3::IsSelected(const TVMTableItem_V3* it) const
{
    return it && (FSaveLoadSettings->SaveModeSettings() == tvmtslMode_All || it->ValueOkValid());
}

int TVMTSaveAndLoaderVMTV3::CountSelection() const
{
    if (!FMentendoVMTHolder || !FMentendoVMTHolder->VMTable())
        return slerr::NoHolder;
    const TVMTableItems_V3* list = FMentendoVMTHolder->VMTable();
    if (list->Count() == 0)
        return slerr::HolderEmpty;
    const int n = CountSelectedVMTItems(*list, [this](const TVMTableItem_V3* it) { return IsSelected(it); });
    return n > 0 ? n : slerr::NothingSelected;
}

int TVMTSaveAndLoaderVMTV3::WriteForm(int form, QByteArray& bytes, int selected)
{
    const TVMTableItems_V3* list = FMentendoVMTHolder->VMTable();
    const QChar dec = LocalSettings()->DecimalSeparator();
    int written = 0;
    if (form == 3) {
        const std::vector<TVMTFilePoint> points = SelectedVMTPoints(
            *list, [this](const TVMTableItem_V3* it) { return IsSelected(it); },
            [&](int i) { SaveProgress(list->Count(), i); });
        bytes = WriteVMTCsv(list->InputValueUnitStr(), list->OutputValueUnitStr(), points, dec);
        FSaveLoadSettings->SetSavedFileType(sft_CSVFile);
        return int(points.size());
    }
    const bool allMode = FSaveLoadSettings->SaveModeSettings() == tvmtslMode_All;
    const bool userMode = list->UserValueModeUsedOn();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kVMTFileRoot);
    pugi::xml_node crcNode = WriteHeader(root, QStringLiteral("3.1.0"), FSaveLoadSettings->AddDevInfoOn(), false, selected);
    pugi::xml_node data = root.append_child("VMT_Data");
    if (userMode)
        WriteAttr(data, "UserValueModeOn", QStringLiteral("true"));
    uint32_t reg = TCRC32Core::kPreset;
    {
        TSeparatorScope scope(FMentendoVMTHolder, dec);
        for (int i = 0; i < list->Count(); ++i) {
            const TVMTableItem_V3* it = list->Items(i);
            // All mode adds the saved copies; a table in user mode keeps its user values in either mode.
            if (IsSelected(it) && FMentendoVMTHolder->AddVMTItemToXMLNode(it, data, true, allMode, userMode)) {
                reg = FoldPoint(it, reg);
                ++written;
            }
            SaveProgress(list->Count(), i);
        }
    }
    if (FSaveLoadSettings->CRCCheckSumOn())
        SetHeaderCrc(crcNode, reg);
    bytes = XmlToBytes(doc);
    FSaveLoadSettings->SetSavedFileType(sft_XMLFile);
    return written;
}

int TVMTSaveAndLoaderVMTV3::ReadFile(const QString& fileName, const QByteArray& bytes)
{
    if (!FMentendoVMTHolder || !FMentendoVMTHolder->VMTable()) {
        ReportLoadError(slerr::NoHolder);
        return 0;
    }
    int form = FileFormByName(fileName);
    if (form == 4)
        return 0; // known name without a reader of its own
    const int sniffed = SniffVMTForm(SniffText(bytes));
    if (form == 1)
        form = sniffed == 4 ? 4 : 2;
    else if (form == 0)
        form = sniffed;
    switch (form) {
    case 1:
    case 2: return ReadXml(bytes);
    case 3: return ReadRows(ReadVMTCsv(bytes));
    case 4: return ReadRows(ReadVMTOldText(bytes));
    default: ReportLoadError(slerr::UnknownForm); return 0;
    }
}

void TVMTSaveAndLoaderVMTV3::PrepareScratch(TVMTableHolder_V3& scratch) const
{
    const TVMTableItems_V3* target = FMentendoVMTHolder->VMTable();
    scratch.VMTable()->SetTableMaxSize(target->TableMaxSize());
    scratch.VMTable()->SetUserValueModeUsedOn(target->UserValueModeUsedOn());
}

int TVMTSaveAndLoaderVMTV3::Commit(int code, const TVMTableHolder_V3& scratch, int taken, bool completion,
                                   bool userValuesLoaded)
{
    if (code != 0) {
        // The shown table stays as it was.
        ReportLoadError(code);
        if (completion)
            LoadCompleted(0);
        return 0;
    }
    FMentendoVMTHolder->Assign(&scratch);
    FMentendoVMTHolder->SetUserValuesLoadedVolt(userValuesLoaded);
    SetLoadCode(0);
    LoadCompleted(taken);
    return taken;
}

int TVMTSaveAndLoaderVMTV3::ReadRows(const TVMTTextRead& rows)
{
    LoadedFileInfo()->InitValues();
    TVMTableHolder_V3 scratch;
    PrepareScratch(scratch);
    if (rows.code != 0)
        return Commit(rows.code, scratch, 0, rows.completion, false);
    // The device keeps its points as singles: a larger number would become infinite there.
    for (const TVMTFilePoint& p : rows.points)
        if (!FitsSingle(p.input) || !FitsSingle(p.output))
            return Commit(slerr::ValueOutOfRange, scratch, 0, true, false);
    LoadProgress(rows.lines, 0);
    TVMTableItems_V3* list = scratch.VMTable();
    int taken = 0;
    list->BeginUpdate();
    list->SetInputAndOutputValueUnit(rows.inputUnit, rows.outputUnit);
    for (size_t i = 0; i < rows.points.size(); ++i) {
        if (TVMTableItem_V3* it = list->AddNewItem(rows.points[i].input, rows.points[i].output, QString())) {
            it->CopyDevDataToUserData();
            it->SetValueOkValid(rows.valid[i]);
            ++taken;
        }
        LoadProgress(rows.lines, int(i) + 1);
    }
    list->EndUpdate();
    return Commit(VMTTextCountCode(rows.accepted, taken), scratch, taken, true, false);
}

int TVMTSaveAndLoaderVMTV3::ReadXml(const QByteArray& bytes)
{
    TVMTableHolder_V3 scratch;
    PrepareScratch(scratch);
    pugi::xml_document doc;
    if (!ParseXmlFileBytes(doc, bytes))
        return Commit(slerr::ReadFailed, scratch, 0, false, false);
    const pugi::xml_node root = FindRoot(doc, kVMTFileRoot, kVMTFileRoot);
    if (!root)
        return Commit(slerr::NoRootElement, scratch, 0, true, false);
    TFileHeaderData head;
    int code = ReadHeader(root, head);
    if (code == 0 && FSaveLoadSettings->AddDevInfoOn() && !head.hasDeviceBlock)
        code = slerr::HeaderRefused;
    if (code != 0)
        return Commit(code, scratch, 0, false, false);
    if (!DeviceCheckPasses())
        return Commit(slerr::DeviceMismatch, scratch, 0, false, false);
    const pugi::xml_node data = root.child("VMT_Data");
    if (!data)
        return Commit(slerr::NoDataElement, scratch, 0, true, false);
    const bool userValues = bool(data.attribute("UserValueModeOn"));
    LoadProgress(head.recordNumber, 0);

    // Each element is read into a scratch point first; a refused one leaves no trace.
    TVMTableHolder_V3 pointHolder;
    PrepareScratch(pointHolder);
    scratch.SetDecimalSeparator(head.decimalSeparator);
    pointHolder.SetDecimalSeparator(head.decimalSeparator);
    TVMTableItem_V3* point = pointHolder.VMTable()->Add();
    TVMTableItems_V3* list = scratch.VMTable();
    int read = 0, taken = 0;
    uint32_t reg = TCRC32Core::kPreset;
    list->BeginUpdate();
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
        // A number that cannot be read or held refuses the whole file, not just its element.
        TVMTPointNumbers numbers = TVMTPointNumbers::Ok;
        if (!point || !pointHolder.GetVMTItemFromXMLNode(n, point, numbers)) {
            if (numbers == TVMTPointNumbers::Ok)
                continue;
            list->EndUpdate();
            return Commit(numbers == TVMTPointNumbers::Unreadable ? slerr::BadRow : slerr::ValueOutOfRange, scratch, 0,
                          true, false);
        }
        ++read;
        for (TVMTColumn c : { vmtcInput, vmtcOutput, vmtcUserInput, vmtcUserOutput })
            list->SetColumnUnit(c, point->Unit(c).Str, point->Unit(c).Code);
        if (TVMTableItem_V3* it = list->Add()) {
            it->Assign(point);
            if (!userValues)
                it->CopyDevDataToUserData();
            reg = FoldPoint(it, reg);
            ++taken;
        }
        LoadProgress(head.recordNumber, read);
    }
    list->EndUpdate();
    return Commit(CountCheckCode(read, head.recordNumber, taken, &head, reg), scratch, taken, true, userValues);
}
