/*
 * Extends the P350 echo window by two graphs, the interface threshold line and the samples of
 * negative polarity, and by a check box that switches the latter. The drawing overrides run the
 * P350 drawing first and then add their own part from the same storage holder. The constructor
 * creates the graphs and the check box before it lets the deferred P350 creation complete.
 */
#include "echomap/KR610EchoListMapWForm.h"

#include "echomap/ThresholdSettingsItemEditFrame.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/ColorComboBoxView.h"
#include "windows/KR610EchoMapDiagramSettingsForm.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QVBoxLayout>

TKR610EchoListMapWForm::TKR610EchoListMapWForm(QWidget* parent, const QString& settingsFileName)
    : TP350EchoListMapWForm(parent, settingsFileName, TDeferP350Creation {})
{
    QCustomPlot* plot = EchoListMapChart;
    QCPGraph* intf = FInterfaceSeries = AddColourGraph(plot->xAxis, plot->yAxis);
    const QColor orange(255, 128, 0);
    QPen pen(orange, 2, Qt::DashLine);
    intf->setPen(pen);
    intf->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond, orange, orange, 6));
    // Drawing reaches this graph through FInterfaceSeries for the legend and through
    // kInterfaceThresholdSeries for its points, so both must mean the same graph.
    AddFormSeries(intf, tr("Interface threshold"), dsk_Line, 0, false);
    FPolaritySamples = plot->addGraph(plot->xAxis, plot->yAxis);
    FPolaritySamples->setLineStyle(QCPGraph::lsNone);
    FPolaritySamples->removeFromLegend();
    FPolaritySamples->setSelectable(QCP::stNone);

    ShowNegSignalCheckBox = new QCheckBox(tr("Show polarity"), BalPanel);
    ShowNegSignalCheckBox->setChecked(true);
    static_cast<QVBoxLayout*>(BalPanel->layout())->insertWidget(0, ShowNegSignalCheckBox);
    connect(ShowNegSignalCheckBox, &QCheckBox::clicked, this, [this] { RedrawDiagram(); });
    // The base constructor was told to defer this step: virtual calls made there would not reach
    // this class's overrides, and the graphs and the check box did not exist yet.
    CompleteP350Creation();
}

TGenDiagramSettingsForm* TKR610EchoListMapWForm::CreateDiagramSettingsForm()
{
    return new TKR610EchoMapDiagramSettingsForm(this);
}

QColor TKR610EchoListMapWForm::GetPolarityColor() const
{
    // The cast gives null both when there is no dialog and when it is of another type; either way
    // the fallback colour is used.
    if (auto* d = dynamic_cast<TKR610EchoMapDiagramSettingsForm*>(DiagramSettingsForm()))
        return TColorToQColor(d->PolarityColor());
    return QColor(255, 0, 0);
}

int TKR610EchoListMapWForm::PolaritySampleCount() const { return FPolaritySamples ? FPolaritySamples->data()->size() : 0; }

void TKR610EchoListMapWForm::DrawEchoMapSamples()
{
    TP350EchoListMapWForm::DrawEchoMapSamples();
    if (!FPolaritySamples)
        return;
    // Cleared before the check box is looked at, so that unticking it takes the old points away.
    FPolaritySamples->data()->clear();
    if (!ShowNegSignalCheckBox || !ShowNegSignalCheckBox->isChecked())
        return;
    const QColor c = GetPolarityColor();
    FPolaritySamples->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, c, c, 3));
    const TEchoMapItems* map = EchoInfoStorageHolder()->EchoMap();
    for (int i = 0; i < map->Count(); ++i) {
        const TEchoMapItem* s = map->GetItem(i);
        if (s->Negativ())
            FPolaritySamples->addData(RoundDistanceForUnit(s->DistValue(), map->DistUnitCode()), s->ADValue());
    }
}

void TKR610EchoListMapWForm::DrawThresholdLine()
{
    TP350EchoListMapWForm::DrawThresholdLine();
    DrawInterfaceThresholdLine();
}

void TKR610EchoListMapWForm::DrawInterfaceThresholdLine()
{
    // Series numbers start at 0: with six series, number 6 does not exist yet and nothing is
    // drawn; with seven it does.
    if (SeriesCount() <= kInterfaceThresholdSeries)
        return;
    ClearSeries(kInterfaceThresholdSeries);
    QCPGraph* series = FInterfaceSeries;
    const TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    // This counts all points, hidden ones too: a map with only hidden points keeps its legend
    // entry while its line stays empty.
    const bool points = h && h->InterfaceThresholdMap()->Count() > 0;
    if (points)
        series->addToLegend();
    else
        series->removeFromLegend();
    ThresholdSettingsItemEditFrm->SetInterfaceOffsetVisible(points);
    if (!h)
        return;
    const TThresholdMapItems* map = h->InterfaceThresholdMap();
    for (int i = 0; i < map->Count(); ++i) {
        const TThresholdMapItem* p = map->GetItem(i);
        if (p->Visible())
            AddXYToSeries(kInterfaceThresholdSeries, p->DistValue(), p->AmplValue(), LabelOf(*p), ThresholdPointColor(*p));
    }
}

void TKR610EchoListMapWForm::DrawInfoParamMarkers()
{
    TP350EchoListMapWForm::DrawInfoParamMarkers();
    const TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h)
        return;
    const TEchoMapInfoParamItem* gain = h->EchoInfoParameters()->FindItemByParamNumberID(kGainStageParamNumber);
    if (!gain)
        return;
    // An empty text hides the corner note; without the parameter the note stays as the base
    // drawing left it.
    const QString text = GainStageText(gain->UsedOn(), gain->Value());
    SetCornerInfoText(text);
    SetCornerInfoVisible(!text.isEmpty());
}
