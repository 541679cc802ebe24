#pragma once
// The parameter-bound spin edit: a number with up and down buttons whose
// every new value passes the item's limits before it is taken.
#include "controls/MyHintWindow.h"
#include "controls/PHControlBinding.h"
#include "core/MyBaseComp.h"

#include <QDoubleSpinBox>

class TMyPHSpinEditCustom : public QDoubleSpinBox, public TObject {
public:
    explicit TMyPHSpinEditCustom(QWidget* parent = nullptr, bool aExternalSettings = false);
    ~TMyPHSpinEditCustom() override;

    TParameterHolderV3* GetParameterHolder() const { return FBinding.ParameterHolder(); }
    void SetParameterHolder(TParameterHolderV3* aHolder) { FBinding.SetParameterHolder(aHolder); }
    TBaseParamItem* GetParameterItem() const { return FBinding.ParameterItem(); }
    void SetParameterItem(TBaseParamItem* aItem) { FBinding.SetParameterItem(aItem); }
    void FindParameterItem() { FBinding.FindParameterItem(); }
    bool GetEventLocked() const { return FBinding.EventLocked(); }
    void SetEventLocked(bool aLocked) { FBinding.SetEventLocked(aLocked); }
    bool GetAssigmentValueWrong() const { return FBinding.AssigmentValueWrong(); }
    void SetAssigmentValueWrong(bool aWrong) { FBinding.SetAssigmentValueWrong(aWrong); }
    TCompPHSettings* CPHSettings() const { return FBinding.CPHSettings(); }
    void SetCPHSettings(TCompPHSettings* aSettings) { FBinding.SetCPHSettings(aSettings); }
    bool UseExternalCPHSettings() const { return FBinding.UseExternalCPHSettings(); }
    void SetUseExternalCPHSettings(bool aExternal) { FBinding.SetUseExternalCPHSettings(aExternal); }
    TMyParamItemHintWindow* HintWindow() const { return FHintWindow; }
    QString LastRefusalReason() const { return FLastRefusalReason; }

    // The decimal count the form gave; used while CheckDecimalState is off.
    int Decimal() const { return decimals(); }
    void SetDecimal(int aDecimals);
    double Value() const { return value(); }
    // Display format ("%0.3f"); empty for the plain number.
    QString DisplayFormat() const { return FDisplayFormat; }

    virtual void RefreshFromParameterItem();
    void WriteValueToParameterItem();
    // Every new value passes here: the value to take (the current one when refused).
    double CheckValue(double aNewValue);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;

    TNotifyEvent OnChange;

protected:
    void CPHSettingsChanged();
    void Changed(double aNewValue);
    void Refused(const QString& aReason);

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

    TPHControlBinding FBinding;
    TMyParamItemHintWindow* FHintWindow;
    int FDecimalNumOrig = 2;
    QString FDisplayFormat;
    double FLastValue = 0;
    QString FLastRefusalReason;
};

class TValueSpinEdit : public TMyPHSpinEditCustom {
public:
    explicit TValueSpinEdit(QWidget* parent = nullptr)
        : TMyPHSpinEditCustom(parent, true)
    {
    }
};
