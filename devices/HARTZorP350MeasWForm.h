#pragma once
// THARTZorP350MeasWForm: the P350 family's measurement window (no secondary
// value; totalisers shown).
#include "devices/HARTZorModelMeasWForm.h"

class THARTZorP350MeasWForm : public THARTZorModelMeasWForm {
    Q_OBJECT

public:
    THARTZorP350MeasWForm(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft, int mwTop, int mwWidth,
                          int mwHeight)
        : THARTZorModelMeasWForm(engine, MyNodeID, MyDevID, mwLeft, mwTop, mwWidth, mwHeight,
                                 { .Secondary = false, .Totalisers = true, .LevelDecimals = 3 })
    {
    }
};
