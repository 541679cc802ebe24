#pragma once
// One sampled echo curve: samples with raw value, amplitude and distance, the
// sampling constants, the device's measuring window and a refresh flag.
#include "core/UpdateBracket.h"
#include "tables/SampleMapItems.h"

#include <memory>
#include <vector>

class TEchoMapItem : public TBaseEchoMapItem {
public:
    explicit TEchoMapItem(TMyCollection* collection);

    bool Negativ() const { return FNegativ; }
    void SetNegativ(bool value);

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    friend class TEchoMapItems;
    bool FNegativ = false;
};

// The device's measuring window on a map.
class TEchoMapWinInfo : public TPersistent {
public:
    explicit TEchoMapWinInfo(TPersistent* owner = nullptr)
        : FOwner(owner)
    {
    }
    TPersistent* GetOwner() const override { return FOwner; }

    TNotifyEvent OnChanged;
    void BeginUpdate() { FBracket.Begin(); }
    void EndUpdate();
    bool UpdateInProgress() const { return FBracket.InProgress(); }

    bool ValueOkValid() const { return FValueOkValid; }
    void SetValueOkValid(bool v) { Set(FValueOkValid, v); }
    bool UplDwlChecked() const { return FUplDwlChecked; }
    void SetUplDwlChecked(bool v) { Set(FUplDwlChecked, v); }
    int32_t StartPozIndex() const { return FWinStartPozIndex; }
    void SetStartPozIndex(int32_t v) { Set(FWinStartPozIndex, v); }
    int32_t WidthItemCount() const { return FWinWidthItemCount; }
    void SetWidthItemCount(int32_t v) { Set(FWinWidthItemCount, v); }
    double StartPozDist() const { return FWinStartPozDist; }
    void SetStartPozDist(double v) { SetD(FWinStartPozDist, v); }
    double WidthInDist() const { return FWinWidthInDist; }
    void SetWidthInDist(double v) { SetD(FWinWidthInDist, v); }
    uint8_t DistUnitCode() const { return FDistUnitCode; }
    void SetDistUnitCode(uint8_t v) { Set(FDistUnitCode, v); }
    double Height() const { return FWinHeightValue; }
    void SetHeight(double v) { SetD(FWinHeightValue, v); }
    uint8_t HeightUnitCode() const { return FWinHeightUnitCode; }
    void SetHeightUnitCode(uint8_t v) { Set(FWinHeightUnitCode, v); }

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    void ReportChanged();
    template <class T>
    void Set(T& f, T v)
    {
        if (f == v)
            return;
        f = v;
        ReportChanged();
    }
    void SetD(double& f, double v)
    {
        if (SameDoubleOrBothNaN(f, v))
            return;
        f = v;
        ReportChanged();
    }

    TPersistent* FOwner;
    TUpdateBracket FBracket;
    bool FValueOkValid = false;
    bool FUplDwlChecked = true;
    int32_t FWinStartPozIndex = -1;
    int32_t FWinWidthItemCount = -1;
    double FWinStartPozDist = 0;
    double FWinWidthInDist = 0;
    uint8_t FDistUnitCode = 0;
    double FWinHeightValue = 0;
    uint8_t FWinHeightUnitCode = 0;
};

enum TEchoMapItemsFGSettings { tEMIF_ByADInc, tEMIF_ByDist, tEMIF_ByAmpl };
static_assert(tEMIF_ByADInc == 0 && tEMIF_ByDist == 1 && tEMIF_ByAmpl == 2, "the scans read the order");

class TEchoMapItemsEventLinks : public TSampleMapItemsEventLinks<TEchoMapItem> {
public:
    using TSampleMapItemsEventLinks::TSampleMapItemsEventLinks;
};

using TEchoMapItemsItemChangedEvent = TEchoMapItemsEventLinks::TItemEvent;
using TEchoMapItemsItemDelEvent = TEchoMapItemsEventLinks::TItemEvent;
using TEchoMapItemsRefreshFlagChangedEvent = TEchoMapItemsEventLinks::TRefreshFlagChangedEvent;

using TEchoMapItemsBase = TSampleMapItems<TEchoMapItem, TEchoMapItemsEventLinks, TEchoMapItemsFGSettings>;
extern template class TSampleMapItems<TEchoMapItem, TEchoMapItemsEventLinks, TEchoMapItemsFGSettings>;

class TEchoMapItems : public TEchoMapItemsBase {
public:
    explicit TEchoMapItems(TPersistent* owner = nullptr);
    ~TEchoMapItems() override;

    using TEchoMapItemsBase::AddNewItem;
    using TEchoMapItemsBase::InsertNewItem;
    TEchoMapItem* AddNewItem(double aDistValue, const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                             double aAmplValue, const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                             uint16_t aADValue);
    TEchoMapItem* AddNewItem(uint16_t aADValue, double aDistValue, double aAmplValue);
    // A sample as a file holds it, in the list's units: its fields are set
    // at once and the list hears of it once (whole maps are loaded this way).
    TEchoMapItem* AddLoadedItem(uint16_t aADValue, double aDistValue, bool aDistValueValid, double aAmplValue,
                                bool aNegativ);
    // The same with the time stamp of the whole load (read once for the map, not per sample).
    TEchoMapItem* AddLoadedItem(uint16_t aADValue, double aDistValue, bool aDistValueValid, double aAmplValue,
                                bool aNegativ, TDateTime aLoadedAt);
    // AddFromOtherItem for every sample of another map, one change notice each.
    void AddCopiesOf(const TEchoMapItems* aOther);
    // A map filled only to be copied once (a file read into a temporary
    // holder): Assign from it moves its samples instead of copying them.
    void SetSamplesMoveOnAssign(bool value) { FSamplesMoveOnAssign = value; }
    TEchoMapItem* InsertNewItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                                uint8_t aAmplValueUnitCode, uint16_t aADValue);

    // Not owned. A map that is freed clears every reference to itself.
    TEchoMapItems* SiblingEchoMapItems() const { return FSiblingEchoMapItems; }
    void SetSiblingEchoMapItems(TEchoMapItems* value);
    TEchoMapWinInfo* EchoMapWinInfo() const { return FEchoMapWinInfo.get(); }
    void SetEchoMapWinInfo(const TEchoMapWinInfo* value);

    bool Assign(const TPersistent* Source) override;

private:
    void ReferenceSibling(TEchoMapItems* value);
    // A copy of another list's sample appended with one change notice.
    void AppendCopyOf(const TEchoMapItem* aOther, TDateTime aNow);
    // AddCopiesOf by moving the other map's samples over; it is left empty.
    void TakeSamplesOf(TEchoMapItems* aOther);

    TEchoMapItems* FSiblingEchoMapItems = nullptr;
    std::vector<TEchoMapItems*> FReferencedBy; // maps whose sibling is this one
    std::unique_ptr<TEchoMapWinInfo> FEchoMapWinInfo;
    bool FSamplesMoveOnAssign = false;
};
