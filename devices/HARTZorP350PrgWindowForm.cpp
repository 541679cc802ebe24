#include "devices/HARTZorP350PrgWindowForm.h"

#include "core/HARTDeviceCodes.h"

THARTZorP350PrgWForm::THARTZorP350PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                           TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorModelPrgWForm(ZorOwnModel(hartcodes::kDevTypeP350), false, engine, network, aParameterHolder, parent)
{
}

THARTZorP350PrgWForm::THARTZorP350PrgWForm(const TZorDeviceModel& row, bool tessamount, THART_ZorModelEngine* engine,
                                           TBaseHARTNetwork* network, TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorModelPrgWForm(row, tessamount, engine, network, aParameterHolder, parent)
{
}

THARTZorPL350PrgWForm::THARTZorPL350PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                             TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorP350PrgWForm(ZorOwnModel(hartcodes::kDevTypePL350), false, engine, network, aParameterHolder, parent)
{
}

THARTZorPQ450PrgWForm::THARTZorPQ450PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                             TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorP350PrgWForm(ZorOwnModel(hartcodes::kDevTypePQ450), false, engine, network, aParameterHolder, parent)
{
}

THARTZorP350TessamountPrgWForm::THARTZorP350TessamountPrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                                               TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorP350PrgWForm(ZorOwnModel(hartcodes::kDevTypeP350), true, engine, network, aParameterHolder, parent)
{
}

THARTZorPL350TessamountPrgWForm::THARTZorPL350TessamountPrgWForm(THART_ZorModelEngine* engine,
                                                                 TBaseHARTNetwork* network,
                                                                 TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorPL350PrgWForm(ZorOwnModel(hartcodes::kDevTypePL350), true, engine, network, aParameterHolder, parent)
{
}

THARTZorPQ450TessamountPrgWForm::THARTZorPQ450TessamountPrgWForm(THART_ZorModelEngine* engine,
                                                                 TBaseHARTNetwork* network,
                                                                 TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorPQ450PrgWForm(ZorOwnModel(hartcodes::kDevTypePQ450), true, engine, network, aParameterHolder, parent)
{
}

std::span<const TZorProgWindowMakers> P350FamilyProgWindows()
{
    static const TZorProgWindowMakers kWindows[] = {
        { hartcodes::kDevTypeP350, ZorMakeProgWindow<THARTZorP350PrgWForm>,
          ZorMakeProgWindow<THARTZorP350TessamountPrgWForm> },
        { hartcodes::kDevTypePL350, ZorMakeProgWindow<THARTZorPL350PrgWForm>,
          ZorMakeProgWindow<THARTZorPL350TessamountPrgWForm> },
        { hartcodes::kDevTypePQ450, ZorMakeProgWindow<THARTZorPQ450PrgWForm>,
          ZorMakeProgWindow<THARTZorPQ450TessamountPrgWForm> },
    };
    return kWindows;
}
