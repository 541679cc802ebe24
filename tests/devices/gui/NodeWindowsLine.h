/*
 * Fixture base for device window tests: it puts one simulated device on a line, lets the network
 * passed in by the test detect it, and then polls it. Start has to run first, since it sets the
 * device and hands over the engine and the window factory. The network's callbacks write into the
 * fixture's counters and lists, which the waits and tests read.
 */
#pragma once
// The simulator's maker devices on a pty behind a network that makes its
// windows with the program's window factory.
#include "devices/ZorDeviceWindows.h"
#include "hart/integration/NetworkLineSupport.h"
#include "sim/MakerDevice.h"

#include <algorithm>
#include <functional>
#include <memory>

class NodeWindowsLine : public nettest::NetworkLine {
protected:
    // An ASSERT in here ends just this method, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    void Start(TBaseHARTNetwork& network, sim::DeviceKind kind)
    {
        device = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(kind, 0));
        ASSERT_TRUE(device);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        // The engine leaves net before the tested network takes it, so the two do not both hold
        // it.
        net.SetComEngine(nullptr);
        network.SetWindowFactory(&windows);
        network.SetComEngine(&engine);
        network.SetOnlyFirstDetect(false);
        network.SetCancelTimeOutMs(1000);
        network.SetTickIntervalMs(20);
        network.OnEndOfDetect = [this](TObject*, uint8_t) { ++detectEnds; };
        network.OnOneDeviceCMDEnd = [this](TObject*, bool error) { runEnds.push_back(error); };
        network.OnOneDeviceCMDError = [this](TObject*, const QString& text, uint8_t, TRetryErrorMode&) { runErrors << text; };
        ASSERT_EQ(network.Detect(0), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return detectEnds > 0; }, 20000));
        ASSERT_EQ(network.DeviceCount(), 1);
    }
    // Polls until the measurement window took values, then stops.
    void PollOnce(TBaseHARTNetwork& network, const std::function<bool()>& windowTookValues)
    {
        ASSERT_TRUE(network.DevicesPollingOn_ATMeasWindowMode());
        ASSERT_TRUE(RunUntil([&] { return windowTookValues() && network.GetDevice(0)->MeasBlock()->PV() > 0; }, 20000));
        network.DevicesPollingStop();
        ASSERT_TRUE(RunUntil([&] { return !network.PollingStateIsProgress() && !network.ActivityInProgress(); }, 10000));
    }
    int Sent(int command) const
    {
        const auto seen = Seen();
        return int(std::count_if(seen.begin(), seen.end(), [&](const nettest::SeenRequest& r) { return r.command == command; }));
    }

    TZorDeviceWindows windows; // outlives the networks' nodes
    std::shared_ptr<sim::MakerDevice> device;
};
