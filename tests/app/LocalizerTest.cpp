/*
 * Tests the choice of the program's language from translation files found in a list of folders.
 * Small translation files are made in temporary folders, a localizer is built over them, and the
 * text of one menu entry shows which translator is in force. English needs no file and is what
 * remains when nothing else can be loaded.
 */
#include "TranslationFiles.h"

#include "app/Localizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Looked up anew at each call, so it follows the translator installed at that moment and gives the
// source text when there is none.
QString About() { return QCoreApplication::translate("TTarvo2_MainForm", "About..."); }

TEST(Localizer, EnglishOnlyWithoutFiles)
{
    QTemporaryDir empty;
    // One folder is empty and the other does not exist; neither stops the localizer from being
    // built.
    TLocalizer localizer({empty.path(), empty.filePath(QStringLiteral("missing"))});
    ASSERT_EQ(localizer.Languages().size(), 1);
    EXPECT_EQ(localizer.Languages().first().Code, QStringLiteral("en"));
    EXPECT_EQ(localizer.CurrentLanguage(), QStringLiteral("en"));
    EXPECT_FALSE(localizer.SetLanguage(QStringLiteral("de")));
    EXPECT_EQ(localizer.CurrentLanguage(), QStringLiteral("en"));
}

TEST(Localizer, ShippedFilesBecomeLanguagesAndTranslate)
{
    QTemporaryDir a;
    QTemporaryDir b;
    if (!MakeTranslation(a.path(), QStringLiteral("de"), QStringLiteral("Über...")) || !MakeTranslation(b.path(), QStringLiteral("hu"), QStringLiteral("Névjegy...")))
        GTEST_SKIP() << "lrelease is not installed";
    // A broken file is listed but refused when chosen.
    QFile broken(QDir(b.path()).filePath(QStringLiteral("tarvo2_fr.qm")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a translation");
    broken.close();

    TLocalizer localizer({a.path(), b.path()});
    QStringList codes;
    for (const auto& l : localizer.Languages())
        codes << l.Code;
    // English comes first, then the files of both folders in one list: de from the first, fr and
    // hu from the second.
    EXPECT_EQ(codes, (QStringList {"en", "de", "fr", "hu"}));
    EXPECT_EQ(localizer.Languages().at(1).NativeName, QStringLiteral("Deutsch"));

    ASSERT_TRUE(localizer.SetLanguage(QStringLiteral("de")));
    EXPECT_EQ(About(), QStringLiteral("Über..."));
    ASSERT_TRUE(localizer.SetLanguage(QStringLiteral("hu")));
    EXPECT_EQ(About(), QStringLiteral("Névjegy..."));
    EXPECT_FALSE(localizer.SetLanguage(QStringLiteral("fr")));
    // A refused language must leave the previous one fully working, both its code and its texts.
    EXPECT_EQ(localizer.CurrentLanguage(), QStringLiteral("hu"));
    EXPECT_EQ(About(), QStringLiteral("Névjegy..."));
    ASSERT_TRUE(localizer.SetLanguage(QStringLiteral("en")));
    EXPECT_EQ(About(), QStringLiteral("About..."));
}

TEST(Localizer, ChoiceIsKeptBetweenRuns)
{
    QTemporaryDir folder;
    if (!MakeTranslation(folder.path(), QStringLiteral("de"), QStringLiteral("Über...")))
        GTEST_SKIP() << "lrelease is not installed";
    // The choice file lies two folders deep and the test body creates neither, so saving the
    // choice has to.
    const QString choice = folder.filePath(QStringLiteral("user/Tessamount/Localizer.ini"));
    {
        // The inner scope destroys this localizer before the next is built, so only the choice
        // file can carry the language over.
        TLocalizer localizer({folder.path()}, choice);
        EXPECT_EQ(localizer.CurrentLanguage(), QStringLiteral("en"));
        ASSERT_TRUE(localizer.SetLanguage(QStringLiteral("de")));
    }
    EXPECT_EQ(About(), QStringLiteral("About...")) << "the translator goes with its localizer";
    {
        TLocalizer localizer({folder.path()}, choice);
        EXPECT_EQ(localizer.CurrentLanguage(), QStringLiteral("de"));
        EXPECT_EQ(About(), QStringLiteral("Über..."));
    }
    // A kept language that is no longer shipped leaves English.
    QFile::remove(folder.filePath(QStringLiteral("tarvo2_de.qm")));
    // The choice file still names de here, but its translation file has been removed.
    TLocalizer localizer({folder.path()}, choice);
    EXPECT_EQ(localizer.CurrentLanguage(), QStringLiteral("en"));
}

} // namespace
