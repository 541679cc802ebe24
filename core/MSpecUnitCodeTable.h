/*
 * Models the unit codes a maker defines for one device type and stores them as XML. A unit item
 * holds one code with its texts, a collection holds the units under a size limit and a duplicates
 * rule, and a table item ties one such collection to a manufacturer ID and a device type ID. On
 * top of that, an abstract component offers lookup, list filling and storage, and a concrete one
 * answers these from a single table it owns. Changes in the collection reach listeners through its
 * DoChanged, which calls OnChanged.
 */
#pragma once
// Manufacturer-specific unit codes (240-249) of one device type and their XML
// document ("Manufacturer_Specific_Unit_CODE_Table_Data_Block"); the maker's
// tables are the model layer's (devices/ZorUnitCodeTable).
#include "core/BaseItem.h"
#include "core/HARTUnitCodeTable.h"

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "core/DuplicatesRule.h"

class THMSUnitCodeTItem : public TBaseItem {
public:
    // MakeItemFactory builds items with just this one-argument form, so keep it callable with the
    // collection alone.
    explicit THMSUnitCodeTItem(TMyCollection* collection);

    uint16_t UnitCode() const { return FUnitCode; }
    // Codes of 256 and above are ignored.
    void SetUnitCode(int value);
    QString UnitStr() const { return FUnitStr; }
    void SetUnitStr(const QString& value);
    QString LongName() const { return FUnitLongName; }
    void SetLongName(const QString& value);
    QString Description() const { return FUnitDescription; }
    void SetDescription(const QString& value);
    // No setter goes with it: the class starts as manufacturer-specific and callers can't change
    // it.
    THARTValueUnitClassType UnitClassType() const { return FUnitClassType; }

protected:
    void Init() override;
    // Under TPersistent::Assign this runs on the source, with the receiving object as dest, so the
    // copying is done from the source's side.
    bool AssignTo(TPersistent* dest) const override;
    // Supplies the text of the public DisplayName(); the collection item's own version gives an
    // empty string.
    QString GetDisplayName() const override;

private:
    // Takes the field by reference, so one routine can serve the three text fields.
    void SetText(QString& field, const QString& value);

    // 0 lies outside 240-249, so a fresh unit occupies none of those codes. The setter takes an
    // int so that a value can be tested before it is narrowed: 65776 cut to 16 bits would turn
    // into 240.
    uint16_t FUnitCode = 0;
    QString FUnitStr;
    QString FUnitLongName;
    QString FUnitDescription;
    THARTValueUnitClassType FUnitClassType = hvucType_ManufacturerSpecific;
};

// The typed accessors cast with static_cast and no check, so the item factory must create
// THMSUnitCodeTItem objects and nothing else.
class THMSUnitCodeTItems : public TTypedCollection<THMSUnitCodeTItem, TBaseItems> {
public:
    explicit THMSUnitCodeTItems(TPersistent* owner);

    int MaxItemsNum() const { return FMaxItemsNum; }
    // Stores the limit only: setting it below the present count removes no unit.
    void SetMaxItemsNum(int value) { FMaxItemsNum = value; }
    TDuplicates Duplicates() const { return FDuplicates; }
    // Stores the rule only; units already in the list are not tested again.
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    TNotifyEvent OnChanged;

    // nil when the code is a refused duplicate or the list is full.
    THMSUnitCodeTItem* AddNew(uint16_t aUnitCode, const QString& aUnitStr, const QString& aUnitLongName,
                              const QString& aUnitDescription);
    THMSUnitCodeTItem* InsertNew(int index, uint16_t aUnitCode, const QString& aUnitStr,
                                 const QString& aUnitLongName, const QString& aUnitDescription);
    bool AddFromOtherItem(const TBaseItem* aOtherItem);
    // The collection keeps ownership, so the pointer goes stale once the unit is deleted or the
    // list is cleared.
    THMSUnitCodeTItem* FindItemByUnitCode(uint16_t aUnitCode) const;
    // Lowest of 240-249 no unit holds, 0 when all are taken.
    uint16_t GetNextFreeUnitCode() const;

    bool Assign(const TPersistent* source) override;

    // An xml_node is a handle, not a copy of the tree: passed by value it still reaches the
    // caller's document, which must stay alive during the call.
    bool GetValuesInXmlNode(pugi::xml_node aXmlRootItem) const;
    // All or nothing: on failure the list is left as it was.
    bool LoadValuesFromXmlNode(pugi::xml_node aXmlRootItem);
    bool GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn, QChar aCaptionValueSeparator,
                                  bool aClearItemsBeforeFill) const;

protected:
    // TMyCollection::Update calls this on each change, even inside an open bracket, so a handler
    // should be cheap and expect a half-filled list.
    void DoChanged() override { CallNotify(OnChanged, this); }

private:
    bool CanAdd(uint16_t aUnitCode) const;
    // Const with a separate target, so units can be read into another list while this one stays
    // untouched until the whole document has proved readable.
    bool LoadItemsInto(pugi::xml_node aXmlRootItem, THMSUnitCodeTItems& target) const;

    // One place for each code from 240 to 249: 249 - 240 + 1 = 10.
    int FMaxItemsNum = 10;
    TDuplicates FDuplicates = dupIgnore;
};

// The table of one device type.
class THMSUnitCodeTableItem : public TBaseItem {
public:
    // Without a collection the table stands alone, as in THMSUnitCodeTableOneDevice; Index() is
    // then -1 and Changed() has nobody to tell.
    explicit THMSUnitCodeTableItem(TMyCollection* collection = nullptr);

    uint16_t DevManufactoryID() const { return FDevManufactoryID; }
    void SetDevManufactoryID(uint16_t value);
    uint16_t DevTypeID() const { return FDevTypeID; }
    void SetDevTypeID(uint16_t value);
    THMSUnitCodeTItems* TableItems() const { return FDevUnitCodeTableItems.get(); }
    // Copies into the existing list instead of replacing it, so a pointer from TableItems() stays
    // valid, while pointers to single units may not.
    void SetTableItems(const THMSUnitCodeTItems* value) { FDevUnitCodeTableItems->Assign(value); }
    QString Caption() const { return FCaption; }
    // A plain store: no change notice follows.
    void SetCaption(const QString& value) { FCaption = value; }

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;

private:
    uint16_t FDevManufactoryID = 0;
    uint16_t FDevTypeID = 0;
    // SetTableItems dereferences this without a test, so it must be filled before the item is
    // used.
    std::unique_ptr<THMSUnitCodeTItems> FDevUnitCodeTableItems;
    QString FCaption;
};

using THMSUnitCodeTableProgressEvent = std::function<void(TObject* sender, int TotalSize, int ProgressPoz)>;
using THMSUnitCodeTableLoadSavedCompleteEvent = std::function<void(TObject* sender, int NumberOfItems)>;

// The stream methods are left to descendants; the file methods are not virtual and keep the last
// read error here, so a new kind of table supplies only its stream format.
class THMSBaseUnitCodeTable : public TMyComponent {
public:
    using TMyComponent::TMyComponent;

    TNotifyEvent OnLoadStart;
    TNotifyEvent OnSaveStart;
    // CallNotify accepts only the sender-only handler. These wider ones need their own test for
    // empty, since calling an empty std::function throws.
    THMSUnitCodeTableProgressEvent OnLoadProgressItems;
    THMSUnitCodeTableProgressEvent OnSaveProgressItems;
    THMSUnitCodeTableLoadSavedCompleteEvent OnLoadComplete;
    THMSUnitCodeTableLoadSavedCompleteEvent OnSaveComplete;

    // A descendant that overrides only one of the overloads hides the others from calls made
    // through its own type.
    virtual THMSUnitCodeTItem* FindItemByUnitCode(uint16_t aUnitCode) const = 0;
    virtual THMSUnitCodeTItem* FindItemByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID,
                                                  uint16_t aDevTypeID) const = 0;
    virtual bool GetUnitStrByUnitCode(uint16_t aUnitCode, QString& aUnitStr) const = 0;
    virtual bool GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID, uint16_t aDevTypeID,
                                      QString& aUnitStr) const = 0;
    // 1 when the table was written, else 0.
    virtual int SaveToStream(QIODevice* aStream) = 0;
    // Number of units loaded, 0 on any failure (the table keeps its contents).
    virtual int LoadFromStream(QIODevice* aStream) = 0;
    virtual bool GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn,
                                          QChar aCaptionValueSeparator, bool aClearItemsBeforeFill,
                                          uint16_t aDevManufactoryID, uint16_t aDevTypeID) const = 0;
    virtual bool GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn,
                                          QChar aCaptionValueSeparator, bool aClearItemsBeforeFill) const = 0;
    virtual bool GetAndFillUnitCodeListTo(QStringList* aStrings) const = 0;

    // Saved through a temporary file, so a failed save never damages an existing
    // file; why: a failed write's file and reason.
    int SaveToFile(const QString& aFileNameWithPath, bool aIfFileExitOwerWrite, QString* why = nullptr);
    int LoadFromFile(const QString& aFileNameWithPath);
    // Why the last LoadFromFile could not read its file (naming it and the
    // reason); empty when the file was read.
    const QString& LastFileReadError() const { return FLastFileReadError; }
    // A unit table file holds some kilobytes: a larger one is refused.
    static constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;

private:
    QString FLastFileReadError;
};

class THMSUnitCodeTableOneDevice : public THMSBaseUnitCodeTable {
public:
    // An owner frees this component as its QObject parent; without one the creator must delete it.
    explicit THMSUnitCodeTableOneDevice(QObject* owner = nullptr);
    ~THMSUnitCodeTableOneDevice() override;

    THMSUnitCodeTableItem* UnitCodeTable() const { return FHMSUnitCodeTable.get(); }
    // Copies into the table already owned and drops the result of Assign; call Assign on
    // UnitCodeTable() where a failure matters.
    void SetUnitCodeTable(const THMSUnitCodeTableItem* value) { FHMSUnitCodeTable->Assign(value); }

    THMSUnitCodeTItem* FindItemByUnitCode(uint16_t aUnitCode) const override;
    THMSUnitCodeTItem* FindItemByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID,
                                          uint16_t aDevTypeID) const override;
    bool GetUnitStrByUnitCode(uint16_t aUnitCode, QString& aUnitStr) const override;
    bool GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID, uint16_t aDevTypeID,
                              QString& aUnitStr) const override;
    int SaveToStream(QIODevice* aStream) override;
    int LoadFromStream(QIODevice* aStream) override;
    bool GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn, QChar aCaptionValueSeparator,
                                  bool aClearItemsBeforeFill, uint16_t aDevManufactoryID,
                                  uint16_t aDevTypeID) const override;
    bool GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn, QChar aCaptionValueSeparator,
                                  bool aClearItemsBeforeFill) const override;
    bool GetAndFillUnitCodeListTo(QStringList* aStrings) const override;

    bool Assign(const TPersistent* source) override;

    // The stored "UnitCodeTableData" of a window: the document as bytes.
    QByteArray UnitCodeTableData();
    int SetUnitCodeTableData(const QByteArray& aData);

private:
    bool IdentifiersMatch(uint16_t aDevManufactoryID, uint16_t aDevTypeID) const;

    // UnitCodeTable() hands out this raw pointer and the setter dereferences it, so it must exist
    // for the component's whole life.
    std::unique_ptr<THMSUnitCodeTableItem> FHMSUnitCodeTable;
};
