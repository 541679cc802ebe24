#include "files/VMTSaveAndLoaderVMTV3.h"

#include "core/TextFormat.h"
#include "core/ValueConvert.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

uint32_t FoldPoint(const TVMTableItem_V3* it, uint32_t reg)
{
    return FoldVMTPoint(float(it->InputValue()), float(it->OutputValue()), reg);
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
    SetDefaultFileExt(QLatin1Char('.') + QLatin1String(FileFormRowOf(TVMTSaveAndLoaderVMTV3::Forms(), ff_SysDef)->Extension));
}

void TVMTSecondGenTable::PrepareScratch(THolder& scratch, const TList& target)
{
    // A file may bring more points than the device holds: the list shows them
    // marked and Send refuses them until the user deletes them.
    const int most = target.TableMaxSize();
    scratch.VMTable()->SetTableMaxSize(most < 0 ? most : std::max(most, kVMTTableMostPoints));
    scratch.VMTable()->SetUserValueModeUsedOn(target.UserValueModeUsedOn());
}

TVMTableItem_V3* TVMTSecondGenTable::AddTextPoint(TList& list, const TVMTFilePoint& p)
{
    TItem* it = list.AddNewItem(p.input, p.output, QString());
    if (it)
        it->CopyDevDataToUserData();
    return it;
}

bool TVMTSecondGenTable::ToDeviceUnits(TList& points, const TList& target, QString& note, QString& why)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("VMTSaveAndLoaderVMTV3", text); };
    THARTValueConverter own;
    THARTValueConverter* converter = target.MyValueConverter() ? target.MyValueConverter() : &own;
    QStringList done;
    for (const bool output : { false, true }) {
        const TVMTColumn c = output ? vmtcOutput : vmtcInput;
        const TVMTUnit to = target.DeviceTableUnit(output);
        if (to.Code == 0)
            continue;
        // Named as the list names it ("CuMt"), not as the device's answer spelled it ("CuMtr").
        const QString named = VMTUnitText(to, target.UnitCodeTableComp());
        const QString toText = named.isEmpty() ? VMTUnitLabel(to) : named;
        QStringList from;
        for (int i = 0; i < points.Count(); ++i) {
            TVMTableItem_V3* p = points.Items(i);
            const TVMTUnit was = p->Unit(c);
            if (was.Code == to.Code)
                continue;
            // A point of no unit is in the table's own (the older text form).
            if (was.Code != 0 && !p->DevValuesUnknown()) {
                double v = 0;
                if (!converter->ConvertValueByUnitCode(p->Value(c), was.Code, to.Code, v) || !FitsSingle(v)) {
                    why = (output ? tr("point %1: its output value %2 %3 cannot be converted into %4, the unit of the "
                                       "device's table outputs.")
                                  : tr("point %1: its source value %2 %3 cannot be converted into %4, the unit of the "
                                       "device's table sources."))
                              .arg(i + 1)
                              .arg(StoredFloatToStr(p->Value(c), SystemDecimalSeparator()), VMTUnitLabel(was), toText);
                    if (!converter->LastRefusal().isEmpty())
                        why += QLatin1Char(' ') + converter->LastRefusal();
                    return false;
                }
                p->SetValue(c, v);
                if (const QString name = VMTUnitLabel(was); !from.contains(name))
                    from << name;
            }
            p->SetUnit(c, to.Str, to.Code);
        }
        if (!from.isEmpty())
            done << (output ? tr("the output values from %1 into %2") : tr("the source values from %1 into %2"))
                        .arg(from.join(QStringLiteral(", ")), toText);
    }
    if (!done.isEmpty())
        note = tr("The file's values are converted into the units of the device's table: %1.")
                   .arg(done.join(QStringLiteral("; ")));
    return true;
}

TVMTSaveAndLoaderVMTV3::TVMTSaveAndLoaderVMTV3(QObject* owner)
    : TVMTTableSaveAndLoader(owner)
    , FSaveLoadSettings(new TVMTSLSettings(this))
{
}

TFileFormTable TVMTSaveAndLoaderVMTV3::Forms()
{
    using S = TVMTSaveAndLoaderVMTV3;
    static constexpr TFileFormRow forms[] = {
        // One XML writer for both XML forms, which records them as XML.
        { ff_SysDef, "lin", QT_TRANSLATE_NOOP("VMTFrameFiles", "VMT table file"), FormWriter<&S::WriteXml>,
          sft_XMLFile, FormReader<&S::ReadXml> },
        { ff_Csv, "csv", QT_TRANSLATE_NOOP("VMTFrameFiles", "*.csv file"), FormWriter<&S::WriteCsv>, sft_CSVFile,
          FormReader<&S::ReadCsv> },
        { ff_Xml, "xml", nullptr, FormWriter<&S::WriteXml>, sft_XMLFile, FormReader<&S::ReadXml> },
        // The older text form: by its content, also under the own extension; a ".txt" name is never written and read by its content.
        { ff_Text, "txt", nullptr, nullptr, sft_NotDefined, FormReader<&S::ReadOldText>, true, true },
    };
    return forms;
}

bool TVMTSaveAndLoaderVMTV3::TypedDeviceValues(std::vector<TVMTDevPair>& pairs, QString& why) const
{
    pairs.clear();
    const TVMTableItems_V3* list = HeldList();
    int first = 0;
    for (int i = 0; list && i < list->Count() && first == 0; ++i)
        if (IsSelected(list->Items(i)) && list->Items(i)->DevValuesUnknown())
            first = i + 1;
    if (first == 0)
        return true;
    const auto tr = [](const char* text) { return QCoreApplication::translate("VMTSaveAndLoaderVMTV3", text); };
    // The file holds every point's device values, as the device would get them.
    const QString notCalculated = tr("The table file holds the device values of every point, and those of point %1 "
                                     "cannot be calculated from its values typed.")
                                      .arg(first);
    QString reason;
    if (!FTypedDevValues) {
        why = notCalculated + QLatin1Char(' ') + tr("Press \"Calc. table values\" first.");
        return false;
    }
    if (!FTypedDevValues(*list, pairs, reason) || pairs.size() != size_t(list->Count())) {
        pairs.clear();
        why = notCalculated + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason);
        return false;
    }
    return true;
}

QString TVMTSaveAndLoaderVMTV3::TypedValuesRefusal() const
{
    std::vector<TVMTDevPair> pairs;
    QString why;
    return TypedDeviceValues(pairs, why) ? QString() : why;
}

int TVMTSaveAndLoaderVMTV3::WriteXml(QByteArray& bytes, int selected)
{
    const TVMTableItems_V3* list = FMentendoVMTHolder->VMTable();
    const QChar dec = LocalSettings()->DecimalSeparator();
    int written = 0;
    const bool allMode = FSaveLoadSettings->SaveModeSettings() == tvmtslMode_All;
    // A point typed and not calculated yet goes with the device values its
    // values typed stand for, worked out now; where they cannot be, nothing is written.
    std::vector<TVMTDevPair> calculated;
    QString why;
    if (!TypedDeviceValues(calculated, why)) {
        SetSaveRefusalText(why);
        return 0;
    }
    TVMTableHolder_V3 scratch;
    TVMTableItem_V3* worked = calculated.empty() ? nullptr : scratch.VMTable()->Add();
    // Values typed live in the user pair: the file keeps it whichever frame saves.
    const bool userMode = list->UserValueModeUsedOn() || FUserValuesSaved || !calculated.empty();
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
            if (worked && it->DevValuesUnknown() && IsSelected(it)) {
                worked->Assign(it);
                worked->BeginUpdate();
                worked->SetValue(vmtcInput, calculated[size_t(i)].In);
                worked->SetValue(vmtcOutput, calculated[size_t(i)].Out);
                worked->SetValueValid(vmtcInput, true);
                worked->SetValueValid(vmtcOutput, true);
                worked->EndUpdate();
                it = worked;
            }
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
    return written;
}

int TVMTSaveAndLoaderVMTV3::ReadFile(const QString& fileName, const QByteArray& bytes)
{
    return ReadTableFile(fileName, bytes);
}

int TVMTSaveAndLoaderVMTV3::ReadXml(const QByteArray& bytes)
{
    TVMTableHolder_V3 scratch;
    PrepareScratch(scratch);
    pugi::xml_document doc;
    TFileHeaderData head;
    const pugi::xml_node data =
        OpenXmlData(doc, bytes, kVMTFileRoot, FSaveLoadSettings->AddDevInfoOn(), head);
    if (!data)
        return 0;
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
    pugi::xml_node skipped;
    list->BeginUpdate();
    for (pugi::xml_node n = data.first_child(); n; n = n.next_sibling()) {
        // A point that cannot be read whole refuses the whole file: a value
        // missing, empty or no number is never taken as 0.
        TVMTXmlItemCheck check = CheckVMTXmlItem(n, head.decimalSeparator, slerr::FewerThanAnnounced, userValues);
        if (check.item && check.code == 0 && userValues)
            check = CheckUserPair(n);
        if (!check.item || !point) {
            skipped = skipped ? skipped : n;
            continue;
        }
        if (check.code != 0 || !pointHolder.GetVMTItemFromXMLNode(n, point)) {
            list->EndUpdate();
            return RefusePoint(bytes, n, check.code != 0 ? check.code : slerr::FewerThanAnnounced, check.why);
        }
        if (const TVMTXmlItemCheck units = TakeUnits(n, bytes, *point); units.code != 0) {
            list->EndUpdate();
            return RefusePoint(bytes, n, units.code, units.why);
        }
        ++read;
        if (list->TableMaxSize() >= 0 && list->Count() >= list->TableMaxSize()) {
            list->EndUpdate();
            return RefuseTooMany(*list, read);
        }
        // Each point keeps the units the file gives it: setting a column's unit
        // here would relabel the points read before it.
        if (TVMTableItem_V3* it = list->Add()) {
            it->Assign(point);
            if (!userValues) {
                it->CopyDevDataToUserData();
            } else if (VMTXmlItemHasUserPairAlone(n)) {
                // Typed in the user's units, its device values not worked out yet.
                it->BeginUpdate();
                it->SetUserValuesTyped(true);
                it->SetDevValuesUnknown();
                it->EndUpdate();
            } else if (!n.attribute("UserInputValue")) {
                // A point whose user values were unknown when it was saved: in
                // the units the shown table's user columns have, unless the file names others.
                it->BeginUpdate();
                for (TVMTColumn c : {vmtcUserInput, vmtcUserOutput})
                    if (const TVMTUnit u = HeldList()->ColumnUnit(c); it->Unit(c).Code == 0 && it->Unit(c).Str.isEmpty())
                        it->SetUnit(c, u.Str, u.Code);
                it->SetUserValuesUnknown();
                it->EndUpdate();
            }
            reg = FoldPoint(it, reg);
            ++taken;
        }
        LoadProgress(head.recordNumber, read);
    }
    list->EndUpdate();
    return CommitCounted(CountCheckCode(read, head.recordNumber, taken, &head, reg), bytes, data, skipped, read,
                         head.recordNumber, scratch, taken, userValues);
}

TVMTXmlItemCheck TVMTSaveAndLoaderVMTV3::TakeUnits(const pugi::xml_node& n, const QByteArray& bytes,
                                                   TVMTableItem_V3& point)
{
    // Each column's text and code as one unit: a code the text names where
    // the element gives none, never a text beside a code of another unit.
    static constexpr struct {
        const char* name;
        TVMTColumn column;
        bool saved;
    } kUnits[] = {
        { "Input", vmtcInput, false }, { "Output", vmtcOutput, false },
        { "UserInput", vmtcUserInput, false }, { "UserOutput", vmtcUserOutput, false },
        { "SavedInput", vmtcInput, true }, { "SavedOutput", vmtcOutput, true },
        { "UserSavedInput", vmtcUserInput, true }, { "UserSavedOutput", vmtcUserOutput, true },
    };
    TVMTFileUnit units[std::size(kUnits)];
    bool textNotTaken[std::size(kUnits)] = {};
    for (size_t i = 0; i < std::size(kUnits); ++i) {
        const TVMTXmlItemCheck check = ReadVMTXmlUnit(n, kUnits[i].name, units[i]);
        if (check.code != 0)
            return check;
        textNotTaken[i] = check.textNotTaken;
    }
    for (size_t i = 0; i < std::size(kUnits); ++i)
        if (textNotTaken[i])
            NoteUnitText(n, bytes, kUnits[i].name, units[i]);
    point.BeginUpdate();
    for (size_t i = 0; i < std::size(kUnits); ++i) {
        if (kUnits[i].saved)
            point.SetSavedUnit(kUnits[i].column, units[i].text, units[i].code);
        else
            point.SetUnit(kUnits[i].column, units[i].text, units[i].code);
    }
    point.EndUpdate();
    TVMTXmlItemCheck taken;
    taken.item = true;
    return taken;
}

TVMTXmlItemCheck TVMTSaveAndLoaderVMTV3::CheckUserPair(const pugi::xml_node& n)
{
    // User values come as a pair, or not at all (unknown when saved).
    TVMTXmlItemCheck check;
    check.item = true;
    const bool in = bool(n.attribute("UserInputValue")), out = bool(n.attribute("UserOutputValue"));
    if (in != out) {
        check.code = slerr::FewerThanAnnounced;
        check.why = QCoreApplication::translate("VMTSaveAndLoaderVMTV3", "the item has \"%1\" but no \"%2\".")
                        .arg(QLatin1String(in ? "UserInputValue" : "UserOutputValue"),
                             QLatin1String(in ? "UserOutputValue" : "UserInputValue"));
    }
    return check;
}
