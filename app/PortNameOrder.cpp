#include "app/PortNameOrder.h"

namespace {

// The digit run starting at i, without leading zeros; i moves past it.
QStringView DigitRun(const QString& s, qsizetype& i)
{
    while (i < s.size() - 1 && s[i] == QLatin1Char('0') && s[i + 1].isDigit())
        ++i;
    const qsizetype start = i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    return QStringView(s).mid(start, i - start);
}

} // namespace

int ComparePortNames(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView x = DigitRun(a, i);
            const QStringView y = DigitRun(b, j);
            // A longer run without leading zeros is the larger number.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c;
            continue;
        }
        const int c = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive);
        if (c != 0)
            return c;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal but for case or leading zeros: a fixed order all the same.
    return QString::compare(a, b);
}
