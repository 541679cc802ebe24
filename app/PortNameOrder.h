#pragma once
// The order in which port names are offered: runs of digits compare as
// numbers, so line2 comes before line10 and COM3 before COM12.
#include <QString>

// Negative, zero or positive as a sorts before, with or after b.
int ComparePortNames(const QString& a, const QString& b);
inline bool PortNameLess(const QString& a, const QString& b) { return ComparePortNames(a, b) < 0; }
