#pragma once
// The file forms of the savers and the row a saver's table holds for each: its
// code, extension, file-dialog caption, writer with the saved type it records,
// and reader.
#include "core/DevFajlSaveLoadSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <iterator>
#include <span>

// The file forms. The numbers are the form codes the settings' save and saved
// types name (TDefaultSaveFajlTypes, TSavedFajlTypes); ff_Count follows the last.
enum TFileForm : int { ff_None = 0, ff_SysDef = 1, ff_Xml = 2, ff_Csv = 3, ff_Text = 4, ff_Count };
inline constexpr TFileForm kFileForms[] = { ff_SysDef, ff_Xml, ff_Csv, ff_Text };

constexpr bool FileFormsListed()
{
    for (int i = 0; i < int(std::size(kFileForms)); ++i)
        if (kFileForms[i] != ff_SysDef + i)
            return false;
    return int(std::size(kFileForms)) == ff_Count - ff_SysDef;
}
static_assert(FileFormsListed(), "kFileForms lists every form of TFileForm in order");

class TSaveAndLoader;

// One file form of a saver. A saver's table holds a row for every form, its own
// form first, the rest in the order its file dialogs offer them; a form the
// saver does not know has a row without writer, reader or extension.
struct TFileFormRow {
    TFileForm Form = ff_None;
    // Without the dot; nullptr: recognised by its content only.
    const char* Extension = nullptr;
    // The file dialogs' caption (translated in the table's context); nullptr: not offered.
    const char* FilterCaption = nullptr;
    // nullptr: the form is never written (a save under its name writes nothing).
    int (*Write)(TSaveAndLoader& saver, QByteArray& bytes, int selected) = nullptr;
    // What the settings record as saved once Write wrote (sft_NotDefined without a writer).
    TSavedFajlTypes Saved = sft_NotDefined;
    // nullptr: the form is never read.
    int (*Read)(TSaveAndLoader& saver, const QByteArray& bytes) = nullptr;
    // A file under the own form's extension whose content is of this form is
    // read as this form (a table's older text form).
    bool ReadUnderOwnExtension = false;
    // A file under this extension is never written (a save under it writes
    // nothing); one is read by its content alone, as a name of no known form.
    bool NameLeftAlone = false;
};

// A saver's table is whole: every form once, the own form first, a writer
// with its saved type, an extension for what the dialogs offer or a name leaves alone.
constexpr bool FileFormRowsComplete(std::span<const TFileFormRow> rows)
{
    if (rows.size() != std::size(kFileForms) || rows.front().Form != ff_SysDef)
        return false;
    for (TFileForm form : kFileForms) {
        int found = 0;
        for (const TFileFormRow& row : rows)
            found += row.Form == form ? 1 : 0;
        if (found != 1)
            return false;
    }
    for (const TFileFormRow& row : rows) {
        if ((row.Write != nullptr) != (row.Saved != sft_NotDefined))
            return false;
        if ((row.FilterCaption || row.NameLeftAlone) && !row.Extension)
            return false;
        if (row.NameLeftAlone && (row.Write || row.FilterCaption))
            return false;
    }
    return true;
}

// A saver's table of forms. It is made only from a whole table
// (FileFormRowsComplete), at compile time: a form without its row does not build.
class TFileFormTable {
public:
    template <std::size_t N>
    consteval TFileFormTable(const TFileFormRow (&rows)[N])
        : FRows(rows)
    {
        if (!FileFormRowsComplete(FRows))
            throw "a file form lacks its row, or a row is incomplete (FileFormRowsComplete)";
    }
    auto begin() const { return FRows.begin(); }
    auto end() const { return FRows.end(); }
    const TFileFormRow& front() const { return FRows.front(); }
    std::size_t size() const { return FRows.size(); }

private:
    std::span<const TFileFormRow> FRows;
};

// The row of a form; nullptr when the table has none.
const TFileFormRow* FileFormRowOf(TFileFormTable forms, TFileForm form);
// "caption (*.ext)" of each form the dialogs offer, in the table's order.
QStringList FileFormFilters(TFileFormTable forms, const char* context);
// "(*.a *.b)": the patterns of the offered forms together.
QString FileFormPatterns(TFileFormTable forms);
// The form of a dialog's 1-based filter index; any other index gives the own form.
const TFileFormRow& FileFormOfFilter(TFileFormTable forms, int filterIndex);
