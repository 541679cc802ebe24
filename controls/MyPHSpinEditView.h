#pragma once
// The parameter-bound spin edit: a number with up and down buttons whose
// every new value passes the item's limits before it is taken.
#include "controls/NumberBoxView.h"
#include "controls/PHBoundControlView.h"
#include "core/MyBaseComp.h"

class TMyPHSpinEditCustom : public TPHBoundControl<TNumberSpinBox>, public TObject {
public:
    explicit TMyPHSpinEditCustom(QWidget* parent = nullptr, bool aExternalSettings = false);

    // The decimal count the form gave; used while CheckDecimalState is off.
    int Decimal() const { return decimals(); }
    void SetDecimal(int aDecimals);
    double Value() const { return value(); }

    void RefreshFromParameterItem() override;
    void WriteValueToParameterItem();
    // Every new value passes here: the value to take (the current one when refused).
    double CheckValue(double aNewValue);

    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

    TNotifyEvent OnChange;

protected:
    void Changed(double aNewValue);

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    int FDecimalNumOrig = 2;
    QString FDisplayFormat;
    double FLastValue = 0;
};

class TValueSpinEdit : public TMyPHSpinEditCustom {
public:
    explicit TValueSpinEdit(QWidget* parent = nullptr)
        : TMyPHSpinEditCustom(parent, true)
    {
    }
};
