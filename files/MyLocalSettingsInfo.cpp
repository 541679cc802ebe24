/*
 * Keeps the date and time patterns and the separators of file data, and moves them between the
 * system locale, an XML node and other objects. In automatic mode the checked setters refuse and a
 * refresh reloads the locale's values; in manual mode a setter stores what passes its check.
 * Loading from XML therefore turns manual mode on before it stores anything. Locale patterns are
 * reduced with the same character sets that the checks use.
 */
#include "files/MyLocalSettingsInfo.h"

#include "core/XmlHelpers.h"

#include <QLocale>

namespace {

// Letters stand in upper case only, so a character is upper-cased before it is looked up. The date
// and time separator sets below are these sets without the letters, so a separator found in a
// pattern also passes its own check.
const QString kDateFormatChars = QStringLiteral("YMD.,;\\/: -");
const QString kTimeFormatChars = QStringLiteral("HMS.:,;\\/ ");
const QString kDecimalSeparators = QStringLiteral(",.;");
const QString kListSeparators = QStringLiteral(",.;\\/:");
const QString kDateSeparators = QStringLiteral(".,;\\/: -");
const QString kTimeSeparators = QStringLiteral(".:,;\\/ ");

// On false, found is untouched, so a default set before the call survives.
bool FirstOf(const QString& text, const QString& set, QChar& found)
{
    for (QChar c : text)
        if (set.contains(c)) {
            found = c;
            return true;
        }
    return false;
}

// A locale pattern (Qt notation) reduced to what the format checks accept:
// the AM/PM and time-zone fields have no place in our files.
QString LocalePattern(QString pattern, const QString& allowed)
{
    pattern.remove(QStringLiteral("AP")).remove(QStringLiteral("ap")).remove(QLatin1Char('t'));
    QString out;
    for (QChar c : pattern)
        if (allowed.contains(c.toUpper()))
            out += c;
    // Blanks are allowed characters and outlive the filter: "h:mm:ss AP t" leaves "h:mm:ss" with
    // blanks behind it, which the trim removes.
    return out.trimmed();
}

pugi::xml_node FindNode(const pugi::xml_node& node)
{
    if (!node)
        return {};
    if (std::string_view(node.name()) == "LocalSettings")
        return node;
    return node.child("LocalSettings");
}

// A missing and an empty attribute both give false and leave out untouched; the test for empty
// also keeps at(0) off an empty string.
bool ReadFirstChar(const pugi::xml_node& node, const char* name, QChar& out)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a || !*a.value())
        return false;
    out = XmlString(a.value()).at(0);
    return true;
}

// Unlike ReadFirstChar, an empty attribute counts as read and empties out.
bool ReadText(const pugi::xml_node& node, const char* name, QString& out)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    out = XmlString(a.value());
    return true;
}

} // namespace

TFormatSettings TLocalFormatSettings::ToFormatSettings() const
{
    TFormatSettings fs;
    fs.DecimalSeparator = DecimalSeparator;
    fs.DateSeparator = DateSeparator;
    fs.TimeSeparator = TimeSeparator;
    // The record holds no thousands separator, so one is derived that differs from the decimal
    // one: ',' gives '.', anything else gives ','.
    fs.ThousandSeparator = DecimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    return fs;
}

TLocalFormatSettings GetUserActualFormatSettings()
{
    const QLocale locale = QLocale::system();
    TLocalFormatSettings s;
    s.DateFormat = LocalePattern(locale.dateFormat(QLocale::ShortFormat), kDateFormatChars);
    s.TimeFormat = LocalePattern(locale.timeFormat(QLocale::LongFormat), kTimeFormatChars);
    if (!TMyLocalSettingsInfo::CheckDateFormatIsOk(s.DateFormat))
        s.DateFormat = QStringLiteral("yyyy.mm.dd");
    if (!TMyLocalSettingsInfo::CheckTimeFormatIsOk(s.TimeFormat))
        s.TimeFormat = QStringLiteral("h:mm:ss");
    const QString point = locale.decimalPoint();
    s.DecimalSeparator = point.size() == 1 ? point.at(0) : QLatin1Char('.');
    // The platform has no list separator; this is the usual pairing with the decimal one.
    s.ListItemSeparator = s.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    // The default comes first because the lookup changes it only when the pattern holds a
    // separator: "M/d/yy" gives '/', "yyyyMMdd" keeps '.'.
    s.DateSeparator = QLatin1Char('.');
    TMyLocalSettingsInfo::GetDateSeparatorFromDateFormatStr(s.DateFormat, s.DateSeparator);
    s.TimeSeparator = QLatin1Char(':');
    TMyLocalSettingsInfo::GetTimeSepratorFromTimeFormatStr(s.TimeFormat, s.TimeSeparator);
    return s;
}

// The mode starts as automatic, so the fields are filled from the locale at once.
TMyLocalSettingsInfo::TMyLocalSettingsInfo(QObject* owner)
    : TComponent(owner)
{
    LoadSystemDefaultLocalSettings();
}

void TMyLocalSettingsInfo::LoadSystemDefaultLocalSettings()
{
    const TLocalFormatSettings s = GetUserActualFormatSettings();
    FDateFormat = s.DateFormat;
    FTimeFormat = s.TimeFormat;
    FDecimalSeparator = s.DecimalSeparator;
    FListItemSeparator = s.ListItemSeparator;
    FDateSeparator = s.DateSeparator;
    FTimeSeparator = s.TimeSeparator;
}

// Fixed values, whatever the locale. The mode stays as it is, so in automatic mode the next
// RefreshValues replaces them.
void TMyLocalSettingsInfo::InitDefaultLocalSettings()
{
    FDateFormat = QStringLiteral("yyyy.mm.dd");
    FTimeFormat = QStringLiteral("h:mm:ss");
    FDecimalSeparator = QLatin1Char(',');
    FListItemSeparator = QLatin1Char(';');
    FDateSeparator = QLatin1Char('.');
    FTimeSeparator = QLatin1Char(':');
}

void TMyLocalSettingsInfo::RefreshValues()
{
    if (FLocalSettingsMode == LSMode_Auto)
        LoadSystemDefaultLocalSettings();
}

// Turning automatic mode on replaces the values at once; turning manual mode on keeps the current
// ones as the setters' starting point.
void TMyLocalSettingsInfo::SetLocalSettingsMode(TMyLocalSettingsMode new_mode)
{
    if (new_mode == FLocalSettingsMode)
        return;
    if (new_mode == LSMode_Auto)
        LoadSystemDefaultLocalSettings();
    FLocalSettingsMode = new_mode;
}

namespace {
// False is also the answer for an equal value, so it does not prove that the value was bad.
template <class T, class Check>
bool StoreChecked(TMyLocalSettingsMode mode, T& field, const T& value, Check check)
{
    if (mode == LSMode_Auto || field == value)
        return false;
    if (!check(value))
        return false;
    field = value;
    return true;
}
} // namespace

bool TMyLocalSettingsInfo::SetDateFormat(const QString& v) { return StoreChecked(FLocalSettingsMode, FDateFormat, v, CheckDateFormatIsOk); }
bool TMyLocalSettingsInfo::SetTimeFormat(const QString& v) { return StoreChecked(FLocalSettingsMode, FTimeFormat, v, CheckTimeFormatIsOk); }
bool TMyLocalSettingsInfo::SetDecimalSeparator(QChar v) { return StoreChecked(FLocalSettingsMode, FDecimalSeparator, v, CheckDecimalSeparatorIsOk); }
bool TMyLocalSettingsInfo::SetListItemSeparator(QChar v) { return StoreChecked(FLocalSettingsMode, FListItemSeparator, v, CheckListItemSeparatorIsOk); }
bool TMyLocalSettingsInfo::SetDateSeparator(QChar v) { return StoreChecked(FLocalSettingsMode, FDateSeparator, v, CheckDateSeparatorIsOk); }
bool TMyLocalSettingsInfo::SetTimeSeparator(QChar v) { return StoreChecked(FLocalSettingsMode, FTimeSeparator, v, CheckTimeSeparatorIsOk); }

// Looks at the characters alone, not at their order or number: "yyyy.mm.dd" passes and so does
// "..", while a quoted word fails.
bool TMyLocalSettingsInfo::CheckDateFormatIsOk(const QString& value)
{
    if (value.isEmpty())
        return false;
    for (QChar c : value)
        if (!kDateFormatChars.contains(c.toUpper()))
            return false;
    return true;
}

bool TMyLocalSettingsInfo::CheckTimeFormatIsOk(const QString& value)
{
    if (value.isEmpty())
        return false;
    // The walk is by index because AMPM counts as one unit of four: in "h:mm AMPM" positions 0 to
    // 4 pass singly and the match at 5 moves i to 9, the end. "h:mm AP" fails at its A.
    qsizetype i = 0;
    while (i < value.size()) {
        const QChar c = value.at(i).toUpper();
        if (kTimeFormatChars.contains(c)) {
            ++i;
        } else if (c == QLatin1Char('A') && value.mid(i, 4).toUpper() == QLatin1String("AMPM")) {
            // The marker itself, not any three characters before an AMPM further on.
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

bool TMyLocalSettingsInfo::CheckDecimalSeparatorIsOk(QChar v) { return kDecimalSeparators.contains(v); }
bool TMyLocalSettingsInfo::CheckListItemSeparatorIsOk(QChar v) { return kListSeparators.contains(v); }
bool TMyLocalSettingsInfo::CheckDateSeparatorIsOk(QChar v) { return kDateSeparators.contains(v); }
bool TMyLocalSettingsInfo::CheckTimeSeparatorIsOk(QChar v) { return kTimeSeparators.contains(v); }

bool TMyLocalSettingsInfo::GetDateSeparatorFromDateFormatStr(const QString& f, QChar& sep)
{
    return FirstOf(f, kDateSeparators, sep);
}

bool TMyLocalSettingsInfo::GetTimeSepratorFromTimeFormatStr(const QString& f, QChar& sep)
{
    return FirstOf(f, kTimeSeparators, sep);
}

TFormatSettings TMyLocalSettingsInfo::FormatSettings() const
{
    // Values are matched by position, so they must follow the field order of TLocalFormatSettings;
    // swapped separators would still compile.
    TLocalFormatSettings s { FDateFormat, FTimeFormat, FDecimalSeparator, FListItemSeparator, FDateSeparator,
                             FTimeSeparator };
    return s.ToFormatSettings();
}

bool TMyLocalSettingsInfo::GetSettingsInXMLNode(pugi::xml_node aXMLRoot) const
{
    return WriteLocalSettingsToXMLNode(this, aXMLRoot);
}

// Stops with false at the first required attribute that cannot be read; manual mode and the values
// stored so far remain. The setters' results are ignored: a value that fails its check leaves the
// former one in place and reading goes on.
bool TMyLocalSettingsInfo::LoadSettingsFromXMLNode(const pugi::xml_node& aXMLRoot)
{
    const pugi::xml_node node = FindNode(aXMLRoot);
    if (!node)
        return false;
    // Must precede the setters, which refuse in automatic mode.
    SetLocalSettingsMode(LSMode_Manual);
    QChar c;
    QString text;
    if (!ReadFirstChar(node, "DecimalSeparator", c))
        return false;
    SetDecimalSeparator(c);
    if (!ReadFirstChar(node, "ListItemSeparator", c))
        return false;
    SetListItemSeparator(c);
    if (!ReadText(node, "DateFormat", text))
        return false;
    SetDateFormat(text);
    if (!ReadText(node, "TimeFormat", text))
        return false;
    SetTimeFormat(text);
    // Read after the formats, because a missing separator is derived from the pattern now stored:
    // "dd/mm/yyyy" gives '/'. The default is set first, or a pattern without a separator would
    // leave the former record's one in force.
    if (!ReadFirstChar(node, "DateSeparator", FDateSeparator)) {
        FDateSeparator = QLatin1Char('.');
        GetDateSeparatorFromDateFormatStr(FDateFormat, FDateSeparator);
    }
    if (!ReadFirstChar(node, "TimeSeparator", FTimeSeparator)) {
        FTimeSeparator = QLatin1Char(':');
        GetTimeSepratorFromTimeFormatStr(FTimeFormat, FTimeSeparator);
    }
    return true;
}

// Copies the fields directly: the setters would refuse in automatic mode, and SetLocalSettingsMode
// could load the locale over the source's values. Another type of destination goes to the base
// class.
bool TMyLocalSettingsInfo::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TMyLocalSettingsInfo*>(dest);
    if (!d)
        return TComponent::AssignTo(dest);
    d->FLocalSettingsMode = FLocalSettingsMode;
    d->FDateFormat = FDateFormat;
    d->FTimeFormat = FTimeFormat;
    d->FDecimalSeparator = FDecimalSeparator;
    d->FListItemSeparator = FListItemSeparator;
    d->FDateSeparator = FDateSeparator;
    d->FTimeSeparator = FTimeSeparator;
    return true;
}

bool WriteLocalSettingsToXMLNode(const TMyLocalSettingsInfo* settings, pugi::xml_node node)
{
    if (!settings || !node)
        return false;
    pugi::xml_node ls = node.append_child("LocalSettings");
    if (!ls)
        return false;
    WriteAttr(ls, "DecimalSeparator", QString(settings->DecimalSeparator()));
    WriteAttr(ls, "ListItemSeparator", QString(settings->ListItemSeparator()));
    WriteAttr(ls, "DateFormat", settings->DateFormat());
    WriteAttr(ls, "DateSeparator", QString(settings->DateSeparator()));
    WriteAttr(ls, "TimeFormat", settings->TimeFormat());
    WriteAttr(ls, "TimeSeparator", QString(settings->TimeSeparator()));
    return true;
}

// Hands out the raw values without the checks of LoadSettingsFromXMLNode. The chain stops at the
// first failure, so the order of the reads decides which arguments get filled.
bool ReadLocalSettingsFromXMLNode(const pugi::xml_node& node, QChar& DecimalSeparator, QChar& ListItemSeparator,
                                  QString& DateFormat, QString& TimeFormat)
{
    const pugi::xml_node ls = FindNode(node);
    return ls && ReadFirstChar(ls, "DecimalSeparator", DecimalSeparator)
        && ReadFirstChar(ls, "ListItemSeparator", ListItemSeparator) && ReadText(ls, "DateFormat", DateFormat)
        && ReadText(ls, "TimeFormat", TimeFormat);
}
