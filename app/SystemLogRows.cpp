/*
 * Writes a row even to a hidden log by showing it during the call.
 */
#include "app/SystemLogRows.h"

void AddSystemLogRow(TComLog* log, const QString& tag, const QString& text, TLogClassType type)
{
    if (!log)
        return;
    const bool shown = log->Visible();
    log->SetVisible(true);
    log->Add_Log(tag, text, type);
    log->SetVisible(shown);
}
