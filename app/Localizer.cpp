/*
 * Finds the translation files, swaps the application's translator among them and keeps the chosen
 * code in an ini file. The constructor scans first and applies the kept code afterwards, because
 * ApplyLanguage takes only codes from the scanned list. SetLanguage goes through the same
 * ApplyLanguage and writes the ini file only after it succeeded. This object owns at most one
 * installed translator, and none while English is active.
 */
#include "app/Localizer.h"

#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <algorithm>

namespace {
const QString kFilePrefix = QStringLiteral("tarvo2_");
const QString kChoiceSection = QStringLiteral("Tessamount");
const QString kChoiceKey = QStringLiteral("LocalizerExt");

QString NativeNameOf(const QString& code)
{
    const QLocale locale(code);
    // QLocale falls back to the C locale for a code it does not know; the menu then shows the bare
    // code.
    if (locale.language() == QLocale::C)
        return code;
    QString name = locale.nativeLanguageName();
    if (name.isEmpty())
        return code;
    // Some languages write their own name in lower case: "français" becomes "Français". The check
    // for an empty name above makes index 0 valid.
    name[0] = name[0].toUpper();
    return name;
}
}

TLocalizer::TLocalizer(QStringList searchFolders, QString choiceFile, QObject* parent)
    : QObject(parent)
    , FChoiceFile(std::move(choiceFile))
{
    ScanLanguages(searchFolders);
    if (!FChoiceFile.isEmpty() && QFileInfo::exists(FChoiceFile)) {
        const TIniFile ini(FChoiceFile);
        const QString kept = ini.ReadString(kChoiceSection, kChoiceKey, QString());
        // ApplyLanguage rather than SetLanguage, so that restoring the choice does not write it
        // back to the file.
        if (!kept.isEmpty())
            ApplyLanguage(kept); // a language no longer shipped leaves English
    }
}

TLocalizer::~TLocalizer()
{
    RemoveTranslator();
}

QString TLocalizer::DefaultChoiceFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Tessamount/Localizer.ini"));
}

QStringList TLocalizer::DefaultSearchFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder, QDir(programFolder).filePath(QStringLiteral("translations")),
            QStringLiteral(":/app/translations")};
}

void TLocalizer::ScanLanguages(const QStringList& searchFolders)
{
    FLanguages.clear();
    FLanguages.append({QString::fromLatin1(kBuiltInLanguage), QStringLiteral("English"), QString()});
    QList<TLocalizerLanguage> found;
    for (const QString& folder : searchFolders) {
        const QStringList files = QDir(folder).entryList({kFilePrefix + QStringLiteral("*.qm")}, QDir::Files);
        for (const QString& file : files) {
            // "tarvo2_de.qm" loses its prefix and the three characters of ".qm", leaving "de". A
            // file named just "tarvo2_.qm" gives an empty code and is skipped below.
            const QString code = file.mid(kFilePrefix.size()).chopped(3);
            // The first folder that has a code wins, so the order of searchFolders is a priority.
            // A file for "en" is passed over because the built-in entry is already in FLanguages.
            const bool known = std::any_of(FLanguages.cbegin(), FLanguages.cend(), [&](const auto& l) { return l.Code == code; })
                || std::any_of(found.cbegin(), found.cend(), [&](const auto& l) { return l.Code == code; });
            if (!code.isEmpty() && !known)
                found.append({code, NativeNameOf(code), QDir(folder).filePath(file)});
        }
    }
    // Only the found languages are sorted, which keeps English at the head of the list.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Code < b.Code; });
    FLanguages.append(found);
}

// The application does not own an installed translator, so it is uninstalled first and then
// deleted here.
void TLocalizer::RemoveTranslator()
{
    if (!FTranslator)
        return;
    QCoreApplication::removeTranslator(FTranslator.get());
    FTranslator.reset();
}

bool TLocalizer::SetLanguage(const QString& code)
{
    if (!ApplyLanguage(code))
        return false;
    // The folder may not exist yet when the first choice is made. True is returned whether or not
    // the choice could be kept, since it only tells that the language was applied.
    if (!FChoiceFile.isEmpty() && QDir().mkpath(QFileInfo(FChoiceFile).absolutePath())) {
        TIniFile ini(FChoiceFile);
        // An unreadable file is left alone; the choice then lasts this run only.
        if (ini.LoadOk()) {
            ini.WriteString(kChoiceSection, kChoiceKey, code);
            ini.UpdateFile();
        }
    }
    return true;
}

bool TLocalizer::ApplyLanguage(const QString& code)
{
    const auto it = std::find_if(FLanguages.cbegin(), FLanguages.cend(), [&](const auto& l) { return l.Code == code; });
    if (it == FLanguages.cend())
        return false;
    // An empty path marks the built-in English, which needs no translator at all.
    if (it->FilePath.isEmpty()) {
        RemoveTranslator();
        FCurrentLanguage = code;
        return true;
    }
    // The new file is loaded into a separate object first, so a failed load leaves the current
    // translator and language untouched.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(it->FilePath))
        return false;
    // The old translator has to go before the assignment below, which would otherwise delete it
    // while it is still installed.
    RemoveTranslator();
    FTranslator = std::move(translator);
    QCoreApplication::installTranslator(FTranslator.get());
    FCurrentLanguage = code;
    return true;
}
