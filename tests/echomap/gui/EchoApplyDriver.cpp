#include "EchoApplyDriver.h"

#include "controls/EchoInfoParamListModel.h"
#include "controls/EchoInfoParamListView.h"
#include "echomap/P350EchoListMapWForm.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

bool TypeDistanceAndApply(int paramNumber, const QString& typed, bool apply)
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
        if (!apply)
            return true;
        QTest::mouseClick(f->MainTHOffsetValueApplyGomb, Qt::LeftButton);
        return true;
    }
    return false;
}

TEchoInfoMark ShownEchoInfoMark(int paramNumber)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<TP350EchoListMapWForm*>(w);
        if (!window || !window->isVisible())
            continue;
        const TEchoInfoParamListModel* list = window->EchoInfoParamLV->Model();
        for (int row = 0; row < list->RowCount(); ++row) {
            if (list->RowKeyText(row) != QString::number(paramNumber))
                continue;
            const int mark = list->ImageIndex(row);
            if (mark == list->ImageIndex_ItemRefused)
                return TEchoInfoMark::Refused;
            return mark == list->ImageIndex_ItemValueChanged ? TEchoInfoMark::Changed : TEchoInfoMark::Other;
        }
    }
    return TEchoInfoMark::None;
}
