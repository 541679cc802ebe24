#pragma once
// The one factory of device windows. main.cpp creates it in the window layers
// and hands it to the main form, which gives it to every network it creates;
// a network gives it to each node it adds. It chooses the window by the
// node's class (and, for a model family, by the node's typed model form),
// never by a name. It returns null where a window does not exist yet; the
// node logs that and opens nothing.
//
// Ownership (every window interface of DevWindowSlots.h):
// - The node owns each window it created, through a std::unique_ptr; a window
//   has no parent that deletes it and never deletes itself on close.
// - Closing a window tells the node (the interface's closed event); the node
//   hides it, or frees it later from the event loop, never inside the event.
// - A node that goes frees its windows first: a window never outlives its node
//   and never calls into a freed one.
// - The factory outlives every network and node it was given to.
#include "hart/DevWindowSlots.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class TDev_HartGeneric;

enum class TDevWindowKind : uint8_t { Programming, Measurement, Trend, UserCalibration, Status, EchoMap, FactoryCalibration };

// What the program's main window tells the windows the factory makes. The
// main form sets it when it takes the factory; a window reads it when it is
// created.
struct TDevWindowHost {
    // The program's main window, not owned: minimising a (modal) programming
    // window minimises it, without being the window's parent.
    QPointer<QObject> ProgramWindow;
    // "Setup > Fast page read/write mode"; empty reads as enabled.
    std::function<bool()> IsFastPageRWModeEnabled;
};

// Every kind defaults to "not there yet".
class IDevWindowFactory {
public:
    virtual ~IDevWindowFactory() = default;
    void SetHost(TDevWindowHost host) { FHost = std::move(host); }
    const TDevWindowHost& Host() const { return FHost; }
    bool FastPageRWModeEnabled() const { return !FHost.IsFastPageRWModeEnabled || FHost.IsFastPageRWModeEnabled(); }
    virtual std::unique_ptr<IDevProgWindow> CreateDevProgWin(TDev_HartGeneric&) { return nullptr; }
    virtual std::unique_ptr<IDevMeasWindow> CreateDevMeasWin(TDev_HartGeneric&, int /*left*/, int /*top*/, int /*width*/,
                                                             int /*height*/)
    {
        return nullptr;
    }
    virtual std::unique_ptr<IDevTrendWindow> CreateDevTrendWin(TDev_HartGeneric&) { return nullptr; }
    virtual std::unique_ptr<IDevCalWindow> CreateDevUserCalWin(TDev_HartGeneric&) { return nullptr; }
    virtual std::unique_ptr<IDevStatusWindow> CreateDevStatusWin(TDev_HartGeneric&) { return nullptr; }
    virtual std::unique_ptr<IDevAuxWindow> CreateDevEchoMapWin(TDev_HartGeneric&) { return nullptr; }
    virtual std::unique_ptr<IDevAuxWindow> CreateDevFactoryCalWin(TDev_HartGeneric&) { return nullptr; }

private:
    TDevWindowHost FHost;
};
