/*
 * Takes caption/value lines apart and searches them. Every cut is made at the first separator and
 * nothing is trimmed, so blanks around a separator belong to the caption or value. The searches
 * compare exact text, case included, and the number functions turn failure into -1.
 */
#include "controls/CaptionValueEntries.h"

#include "core/TextFormat.h"

#include <cmath>
#include <limits>

namespace captionvalue {

QString EntryCaption(const QString& line, QChar separator)
{
    const qsizetype p = line.indexOf(separator);
    return p < 0 ? line : line.left(p);
}

QString EntryShownText(const QString& line, QChar separator)
{
    const QString caption = EntryCaption(line, separator);
    return caption.isEmpty() ? line : caption;
}

QString EntryValue(const QString& line, QChar separator)
{
    const qsizetype p = line.indexOf(separator);
    // "a=b=c" gives "b=c", since only the first separator counts.
    return p < 0 ? QString() : line.mid(p + 1);
}

QStringList SplitMultiValues(const QString& valuePart, const QString& multiValueSeparator)
{
    // Splitting at an empty separator would cut the text between its characters, so it is returned
    // whole.
    if (multiValueSeparator.isEmpty())
        return {valuePart};
    return valuePart.split(multiValueSeparator);
}

QString FirstValue(const QString& valuePart, const QString& multiValueSeparator)
{
    if (multiValueSeparator.isEmpty())
        return valuePart;
    const qsizetype p = valuePart.indexOf(multiValueSeparator);
    return p < 0 ? valuePart : valuePart.left(p);
}

int FindByValue(const QStringList& lines, const QString& value, QChar separator,
                const QString& multiValueSeparator)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString part = EntryValue(lines[i], separator);
        // The whole part is compared first, so "1;2" finds the entry holding exactly "1;2" as well
        // as "1" or "2" finding it below.
        if (part == value)
            return i;
        if (!multiValueSeparator.isEmpty() && part.contains(multiValueSeparator)
            && SplitMultiValues(part, multiValueSeparator).contains(value))
            return i;
    }
    return -1;
}

int FindByCaption(const QStringList& lines, const QString& caption, QChar separator)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (EntryCaption(lines[i], separator) == caption)
            return i;
    }
    return -1;
}

double ValueToFloat(const QString& value)
{
    double v = 0;
    if (value.isEmpty() || !TryTextToFloat(value, v))
        return -1;
    return v;
}

int ValueToInteger(const QString& value)
{
    // Truncation comes before the range test: "3.9" gives 3 and "-2.7" gives -2.
    const double t = std::trunc(ValueToFloat(value));
    // Tested as a double, because casting a number beyond int's range is undefined; 3000000000
    // gives -1.
    if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(t);
}

} // namespace captionvalue
