#pragma once
// Translation files for tests, built with Qt's own lrelease.
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Builds tarvo2_<code>.qm from a one-message .ts with Qt's own lrelease.
inline bool MakeTranslation(const QString& folder, const QString& code, const QString& translation)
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
