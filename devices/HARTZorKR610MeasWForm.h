#pragma once
// THARTZorKR610MeasWForm: the KR610's measurement window (secondary value
// shown, level with four decimals, no totalisers).
#include "devices/HARTZorModelMeasWForm.h"

class THARTZorKR610MeasWForm : public THARTZorModelMeasWForm {
    Q_OBJECT

public:
    THARTZorKR610MeasWForm(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft, int mwTop, int mwWidth,
                           int mwHeight)
        : THARTZorModelMeasWForm(engine, MyNodeID, MyDevID, mwLeft, mwTop, mwWidth, mwHeight,
                                 { .Secondary = true, .Totalisers = false, .LevelDecimals = 4 })
    {
    }
};
