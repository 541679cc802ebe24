#pragma once
// A simple tank seen from a transmitter on its roof: a level that moves
// slowly, the distance from the sensor to the surface, the volume, a
// temperature, and totalisers of what flowed in and out.
#include "sim/SimTypes.h"

namespace sim {

class TankModel {
public:
    explicit TankModel(Clock::time_point start = Clock::now()) : m_start(start) {}

    double Height() const { return m_height; } // sensor to tank bottom, metres
    double Area() const { return m_area; }     // square metres
    double Level(Clock::time_point now) const;
    double Distance(Clock::time_point now) const { return m_height - Level(now); }
    double Volume(Clock::time_point now) const { return Level(now) * m_area; }
    double Temperature(Clock::time_point now) const;

    // A fixed level stops the motion; SetMotion(true) lets it move again.
    void SetLevel(double metres);
    void SetMotion(bool on);
    bool Motion() const { return m_motion; }

    // Integrates the volume change since the last call into the totalisers (m3).
    void UpdateTotals(Clock::time_point now);
    double InflowTotal() const { return m_inflow; }
    double OutflowTotal() const { return m_outflow; }
    void ClearInflow() { m_inflow = 0; }
    void ClearOutflow() { m_outflow = 0; }

private:
    Clock::time_point m_start;
    double m_height = 10.0;
    double m_area = 2.0;
    bool m_motion = true;
    double m_fixedLevel = 5.0;
    double m_inflow = 0;
    double m_outflow = 0;
    double m_lastVolume = -1;
};

} // namespace sim
