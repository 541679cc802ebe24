#pragma once
// The P350 family's feature flags: the 32-bit flags value and one user
// feature byte (index 4) holding two 2-bit settings.
#include "hart/DevFeatureFlagsHolder.h"

class TP350DevFeatureFlagsHolder : public TDevFeatureFlagsHolder {
public:
    explicit TP350DevFeatureFlagsHolder(QObject* owner = nullptr);
};
