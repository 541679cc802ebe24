#pragma once
// Settings and data records owned by a component. Setters of descendants
// store a different value and call DoChanged; BeginUpdate/EndUpdate brackets
// fold any number of changes into one notice at the outermost end.
//
// Defaults: descendants give their fields default member initializers (C++
// cannot reach a descendant's override from the base constructor); Init() is
// the virtual hook that resets them and is called by the base constructor.
#include "core/BaseEventLink.h"
#include "core/UpdateBracket.h"

class TBPropHEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
};
class TBasePropertyHolderEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
};
class TBasePropetyHolderEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
};

// Shared behaviour of the three holders.
class TPropertyHolderCore : public TPersistent {
public:
    explicit TPropertyHolderCore(QObject* owner = nullptr);
    ~TPropertyHolderCore() override = default;
    TPropertyHolderCore(const TPropertyHolderCore&) = delete;
    TPropertyHolderCore& operator=(const TPropertyHolderCore&) = delete;

    QObject* Owner() const { return FOwner; }
    virtual void BeginUpdate();
    virtual void EndUpdate();
    bool UpdateInProgress() const { return FBracket.InProgress(); }

    TNotifyEvent OnChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;

protected:
    virtual void Init() {}
    virtual void DoChanged();
    virtual void DoBeginUpdate();
    virtual void DoEndUpdate();
    // Stores value in field and notifies when it differs.
    template <class T>
    bool SetField(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        DoChanged();
        return true;
    }

    // Reading outside a bracket turns a pending change into a set flag.
    bool ReadModified()
    {
        if (!FBracket.InProgress() && FBracket.AnyChanged())
            FModifyed = true;
        return FModifyed;
    }

    // Clearing also drops a pending change outside a bracket, so that a holder
    // just filled from a device reads unmodified until the user changes it.
    void WriteModified(bool value)
    {
        FModifyed = value;
        if (!value && !FBracket.InProgress())
            FBracket.ClearChanged();
    }

    TEventLinkList<TBaseEventLink> FEventLinks;
    TUpdateBracket FBracket;
    bool FModifyed = false;

private:
    QObject* FOwner;
};

// Holders with the Modified flag: transport settings, device data holders.
class TBasePropertyHolderToSubCommandEngine : public TPropertyHolderCore {
public:
    explicit TBasePropertyHolderToSubCommandEngine(QObject* owner = nullptr);
    void RegisterLink(TBPropHEventLink* link) { FEventLinks.Add(link); }
    void UnRegisterLink(TBPropHEventLink* link) { FEventLinks.Remove(link); }
    bool Modified() { return ReadModified(); }
    void SetModified(bool value) { WriteModified(value); }
};

class TBasePropertyHolderObj : public TPropertyHolderCore {
public:
    explicit TBasePropertyHolderObj(QObject* owner = nullptr);
    void RegisterLink(TBasePropertyHolderEventLink* link) { FEventLinks.Add(link); }
    void UnRegisterLink(TBasePropertyHolderEventLink* link) { FEventLinks.Remove(link); }
    bool Modified() { return ReadModified(); }
    void SetModified(bool value) { WriteModified(value); }
};

// Holder without a Modified flag.
class TBasePropertyHolder : public TPropertyHolderCore {
public:
    explicit TBasePropertyHolder(QObject* owner = nullptr);
    void RegisterEventLink(TBasePropetyHolderEventLink* link) { FEventLinks.Add(link); }
    void UnregisterEventLink(TBasePropetyHolderEventLink* link) { FEventLinks.Remove(link); }
};
