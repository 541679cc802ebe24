#include "files/VMTFileForms.h"

#include "core/HARTUnitCodeTable.h"
#include "files/SaveAndLoader.h"
#include "hart/HARTGenericUnits.h"
#include "tables/VMTContainer.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString TrVMTFileForms(const char* s)
{
    return QCoreApplication::translate("VMTFileForms", s);
}

QString Between(const QString& line, const QString& start, const QString& end)
{
    const qsizetype s = line.indexOf(start);
    if (s < 0)
        return {};
    const qsizetype from = s + start.size();
    const qsizetype e = line.indexOf(end, from);
    return e < 0 ? QString() : line.mid(from, e - from);
}

} // namespace

TVMTFileUnit VMTFileUnitOfText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return { text, 0 };
    for (Qt::CaseSensitivity cs : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
        const auto same = [&](const QString& name) { return !name.isEmpty() && name.compare(t, cs) == 0; };
        for (const THARTUnitCodeTableOneItemType& row : HARTUnitCodeTableRows())
            if (row.UnitCode <= 255 && same(QString::fromUtf8(row.UnitStr)))
                return { text, uint8_t(row.UnitCode) };
        for (const THARTUnitCodeStr& row : HARTUnitCodeStrTable())
            if (row.Code >= 0 && row.Code <= 255 && same(QString::fromUtf8(row.Text)))
                return { text, uint8_t(row.Code) };
        for (int code = 1; code <= 255; ++code)
            if (same(VMTUnitTextByUnitCode(code)))
                return { text, uint8_t(code) };
    }
    return { text, 0 };
}

TFileForm SniffVMTForm(const QString& head)
{
    if (head.contains(QLatin1String("VMT_Settings_File")))
        return head.contains(QLatin1String("DeviceDatas")) ? ff_SysDef : ff_Xml;
    if (head.contains(QLatin1String("Source")) && head.contains(QLatin1String("Output")))
        return ff_Csv;
    if (head.contains(QLatin1String(";Tarvo Linarisation table")))
        return ff_Text;
    return ff_None;
}

QByteArray WriteVMTCsv(const QString& inputUnit, const QString& outputUnit, const std::vector<TVMTFilePoint>& points,
                       QChar dec)
{
    QString out = QStringLiteral("Source [%1];Output [%2]\r\n").arg(inputUnit, outputUnit);
    for (const TVMTFilePoint& p : points)
        out += FileFixed2Text(p.input, dec) + QLatin1Char(';') + FileFixed2Text(p.output, dec) + QStringLiteral("\r\n");
    return out.toUtf8();
}

// The first line of a text form when its lines are whole and it passes
// headerOk; else the code (and the line) say why not.
static QString StartRows(const TTextLines& lines, TVMTTextRead& r, bool (*headerOk)(const QString&))
{
    r.lines = lines.Count();
    if (!lines.Ok()) {
        r.code = lines.Refusal() == TTextLines::tl_CutOff ? slerr::CutOffRow : slerr::LineTooLong;
        r.line = lines.RefusedLine();
        r.why = lines.RefusalWhy();
        return QString();
    }
    const QString first = lines.Count() > 0 ? lines.FirstLines(1).first() : QString();
    if (lines.Count() == 0)
        r.code = slerr::FileMissing;
    else if (!headerOk(first))
        r.code = slerr::BadTextHeader;
    return first;
}

namespace {

// A row that cannot be read refuses the whole file (a table with a point
// missing is a wrong table); a last row without its line end that is no
// whole row was cut off. A row with more fields than a point has is no row
// cut short, with or without its line end.
void RefuseRow(TVMTTextRead& r, const TTextLines::TLine& line, const QString& why, bool tooManyFields = false)
{
    const bool cut = !line.Ended && !tooManyFields;
    r.code = cut ? slerr::CutOffRow : slerr::BadRow;
    r.line = line.Number;
    r.why = cut ? TTextLines::CutOffWhy() : why;
    r.points.clear();
    r.valid.clear();
    r.pointLines.clear();
}

void TakePoint(TVMTTextRead& r, const TTextLines::TLine& line, const TVMTFilePoint& p, bool valid)
{
    r.points.push_back(p);
    r.valid.push_back(valid);
    r.pointLines.push_back(line.Number);
}

} // namespace

TVMTTextRead ReadVMTCsv(const QByteArray& bytes)
{
    TVMTTextRead r;
    const TTextLines lines(bytes, kFileRowLineRules);
    const QString first = StartRows(lines, r, [](const QString& l) {
        return l.contains(QLatin1String("Source")) && l.contains(QLatin1String("Output"));
    });
    if (r.code != 0)
        return r;
    if (first.startsWith(QLatin1String("Source [")))
        r.inputUnit = Between(first, QStringLiteral("Source ["), QStringLiteral("];"));
    r.outputUnit = Between(first, QStringLiteral("Output ["), QStringLiteral("]"));
    r.hasUnits = true;
    r.completion = true;
    // Our files put a semicolon between the fields; other tools may use a comma.
    const QChar sep = first.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    for (const TTextLines::TLine& line : lines) {
        if (line.Number == 1 || TTextLines::IsBlank(line.Bytes))
            continue;
        const QString l = lines.Decode(line.Bytes);
        const QStringList f = l.split(sep);
        // Empty fields after the two columns (a spreadsheet's trailing
        // separators) are no value; any other is: with a comma between the
        // fields and a decimal comma, 2,5,20,5 is no pair of numbers at all.
        if (std::any_of(f.begin() + std::min<qsizetype>(f.size(), 2), f.end(),
                        [](const QString& x) { return !x.trimmed().isEmpty(); })) {
            RefuseRow(r, line,
                      TrVMTFileForms("\"%1\" holds %2 fields; a row holds two, the input and the output value.")
                          .arg(LineExcerpt(l), QString::number(f.size())),
                      true);
            break;
        }
        TVMTFilePoint p;
        if (f.size() < 2 || !TryFileTextToFloat(f[0], p.input) || !TryFileTextToFloat(f[1], p.output)) {
            RefuseRow(r, line, TrVMTFileForms("\"%1\" is no pair of numbers.").arg(LineExcerpt(l)));
            break;
        }
        TakePoint(r, line, p, true);
    }
    r.accepted = int(r.points.size());
    return r;
}

TVMTTextRead ReadVMTOldText(const QByteArray& bytes)
{
    TVMTTextRead r;
    const TTextLines lines(bytes, kFileRowLineRules);
    StartRows(lines, r, [](const QString& l) { return !l.isEmpty(); });
    if (r.code != 0)
        return r;
    r.completion = true;
    for (const TTextLines::TLine& line : lines) {
        if (line.Number == 1 || TTextLines::IsBlank(line.Bytes))
            continue;
        const QString l = lines.Decode(line.Bytes);
        // Any blank separates, a non-breaking space too: 1 234,5 is two fields.
        const QStringList f = l.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() > 2) {
            RefuseRow(r, line,
                      TrVMTFileForms("\"%1\" holds %2 fields; a row holds two numbers separated by a blank.")
                          .arg(LineExcerpt(l), QString::number(f.size())),
                      true);
            break;
        }
        TVMTFilePoint p;
        if (f.size() < 2 || !TryFileTextToFloat(f[0], p.input) || !TryFileTextToFloat(f[1], p.output)) {
            RefuseRow(r, line, TrVMTFileForms("\"%1\" is no pair of numbers separated by a blank.").arg(LineExcerpt(l)));
            break;
        }
        TakePoint(r, line, p, p.input != 0 || p.output != 0);
    }
    r.accepted = int(r.points.size());
    return r;
}

int VMTTextCountCode(int accepted, int taken)
{
    if (accepted == 0)
        return slerr::NoItemNoCount;
    if (taken == 0)
        return slerr::NothingTaken;
    return taken == accepted ? 0 : slerr::FewerThanAnnounced;
}
