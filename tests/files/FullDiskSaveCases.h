#pragma once
// The savers of the full-disk tests. The older parameter model and the V3
// model cannot share a translation unit, so the V3 savers come from their own.
#include <QString>
#include <functional>
#include <vector>

namespace fulldisk {

// One saver with what it saves; Save returns true when it reports success,
// LastError what the saver says of its last failure (the file and the reason).
struct TSaverCase {
    const char* name;
    const char* fileName;
    std::function<bool(const QString& path)> Save;
    std::function<QString()> LastError;
};

// The V3 parameter model's savers over a built-in model; empty when it cannot load.
std::vector<TSaverCase> ParameterModelV3Cases();

} // namespace fulldisk
