#pragma once
// Special value conversion of the maker's parameter 396: the version-like
// value of another real parameter ("x.yy" in its 6th to 8th digits) becomes
// x * 100 + yy. The programming windows set it on their item with number 396.
#include "core/BaseParamItem.h"

bool ParameterHolderV3Parameters130MySpecValueConvertFunction(TBaseParamItem* aMyBaseItem,
                                                               TBaseParamItem* aDepParamItem,
                                                               TDependenceValueWhichValueSettings aWhichValueSettings);
