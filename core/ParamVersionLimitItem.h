/*
 * Keeps the state of one limit: two bound switches under a master switch, and two permissions.
 * IsValueInLimitUseable and IsValueInLimitEditable run the virtual DoIsValueInLimit and then apply
 * their permission, so a subclass changes the comparison alone. Equal mode is chosen by the
 * constructor and makes both bounds move as one.
 */
#pragma once
// Firmware-version limit items: a version range (or one version) in which a
// parameter is usable and editable. A version is one unsigned 32-bit number (3.07 is 307).
#include "core/BaseItem.h"

class TBaseVersionLimitMaxMinEqItem : public TBaseItem {
public:
    // Public construction gives a range; equal mode needs the protected constructor.
    explicit TBaseVersionLimitMaxMinEqItem(TMyCollection* collection)
        : TBaseVersionLimitMaxMinEqItem(collection, false)
    {
    }

    int NoIndex() const { return FNoIndex; }
    void SetNoIndex(int value) { FNoIndex = value; }
    QString LimitCaption() const { return FLimitCaption; }
    void SetLimitCaption(const QString& value) { SetField(FLimitCaption, value); }
    bool LimitCheckOnEnabled() const { return FLimitCheckOnEnabled; }
    void SetLimitCheckOnEnabled(bool value) { SetField(FLimitCheckOnEnabled, value); }
    // The master switch wins: while it is off, the bound switches keep their state but have no
    // effect.
    bool LimitCheckOn() const { return FLimitCheckOnEnabled && (FMaxValueCheckOn || FMinValueCheckOn); }
    // Acts only in equal mode: switches both bounds.
    void SetLimitCheckOn(bool value);
    bool EqModeOn() const { return FEqModeOn; }
    bool Useable() const { return FVisibleOnUseable; }
    void SetUseable(bool value) { SetField(FVisibleOnUseable, value); }
    bool Editable() const { return FEditableOn; }
    void SetEditable(bool value) { SetField(FEditableOn, value); }
    bool MaxValueCheckOn() const { return FMaxValueCheckOn; }
    void SetMaxValueCheckOn(bool value) { SetField(FMaxValueCheckOn, value); }
    bool MinValueCheckOn() const { return FMinValueCheckOn; }
    void SetMinValueCheckOn(bool value) { SetField(FMinValueCheckOn, value); }

    virtual bool DoIsValueInLimit(uint32_t aValue);
    // The check runs before the flag is read, so FIsValueCheckOkAtLast is refreshed even when use
    // is forbidden.
    bool IsValueInLimitUseable(uint32_t aValue) { return DoIsValueInLimit(aValue) && FVisibleOnUseable; }
    bool IsValueInLimitEditable(uint32_t aValue) { return DoIsValueInLimit(aValue) && FEditableOn; }

protected:
    TBaseVersionLimitMaxMinEqItem(TMyCollection* collection, bool eqMode);
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;

    // Starts as the collection's count, or 0 without a collection.
    int FNoIndex;
    QString FLimitCaption;
    bool FLimitCheckOnEnabled = true;
    bool FIsValueCheckOkAtLast = false;
    bool FMaxValueCheckOn = false;
    bool FMinValueCheckOn = false;
    bool FEqModeOn;
    bool FVisibleOnUseable = true;
    bool FEditableOn = true;

private:
    friend class TBaseVersionLimitMaxMinEqItems;
    template <class>
    friend class TLimitItemCollection;
};

// Compares versions as plain numbers. Both switches start off, so a new item passes any version
// until one is turned on.
class TNumTypeVersionLimitMaxMinItem : public TBaseVersionLimitMaxMinEqItem {
public:
    explicit TNumTypeVersionLimitMaxMinItem(TMyCollection* collection)
        : TBaseVersionLimitMaxMinEqItem(collection, false)
    {
    }
    uint32_t MaxValue() const { return FMaxValue; }
    // Both bounds in equal mode; always true.
    bool SetMaxValue(uint32_t value) { return SetBound(value, true); }
    uint32_t MinValue() const { return FMinValue; }
    bool SetMinValue(uint32_t value) { return SetBound(value, false); }
    bool DoIsValueInLimit(uint32_t aValue) override;

protected:
    using TBaseVersionLimitMaxMinEqItem::TBaseVersionLimitMaxMinEqItem;
    bool AssignTo(TPersistent* dest) const override;
    // Single path for both bounds; in equal mode writing either one sets both.
    bool SetBound(uint32_t value, bool isMax);

    uint32_t FMaxValue = 0;
    uint32_t FMinValue = 0;
};

class TVersionLimitMaxMinItem : public TNumTypeVersionLimitMaxMinItem {
public:
    using TNumTypeVersionLimitMaxMinItem::TNumTypeVersionLimitMaxMinItem;
};

// One version instead of a range. The check still needs a bound switch on, for instance through
// SetLimitCheckOn(true).
class TVersionLimitEqualItem : public TVersionLimitMaxMinItem {
public:
    explicit TVersionLimitEqualItem(TMyCollection* collection)
        : TVersionLimitMaxMinItem(collection, true)
    {
    }
    // Either bound would do, as SetMaxValue writes both in equal mode.
    uint32_t EqualValue() const { return FMaxValue; }
    void SetEqualValue(uint32_t value) { SetMaxValue(value); }
};
