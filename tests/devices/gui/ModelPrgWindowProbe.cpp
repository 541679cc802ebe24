#include "ModelPrgWindowProbe.h"

#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "core/MSpecUnitCodeTable.h"
#include "core/ParameterHolderV3.h"
#include "devices/ZorModelEngine.h"
#include "windows/ErrorMaskCheckBoxView.h"

#include <QApplication>
#include "devices/HARTZorModelPrgWindowForm.h"

namespace modelprobe {

double ModelValue(THARTZorModelPrgWForm& w, int number)
{
    TRealParamItem* r = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(number);
    return r ? r->Value() : -1e9;
}

bool AnyModelValueChanged(THARTZorModelPrgWForm& w)
{
    return w.ParameterHolderV3()->Parameters()->IsAnyParamValueChanged(true);
}

int AccessLevel(THARTZorModelPrgWForm& w)
{
    return int(w.ParameterHolderV3()->ActualUserTypeAccessLevel());
}

TMyPHSpinEditCustom* SpinOf(QWidget* page, int number)
{
    for (TMyPHSpinEditCustom* s : page->findChildren<TMyPHSpinEditCustom*>())
        if (s->CPHSettings()->ParameterNumberID() == number)
            return s;
    return nullptr;
}

void SetSpin(TMyPHSpinEditCustom* spin, double value)
{
    spin->setValue(value);
}

double SpinValue(TMyPHSpinEditCustom* spin)
{
    return spin->value();
}

bool Pick(TMyPHComboBox* box, int value)
{
    const QString suffix = QStringLiteral("=%1").arg(value);
    const QStringList items = box->Items();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].endsWith(suffix)) {
            box->setCurrentIndex(i);
            emit box->activated(i);
            return true;
        }
    return false;
}

bool SetDistanceUnit(THARTZorModelPrgWForm& w, const QString& unit, int code)
{
    TRealParamItem* r = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(4);
    if (!r)
        return false;
    r->BeginUpdate();
    r->SetValueUnit(unit);
    r->SetValueUnitCode(uint8_t(code));
    r->EndUpdate();
    return r->ValueUnitCode() == code;
}

bool ClickErrorMaskBox(QWidget* page, int index)
{
    const QList<TMyErrorMasksCheckBox*> boxes = page->findChildren<TMyErrorMasksCheckBox*>();
    if (index < 0 || index >= boxes.size())
        return false;
    boxes[index]->click();
    QApplication::processEvents();
    return true;
}

bool SetUserUnitName(THARTZorModelPrgWForm& w, const QString& name)
{
    TRealParamItem* r = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(510);
    return r && r->SetValueInStr(name);
}

QString DeviceUnit249Text(THARTZorModelPrgWForm& w)
{
    THART_ZorModelEngine* e = w.ModelEngine();
    auto* own = e ? dynamic_cast<THMSUnitCodeTableOneDevice*>(e->UnitCodeTable()->ManufacturerSpecificUnitCodeTable()) : nullptr;
    THMSUnitCodeTItem* unit = own && own->UnitCodeTable() ? own->UnitCodeTable()->TableItems()->FindItemByUnitCode(249) : nullptr;
    return unit ? unit->UnitStr() : QString();
}

} // namespace modelprobe
