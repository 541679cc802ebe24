#pragma once
// The device's block of feature bytes with a current, a saved and a default
// copy, and the two item lists that name parts of it: single bits and
// multi-bit digits. Each list and each of its items belong to the holder that
// created the list; two devices never share items or a holder reference.
#include "core/BaseEventLink.h"
#include "core/BaseItem.h"
#include "core/BaseTableHolder.h" // TDuplicates
#include "core/MyBaseComp.h"
#include "core/UpdateBracket.h"

#include <array>
#include <memory>

class TBaseDevFeatureFlagsHolder;

class TBaseDevFeatureFlagsEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TNotifyEvent OnValueChanged;
};

// Base of the bit and digit items: the holder is the one of the item's list.
class TFeatureFlagsItem : public TBaseItem {
public:
    explicit TFeatureFlagsItem(TMyCollection* collection);
    TBaseDevFeatureFlagsHolder* FeatureFlagsHolderObj() const;
    bool UsedOn() const { return FUsedOn; }
    void SetUsedOn(bool v) { SetField(FUsedOn, v); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { SetField(FEnabled, v); }
    int ByteIndex() const { return FByteIndex; }
    void SetByteIndex(int v) { SetField(FByteIndex, v); }
    QString CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& v) { SetField(FCaptionName, v); }
    bool Modified() const { return FModified; }
    void SetModified(bool v) { SetField(FModified, v); }
    bool DownloadedOk() const { return FDownloadedOk; }
    void SetDownloadedOk(bool v) { SetField(FDownloadedOk, v); }

protected:
    bool AssignTo(TPersistent* dest) const override;
    // Writes the byte through the holder; on success marks modified when the
    // value changed and signals it.
    bool WriteByte(uint8_t byte, bool changed);

private:
    bool FUsedOn = true;
    bool FEnabled = true;
    int FByteIndex = 0;
    QString FCaptionName;
    bool FModified = false;
    bool FDownloadedOk = false;
};

class TFeatureBitsItem : public TFeatureFlagsItem {
public:
    explicit TFeatureBitsItem(TMyCollection* collection) : TFeatureFlagsItem(collection) {}
    int BitIndex() const { return FBitIndex; }
    void SetBitIndex(int v) { SetField(FBitIndex, v); }
    int ByteBitID() const { return ByteIndex() * 8 + FBitIndex; }
    QString TrueStrValue() const { return FTrueValueStr; }
    QString FalseStrValue() const { return FFalseValueStr; }
    bool Value() const;
    void SetValue(bool v);
    QString ValueInStr() const { return Value() ? FTrueValueStr : FFalseValueStr; }
    void SetValueInStr(const QString& v);
    bool SavedValue() const;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    int FBitIndex = 0;
    QString FTrueValueStr = QStringLiteral("true");
    QString FFalseValueStr = QStringLiteral("false");
};

class TFeatureDigitsItem : public TFeatureFlagsItem {
public:
    explicit TFeatureDigitsItem(TMyCollection* collection) : TFeatureFlagsItem(collection) {}
    int BitStartIndex() const { return FBitStartIndex; }
    void SetBitStartIndex(int v) { SetField(FBitStartIndex, v); }
    int BitsWidth() const { return FBitsWidth; }
    void SetBitsWidth(int v) { SetField(FBitsWidth, v); }
    int32_t DigitID() const { return FDigitID; }
    void SetDigitID(int32_t v) { SetField(FDigitID, v); }
    uint8_t RWIndex() const { return FRWIndex; }
    void SetRWIndex(uint8_t v) { SetField(FRWIndex, v); }
    // The field of BitsWidth bits whose highest bit is BitStartIndex; -1 when unreadable.
    int Value() const { return FieldOf(true); }
    void SetValue(int v);
    int SavedValue() const { return FieldOf(false); }
    double ValueInDouble() const { return Value(); }
    void SetValueInDouble(double v);
    uint8_t GetRealByteValue() const;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FieldShape(int& shift, uint8_t& mask) const;
    int FieldOf(bool current) const;

    int FBitStartIndex = 0;
    int FBitsWidth = 4;
    int32_t FDigitID = -1;
    uint8_t FRWIndex = 0;
};

// The holder reference of one list (and so of its items).
class TFeatureItemsHolderRef {
public:
    explicit TFeatureItemsHolderRef(TBaseDevFeatureFlagsHolder* holder) : FHolder(holder) {}
    virtual ~TFeatureItemsHolderRef() = default;
    TBaseDevFeatureFlagsHolder* FeatureFlagsHolderObj() const { return FHolder; }

private:
    TBaseDevFeatureFlagsHolder* FHolder;
};

// The item list of one holder; T is TFeatureBitsItem or TFeatureDigitsItem.
template <class T>
class TFeatureItemsOf : public TBaseItemsOf<T>, public TFeatureItemsHolderRef {
public:
    explicit TFeatureItemsOf(TBaseDevFeatureFlagsHolder* holder) : TBaseItemsOf<T>(nullptr), TFeatureItemsHolderRef(holder) {}
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates v) { FDuplicates = v; }
    int ItemCountSize() const { return this->Count(); }
    bool IsAnyItemModified() const
    {
        for (int i = 0; i < this->Count(); ++i)
            if (this->GetItem(i)->Modified())
                return true;
        return false;
    }
    void SetAllItemModifyState(bool v)
    {
        for (int i = 0; i < this->Count(); ++i)
            this->GetItem(i)->SetModified(v);
    }
    bool IsAllItemDownloadedOk() const
    {
        for (int i = 0; i < this->Count(); ++i)
            if (!this->GetItem(i)->DownloadedOk())
                return false;
        return this->Count() > 0;
    }
    void SetAllItemDownloadedOkState(bool v)
    {
        for (int i = 0; i < this->Count(); ++i)
            this->GetItem(i)->SetDownloadedOk(v);
    }
    void DelAllItems() { this->Clear(); }

protected:
    template <class FPred>
    T* FindFirst(FPred pred) const
    {
        for (int i = 0; i < this->Count(); ++i)
            if (pred(this->GetItem(i)))
                return this->GetItem(i);
        return nullptr;
    }
    // The duplicate rule for a new item's key.
    template <class FSame>
    bool Allows(FSame same) const
    {
        for (int i = 0; i < this->Count(); ++i)
            if (same(this->GetItem(i))) {
                if (FDuplicates == dupError)
                    TMyCollection::Error(QStringLiteral("List does not allow duplicates item ($0%x)"), i);
                return FDuplicates == dupAccept;
            }
        return true;
    }

private:
    TDuplicates FDuplicates = dupIgnore;
};

class TFeatureBitsItems : public TFeatureItemsOf<TFeatureBitsItem> {
public:
    using TFeatureItemsOf::TFeatureItemsOf;
    TFeatureBitsItem* AddNewItem(int byteIndex, int bitIndex, bool usedOn, bool enabled, const QString& caption);
    TFeatureBitsItem* FoundItemByByteAndBitIndex(int byteIndex, int bitIndex) const;
    TFeatureBitsItem* FoundItemByByteBitID(int id) const;
};

class TFeatureDigitsItems : public TFeatureItemsOf<TFeatureDigitsItem> {
public:
    using TFeatureItemsOf::TFeatureItemsOf;
    TFeatureDigitsItem* AddNewItem(int32_t digitID, uint8_t rwIndex, int byteIndex, int bitStartIndex, int width,
                                   bool usedOn, bool enabled, const QString& caption);
    TFeatureDigitsItem* AddNewItem(int32_t digitID, uint8_t rwIndex, int byteIndex, int bitStartIndex, bool usedOn,
                                   bool enabled, const QString& caption)
    {
        return AddNewItem(digitID, rwIndex, byteIndex, bitStartIndex, 2, usedOn, enabled, caption);
    }
    TFeatureDigitsItem* FoundItemByByteAndBitStartIndexAndBitsWidth(int byteIndex, int bitStart, int width) const;
    TFeatureDigitsItem* FoundItemByDigitID(int32_t id) const;
    TFeatureDigitsItem* FoundItemByRWIndex(int rwIndex) const;
    TFeatureDigitsItem* GetFirstModifiedItem() const { return StepNextModifieditem(-1); }
    // The next modified item after index; nullptr when none.
    TFeatureDigitsItem* StepNextModifieditem(int index) const;
};

class TBaseDevFeatureFlagsHolder : public TMyComponent {
public:
    explicit TBaseDevFeatureFlagsHolder(QObject* owner = nullptr);
    ~TBaseDevFeatureFlagsHolder() override;

    bool Valid() const { return FValid; }
    void SetValid(bool v) { SetFlag(FValid, v); }
    bool UsedOn() const { return FUsedOn; }
    void SetUsedOn(bool v) { SetFlag(FUsedOn, v); }
    bool ValueChanged() const { return FChangedState; }
    bool Enabled() const { return FEnabledState; }
    void SetEnabled(bool v);
    bool DownloadedOk() const { return FDownloadedOk; }
    void SetDownloadedOk(bool v) { SetFlag(FDownloadedOk, v); }
    uint16_t ByteCounts() const { return FByteCounts; }
    virtual void SetByteCounts(uint16_t count);

    bool GetValue(int i, uint8_t& out) const { return ReadByteValue(i, out); }
    bool GetValue(int i, int bit, bool& out) const;
    bool GetSavedValue(int i, uint8_t& out) const { return ReadSavedByteValue(i, out); }
    bool GetSavedValue(int i, int bit, bool& out) const;
    bool GetDefaultValue(int i, uint8_t& out) const { return ReadDefaultByteValue(i, out); }
    bool SetValue(int i, uint8_t b);
    bool SetValue(int i, int bit, bool v);
    bool SetSavedValue(int i, uint8_t b);
    bool SetDefaultValue(int i, uint8_t b);
    void SetValueToDefault();
    void SetValueToSaved();
    void SetValueOkSaved();
    void SetValueOkSavedAndDownloadedOk();

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdatingProgress() const { return FBracket.InProgress(); }
    void RegisterLink(TBaseDevFeatureFlagsEventLink* l) { FEventLinks.Add(l); }
    void UnRegisterLink(TBaseDevFeatureFlagsEventLink* l) { FEventLinks.Remove(l); }

    virtual bool WriteByteValue(int i, uint8_t b) = 0;
    virtual bool ReadByteValue(int i, uint8_t& b) const = 0;
    virtual bool WriteSavedByteValue(int i, uint8_t b) = 0;
    virtual bool ReadSavedByteValue(int i, uint8_t& b) const = 0;
    virtual bool WriteDefaultByteValue(int i, uint8_t b) = 0;
    virtual bool ReadDefaultByteValue(int i, uint8_t& b) const = 0;
    virtual void CopySavedToValue() = 0;
    virtual void CopyDefaultToValue() = 0;
    virtual void CopyValueToSaved() = 0;
    virtual void UpdateStates() = 0;
    virtual void SetSelectedByteModifyState(int i, bool m) = 0;
    virtual bool IsSelectedByteModified(int i) const = 0;
    virtual bool IsAnyByteModified() const = 0;
    virtual void SetSelectedByteDownloadedOk(int i, bool d) = 0;
    virtual bool IsSelectedByteDownloadedOk(int i) const = 0;
    virtual void SetAllByteDownloadedOk() = 0;
    virtual bool IsAllByteDownlowdedOk() const = 0;

protected:
    virtual void DoChanged();
    virtual void DoValueChanged();
    virtual void InitValues() {}
    void SetChangedState(bool v) { SetFlag(FChangedState, v); }
    void SetFlag(bool& field, bool v);

private:
    TUpdateBracket FBracket;
    bool FValueChanged = false;
    TEventLinkList<TBaseDevFeatureFlagsEventLink> FEventLinks;
    bool FValid = false;
    bool FUsedOn = false;
    bool FChangedState = false;
    bool FEnabledState = true;
    bool FDownloadedOk = false;
    uint16_t FByteCounts = 0;
};

constexpr int kUserFeatureBytes = 40;
using TUserFeaturesValuesType = std::array<uint8_t, kUserFeatureBytes>;

class TDevFeatureFlagsHolder : public TBaseDevFeatureFlagsHolder {
public:
    explicit TDevFeatureFlagsHolder(QObject* owner = nullptr);
    ~TDevFeatureFlagsHolder() override;

    uint32_t FeatureFlagsValue() const { return FFeatureFlagsValue; }
    void SetFeatureFlagsValue(uint32_t v);
    uint32_t SavedFeatureFlagsValue() const { return FSavedFeatureFlagsValue; }
    void SetSavedFeatureFlagsValue(uint32_t v);
    uint32_t DefaultFeatureFlagsValue() const { return FDefaultFeatureFlagsValue; }
    void SetDefaultFeatureFlagsValue(uint32_t v);
    TFeatureBitsItems* FeatureFlagsBits() const { return FFeatureFlagsBitsObj.get(); }
    TFeatureDigitsItems* FeatureFlagsDigits() const { return FFeatureFlagsDigitsObj.get(); }

    bool WriteByteValue(int i, uint8_t b) override;
    bool ReadByteValue(int i, uint8_t& b) const override;
    bool WriteSavedByteValue(int i, uint8_t b) override;
    bool ReadSavedByteValue(int i, uint8_t& b) const override;
    bool WriteDefaultByteValue(int i, uint8_t b) override;
    bool ReadDefaultByteValue(int i, uint8_t& b) const override;
    void CopySavedToValue() override;
    void CopyDefaultToValue() override;
    void CopyValueToSaved() override;
    void UpdateStates() override;
    void SetSelectedByteModifyState(int i, bool m) override;
    bool IsSelectedByteModified(int i) const override;
    bool IsAnyByteModified() const override;
    void SetSelectedByteDownloadedOk(int i, bool d) override;
    bool IsSelectedByteDownloadedOk(int i) const override;
    void SetAllByteDownloadedOk() override;
    bool IsAllByteDownlowdedOk() const override;

protected:
    void InitValues() override;

private:
    template <class F>
    void ForItemsOfByte(int i, F f) const;
    bool WriteCopyByte(int i, uint8_t b, uint32_t word, void (TDevFeatureFlagsHolder::*setWord)(uint32_t),
                       TUserFeaturesValuesType& bytes);
    static bool ReadCopy(int i, uint32_t word, const TUserFeaturesValuesType& bytes, int count, bool lowAlways, uint8_t& b);

    uint32_t FFeatureFlagsValue = 0;
    uint32_t FDefaultFeatureFlagsValue = 0;
    uint32_t FSavedFeatureFlagsValue = 0;
    TUserFeaturesValuesType FUserFeatureFlagsValues {};
    TUserFeaturesValuesType FDefaultUserFeatureFlagsValues {};
    TUserFeaturesValuesType FSavedUserFeatureFlagsValues {};
    std::unique_ptr<TFeatureBitsItems> FFeatureFlagsBitsObj;
    std::unique_ptr<TFeatureDigitsItems> FFeatureFlagsDigitsObj;
};
