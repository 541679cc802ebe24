/*
 * Stands in for a window factory: every Create method hands its own std::function and window kind
 * to the one template Make, which notes the request and then calls the function or returns null. A
 * test assigns the functions before the code it exercises asks for windows, and reads Requested
 * afterwards.
 */
#pragma once
// A window factory for tests: each kind of window comes from a function the
// test sets (none: no window), and every request is recorded by the node's
// window name.
#include "hart/DevGeneric.h"

#include <QStringList>
#include <functional>

class TestWindowFactory : public IDevWindowFactory {
public:
    std::function<std::unique_ptr<IDevProgWindow>(TDev_HartGeneric&)> Prog;
    std::function<std::unique_ptr<IDevMeasWindow>(TDev_HartGeneric&)> Meas;
    std::function<std::unique_ptr<IDevTrendWindow>(TDev_HartGeneric&)> Trend;
    std::function<std::unique_ptr<IDevCalWindow>(TDev_HartGeneric&)> UserCal;
    std::function<std::unique_ptr<IDevStatusWindow>(TDev_HartGeneric&)> Status;
    std::function<std::unique_ptr<IDevAuxWindow>(TDev_HartGeneric&)> EchoMap;
    std::function<std::unique_ptr<IDevAuxWindow>(TDev_HartGeneric&)> FactoryCal;
    QStringList Requested;

    std::unique_ptr<IDevProgWindow> CreateDevProgWin(TDev_HartGeneric& n) override
    {
        return Make(Prog, n, TDevWindowKind::Programming);
    }
    // The four integers are dropped here, so the test's function cannot see them.
    std::unique_ptr<IDevMeasWindow> CreateDevMeasWin(TDev_HartGeneric& n, int, int, int, int) override
    {
        return Make(Meas, n, TDevWindowKind::Measurement);
    }
    std::unique_ptr<IDevTrendWindow> CreateDevTrendWin(TDev_HartGeneric& n) override
    {
        return Make(Trend, n, TDevWindowKind::Trend);
    }
    std::unique_ptr<IDevCalWindow> CreateDevUserCalWin(TDev_HartGeneric& n) override
    {
        return Make(UserCal, n, TDevWindowKind::UserCalibration);
    }
    std::unique_ptr<IDevStatusWindow> CreateDevStatusWin(TDev_HartGeneric& n) override
    {
        return Make(Status, n, TDevWindowKind::Status);
    }
    std::unique_ptr<IDevAuxWindow> CreateDevEchoMapWin(TDev_HartGeneric& n) override
    {
        return Make(EchoMap, n, TDevWindowKind::EchoMap);
    }
    std::unique_ptr<IDevAuxWindow> CreateDevFactoryCalWin(TDev_HartGeneric& n) override
    {
        return Make(FactoryCal, n, TDevWindowKind::FactoryCalibration);
    }

private:
    template <class TWin>
    std::unique_ptr<TWin> Make(const std::function<std::unique_ptr<TWin>(TDev_HartGeneric&)>& make, TDev_HartGeneric& n,
                               TDevWindowKind kind)
    {
        // Recorded before the function is looked at, so a request that yields no window still
        // appears in Requested; entries keep call order and repeats.
        Requested << n.WindowName(kind);
        // Calling an empty std::function would throw std::bad_function_call, hence the test first;
        // a kind the test left unset gives null.
        return make ? make(n) : nullptr;
    }
};
