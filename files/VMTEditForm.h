/*
 * Declares a dialog that passes its values as float and its captions as text, with no link to a
 * table. Set everything before showing it and read the values after it was accepted.
 */
#pragma once
// The editor of one point of a first-generation linearisation table: a
// source and an output value, each with its unit text.
#include <QDialog>

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TVMTEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TVMTEditForm(QWidget* parent = nullptr);

    QString SourceName() const;
    void SetSourceName(const QString& value);
    QString OutputName() const;
    void SetOutputName(const QString& value);
    float SourceValue() const;
    void SetSourceValue(float value);
    float OutputValue() const;
    void SetOutputValue(float value);
    QString SourceDim() const;
    void SetSourceDim(const QString& value);
    QString OutputDim() const;
    void SetOutputDim(const QString& value);
    QString ValuesPairName() const { return FItemName; }
    void SetValuesPairName(const QString& value);

    // These widgets are created in the constructor and owned through Qt's parent chain, so outside
    // code may use them but must not delete them.
    QLabel* ItemNameStaticText = nullptr;
    QGroupBox* Source_GroupBox = nullptr;
    QGroupBox* Output_GroupBox = nullptr;
    QDoubleSpinBox* SourceValueSpinEdit = nullptr;
    QDoubleSpinBox* OutputValueSpinEdit = nullptr;
    QLabel* SourceDimLabel = nullptr;
    QLabel* OutputDimLabel = nullptr;
    QPushButton* EditVMT_OK = nullptr;
    QPushButton* EditVMT_Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Empty until SetValuesPairName is called, although the label already shows "No. 00".
    QString FItemName;
};
