/*
 * Models a table in three layers: rows that carry a state and flags, a collection that numbers,
 * checks, compares and announces them, and a component that owns one collection. Knowledge of the
 * row values enters through virtual methods; InitNewItem, CheckItemPair and CreateTableItems are
 * pure, so neither the collection nor the holder can be instantiated as it stands. Observers hear
 * of events through registered link objects or through the std::function members of the
 * collection. A holder has no table until CreateTable has run, so BaseTableItems can return null
 * before then.
 */
#pragma once
// Generic device table: rows with a number, a state, a status text and a saved
// copy; size limits, a self-check over neighbouring rows, comparison with a
// reference table and transfer-end notices. Descendants supply the row values
// (InitNewItem, CheckItemPair, ItemsAreDifferent, the saved-value copies).
#include "core/BaseEventLink.h"
#include "core/BaseItem.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TCustomUnitCodeTableComp; // the unit-code table (not owned)

// A new row starts as BTItemS_UnInitialized. Being right and being downloaded are separate states:
// BTItemS_ItemValueOk does not satisfy IsItemStateDownloaded, only BTItemS_ItemValueDownloadedOk
// does.
enum TBaseTableItemItemState {
    BTItemS_NotDefined, BTItemS_UnInitialized, BTItemS_NewItemValueChanged, BTItemS_ItemValueChanged,
    BTItemS_ItemValueOk, BTItemS_ItemValueDownloadedOk, BTItemS_ItemValueWrong
};
// Unscoped enumerators land in the surrounding scope, so the row version and the table version
// below need their different prefixes, tiMSt_ and tMSt_, to exist side by side.
enum TBaseTableItemModificationStates { tiMSt_Insecure, tiMSt_Invalid, tiMSt_Modified, tiMSt_NoIndication };
enum TBaseTableModificationStates { tMSt_Insecure, tMSt_Invalid, tMSt_Modified, tMSt_NoIndication };
enum TTableCheckError {
    tce_NoError, tce_TableIsEmpty, tce_TableItemsIsAllZero, tce_TableFieldsNotMonotonIncrescen,
    tce_TableInputFieldsNotMonotonIncrescen, tce_TableOutputFieldsNotMonotonIncrescen,
    tce_TableInputFieldsNotMonotonDecreasing, tce_TableOutputFieldsNotMonotonDecreasing,
    tce_TableFirstItemIsZero, tce_TableFirstItemIsNotZero, tce_TableIsWrongErrorNotDefined,
    tce_TableIsWrongShowErrorCode
};
enum TBaseTableAutoTableCheckMode { tacMode_CheckOff, tacMode_CheckOnAfterChanged };
#include "core/DuplicatesRule.h"

// Declared ahead because the event types below name the row class, and the row class in turn
// returns a pointer to its table, before either is defined.
class TBaseTableItem;
class TBaseTableItems;

using TTableItemChangedEvent = std::function<void(TObject* Sender, int ItemIndexID)>;
using TBaseTableItemChangedEvent = std::function<void(TObject* Sender, TBaseTableItem* Item)>;
using TBaseTableItemDelEvent = std::function<void(TObject* Sender, TBaseTableItem* DeleteItem)>;
using TBaseTableItemSelectedEvent = std::function<void(TObject* Sender, TBaseTableItem* SelectedItem)>;
using TBaseTableCheckTableIsOkEvent = std::function<void(TObject* Sender, bool& TableIsOk,
    TTableCheckError& TableErrorState, int& TableErrorCode, TBaseTableItem*& FirstWrongItem)>;
using TBaseTableCheckTableIsOkBeforeEvent = TBaseTableCheckTableIsOkEvent;
using TBaseTableHolderProgressEvent = std::function<void(TObject* Sender, int TotalSize, int ProgressPoz)>;
using TBaseTableHolderLoadSavedCompleteEvent = std::function<void(TObject* Sender, int NumberOfItems)>;

class TBaseTableItem : public TBaseItem {
public:
    explicit TBaseTableItem(TMyCollection* collection);

    // Unlike the table's events, which hand over the row itself, this one passes an integer index.
    TTableItemChangedEvent OnChanged;

    TBaseTableItemItemState ItemState() const { return FItemState; }
    int NoIndex() const { return FNoIndex; }
    void SetNoIndex(int value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    const QString& Status() const { return FStatus; }
    void SetStatus(const QString& value);
    bool AutoUnitStrByUnitCodeOn() const { return FAutoUnitByUnitCodeOn; }
    void SetAutoUnitStrByUnitCodeOn(bool value);
    TCustomUnitCodeTableComp* UnitCodeTableComp() const { return FUnitCodeToUnitStrConverter; }
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value);
    TBaseTableItemModificationStates ModificationStates() const;

    virtual void ClearValue();
    virtual void SetItemChanged();
    virtual bool IsItemStateDownloaded() const { return FItemState == BTItemS_ItemValueDownloadedOk; }
    // Stricter than IsItemStateDownloaded: ValueOkValid must hold as well, so a row in the
    // downloaded state whose value fails that test is not reported as downloaded.
    virtual bool GetItemDownloaded() const { return IsItemStateDownloaded() && ValueOkValid(); }
    virtual bool GetValueValidState() const { return FValueValidState; }
    virtual bool GetValueChangedState() const { return FValueChangedState; }
    virtual bool GetValueInsecureState() const { return FValueInsecureState; }
    virtual bool UpdateValueStates();
    // The base row has no value to copy, so this and SetValueOkSaved do nothing and report false.
    // A row type that holds a value overrides them and returns its own result.
    virtual bool SetValueToSaved() { return false; }
    virtual bool SetValueOkSaved() { return false; }
    virtual int GetItemState() const;
    // MoveToState is private, so an override of this method or of its two neighbours has to call
    // the base version to reach it; SetState is the route open to descendants directly.
    virtual void SetItemOk() { MoveToState(BTItemS_ItemValueOk); }
    virtual void SetItemValueWrong() { MoveToState(BTItemS_ItemValueWrong); }
    virtual void SetItemOkDownloaded() { MoveToState(BTItemS_ItemValueDownloadedOk); }

    void DoChanged(bool allItems) override;
    TBaseTableItems* Table() const;

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;
    virtual void DoSelected();
    // This hook and the next are empty rather than pure, so a row type without units need not
    // implement them.
    virtual void DoAutoUnitStrByUnitCodeOnChange(bool /*newValue*/) {}
    virtual void DoUnitCodeTableCompChanged() {}
    void SetState(TBaseTableItemItemState s);

    // Protected, so descendants can write these three flags directly; the public getters merely
    // report them. They start false, which means a new row does not count as valid until something
    // sets FValueValidState.
    bool FValueValidState = false;
    bool FValueChangedState = false;
    bool FValueInsecureState = false;

private:
    void MoveToState(TBaseTableItemItemState target);

    TBaseTableItemItemState FItemState = BTItemS_UnInitialized;
    // A row holds -1 until it is given a number.
    int FNoIndex = -1;
    bool FSelected = false;
    bool FChecked = false;
    QString FStatus;
    bool FAutoUnitByUnitCodeOn = false;
    TCustomUnitCodeTableComp* FUnitCodeToUnitStrConverter = nullptr;
};

// Adds row and transfer-end events to the base link, and inherits its constructors unchanged. The
// two table-check hooks are not among the events added here.
class TBaseTableEventLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TNotifyEvent OnEndDownloadProcess;
    TNotifyEvent OnEndUploadProcess;
    TBaseTableItemChangedEvent OnItemChanged;
    TBaseTableItemChangedEvent OnItemAdd;
    TBaseTableItemDelEvent OnItemDel;
    TBaseTableItemSelectedEvent OnItemSelected;
};

// Each setter goes through Set, so writing the value already held is silent, while a real change
// raises OnChanged once. Changing three options therefore raises it three times.
class TBaseTableAutoTableCheckSettings : public TPersistent {
public:
    TNotifyEvent OnChanged;
    TBaseTableAutoTableCheckMode Mode() const { return FMode; }
    void SetMode(TBaseTableAutoTableCheckMode v) { Set(FMode, v); }
    bool SelectFirstWrongItem() const { return FSelectFirstWrongItem; }
    void SetSelectFirstWrongItem(bool v) { Set(FSelectFirstWrongItem, v); }
    bool EmptyTableIsValid() const { return FEmptyTableIsValid; }
    void SetEmptyTableIsValid(bool v) { Set(FEmptyTableIsValid, v); }
    bool CheckTableSize() const { return FCheckTableSize; }
    void SetCheckTableSize(bool v) { Set(FCheckTableSize, v); }
    bool UsedSavedTableItems() const { return FUsedSavedTableItems; }
    void SetUsedSavedTableItems(bool v) { Set(FUsedSavedTableItems, v); }

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    template <class T>
    void Set(T& f, T v)
    {
        // Stops repeated assignments from raising OnChanged: SetMode(tacMode_CheckOff) on a fresh
        // object returns here, since that is already the mode.
        if (f == v)
            return;
        // Stored before the notification, so that a handler which reads the getter sees the new
        // value.
        f = v;
        CallNotify(OnChanged, this);
    }
    // Automatic checking is off by default. Of the four switches below, just the use of the saved
    // table starts on.
    TBaseTableAutoTableCheckMode FMode = tacMode_CheckOff;
    bool FSelectFirstWrongItem = false;
    bool FEmptyTableIsValid = false;
    bool FCheckTableSize = false;
    bool FUsedSavedTableItems = true;
};

class TBaseTableItems : public TTypedCollection<TBaseTableItem, TMyOwnedCollection> {
public:
    TBaseTableItems(TPersistent* owner, TItemFactory itemClass);
    ~TBaseTableItems() override;

    // Events (links first, then these).
    TBaseTableItemChangedEvent OnItemChanged;
    TBaseTableItemChangedEvent OnItemAdd;
    TBaseTableItemDelEvent OnItemDel;
    TBaseTableItemSelectedEvent OnItemSelected;
    TNotifyEvent OnChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnEndDownloadProcess;
    TNotifyEvent OnEndUploadProcess;
    TNotifyEvent OnEnabledStateChanged;
    // This hook and OnCheckTableAfterSelfCheck share one signature. The result, the error, the
    // code and the first wrong row are all passed by reference, so a handler can replace any of
    // them.
    TBaseTableCheckTableIsOkBeforeEvent OnCheckTableBeforeSelfCheck;
    TBaseTableCheckTableIsOkEvent OnCheckTableAfterSelfCheck;

    TBaseTableItem* Add();
    bool AddFromOtherItem(const TBaseTableItem* aOtherItem);
    bool Delete(int index);
    bool DelItem(int index) { return Delete(index); }
    void DelAllItems();
    void DelAllSelectedItems();
    void DelEmptyItems();
    void ClearAllSelectedItemsValue();
    void ClearAllItemsValue();
    void MoveItemUp(TBaseTableItem* WhichItem, uint16_t StepUp);
    // Finds the row by its number and passes the lookup result on unchecked to the overload above.
    // StepUp is an unsigned 16-bit value, so a negative argument wraps: -1 arrives as 65535.
    // MoveItemDown works the same way.
    void MoveItemUp(int ItemNoIndex, uint16_t StepUp) { MoveItemUp(FoundItem(ItemNoIndex), StepUp); }
    void MoveItemDown(TBaseTableItem* WhichItem, uint16_t StepDown);
    void MoveItemDown(int ItemNoIndex, uint16_t StepDown) { MoveItemDown(FoundItem(ItemNoIndex), StepDown); }
    TBaseTableItem* FoundItem(int ItemNoIndex) const;
    void ReNumbering();
    void SelectAll();
    void DeSelectAll();
    void SelectInvert();
    void CheckedAll();
    void UnCheckedAll();
    void CheckedInvert();
    int GetDownloadedItemNum() const;
    // A second name for the same count; it applies no further test. As it is not virtual, a
    // different rule belongs in the method it calls.
    int GetDownloadedOkItemNum() const { return GetDownloadedItemNum(); }
    int GetCheckedItemNum() const;

    bool TableIsFull() const;
    bool TableIsEmpty() const;
    // Looks at the number of rows and not at their contents, so a table of ten blank rows is not
    // really empty.
    bool TableIsReallyEmpty() const { return Count() == 0; }
    // A minimum of 0 means there is none, so an empty table with the default limit answers false.
    // With a minimum of 3 the answer is true at exactly 3 rows and false at 2 or 4.
    bool TableIsMinimalSize() const { return FTableMinSize > 0 && Count() == FTableMinSize; }

    int TableSize() const { return Count(); }
    void SetTableSize(int value);
    int TableMaxSize() const { return FTableMaxSize; }
    void SetTableMaxSize(int value);
    int TableMinSize() const { return FTableMinSize; }
    void SetTableMinSize(int value);
    int SavedTableSize() const;
    void SetSavedTableSize(int value);

    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    bool Valid() const;
    // The flag alone does not decide: a table without rows reads as unmodified even after
    // SetModified(true). The flag stays stored, and counts again as soon as there is a row.
    bool Modified() const { return Count() > 0 && FModified; }
    void SetModified(bool value) { FModified = value; }
    TDateTime LastChanged() const { return FChangedTimeStamp; }
    TDateTime LastValuesChanged() const { return FValueChangedTimeStamp; }
    int TableCheckErrorCode() const { return FTableCheckErrorCode; }
    TTableCheckError TableCheckError() const { return FTableCheckError; }
    bool DownloadProcessEndOk() const { return FEndDownloadProcessOk; }
    bool UploadProcessEndOk() const { return FEndUploadProcessOk; }
    bool AutoRemoveEmptyItemsBeforeCheck() const { return FAutoRemoveEmptyItemsBeforeCheck; }
    void SetAutoRemoveEmptyItemsBeforeCheck(bool v) { FAutoRemoveEmptyItemsBeforeCheck = v; }
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates v) { FDuplicates = v; }
    bool AutoUnitDimByUnitCode() const { return FAutoUnitByUnitCodeOn; }
    void SetAutoUnitDimByUnitCode(bool value);
    TCustomUnitCodeTableComp* UnitCodeTableComp() const { return FUnitCodeToUnitStrConverter; }
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value);
    // The collection keeps ownership, so callers must not delete the object or use it after the
    // table is gone.
    TBaseTableAutoTableCheckSettings* AutoTableCheckSettings() const { return FAutoTableCheckSettings.get(); }
    TBaseTableModificationStates ModificationStates() const;

    bool TableCheckIsOk(bool SelectFirstWrongItem);
    // The virtual form, which also hands the kind of error back through aTableError. A descendant
    // that overrides it hides the one-argument overload unless it brings that back with a using
    // declaration.
    virtual bool TableCheckIsOk(TTableCheckError& aTableError, bool SelectFirstWrongItem);
    // This table goes in as A and the argument as B, so an override of the two-table version that
    // treats the sides differently can rely on that order.
    bool TablesCompareIsOk(const TBaseTableItems* aBTableItems) const { return TablesCompareIsOk(this, aBTableItems); }
    bool TablesCompareIsOk() const;
    virtual bool TablesCompareIsOk(const TBaseTableItems* aATableItems, const TBaseTableItems* aBTableItems) const;
    virtual bool SetTableAllItemsValueToSaved();
    virtual bool SetTableAllItemsValueOkSaved();
    void SetAndSendEndDownloadProcessEvent(bool aProcessOkEnd);
    void SetAndSendEndUploadProcessEvent(bool aProcessOkEnd);

    void RegisterLink(TBaseTableEventLinks* aTableLink) { FEventLinks.Add(aTableLink); }
    void UnRegisterLink(TBaseTableEventLinks* aTableLink) { FEventLinks.Remove(aTableLink); }
    TBaseTableItems* SavedTableItems() const { return FSavedTableItems; }
    void SetSavedTableItems(TBaseTableItems* value);

    bool Assign(const TPersistent* Source) override;
    void Update(TMyCollectionItem* item) override;
    virtual void ItemSelected(TBaseTableItem* item);
    // Two conditions meet here: the flag for the rows and the outcome of the automatic check. A
    // failed automatic check makes the table invalid even if the row flag is still true.
    virtual bool GetTableItemsValidState() const { return FTableItemsValidState && FTableCheckIsOkATAutoTableChecking; }
    virtual bool GetTableItemsChangedState() const;
    virtual bool GetTableItemsInsecureState() const { return FTableItemsInsecureState; }

protected:
    // Add without the maximum: a table may hold more rows than its maximum
    // (a file's), which its check refuses to send.
    TBaseTableItem* AddEvenWhenFull();
    // Pure, and virtual calls do not reach a descendant while the base is being constructed, so
    // rows can be created only once the descendant's constructor has taken over.
    virtual bool InitNewItem(TBaseTableItem* item) = 0;
    // Pair code of two neighbouring rows (later nil: is the row zero?).
    virtual int CheckItemPair(TBaseTableItem* a, TBaseTableItem* b) = 0;
    virtual bool ItemsAreDifferent(const TBaseTableItem* a, const TBaseTableItem* b) const;
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;
    void ReferenceChanged();

    bool FTableItemsValidState = true;
    bool FTableItemsChangedState = false;
    bool FTableItemsInsecureState = false;

private:
    template <class F>
    void InBracket(F fn)
    {
        // Brackets a bulk change so that BeginUpdate and EndUpdate stay paired around it.
        // EndUpdate is a plain statement after the call, so fn has to return normally.
        BeginUpdate();
        fn();
        EndUpdate();
    }
    void ForEachItem(const std::function<void(TBaseTableItem*)>& fn);
    void SettingsChanged();

    TEventLinkList<TBaseTableEventLinks> FEventLinks;
    // Starts at -1, a value that no row count can equal.
    int FTableMaxSize = -1;
    int FTableMinSize = 0;
    int FSavedTableSize = 0;
    TDateTime FChangedTimeStamp = 0;
    TDateTime FValueChangedTimeStamp = 0;
    bool FEnabled = true;
    bool FModified = false;
    bool FAutoUnitByUnitCodeOn = false;
    bool FAutoRemoveEmptyItemsBeforeCheck = true;
    TDuplicates FDuplicates = dupAccept;
    bool FEndDownloadProcessOk = false;
    bool FEndUploadProcessOk = false;
    // The code and the error kind below describe the same check result, and both start out as no
    // error.
    int FTableCheckErrorCode = 0;
    TTableCheckError FTableCheckError = tce_NoError;
    std::unique_ptr<TBaseTableAutoTableCheckSettings> FAutoTableCheckSettings;
    // Starts true, so that a table whose automatic check has never run is not held invalid by
    // GetTableItemsValidState.
    bool FTableCheckIsOkATAutoTableChecking = true;
    bool FAutoTableCheckingProgress = false;
    TCustomUnitCodeTableComp* FUnitCodeToUnitStrConverter = nullptr;
    TBaseTableItems* FSavedTableItems = nullptr;
    // Owned here, unlike the raw table pointer above. Members are destroyed in reverse order, so a
    // link still held at that point goes before the settings and FEventLinks.
    std::unique_ptr<TBaseTableEventLinks> FSavedTableItemsLink;
    bool FDestroying = false;
};

// The component that owns one table.
class TCustomBaseTableHolder : public TMyComponent {
public:
    explicit TCustomBaseTableHolder(QObject* owner = nullptr);
    ~TCustomBaseTableHolder() override;

    // The holder's own flag, separate from the table's Valid. It starts false and changes through
    // the protected SetValidState, which raises no event.
    bool Valid() const { return FValid; }
    TBaseTableItems* BaseTableItems() const { return FBaseTableItems.get(); }
    // A holder whose table has not been created counts as disabled, so callers may ask at any
    // time.
    virtual bool GetEnabled() const { return FBaseTableItems && FBaseTableItems->Enabled(); }
    virtual void SetEnabled(bool value);
    virtual void RegisterLink(TBaseTableEventLinks* link);
    virtual void UnRegisterLink(TBaseTableEventLinks* link);
    virtual void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value);
    TCustomBaseTableHolder* SavedTableHolder() const { return FSavedTableHolder.data(); }
    void SetSavedTableHolder(TCustomBaseTableHolder* value);
    // Descendants call it after building (the table factory is virtual).
    void CreateTable();

    TNotifyEvent OnLoadStart;
    TBaseTableHolderProgressEvent OnLoadProgressItems;
    TBaseTableHolderLoadSavedCompleteEvent OnLoadComplete;
    TNotifyEvent OnSaveStart;
    TBaseTableHolderProgressEvent OnSaveProgressItems;
    TBaseTableHolderLoadSavedCompleteEvent OnSaveComplete;

protected:
    // Returns a unique_ptr, so the new table's ownership passes to the caller. Being pure virtual,
    // it cannot be used from this class's constructor.
    virtual std::unique_ptr<TBaseTableItems> CreateTableItems() = 0;
    bool AssignTo(TPersistent* dest) const override;
    void SetValidState(bool value) { FValid = value; }
    void DoLoadStart() { CallNotify(OnLoadStart, this); }
    // Calling an empty std::function throws std::bad_function_call, hence the test before each
    // event that carries arguments.
    void DoLoadProgress(int total, int pos) { if (OnLoadProgressItems) OnLoadProgressItems(this, total, pos); }
    void DoLoadComplete(int n) { if (OnLoadComplete) OnLoadComplete(this, n); }
    void DoSaveStart() { CallNotify(OnSaveStart, this); }
    void DoSaveProgress(int total, int pos) { if (OnSaveProgressItems) OnSaveProgressItems(this, total, pos); }
    void DoSaveComplete(int n) { if (OnSaveComplete) OnSaveComplete(this, n); }

private:
    bool FValid = false;
    std::unique_ptr<TBaseTableItems> FBaseTableItems;
    // A QPointer turns null by itself when the other holder is destroyed, so SavedTableHolder then
    // returns null and not a dangling pointer.
    QPointer<TCustomBaseTableHolder> FSavedTableHolder;
    // Destroying this handle does not cut the connection; that takes an explicit
    // QObject::disconnect with it.
    QMetaObject::Connection FSavedHolderGone;
};
