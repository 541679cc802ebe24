// The file names the table frames' dialogs lead to.
#include "files/VMTFrameFiles.h"

#include <gtest/gtest.h>

// Filter 2 gives ".csv"; filters 1 and 3 both give ".lin". An ending already typed is replaced,
// not added to, so "/t/a.lin" under filter 2 becomes "/t/a.csv". Only what follows the last dot of
// the file name counts: "/t/a.b." loses its bare dot and keeps ".b", and the dot in the directory
// of "/t.d/a" is not taken for an ending.
TEST(VMTFrameFiles, TheFilterForcesTheExtension)
{
    const struct {
        const char* name;
        int filter;
        const char* expected;
    } cases[] = {
        { "/t/a", 1, "/t/a.lin" },
        { "/t/a", 2, "/t/a.csv" },
        { "/t/a.lin", 2, "/t/a.csv" },
        { "/t/a.csv", 1, "/t/a.lin" },
        { "/t/a.xml", 3, "/t/a.lin" },
        { "/t/a.txt", 2, "/t/a.csv" },
        { "/t/a.b.", 1, "/t/a.b.lin" },
        { "/t.d/a", 2, "/t.d/a.csv" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VMTSaveFileNameByFilter(QString::fromLatin1(c.name), c.filter), QString::fromLatin1(c.expected))
            << c.name << " filter " << c.filter;
}

TEST(VMTFrameFiles, TextFormNames)
{
    EXPECT_TRUE(VMTFileIsTextForm(QStringLiteral("/t/old.txt")));
    EXPECT_TRUE(VMTFileIsTextForm(QStringLiteral("/t/OLD.TXT")));
    EXPECT_FALSE(VMTFileIsTextForm(QStringLiteral("/t/a.lin")));
    // A file called "txt" has no dot and so no ending, which makes it no text form.
    EXPECT_FALSE(VMTFileIsTextForm(QStringLiteral("/t/txt")));
}

// The name typed and the name written: a changed ending is said, none or the
// same one (in any case) is not.
TEST(VMTFrameFiles, AChangedEndingIsSaid)
{
    const struct {
        const char* typed;
        const char* written;
        const char* said;
    } cases[] = {
        { "/t/t2.xml", "/t/t2.lin",
          "The name typed ends in \".xml\": the file type chosen in the dialog decides the form, so the table is saved as "
          "\"t2.lin\"." },
        { "/t/a.lin", "/t/a.csv",
          "The name typed ends in \".lin\": the file type chosen in the dialog decides the form, so the table is saved as "
          "\"a.csv\"." },
        { "/t/a", "/t/a.lin", "" },
        { "/t/a.LIN", "/t/a.lin", "" },
        { "/t/a.csv", "/t/a.csv", "" },
    };
    // The result is turned into a std::string, so it is compared with the expected text by
    // content; an empty text means that nothing is said.
    for (const auto& c : cases)
        EXPECT_EQ(VMTSaveNameChangedText(QString::fromLatin1(c.typed), QString::fromLatin1(c.written)).toStdString(), c.said)
            << c.typed;
}
