#pragma once
// The KR610's additional device status (command 48, HART 7 layout).
#include "hart/AdditionalStatusHolders.h"

class TAdditionalDevStatusAndErrorKR610 : public TAdditionalDevStatusAndErrorHV7 {
public:
    using TAdditionalDevStatusAndErrorHV7::TAdditionalDevStatusAndErrorHV7;
};
