/*
 * Default assignment asks the source to copy itself into the target, and plain objects refuse.
 */
#include "core/MyBaseComp.h"

bool TPersistent::Assign(const TPersistent* source)
{
    if (!source)
        return false;
    return source->AssignTo(this);
}

bool TPersistent::AssignTo(TPersistent*) const
{
    return false;
}

bool TMyBaseComponent::AssignTo(TPersistent* dest) const
{
    return dynamic_cast<TMyBaseComponent*>(dest) != nullptr;
}
