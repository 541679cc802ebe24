#pragma once
// The P350 family's additional device status (command 48, HART 7 layout).
#include "hart/AdditionalStatusHolders.h"

class TAdditionalDevStatusAndErrorP350 : public TAdditionalDevStatusAndErrorHV7 {
public:
    using TAdditionalDevStatusAndErrorHV7::TAdditionalDevStatusAndErrorHV7;
};
