/*
 * Declares the points of a table and the holder that owns them in order. A point keeps a plain
 * pointer to its holder, and the two classes are friends, so a point's setters can report to the
 * holder's private ItemChanged and the holder can build bound points. Both count open updates, so
 * BeginUpdate and EndUpdate must come in pairs. Callers add, insert, move and delete through the
 * holder, and listen either through its single-function events or through registered links.
 */
#pragma once
// First-generation linearisation table: an ordered list of single-precision
// input/output points with unit texts and HART unit codes, observers, a
// self-check and an XML node form for the table files.
#include "core/BaseEventLink.h"
#include "core/BaseTableHolder.h"
#include "core/DelphiTypes.h"
#include "core/TextFormat.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TVMTHolder;
class TVMTItem;

// Passed to a point's own OnChanged to tell which part changed; the holder's item events carry the
// position and the point instead of this kind.
enum TVMTItemChangedList {
    vmcAll, vmcInputValue, vmcInputDim, vmcOutputValue, vmcOutputDim, vmcStatus, vmcSelectedState, vmcValidState,
    vmcMyNoIndex
};

using TVMTDataChangedEvent = std::function<void(TObject* Sender, TVMTItemChangedList WhichChanged)>;
using TVMTItemChangedEvent = std::function<void(TObject* Sender, int ChangedItemIndexID, TVMTItem* Item)>;
using TVMTItemDelEvent = std::function<void(TObject* Sender, int ItemIndexID)>;
using TVMTItemSelectedEvent = std::function<void(TObject* Sender, TVMTItem* SelectedItem)>;
using TVMTCheckTableIsOkEvent =
    std::function<void(TObject* Sender, bool& TableIsOk, TTableCheckError& TableErrorState, TVMTItem*& FirstWrongItem)>;
using TVMTItemsProgressEvent = std::function<void(TObject* Sender, int TotalSize, int ProgressPoz)>;
using TVMTLoadSavedCompleteEvent = std::function<void(TObject* Sender, int LoadedSavedNum)>;

// Unit text of this table generation; 244 without an entry gives "dB".
QString VMTUnitTextByUnitCode(int aUnitCode);

// One input/output pair with its units, status and flags. A point bound to a table belongs to that
// table, so code that keeps a pointer to it must drop the pointer once the point is deleted.
class TVMTItem : public TPersistent {
public:
    // Standalone point; TVMTHolder::Add makes the points of a table.
    TVMTItem() = default;
    ~TVMTItem() override = default;
    // A copied object would share the back pointer to the table and the open update count; content
    // is copied through AssignTo instead.
    TVMTItem(const TVMTItem&) = delete;
    TVMTItem& operator=(const TVMTItem&) = delete;

    TVMTDataChangedEvent OnChanged;

    float InputValue() const { return FInputValue; }
    void SetInputValue(float value);
    float OutputValue() const { return FOutputValue; }
    void SetOutputValue(float value);
    const QString& InputDimStr() const { return FInputDimStr; }
    void SetInputDimStr(const QString& value);
    uint8_t InputDimCode() const { return FInputDimCode; }
    void SetInputDimCode(uint8_t value);
    const QString& OutputDimStr() const { return FOutputDimStr; }
    void SetOutputDimStr(const QString& value);
    uint8_t OutputDimCode() const { return FOutputDimCode; }
    void SetOutputDimCode(uint8_t value);
    // Text and code change as a pair under one change kind, through SetDimUnit.
    void SetInputDimUnit(const QString& new_dim_unit_str, uint8_t new_dim_unit_code);
    void SetOutputDimUnit(const QString& new_dim_unit_str, uint8_t new_dim_unit_code);
    const QString& Status() const { return FStatus; }
    void SetStatus(const QString& value);
    bool ValueOkValid() const { return FValueOkValid; }
    void SetValueOkValid(bool value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    // A stored number, -1 in a new point; it is independent of Index(), which is the position in
    // the list.
    int NoIndex() const { return FNoIndex; }
    void SetNoIndex(int value);
    bool AutoUnitByUnitCodeOn() const { return FAutoUnitByUnitCodeOn; }
    void SetAutoUnitByUnitCodeOn(bool value);

    // Position in the table, -1 without one; setting it moves the point.
    int Index() const;
    void SetIndex(int value);
    QString DisplayName() const;
    QString GetNamePath() const;
    TDateTime LastChangedTime() const { return FLastChangedTimeStamp; }
    TDateTime LastValueChangedTime() const { return FLastValueChangedTimeStamp; }

    void BeginUpdate();
    void EndUpdate();

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    friend class TVMTHolder;
    // Private, so that only the holder can make a point bound to a table; the public default
    // constructor leaves FVMTHolder null.
    explicit TVMTItem(TVMTHolder* aVMTHolder)
        : FVMTHolder(aVMTHolder)
    {
    }
    void Notice(TVMTItemChangedList kind);
    // These helpers take the field by reference along with its change kind, so one body can serve
    // the input and the output side.
    void SetValueField(float& field, float value, TVMTItemChangedList kind);
    void SetDimUnit(QString& str, uint8_t& code, const QString& newStr, uint8_t newCode, TVMTItemChangedList kind);
    void SetDimCode(QString& str, uint8_t& code, uint8_t newCode, TVMTItemChangedList kind);
    void SetDimStr(QString& str, const QString& newStr, TVMTItemChangedList kind);

    // Not owned. The ownership runs the other way: the holder keeps its points in unique pointers.
    TVMTHolder* FVMTHolder = nullptr;
    int32_t FUpdateCount = 0;
    bool FChanged = false;
    int FNoIndex = -1;
    // Single precision: 0.1 is stored as the nearest float, so comparing it with the double 0.1
    // finds them different.
    float FInputValue = 0;
    float FOutputValue = 0;
    QString FInputDimStr;
    QString FOutputDimStr;
    uint8_t FInputDimCode = 0;
    uint8_t FOutputDimCode = 0;
    QString FStatus;
    bool FValueOkValid = false;
    bool FSelected = false;
    TDateTime FLastChangedTimeStamp = 0;
    TDateTime FLastValueChangedTimeStamp = 0;
    bool FAutoUnitByUnitCodeOn = false;
};

// Lets several observers follow one holder, next to the holder's own events, which take one
// function each. Register it with RegisterLink and take it out with UnRegisterLink; both take a
// plain pointer.
class TVMTHolderEventsLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TVMTItemChangedEvent OnItemChanged;
    TVMTItemChangedEvent OnItemAdd;
    TVMTItemChangedEvent OnItemInsert;
    TVMTItemDelEvent OnItemDel;
    TVMTItemSelectedEvent OnItemSelected;
};

// Owner of the ordered points, with column units, a size limit, time stamps and the table's valid
// state.
class TVMTHolder : public TMyComponent {
public:
    explicit TVMTHolder(QObject* owner = nullptr);
    ~TVMTHolder() override;

    // Each event holds one function, so assigning a second handler replaces the first; further
    // listeners need a link.
    TNotifyEvent OnChanged;
    TVMTItemChangedEvent OnItemChanged;
    TVMTItemChangedEvent OnItemAdd;
    TVMTItemChangedEvent OnItemInsert;
    TVMTItemDelEvent OnItemDel;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    // Result, error and first wrong point are passed by reference, so a handler can alter them.
    TVMTCheckTableIsOkEvent OnTableCheckIsOk;
    TNotifyEvent OnLoadStart;
    TVMTItemsProgressEvent OnLoadProgress;
    TVMTLoadSavedCompleteEvent OnLoadComplete;
    TNotifyEvent OnSaveStart;
    TVMTItemsProgressEvent OnSaveProgress;
    TVMTLoadSavedCompleteEvent OnSaveComplete;

    // The points returned by the adding and inserting methods stay owned by the table; callers
    // must not delete them.
    TVMTItem* Add();
    TVMTItem* Insert(int item_index);
    TVMTItem* AddNewItem(float InputValue, float OutputValue, const QString& Status);
    bool AddNewItemIsSuccess(float InputValue, float OutputValue, const QString& Status)
    {
        return AddNewItem(InputValue, OutputValue, Status) != nullptr;
    }
    TVMTItem* InsertNewItem(int aIndex, float InputValue, float OutputValue, const QString& Status);
    bool InsertNewItemIsSuccess(int aIndex, float InputValue, float OutputValue, const QString& Status)
    {
        return InsertNewItem(aIndex, InputValue, OutputValue, Status) != nullptr;
    }
    bool UpdateItem(int aIndex, float InputValue, const QString& InputDimStr, uint8_t InputDimCode, float OutputValue,
                    const QString& OutputDimStr, uint8_t OutputDimCode, const QString& Status);
    bool UpdateItem(int aIndex, float InputValue, const QString& InputDimStr, float OutputValue,
                    const QString& OutputDimStr, const QString& Status);
    void DelItem(int item_index);
    void DelAllItems();
    void DelAllSelectedItems();
    void DelEmptyItems();
    void ClearAllItemsValue();
    void ClearAllSelectedItemsValue();
    void ReNumbering();
    void MoveItemUp(TVMTItem* WhichItem, int StepUp);
    void MoveItemDown(TVMTItem* WhichItem, int StepDown);
    TVMTItem* FoundItem(int ItemNoIndex) const;
    void SelectAll();
    void DeSelectAll();
    void SelectInvert();

    // Signed on purpose, so that Count() - 1 is -1 for an empty table and not a huge unsigned
    // number.
    int Count() const { return static_cast<int>(FItems.size()); }
    TVMTItem* Items(int index) const;
    void SetItems(int index, const TVMTItem* item);
    int IndexOf(const TVMTItem* item) const;
    bool TableIsEmpty() const { return FItems.empty(); }
    bool TableIsFull() const;
    int TableSize() const { return Count(); }
    void SetTableSize(int value);
    int TableMaxSize() const { return FTableMaxSize; }
    void SetTableMaxSize(int value);

    QString InputDimStr() const;
    void SetInputDimStr(const QString& value);
    uint8_t InputDimCode() const;
    void SetInputDimCode(uint8_t value);
    QString OutputDimStr() const;
    void SetOutputDimStr(const QString& value);
    uint8_t OutputDimCode() const;
    void SetOutputDimCode(uint8_t value);
    void SetInputAndOutputDimUnit(const QString& input_dim_str, uint8_t input_dim_code, const QString& output_dim_str,
                                  uint8_t output_dim_code);
    void SetInputAndOutputDimUnit(const QString& input_dim_str, const QString& output_dim_str);
    void SetInputAndOutputDimUnit(uint8_t input_dim_code, uint8_t output_dim_code);
    bool AutoUnitDimByUnitCode() const { return FAutoUnitByUnitCodeOn; }
    void SetAutoUnitDimByUnitCode(bool value);
    bool AutoRemoveEmptyItemsBeforeCheckTable() const { return FAutoRemoveEmptyItemsBeforeCheck; }
    // Only stores the flag; no point is removed here.
    void SetAutoRemoveEmptyItemsBeforeCheckTable(bool value) { FAutoRemoveEmptyItemsBeforeCheck = value; }

    TVMTItem* GetItemWhereMaxInputValue() const;
    TVMTItem* GetItemWhereMaxOutputValue() const;
    // On an empty table these ask for positions 0 and -1, so both rely on Items to answer an index
    // outside the list.
    TVMTItem* GetFirstItem() const { return Items(0); }
    TVMTItem* GetLastItem() const { return Items(Count() - 1); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Valid() const { return FValid; }
    // Stores the state as given, without running the check or raising an event.
    void SetValidState(bool value) { FValid = value; }
    TDateTime LastChanged() const { return FChangedTimeStamp; }
    TDateTime LastValuesChanged() const { return FValuesChangedTimeStamp; }

    bool Assign(const TPersistent* Source) override;

    // Overriding just one of these two in a subclass hides the other by name there, so override
    // both or add a using declaration.
    virtual bool TableCheckIsOk(TTableCheckError& aTableError, bool SelectFirstWrongItem);
    virtual bool TableCheckIsOk(bool SelectFirstWrongItem);

    // Numbers are written with aDecimalSeparator; the reader takes '.' or aDecimalSeparator.
    bool GetValuesInXmlNode(pugi::xml_node aXmlRootItem, QChar aDecimalSeparator = QLatin1Char('.'));
    // The defaults differ: text written with the default '.' is readable under any system
    // separator, while text written with a comma needs a comma here.
    bool LoadValuesFromXmlNode(const pugi::xml_node& aXmlRootItem, QChar aDecimalSeparator = SystemDecimalSeparator());

    void BeginUpdate();
    void EndUpdate();
    bool UpdateInProgress() const { return FUpdateCount != 0; }
    void RegisterLink(TVMTHolderEventsLink* link) { FEventLinks.Add(link); }
    void UnRegisterLink(TVMTHolderEventsLink* link) { FEventLinks.Remove(link); }

private:
    friend class TVMTItem;
    void ItemChanged(TVMTItem* item, TVMTItemChangedList kind);
    void DoChanged();
    void DoAdded(TVMTItem* item, bool inserted);
    void DoDeleted(int index);
    void DeleteAt(int index);
    void DeleteWhere(const std::function<bool(const TVMTItem*)>& pred);
    TVMTItem* Append();
    void FillPoint(TVMTItem* item, float InputValue, const QString& InputDimStr, uint8_t InputDimCode,
                   float OutputValue, const QString& OutputDimStr, uint8_t OutputDimCode, const QString& Status);
    // Each point in its own bracket, all inside one table bracket.
    void ForEachInBracket(const std::function<void(TVMTItem*)>& fn);
    // The getter comes as a member pointer, so one search can serve both the input and the output
    // maximum.
    TVMTItem* FirstWithLargest(float (TVMTItem::*value)() const) const;
    void MoveTo(TVMTItem* item, int newIndex);
    // EndUpdate is a plain call after fn, so fn must not throw; otherwise the count stays raised
    // and UpdateInProgress keeps answering true.
    template <class F>
    void InBracket(F fn)
    {
        BeginUpdate();
        fn();
        EndUpdate();
    }

    int32_t FUpdateCount = 0;
    bool FChanged = false;
    // Unique pointers keep a point's address fixed while the vector grows or its order changes, so
    // a pointer from Add holds until that point is deleted.
    std::vector<std::unique_ptr<TVMTItem>> FItems;
    TEventLinkList<TVMTHolderEventsLink> FEventLinks;
    // -1 in a new table, a value that no count can reach.
    int FTableMaxSize = -1;
    // Mutable, so const methods may write these four; a const call on the table is therefore no
    // promise that nothing changes.
    mutable QString FInputDimStr;
    mutable uint8_t FInputDimCode = 0;
    mutable QString FOutputDimStr;
    mutable uint8_t FOutputDimCode = 0;
    TDateTime FChangedTimeStamp = 0;
    TDateTime FValuesChangedTimeStamp = 0;
    bool FValid = false;
    bool FEnabled = true;
    bool FAutoUnitByUnitCodeOn = false;
    bool FAutoRemoveEmptyItemsBeforeCheck = true;
};
