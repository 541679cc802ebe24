#pragma once
// The file forms of the savers and the row a saver's table holds for each: its
// code, extension, file-dialog caption, writer and reader.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <span>

// The file forms. The numbers are the form codes the settings' save and saved
// types name (TDefaultSaveFajlTypes, TSavedFajlTypes).
enum TFileForm : int { ff_None = 0, ff_SysDef = 1, ff_Xml = 2, ff_Csv = 3, ff_Text = 4 };
inline constexpr TFileForm kFileForms[] = { ff_SysDef, ff_Xml, ff_Csv, ff_Text };

class TSaveAndLoader;

// One file form of a saver. A saver's table holds a row per form it knows,
// its own form first, the rest in the order its file dialogs offer them; a
// form without a row is neither written nor read.
struct TFileFormRow {
    TFileForm Form = ff_None;
    // Without the dot; nullptr: recognised by its content only.
    const char* Extension = nullptr;
    // The file dialogs' caption (translated in the table's context); nullptr: not offered.
    const char* FilterCaption = nullptr;
    // nullptr: the form is never written (a save under its name writes nothing).
    int (*Write)(TSaveAndLoader& saver, QByteArray& bytes, int selected) = nullptr;
    // nullptr: the form is never read.
    int (*Read)(TSaveAndLoader& saver, const QByteArray& bytes) = nullptr;
};
using TFileFormTable = std::span<const TFileFormRow>;

// The row of a form; nullptr when the table has none.
const TFileFormRow* FileFormRowOf(TFileFormTable forms, TFileForm form);
// "caption (*.ext)" of each form the dialogs offer, in the table's order.
QStringList FileFormFilters(TFileFormTable forms, const char* context);
// "(*.a *.b)": the patterns of the offered forms together.
QString FileFormPatterns(TFileFormTable forms);
// The form of a dialog's 1-based filter index; any other index gives the own form.
const TFileFormRow& FileFormOfFilter(TFileFormTable forms, int filterIndex);
// The name with the extension: the name's own replaced, or appended when it has none.
QString FileNameWithExtension(const QString& fileName, const char* extension);
