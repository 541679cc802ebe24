#include "devices/HARTZorP350PrgWindowForm.h"

THARTZorP350PrgWForm::THARTZorP350PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                           TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorModelPrgWForm(ZorDeviceModel(TZorPrgModel::P350), false, engine, network, aParameterHolder, parent)
{
}

THARTZorP350PrgWForm::THARTZorP350PrgWForm(const TZorDeviceModel& row, bool tessamount, THART_ZorModelEngine* engine,
                                           TBaseHARTNetwork* network, TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorModelPrgWForm(row, tessamount, engine, network, aParameterHolder, parent)
{
}

THARTZorPL350PrgWForm::THARTZorPL350PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                             TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorP350PrgWForm(ZorDeviceModel(TZorPrgModel::PL350), false, engine, network, aParameterHolder, parent)
{
}

THARTZorPQ450PrgWForm::THARTZorPQ450PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                             TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorP350PrgWForm(ZorDeviceModel(TZorPrgModel::PQ450), false, engine, network, aParameterHolder, parent)
{
}

THARTZorP350TessamountPrgWForm::THARTZorP350TessamountPrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                                               TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorP350PrgWForm(ZorDeviceModel(TZorPrgModel::P350), true, engine, network, aParameterHolder, parent)
{
}

THARTZorPL350TessamountPrgWForm::THARTZorPL350TessamountPrgWForm(THART_ZorModelEngine* engine,
                                                                 TBaseHARTNetwork* network,
                                                                 TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorPL350PrgWForm(ZorDeviceModel(TZorPrgModel::PL350), true, engine, network, aParameterHolder, parent)
{
}

THARTZorPQ450TessamountPrgWForm::THARTZorPQ450TessamountPrgWForm(THART_ZorModelEngine* engine,
                                                                 TBaseHARTNetwork* network,
                                                                 TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorPQ450PrgWForm(ZorDeviceModel(TZorPrgModel::PQ450), true, engine, network, aParameterHolder, parent)
{
}
