#pragma once
// Special value conversion of the maker's parameter 396: the version-like
// value of another real parameter ("x.yy" in its 6th to 8th digits) becomes
// x * 100 + yy. The programming windows set it on their item with number 396.
#include "core/BaseParamItem.h"

#include <cstdint>

// The number formed by the 6th to 8th characters of the source's eight-digit
// text (hexadecimal when its attribute is 17); false when they are not digits.
bool ParamSpecVersionDigitsValue(double sourceValue, int32_t sourceAttribute, double& result);

// Real to real only (false for other transfers, which then copy as usual);
// false too when the digits cannot be read, and the item keeps its value.

bool ParameterHolderV3Parameters130MySpecValueConvertFunction(TBaseParamItem* aMyBaseItem,
                                                               TBaseParamItem* aDepParamItem,
                                                               TDependenceValueWhichValueSettings aWhichValueSettings);
