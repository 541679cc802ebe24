/*
 * Selects the checked parameters of a table for a transfer and marks them in both the table and
 * the engine. Each marking run first clears the old marks on both sides, then walks the table
 * once. Sending also copies the values to the engine and applies the refusal rules; reading needs
 * only a number the engine can hold.
 */
#include "files/ParameterDownload.h"

#include "files/ParameterSaveAndLoader.h"

#include <QCoreApplication>

namespace {
QString TrParameterDownload(const char* s)
{
    return QCoreApplication::translate("ParameterDownload", s);
}

// Numbers index the engine's table from zero, so kZorParamCount itself is already outside.
bool EngineHolds(int number)
{
    return number >= 0 && number < kZorParamCount;
}
} // namespace

QString ParameterDownloadRefusal(const TParameterItem& item, uint8_t userLevel)
{
    // The first reason that applies is the one reported, so read-only wins over the user level.
    if (item.ReadOnlyParameter())
        return TrParameterDownload("The parameter is read only");
    if (!item.IsEditableMe(userLevel))
        return TrParameterDownload("Not permitted at this user level: not sent");
    if (!EngineHolds(item.ParameterNumberID()))
        return TrParameterDownload("The parameter number is out of the device's range: not sent");
    return QString();
}

int MarkParametersForDownload(TParameterItems& table, THART_ZorGeneric& engine, uint8_t userLevel)
{
    table.ClearAll_DownloadUploadCheckedState();
    engine.ClearParamTableChecked();
    // Must run before the loop, which writes the new refusal texts into the same status.
    table.ClearAllStatusStrWhenChecked();
    int marked = 0;
    for (int i = 0; i < table.Count(); ++i) {
        TParameterItem* it = table.GetItem(i);
        if (!it || !it->Used() || !it->Checked())
            continue;
        const QString refusal = ParameterDownloadRefusal(*it, userLevel);
        if (!refusal.isEmpty()) {
            it->SetChecked(false);
            it->SetStatus(refusal);
            continue;
        }
        it->SetCheckedForDownloadUpload(true);
        engine.SetParam(it->ParameterNumberID(), double(it->Value()));
        engine.SetParamChecked(it->ParameterNumberID(), true);
        ++marked;
    }
    return marked;
}

// Neither read-only nor the user level matters for reading. A number out of range is passed over
// without a status text and stays checked.
int MarkParametersForUpload(TParameterItems& table, THART_ZorGeneric& engine)
{
    table.ClearAll_DownloadUploadCheckedState();
    engine.ClearParamTableChecked();
    int marked = 0;
    for (int i = 0; i < table.Count(); ++i) {
        TParameterItem* it = table.GetItem(i);
        if (!it || !it->Used() || !it->Checked() || !EngineHolds(it->ParameterNumberID()))
            continue;
        it->SetCheckedForDownloadUpload(true);
        engine.SetParamChecked(it->ParameterNumberID(), true);
        ++marked;
    }
    return marked;
}

void CheckParametersForQuickSave(TParameterItems& table)
{
    table.CheckedAllNotReadOnlyByGroups(ParamGroupBit(pt_Normal) | ParamGroupBit(pt_Info));
}
