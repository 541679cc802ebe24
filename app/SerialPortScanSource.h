#pragma once
// Stand-in scan until the port list is built into the program: it only names
// the serial ports the system lists, one progress report each, never opening one.
#include "app/PortScanSource.h"

#include <QObject>
#include <QStringList>

class TSerialPortScanSource : public QObject, public IPortScanSource {
public:
    explicit TSerialPortScanSource(QObject* parent = nullptr);
    void StartScan() override;
    const QStringList& FoundPorts() const { return FFoundPorts; }

private:
    void ReportNext();
    QStringList FFoundPorts;
    qsizetype FNext = 0;
};
