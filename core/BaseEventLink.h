#pragma once
// Observer links. A holder keeps a TEventLinkList; every notice walks the links
// registered when it starts and skips those unregistered (or destroyed) since,
// so a handler may unregister or free links safely. A destroyed link removes
// itself from every list it is registered in.
#include "core/MyBaseComp.h"

#include <vector>

class TEventLinkListBase;

class TBaseEventLink : public TPersistent {
public:
    explicit TBaseEventLink(TPersistent* owner = nullptr);
    ~TBaseEventLink() override;
    TBaseEventLink(const TBaseEventLink&) = delete;
    TBaseEventLink& operator=(const TBaseEventLink&) = delete;

    TPersistent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }

    TNotifyEvent OnBeforeDestroy;
    TNotifyEvent OnChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnEnabledStateChanged;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    friend class TEventLinkListBase;
    TPersistent* FOwner;
    std::vector<TEventLinkListBase*> FRegisteredIn;
};

class TEventLinkListBase {
public:
    TEventLinkListBase() = default;
    ~TEventLinkListBase();
    TEventLinkListBase(const TEventLinkListBase&) = delete;
    TEventLinkListBase& operator=(const TEventLinkListBase&) = delete;

    // Adding a link already registered, or removing one that is not, does nothing.
    bool Add(TBaseEventLink* link);
    bool Remove(TBaseEventLink* link);
    bool Contains(const TBaseEventLink* link) const;
    int Count() const { return static_cast<int>(FLinks.size()); }
    TBaseEventLink* At(int index) const;

    // Calls fn for each link registered now, in registration order, that is
    // still registered when its turn comes.
    void ForEach(const std::function<void(TBaseEventLink*)>& fn) const;

private:
    friend class TBaseEventLink;
    std::vector<TBaseEventLink*> FLinks;
};

// Typed list: the handler gets the link as its own class.
template <class TLink>
class TEventLinkList : public TEventLinkListBase {
public:
    bool Add(TLink* link) { return TEventLinkListBase::Add(link); }
    bool Remove(TLink* link) { return TEventLinkListBase::Remove(link); }
    void ForEach(const std::function<void(TLink*)>& fn) const
    {
        TEventLinkListBase::ForEach([&fn](TBaseEventLink* l) { fn(static_cast<TLink*>(l)); });
    }
    // Calls the handler picked by member on every link that has it assigned.
    void Notify(TNotifyEvent TLink::*member, TObject* sender) const
    {
        ForEach([&](TLink* l) { CallNotify(l->*member, sender); });
    }
};
