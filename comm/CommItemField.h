#pragma once
// Setter helper of the port and device items: store a different value and tell
// the collection that the item changed; an equal value changes nothing.
#include "core/MyCollection.h"

template <class T>
inline bool SetItemField(TMyCollectionItem* item, T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    item->DoChanged(false);
    return true;
}
