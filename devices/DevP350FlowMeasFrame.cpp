#include "devices/DevP350FlowMeasFrame.h"

#include "controls/MyBaseControlWithPHForDTMView.h"
#include "devices/ZorModelFrameRules.h"
#include "devices/ZorModelFrameView.h"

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
    auto* methodLines = new QVBoxLayout(methods);
    ParshallCsatorna = NewComboLine(methods, tr("Parshall flume:"), 340);
    AddLines(methodLines, { ParshallCsatorna });
    grid->addWidget(methods, 0, 0);

    auto* params = new QGroupBox(tr("Parameters"), this);
    auto* paramLines = new QVBoxLayout(params);
    paramLines->addWidget(new QLabel(tr("Distance between transducer face and level of Q=0"), params));
    DistanceBetweenTransducerfaceandLevel = NewSpinLine(params, tr("P46:"), 46, 3);
    P41SpinEdit = NewSpinLine(params, tr("P41:"), 341, 2);
    P42SpinEdit = NewSpinLine(params, tr("P42:"), 342, 2);
    AddLines(paramLines, { DistanceBetweenTransducerfaceandLevel, P41SpinEdit, P42SpinEdit });
    paramLines->addWidget(new QLabel(tr("Don't forget to set P04 too!"), params));
    paramLines->addWidget(new QLabel(tr("*"), params));
    grid->addWidget(params, 1, 0);

    auto* diagram = new QGroupBox(tr("Diagram"), this);
    auto* diagramLayout = new QVBoxLayout(diagram);
    ParshaFlumeImage = new QLabel(diagram);
    ParshaFlumeImage->setMinimumSize(200, 220);
    ParshaFlumeImage->setAlignment(Qt::AlignCenter);
    diagramLayout->addWidget(ParshaFlumeImage);
    grid->addWidget(diagram, 0, 1, 2, 1);
    grid->setRowStretch(2, 1);

    connect(ParshallCsatorna->ValueComboBox(), &QComboBox::currentIndexChanged, this, [this] { RefreshFlumePicture(); });
}

void TDevP350FlowMeasFrame::SetParameterHolder(TParameterHolderV3* holder)
{
    BindLine(ParshallCsatorna, holder);
    for (TMyPHSpinEditForDTM* line : { DistanceBetweenTransducerfaceandLevel, P41SpinEdit, P42SpinEdit })
        BindLine(line, holder);
    RefreshFlumePicture();
}

void TDevP350FlowMeasFrame::RefreshFlumePicture()
{
    const QString name = zorframes::FlumePictureName(SelectedValue(ParshallCsatorna));
    if (name.isEmpty()) {
        FFlumePicture.clear();
        ParshaFlumeImage->clear();
        return;
    }
    // A picture that cannot be loaded leaves the image as it was.
    if (LoadBitmapResourceToImage(name, ParshaFlumeImage))
        FFlumePicture = name;
}
