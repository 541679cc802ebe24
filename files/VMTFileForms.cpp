#include "files/VMTFileForms.h"

#include "core/HARTUnitCodeTable.h"
#include "files/SaveAndLoader.h"
#include "hart/HARTGenericUnits.h"
#include "tables/VMTContainer.h"

namespace {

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

// The lines of a text form whose first line passes headerOk; the code says why not.
static QStringList StartRows(const QByteArray& bytes, TVMTTextRead& r, bool (*headerOk)(const QString&))
{
    const QStringList lines = SplitTextLines(DecodeFileText(bytes));
    r.lines = int(lines.size());
    if (lines.isEmpty())
        r.code = slerr::FileMissing;
    else if (!headerOk(lines.first()))
        r.code = slerr::BadTextHeader;
    return r.code == 0 ? lines : QStringList();
}

TVMTTextRead ReadVMTCsv(const QByteArray& bytes)
{
    TVMTTextRead r;
    const QStringList lines = StartRows(bytes, r, [](const QString& l) {
        return l.contains(QLatin1String("Source")) && l.contains(QLatin1String("Output"));
    });
    if (r.code != 0)
        return r;
    const QString& first = lines.first();
    if (first.startsWith(QLatin1String("Source [")))
        r.inputUnit = Between(first, QStringLiteral("Source ["), QStringLiteral("];"));
    r.outputUnit = Between(first, QStringLiteral("Output ["), QStringLiteral("]"));
    r.hasUnits = true;
    r.completion = true;
    // Our files put a semicolon between the fields; other tools may use a comma.
    const QChar sep = first.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    for (int i = 1; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (l.trimmed().isEmpty())
            continue;
        const qsizetype cut = l.indexOf(sep);
        QString second = cut < 0 ? QString() : l.mid(cut + 1);
        if (const qsizetype next = second.indexOf(sep); next >= 0)
            second.truncate(next);
        TVMTFilePoint p;
        if (cut < 0 || !TryFileTextToFloat(l.left(cut), p.input) || !TryFileTextToFloat(second, p.output)) {
            // A row we cannot read (junk, a number out of range, a cut-off line)
            // refuses the whole file: a table with a point missing is a wrong table.
            r.code = slerr::BadRow;
            r.points.clear();
            r.valid.clear();
            break;
        }
        r.points.push_back(p);
        r.valid.push_back(true);
    }
    r.accepted = int(r.points.size());
    return r;
}

TVMTTextRead ReadVMTOldText(const QByteArray& bytes)
{
    TVMTTextRead r;
    const QStringList lines = StartRows(bytes, r, [](const QString& l) { return !l.isEmpty(); });
    if (r.code != 0)
        return r;
    r.completion = true;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        TVMTFilePoint p;
        if (f.size() >= 2 && TryFileTextToFloat(f[0], p.input) && TryFileTextToFloat(f[1], p.output)) {
            r.points.push_back(p);
            r.valid.push_back(p.input != 0 || p.output != 0);
        }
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
