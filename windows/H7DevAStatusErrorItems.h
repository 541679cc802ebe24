#pragma once
// The HART 7 additional-status (command 48) frame without pixels: its roll-outs
// in order, the byte each one shows and its bit texts, and what one byte of a
// holder looks like in the frame (hex text, enabled, bits).
#include "hart/AdditionalStatusHolders.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct TH7RollOutItem {
    QString Caption;
    int ByteIndex = -1; // command-48 byte; negative: unbound
    QStringList Bits;   // bit 0 first; empty: the roll-out has no bit list
    bool Enabled = false;
    bool DeviceSpecific = false; // "Status N:" of the device-specific bytes
};

// The frame of a device of any maker: device-specific roll-outs disabled.
std::vector<TH7RollOutItem> H7GenericRollOuts();
// Enables "Status N:" (device-specific bytes 0 to 5) with the given bit texts (N = index).
void H7LabelDeviceSpecificBytes(std::vector<TH7RollOutItem>& items, const std::array<QStringList, 6>& bytes);

struct TH7ByteView {
    QString Hex = QStringLiteral("-");
    bool TextEnabled = false;
    std::array<bool, 8> Bits {};
};
// What a byte shows: cleared ("-", disabled, no bits) without a holder or for
// a byte it cannot give; the hex text only while the byte is in use; the bits
// whether or not it is in use.
TH7ByteView H7ByteView(const TBaseStatusAndErrorHolder* holder, int byteIndex);
