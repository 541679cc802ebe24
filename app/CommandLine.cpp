/*
 * Sorts the arguments in two stages: a lone argument is tried as a file first, and whatever is not
 * taken that way is matched against the switches.
 */
#include "app/CommandLine.h"

#include <QFileInfo>

namespace {
// Only the text after the last dot counts, so "tank.old.DAT" is an echo map. The file need not
// exist.
TCommandLineFileKind FileKindOf(const QString& argument)
{
    const QString suffix = QFileInfo(argument).suffix();
    if (suffix.compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0)
        return TCommandLineFileKind::EchoMapFile;
    if (suffix.compare(QLatin1String("par"), Qt::CaseInsensitive) == 0)
        return TCommandLineFileKind::ParameterFile;
    return TCommandLineFileKind::None;
}
}

TCommandLineOptions ParseCommandLineArguments(const QStringList& arguments)
{
    TCommandLineOptions options;
    if (arguments.size() == 1) {
        options.FileKind = FileKindOf(arguments.first());
        if (options.FileKind != TCommandLineFileKind::None) {
            options.FileName = arguments.first();
            return options;
        }
    }
    // A lone switch also arrives here. With two arguments, "a.dat" and "LOG_FORM_ON", only
    // LogFormOn is set and no file is named.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("DEVID=0"))
            options.DevIDPossibleZeroModeOn = true;
        else if (argument == QLatin1String("LOG_FORM_ON"))
            options.LogFormOn = true;
    }
    return options;
}
