#pragma once
// Roots of the object model: assignable objects, owned components and the
// notify-event type every holder uses.
#include <QObject>
#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

// Handler with the sender only. Callers test for an empty handler.
using TNotifyEvent = std::function<void(TObject* sender)>;

inline void CallNotify(const TNotifyEvent& handler, TObject* sender)
{
    if (handler)
        handler(sender);
}

// An object that can copy another of a related class into itself.
// Assign(src) asks src->AssignTo(this); a false result is the assignment error
// between unrelated classes (we report it instead of raising).
class TPersistent : public TObject {
public:
    virtual bool Assign(const TPersistent* source);
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    virtual bool AssignTo(TPersistent* dest) const;
    friend class TPersistentAccess;
};

// Component with an owner: the owner (a QObject parent) frees it.
class TComponent : public QObject, public TPersistent {
public:
    explicit TComponent(QObject* owner = nullptr)
        : QObject(owner)
    {
    }
    QObject* Owner() const { return parent(); }
};

class TMyBaseComponent : public TComponent {
public:
    using TComponent::TComponent;

protected:
    // Another component of ours accepts the assignment (descendants copy their fields).
    bool AssignTo(TPersistent* dest) const override;
};

class TMyComponent : public TMyBaseComponent {
public:
    using TMyBaseComponent::TMyBaseComponent;
};
