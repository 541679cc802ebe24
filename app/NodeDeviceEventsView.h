#pragma once
// The node window's part that follows the network's device and polling
// events: what each answer or frame error changes in the list and in the
// device's flat parameter table, and what polling reports.
#include <QPointer>
#include <QString>

#include <functional>

class TBaseHARTNetwork;
class THART_Generic;
class TNodeDeviceListView;
class TNodePolling;
class TParameterItem;

class TNodeDeviceEventsView {
public:
    // `list` and `network` are the window's own, read when used.
    TNodeDeviceEventsView(TNodeDeviceListView* const& list, TNodePolling& polling,
                          const QPointer<TBaseHARTNetwork>& network);

    // Takes the network's device and polling events, or gives them back.
    void Wire(TBaseHARTNetwork& net);
    static void Unwire(TBaseHARTNetwork& net);

    // A device's short address changed (the rows' conflicts are checked again).
    std::function<void()> OnAddressChanged;
    std::function<void()> OnPollingStarted;
    std::function<void()> OnPollingEnded;
    // A status-bar panel's text (2 polling progress, 3 polling time limit).
    std::function<void(int panel, const QString& text)> ShowStatus;

private:
    void DeviceChanged(THART_Generic* Device);
    void DeviceFrameError(THART_Generic* Device);
    int RowOfEngine(const THART_Generic* engine) const;
    // The item of the device's flat parameter table that the last 131/132 exchange named.
    TParameterItem* FlatParameterOf(int row, const THART_Generic* Device) const;
    void UpdateFlatParameters(int row, THART_Generic* Device);

    TNodeDeviceListView* const& FList;
    TNodePolling& FPolling;
    const QPointer<TBaseHARTNetwork>& FNetwork;
};
