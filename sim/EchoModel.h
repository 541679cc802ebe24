#pragma once
// Echo data of the simulated tank: four sampled echo maps, the echo list and
// the threshold-curve descriptor pages, all derived from the distance between
// the sensor and the surface.
#include "sim/SimTypes.h"

#include <array>

namespace sim {

struct EchoMapGeometry {
    int samples = 0;
    double txRise = 0; // sample index of the transmit rise
    double step = 0;   // metres per sample
    double offset = 0; // calibrated distance offset, metres
    double DistanceOf(double sample) const { return (sample - txRise) * step + offset; }
};

struct EchoItem {
    float distance = 0;    // metres
    float amplitudeDb = 0;
    bool level = false;    // the echo taken as the level
};

class EchoModel {
public:
    explicit EchoModel(bool flagNegativeSamples);

    const EchoMapGeometry& Geometry(int map) const { return m_maps.at(static_cast<size_t>(map)); }
    // 12-bit samples of map 0-3; `tick` changes the noise between sweeps.
    std::vector<uint16_t> Map(int map, double surfaceDistance, bool echoLost, uint32_t tick) const;
    // Echoes sorted by distance.
    std::vector<EchoItem> List(double surfaceDistance, bool echoLost) const;
    // 95 bytes of wire table 12, page 0 (user set) or 1 (calibration set), as delivered.
    static Bytes DefaultDescriptorPage(int page);

    static constexpr double kObstacleDistance = 3.0; // a fixed pipe in the tank
    static constexpr double kReferenceAmplitude = 4000.0 / 32.0;
    static double AdToDb(double ad);

private:
    struct Peak {
        double distance;
        double amplitude; // AD counts
        bool negative;
    };
    std::vector<Peak> Peaks(double surfaceDistance, bool echoLost) const;

    std::array<EchoMapGeometry, 4> m_maps;
    bool m_flagNegative;
};

} // namespace sim
