#pragma once
// The CSV and older text forms of linearisation-table files, shared by both
// table generations, and the sniffing of a table file's head.
#include "files/FileForms.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace pugi {
class xml_node;
}

// The root element of both generations' XML table files.
inline constexpr char kVMTFileRoot[] = "VMT_Settings_File";

struct TVMTFilePoint {
    double input = 0;
    double output = 0;
};

// A column's unit as a file names it.
struct TVMTFileUnit {
    QString text;
    uint8_t code = 0;
};
// The unit a file's unit text names: the program's text of a HART unit code,
// the engine's or the first table generation's, or the symbol of a volume
// unit ("l", "m3"; case does not count); code 0 with the text as it stands
// when none matches.
TVMTFileUnit VMTFileUnitOfText(const QString& text);
// Whether text is one of the program's texts of the unit code (several codes
// share a text, as "gal" or "t" do); any text of it when text is empty.
bool VMTFileUnitNamesCode(const QString& text, int code);
// The program's text of a unit code (empty when no table names it).
QString VMTFileUnitTextOfCode(int code);

struct TVMTTextRead {
    int code = 0;            // 0 or the load code of the form's checks
    int line = 0;            // the line that refused the file (0: none named)
    QString why;             // why that line refused it
    bool completion = false; // whether the completion event is due
    bool hasUnits = false;   // the form names its columns' units (CSV), else none (older text form)
    QString inputUnit;
    QString outputUnit;
    int lines = 0;           // lines of the file
    int accepted = 0;        // lines that gave a point
    std::vector<TVMTFilePoint> points;
    std::vector<bool> valid; // older form: both values 0 is not valid
    std::vector<int> pointLines; // the line of each point
    // A last line not ended as the program's files end theirs, taken whole:
    // its line and what to say of it (empty: none).
    int noteLine = 0;
    QString note;
};

// A point element of an XML table file of either generation, checked before
// it is read: an "Item" whose "ID" is no whole number, which lacks "InputValue"
// or "OutputValue", or has a value attribute empty refuses the file with -7; a
// value or unit code that is no number with -15; a device value beyond single
// precision with -16; a unit code beyond 0..255 with codeBeyondByte. Code 0:
// the element is a point (item true) or no "Item" at all (item false), which
// the reader passes over and the count check decides.
struct TVMTXmlItemCheck {
    bool item = false;
    int code = 0;
    QString why;
    // Of a unit: a text no table knows beside a code one does, taken as the
    // code's own name (the file's text is never written back beside it).
    bool textNotTaken = false;
    // Of a unit refused: a text no table knows, and no code says the unit.
    bool untoldText = false;
};
// With userPairStandsAlone a point that gives its user pair may leave out its
// device pair, whole: device values never worked out of the values typed
// (TVMTableItem_V3::DevValuesUnknown). Otherwise, and for half a device pair,
// the missing value refuses the file, saying which.
TVMTXmlItemCheck CheckVMTXmlItem(const pugi::xml_node& n, QChar decimalSeparator, int codeBeyondByte,
                                 bool userPairStandsAlone = false);
// The element leaves its device pair out and gives its user pair.
bool VMTXmlItemHasUserPairAlone(const pugi::xml_node& n);
// A column's unit as a checked point element gives it ("<column>Unit" and
// "<column>UnitCode"; column "Input", "UserOutput", "SavedInput", ...), one
// unit: a text the program knows brings its code where the element gives
// none (or 0); a code alone stands as given, and a text no table knows beside
// a code one does gives way to the code's own name (textNotTaken). Where the text and the code name two units, or neither
// names one the program knows, or the element gives a device value
// ("InputValue", "OutputValue") with neither a text nor a code, the file is
// refused with -15: the point's unit cannot be told.
TVMTXmlItemCheck ReadVMTXmlUnit(const pugi::xml_node& n, const char* column, TVMTFileUnit& unit);
// The same check of a unit that any element of a file gives in two attributes
// (a text and a code, as a parameter file's "Unit" and "UnitCode"); untold
// ends the refusal (what cannot be told), asked for only when one is made.
TVMTXmlItemCheck ReadXmlFileUnit(const pugi::xml_node& n, const char* textName, const char* codeName,
                                 TVMTFileUnit& unit, const std::function<QString()>& untold);
// What a load says of a unit text that was not taken (textNotTaken): the
// file's text, the code and the code's text that stands instead.
QString UnitTextNotTakenNote(const QString& text, int code, const QString& codeText);
// What a table file's count check found: the points its header announces
// (-1: none) against the points it holds, for the code it gave.
QString VMTCountWhy(int code, int read, int announced);
// Why an element among the points is none.
QString VMTSkippedWhy(const pugi::xml_node& n);

// The form of a table file's head; ff_Text is the older text form.
TFileForm SniffVMTForm(const QString& head);
QByteArray WriteVMTCsv(const QString& inputUnit, const QString& outputUnit, const std::vector<TVMTFilePoint>& points,
                       QChar decimalSeparator);
// Field separator and decimal mark are taken from the file itself.
TVMTTextRead ReadVMTCsv(const QByteArray& bytes);
TVMTTextRead ReadVMTOldText(const QByteArray& bytes);
// The count rule of both forms: -14 none accepted, -9 none taken, -7 not all taken.
int VMTTextCountCode(int accepted, int taken);

// The points of a table's selected items in order; `step(i)` follows every item
// (the save progress). Both table generations list their items this way.
template <class TList, class TSelected, class TStep>
std::vector<TVMTFilePoint> SelectedVMTPoints(const TList& list, TSelected selected, TStep step)
{
    std::vector<TVMTFilePoint> points;
    for (int i = 0; i < list.Count(); ++i) {
        if (const auto* it = list.Items(i); selected(it))
            points.push_back({ it->InputValue(), it->OutputValue() });
        step(i);
    }
    return points;
}

template <class TList, class TSelected>
int CountSelectedVMTItems(const TList& list, TSelected selected)
{
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        n += selected(list.Items(i)) ? 1 : 0;
    return n;
}
