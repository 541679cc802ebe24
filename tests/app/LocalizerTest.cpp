#include "app/Localizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds tarvo2_<code>.qm from a one-message .ts with Qt's own lrelease.
bool MakeTranslation(const QString& folder, const QString& code, const QString& translation)
{
    // Qt 6's own first: a plain "lrelease" on the path may be another Qt's.
    QString lrelease = QStandardPaths::findExecutable(QStringLiteral("lrelease"), {QLibraryInfo::path(QLibraryInfo::BinariesPath)});
    if (lrelease.isEmpty())
        lrelease = QStandardPaths::findExecutable(QStringLiteral("lrelease"));
    if (lrelease.isEmpty())
        return false;
    const QString ts = QDir(folder).filePath(QStringLiteral("tarvo2_%1.ts").arg(code));
    QFile file(ts);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                              "<TS version=\"2.1\" language=\"%1\"><context><name>TTarvo2_MainForm</name>"
                              "<message><source>About...</source><translation>%2</translation></message>"
                              "</context></TS>\n")
                   .arg(code, translation)
                   .toUtf8());
    file.close();
    const QString qm = QDir(folder).filePath(QStringLiteral("tarvo2_%1.qm").arg(code));
    return QProcess::execute(lrelease, {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm}) == 0 && QFile::exists(qm);
}

QString About() { return QCoreApplication::translate("TTarvo2_MainForm", "About..."); }

TEST(Localizer, EnglishOnlyWithoutFiles)
{
    QTemporaryDir empty;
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
    EXPECT_EQ(codes, (QStringList {"en", "de", "fr", "hu"}));
    EXPECT_EQ(localizer.Languages().at(1).NativeName, QStringLiteral("Deutsch"));

    ASSERT_TRUE(localizer.SetLanguage(QStringLiteral("de")));
    EXPECT_EQ(About(), QStringLiteral("Über..."));
    ASSERT_TRUE(localizer.SetLanguage(QStringLiteral("hu")));
    EXPECT_EQ(About(), QStringLiteral("Névjegy..."));
    EXPECT_FALSE(localizer.SetLanguage(QStringLiteral("fr")));
    EXPECT_EQ(localizer.CurrentLanguage(), QStringLiteral("hu"));
    EXPECT_EQ(About(), QStringLiteral("Névjegy..."));
    ASSERT_TRUE(localizer.SetLanguage(QStringLiteral("en")));
    EXPECT_EQ(About(), QStringLiteral("About..."));
}

} // namespace
