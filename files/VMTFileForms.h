#pragma once
// The CSV and older text forms of linearisation-table files, shared by both
// table generations, and the sniffing of a table file's head.
#include "files/FileForms.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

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
// the engine's or the first table generation's (case does not count); code 0
// with the text as it stands when none matches.
TVMTFileUnit VMTFileUnitOfText(const QString& text);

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
};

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
