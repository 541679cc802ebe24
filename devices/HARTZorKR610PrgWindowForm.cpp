/*
 * Sets up the KR610's two programming windows and lists their makers in a table keyed by device
 * type. Both windows go through one protected constructor, which passes the base class the KR610
 * model and a flag that is true for the Tessamount variant alone.
 */
#include "devices/HARTZorKR610PrgWindowForm.h"

#include "core/HARTDeviceCodes.h"

THARTZorKR610PrgWForm::THARTZorKR610PrgWForm(THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                             TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorKR610PrgWForm(false, engine, network, aParameterHolder, parent)
{
}

THARTZorKR610PrgWForm::THARTZorKR610PrgWForm(bool tessamount, THART_ZorModelEngine* engine, TBaseHARTNetwork* network,
                                             TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorModelPrgWForm(ZorOwnModel(hartcodes::kDevTypeKR610), tessamount, engine, network, aParameterHolder, parent)
{
}

THARTZorTessamountKR610PrgWForm::THARTZorTessamountKR610PrgWForm(THART_ZorModelEngine* engine,
                                                                 TBaseHARTNetwork* network,
                                                                 TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTZorKR610PrgWForm(true, engine, network, aParameterHolder, parent)
{
}

std::span<const TZorProgWindowMakers> KR610ProgWindows()
{
    // Static, because the returned span only points at the rows and must stay valid after the
    // call. The first maker is the plain window, the second the Tessamount one.
    static const TZorProgWindowMakers kWindows[] = {
        { hartcodes::kDevTypeKR610, ZorMakeProgWindow<THARTZorKR610PrgWForm>,
          ZorMakeProgWindow<THARTZorTessamountKR610PrgWForm> },
    };
    return kWindows;
}
