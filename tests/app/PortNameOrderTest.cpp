// Port names in the order a person expects: numbers by value, not by text.
#include "app/PortNameOrder.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(PortNameOrder, NumbersInNamesSortByValue)
{
    const QStringList expected = {
        QStringLiteral("/dev/ttyS2"),           QStringLiteral("/dev/ttyS10"),
        QStringLiteral("/tmp/demo/line1"),      QStringLiteral("/tmp/demo/line2"),
        QStringLiteral("/tmp/demo/line10"),     QStringLiteral("/tmp/demo/line10-a"),
        QStringLiteral("/tmp/demo/line011"),    QStringLiteral("COM3"),
        QStringLiteral("com4"),                 QStringLiteral("COM12"),
    };
    // Starting from the reverse order makes the sort do all the work. The sort is stable, so two
    // names the comparison wrongly held equal would stay reversed and fail the test.
    QStringList ports = expected;
    std::reverse(ports.begin(), ports.end());
    std::stable_sort(ports.begin(), ports.end(), PortNameLess);
    // Letter case does not come before the number: com4 stands between COM3 and COM12. Likewise
    // line011 follows line10-a, because 11 is greater than 10.
    EXPECT_EQ(ports, expected);
}

TEST(PortNameOrder, EdgeCases)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0},           {"", "a", -1},        {"line", "line1", -1},
        {"line2", "line2", 0}, {"line02", "line2", -1}, // equal by value, still a fixed order
        {"99999999999999999999", "100000000000000000000", -1}, // beyond any integer type
        {"a9b", "a10a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " ? " + c.b);
        const int result = ComparePortNames(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Reduces any result to -1, 0 or 1, as the size of the number carries no promise.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        // Swapping the names must turn the sign around, which a sort relies on for a consistent
        // order.
        const int reverse = ComparePortNames(QString::fromLatin1(c.b), QString::fromLatin1(c.a));
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

} // namespace
