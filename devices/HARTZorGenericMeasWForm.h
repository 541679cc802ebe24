#pragma once
// THARTZorGenericMeasWForm: the measurement window of a maker's device that
// has no model window: the four dynamic variables, loop current and percent,
// the device's status text and the relay box when the device has a relay.
#include "windows/GenericMeasWGenGraphicForm.h"

#include <array>

class TMeasValueField;

class THARTZorGenericMeasWForm : public TGenericMeasWFormGenGraphic {
    Q_OBJECT

public:
    THARTZorGenericMeasWForm(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft, int mwTop, int mwWidth,
                             int mwHeight);

    // Row texts as shown: PV, SV, TV, QV, current, percent.
    QString ValueText(int row) const;

protected:
    void MeasValueUpdate() override;

private:
    std::array<TMeasValueField*, 6> FValues {};
    TMeasValueField* FStatus = nullptr;
};
