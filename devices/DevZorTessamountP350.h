#pragma once
// TDev_HARTZorTessamountP350: the P350-family node the network creates; only
// its programming forms differ.
#include "devices/DevZorP350.h"

class TDev_HARTZorTessamountP350 : public TDev_HARTZorP350 {
public:
    using TDev_HARTZorP350::TDev_HARTZorP350;

protected:
    QString ProgFormClassOf(TFamilyForm form) const override
    {
        switch (form) {
        case TFamilyForm::PQ450: return QStringLiteral("THARTZorPQ450TessamountPrgWForm");
        case TFamilyForm::P350: return QStringLiteral("THARTZorP350TessamountPrgWForm");
        default: return QStringLiteral("THARTZorPL350TessamountPrgWForm");
        }
    }
};
