#pragma once
// What the main form needs of the port scan at start-up: progress for the
// splash screen, its end, and ports coming and going later. The program's port
// list plugs in through this interface.
#include <QString>
#include <functional>

// How one progress report moves the splash screen's bar.
enum class TSplashStep { None, StepOn, StepOff };

class IPortScanSource {
public:
    virtual ~IPortScanSource() = default;

    // Starts the scan; the events below report on the main thread.
    virtual void StartScan() = 0;

    std::function<void()> OnStartUpdate;
    std::function<void(const QString& message, TSplashStep step)> OnUpdateProgress;
    std::function<void()> OnEndUpdate;
    std::function<void(const QString& portName)> OnDevicesPortRemoved;
    std::function<void(const QString& portName)> OnDevicesPortArrived;
};
