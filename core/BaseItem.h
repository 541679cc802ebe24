#pragma once
// Data items with a valid flag, change time stamps and a bracket of their own
// that folds several changes into one notice; and the item event links.
#include "core/BaseEventLink.h"
#include "core/DelphiTypes.h"
#include "core/MyCollection.h"

class TBaseItem : public TMyCollectionItem {
public:
    explicit TBaseItem(TMyCollection* collection);

    bool ValueOkValid() const { return GetValueOkValid(); }
    void SetValueOkValidProp(bool value) { SetValueOkValid(value); }
    TDateTime LastChangedTime() const { return FLastChangedTimeStamp; }
    TDateTime LastValueChangedTime() const { return FLastValueChangedTimeStamp; }
    // Used when a model is read back from its document.
    void SetLastChangedTime(TDateTime value) { FLastChangedTimeStamp = value; }
    void SetLastValueChangedTime(TDateTime value) { FLastValueChangedTimeStamp = value; }

    void BeginUpdate();
    void EndUpdate();
    bool UpdateInProgress() const { return FUpdateCount != 0; }

    void DoChanged(bool allItems) override;

protected:
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;
    virtual void Init();
    virtual void SetValueOkValid(bool value);
    virtual bool GetValueOkValid() const { return FValueOkValid; }
    virtual void DoValueChanged();
    virtual void DoValidChanged();
    virtual void DoBeginUpdate() {}
    virtual void DoEndUpdate() {}
    // Stores a different value and announces the change.
    template <class T>
    void SetField(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        DoChanged(false);
    }

    bool FValueOkValid = false;

private:
    int32_t FUpdateCount = 0;
    bool FAnyChanged = false;
    bool FValueChanged = false;
    bool FValidChanged = false;
    TDateTime FLastChangedTimeStamp = 0;
    TDateTime FLastValueChangedTimeStamp = 0;
};

// Base of the lists of TBaseItem.
class TBaseItems : public TMyOwnedCollection {
public:
    using TMyOwnedCollection::TMyOwnedCollection;
};

// Typed list of TItem (a TBaseItem descendant) with its default factory.
template <class TItem>
class TBaseItemsOf : public TTypedCollection<TItem, TBaseItems> {
public:
    explicit TBaseItemsOf(TPersistent* owner)
        : TTypedCollection<TItem, TBaseItems>(owner, MakeItemFactory<TItem>())
    {
    }
};

class TBaseItemEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TNotifyEvent OnValidChanged;
    TNotifyEvent OnValueChanged;

protected:
    bool AssignTo(TPersistent* dest) const override;
};

class TParamItemEventLink : public TBaseItemEventLink {
public:
    using TBaseItemEventLink::TBaseItemEventLink;
    TNotifyEvent OnValueUnitChanged;
    TNotifyEvent OnSelectedChanged;

protected:
    bool AssignTo(TPersistent* dest) const override;
};
