/*
 * Checks how the program's arguments become options, with one table row per case: a file to open,
 * chosen by its extension in any letter case, and two switches that are independent of each other
 * and of their position.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, EachArgumentKind)
{
    using K = TCommandLineFileKind;
    struct Case {
        QStringList args;
        K kind;
        bool devIdZero;
        bool logFormOn;
    };
    // Each row gives the arguments, then the expected file kind, zero device ID switch and log
    // form switch. A switch beside a file does not count as a second file: a.dat with LOG_FORM_ON
    // still opens a.dat.
    const Case cases[] = {
        {{}, K::None, false, false},
        {{"/data/echo.dat"}, K::EchoMapFile, false, false},
        {{"/data/ECHO.DAT"}, K::EchoMapFile, false, false},
        {{"/data/set.par"}, K::ParameterFile, false, false},
        {{"/data/Set.Par"}, K::ParameterFile, false, false},
        // only the extension counts, not a substring in the path
        {{"/home/u/my.data/notes.txt"}, K::None, false, false},
        {{"/home/u/a.par.bak"}, K::None, false, false},
        // two files: neither opens, and no switch matches
        {{"a.dat", "b.dat"}, K::None, false, false},
        {{"DEVID=0"}, K::None, true, false},
        {{"LOG_FORM_ON"}, K::None, false, true},
        {{"LOG_FORM_ON", "DEVID=0", "other"}, K::None, true, true},
        // switches compare whole and case-sensitively
        {{"devid=0", "log_form_on", "DEVID=00", " LOG_FORM_ON"}, K::None, false, false},
        {{"a.dat", "LOG_FORM_ON"}, K::None, false, true},
    };
    for (const Case& c : cases) {
        const TCommandLineOptions o = ParseCommandLineArguments(c.args);
        const QString where = c.args.join(QLatin1Char(' '));
        EXPECT_EQ(o.FileKind, c.kind) << where.toStdString();
        // Rows that expect a file put it first, so the first argument is the expected name.
        EXPECT_EQ(o.FileName, c.kind == K::None ? QString() : c.args.first()) << where.toStdString();
        EXPECT_EQ(o.DevIDPossibleZeroModeOn, c.devIdZero) << where.toStdString();
        EXPECT_EQ(o.LogFormOn, c.logFormOn) << where.toStdString();
    }
}

} // namespace
