/*
 * Builds the output settings page for two device variants and keeps its relay diagram in step with
 * the settings. The constructor creates the edits, each tied to a parameter number, and leaves out
 * those the variant lacks. SetParameterHolder then connects them to the data and draws the diagram
 * for the first time. After that a new choice of relay mode, function or inversion triggers a
 * redraw, for which the subclass's RelayPictureFor supplies the picture name.
 */
#include "devices/ModelOutputsFrame.h"

#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "devices/ZorModelFrameRules.h"
#include "devices/ZorModelFrameView.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace zorframeview;

// p350Family decides which edits exist. Those left out have no object, which is why the loops over
// the edits test each pointer before using it.
TModelOutputsFrame::TModelOutputsFrame(QWidget* parent, bool p350Family)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    CurrentOutputGroup = new QGroupBox(tr("Current output"), this);
    auto* current = new QFormLayout(CurrentOutputGroup);
    // The first number is the parameter the edit shows: 11 here for the row labelled P11, 10 for
    // P10 and 8 for P8.
    Assignment20mAValue = NewBoundSpinEdit(CurrentOutputGroup, 11, 2);
    Assignment4mAValue = NewBoundSpinEdit(CurrentOutputGroup, 10, 2);
    FixOutputCurrent = NewBoundSpinEdit(CurrentOutputGroup, 8, 2);
    // Parameter 12 is shared: this box handles digit A, the generator mode digit B and, in the
    // P350 family, the startup mode digit C. Each box must keep to its own digit.
    ErrorIndicationByCurrentOutput = NewBoundComboBox(CurrentOutputGroup, 12, pdst_DigitA);
    CurrentGeneratorMode = NewBoundComboBox(CurrentOutputGroup, 12, pdst_DigitB);
    current->addRow(tr("Assignment of 20 mA - PV (P11):"), Assignment20mAValue);
    current->addRow(tr("Assignment of 4 mA - PV (P10):"), Assignment4mAValue);
    current->addRow(tr("Fix output current (P8):"), FixOutputCurrent);
    current->addRow(tr("Error indication by the current output:"), ErrorIndicationByCurrentOutput);
    current->addRow(tr("Current generator mode:"), CurrentGeneratorMode);
    if (p350Family) {
        RecoveryMode = NewBoundComboBox(CurrentOutputGroup, 12, pdst_DigitC);
        current->addRow(tr("Startup mode:"), RecoveryMode);
    }
    layout->addWidget(CurrentOutputGroup);

    ReleSettingsGroupBox = new QGroupBox(this);
    auto* relayGrid = new QGridLayout(ReleSettingsGroupBox);
    auto* relayOutput = new QGroupBox(tr("Relay output"), ReleSettingsGroupBox);
    auto* relayForm = new QFormLayout(relayOutput);
    RelayModeValue = NewBoundComboBox(relayOutput, 13, pdst_DigitA);
    RelayFunctionValue = NewBoundComboBox(relayOutput, 13, pdst_DigitB);
    relayForm->addRow(tr("Relay mode:"), RelayModeValue);
    relayForm->addRow(tr("Relay function:"), RelayFunctionValue);
    if (!p350Family) {
        // Digit C of parameter 13 has two uses: relay inversion here, but the pulse unit in the
        // P350 family. The two boxes must therefore not exist in the same frame.
        RelayInvertedValue = NewBoundComboBox(relayOutput, 13, pdst_DigitC);
        relayForm->addRow(tr("Relay inverted:"), RelayInvertedValue);
    }
    relayGrid->addWidget(relayOutput, 0, 0);
    auto* params = new QGroupBox(tr("Relay parameters"), ReleSettingsGroupBox);
    auto* paramsForm = new QFormLayout(params);
    RelayParamValueEn = NewBoundSpinEdit(params, 14, 3);
    RelayParamValueDen = NewBoundSpinEdit(params, 15, 3);
    RelayDelayTimeValue = NewBoundSpinEdit(params, 16, 0);
    paramsForm->addRow(tr("Energised value (EN):"), RelayParamValueEn);
    paramsForm->addRow(tr("De-Energised value (DEN):"), RelayParamValueDen);
    paramsForm->addRow(tr("Relay delay time:"), RelayDelayTimeValue);
    if (p350Family) {
        RelayPulseFactorValue = NewBoundSpinEdit(params, 17, 3);
        RelayPulseFactorUnits = NewBoundComboBox(params, 13, pdst_DigitC);
        paramsForm->addRow(tr("Pulse constans (P17):"), RelayPulseFactorValue);
        paramsForm->addRow(tr("Pulse constans unit:"), RelayPulseFactorUnits);
    }
    relayGrid->addWidget(params, 1, 0);
    auto* diagram = new QGroupBox(tr("Diagram"), ReleSettingsGroupBox);
    auto* diagramLayout = new QVBoxLayout(diagram);
    RelayDiagramImage = new QLabel(diagram);
    RelayDiagramImage->setMinimumSize(200, 220);
    RelayDiagramImage->setAlignment(Qt::AlignCenter);
    diagramLayout->addWidget(RelayDiagramImage);
    // Column 1 over two rows, so the diagram stands beside both the relay output and the parameter
    // group.
    relayGrid->addWidget(diagram, 0, 1, 2, 1);
    layout->addWidget(ReleSettingsGroupBox);
    layout->addStretch();

    // EN and DEN alone do not redraw: only the mode and the function do.
    for (TMyPHComboBox* box : { RelayModeValue, RelayFunctionValue, RelayInvertedValue })
        if (box)
            connect(box, &QComboBox::currentIndexChanged, this, [this] { RefreshRelayPicture(); });
}

void TModelOutputsFrame::SetParameterHolder(TParameterHolderV3* holder)
{
    // An edit added to the constructor must be listed here or in the loop below, otherwise it gets
    // no holder.
    for (TMyPHSpinEditCustom* spin : { Assignment20mAValue, Assignment4mAValue, FixOutputCurrent, RelayParamValueEn,
                                       RelayParamValueDen, RelayDelayTimeValue, RelayPulseFactorValue })
        if (spin)
            spin->SetParameterHolder(holder);
    for (TMyPHComboBox* box : { ErrorIndicationByCurrentOutput, CurrentGeneratorMode, RecoveryMode, RelayModeValue,
                                RelayFunctionValue, RelayInvertedValue, RelayPulseFactorUnits })
        if (box)
            BindComboBox(box, holder);
    // Comes after the binding so that it sees the new holder's values. It is needed even though
    // the boxes are connected: a box whose index stays the same sends no signal, and EN and DEN
    // are not connected at all.
    RefreshRelayPicture();
}

bool TModelOutputsFrame::RelayBoxVisible() const
{
    // Asks for the group's own hidden state rather than isVisible(), which would also be false
    // while a parent window is not shown.
    return !ReleSettingsGroupBox->isHidden();
}

void TModelOutputsFrame::SetRelayBoxVisible(bool visible)
{
    ReleSettingsGroupBox->setVisible(visible);
}

void TModelOutputsFrame::RefreshRelayPicture()
{
    // The two values count only through their comparison; how far apart they are does not affect
    // the picture.
    const QString name
        = RelayPictureFor(zorframes::EnAboveDen(RelayParamValueEn->Value(), RelayParamValueDen->Value()));
    FRelayPicture = ShowPictureOrClear(name, RelayDiagramImage);
}

TOutputsFrameP350::TOutputsFrameP350(QWidget* parent)
    : TModelOutputsFrame(parent, true)
{
}

QString TOutputsFrameP350::RelayPictureFor(bool enAboveDen) const
{
    // Works with list positions, so the order of the entries in both boxes matters; a box without
    // a selection passes -1.
    return zorframes::P350RelayPictureName(RelayModeValue->currentIndex(), RelayFunctionValue->currentIndex(),
                                           enAboveDen);
}

TOutputsFrameKR610::TOutputsFrameKR610(QWidget* parent)
    : TModelOutputsFrame(parent, false)
{
}

QString TOutputsFrameKR610::RelayPictureFor(bool enAboveDen) const
{
    // Takes the boxes' selected values instead of their list positions, unlike the P350 variant.
    return zorframes::KR610RelayPictureName(SelectedValue(RelayModeValue), SelectedValue(RelayFunctionValue),
                                            enAboveDen);
}
