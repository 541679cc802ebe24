#include "devices/HARTZorKR610PrgWindowForm.h"

THARTZorKR610PrgWForm::THARTZorKR610PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                             TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorKR610PrgWForm(false, engine, network, aParameterHolder, parent)
{
}

THARTZorKR610PrgWForm::THARTZorKR610PrgWForm(bool tessamount, THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                             TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorModelPrgWForm(ZorDeviceModel(TZorPrgModel::KR610), tessamount, engine, network, aParameterHolder, parent)
{
}

THARTZorTessamountKR610PrgWForm::THARTZorTessamountKR610PrgWForm(THART_ZorModelEngine* engine,
                                                                 TBaseHARTNetwork* network,
                                                                 TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorKR610PrgWForm(true, engine, network, aParameterHolder, parent)
{
}
