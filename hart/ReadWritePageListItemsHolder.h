#pragma once
// The page numbers of a device table that a batch must read, with a cursor
// the batch steps through.
#include "core/BaseItem.h"
#include "core/BaseTableHolder.h" // TDuplicates

class TReadWritePageListItem : public TBaseItem {
public:
    explicit TReadWritePageListItem(TMyCollection* collection);
    int32_t PageIndex() const { return FPageIndex; }
    void SetPageIndex(int32_t v);
    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    int32_t FPageIndex = -1;
};

class TReadWritePageListItems : public TBaseItemsOf<TReadWritePageListItem> {
public:
    explicit TReadWritePageListItems(TPersistent* owner = nullptr);

    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates v) { FDuplicates = v; }
    int32_t LastSelectedItemIndex() const { return FLastSelectedItemIndex; }
    void SetLastSelectedItemIndex(int32_t v);

    void DelAllItems();
    // Nothing (nullptr) when the duplicate rule refuses the page.
    TReadWritePageListItem* AddNewItem(int32_t aPageIndex);
    TReadWritePageListItem* InsertNewItem(int aIndex, int32_t aPageIndex);
    bool UpdateItem(int aIndex, int32_t aPageIndex);
    // A copy of aOtherItem; nullptr for none or when the duplicate rule refuses its page.
    TReadWritePageListItem* AddFromOtherItem(const TReadWritePageListItem* aOtherItem);
    TReadWritePageListItem* FindItemByPageIndex(int32_t aPageIndex) const;
    void MoveItemUp(TReadWritePageListItem* aWhichItem, int aStepUp);
    void MoveItemDown(TReadWritePageListItem* aWhichItem, int aStepDown);
    bool Assign(const TPersistent* source) override;

    void InitLastSelectedItem() { SetLastSelectedItemIndex(-1); }
    void ClearAndInitLastSelectedItem();
    TReadWritePageListItem* LastSelectedItem() const { return GetItem(FLastSelectedItemIndex); }
    TReadWritePageListItem* GetNextSelectedItem() const { return GetItem(FLastSelectedItemIndex + 1); }
    TReadWritePageListItem* StepNextSelectedItem();
    bool IsEndStepNextSelectedItem() const { return Count() > 0 && FLastSelectedItemIndex == Count() - 1; }

private:
    bool Allows(int32_t aPageIndex) const;
    void Fill(TReadWritePageListItem* item, int32_t aPageIndex);

    TDuplicates FDuplicates = dupIgnore;
    int32_t FLastSelectedItemIndex = -1;
};
