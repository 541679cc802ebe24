#pragma once
// TDev_HARTZorTessamountKR610: the KR610 node the network creates; only its
// label differs.
#include "devices/DevZorKR610.h"

class TDev_HARTZorTessamountKR610 : public TDev_HARTZorKR610 {
public:
    using TDev_HARTZorKR610::TDev_HARTZorKR610;
    bool TessamountLabel() const override { return true; }
};
