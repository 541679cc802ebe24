#pragma once
// TDev_HartZorGeneric: the node of a maker's device that has no model node of
// its own, and the base of the model nodes. It runs the maker's engine, opens
// a status window for every maker's device (whatever its HART revision) and
// pushes the error/status pair of the last maker's reply into it.
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/HARTTypes.h"
#include "hart/HARTZorGeneric.h"

// What a status window that shows the maker's error and status words adds
// to its IDevStatusWindow.
class IZorDevStatusWindow {
public:
    virtual ~IZorDevStatusWindow() = default;
    virtual void SetDeviceErrorAndStatus(const THART_ERRSTAT& value) = 0;
};

class TDev_HartZorGeneric : public TDev_HartGeneric {
public:
    TDev_HartZorGeneric(TBaseHARTNetwork* owner, int DevID, int NodeID);

    THART_ZorGeneric* ZorGenericEngine() const { return dynamic_cast<THART_ZorGeneric*>(DeviceHARTEngine()); }

    QString GetClassName() const override { return QStringLiteral("ZorGeneric_Device"); }
    QString GetParameterResourceName() const override { return QStringLiteral("DevZorGeneric_ParameterList"); }
    QString WindowName(TDevWindowKind kind) const override;
    bool IsDeviceHasStatusWindow() const override { return true; }
    // Reads the status only on an idle network of the program's kind.
    void RequestDeviceStatus() override;
    void UpdateDevStatusWinFields() override;
    // The maker's volume and flow reads (128, 129) refresh the window too.
    void UpdateDevMeasWinFields() override;
    // The parameters a read or write (131, 132, a page of 144) reported go
    // into the node's table; a failed one marks its parameter.
    void EngineAnswered() override;
    void EngineFrameError() override;

protected:
    std::unique_ptr<THART_Generic> CreateDeviceEngine() override;
};
