// The model window probe of the device window tests is built into this
// executable too; the main road's own reaches into the windows follow it.
#include "devices/gui/ModelPrgWindowProbe.cpp"

#include "MainRoadProbes.h"

#include "devices/HARTZorModelPrgWindowForm.h"
#include "echomap/P350EchoListMapWForm.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "tables/ThresholdMapItems.h"
#include "tables/ThresholdSettingsItems.h"
#include "tables/VMTContainerV3.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

namespace mainroad {

namespace {
TP350EchoListMapWForm* Echo(QWidget* w)
{
    return dynamic_cast<TP350EchoListMapWForm*>(w);
}
} // namespace

// Walks the whole tree and selects the first item whose first column equals the caption exactly.
// Pending events are run so that the page change has been handled on return.
bool ShowPrgPage(THARTZorModelPrgWForm& w, const QString& caption)
{
    for (QTreeWidgetItemIterator it(w.DevicePrgTreeView); *it; ++it)
        if ((*it)->text(0) == caption) {
            w.DevicePrgTreeView->setCurrentItem(*it);
            QApplication::processEvents();
            return true;
        }
    return false;
}

bool SetDamping(THARTZorModelPrgWForm& w, double seconds)
{
    TMyPHSpinEditCustom* spin = modelprobe::SpinOf(w.ApplicationTabSheet, 6);
    if (!spin)
        return false;
    modelprobe::SetSpin(spin, seconds);
    return true;
}

double ModelDamping(THARTZorModelPrgWForm& w)
{
    return modelprobe::ModelValue(w, 6);
}

QWidget* ShowingEchoWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* echo = dynamic_cast<TP350EchoListMapWForm*>(w); echo && echo->isVisible())
            return echo;
    return nullptr;
}

// -1 marks null or a widget of another class, apart from an echo window with 0 points.
int EchoMapPoints(QWidget* echo)
{
    return Echo(echo) ? Echo(echo)->SeriesPointCount(esi_EchoMap) : -1;
}

int ThresholdLinePoints(QWidget* echo)
{
    return Echo(echo) ? Echo(echo)->SeriesPointCount(esi_Threshold) : -1;
}

TMovedThresholdPoint DragMainThresholdPoint(QWidget* echo, double step)
{
    TMovedThresholdPoint moved;
    TP350EchoListMapWForm* w = Echo(echo);
    if (!w)
        return moved;
    // Triggered only while editing is off; if it is still off afterwards, the result stays empty.
    if (!w->ClickEditOn())
        w->Action_EnabledThresholdEdit->trigger();
    if (!w->ClickEditOn())
        return moved;
    for (int n = 0; n < w->ThresholdLinePointCount(); ++n) {
        const TThresholdMapItem* p = w->ThresholdMapPointOfSeriesIndex(n);
        // An index without a map point gives -1, which must differ from the three main types,
        // because p is used right after the type test.
        const int type = p ? p->TypeID() : -1;
        if ((type != tpt_Main0 && type != tpt_Main1 && type != tpt_Main2) || !p->EditableThisPoint()
            || !p->ThresholdSettingsItem() || !p->IsYAxisMovable() || !p->IsThisYValueInLimit(p->AmplValue() + step))
            continue;
        TThresholdSettingsItem* setting = p->ThresholdSettingsItem();
        moved.Before = setting->ADCValue();
        const double x = w->ThresholdLine()[size_t(n)].X, y = w->ThresholdLine()[size_t(n)].Y;
        if (!w->ThresholdPointPress(n, Qt::LeftButton, x, y))
            return moved;
        // Dropping the fraction first makes the target independent of it: y 100.7 with step 5 goes
        // to 105.4, which is 105 whether rounded or truncated.
        w->ThresholdPointMove(x, std::trunc(y) + step + 0.4);
        w->ThresholdPointRelease();
        // Needs both the flag and a changed value, so a drag that ends on the old level does not
        // count.
        moved.Moved = setting->Modified() && setting->ADCValue() != moved.Before;
        moved.Level = setting->ADCValue();
        moved.Distance = float(setting->DistValue());
        return moved;
    }
    return moved;
}

bool ApplyThresholds(QWidget* echo)
{
    TP350EchoListMapWForm* w = Echo(echo);
    // Triggering a disabled action does nothing, so that case is reported as false. True means
    // only that the action was triggered.
    if (!w || !w->Action_ApplyAndSendThresholdSettingsToDevice->isEnabled())
        return false;
    w->Action_ApplyAndSendThresholdSettingsToDevice->trigger();
    return true;
}

} // namespace mainroad
