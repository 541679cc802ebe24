#include "EchoApplyDriver.h"

#include "echomap/P350EchoListMapWForm.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

bool TypeDistanceAndApply(int paramNumber, const QString& typed)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<TP350EchoListMapWForm*>(w);
        if (!window || !window->isVisible())
            continue;
        if (!window->ClickEditOn())
            window->Action_EnabledThresholdEdit->trigger();
        TThresholdSettingsItemEditFrame* f = window->ThresholdSettingsItemEditFrm;
        QDoubleSpinBox* edit = paramNumber == 4 ? f->DevP04ParamValueSPE : f->DevP05ParamValueSPE;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        if (!f->MainTHOffsetValueApplyGomb->isEnabled())
            return false;
        QTest::mouseClick(f->MainTHOffsetValueApplyGomb, Qt::LeftButton);
        return true;
    }
    return false;
}
