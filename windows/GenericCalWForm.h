#pragma once
// TGenericCalWForm: the base of a user calibration window. No device class
// of this program offers user calibration, so nothing creates one; the base
// keeps the node's contract (modal show for a device, close with a result).
#include "core/parametercontener.h"
#include "hart/DevWindowSlots.h"
#include "hart/HARTGeneric.h"

#include <QDialog>
#include <QPointer>

class TGenericCalWForm : public QDialog, public IDevCalWindow, public TObject {
    Q_OBJECT

public:
    TGenericCalWForm(THART_Generic* engine, TParameterHolder* parameters);

    int ShowDeviceCalWindow(int devIndex) override;
    void CloseWithResult(int modalResult) override;
    int DevIndex() const { return FDevIndex; }

protected:
    QPointer<THART_Generic> FEngine;
    TParameterHolder* FParameters;

private:
    int FDevIndex = -1;
};
