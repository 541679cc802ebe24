#include "files/VMTFileForms.h"

#include "core/HARTUnitCodeTable.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"
#include "files/SaveAndLoader.h"
#include "hart/HARTGenericUnits.h"
#include "tables/VMTContainer.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>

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

// The symbols a file made by hand gives the units whose texts in the program
// are words ("liter", "CuMt", "degC", "sec"): the volume units and those of the
// device family's own parameters.
constexpr struct {
    const char16_t* symbol;
    int code;
} kUnitSymbols[] = { { u"l", 41 },       { u"m3", 43 }, { u"m\u00B3", 43 }, { u"\u00B0C", 32 }, { u"\u2103", 32 },
                     { u"\u00B0F", 33 }, { u"s", 51 },  { u"h", 52 } };

// Every name the program gives a unit code, looked up once per program run:
// a file of many rows asks for each row's unit.
struct TUnitNames {
    QHash<QString, uint8_t> exact;  // a name to its code, the first table's first row winning
    QHash<QString, uint8_t> folded; // the same with case folded
    std::array<QStringList, 256> namesOf; // every name of a code
    std::array<QString, 256> textOf;      // the program's text of a code
};

TUnitNames BuildUnitNames()
{
    TUnitNames n;
    // In the order a name is looked for: the core table, the engine's, the
    // first table generation's, the symbols; the first row of a name wins.
    std::vector<std::pair<QString, int>> order;
    for (const THARTUnitCodeTableOneItemType& row : HARTUnitCodeTableRows())
        order.emplace_back(QString::fromUtf8(row.UnitStr), int(row.UnitCode));
    for (const THARTUnitCodeStr& row : HARTUnitCodeStrTable())
        order.emplace_back(QString::fromUtf8(row.Text), row.Code);
    for (int code = 1; code <= 255; ++code)
        order.emplace_back(VMTUnitTextByUnitCode(code), code);
    for (const auto& alias : kUnitSymbols)
        order.emplace_back(QString::fromUtf16(alias.symbol), alias.code);
    for (const auto& [name, code] : order) {
        if (name.isEmpty() || code < 0 || code > 255)
            continue;
        n.namesOf[size_t(code)] << name;
        if (!n.exact.contains(name))
            n.exact.insert(name, uint8_t(code));
        if (const QString key = name.toCaseFolded(); !n.folded.contains(key))
            n.folded.insert(key, uint8_t(code));
    }
    for (int code = 0; code <= 255; ++code) {
        QString text;
        for (const THARTUnitCodeTableOneItemType& row : HARTUnitCodeTableRows())
            if (text.isEmpty() && row.UnitCode == code && row.UnitStr[0] != '\0')
                text = QString::fromUtf8(row.UnitStr);
        for (const THARTUnitCodeStr& row : HARTUnitCodeStrTable())
            if (text.isEmpty() && row.Code == code && row.Text[0] != '\0')
                text = QString::fromUtf8(row.Text);
        n.textOf[size_t(code)] = text.isEmpty() ? VMTUnitTextByUnitCode(code) : text;
    }
    return n;
}

const TUnitNames& UnitNames()
{
    static const TUnitNames names = BuildUnitNames();
    return names;
}

} // namespace

TVMTFileUnit VMTFileUnitOfText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return { text, 0 };
    const TUnitNames& names = UnitNames();
    if (const auto it = names.exact.constFind(t); it != names.exact.cend())
        return { text, *it };
    if (const auto it = names.folded.constFind(t.toCaseFolded()); it != names.folded.cend())
        return { text, *it };
    return { text, 0 };
}

bool VMTFileUnitNamesCode(const QString& text, int code)
{
    if (code < 0 || code > 255)
        return false;
    const QStringList& names = UnitNames().namesOf[size_t(code)];
    const QString t = text.trimmed();
    if (t.isEmpty())
        return !names.isEmpty();
    return std::any_of(names.begin(), names.end(),
                       [&t](const QString& name) { return name.compare(t, Qt::CaseInsensitive) == 0; });
}

QString VMTFileUnitTextOfCode(int code)
{
    return code < 0 || code > 255 ? VMTUnitTextByUnitCode(code) : UnitNames().textOf[size_t(code)];
}

TVMTXmlItemCheck ReadXmlFileUnit(const pugi::xml_node& n, const char* textName, const char* codeName,
                                 TVMTFileUnit& unit, const std::function<QString()>& untold)
{
    TVMTXmlItemCheck c;
    c.item = true;
    const QString text = XmlString(n.attribute(textName).value());
    int code = 0;
    const bool coded = TryTextToInt(XmlString(n.attribute(codeName).value()), code) && code > 0;
    unit = { text, uint8_t(coded ? code : 0) };
    if (text.trimmed().isEmpty())
        return c;
    const TVMTFileUnit named = VMTFileUnitOfText(text);
    if (named.code != 0 && !coded) {
        unit.code = named.code;
        return c;
    }
    if (coded && VMTFileUnitNamesCode(text, code))
        return c;
    if (coded && named.code == 0 && VMTFileUnitNamesCode(QString(), code)) {
        // The code says the unit; a text of none is never written back beside it.
        c.textNotTaken = true;
        unit.text = VMTFileUnitTextOfCode(code);
        return c;
    }
    c.code = slerr::BadRow;
    const QString quotedText = QuotedXmlAttribute(n, textName);
    if (named.code != 0)
        c.why = TrVMTFileForms("%1 is the unit of code %2, but %3 is \"%4\": %5")
                    .arg(quotedText)
                    .arg(named.code)
                    .arg(QuotedXmlAttribute(n, codeName), VMTFileUnitTextOfCode(code), untold());
    else if (coded)
        c.why = TrVMTFileForms("%1 is no unit the program knows, nor is %2 the code of one: %3")
                    .arg(quotedText, QuotedXmlAttribute(n, codeName), untold());
    else {
        c.untoldText = true;
        c.why = TrVMTFileForms("%1 is no unit the program knows, and no \"%2\" says which it is: %3")
                    .arg(quotedText, QString::fromLatin1(codeName), untold());
    }
    return c;
}

QString UnitTextNotTakenNote(const QString& text, int code, const QString& codeText)
{
    return TrVMTFileForms("the file's unit text \"%1\" is no unit the program knows; its unit code %2 (%3) is taken.")
        .arg(LineExcerpt(text))
        .arg(code)
        .arg(codeText);
}

TVMTXmlItemCheck ReadVMTXmlUnit(const pugi::xml_node& n, const char* column, TVMTFileUnit& unit)
{
    const QByteArray textName = QByteArray(column) + "Unit";
    const QByteArray codeName = textName + "Code";
    // A device value the element gives is in some unit: with neither text nor
    // code the point's unit cannot be told.
    const QByteArray valueName = QByteArray(column) + "Value";
    const bool devicePair = valueName == "InputValue" || valueName == "OutputValue";
    int code = 0;
    const bool coded
        = TryTextToInt(XmlString(n.attribute(codeName.constData()).value()), code) && code > 0;
    if (devicePair && XmlString(n.attribute(textName.constData()).value()).trimmed().isEmpty() && !coded
        && n.attribute(valueName.constData())) {
        TVMTXmlItemCheck c;
        c.item = true;
        unit = {};
        c.code = slerr::BadRow;
        c.why = TrVMTFileForms("\"%1\" has no unit: neither \"%2\" nor \"%3\" names one, so the point's unit "
                               "cannot be told.")
                    .arg(QLatin1String(valueName), QLatin1String(textName), QLatin1String(codeName));
        return c;
    }
    return ReadXmlFileUnit(n, textName.constData(), codeName.constData(), unit,
                           [] { return TrVMTFileForms("the point's unit cannot be told."); });
}

bool VMTXmlItemHasUserPairAlone(const pugi::xml_node& n)
{
    return !n.attribute("InputValue") && !n.attribute("OutputValue") && n.attribute("UserInputValue")
        && n.attribute("UserOutputValue");
}

TVMTXmlItemCheck CheckVMTXmlItem(const pugi::xml_node& n, QChar sep, int codeBeyondByte, bool userPairStandsAlone)
{
    TVMTXmlItemCheck c;
    c.item = n.type() == pugi::node_element && std::string_view(n.name()) == "Item";
    if (!c.item)
        return c;
    const auto refuse = [&c](int code, const QString& why) {
        c.code = code;
        c.why = why;
        return c;
    };
    const auto quoted = [&n](const char* name) { return QuotedXmlAttribute(n, name); };
    const pugi::xml_attribute id = n.attribute("ID");
    int number = 0;
    if (!id)
        return refuse(slerr::FewerThanAnnounced, TrVMTFileForms("the item has no \"ID\"."));
    if (!TryTextToInt(XmlString(id.value()), number))
        return refuse(slerr::FewerThanAnnounced, TrVMTFileForms("%1 is not a whole number.").arg(quoted("ID")));
    // In the order the element gives them: the first attribute at fault is the one told.
    for (const pugi::xml_attribute& a : n.attributes()) {
        const std::string_view name = a.name();
        const QString text = XmlString(a.value());
        if (name.ends_with("UnitCode")) {
            int code = 0;
            if (!TryTextToInt(text, code))
                return refuse(slerr::BadRow, TrVMTFileForms("%1 is not a whole number.").arg(quoted(a.name())));
            if (code < 0 || code > 255)
                return refuse(codeBeyondByte, TrVMTFileForms("%1 is no unit code (0 to 255).").arg(quoted(a.name())));
            continue;
        }
        if (!name.ends_with("Value"))
            continue;
        double v = 0;
        if (text.trimmed().isEmpty())
            return refuse(slerr::FewerThanAnnounced, TrVMTFileForms("%1 holds no value.").arg(quoted(a.name())));
        // A number that stops at its decimal mark lost a digit, as in every other form of file.
        if (EndsInDecimalMark(text))
            return refuse(slerr::BadRow, TrVMTFileForms("%1: %2").arg(quoted(a.name()), EndsInDecimalMarkWhy(text)));
        if (!TryFileTextToFloat(text, v, sep))
            return refuse(slerr::BadRow, XmlNotANumberText(n, a.name()));
        // The device keeps its own values (and their saved copies) as singles.
        const bool device = !name.starts_with("User");
        if (device && !FitsSingle(v))
            return refuse(slerr::ValueOutOfRange,
                          TrVMTFileForms("%1 is beyond the range the device's table holds.").arg(quoted(a.name())));
    }
    if (userPairStandsAlone && VMTXmlItemHasUserPairAlone(n))
        return c;
    for (const char* required : {"InputValue", "OutputValue"}) {
        if (n.attribute(required))
            continue;
        // A point typed in the user's units whose device values were never worked out.
        if (VMTXmlItemHasUserPairAlone(n))
            return refuse(slerr::FewerThanAnnounced,
                          TrVMTFileForms("the item has no device values (\"InputValue\", \"OutputValue\"): they were "
                                         "not calculated from the values typed (\"UserInputValue\", "
                                         "\"UserOutputValue\") when the file was saved, and this table holds no "
                                         "values typed in the user's units."));
        return refuse(slerr::FewerThanAnnounced,
                      TrVMTFileForms("the item has no \"%1\".").arg(QLatin1String(required)));
    }
    return c;
}

QString VMTCountWhy(int code, int read, int announced)
{
    switch (code) {
    case slerr::CrcMismatch:
        return TrVMTFileForms("the points do not give the checksum the header holds (\"CRC_Checksum\").");
    case slerr::NothingTaken: return TrVMTFileForms("no point of the file could be taken into the table.");
    case slerr::NoItemNoCount: return TrVMTFileForms("the file holds no point, and its header gives no count (\"Record_Number\").");
    case slerr::NoItemNoneAnnounced: return TrVMTFileForms("the file holds no point.");
    case slerr::NoCountInHeader:
        return TrVMTFileForms("the header gives no count of points (\"Record_Number\"), the file holds %1.").arg(read);
    default: break;
    }
    return TrVMTFileForms("the header announces %1 (\"Record_Number\"), the file holds %2 points.").arg(announced).arg(read);
}

QString VMTSkippedWhy(const pugi::xml_node& n)
{
    if (n.type() == pugi::node_element)
        return TrVMTFileForms("the element <%1> is no point (\"Item\")").arg(XmlString(n.name()));
    return TrVMTFileForms("the text \"%1\" stands among the points").arg(LineExcerpt(XmlString(n.value()).trimmed()));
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
static QString StartRows(const TTextLines& lines, TVMTTextRead& r, bool (*headerOk)(const QString&),
                         const QString& headerWhy)
{
    r.lines = lines.Count();
    if (!lines.Ok()) {
        r.code = lines.Refusal() == TTextLines::tl_CutOff ? slerr::CutOffRow : slerr::LineTooLong;
        r.line = lines.RefusedLine();
        r.why = lines.RefusalWhy();
        return QString();
    }
    const QString first = lines.Count() > 0 ? lines.FirstLines(1).first() : QString();
    if (lines.Count() == 0) {
        r.code = slerr::FileMissing;
        r.why = EmptyFileWhy();
    } else if (HoldsLoneCr(lines.begin()->Bytes)) {
        // Rows ended by a CR alone all stand in the first line.
        r.code = headerOk(first) ? slerr::BadRow : slerr::BadTextHeader;
        r.line = 1;
        r.why = LoneCrWhy();
    } else if (!headerOk(first)) {
        r.code = slerr::BadTextHeader;
        r.line = 1;
        r.why = headerWhy;
    }
    return first;
}

namespace {

// A refused file hands out no point.
void ClearPoints(TVMTTextRead& r)
{
    r.points.clear();
    r.valid.clear();
    r.pointLines.clear();
}

// A row that cannot be read refuses the whole file (a table with a point
// missing is a wrong table); a last row without its line end that is no
// whole row was cut off. A row with more fields than a point has is no row
// cut short, with or without its line end.
void RefuseRow(TVMTTextRead& r, const TTextLines::TLine& line, const QString& why, bool tooManyFields = false,
               int code = slerr::BadRow)
{
    // A number beyond what the table holds is no row cut short.
    r.code = TextRowRefusal(line, why, r.why, tooManyFields || code != slerr::BadRow);
    if (r.code == slerr::BadRow && r.why == why)
        r.code = code;
    r.line = line.Number;
    ClearPoints(r);
}

// A last row without its line end whose numbers both read is taken when it
// is whole as far as the file tells: a number of another form than its
// column's rows before (35 after rows of 350,00) was cut inside. A row it
// takes is said, with its values, so that the user can check it.
bool TakeUnended(TVMTTextRead& r, const TTextLines::TLine& line, const QStringList& fields,
                 const std::array<TColumnNumberForm, 2>& forms)
{
    if (!line.EndMissing())
        return true;
    for (int i = 0; i < 2 && !line.Ended; ++i) {
        if (!forms[size_t(i)].Fits(fields[i])) {
            r.code = slerr::CutOffRow;
            r.why = CutInNumberWhy(fields[i].trimmed(), forms[size_t(i)].Decimals());
            r.line = line.Number;
            ClearPoints(r);
            return false;
        }
    }
    r.noteLine = line.Number;
    r.note = UnendedLastLineNote(line, TrVMTFileForms("the point of source %1 and output %2")
                                           .arg(LineExcerpt(fields[0].trimmed()), LineExcerpt(fields[1].trimmed())));
    return true;
}

// The two numbers of a row (why not, else): a number ending in its decimal
// mark is none (in a last row without its line end it was cut there), and
// one beyond single precision the device's table cannot hold.
int ReadPair(const QStringList& fields, const QString& noPairWhy, TVMTFilePoint& p, QString& why)
{
    for (int i = 0; i < 2 && i < fields.size(); ++i) {
        if (EndsInDecimalMark(fields[i])) {
            why = EndsInDecimalMarkWhy(fields[i]);
            return slerr::BadRow;
        }
    }
    if (fields.size() < 2 || !TryFileTextToFloat(fields[0], p.input) || !TryFileTextToFloat(fields[1], p.output)) {
        why = noPairWhy;
        return slerr::BadRow;
    }
    for (int i = 0; i < 2; ++i) {
        if (!FitsSingle(i == 0 ? p.input : p.output)) {
            why = TrVMTFileForms("the %1 value \"%2\" is beyond the range the device's table holds.")
                      .arg(i == 0 ? TrVMTFileForms("input") : TrVMTFileForms("output"), LineExcerpt(fields[i].trimmed()));
            return slerr::ValueOutOfRange;
        }
    }
    return 0;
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
    const QString first = StartRows(
        lines, r,
        [](const QString& l) { return l.contains(QLatin1String("Source")) && l.contains(QLatin1String("Output")); },
        TrVMTFileForms("the first line names no \"Source\" and \"Output\" column, as the header of a table's CSV "
                       "file does (\"Source [m];Output [liter]\")."));
    if (r.code != 0)
        return r;
    // Whatever separates the columns (";" as ours, "," as other tools write it).
    if (first.startsWith(QLatin1String("Source [")))
        r.inputUnit = Between(first, QStringLiteral("Source ["), QStringLiteral("]"));
    r.outputUnit = Between(first, QStringLiteral("Output ["), QStringLiteral("]"));
    r.hasUnits = true;
    // Each column names a unit the program knows: its code comes with it, and
    // no point is taken without one.
    for (const auto& [column, text] : { std::pair { "Source", r.inputUnit }, std::pair { "Output", r.outputUnit } }) {
        if (text.trimmed().isEmpty()) {
            r.code = slerr::BadTextHeader;
            r.line = 1;
            r.why = TrVMTFileForms("the column \"%1\" names no unit, so its values could be in any; the header "
                                   "names each column's unit in brackets, as in \"Source [m];Output [liter]\".")
                        .arg(QLatin1String(column));
            return r;
        }
        if (VMTFileUnitOfText(text).code == 0) {
            r.code = slerr::BadTextHeader;
            r.line = 1;
            r.why = TrVMTFileForms("the unit \"%1\" of the column \"%2\" is no unit the program knows, so its "
                                   "points cannot be converted; write it as the program names it, as in \"Source "
                                   "[m];Output [liter]\".")
                        .arg(LineExcerpt(text), QLatin1String(column));
            return r;
        }
    }
    r.completion = true;
    // Our files put a semicolon between the fields; other tools may use a comma.
    const QChar sep = first.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    std::array<TColumnNumberForm, 2> forms;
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
        QString why;
        if (const int code = ReadPair(f, TrVMTFileForms("\"%1\" is no pair of numbers.").arg(LineExcerpt(l)), p, why)) {
            RefuseRow(r, line, why, false, code);
            break;
        }
        if (!TakeUnended(r, line, f, forms))
            break;
        for (int i = 0; i < 2; ++i)
            forms[size_t(i)].See(f[i]);
        TakePoint(r, line, p, true);
    }
    r.accepted = int(r.points.size());
    return r;
}

TVMTTextRead ReadVMTOldText(const QByteArray& bytes)
{
    TVMTTextRead r;
    const TTextLines lines(bytes, kFileRowLineRules);
    StartRows(lines, r, [](const QString& l) { return !l.isEmpty(); },
              TrVMTFileForms("the first line, the title of the table's text form, is empty."));
    if (r.code != 0)
        return r;
    r.completion = true;
    std::array<TColumnNumberForm, 2> forms;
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
        QString why;
        if (const int code = ReadPair(f, TrVMTFileForms("\"%1\" is no pair of numbers separated by a blank.").arg(LineExcerpt(l)),
                                      p, why)) {
            RefuseRow(r, line, why, false, code);
            break;
        }
        if (!TakeUnended(r, line, f, forms))
            break;
        for (int i = 0; i < 2; ++i)
            forms[size_t(i)].See(f[i]);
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
