#pragma once
// The keys a user types into a number box and what every kind of box shows and
// takes under de_DE, hu_HU and en_US. A box with decimals (three of them) and
// an integer box; a refused key leaves no trace. For the widget tests only.
#include <QApplication>
#include <QLocale>
#include <QString>
#include <QTest>

namespace typednumbers {

struct TTypedNumberCase {
    const char* Keys;
    const char* Locale;
    const char* DecimalShows; // a box with 3 decimals, its text right after the keys
    double DecimalTakes;
    const char* IntegerShows;
    double IntegerTakes;
};

// de_DE: ',' decimal, '.' group (refused). hu_HU: ',' decimal, a space
// groups, so '.' is the decimal separator. en_US: '.' decimal, ',' group (refused).
inline const TTypedNumberCase kCases[] = {
    { "0.5", "de_DE", "05", 5, "05", 5 },
    { "1.000", "de_DE", "1000", 1000, "1000", 1000 },
    { "1,5", "de_DE", "1,5", 1.5, "15", 15 },
    { "1.234,5", "de_DE", "1234,5", 1234.5, "12345", 12345 },
    { "1,234.5", "de_DE", "1,234", 1.234, "12345", 12345 },
    { "0.5", "hu_HU", "0,5", 0.5, "05", 5 },
    { "1.000", "hu_HU", "1,000", 1, "1000", 1000 },
    { "1,5", "hu_HU", "1,5", 1.5, "15", 15 },
    { "1.234,5", "hu_HU", "1,234", 1.234, "12345", 12345 },
    { "1,234.5", "hu_HU", "1,234", 1.234, "12345", 12345 },
    { "0.5", "en_US", "0.5", 0.5, "05", 5 },
    { "1.000", "en_US", "1.000", 1, "1000", 1000 },
    { "1,5", "en_US", "15", 15, "15", 15 },
    { "1.234,5", "en_US", "1.234", 1.234, "12345", 12345 },
    { "1,234.5", "en_US", "1234.5", 1234.5, "12345", 12345 },
};

inline QString Describe(const TTypedNumberCase& c, const char* box)
{
    return QStringLiteral("%1 typed \"%2\" under %3").arg(QLatin1String(box), QLatin1String(c.Keys), QLatin1String(c.Locale));
}

// QLocale's default for one case; widgets made while it stands take it.
class TDefaultLocaleScope {
public:
    explicit TDefaultLocaleScope(const char* name) : FOld(QLocale()) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    ~TDefaultLocaleScope() { QLocale::setDefault(FOld); }
    TDefaultLocaleScope(const TDefaultLocaleScope&) = delete;
    TDefaultLocaleScope& operator=(const TDefaultLocaleScope&) = delete;

private:
    QLocale FOld;
};

// As a user types: into the box of an active window, everything selected,
// then the keys.
inline void TypeOver(QWidget* box, const char* keys)
{
    box->window()->show();
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QLatin1String(keys));
}

} // namespace typednumbers
