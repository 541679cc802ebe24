/*
 * Takes one snapshot of the system's serial ports and reports it port by port through zero-delay
 * timers, so it needs a running event loop.
 */
#include "app/SerialPortScanSource.h"

#include <QSerialPortInfo>
#include <QTimer>

TSerialPortScanSource::TSerialPortScanSource(QObject* parent)
    : QObject(parent)
{
}

void TSerialPortScanSource::StartScan()
{
    FFoundPorts.clear();
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        FFoundPorts << info.systemLocation();
    FNext = 0;
    if (OnStartUpdate)
        OnStartUpdate();
    // Queued, so the splash paints between the reports.
    QTimer::singleShot(0, this, [this] { ReportNext(); });
}

void TSerialPortScanSource::ReportNext()
{
    // With two ports this runs three times: two reports, then OnEndUpdate. An empty list goes
    // straight to the end.
    if (FNext < FFoundPorts.size()) {
        if (OnUpdateProgress)
            OnUpdateProgress(FFoundPorts.at(FNext), TSplashStep::StepOn);
        ++FNext;
        QTimer::singleShot(0, this, [this] { ReportNext(); });
        return;
    }
    if (OnEndUpdate)
        OnEndUpdate();
}
