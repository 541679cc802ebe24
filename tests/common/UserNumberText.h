#pragma once
// Numbers as the user types and reads them in the windows: with the user's
// decimal separator (QLocale's default, the system's unless a test sets it),
// never grouped (a typed group separator is refused). For the widget tests,
// so that the same test types and expects what de_DE, hu_HU or en_US shows.
#include <QLocale>
#include <QString>

// A number written as in C ("1.5", "-0.25") with the user's decimal separator.
inline QString UserTyped(const char* cText)
{
    return QString::fromLatin1(cText).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// v with `decimals` decimals (-1: the shortest exact form) as the user reads it.
inline QString UserNumber(double v, int decimals = -1)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return decimals < 0 ? locale.toString(v, 'g', QLocale::FloatingPointShortest) : locale.toString(v, 'f', decimals);
}

// A number written as in C with the system's decimal separator, as the files
// the program writes take it by default (their header names it).
inline QString SystemDecimalText(const char* cText)
{
    return QString::fromLatin1(cText).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}
