#pragma once
// Number texts the node window's parts share.
#include <QString>
#include <cstdint>

// Two decimal digits, zero-padded: hours, minutes, seconds of a time text.
inline QString Two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Six lower-case hexadecimal digits: a device's unique identifier.
inline QString Hex6(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0'));
}
