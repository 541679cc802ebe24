#include "devices/ModelOutputsFrame.h"

#include "controls/MyBaseControlWithPHForDTMView.h"
#include "devices/ZorModelFrameRules.h"
#include "devices/ZorModelFrameView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace zorframeview;

TModelOutputsFrame::TModelOutputsFrame(QWidget* parent, bool p350Family)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    CurrentOutputGroup = new QGroupBox(tr("Current output"), this);
    auto* current = new QVBoxLayout(CurrentOutputGroup);
    Assignment20mAValue = NewSpinLine(CurrentOutputGroup, tr("Assignment of 20 mA - PV (P11):"), 11, 2);
    Assignment4mAValue = NewSpinLine(CurrentOutputGroup, tr("Assignment of 4 mA - PV (P10):"), 10, 2);
    FixOutputCurrent = NewSpinLine(CurrentOutputGroup, tr("Fix output current (P8):"), 8, 2);
    ErrorIndicationByCurrentOutput
        = NewComboLine(CurrentOutputGroup, tr("Error indication by the current output:"), 12, pdst_DigitA);
    CurrentGeneratorMode = NewComboLine(CurrentOutputGroup, tr("Current generator mode:"), 12, pdst_DigitB);
    if (p350Family)
        RecoveryMode = NewComboLine(CurrentOutputGroup, tr("Startup mode:"), 12, pdst_DigitC);
    AddLines(current, { Assignment20mAValue, Assignment4mAValue, FixOutputCurrent, ErrorIndicationByCurrentOutput,
                        CurrentGeneratorMode, RecoveryMode });
    layout->addWidget(CurrentOutputGroup);

    ReleSettingsGroupBox = new QGroupBox(this);
    auto* relayGrid = new QGridLayout(ReleSettingsGroupBox);
    auto* relayOutput = new QGroupBox(tr("Relay output"), ReleSettingsGroupBox);
    auto* relayLines = new QVBoxLayout(relayOutput);
    RelayModeValue = NewComboLine(relayOutput, tr("Relay mode:"), 13, pdst_DigitA);
    RelayFunctionValue = NewComboLine(relayOutput, tr("Relay function:"), 13, pdst_DigitB);
    if (!p350Family)
        RelayInvertedValue = NewComboLine(relayOutput, tr("Relay inverted:"), 13, pdst_DigitC);
    AddLines(relayLines, { RelayModeValue, RelayFunctionValue, RelayInvertedValue });
    relayGrid->addWidget(relayOutput, 0, 0);
    auto* params = new QGroupBox(tr("Relay parameters"), ReleSettingsGroupBox);
    auto* paramLines = new QVBoxLayout(params);
    RelayParamValueEn = NewSpinLine(params, tr("Energised value (EN):"), 14, 3);
    RelayParamValueDen = NewSpinLine(params, tr("De-Energised value (DEN):"), 15, 3);
    RelayDelayTimeValue = NewSpinLine(params, tr("Relay delay time:"), 16, 0);
    if (p350Family) {
        RelayPulseFactorValue = NewSpinLine(params, tr("Pulse constans (P17):"), 17, 3);
        RelayPulseFactorUnits = NewComboLine(params, tr("Pulse constans unit:"), 13, pdst_DigitC);
    }
    AddLines(paramLines, { RelayParamValueEn, RelayParamValueDen, RelayDelayTimeValue, RelayPulseFactorValue,
                           RelayPulseFactorUnits });
    relayGrid->addWidget(params, 1, 0);
    auto* diagram = new QGroupBox(tr("Diagram"), ReleSettingsGroupBox);
    auto* diagramLayout = new QVBoxLayout(diagram);
    RelayDiagramImage = new QLabel(diagram);
    RelayDiagramImage->setMinimumSize(200, 220);
    RelayDiagramImage->setAlignment(Qt::AlignCenter);
    diagramLayout->addWidget(RelayDiagramImage);
    relayGrid->addWidget(diagram, 0, 1, 2, 1);
    layout->addWidget(ReleSettingsGroupBox);
    layout->addStretch();

    // EN and DEN alone do not redraw: only the mode and the function do.
    for (TMyPHComboBoxForDTM* line : { RelayModeValue, RelayFunctionValue, RelayInvertedValue })
        if (line)
            connect(line->ValueComboBox(), &QComboBox::currentIndexChanged, this, [this] { RefreshRelayPicture(); });
}

void TModelOutputsFrame::SetParameterHolder(TParameterHolderV3* holder)
{
    for (TMyPHSpinEditForDTM* line : { Assignment20mAValue, Assignment4mAValue, FixOutputCurrent, RelayParamValueEn,
                                       RelayParamValueDen, RelayDelayTimeValue, RelayPulseFactorValue })
        if (line)
            BindLine(line, holder);
    for (TMyPHComboBoxForDTM* line : { ErrorIndicationByCurrentOutput, CurrentGeneratorMode, RecoveryMode,
                                       RelayModeValue, RelayFunctionValue, RelayInvertedValue, RelayPulseFactorUnits })
        if (line)
            BindLine(line, holder);
    RefreshRelayPicture();
}

bool TModelOutputsFrame::RelayBoxVisible() const
{
    return !ReleSettingsGroupBox->isHidden();
}

void TModelOutputsFrame::SetRelayBoxVisible(bool visible)
{
    ReleSettingsGroupBox->setVisible(visible);
}

void TModelOutputsFrame::RefreshRelayPicture()
{
    const QString name
        = RelayPictureFor(
        zorframes::EnAboveDen(RelayParamValueEn->ValueSpinEdit()->Value(), RelayParamValueDen->ValueSpinEdit()->Value()));
    FRelayPicture = ShowPictureOrClear(name, RelayDiagramImage);
}

TOutputsFrameP350::TOutputsFrameP350(QWidget* parent)
    : TModelOutputsFrame(parent, true)
{
}

QString TOutputsFrameP350::RelayPictureFor(bool enAboveDen) const
{
    return zorframes::P350RelayPictureName(RelayModeValue->ValueComboBox()->currentIndex(),
                                           RelayFunctionValue->ValueComboBox()->currentIndex(),
                                           enAboveDen);
}

TOutputsFrameKR610::TOutputsFrameKR610(QWidget* parent)
    : TModelOutputsFrame(parent, false)
{
}

QString TOutputsFrameKR610::RelayPictureFor(bool enAboveDen) const
{
    return zorframes::KR610RelayPictureName(SelectedValue(RelayModeValue), SelectedValue(RelayFunctionValue),
                                            enAboveDen);
}
