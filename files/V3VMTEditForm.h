#pragma once
// The editor of one point of a second-generation linearisation table: the
// device pair or the pair in the user's units.
#include "core/MyBaseComp.h"
#include "tables/VMTContainerV3.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

class TV3VMTEditForm : public QDialog, public TObject {
    Q_OBJECT
public:
    explicit TV3VMTEditForm(QWidget* parent = nullptr);

    TVMTDataMode VMTDataMode() const { return FVMTDataMode; }
    void SetVMTDataMode(TVMTDataMode value);
    TVMTableItem_V3* EditItem() const { return FVMTItem; }
    void SetEditItem(TVMTableItem_V3* value);

    // Writes the two values into the point's pair of the data mode and marks it ok.
    bool ApplyToItem();
    void RefreshFromItem();

    QLabel* ItemNameValueLabel = nullptr;
    QDoubleSpinBox* SourceValueSpE = nullptr;
    QDoubleSpinBox* OutputValueSpE = nullptr;
    QLabel* SourceDimLabel = nullptr;
    QLabel* OutputDimLabel = nullptr;
    QPushButton* OkGomb = nullptr;
    QPushButton* CancelGomb = nullptr;
    QCheckBox* DevValueEditModeOnCheckBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SwitchDataMode(TVMTDataMode mode);

    TVMTDataMode FVMTDataMode = tvmtd_DevData;
    TVMTableItem_V3* FVMTItem = nullptr;
};
