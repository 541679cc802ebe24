#pragma once
// Entries of a caption/value choice list: "caption=value" or, for one shown
// choice standing for several stored codes, "caption=value1;value2".
#include <QChar>
#include <QString>
#include <QStringList>

namespace captionvalue {

// Text before the first separator; a line without separator is all caption,
// so it can still be chosen by what it shows.
QString EntryCaption(const QString& line, QChar separator);
// What the list shows: the caption, or the whole line when the caption is empty.
QString EntryShownText(const QString& line, QChar separator);
// Text after the first separator (may hold further separators); empty without one.
QString EntryValue(const QString& line, QChar separator);

// The values of a value part; an empty multi-value separator means one value.
QStringList SplitMultiValues(const QString& valuePart, const QString& multiValueSeparator);
// The value part cut before the first multi-value separator.
QString FirstValue(const QString& valuePart, const QString& multiValueSeparator);

// Index of the first line whose value part is `value` or holds it as one of its values; -1 if none.
int FindByValue(const QStringList& lines, const QString& value, QChar separator,
                const QString& multiValueSeparator);
// Index of the first line whose caption is `caption`; -1 if none.
int FindByCaption(const QStringList& lines, const QString& caption, QChar separator);

// A value text as a number: '.' or the locale's separator; -1 when empty or not a number.
double ValueToFloat(const QString& value);
// ValueToFloat truncated toward zero (out-of-range numbers give -1).
int ValueToInteger(const QString& value);

} // namespace captionvalue
