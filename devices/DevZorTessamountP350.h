#pragma once
// TDev_HARTZorTessamountP350: the P350-family node the network creates; only
// its programming forms differ.
#include "devices/DevZorP350.h"

class TDev_HARTZorTessamountP350 : public TDev_HARTZorP350 {
public:
    using TDev_HARTZorP350::TDev_HARTZorP350;

protected:
    QString ProgFormClassOf(bool p350) const override
    {
        return p350 ? QStringLiteral("THARTZorP350TessamountPrgWForm") : QStringLiteral("THARTZorPL350TessamountPrgWForm");
    }
};
