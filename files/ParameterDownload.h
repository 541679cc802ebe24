#pragma once
// Which parameters of the flat table go to the device, and their hand-over to
// the maker's engine. Read-only and not permitted parameters, and numbers the
// engine's table cannot hold, are never sent: such a checked parameter is
// unchecked with a status text saying why.
#include "core/parametercontener.h"
#include "hart/HARTZorGeneric.h"

#include <QString>

// Why a checked parameter is not sent; empty when it may be.
QString ParameterDownloadRefusal(const TParameterItem& item, uint8_t userLevel);

// Clears the table's and the engine's marks and the checked parameters'
// status texts, then marks every sendable checked parameter in both and hands
// its value to the engine. Returns the number marked.
int MarkParametersForDownload(TParameterItems& table, THART_ZorGeneric& engine, uint8_t userLevel);
// The same for reading: every used checked parameter the engine's table holds.
int MarkParametersForUpload(TParameterItems& table, THART_ZorGeneric& engine);
// What a quick save writes: the normal and information parameters that are not read-only.
void CheckParametersForQuickSave(TParameterItems& table);
