#pragma once
// What the files of both linearisation-table generations share: the saved
// selection, the CSV writer, the text-form readers, the opening of an XML
// table file and the all-or-nothing commit of a scratch table.
//
// TTable says how a generation reaches its points:
//   THolder, TList, TItem; static TList* List(THolder*) (null without points);
//   static void PrepareScratch(THolder& scratch, const TList& target);
//   static QString InputUnit(const TList&), OutputUnit(const TList&);
//   static TVMTFileUnit Unit(const TList&, bool output); static void SetUnits(TList&, in, out);
//   static TItem* AddTextPoint(TList&, const TVMTFilePoint&);
//   static void TakePoints(THolder& target, const THolder& scratch): the read
//     points into the shown table, whose own settings stay;
//   static void AfterCommit(THolder&, bool userValuesLoaded).
#include "core/CRC32Generator.h"
#include "core/XmlHelpers.h"
#include "files/SaveAndLoader.h"
#include "files/VMTFileForms.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <bit>
#include <string_view>

// The CRC of a point: its input, then its output, as singles.
inline uint32_t FoldVMTPoint(float input, float output, uint32_t reg)
{
    for (const float value : { input, output }) {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            reg = TCRC32Core::ReCountCRC(uint8_t(bits >> (8 * i)), reg);
    }
    return reg;
}

template <class TTable>
class TVMTTableSaveAndLoader : public TSaveAndLoader {
public:
    using THolder = typename TTable::THolder;
    using TList = typename TTable::TList;
    using TItem = typename TTable::TItem;

    using TSaveAndLoader::TSaveAndLoader;

    THolder* SavingVMTHolder() const { return FMentendoVMTHolder; }
    // What the last load that took its points changed of the file's values
    // (their units, a unit text not taken) or took where the user should
    // check it (a last line without its line end), naming the lines; empty: nothing to say.
    QString LoadNote() const override { return FLoadNote; }
    void SetSavingVMTHolder(THolder* value) { FMentendoVMTHolder = value; }

protected:
    // Every point, or only the valid ones.
    virtual bool SaveAllPoints() const = 0;

    int CountSelection() const override
    {
        const TList* list = HeldList();
        if (!list)
            return slerr::NoHolder;
        if (list->Count() == 0)
            return slerr::HolderEmpty;
        const int n = CountSelectedVMTItems(*list, [this](const TItem* it) { return IsSelected(it); });
        return n > 0 ? n : slerr::NothingSelected;
    }
    bool IsSelected(const TItem* it) const { return it && (SaveAllPoints() || it->ValueOkValid()); }
    const TList* HeldList() const { return FMentendoVMTHolder ? TTable::List(FMentendoVMTHolder.data()) : nullptr; }

    int WriteCsv(QByteArray& bytes, int)
    {
        const TList* list = HeldList();
        const std::vector<TVMTFilePoint> points = SelectedVMTPoints(
            *list, [this](const TItem* it) { return IsSelected(it); }, [&](int i) { SaveProgress(list->Count(), i); });
        bytes = WriteVMTCsv(TTable::InputUnit(*list), TTable::OutputUnit(*list), points,
                            LocalSettings()->DecimalSeparator());
        return int(points.size());
    }

    int ReadCsv(const QByteArray& bytes) { return ReadRows(ReadVMTCsv(bytes)); }
    int ReadOldText(const QByteArray& bytes) { return ReadRows(ReadVMTOldText(bytes)); }

    // Reads a table file in the form TableReadForm gives; without a holder to
    // load into nothing is read.
    int ReadTableFile(const QString& fileName, const QByteArray& bytes)
    {
        FLoadNote.clear();
        FReadNotes.clear();
        FNotedUnitTexts.clear();
        if (!HeldList()) {
            ReportLoadError(slerr::NoHolder);
            return 0;
        }
        return ReadForm(TableReadForm(fileName, bytes), bytes);
    }

    // The form a table file is read in: by its name, else by its content; a
    // file under the own extension may also hold a form whose row says so,
    // and a name the saver never writes is read by its content alone.
    TFileForm TableReadForm(const QString& fileName, const QByteArray& bytes) const
    {
        const TFileForm form = FileFormByName(fileName);
        const TFileForm sniffed = SniffVMTForm(SniffText(bytes));
        if (form == ff_SysDef) {
            const TFileFormRow* content = FileFormRow(sniffed);
            return content && content->ReadUnderOwnExtension ? sniffed : ff_SysDef;
        }
        const TFileFormRow* byName = FileFormRow(form);
        return form == ff_None || (byName && byName->NameLeftAlone) ? sniffed : form;
    }

    void PrepareScratch(THolder& scratch) const { TTable::PrepareScratch(scratch, *HeldList()); }

    static QString TooManyPointsWhy(int most)
    {
        return QCoreApplication::translate("VMTTableSaveAndLoader",
                                           "the table holds at most %1 points; the file has more from here on.")
            .arg(most);
    }
    // A table that is full when an XML item would be added: the file holds more than it can take.
    int RefuseTooMany(const TList& list, int item)
    {
        ReportLoadRefusal(slerr::TooManyItems,
                          QCoreApplication::translate("VMTTableSaveAndLoader",
                                                      "\"%1\": the table holds at most %2 points; item %3 of the file is one too many.")
                              .arg(QFileInfo(LoadFileName()).fileName())
                              .arg(list.TableMaxSize())
                              .arg(item));
        LoadCompleted(0);
        return 0;
    }

    // A unit text of a point element that its code does not name, taken as
    // the code's own name: said once for each text of each column.
    void NoteUnitText(const pugi::xml_node& n, const QByteArray& bytes, const char* column, const TVMTFileUnit& unit)
    {
        const QByteArray name = QByteArray(column) + "Unit";
        const QString text = XmlString(n.attribute(name.constData()).value());
        const QString key = QString::fromLatin1(name) + QLatin1Char('\n') + text;
        if (FNotedUnitTexts.contains(key))
            return;
        FNotedUnitTexts.insert(key);
        FReadNotes << FileLineText(LoadFileName(), XmlNodeLine(n, bytes),
                                   QStringLiteral("\"%1\": ").arg(QLatin1String(name))
                                       + UnitTextNotTakenNote(text, unit.code, unit.text));
    }

    // The shown table stays as it was; a line above 0 names where the file was refused and why.
    int Refuse(int code, bool completion, int line = 0, const QString& why = QString())
    {
        FReadNotes.clear();
        FNotedUnitTexts.clear();
        ReportLoadError(code, line, why);
        if (completion)
            LoadCompleted(0);
        return 0;
    }

    // A point element of an XML table file that refuses the file, with its line and why.
    int RefusePoint(const QByteArray& bytes, const pugi::xml_node& n, int code, const QString& why)
    {
        return Refuse(code, true, XmlNodeLine(n, bytes), why);
    }

    // The count check of an XML table file: a refusal names the header's
    // count (its line) against the points the file holds, and the first
    // element passed over as no point.
    int CommitCounted(int code, const QByteArray& bytes, const pugi::xml_node& data, const pugi::xml_node& skipped,
                      int read, int announced, THolder& scratch, int taken, bool userValuesLoaded = false)
    {
        if (code == 0)
            return Commit(code, scratch, taken, true, userValuesLoaded);
        const pugi::xml_node header = data.parent().child("Header");
        const pugi::xml_node count = header.child("Record_Number");
        int line = XmlNodeLine(count ? count : (header ? header : data), bytes);
        QString why = VMTCountWhy(code, read, announced);
        if (skipped) {
            line = XmlNodeLine(skipped, bytes);
            why = VMTSkippedWhy(skipped) + QStringLiteral("; ") + why;
        }
        return Refuse(code, true, std::max(line, 1), why);
    }

    int Commit(int code, THolder& scratch, int taken, bool completion, bool userValuesLoaded = false)
    {
        if (code != 0)
            return Refuse(code, completion);
        // What goes to the device is in its table's units: converted, or the file refused.
        QString why, converted;
        if (!TTable::ToDeviceUnits(*TTable::List(&scratch), *HeldList(), converted, why))
            return Refuse(slerr::BadRow, completion, 0, why);
        if (!converted.isEmpty())
            FReadNotes << converted;
        FLoadNote = FReadNotes.join(QStringLiteral("\r\n"));
        TTable::TakePoints(*FMentendoVMTHolder, scratch);
        TTable::AfterCommit(*FMentendoVMTHolder, userValuesLoaded);
        SetLoadCode(0);
        LoadCompleted(taken);
        return taken;
    }

    int ReadRows(const TVMTTextRead& rows)
    {
        LoadedFileInfo()->InitValues();
        THolder scratch;
        PrepareScratch(scratch);
        // The readers refuse a number the device's singles cannot hold.
        if (rows.code != 0)
            return Refuse(rows.code, rows.completion, rows.line, rows.why);
        if (rows.noteLine > 0)
            FReadNotes << FileLineText(LoadFileName(), rows.noteLine, rows.note);
        TList* list = TTable::List(&scratch);
        if (const int most = list->TableMaxSize(); most >= 0 && rows.points.size() > size_t(most))
            return Refuse(slerr::TooManyItems, true, rows.pointLines[size_t(most)], TooManyPointsWhy(most));
        LoadProgress(rows.lines, 0);
        int taken = 0;
        int firstNotTaken = 0;
        list->BeginUpdate();
        // A form without units holds values in the table's own units; a unit
        // named in the file brings its code, so the points can be converted.
        const TList& shown = *HeldList();
        TTable::SetUnits(*list, rows.hasUnits ? VMTFileUnitOfText(rows.inputUnit) : TTable::Unit(shown, false),
                         rows.hasUnits ? VMTFileUnitOfText(rows.outputUnit) : TTable::Unit(shown, true));
        for (size_t i = 0; i < rows.points.size(); ++i) {
            if (TItem* it = TTable::AddTextPoint(*list, rows.points[i])) {
                it->SetValueOkValid(rows.valid[i]);
                ++taken;
            } else if (firstNotTaken == 0) {
                firstNotTaken = rows.pointLines[i];
            }
            LoadProgress(rows.lines, int(i) + 1);
        }
        list->EndUpdate();
        const int code = VMTTextCountCode(rows.accepted, taken);
        if (code == slerr::NoItemNoCount)
            return Refuse(code, true, 1,
                          QCoreApplication::translate("VMTTableSaveAndLoader", "no row of two numbers follows this line."));
        if (code != 0)
            return Refuse(code, true, firstNotTaken,
                          QCoreApplication::translate("VMTTableSaveAndLoader", "the table does not take this row's point."));
        return Commit(code, scratch, taken, true);
    }

    // The data element of an XML table file whose header and device pass;
    // else a null node, the refusal already committed.
    pugi::xml_node OpenXmlData(pugi::xml_document& doc, const QByteArray& bytes, const char* oldRoot,
                               bool deviceBlockRequired, TFileHeaderData& head)
    {
        QString why;
        int line = 0;
        if (!ParseXmlFileBytes(doc, bytes, &why, &line)) {
            Refuse(slerr::ReadFailed, false, line, why);
            return {};
        }
        const pugi::xml_node root = FindRoot(doc, kVMTFileRoot, oldRoot);
        if (!root) {
            ReportNoRoot(doc, bytes, kVMTFileRoot);
            LoadCompleted(0);
            return {};
        }
        pugi::xml_node where;
        int code = ReadHeader(root, head, &why, &where);
        if (code == 0 && deviceBlockRequired && !head.hasDeviceBlock) {
            code = slerr::HeaderRefused;
            why = NoDeviceBlockWhy();
            where = root.child("Header");
        }
        if (code != 0) {
            ReportHeaderRefusal(code, root, where, bytes, why);
            return {};
        }
        if (!DeviceCheckPasses()) {
            Refuse(slerr::DeviceMismatch, false);
            return {};
        }
        const pugi::xml_node data = root.child("VMT_Data");
        if (!data) {
            ReportNoDataElement(root, bytes, "VMT_Data",
                                QCoreApplication::translate("VMTTableSaveAndLoader", "the table's points"));
            LoadCompleted(0);
        }
        return data;
    }

    // What the forms of a table file are, for a file of none of them.
    QString KnownFormsText() const override
    {
        return QCoreApplication::translate("VMTTableSaveAndLoader",
                                           "A table file is XML with the root <VMT_Settings_File>, CSV headed "
                                           "\"Source [m];Output [liter]\", or the older text form, whose first line "
                                           "holds \";Tarvo Linarisation table\".");
    }

    QPointer<THolder> FMentendoVMTHolder;
    QString FLoadNote;
    QStringList FReadNotes;        // what the reading of the load under way has to say
    QSet<QString> FNotedUnitTexts; // the unit texts said already
};
