/*
 * Builds the tank shape page, with the P350 family's variant on top of it, and keeps its picture
 * and notice in line with the bound parameters. Several controls share parameter 40, each working
 * on one of its digits: A and B select the picture, D drives the hidden check box. A change in
 * those two combo boxes leads to RefreshTankPicture, a toggled check box to RefreshMsgGroup, and
 * SetParameterHolder runs both after binding.
 */
#include "devices/DevTankSiloFrame.h"

#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/MyPHCheckBoxView.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"
#include "devices/ZorModelFrameRules.h"
#include "devices/ZorModelFrameView.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace zorframeview;

TDevTankSiloFrame::TDevTankSiloFrame(QWidget* parent)
    : TDevTankSiloFrame(parent, false)
{
}

// The flag sets the check box's range here and takes part in the picture choice later; it is
// const, so a derived class must choose it at construction.
TDevTankSiloFrame::TDevTankSiloFrame(QWidget* parent, bool p350Family)
    : QFrame(parent)
    , FP350Family(p350Family)
{
    auto* grid = new QGridLayout(this);
    ShapeGroup = new QGroupBox(tr("Tank / Silo Shape settings"), this);
    auto* shape = new QVBoxLayout(ShapeGroup);
    TartalyAlakzat = NewComboLine(ShapeGroup, tr("Tank Shape:"), 40, pdst_DigitA);
    TartalyAlakzatBValue = NewComboLine(ShapeGroup, tr("Bottom Shape (P40-b):"), 40, pdst_DigitB);
    AddLines(shape, { TartalyAlakzat, TartalyAlakzatBValue });
    VMTOnStateCheckBox = new TMyPHCheckBox(ShapeGroup);
    VMTOnStateCheckBox->CPHSettings()->SetParameterNumberID(40);
    VMTOnStateCheckBox->CPHSettings()->SetParameterDigit(pdst_DigitD);
    // It only carries the state: it never shows, whatever the item's Used flag says.
    VMTOnStateCheckBox->CPHSettings()->SetCheckUsedState(false);
    // Checked for the table modes (1 and 2 here, 1 on the P350 family); any other value unchecks it.
    TCheckOnOffMaxMinEqSettingsItem* on = VMTOnStateCheckBox->ParameterCheckedValueSettings();
    on->SetMinValue(1);
    on->SetMaxValue(p350Family ? 1 : 2);
    on->SetMinValueCheckOn(true);
    on->SetMaxValueCheckOn(true);
    VMTOnStateCheckBox->setVisible(false);
    grid->addWidget(ShapeGroup, 0, 0);

    DimensionsGroup = new QGroupBox(tr("Tank / silo dimensions"), this);
    auto* dims = new QVBoxLayout(DimensionsGroup);
    // i = 0 gives DIM1 (P41) and i = 4 gives DIM5 (P45), so the array index is the parameter
    // number less 41.
    for (int i = 0; i < 5; ++i)
        TartalyDimenzioP41_P45[size_t(i)]
            = NewSpinLine(DimensionsGroup, tr("DIM%1 (P%2):").arg(i + 1).arg(41 + i), 41 + i, 2);
    AddLines(dims, { TartalyDimenzioP41_P45[0], TartalyDimenzioP41_P45[1], TartalyDimenzioP41_P45[2],
                     TartalyDimenzioP41_P45[3], TartalyDimenzioP41_P45[4] });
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
    // Spans rows 0 to 2, next to shape, dimensions and notice; row 3 takes the spare height.
    grid->addWidget(DiagramGroup, 0, 1, 3, 1);
    grid->setRowStretch(3, 1);

    for (TMyPHComboBoxForDTM* line : { TartalyAlakzat, TartalyAlakzatBValue })
        connect(line->ValueComboBox(), &QComboBox::currentIndexChanged, this, [this] { RefreshTankPicture(); });
    connect(VMTOnStateCheckBox, &QCheckBox::toggled, this, [this] { RefreshMsgGroup(); });
}

TDevTankSiloFrame::~TDevTankSiloFrame() = default;

void TDevTankSiloFrame::SetParameterHolder(TParameterHolderV3* holder)
{
    FHolder = holder;
    BindLine(TartalyAlakzat, holder);
    BindLine(TartalyAlakzatBValue, holder);
    for (TMyPHSpinEditForDTM* line : TartalyDimenzioP41_P45)
        BindLine(line, holder);
    VMTOnStateCheckBox->SetParameterHolder(holder);
    // The toggled and index signals come only on a change, so a holder with the same values as
    // before would not trigger these refreshes.
    RefreshMsgGroup();
    RefreshTankPicture();
}

void TDevTankSiloFrame::SetMsgLabelVisible(bool visible)
{
    FMsgLabelVisible = visible;
    RefreshMsgGroup();
}

void TDevTankSiloFrame::RefreshTankPicture()
{
    // The shape and bottom digits are first joined into one code, since the picture depends on
    // both; the family flag then takes part in choosing its name.
    const int code = zorframes::TankShapeCode(SelectedValue(TartalyAlakzat), SelectedValue(TartalyAlakzatBValue));
    const QString name = zorframes::TankPictureName(code, FP350Family);
    FTankPicture = ShowPictureOrClear(name, TartalyAlakzatImage);
}

void TDevTankSiloFrame::RefreshMsgGroup()
{
    // SetMsgLabelVisible can only hold the notice back; while the box is unchecked it stays hidden
    // either way.
    Top0MsgGroupBox->setVisible(VMTOnStateCheckBox->isChecked() && FMsgLabelVisible);
}

TP350DevTankSiloFrame::TP350DevTankSiloFrame(QWidget* parent)
    : TDevTankSiloFrame(parent, true)
{
    CalculationModeVMTOnOff = NewComboLine(ShapeGroup, tr("Calculation Mode:"), 40, pdst_DigitD);
    // The cast relies on the base constructor having given ShapeGroup a QVBoxLayout; with a layout
    // that is no QBoxLayout it would be undefined behaviour.
    static_cast<QBoxLayout*>(ShapeGroup->layout())->addWidget(CalculationModeVMTOnOff, 0, Qt::AlignLeft);
    AlignCaptions({ TartalyAlakzat, TartalyAlakzatBValue, CalculationModeVMTOnOff });
}

void TP350DevTankSiloFrame::SetParameterHolder(TParameterHolderV3* holder)
{
    // Bound before the base call, so that the base's final refreshes run with this box bound too.
    BindLine(CalculationModeVMTOnOff, holder);
    TDevTankSiloFrame::SetParameterHolder(holder);
}
