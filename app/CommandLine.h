#pragma once
// The program's command line: one echo-map file (".dat") or one parameter
// file (".par") to open at start, or the switches "DEVID=0" and "LOG_FORM_ON".
#include <QString>
#include <QStringList>

enum class TCommandLineFileKind { None, EchoMapFile, ParameterFile };

struct TCommandLineOptions {
    TCommandLineFileKind FileKind = TCommandLineFileKind::None;
    QString FileName;
    bool DevIDPossibleZeroModeOn = false; // "DEVID=0"
    bool LogFormOn = false;               // "LOG_FORM_ON"
};

// arguments: without the program name. A single argument is a file by its
// extension (case-insensitive); otherwise each argument is compared whole and
// case-sensitively with the switches, and others are ignored.
TCommandLineOptions ParseCommandLineArguments(const QStringList& arguments);
