#pragma once
// The port list as the splash screen and the main form see it: its scan
// brackets, progress reports as steps of the bar, and ports coming and going.
#include "app/PortScanSource.h"
#include "comm/CommPortListHolder.h"

#include <QPointer>

// How far one progress state moves the splash screen's bar.
TSplashStep SplashStepOfProgressState(TCommUpdateProgressStates state);

class TCommPortListScanSource : public IPortScanSource {
public:
    // The list is not owned; the source falls silent when it is destroyed.
    explicit TCommPortListScanSource(TCommunicationPortList* list);
    ~TCommPortListScanSource() override;

    // Starts the threaded full scan. A refusal (a scan already runs) reports
    // nothing here: the running scan's end closes the splash.
    void StartScan() override;

    TCommunicationPortList* PortList() const { return FList.data(); }

private:
    QPointer<TCommunicationPortList> FList;
    TCommPortListEventLink FLink;
};
