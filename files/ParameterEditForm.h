#pragma once
// "Edit parameter value" of the parameters frame: one number, shown as a
// floating value or, for integer parameters, in decimal or hexadecimal.
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

class TParameterEditForm : public QDialog {
    Q_OBJECT
public:
    // Results: a different value (Accepted), the same value, or Cancel (Rejected).
    static constexpr int mrChanged = QDialog::Accepted;
    static constexpr int mrSame = 6;

    explicit TParameterEditForm(QWidget* owner = nullptr);

    const QString& ParameterName() const { return Fparameter_name; }
    void SetParameterName(const QString& value);
    const QString& ParameterDim() const { return Fparameter_dim; }
    void SetParameterDim(const QString& value);
    float ParameterValue() const { return FParameterValue; }
    // The value shown and the one a change is measured against.
    void SetParameterValue(float value);
    bool ParameterIsIntNum() const { return FParamIsInt; }
    void SetParameterIsIntNum(bool value);
    // The decimals the parameter shows everywhere: the box takes no more.
    int ParameterDecimals() const { return FDecimals; }
    void SetParameterDecimals(int value);
    // Modal, through the message service.
    int Execute();
    // Asked on Ok with the value shown: a non-empty answer is the reason the
    // parameter refuses it; the dialog then says so and stays open.
    std::function<QString(double)> ValueRefusal;

    QLabel* NameLabel() const { return ParameterNevLabel; }
    QDoubleSpinBox* FloatEdit() const { return ParameterValueSpinEdit; }
    QSpinBox* IntegerEdit() const { return FIntegerSpinEdit; }
    QCheckBox* HexadecimalCheckBox() const { return EditHexadecimalModeCheckBox; }
    QPushButton* OkButton() const { return ParameterEditBitBtn_OK; }
    QPushButton* CancelButton() const { return ParameterEditBitBtn_Cancel; }
    // The edit that shows the value now.
    QWidget* ValueEdit() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyMode();
    void OkClick();
    double ShownValue() const;

    QString Fparameter_name;
    QString Fparameter_dim;
    float FParameterValue = 0;
    float FParameterOldValue = 0;
    bool FParamIsInt = false;
    int FDecimals = 3;

    QLabel* ParameterNevLabel = nullptr;
    QStackedWidget* FValuePages = nullptr;
    QDoubleSpinBox* ParameterValueSpinEdit = nullptr;
    QSpinBox* FIntegerSpinEdit = nullptr;
    QLabel* ParameterDim_Label = nullptr;
    QCheckBox* EditHexadecimalModeCheckBox = nullptr;
    QPushButton* ParameterEditBitBtn_OK = nullptr;
    QPushButton* ParameterEditBitBtn_Cancel = nullptr;
};
