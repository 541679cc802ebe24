#pragma once
// What a model window put on the line: the data of long request frames, the
// parameter writes (132) among them, as "Pnn=value", and the frames of a
// table's write session.
#include "sim/SimLine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <string>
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

// The table's and the write session's requests from index first on, as
// "130:<mode> 132 P<n>=<value> 133#<point> 134#<point> 144 " (the value with one decimal).
inline std::string TableWriteFramesFrom(const std::vector<sim::LineRecord>& requests, size_t first)
{
    std::string out;
    for (size_t i = first; i < requests.size(); ++i) {
        const sim::Bytes& raw = requests[i].bytes;
        size_t at = 0;
        while (at < raw.size() && raw[at] == 0xFF)
            ++at;
        if (at + 8 > raw.size() || raw[at] != 0x82)
            continue;
        const int command = raw[at + 6];
        const sim::Bytes d = LongFrameData(raw, command);
        if (command == 130 && d.size() >= 3) {
            out += "130:" + std::to_string(d[2]) + " ";
        } else if (command == 132 && d.size() >= 5) {
            const uint32_t bits = uint32_t(d[1]) << 24 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 8 | d[4];
            float v = 0;
            std::memcpy(&v, &bits, sizeof v);
            out += "132 P" + std::to_string(d[0]) + "=" + QString::number(double(v), 'f', 1).toStdString() + " ";
        } else if ((command == 133 || command == 134) && !d.empty()) {
            out += std::to_string(command) + "#" + std::to_string(d[0]) + " ";
        } else if (command == 144) {
            out += "144 ";
        }
    }
    return out;
}
