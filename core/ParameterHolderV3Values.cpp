// The two values documents of the parameter holder: "PHSMainRoot" (text) and
// the older "Parameter_Settings_File".
#include "core/ParameterHolderV3.h"

#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"

#include <QDir>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <sstream>
#include <string_view>

using namespace paramxml;

namespace {

const QString kDefaultRoot = QStringLiteral("PHSMainRoot");
const QString kDefaultElement = QStringLiteral("ParamHSettingsInXMLStr");

// The returned array is a temporary, so a pointer from Utf8(x).constData() is valid only until the
// end of the full expression. The calls here pass it straight to pugixml, which copies names and
// text. Storing the pointer in a variable would leave it dangling.
QByteArray Utf8(const QString& s)
{
    return s.toUtf8();
}

// Both documents depend on this test: the text document adds the digit sub-items for these types,
// and the older one stores them all under type code 1. A further segmented type has to be added
// here to be treated the same way in both.
bool IsSegmented(TRParamType t)
{
    return t == ptype_Segmented || t == ptype_Segmented_DC_BA || t == ptype_Segmented_D_C_BA;
}

// One value as read from a document, applied after the whole document passed.
struct TReadValue {
    int32_t Number;
    bool HasUnitCode;
    uint8_t UnitCode;
    // Holds the raw Value text for every type. Value below is filled from it only for number items
    // and stays 0 for a text item.
    QString Text;
    double Value;
};

// Applies a value to a real parameter; false when it cannot hold it.
bool ApplyValue(TRealParamItem* real, const TReadValue& v)
{
    real->BeginUpdate();
    // The unit code goes in before the value, so the number from the document is the last thing
    // written and stands in the unit it was stored with.
    if (v.HasUnitCode)
        real->SetValueUnitCode(v.UnitCode);
    bool ok = true;
    if (real->ParameterType() == ptype_String)
        real->SetValueInStr(v.Text);
    else {
        real->SetValue(v.Value);
        // Reading the value back detects a setter that changed it. If 120 was set and the item now
        // holds 100, the comparison fails and the value counts as refused. NaN is refused too,
        // since it never equals itself. Text values have no such check and are accepted as set.
        ok = real->Value() == v.Value;
    }
    real->EndUpdate();
    return ok;
}

} // namespace

bool TParameterHolderV3::ValueWriteAdmitted(const TRealParamItem* aReal) const
{
    // A null item is answered with false, so callers may pass the result of a lookup directly.
    // Read-only state and the version limits apply whatever the user's level is; the security word
    // is consulted only while that check is switched on.
    if (!aReal || aReal->ReadOnly() || !GetVersionEditable(aReal))
        return false;
    return !FCheckOnUserSecurityLevel || aReal->IsEditableMe(FActualUserSecurityLevel);
}

// ---- values document

bool TParameterHolderV3::GetParameterValuesInXmlNode(pugi::xml_node aNode, const QString& aName)
{
    if (!aNode || aName.isEmpty())
        return false;
    pugi::xml_node block = aNode.append_child(Utf8(aName).constData());
    WriteInt(block, "Record_Number", 0);
    int written = 0;
    TRealParamItems* reals = FParameters->RealParameterItems();
    for (int i = 0; i < reals->Count(); ++i) {
        const TRealParamItem* real = reals->GetItem(i);
        pugi::xml_node e = block.append_child("Item");
        WriteInt(e, "PID", real->ParameterNumberID());
        WriteText(e, "CaptionName", real->CaptionName());
        WriteInt(e, "Type", real->ParameterType());
        // Text items write their string, all others their number. The reader makes the same split
        // by type and parses numbers with a dot as decimal separator, whatever the user's locale
        // is.
        if (real->ParameterType() == ptype_String)
            WriteText(e, "Value", real->ValueInStr());
        else
            WriteFloat(e, "Value", real->Value());
        WriteInt(e, "UnitCode", real->ValueUnitCode());
        if (IsSegmented(real->ParameterType())) {
            // The digits are extra detail for a segmented value. LoadParameterValuesFromXmlNode
            // does not look at them and restores the item from the Value and UnitCode of the Item
            // element itself.
            pugi::xml_node sub = e.append_child("SubItems");
            static const char* const kDigits[] = {"DigA", "DigB", "DigC", "DigD"};
            for (int d = 0; d < 4; ++d) {
                // The cast gives null for a sub-item that is absent or not a byte item. That digit
                // is then left out, so SubItems may hold fewer than four elements.
                const auto* digit = dynamic_cast<const TByteParamItem*>(real->GetParamSubItem(d));
                if (!digit)
                    continue;
                pugi::xml_node de = sub.append_child(kDigits[d]);
                WriteInt(de, "ID", digit->ParameterID());
                WriteInt(de, "Value", digit->Value());
                WriteInt(de, "UnitCode", digit->ValueUnitCode());
            }
        }
        ++written;
    }
    // The final count is known only after the loop. A strict load compares it with the number of
    // items it read, so it has to match the Item elements written above.
    WriteInt(block, "Record_Number", written);
    return true;
}

QString TParameterHolderV3::GetParameterValuesInXmlStr(const QString& aRootName, const QString& aElementName)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(Utf8(aRootName.isEmpty() ? kDefaultRoot : aRootName).constData());
    if (!GetParameterValuesInXmlNode(root, aElementName.isEmpty() ? kDefaultElement : aElementName))
        return QString();
    std::ostringstream out;
    // Raw format without a declaration gives compact text with no added indentation and no XML
    // header line. The stream collects UTF-8 bytes, which is the encoding fromStdString expects.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

bool TParameterHolderV3::LoadParameterValuesFromXmlStr(const QString& aText, bool aSkipErrors,
                                                       const QString& aRootName, const QString& aElementName)
{
    // The document owns its nodes, so it has to stay alive until the node reader called at the end
    // has returned.
    pugi::xml_document doc;
    if (aText.isEmpty() || !ParseXmlText(doc, aText))
        return false;
    pugi::xml_node root = doc.child(Utf8(aRootName.isEmpty() ? kDefaultRoot : aRootName).constData());
    if (!root)
        return false;
    return LoadParameterValuesFromXmlNode(root, aElementName.isEmpty() ? kDefaultElement : aElementName, aSkipErrors);
}

bool TParameterHolderV3::LoadParameterValuesFromXmlNode(pugi::xml_node aNode, const QString& aName, bool aSkipErrors)
{
    // Cleared before the block is looked up, so a missing block or Record_Number leaves an empty
    // list and not the numbers of an earlier load.
    FLastSkippedValueParams.clear();
    pugi::xml_node block = aNode ? aNode.child(Utf8(aName).constData()) : pugi::xml_node();
    int expected = 0;
    if (!block || !ReadInt(block, "Record_Number", expected))
        return false;
    // Every value is tried on a copy first, so a refused document changes nothing.
    TParameterItemsPHV3 copy(this);
    copy.Assign(FParameters.get());
    // With automatic conversion off on the copy, setting a unit code is not meant to recalculate
    // the value, and the read-back test in ApplyValue compares with the plain number from the
    // document.
    copy.SetAllAutoValueConvertEnabledByUnitCode(false);
    std::vector<TReadValue> accepted;
    int read = 0;
    for (pugi::xml_node e = block.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        // The value -1 marks a number that was not read. Such an element can fail the load but is
        // not added to the skipped list, which takes only numbers from 0 up.
        int pid = -1, type = -1, code = 0;
        bool ok = std::string_view(e.name()) == "Item" && ReadInt(e, "PID", pid) && ReadInt(e, "Type", type);
        TRealParamItem* target = ok ? copy.RealParameterItems()->GetItemByParamNumberID(pid) : nullptr;
        TReadValue v{pid, true, 0, QString(), 0};
        // The stored type must equal the item's own type, so a value written for another kind of
        // item is refused. The unit code must fit a byte: 255 passes, while 256 fails here before
        // the cast below could turn it into 0.
        ok = target && int(target->ParameterType()) == type && ReadInt(e, "UnitCode", code) && code >= 0 && code <= 255
             && ReadText(e, "Value", v.Text)
             && (type == ptype_String || TryTextToFloat(v.Text, v.Value, QLatin1Char('.')));
        v.UnitCode = uint8_t(code);
        // Admission is judged on the model's own item, not on the copy. A null lookup is also
        // answered with false there.
        if (ok && !ValueWriteAdmitted(FParameters->RealParameterItems()->GetItemByParamNumberID(pid))) {
            // Known, but not the user's to change: counted, not applied.
            FLastSkippedValueParams << pid;
            // Counting the item lets a strict load still reach its expected number. With
            // Record_Number 3 and one read-only item, read ends at 3 while accepted holds 2, and
            // the document is taken.
            ++read;
            continue;
        }
        ok = ok && ApplyValue(target, v);
        if (!ok) {
            if (pid >= 0)
                FLastSkippedValueParams << pid;
            // A strict load stops at the first bad element. A tolerant one records the number and
            // goes on with the next element.
            if (!aSkipErrors)
                break;
            continue;
        }
        accepted.push_back(v);
        ++read;
    }
    // Tolerant mode needs one readable item; strict mode needs exactly Record_Number of them. With
    // Record_Number 5 and 4 good items, strict refuses and tolerant accepts. Items that are known
    // but not admitted count in both modes, so a load can succeed without changing a value.
    const bool accept = aSkipErrors ? read > 0 : read == expected;
    if (!accept)
        return false;
    FParameters->BeginUpdate();
    for (const TReadValue& v : accepted) {
        // Neither lookup needs a null test: a number reaches accepted only after the copy held the
        // item and ValueWriteAdmitted found it in the model.
        TRealParamItem* real = FParameters->RealParameterItems()->GetItemByParamNumberID(v.Number);
        const TRealParamItem* src = copy.RealParameterItems()->GetItemByParamNumberID(v.Number);
        real->BeginUpdate();
        // Unit and unit code are set before the value, so a conversion they might cause in the
        // live item is overwritten by the value taken from the copy. Moving the value first would
        // lose that.
        real->SetValueUnit(src->GetValueUnitForced());
        real->SetValueUnitCode(src->ValueUnitCode());
        if (real->ParameterType() == ptype_String)
            real->SetValueInStr(src->ValueInStr());
        else
            real->SetValue(src->Value());
        real->EndUpdate();
    }
    FParameters->EndUpdate();
    // Runs once, after the whole batch is in and the outer update has ended, because the loop
    // above has changed units as well as values.
    ReapplyUnitComponents();
    return true;
}

// ---- older values document

int TParameterHolderV3::SaveToStreamOld(QByteArray* aStream, int aTypeCode, const QString& aTypeName)
{
    if (!aStream)
        return 0;
    CallNotify(OnSaveStart, this);
    // One character serves both the header and the values. The loader takes the separator from the
    // header, so the two must stay equal: with the comma, 12.5 is stored as 12,5.
    const QChar sep = QLatin1Char(',');
    TFormatSettings fs;
    fs.DecimalSeparator = sep;
    fs.TimeSeparator = QLatin1Char(':');
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Parameter_Settings_File");
    pugi::xml_node header = root.append_child("Header");
    header.append_child("Title").text().set("parameter list");
    header.append_child("Version").text().set("DTM Tarvo2.1.2.42 szerint");
    header.append_child("ModuleVersion").text().set(Utf8(PHModuleVersionStr()).constData());
    pugi::xml_node local = header.append_child("LocalSettings");
    WriteText(local, "DecimalSeparator", QString(sep));
    WriteText(local, "ListItemSeparator", QStringLiteral(";"));
    WriteText(local, "DateFormat", QStringLiteral("yyyy.mm.dd"));
    WriteText(local, "DateSeparator", QStringLiteral("."));
    WriteText(local, "TimeFormat", QStringLiteral("h:mm:ss"));
    WriteText(local, "TimeSeparator", QStringLiteral(":"));
    pugi::xml_node creation = header.append_child("Creation");
    // Taken once, so date and time describe the same moment even when midnight falls between the
    // two writes.
    const TDateTime now = NowDateTime();
    WriteText(creation, "Date", FormatDateTime(QStringLiteral("yyyy.mm.dd"), now, fs));
    WriteText(creation, "Time", FormatDateTime(QStringLiteral("h:nn:ss"), now, fs));
    pugi::xml_node device = header.append_child("DeviceDatas");
    pugi::xml_node factory = device.append_child("FactoryInfo");
    // A negative number means that no factory is known and is written as an empty attribute.
    WriteText(factory, "FactoryID", FOldDocFactoryID < 0 ? QString() : QString::number(FOldDocFactoryID));
    WriteText(factory, "FactoryName", QStringLiteral("ZORVANE"));
    pugi::xml_node typeInfo = device.append_child("TypeInfo");
    // The type code and name are what CheckOldHeaderType compares on loading, so a file can be
    // read back only with the same pair, apart from upper and lower case in the name.
    WriteText(typeInfo, "TypeID", QString::number(aTypeCode));
    WriteText(typeInfo, "TypeName", aTypeName);
    for (const char* name : {"SerialNumber", "Tag", "Descriptor", "Messages"})
        device.append_child(name);
    device.append_child("Date").text().set(
        Utf8(FormatDateTime(QStringLiteral("yyyy.mm.dd."), FParameters->LastChanged(), fs)).constData());
    TRealParamItems* reals = FParameters->RealParameterItems();
    // Here the count is the text of an element, not an attribute as in the other values document.
    // The loader uses it only as the total for progress reports.
    header.append_child("Record_Number").text().set(reals->Count());
    header.append_child("CRC_Checksum");
    pugi::xml_node data = root.append_child("Parameters_Data");
    int written = 0;
    for (int i = 0; i < reals->Count(); ++i) {
        const TRealParamItem* real = reals->GetItem(i);
        // The segmented types share code 1 in this document. On loading, the code decides only how
        // the Value text is read; it is not compared with the item's own type.
        const int type = IsSegmented(real->ParameterType()) ? 1 : int(real->ParameterType());
        pugi::xml_node e = data.append_child("Item");
        WriteInt(e, "ID", real->ParameterNumberID());
        WriteInt(e, "Type", type);
        WriteText(e, "Value", type == 3 ? real->ValueInStr() : StoredFloatToStr(real->Value(), sep));
        ++written;
        Progress(OnSaveProgress, reals->Count(), i);
    }
    *aStream = XmlToBytes(doc);
    if (OnSaveComplete)
        OnSaveComplete(this, written);
    return written;
}

int TParameterHolderV3::SaveToFileOld(const QString& aFileName, const QString& aDir, bool aOverwrite,
                                      const QString& aTypeName, int aTypeCode, QString* why)
{
    if (aFileName.isEmpty())
        return 0;
    // The folder is created before the overwrite test, so it may exist afterwards even when the
    // save is then turned down.
    if (!aDir.isEmpty() && !MakeFolderPath(aDir, why))
        return 0;
    // QDir::filePath returns an absolute file name unchanged, so aDir has an effect on the path
    // only for a relative name.
    const QString path = aDir.isEmpty() ? aFileName : QDir(aDir).filePath(aFileName);
    if (QFileInfo::exists(path) && !aOverwrite)
        return 0;
    QByteArray bytes;
    const int written = SaveToStreamOld(&bytes, aTypeCode, aTypeName);
    // A model without real parameters gives 0 and no file is written, though the save events have
    // fired by then. Only a failed folder or file write can fill why; the other refusals leave it
    // untouched.
    if (written <= 0)
        return 0;
    if (!SaveFileSafely(path, bytes, why))
        return 0;
    return written;
}

namespace {

// The header's device type check; 0 when it passes (or names no type).
int CheckOldHeaderType(pugi::xml_node header, int aTypeCode, const QString& aTypeName, bool required)
{
    // Asking a null pugixml node for a child gives another null node, so a header without
    // DeviceDatas ends up in the same test as one without TypeInfo.
    pugi::xml_node typeInfo = header.child("DeviceDatas").child("TypeInfo");
    if (!typeInfo)
        return required ? oldvalues::kNoDocument : 1;
    const QString id = XmlString(typeInfo.attribute("TypeID").value());
    const QString name = XmlString(typeInfo.attribute("TypeName").value());
    // The code is compared as text, not as a number: for type code 12, a stored "012" does not
    // match.
    if (id.compare(QString::number(aTypeCode), Qt::CaseInsensitive) != 0)
        return oldvalues::kOtherTypeCode;
    if (name.compare(aTypeName, Qt::CaseInsensitive) != 0)
        return oldvalues::kOtherTypeName;
    return 1;
}

} // namespace

int TParameterHolderV3::LoadFromStreamOld(const QByteArray* aStream, int aTypeCode, const QString& aTypeName)
{
    if (!aStream)
        return 0;
    FLastSkippedValueParams.clear();
    CallNotify(OnLoadStart, this);
    // Kept outside the lambda because OnLoadComplete reports it on every outcome.
    int count = 0;
    // The lambda gathers all early returns in one place, so a load that has fired OnLoadStart also
    // reaches OnLoadComplete, whatever goes wrong in between.
    auto result = [&]() -> int {
        pugi::xml_document doc;
        if (!ParseXml(doc, *aStream))
            return oldvalues::kNoDocument;
        pugi::xml_node root = doc.child("Parameter_Settings_File");
        pugi::xml_node header = root.child("Header");
        if (!root || !header)
            return oldvalues::kNoDocument;
        TPHVersionType version;
        StrToPHVersion(XmlString(header.child("ModuleVersion").text().get()), version);
        FLastLoadedPHModuleVersion = version;
        QChar sep = QLatin1Char(',');
        int total = 0;
        // A Creation element makes the header rules stricter: the decimal separator and the type
        // information must then be present, and a Record_Number must be a number if there is one.
        // Without it, the comma is assumed and the total stays 0.
        const bool creation = header.child("Creation");
        if (creation) {
            pugi::xml_node local = header.child("LocalSettings");
            if (!local || !local.attribute("DecimalSeparator"))
                return oldvalues::kNoDocument;
            const QString s = XmlString(local.attribute("DecimalSeparator").value());
            if (!s.isEmpty())
                sep = s.at(0);
        }
        // The type is checked wherever the document names one, also without "Creation".
        if (const int check = CheckOldHeaderType(header, aTypeCode, aTypeName, creation); check <= 0)
            return check;
        if (creation) {
            if (pugi::xml_node n = header.child("Record_Number"))
                if (!TryTextToInt(XmlString(n.text().get()), total))
                    return oldvalues::kBadTotal;
        }
        pugi::xml_node data = root.child("Parameters_Data");
        if (!data)
            return oldvalues::kNoDocument;
        Progress(OnLoadProgress, total, 0);
        TRealParamItems* reals = FParameters->RealParameterItems();
        for (pugi::xml_node e = data.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element || std::string_view(e.name()) != "Item")
                continue;
            int id = -1, type = -1;
            QString text;
            double v = 0;
            // One unreadable Item ends the load with kReadError. The text must parse as a number
            // with the document's separator unless the type is 3, whose text is taken as it
            // stands.
            if (!ReadInt(e, "ID", id) || !ReadInt(e, "Type", type) || !ReadText(e, "Value", text)
                || (type != 3 && !TryTextToFloat(text, v, sep)))
                return oldvalues::kReadError;
            TRealParamItem* real = reals->GetItemByParamNumberID(id);
            // An unknown or not admitted number is recorded and passed over without an error. It
            // does not add to count, so the last progress position can stay below total.
            if (!real || !ValueWriteAdmitted(real)) {
                FLastSkippedValueParams << id;
                continue;
            }
            if (type == 3)
                real->SetValueInStr(text);
            else
                real->SetValue(type == 0 ? v : std::trunc(v));
            ++count;
            Progress(OnLoadProgress, total, count);
        }
        return count;
    }();
    // After an early return count holds the values set up to that point, so the handler can
    // receive a positive number while the caller gets an error code.
    if (OnLoadComplete)
        OnLoadComplete(this, count);
    return result;
}

int TParameterHolderV3::LoadFromFileOld(const QString& aFileName, const QString& aDir, const QString& aTypeName,
                                        int aTypeCode)
{
    const QString path = aDir.isEmpty() ? aFileName : QDir(aDir).filePath(aFileName);
    // Cleared before the name test, so a call with an empty name does not leave the reason of an
    // earlier failure behind.
    FLastFileReadError.clear();
    if (aFileName.isEmpty())
        return 0;
    // A named pipe or a device is refused without being waited on.
    QByteArray bytes;
    // A missing file gives 0, like an empty name, while any other refusal gives kFileError. Once
    // the bytes are read, the result is that of LoadFromStreamOld, including its negative codes.
    // The load events fire only in that last case.
    switch (ReadFileWhole(path, kMaxDefinitionsFileBytes, bytes, &FLastFileReadError)) {
    case TFileReadRefusal::None: return LoadFromStreamOld(&bytes, aTypeCode, aTypeName);
    case TFileReadRefusal::Missing: return 0;
    default: return oldvalues::kFileError;
    }
}
