/*
 * Declares the record of one device variable, an observable list of such records and a component
 * that holds the list. Slot setters compare before they store, so an unchanged value goes no
 * further. Observers register a TDevSlotItemsEventLinks on the list or on its holder, which passes
 * the registration to the list.
 */
#pragma once
// Device-variable slots filled by commands 9 and 33.
#include "core/BaseItem.h"
#include "core/MyBaseComp.h"

#include <QString>
#include <cstdint>
#include <functional>

// Stores what it is given: the unit code and the unit text are separate fields, and setting one
// does not adjust the other.
class TDevSlotItem : public TBaseItem {
public:
    explicit TDevSlotItem(TMyCollection* collection);

    TDateTime LastUpdateTime() const { return FLastUpdateTime; }
    void SetLastUpdateTime(TDateTime value) { Store(FLastUpdateTime, value); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { Store(FEnabled, value); }
    uint8_t VariableCode() const { return FDevVariableCode; }
    void SetVariableCode(uint8_t value) { Store(FDevVariableCode, value); }
    uint8_t VariableClass() const { return FDevVariableClass; }
    void SetVariableClass(uint8_t value) { Store(FDevVariableClass, value); }
    uint8_t VariableUnitCode() const { return FDevUnitCode; }
    void SetVariableUnitCode(uint8_t value) { Store(FDevUnitCode, value); }
    QString VariableUnitStr() const { return FDevUnitStr; }
    void SetVariableUnitStr(const QString& value) { Store(FDevUnitStr, value); }
    double VariableValue() const { return FDevVariableValue; }
    // Not built on Store, because a new value is reported through DoValueChanged instead of
    // DoChanged.
    void SetVariableValue(double value);
    uint8_t VariableStatus() const { return FDevVariableStatus; }
    void SetVariableStatus(uint8_t value) { Store(FDevVariableStatus, value); }
    uint32_t TimeStamp() const { return FDevTimeStamp; }
    void SetTimeStamp(uint32_t value) { Store(FDevTimeStamp, value); }

protected:
    void Init() override;
    void BeforeDestroy() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    // Both arguments must have the same type T. The field is written before the report, so a
    // handler reads the new value.
    template <class T>
    void Store(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        DoChanged(false);
    }

    // Set by the first BeforeDestroy and not reset by Init, so the base class's part runs once.
    bool FDestroyingProgressing = false;
    TDateTime FLastUpdateTime = 0;
    bool FEnabled = false;
    uint8_t FDevVariableCode = 0;
    uint8_t FDevVariableClass = 0;
    uint8_t FDevUnitCode = 0;
    QString FDevUnitStr;
    double FDevVariableValue = 0;
    uint8_t FDevVariableStatus = 0;
    uint32_t FDevTimeStamp = 0;
};

class TDevSlotItems;

// Callbacks for single slots; events for the list as a whole come from the base link. A callback
// may stay empty, as the list tests it before calling.
class TDevSlotItemsEventLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    using TItemEvent = std::function<void(TDevSlotItems* sender, TDevSlotItem* item)>;
    TItemEvent OnItemChanged;
    TItemEvent OnItemAdd;
    TItemEvent OnItemDel;
};

class TDevSlotItems : public TBaseItemsOf<TDevSlotItem> {
public:
    explicit TDevSlotItems(TPersistent* owner = nullptr);
    ~TDevSlotItems() override;

    void RegisterLink(TDevSlotItemsEventLinks* link) { FEventLinks.Add(link); }
    void UnRegisterLink(TDevSlotItemsEventLinks* link) { FEventLinks.Remove(link); }

    int ItemsSize() const { return Count(); }
    void SetItemsSize(int n);
    bool AddFromOtherItem(const TDevSlotItem* item);
    // Replaces the contents with copies. Null or a source of another type returns false and leaves
    // the list untouched.
    bool Assign(const TPersistent* source) override;
    // Tells the observers that the list changed as a whole.
    void SignalChanged() { Update(nullptr); }

    void Update(TMyCollectionItem* item) override;

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;

private:
    TEventLinkList<TDevSlotItemsEventLinks> FEventLinks;
    // Set at the start of the destructor and never cleared.
    bool FDestroying = false;
};

// Keeps the data protected, so a derived class decides what to open; observers can register
// already here.
class TCustomDevSlotItemsHolder : public TMyComponent {
public:
    explicit TCustomDevSlotItemsHolder(QObject* owner = nullptr);

    void RegisterLink(TDevSlotItemsEventLinks* link) { FItems.RegisterLink(link); }
    void UnRegisterLink(TDevSlotItemsEventLinks* link) { FItems.UnRegisterLink(link); }

protected:
    bool AssignTo(TPersistent* dest) const override;

    uint8_t FExtendedDeviceStatus = 0;
    TDevSlotItems FItems;
};

class TDevSlotItemsHolder : public TCustomDevSlotItemsHolder {
public:
    using TCustomDevSlotItemsHolder::TCustomDevSlotItemsHolder;

    TDevSlotItems* SlotItems() { return &FItems; }
    const TDevSlotItems* SlotItems() const { return &FItems; }
    // Copies the slots and does not keep the pointer. Null leaves the present slots as they are,
    // since Assign refuses it.
    void SetSlotItems(const TDevSlotItems* items) { FItems.Assign(items); }
    uint8_t ExtendedDeviceStatus() const { return FExtendedDeviceStatus; }
    // A changed status reaches observers as a change of the whole list, as there is no separate
    // event for it.
    void SetExtendedDeviceStatus(uint8_t value);
};
