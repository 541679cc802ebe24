#pragma once
// TDev_HARTZorTessamountP350: the P350-family node the network creates; only
// its label differs.
#include "devices/DevZorP350.h"

class TDev_HARTZorTessamountP350 : public TDev_HARTZorP350 {
public:
    using TDev_HARTZorP350::TDev_HARTZorP350;

    bool TessamountLabel() const override { return true; }
};
