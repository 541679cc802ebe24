/*
 * Builds the page for open-channel flow settings and keeps the flume picture in step with the
 * selected flume. Each edit control is given its number when created and gets its data when
 * SetParameterHolder passes the holder on. The picture is refreshed from two sides, by the combo
 * box's index change and at the end of each binding, and both go through RefreshFlumePicture.
 */
#include "devices/DevP350FlowMeasFrame.h"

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

TDevP350FlowMeasFrame::TDevP350FlowMeasFrame(QWidget* parent)
    : QFrame(parent)
{
    auto* grid = new QGridLayout(this);
    auto* methods = new QGroupBox(tr("Open channel flow measurement methods"), this);
    auto* methodsForm = new QFormLayout(methods);
    ParshallCsatorna = NewBoundComboBox(methods, 340);
    methodsForm->addRow(tr("Parshall flume:"), ParshallCsatorna);
    grid->addWidget(methods, 0, 0);

    auto* params = new QGroupBox(tr("Parameters"), this);
    auto* paramsForm = new QFormLayout(params);
    DistanceBetweenTransducerfaceandLevel = NewBoundSpinEdit(params, 46, 3);
    P41SpinEdit = NewBoundSpinEdit(params, 341, 2);
    P42SpinEdit = NewBoundSpinEdit(params, 342, 2);
    paramsForm->addRow(new QLabel(tr("Distance between transducer face and level of Q=0"), params));
    paramsForm->addRow(tr("P46:"), DistanceBetweenTransducerfaceandLevel);
    paramsForm->addRow(tr("P41:"), P41SpinEdit);
    paramsForm->addRow(tr("P42:"), P42SpinEdit);
    paramsForm->addRow(new QLabel(tr("Don't forget to set P04 too!"), params));
    paramsForm->addRow(new QLabel(tr("*"), params));
    grid->addWidget(params, 1, 0);

    auto* diagram = new QGroupBox(tr("Diagram"), this);
    auto* diagramLayout = new QVBoxLayout(diagram);
    ParshaFlumeImage = new QLabel(diagram);
    ParshaFlumeImage->setMinimumSize(200, 220);
    ParshaFlumeImage->setAlignment(Qt::AlignCenter);
    diagramLayout->addWidget(ParshaFlumeImage);
    // The diagram spans rows 0 and 1 beside both groups; the empty row 2 takes the spare height
    // and keeps them at the top.
    grid->addWidget(diagram, 0, 1, 2, 1);
    grid->setRowStretch(2, 1);

    connect(ParshallCsatorna, &QComboBox::currentIndexChanged, this, [this] { RefreshFlumePicture(); });
}

void TDevP350FlowMeasFrame::SetParameterHolder(TParameterHolderV3* holder)
{
    BindComboBox(ParshallCsatorna, holder);
    for (TMyPHSpinEditCustom* spin : { DistanceBetweenTransducerfaceandLevel, P41SpinEdit, P42SpinEdit })
        spin->SetParameterHolder(holder);
    // Binding may leave the index unchanged, for which Qt emits no signal, so the picture is
    // refreshed explicitly.
    RefreshFlumePicture();
}

void TDevP350FlowMeasFrame::RefreshFlumePicture()
{
    const QString name = zorframes::FlumePictureName(SelectedValue(ParshallCsatorna));
    // The name and the label are cleared together, so FlumePictureName does not go on reporting a
    // picture that is gone.
    if (name.isEmpty()) {
        FFlumePicture.clear();
        ParshaFlumeImage->clear();
        return;
    }
    // A picture that cannot be loaded leaves the image as it was.
    if (LoadBitmapResourceToImage(name, ParshaFlumeImage))
        FFlumePicture = name;
}
