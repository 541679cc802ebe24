#pragma once
// The names of every built-in definitions file (resources/models/), for tests
// that walk them all rather than a list of their own.
#include "core/ParameterHolderV3.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> BuiltInModelFiles()
{
    std::vector<std::string> names;
    const QDir dir(QFileInfo(TParameterHolderV3::BuiltInModelPath(QStringLiteral("x"))).path());
    for (const QFileInfo& f : dir.entryInfoList({ QStringLiteral("*.xml") }, QDir::Files, QDir::Name))
        names.push_back(f.completeBaseName().toStdString());
    return names;
}

} // namespace testsupport
