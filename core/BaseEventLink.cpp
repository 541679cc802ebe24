#include "core/BaseEventLink.h"

#include <algorithm>

TBaseEventLink::TBaseEventLink(TPersistent* owner)
    : FOwner(owner)
{
}

TBaseEventLink::~TBaseEventLink()
{
    // Copy: Remove() edits FRegisteredIn.
    const auto lists = FRegisteredIn;
    for (TEventLinkListBase* list : lists)
        list->Remove(this);
}

bool TBaseEventLink::AssignTo(TPersistent* dest) const
{
    auto* link = dynamic_cast<TBaseEventLink*>(dest);
    if (!link)
        return false;
    link->OnBeforeDestroy = OnBeforeDestroy;
    link->OnChanged = OnChanged;
    link->OnBeginUpdate = OnBeginUpdate;
    link->OnEndUpdate = OnEndUpdate;
    link->OnEnabledStateChanged = OnEnabledStateChanged;
    return true;
}

TEventLinkListBase::~TEventLinkListBase()
{
    for (TBaseEventLink* link : FLinks) {
        auto& reg = link->FRegisteredIn;
        reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
    }
}

bool TEventLinkListBase::Add(TBaseEventLink* link)
{
    if (!link || Contains(link))
        return false;
    FLinks.push_back(link);
    link->FRegisteredIn.push_back(this);
    return true;
}

bool TEventLinkListBase::Remove(TBaseEventLink* link)
{
    auto it = std::find(FLinks.begin(), FLinks.end(), link);
    if (it == FLinks.end())
        return false;
    FLinks.erase(it);
    auto& reg = link->FRegisteredIn;
    reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
    return true;
}

bool TEventLinkListBase::Contains(const TBaseEventLink* link) const
{
    return std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end();
}

TBaseEventLink* TEventLinkListBase::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FLinks[static_cast<size_t>(index)];
}

void TEventLinkListBase::ForEach(const std::function<void(TBaseEventLink*)>& fn) const
{
    const std::vector<TBaseEventLink*> snapshot = FLinks;
    for (TBaseEventLink* link : snapshot) {
        if (Contains(link))
            fn(link);
    }
}
