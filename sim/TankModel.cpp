/*
 * Works out the tank's readings from the time passed in, with no thread or stored step: level and
 * temperature are sine waves counted from m_start.
 */
#include "sim/TankModel.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr double kPeriodSeconds = 600.0; // one fill and drain cycle
constexpr double kPi = 3.14159265358979323846;
}

double TankModel::Level(Clock::time_point now) const
{
    if (!m_motion)
        return m_fixedLevel;
    const double t = std::chrono::duration<double>(now - m_start).count();
    return 5.0 + 3.0 * std::sin(2 * kPi * t / kPeriodSeconds);
}

double TankModel::Temperature(Clock::time_point now) const
{
    const double t = std::chrono::duration<double>(now - m_start).count();
    return 21.5 + 0.5 * std::sin(2 * kPi * t / (3 * kPeriodSeconds));
}

void TankModel::SetLevel(double metres)
{
    m_fixedLevel = std::clamp(metres, 0.0, m_height);
    m_motion = false;
}

void TankModel::SetMotion(bool on)
{
    m_motion = on;
}

// The first call only records the volume, as m_lastVolume starts at -1. Later calls see the net
// change, so a rise and a fall between two calls cancel out.
void TankModel::UpdateTotals(Clock::time_point now)
{
    const double v = Volume(now);
    if (m_lastVolume >= 0) {
        if (v > m_lastVolume)
            m_inflow += v - m_lastVolume;
        else
            m_outflow += m_lastVolume - v;
    }
    m_lastVolume = v;
}

} // namespace sim
