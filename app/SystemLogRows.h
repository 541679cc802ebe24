#pragma once
// Rows of the system log. A log window records only while it shows, but the
// program's own log must not lose what happened while its panel was closed
// (start-up, networks added or deleted): its rows are kept and appear when
// the panel opens again.
#include "comm/ComLog.h"

#include <functional>

void AddSystemLogRow(TComLog* log, const QString& tag, const QString& text,
                     TLogClassType type = LogClass_AutoByClassName);

// Where a part writes rows of the system log (tag, text); the main form sets it.
using TSystemLogSink = std::function<void(const QString& tag, const QString& text)>;
