// A failing comparison of texts shows the texts.
#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(QStringPrinter, AFailureShowsTheTextNotTheObjectsBytes)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("P350")), "\"P350\"");
    EXPECT_EQ(::testing::PrintToString(QString()), "\"\"");
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Füllstand")), "\"Füllstand\"");
}

} // namespace
