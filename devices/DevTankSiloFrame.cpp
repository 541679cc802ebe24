#include "devices/DevTankSiloFrame.h"

#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "controls/PHControlBinding.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"
#include "devices/ZorModelFrameRules.h"
#include "devices/ZorModelFrameView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace zorframeview;

TDevTankSiloFrame::TDevTankSiloFrame(QWidget* parent)
    : TDevTankSiloFrame(parent, false)
{
}

TDevTankSiloFrame::TDevTankSiloFrame(QWidget* parent, bool p350Family)
    : QFrame(parent)
    , FP350Family(p350Family)
    , FVMTBinding(std::make_unique<TPHControlBinding>())
{
    auto* grid = new QGridLayout(this);
    ShapeGroup = new QGroupBox(tr("Tank / Silo Shape settings"), this);
    auto* shape = new QFormLayout(ShapeGroup);
    TartalyAlakzat = NewBoundComboBox(ShapeGroup, 40, pdst_DigitA);
    TartalyAlakzatBValue = NewBoundComboBox(ShapeGroup, 40, pdst_DigitB);
    shape->addRow(tr("Tank Shape:"), TartalyAlakzat);
    shape->addRow(tr("Bottom Shape (P40-b):"), TartalyAlakzatBValue);
    VMTOnStateCheckBox = new QCheckBox(ShapeGroup);
    VMTOnStateCheckBox->setVisible(false);
    grid->addWidget(ShapeGroup, 0, 0);

    DimensionsGroup = new QGroupBox(tr("Tank / silo dimensions"), this);
    auto* dims = new QFormLayout(DimensionsGroup);
    for (int i = 0; i < 5; ++i) {
        TartalyDimenzioP41_P45[size_t(i)] = NewBoundSpinEdit(DimensionsGroup, 41 + i, 2);
        dims->addRow(tr("DIM%1 (P%2):").arg(i + 1).arg(41 + i), TartalyDimenzioP41_P45[size_t(i)]);
    }
    grid->addWidget(DimensionsGroup, 1, 0);

    Top0MsgGroupBox = new QGroupBox(this);
    auto* msg = new QVBoxLayout(Top0MsgGroupBox);
    auto* msgLabel = new QLabel(tr("VMT mode is activated! These settings are ignored."), Top0MsgGroupBox);
    msgLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    msg->addWidget(msgLabel);
    Top0MsgGroupBox->setVisible(false);
    grid->addWidget(Top0MsgGroupBox, 2, 0);

    DiagramGroup = new QGroupBox(tr("Diagram"), this);
    auto* diagram = new QVBoxLayout(DiagramGroup);
    TartalyAlakzatImage = new QLabel(DiagramGroup);
    TartalyAlakzatImage->setMinimumSize(200, 220);
    TartalyAlakzatImage->setAlignment(Qt::AlignCenter);
    diagram->addWidget(TartalyAlakzatImage);
    grid->addWidget(DiagramGroup, 0, 1, 3, 1);
    grid->setRowStretch(3, 1);

    for (TMyPHComboBox* box : { TartalyAlakzat, TartalyAlakzatBValue })
        connect(box, &QComboBox::currentIndexChanged, this, [this] { RefreshTankPicture(); });
    connect(VMTOnStateCheckBox, &QCheckBox::toggled, this, [this] { RefreshMsgGroup(); });
    FVMTBinding->CPHSettings()->SetParameterNumberID(40);
    FVMTBinding->CPHSettings()->SetParameterDigit(pdst_DigitD);
    FVMTBinding->OnRefresh = [this] { RefreshVMTState(); };
}

TDevTankSiloFrame::~TDevTankSiloFrame()
{
    FVMTBinding->OnRefresh = nullptr;
    FVMTBinding->SetParameterHolder(nullptr);
}

void TDevTankSiloFrame::SetParameterHolder(TParameterHolderV3* holder)
{
    FHolder = holder;
    BindComboBox(TartalyAlakzat, holder);
    BindComboBox(TartalyAlakzatBValue, holder);
    for (TMyPHSpinEditCustom* spin : TartalyDimenzioP41_P45)
        spin->SetParameterHolder(holder);
    FVMTBinding->SetParameterHolder(holder);
    RefreshVMTState();
    RefreshTankPicture();
}

void TDevTankSiloFrame::SetMsgLabelVisible(bool visible)
{
    FMsgLabelVisible = visible;
    RefreshMsgGroup();
}

void TDevTankSiloFrame::RefreshTankPicture()
{
    const int code = zorframes::TankShapeCode(SelectedValue(TartalyAlakzat), SelectedValue(TartalyAlakzatBValue));
    const QString name = zorframes::TankPictureName(code, FP350Family);
    FTankPicture = ShowPictureOrClear(name, TartalyAlakzatImage);
}

void TDevTankSiloFrame::RefreshVMTState()
{
    const TBaseParamItem* item = FVMTBinding->ParameterItem();
    double value = 0;
    if (!item || !item->GetValueAsFloat(value))
        return;
    const bool checked = zorframes::VMTOnChecked(int(value), FP350Family);
    if (VMTOnStateCheckBox->isChecked() != checked)
        VMTOnStateCheckBox->setChecked(checked);
    RefreshMsgGroup();
}

void TDevTankSiloFrame::RefreshMsgGroup()
{
    Top0MsgGroupBox->setVisible(VMTOnStateCheckBox->isChecked() && FMsgLabelVisible);
}

TP350DevTankSiloFrame::TP350DevTankSiloFrame(QWidget* parent)
    : TDevTankSiloFrame(parent, true)
{
    CalculationModeVMTOnOff = NewBoundComboBox(ShapeGroup, 40, pdst_DigitD);
    static_cast<QFormLayout*>(ShapeGroup->layout())->addRow(tr("Calculation Mode:"), CalculationModeVMTOnOff);
}

void TP350DevTankSiloFrame::SetParameterHolder(TParameterHolderV3* holder)
{
    BindComboBox(CalculationModeVMTOnOff, holder);
    TDevTankSiloFrame::SetParameterHolder(holder);
}
