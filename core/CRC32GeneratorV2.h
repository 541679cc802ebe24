#pragma once
// The second CRC-32 generator: the same operations on our component base,
// plus the CRC of one INI section (the CRC key's own line left out).
#include "core/CRC32Generator.h"

class TCRC_GeneratorV2 : public TMyComponent, public TCRC32Core {
public:
    explicit TCRC_GeneratorV2(QObject* owner = nullptr)
        : TMyComponent(owner)
    {
    }
};
