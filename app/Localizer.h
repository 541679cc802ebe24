#pragma once
// Run-time translation: English is built in; every "tarvo2_<language>.qm"
// found in the search folders is offered as a further language.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QTranslator;

struct TLocalizerLanguage {
    QString Code;       // "en", "de", "pt_BR"
    QString NativeName; // the language's own name, as the menu shows it
    QString FilePath;   // empty for the built-in English
};

class TLocalizer : public QObject {
public:
    static constexpr const char* kBuiltInLanguage = "en";

    // choiceFile keeps the user's language between runs (empty: not kept);
    // a kept choice is applied at once.
    explicit TLocalizer(QStringList searchFolders, QString choiceFile = QString(), QObject* parent = nullptr);
    ~TLocalizer() override;

    // The folders the program looks in: its own folder, its "translations"
    // subfolder and the built-in resources.
    static QStringList DefaultSearchFolders();
    // The per-user file of the choice (the user's config folder).
    static QString DefaultChoiceFile();

    // Built-in English first, then the found files sorted by code.
    const QList<TLocalizerLanguage>& Languages() const { return FLanguages; }
    QString CurrentLanguage() const { return FCurrentLanguage; }

    // Installs the language's translator (the built-in one removes it) and
    // keeps the choice. False when the code is unknown or its file does not
    // load; the current language then stays.
    bool SetLanguage(const QString& code);

private:
    void ScanLanguages(const QStringList& searchFolders);
    bool ApplyLanguage(const QString& code);
    void RemoveTranslator();

    QString FChoiceFile;
    QList<TLocalizerLanguage> FLanguages;
    QString FCurrentLanguage = QString::fromLatin1(kBuiltInLanguage);
    std::unique_ptr<QTranslator> FTranslator;
};
