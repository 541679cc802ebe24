/*
 * Checks the C library's numeric locale against the decimal point an environment variable asks
 * for, and switches the whole locale for a scope, with a gtest result that explains a failed
 * switch.
 */
#include "CLocaleCheck.h"

#include <QByteArray>
#include <clocale>
#include <cstdio>

bool CLibraryLocaleAsExpected()
{
    const QByteArray expected = qgetenv("TARVO_TEST_C_DECIMAL_POINT");
    // Unset and empty both mean the run has no demand, so it passes in whatever locale it has.
    if (expected.isEmpty())
        return true;
    const char* name = std::setlocale(LC_NUMERIC, nullptr);
    const char* point = std::localeconv()->decimal_point;
    if (point != nullptr && expected == point)
        return true;
    std::fprintf(stderr,
                 "error: this run needs the C library's decimal point \"%s\" (LANG=%s), but the C library's "
                 "numeric locale is \"%s\" with \"%s\": is the locale installed (scripts/install-deps.sh)?\n",
                 expected.constData(), qgetenv("LANG").constData(), name ? name : "?", point ? point : "?");
    return false;
}

// The old name is copied into a string first, because the second setlocale may overwrite the C
// library's buffer; this relies on FOld being declared before FOk.
TCLocaleScope::TCLocaleScope(const char* name)
    : FOld(std::setlocale(LC_ALL, nullptr))
    , FOk(std::setlocale(LC_ALL, name) != nullptr)
{
}

TCLocaleScope::~TCLocaleScope()
{
    std::setlocale(LC_ALL, FOld.c_str());
}

::testing::AssertionResult CLocaleTaken(const TCLocaleScope& scope, const char* name)
{
    if (scope.Ok())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the C library lacks " << name
                                         << " (scripts/install-deps.sh generates it)";
}
