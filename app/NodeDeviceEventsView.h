#pragma once
// What a device's answer or frame error changes in the node window's list and
// in the device's flat parameter table. Plain functions over the list and the
// network: the window wires the network's events to them.
class TBaseHARTNetwork;
class THART_Generic;
class TNodeDeviceListView;

// An answer of `device` reached the network: its row shows what it changed.
// True when the device's polling address changed (the rows' conflicts are checked again).
bool ShowDeviceChanged(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* device);
// The same answer while a device window holds the line: only the identity
// texts it reported (tag, descriptor, date, message) reach the row.
void ShowIdentityAnswer(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* device);
// A frame of `device` failed: its row, and a parameter read or written by number, say why.
void ShowDeviceFrameError(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* device);
