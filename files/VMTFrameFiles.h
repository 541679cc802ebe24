#pragma once
// What the linearisation-table frames decide without a window: their events,
// the file names of the file dialogs and which names a table cannot use.
#include "core/MyBaseComp.h"

#include <QString>
#include <functional>

using TDownloadStart_Event = TNotifyEvent;
using TUploadStart_Event = TNotifyEvent;
using TChangeVMT_Event = TNotifyEvent;
// DelEnabled comes in true; the host sets it false when it does not delete.
using TDeleteAll_Event = std::function<void(TObject* Sender, bool& DelEnabled)>;

// File dialog filters: the forms TVMTSaveAndLoader::Forms() offers, in its order.
QString VMTSaveDialogFilter();
QString VMTOpenDialogFilter();
// The name a save writes: the extension of the chosen (1-based) filter's form,
// any other index the own form's; replaced, or appended when the name has none.
QString VMTSaveFileNameByFilter(const QString& fileName, int filterIndex);
// What the user is told when the name typed ended otherwise than the one
// written ("t2.xml" saved as "t2.lin"); empty when it did not.
QString VMTSaveNameChangedText(const QString& typed, const QString& written);
// The text form: it has no writer and the second-generation reader skips it.
bool VMTFileIsTextForm(const QString& fileName);
