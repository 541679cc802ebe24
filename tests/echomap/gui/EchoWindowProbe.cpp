#include "EchoWindowProbe.h"

#include "echomap/KR610EchoListMapWForm.h"

#include <QApplication>
#include <QLabel>

TEchoWindowProbe ProbeShowingEchoWindow()
{
    TEchoWindowProbe probe;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<TP350EchoListMapWForm*>(w);
        if (!window || !window->isVisible())
            continue;
        probe.Found = true;
        probe.KR610 = dynamic_cast<TKR610EchoListMapWForm*>(window) != nullptr;
        probe.UserSecurityLevel = window->UserSecurityLevel();
        probe.ADIncrementSeries = window->EnableShowADIncremensSerieses();
        probe.EchoMapPoints = window->SeriesPointCount(esi_EchoMap);
        probe.WaitNoteShown = window->NoEchoSignalMsgInfoLabel->isVisibleTo(window)
            && window->NoEchoSignalMsgInfoLabel->text().contains(QStringLiteral("busy"));
        break;
    }
    return probe;
}
