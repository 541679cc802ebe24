#pragma once
// Rows of the system log. A log window records only while it shows, but the
// program's own log must not lose what happened while its panel was closed
// (start-up, networks added or deleted): its rows are kept and appear when
// the panel opens again.
#include "comm/ComLog.h"

void AddSystemLogRow(TComLog* log, const QString& tag, const QString& text,
                     TLogClassType type = LogClass_AutoByClassName);
