#pragma once
// The short list of device parameters shown beside an echo map. Each entry
// names a parameter by number and digit segment and either follows the bound
// parameter of the device's parameter model or keeps a value of its own.
//
// The parameter model is reached through TEchoMapParamSource, a narrow seam
// (TEchoMapHolderParamSource puts a parameter holder behind it); the seam
// reports a change of its list (entries re-bind) and its end (entries unbind).
#include "core/BaseItem.h"
#include "core/BaseTableHolder.h"
#include "core/ParamTypeAccessHelpers.h"
#include "core/ParameterItemsPHV3.h" // TParamDigitSType
#include "tables/LinkedTableItems.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// What an entry reads and writes of a bound parameter item.
class TEchoMapBoundParam {
public:
    virtual ~TEchoMapBoundParam() = default;
    virtual double Value() const = 0;
    virtual bool SetValue(double v) = 0;
    virtual QString ValueInStr() const = 0;
    virtual void SetValueInStr(const QString& v) = 0;
    virtual QString ValueUnit() const = 0;
    virtual uint8_t ValueUnitCode() const = 0;
    virtual QString Caption() const = 0;
    virtual uint16_t SecurityLevel() const = 0;
    virtual void SetValueUnit(const QString& v) = 0;
    virtual void SetValueUnitCode(uint8_t v) = 0;
    virtual void SetCaption(const QString& v) = 0;
    virtual void SetSecurityLevel(uint16_t v) = 0;
    virtual bool ValueChanged() const = 0;
    virtual void SetValueChangedState(bool v) = 0;
    virtual bool IsReadOnly() const = 0;
    // The entry's observer of the bound item (its value changes reach the entry).
    virtual void RegisterLink(TParamItemEventLink* /*aLink*/) {}
    virtual void UnRegisterLink(TParamItemEventLink* /*aLink*/) {}
};

class TEchoMapParamSource {
public:
    // One parameters object bound to the source. Several may be bound at once
    // (a storage and a copy of it); each has its own listener.
    struct TListener {
        std::function<void()> OnItemsChanged;
        std::function<void()> OnDestroyed;
    };

    virtual ~TEchoMapParamSource() { NotifyDestroyed(); }
    virtual TEchoMapBoundParam* GetItemByParamNumberIDAndParamDigitSType(int32_t aNID, TParamDigitSType aDigit) const = 0;
    void AddListener(TListener* aListener);
    void RemoveListener(TListener* aListener);
    int ListenerCount() const { return static_cast<int>(FListeners.size()); }

protected:
    void NotifyItemsChanged();
    // Tells every listener once and forgets them all.
    void NotifyDestroyed();

private:
    std::vector<TListener*> FListeners;
};

class TEchoMapInfoParamItem;

// The value an entry shows from the one holder of its parameter (a
// programming window's), in place of its own while the holder says so.
struct TEchoMapHeldValue {
    double Value = 0;
    double DeviceValue = 0;
    bool Changed = false; // Value waits to be sent
    QString Refusal;      // why Value is refused; empty when it is not
    QString Unit;
    uint8_t UnitCode = 0; // 0: the entry's own unit stands
};

class IEchoMapValueHolder {
public:
    virtual ~IEchoMapValueHolder() = default;
    // False when the entry shows its own value (what the device gave the echo page).
    virtual bool EchoHeldValue(const TEchoMapInfoParamItem& aItem, TEchoMapHeldValue& aHeld) const = 0;
};

class TEchomapInfoParamItemEventLink : public TBaseItemEventLink {
public:
    using TBaseItemEventLink::TBaseItemEventLink;
};

class TEchoMapInfoParamItem : public TLinkedTableItem<TEchomapInfoParamItemEventLink> {
public:
    explicit TEchoMapInfoParamItem(TMyCollection* collection);
    ~TEchoMapInfoParamItem() override;

    // The holder whose value the entry shows while it holds one (none: its own).
    IEchoMapValueHolder* ValueHolder() const { return FValueHolder; }
    void SetValueHolder(IEchoMapValueHolder* aHolder);
    bool HeldValue(TEchoMapHeldValue& aHeld) const;
    // The holder's value changed: the entry's observers hear of it.
    void HeldValueChanged();
    // What the entry keeps of its own, whatever the holder shows.
    bool OwnValueValid() const { return FParamValueValid; }
    bool OwnDeviceValueKnown() const { return FDeviceValueKnown; }
    double OwnDeviceValue() const { return FDeviceValue; }

    // While a holder holds it, the entry shows the holder's value and state;
    // a value set here (the device's, from the echo read) is its own.
    double Value() const;
    bool SetValue(double v);
    QString ValueInStr() const;
    bool SetValueInStr(const QString& v);
    QString ValueUnit() const;
    void SetValueUnit(const QString& v);
    uint8_t ValueUnitCode() const;
    void SetValueUnitCode(uint8_t v);
    QString Caption() const { return FParamItem ? FParamItem->Caption() : FParamCaption; }
    void SetCaption(const QString& v);
    bool ValueValid() const;
    void SetValueValid(bool v);
    bool ValueChanged() const;
    void SetValueChanged(bool v);
    // Ends an update that took values the device gave: they count as read
    // (valid, as the caller set), not as a change waiting to be sent.
    void EndUpdateFromDevice();
    // The last value the device gave (kept while a value waits to be sent).
    bool DeviceValueKnown() const;
    double DeviceValue() const;
    // The device's value alone: the value shown and its marks stay.
    void SetDeviceValue(double v)
    {
        FDeviceValueKnown = true;
        FDeviceValue = v;
    }
    bool UsedOn() const { return FUsedOn; }
    void SetUsedOn(bool v) { Set(FUsedOn, v); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool v) { Set(FChecked, v); }
    bool UplDwnChecked() const { return FUplDwlChecked; }
    void SetUplDwnChecked(bool v) { Set(FUplDwlChecked, v); }
    int32_t GroupID() const { return FGroupID; }
    void SetGroupID(int32_t v) { Set(FGroupID, v); }
    bool SelectedToDownload() const;
    void SetSelectedToDownload(bool v) { Set(FSelectedToDownload, v); }
    // Why the device refused the value waiting to be sent; empty when it did
    // not. A new value clears it.
    QString ValueRefusal() const;
    void SetValueRefusal(const QString& v) { Set(FValueRefusal, v); }
    int32_t ItemNumberID() const { return FParamItemNID; }
    void SetItemNumberID(int32_t v);
    TParamDigitSType ItemDigit() const { return FParamItemDigit; }
    void SetItemDigit(TParamDigitSType v);
    TEchoMapBoundParam* ParamItem() const { return FParamItem; }
    void SetParamItem(TEchoMapBoundParam* v);
    uint16_t SecurityLevel() const;
    void SetSecurityLevel(uint16_t v);
    // Bits 0-7 as they stand, the write and read access bits as paLev_AllUser*.
    TParamAccessLevels SecurityAccessLevel() const;
    void SetSecurityAccessLevel(TParamAccessLevels v);
    bool UseSecurityLevelSeparetFromParamItem() const { return FUseSecurityLevelSeparetFromParamItem; }
    void SetUseSecurityLevelSeparetFromParamItem(bool v) { FUseSecurityLevelSeparetFromParamItem = v; }
    bool WriteSecurityLevelValueToParamItemEnabled() const { return FWriteSecurityLevelValueToParamItemEnabled; }
    void SetWriteSecurityLevelValueToParamItemEnabled(bool v) { FWriteSecurityLevelValueToParamItemEnabled = v; }

    bool IsReadAccess() const { return SecurityLevel() & securityword::kReadAccess; }
    bool IsWriteAccess() const { return SecurityLevel() & securityword::kWriteAccess; }
    bool IsReadOnly() const;
    bool IsWriteOnly() const;
    void SetReadOnly(bool aReadOnly);
    void SetWriteOnly(bool aWriteOnly);
    bool IsVisibleMe(uint16_t aUserLevel) const { return HasAccess(aUserLevel, 0x55); }
    bool IsEditableMe(uint16_t aUserLevel) const { return HasAccess(aUserLevel, 0xAA); }
    bool IsReadableMe(uint16_t aUserLevel) const { return IsVisibleMe(aUserLevel) && IsReadAccess(); }
    bool IsWriteableMe(uint16_t aUserLevel) const { return IsEditableMe(aUserLevel) && IsWriteAccess(); }
    QString ShortName() const;

protected:
    QString GetDisplayName() const override;
    bool AssignTo(TPersistent* dest) const override;
    void Init() override;
    void DoValueChanged() override;
    void SelectionChanged() override;

private:
    bool HasAccess(uint16_t aUserLevel, uint16_t bits) const;
    void ReBind();
    bool WritesSecurityThrough() const
    {
        return FParamItem && !FUseSecurityLevelSeparetFromParamItem && FWriteSecurityLevelValueToParamItemEnabled;
    }
    template <class T>
    void Set(T& f, const T& v)
    {
        if (f == v)
            return;
        f = v;
        DoChanged(false);
    }

    uint16_t FSecurityLevel = 0xC0FF;
    bool FUseSecurityLevelSeparetFromParamItem = false;
    bool FWriteSecurityLevelValueToParamItemEnabled = false;
    bool FUsedOn = true;
    bool FChecked = false;
    bool FUplDwlChecked = false;
    int32_t FParamItemNID = -1;
    TParamDigitSType FParamItemDigit = pdst_NotSegmented;
    int32_t FGroupID = -1;
    TEchoMapBoundParam* FParamItem = nullptr;
    TParamItemEventLink FParamItemLink;
    IEchoMapValueHolder* FValueHolder = nullptr;
    QString FParamCaption;
    double FParamValue = -1.0;
    QString FParamValueInStr;
    QString FParamValueUnitStr;
    uint8_t FParamValueUnitCode = 0;
    bool FParamValueValid = false;
    bool FDeviceValueKnown = false;
    double FDeviceValue = 0;
    bool FParamValueChanged = false;
    bool FSelectedToDownload = false;
    QString FValueRefusal;
};

class TEchoMapInfoParameters;

using TEchoMapInfoParamItemNotify = std::function<void(TObject* sender, TEchoMapInfoParamItem* item)>;

class TEchoMapInfoParamItemsEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TEchoMapInfoParamItemNotify OnItemChanged;
    TEchoMapInfoParamItemNotify OnItemAdd;
    TEchoMapInfoParamItemNotify OnItemDel;
    TEchoMapInfoParamItemNotify OnItemSelected;
    TNotifyEvent OnUserSecurityLevelChanged;
};

class TEchoMapInfoParamItems : public TLinkedTableItems<TEchoMapInfoParamItem, TEchoMapInfoParamItemsEventLink> {
public:
    explicit TEchoMapInfoParamItems(TPersistent* owner = nullptr);

    const TEventLinkList<TEchoMapInfoParamItemsEventLink>& EventLinks() const { return FEventLinks; }
    void DoSelectedItem(TEchoMapInfoParamItem* item);
    TEchoMapInfoParameters* Parameters() const;

    TEchoMapInfoParamItem* AddNew(int32_t aParamItemNumberID, TParamDigitSType aParamItemDigit, uint16_t aSecurityLevel,
                                  int32_t aGroupID, const QString& aCaption, TEchoMapBoundParam* aParamItem, bool aUsedOn);
    TEchoMapInfoParamItem* InsertNew(int aIndex, int32_t aParamItemNumberID, uint16_t aSecurityLevel, int32_t aGroupID,
                                     const QString& aCaption, TEchoMapBoundParam* aParamItem, bool aUsedOn,
                                     TParamDigitSType aParamItemDigit = pdst_NotSegmented);
    bool AddFromOtherItem(const TEchoMapInfoParamItem* aOtherItem);
    bool DelItem(int aIndex) { return Delete(aIndex); }
    void DelAllItems();
    void DelAllSelectedItems();
    bool SetUsedOnState(int32_t aParamItemNumberID, bool aUsedOn);
    bool SetAndChangeCaptionValue(int32_t aParamItemNumberID, const QString& aCaptionValue);
    TEchoMapInfoParamItem* FindItemByParamNumberID(int32_t aParamNumberID) const;
    TEchoMapInfoParamItem* FindItemByParamNumberIDAndDigitType(int32_t aParamNumberID, TParamDigitSType aParamDigit) const;
    bool SetValueTo(int32_t aParamNumberID, double aValue);
    bool SetValueTo(int32_t aParamNumberID, const QString& aValue);
    void SetAllUsedOnState(bool aAllUsedOn);
    int GetUsedOnItemCount() const;
    int GetCheckedItemCount() const;
    void CheckedAll(int32_t aGroupID = -1);
    void UnCheckedAll();
    void CheckedInvert();
    int GetDwnlUplCheckedItemCount() const;
    int GetSelectedToDownloadItemCount() const;
    void DwnlUplCheckedAll(int32_t aGroupID = -1);
    void DwnlUplUnCheckedAll();
    void DwnlUplCheckedInvert();
    void SetValueValidStateAll(int32_t aGroupID, bool aValidState);
    void SetAllSelectedToDownloadStateTo(int32_t aGroupID, bool aNewSelectedToDownloadState);
    bool Assign(const TPersistent* Source) override;

private:
    bool Admits(int32_t nid, TParamDigitSType digit) const;
    template <class F>
    void ForUsed(F fn)
    {
        ForEachItem([&](TEchoMapInfoParamItem* p) {
            if (p->UsedOn())
                fn(p);
        });
    }
    template <class P>
    int CountUsed(P pred) const
    {
        int n = 0;
        for (int i = 0; i < Count(); ++i)
            n += GetItem(i)->UsedOn() && pred(GetItem(i)) ? 1 : 0;
        return n;
    }
};

class TEchoMapInfoParameters : public TMyComponent {
public:
    explicit TEchoMapInfoParameters(QObject* owner = nullptr);
    ~TEchoMapInfoParameters() override;

    TNotifyEvent OnChanged;
    TEchoMapInfoParamItems* EchoMapInfoParameters() const { return FEchoMapInfoParamItems.get(); }
    void SetEchoMapInfoParameters(const TEchoMapInfoParamItems* v);
    TEchoMapParamSource* ParameterHolder() const { return FParameterHolder; }
    // Binds the entries to the source's parameters (nullptr unbinds them).
    void SetParameterHolder(TEchoMapParamSource* value);
    void ReBindAll();
    void ReBind(TEchoMapInfoParamItem* item);
    TUserTypeAccessLevel ActualUserTypeAccessLevel() const { return FActualUserTypeAccessLevel; }
    void SetActualUserTypeAccessLevel(TUserTypeAccessLevel v);
    uint16_t ActualUserSecurityLevel() const { return FActualUserSecurityLevel; }
    // Only a uALev_Special user has a security word of its own.
    void SetActualUserSecurityLevel(uint16_t v);
    bool CheckOnUserSecurityLevel() const { return FCheckOnUserSecurityLevel; }
    void SetCheckOnUserSecurityLevel(bool v);
    TNotifyEvent OnUserSecurityLevelChanged;
    void BeginUpdate();
    void EndUpdate();
    // The entries and the source's binding: both objects then follow the
    // same parameter model, each through its own listener.
    bool Assign(const TPersistent* Source) override;

    bool Enabled() const { return FEchoMapInfoParamItems->Enabled(); }
    void SetEnabled(bool v) { FEchoMapInfoParamItems->SetEnabled(v); }

    // The default entries, by position; writing one assigns into the entry
    // there (nothing when either is missing or both are the same).
    TEchoMapInfoParamItem* Entry(int position) const { return FEchoMapInfoParamItems->GetItem(position); }
    void SetEntry(int position, const TEchoMapInfoParamItem* value);
    TEchoMapInfoParamItem* MaxDistance() const { return Entry(0); }
    void SetMaxDistance(const TEchoMapInfoParamItem* v) { SetEntry(0, v); }
    TEchoMapInfoParamItem* BlockingValue1() const { return Entry(1); }
    void SetBlockingValue1(const TEchoMapInfoParamItem* v) { SetEntry(1, v); }
    TEchoMapInfoParamItem* BlockingValue2() const { return Entry(2); }
    void SetBlockingValue2(const TEchoMapInfoParamItem* v) { SetEntry(2, v); }
    TEchoMapInfoParamItem* Assigned4mAValue() const { return Entry(3); }
    void SetAssigned4mAValue(const TEchoMapInfoParamItem* v) { SetEntry(3, v); }
    TEchoMapInfoParamItem* Assigned20mAValue() const { return Entry(4); }
    void SetAssigned20mAValue(const TEchoMapInfoParamItem* v) { SetEntry(4, v); }
    TEchoMapInfoParamItem* TresholdValue() const { return Entry(5); }
    void SetTresholdValue(const TEchoMapInfoParamItem* v) { SetEntry(5, v); }
    TEchoMapInfoParamItem* EchoNumber() const { return Entry(6); }
    void SetEchoNumber(const TEchoMapInfoParamItem* v) { SetEntry(6, v); }
    TEchoMapInfoParamItem* MeasureWindowPlace() const { return Entry(7); }
    void SetMeasureWindowPlace(const TEchoMapInfoParamItem* v) { SetEntry(7, v); }
    TEchoMapInfoParamItem* EchoSizeInWindow() const { return Entry(8); }
    void SetEchoSizeInWindow(const TEchoMapInfoParamItem* v) { SetEntry(8, v); }
    TEchoMapInfoParamItem* EchoPlaceInWindow() const { return Entry(9); }
    void SetEchoPlaceInWindow(const TEchoMapInfoParamItem* v) { SetEntry(9, v); }
    TEchoMapInfoParamItem* SignalNosieRatio() const { return Entry(10); }
    void SetSignalNosieRatio(const TEchoMapInfoParamItem* v) { SetEntry(10, v); }
    TEchoMapInfoParamItem* BlockingValueP75() const { return Entry(11); }
    void SetBlockingValueP75(const TEchoMapInfoParamItem* v) { SetEntry(11, v); }
    TEchoMapInfoParamItem* SoundVelocity() const { return Entry(12); }
    void SetSoundVelocity(const TEchoMapInfoParamItem* v) { SetEntry(12, v); }

private:
    void ListChanged();
    void UserSecurityLevelChanged();

    TEchoMapParamSource* FParameterHolder = nullptr;
    TEchoMapParamSource::TListener FSourceListener;
    std::unique_ptr<TEchoMapInfoParamItems> FEchoMapInfoParamItems;
    TUpdateBracket FBracket;
    bool FParamInfoChanged = false;
    uint16_t FActualUserSecurityLevel = 0xC003;
    TUserTypeAccessLevel FActualUserTypeAccessLevel = uALev_NUser;
    bool FCheckOnUserSecurityLevel = false;
};
