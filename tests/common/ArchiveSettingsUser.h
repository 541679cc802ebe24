#pragma once
// The archive settings dialog as a user fills it in: the path typed, the
// date yyyy.mm.dd, time hh:mm:ss, decimal "." and list ";" separators, Ok.
// Runner() gives the scripted message service's FormRunner, which runs the
// dialog in place of a person.
#include "windows/ArchiveSettingsForm.h"

#include <QLineEdit>

#include <functional>

namespace archiveuser {

inline std::function<int(QObject*)> Runner(const QString& path)
{
    return [path](QObject* form) {
        auto* dialog = qobject_cast<TArchiveSettingsForm*>(form);
        if (!dialog)
            return 0;
        dialog->FilePathEdit->setText(path);
        dialog->DateFormatEdit->setText(QStringLiteral("yyyy.mm.dd"));
        dialog->TimeFormatEdit->setText(QStringLiteral("hh:mm:ss"));
        dialog->DecimalSeparatorEdit->setText(QStringLiteral("."));
        dialog->ListSeparatorEdit->setText(QStringLiteral(";"));
        return dialog->StoreEdits() ? 1 : 0;
    };
}

} // namespace archiveuser
