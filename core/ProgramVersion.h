#pragma once
#include "core/DelphiTypes.h"
#include <QString>

// Version of the running program: major.minor.release.build.
QString GetProgramVersionStr();
// Build (link) time of the running program.
TDateTime GetProgramLinkDateTime();
// Days since 1899-12-30 for a count of seconds since 1970-01-01 (no time zone applied).
TDateTime UnixSecondsToDateTime(qint64 seconds);

QString TrimRightChar(const QString& text, QChar ch);
QString TrimRightSpaces(const QString& text);
