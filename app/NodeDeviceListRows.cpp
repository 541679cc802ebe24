/*
 * Derives a list row's state from the engine's device ID, and its status text from the engine's
 * last exchange.
 */
#include "app/NodeDeviceListRows.h"

#include "hart/DeviceIdentData.h"
#include "hart/HARTGeneric.h"

TDeviceRowState IdentityRowState(const THART_Generic* engine)
{
    if (!engine)
        return drs_InvalidDevID;
    if (engine->DeviceIdentData()->DevID() != 0)
        return drs_Valid;
    return engine->DevIDIsPossibleZeroModeOn() ? drs_ZeroDevIDAllowed : drs_InvalidDevID;
}

QString DeviceRowStatusText(const THART_Generic* engine)
{
    if (!engine)
        return QString();
    // As the network takes them: asked again, then given up as unanswered.
    const THART_FRAMERROR frame = engine->GetLastFrameError();
    // Has to come before the other cases: a request still awaiting its reply may have no frame
    // error, and HARTErrorStr() would then be shown as if the device had answered.
    if (engine->AwaitingReply() || engine->LastReplyForOtherMaster() || frame == hferr_SYNCH || frame == hferr_NOFRAME)
        return QStringLiteral("No answer!");
    if (frame != hferr_NONE)
        return QStringLiteral("HART: ") + engine->LastFrameErrorStr() + QStringLiteral(" error");
    return engine->HARTErrorStr();
}
