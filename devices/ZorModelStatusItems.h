#pragma once
// Texts and colours of the model status windows: the 16 status and error bits
// of the P350 family and the KR610, and the labels of the device-specific
// command-48 bytes 0 to 5 (error word high and low byte, status word high and
// low byte, an unused byte, and the level warnings).
#include "devices/ZorModelMBlockTexts.h"

#include <QStringList>

#include <array>
#include <cstdint>

struct TModelStatusBitItem {
    const char* Text;
    uint32_t Color; // 0x00BBGGRR as the windows' colour table keeps it
};

struct TModelStatusTable {
    const char* Context;
    std::array<TModelStatusBitItem, 16> Status;
    std::array<TModelStatusBitItem, 16> Error;
};

const TModelStatusTable& ZorModelStatusItems(zormblock::TModel model);
// Bit texts of device-specific bytes 0 to 5 (bit 0 first; empty: no list).
std::array<QStringList, 6> ZorModelAStatusByteLabels();
