#pragma once
// What a model window put on the line: the data of long request frames and
// the parameter writes (132) among them, as "Pnn=value".
#include "sim/SimLine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

// The data of a long request frame of that command; empty for any other.
inline sim::Bytes LongFrameData(const sim::Bytes& raw, int command)
{
    size_t i = 0;
    while (i < raw.size() && raw[i] == 0xFF)
        ++i;
    if (i + 8 > raw.size() || raw[i] != 0x82 || raw[i + 6] != command)
        return {};
    const size_t count = raw[i + 7];
    if (i + 8 + count > raw.size())
        return {};
    return sim::Bytes(raw.begin() + long(i + 8), raw.begin() + long(i + 8 + count));
}

// The parameter writes among the requests from index first on.
inline QStringList ParamWritesFrom(const std::vector<sim::LineRecord>& requests, size_t first)
{
    QStringList out;
    for (size_t i = first; i < requests.size(); ++i) {
        const sim::Bytes d = LongFrameData(requests[i].bytes, 132);
        if (d.size() < 5)
            continue;
        const uint32_t bits = uint32_t(d[1]) << 24 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 8 | d[4];
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        out << QStringLiteral("P%1=%2").arg(int(d[0]), 2, 10, QLatin1Char('0')).arg(double(v));
    }
    return out;
}
