/*
 * Keeps the unit codes of one device type as a list of units, and saves and loads that list as an
 * XML document. A one-device table holds a single table item, which carries the manufacturer and
 * type identifiers plus the unit list, and lookups give a result only when both identifiers match.
 * Files and byte arrays both go through SaveToStream and LoadFromStream by way of a memory buffer.
 * Loading fills temporary objects first and copies them into the live table at the end, so a
 * refused document leaves the table as it was. Additions to a list pass its duplicate rule and its
 * maximum, also while loading or copying.
 */
#include "core/MSpecUnitCodeTable.h"
#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"


#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <sstream>

namespace {

// Root element name shared by saving and loading. LoadFromStream refuses a document whose root is
// named otherwise, so changing it makes files saved earlier unreadable.
const char* const kRootTag = "Manufacturer_Specific_Unit_CODE_Table_Data_Block";

QString AttrText(const pugi::xml_attribute& a)
{
    return QString::fromUtf8(a.value());
}

// Whole decimal number (surrounding blanks allowed).
bool TextToInt64(const QString& text, qint64& value)
{
    // The whole trimmed text has to be a decimal number: " 12 " gives 12, while an empty text,
    // "12.5" and "0x10" fail.
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// A missing attribute fails just as unreadable text does, so callers need no separate check for
// presence.
bool AttrToInt(const pugi::xml_attribute& a, qint64& value)
{
    return a && TextToInt64(AttrText(a), value);
}

// The byte array is built with the explicit length of the stream's string. The encoding is fixed
// to UTF-8 to agree with the declaration that SaveToStream writes.
QByteArray SaveDocument(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// ---- THMSUnitCodeTItem

THMSUnitCodeTItem::THMSUnitCodeTItem(TMyCollection* collection)
    : TBaseItem(collection)
{
}

void THMSUnitCodeTItem::Init()
{
    TBaseItem::Init();
    FUnitCode = 0;
    FUnitStr.clear();
    FUnitLongName.clear();
    FUnitDescription.clear();
    FUnitClassType = hvucType_ManufacturerSpecific;
}

// Accepts 0 to 255. Any other value is ignored without an error and the old code stays, so a
// caller that must know has to read the code back. ReadUnitItem relies on this refusal for codes
// out of range.
void THMSUnitCodeTItem::SetUnitCode(int value)
{
    if (value < 0 || value >= 256 || value == FUnitCode)
        return;
    FUnitCode = static_cast<uint16_t>(value);
    DoChanged(false);
}

// Common path of the three text setters, which pass their own field by reference. An equal value
// returns early, so DoChanged runs only for a real change.
void THMSUnitCodeTItem::SetText(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    DoChanged(false);
}

void THMSUnitCodeTItem::SetUnitStr(const QString& value)
{
    SetText(FUnitStr, value);
}

void THMSUnitCodeTItem::SetLongName(const QString& value)
{
    SetText(FUnitLongName, value);
}

void THMSUnitCodeTItem::SetDescription(const QString& value)
{
    SetText(FUnitDescription, value);
}

// Pushes this unit's values into dest through its setters, so their range and equality checks
// apply there too. A dest of another class is left to the base class.
bool THMSUnitCodeTItem::AssignTo(TPersistent* dest) const
{
    auto* item = dynamic_cast<THMSUnitCodeTItem*>(dest);
    if (!item)
        return TBaseItem::AssignTo(dest);
    item->BeginUpdate();
    item->SetUnitCode(FUnitCode);
    item->SetUnitStr(FUnitStr);
    item->SetLongName(FUnitLongName);
    item->SetDescription(FUnitDescription);
    // The base result is held in a variable because EndUpdate must still run to close the
    // BeginUpdate above, whatever that result is.
    const bool ok = TBaseItem::AssignTo(dest);
    item->EndUpdate();
    return ok;
}

QString THMSUnitCodeTItem::GetDisplayName() const
{
    return QStringLiteral("UCItem_%1").arg(FUnitCode);
}

// ---- THMSUnitCodeTItems

THMSUnitCodeTItems::THMSUnitCodeTItems(TPersistent* owner)
    : TTypedCollection<THMSUnitCodeTItem, TBaseItems>(owner, MakeItemFactory<THMSUnitCodeTItem>())
{
}

// Gate for every addition made in this code. Unless duplicates are accepted, a code already in the
// list is refused, with no difference between the ignore and the error setting. A maximum of 0 or
// less means no limit; with a maximum of 10, the tenth unit is still taken and the eleventh is
// refused.
bool THMSUnitCodeTItems::CanAdd(uint16_t aUnitCode) const
{
    if (FDuplicates != dupAccept && FindItemByUnitCode(aUnitCode))
        return false;
    return FMaxItemsNum <= 0 || Count() < FMaxItemsNum;
}

THMSUnitCodeTItem* THMSUnitCodeTItems::AddNew(uint16_t aUnitCode, const QString& aUnitStr,
                                              const QString& aUnitLongName, const QString& aUnitDescription)
{
    // Checked before Add, so a refusal returns null and leaves no blank unit behind in the list.
    if (!CanAdd(aUnitCode))
        return nullptr;
    THMSUnitCodeTItem* item = Add();
    item->BeginUpdate();
    item->SetUnitCode(aUnitCode);
    item->SetUnitStr(aUnitStr);
    item->SetLongName(aUnitLongName);
    item->SetDescription(aUnitDescription);
    item->EndUpdate();
    return item;
}

THMSUnitCodeTItem* THMSUnitCodeTItems::InsertNew(int index, uint16_t aUnitCode, const QString& aUnitStr,
                                                 const QString& aUnitLongName, const QString& aUnitDescription)
{
    // The unit is appended first and then moved to the index, so the duplicate and maximum rules
    // are those of AddNew. On refusal nothing is moved and the result is null.
    THMSUnitCodeTItem* item = AddNew(aUnitCode, aUnitStr, aUnitLongName, aUnitDescription);
    if (item)
        item->SetIndex(index);
    return item;
}

// Copies a unit from elsewhere into a new one of this list; the other unit is not taken over.
// LoadItemsInto depends on this, since it passes a local object that is gone after each pass.
bool THMSUnitCodeTItems::AddFromOtherItem(const TBaseItem* aOtherItem)
{
    const auto* other = dynamic_cast<const THMSUnitCodeTItem*>(aOtherItem);
    if (!other || !CanAdd(other->UnitCode()))
        return false;
    return Add()->Assign(other);
}

THMSUnitCodeTItem* THMSUnitCodeTItems::FindItemByUnitCode(uint16_t aUnitCode) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->UnitCode() == aUnitCode)
            return GetItem(i);
    return nullptr;
}

// Searches 240 to 249 upwards and returns the first code not in the list: with 240 and 241 taken
// it gives 242. When all ten are taken the result is 0, which callers must treat as "none free"
// and not as a code to use.
uint16_t THMSUnitCodeTItems::GetNextFreeUnitCode() const
{
    for (uint16_t code = 240; code <= 249; ++code)
        if (!FindItemByUnitCode(code))
            return code;
    return 0;
}

bool THMSUnitCodeTItems::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const THMSUnitCodeTItems*>(source);
    if (!src)
        return TBaseItems::Assign(source);
    // Without this test, assigning a list to itself would clear the source before it is copied.
    if (src == this)
        return true;
    BeginUpdate();
    Clear();
    // The rules are taken over before the units, because AddFromOtherItem checks each copy against
    // them. Under this list's old rules, a smaller maximum could turn away units that the source
    // holds.
    FMaxItemsNum = src->FMaxItemsNum;
    FDuplicates = src->FDuplicates;
    for (int i = 0; i < src->Count(); ++i)
        AddFromOtherItem(src->GetItem(i));
    EndUpdate();
    return true;
}

// Writes the list's rules and count as attributes, then one "Item" per unit. LoadItemsInto
// requires all three attributes, so leaving one out here would make the document unloadable.
bool THMSUnitCodeTItems::GetValuesInXmlNode(pugi::xml_node aXmlRootItem) const
{
    if (!aXmlRootItem)
        return false;
    aXmlRootItem.append_attribute("MaxItemsNum") = FMaxItemsNum;
    aXmlRootItem.append_attribute("Duplicates") = static_cast<int>(FDuplicates);
    aXmlRootItem.append_attribute("Record_Number") = Count();
    for (int i = 0; i < Count(); ++i) {
        const THMSUnitCodeTItem* unit = GetItem(i);
        pugi::xml_node node = aXmlRootItem.append_child("Item");
        node.append_attribute("ID") = i;
        node.append_attribute("UnitCode") = unit->UnitCode();
        // The temporary UTF-8 bytes live until the end of the statement, which is enough because
        // pugixml copies the text into the document.
        node.append_attribute("UnitCodeStr") = unit->UnitStr().toUtf8().constData();
        node.append_attribute("UnitLongName") = unit->LongName().toUtf8().constData();
        node.append_attribute("UnitDescriptor") = unit->Description().toUtf8().constData();
        node.append_attribute("UnitClassType") = static_cast<int>(unit->UnitClassType());
    }
    return true;
}

namespace {

// One "Item" element into a free-standing unit; false when it is not a readable item.
bool ReadUnitItem(pugi::xml_node node, THMSUnitCodeTItem& unit)
{
    if (node.type() != pugi::node_element || std::string_view(node.name()) != "Item")
        return false;
    // The ID must be present and numeric or the item is refused, but its value is not used: units
    // keep the order of the elements.
    qint64 id = 0;
    if (!AttrToInt(node.attribute("ID"), id))
        return false;
    unit.BeginUpdate();
    qint64 code = 0;
    // The clamp comes before the narrowing to int, so that a huge number cannot wrap into a valid
    // code. For example 4294967301 would become 5 as a 32-bit int; clamped it is 256, which
    // SetUnitCode refuses, and the unit keeps its initial code.
    if (AttrToInt(node.attribute("UnitCode"), code))
        unit.SetUnitCode(static_cast<int>(std::clamp<qint64>(code, -1, 256)));
    unit.SetUnitStr(AttrText(node.attribute("UnitCodeStr")));
    if (pugi::xml_attribute a = node.attribute("UnitLongName"))
        unit.SetLongName(AttrText(a));
    unit.SetDescription(AttrText(node.attribute("UnitDescriptor")));
    unit.EndUpdate();
    return true;
}

} // namespace

// Reads into target and returns false at the first problem, with target possibly half filled. It
// must therefore be given a scratch list, as LoadValuesFromXmlNode does.
bool THMSUnitCodeTItems::LoadItemsInto(pugi::xml_node aXmlRootItem, THMSUnitCodeTItems& target) const
{
    qint64 maxItems = 0, duplicates = 0, recordNumber = 0;
    if (!aXmlRootItem || !AttrToInt(aXmlRootItem.attribute("MaxItemsNum"), maxItems)
        || !AttrToInt(aXmlRootItem.attribute("Duplicates"), duplicates)
        || !AttrToInt(aXmlRootItem.attribute("Record_Number"), recordNumber))
        return false;
    // The range check has to precede the casts below: duplicates becomes an enum value and
    // maxItems an int. Negative maximums pass, since CanAdd reads them as no limit.
    if (duplicates < dupIgnore || duplicates > dupError || maxItems < INT_MIN || maxItems > INT_MAX)
        return false;
    // Set before the loop so that the document's units are tested against the document's own
    // rules.
    target.SetMaxItemsNum(static_cast<int>(maxItems));
    target.SetDuplicates(static_cast<TDuplicates>(duplicates));
    qint64 added = 0;
    for (pugi::xml_node child : aXmlRootItem.children()) {
        // A fresh unit for each element keeps values of the previous one from showing through
        // where an attribute is missing or refused.
        THMSUnitCodeTItem unit(nullptr);
        if (!ReadUnitItem(child, unit))
            return false;
        // An item the list refuses (a repeated code, over the maximum) is no partial load.
        if (!target.AddFromOtherItem(&unit))
            return false;
        ++added;
    }
    // The announced count must agree with the elements found: a Record_Number of 3 with two items
    // is refused, which catches a document that lost some.
    return added == recordNumber;
}

// The temporary list takes the risk of a failed read. This list is cleared, inside Assign, only
// once the whole element has been read.
bool THMSUnitCodeTItems::LoadValuesFromXmlNode(pugi::xml_node aXmlRootItem)
{
    THMSUnitCodeTItems temp(nullptr);
    if (!LoadItemsInto(aXmlRootItem, temp))
        return false;
    return Assign(&temp);
}

bool THMSUnitCodeTItems::GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn,
                                                  QChar aCaptionValueSeparator, bool aClearItemsBeforeFill) const
{
    if (!aStrings)
        return false;
    if (aClearItemsBeforeFill)
        aStrings->clear();
    for (int i = 0; i < Count(); ++i)
        aStrings->append(
            UnitCodeListLine(GetItem(i)->UnitStr(), GetItem(i)->UnitCode(), aCaptionValueModeOn, aCaptionValueSeparator));
    // Tells whether the target list holds any line at the end. Without clearing, lines that were
    // there before count as well.
    return !aStrings->isEmpty();
}

// ---- THMSUnitCodeTableItem

THMSUnitCodeTableItem::THMSUnitCodeTableItem(TMyCollection* collection)
    : TBaseItem(collection)
    , FDevUnitCodeTableItems(std::make_unique<THMSUnitCodeTItems>(this))
{
}

void THMSUnitCodeTableItem::Init()
{
    TBaseItem::Init();
    FDevManufactoryID = 0;
    FDevTypeID = 0;
}

void THMSUnitCodeTableItem::SetDevManufactoryID(uint16_t value)
{
    if (value == FDevManufactoryID)
        return;
    FDevManufactoryID = value;
    DoChanged(false);
}

void THMSUnitCodeTableItem::SetDevTypeID(uint16_t value)
{
    if (value == FDevTypeID)
        return;
    FDevTypeID = value;
    DoChanged(false);
}

// Copies both identifiers, the unit list and the caption into dest. As with the single unit, a
// dest of another class goes to the base class, and EndUpdate runs before the base result is
// returned.
bool THMSUnitCodeTableItem::AssignTo(TPersistent* dest) const
{
    auto* item = dynamic_cast<THMSUnitCodeTableItem*>(dest);
    if (!item)
        return TBaseItem::AssignTo(dest);
    item->BeginUpdate();
    item->SetDevManufactoryID(FDevManufactoryID);
    item->SetDevTypeID(FDevTypeID);
    item->SetTableItems(FDevUnitCodeTableItems.get());
    item->SetCaption(FCaption);
    const bool ok = TBaseItem::AssignTo(dest);
    item->EndUpdate();
    return ok;
}

QString THMSUnitCodeTableItem::GetDisplayName() const
{
    if (!FCaption.isEmpty())
        return QStringLiteral("UCTableItem_%1 (DMID: %2, DTID: %3)").arg(FCaption).arg(FDevManufactoryID).arg(FDevTypeID);
    return QStringLiteral("UCTableItem_MID: %1, TID: %2").arg(FDevManufactoryID).arg(FDevTypeID);
}

// ---- THMSBaseUnitCodeTable

int THMSBaseUnitCodeTable::SaveToFile(const QString& aFileNameWithPath, bool aIfFileExitOwerWrite, QString* why)
{
    if (aFileNameWithPath.isEmpty() || (QFile::exists(aFileNameWithPath) && !aIfFileExitOwerWrite))
        return 0;
    // The document is built in memory first, so the target file is not touched when building it
    // fails. SaveToStream is the derived table's, and its nonzero result is passed on once the
    // file has been written.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int result = SaveToStream(&buffer);
    if (result == 0 || !SaveFileSafely(aFileNameWithPath, buffer.data(), why))
        return 0;
    return result;
}

int THMSBaseUnitCodeTable::LoadFromFile(const QString& aFileNameWithPath)
{
    FLastFileReadError.clear();
    // A named pipe or a device is refused without being waited on.
    QByteArray bytes;
    if (ReadFileWhole(aFileNameWithPath, kMaxFileBytes, bytes, &FLastFileReadError) != TFileReadRefusal::None)
        return 0;
    // The buffer works directly on the local byte array, which has to stay alive until
    // LoadFromStream returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromStream(&buffer);
}

// ---- THMSUnitCodeTableOneDevice

THMSUnitCodeTableOneDevice::THMSUnitCodeTableOneDevice(QObject* owner)
    : THMSBaseUnitCodeTable(owner)
    , FHMSUnitCodeTable(std::make_unique<THMSUnitCodeTableItem>())
{
}

THMSUnitCodeTableOneDevice::~THMSUnitCodeTableOneDevice() = default;

// Both identifiers must agree. The overloads that take no identifiers pass the table's own, so for
// them this test holds and only the unit code decides.
bool THMSUnitCodeTableOneDevice::IdentifiersMatch(uint16_t aDevManufactoryID, uint16_t aDevTypeID) const
{
    return aDevManufactoryID == FHMSUnitCodeTable->DevManufactoryID() && aDevTypeID == FHMSUnitCodeTable->DevTypeID();
}

THMSUnitCodeTItem* THMSUnitCodeTableOneDevice::FindItemByUnitCode(uint16_t aUnitCode) const
{
    return FindItemByUnitCode(aUnitCode, FHMSUnitCodeTable->DevManufactoryID(), FHMSUnitCodeTable->DevTypeID());
}

THMSUnitCodeTItem* THMSUnitCodeTableOneDevice::FindItemByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID,
                                                                  uint16_t aDevTypeID) const
{
    if (!IdentifiersMatch(aDevManufactoryID, aDevTypeID))
        return nullptr;
    return FHMSUnitCodeTable->TableItems()->FindItemByUnitCode(aUnitCode);
}

bool THMSUnitCodeTableOneDevice::GetUnitStrByUnitCode(uint16_t aUnitCode, QString& aUnitStr) const
{
    return GetUnitStrByUnitCode(aUnitCode, FHMSUnitCodeTable->DevManufactoryID(), FHMSUnitCodeTable->DevTypeID(),
                                aUnitStr);
}

// Leaves aUnitStr unchanged when the identifiers or the code do not match, so a caller can preset
// a fallback text.
bool THMSUnitCodeTableOneDevice::GetUnitStrByUnitCode(uint16_t aUnitCode, uint16_t aDevManufactoryID,
                                                      uint16_t aDevTypeID, QString& aUnitStr) const
{
    const THMSUnitCodeTItem* item = FindItemByUnitCode(aUnitCode, aDevManufactoryID, aDevTypeID);
    if (!item)
        return false;
    aUnitStr = item->UnitStr();
    return true;
}

bool THMSUnitCodeTableOneDevice::GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn,
                                                          QChar aCaptionValueSeparator, bool aClearItemsBeforeFill,
                                                          uint16_t aDevManufactoryID, uint16_t aDevTypeID) const
{
    if (!aStrings || !IdentifiersMatch(aDevManufactoryID, aDevTypeID))
        return false;
    return FHMSUnitCodeTable->TableItems()->GetAndFillUnitCodeListTo(aStrings, aCaptionValueModeOn,
                                                                     aCaptionValueSeparator, aClearItemsBeforeFill);
}

bool THMSUnitCodeTableOneDevice::GetAndFillUnitCodeListTo(QStringList* aStrings, bool aCaptionValueModeOn,
                                                          QChar aCaptionValueSeparator,
                                                          bool aClearItemsBeforeFill) const
{
    return GetAndFillUnitCodeListTo(aStrings, aCaptionValueModeOn, aCaptionValueSeparator, aClearItemsBeforeFill,
                                    FHMSUnitCodeTable->DevManufactoryID(), FHMSUnitCodeTable->DevTypeID());
}

bool THMSUnitCodeTableOneDevice::GetAndFillUnitCodeListTo(QStringList* aStrings) const
{
    // The short form writes caption and value joined by "=" and appends to whatever the list
    // already holds.
    return GetAndFillUnitCodeListTo(aStrings, true, QLatin1Char('='), false);
}

bool THMSUnitCodeTableOneDevice::Assign(const TPersistent* source)
{
    // Only the contents are assigned; the table item object stays the same, so pointers to it
    // remain valid.
    if (const auto* src = dynamic_cast<const THMSUnitCodeTableOneDevice*>(source))
        return FHMSUnitCodeTable->Assign(src->FHMSUnitCodeTable.get());
    return THMSBaseUnitCodeTable::Assign(source);
}

// Returns 1 on success and 0 on failure, not the number of units, and hands the same value to
// OnSaveComplete. The start and complete events also fire when the stream turns out to be
// unusable.
int THMSUnitCodeTableOneDevice::SaveToStream(QIODevice* aStream)
{
    CallNotify(OnSaveStart, this);
    pugi::xml_document doc;
    // With its own declaration node in the document, pugixml does not add a default one when
    // saving.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(kRootTag);
    pugi::xml_node header = root.append_child("Header");
    header.append_child("ModuleVersion").text() = "1.0.0";
    pugi::xml_node creation = header.append_child("Creation");
    const QDateTime now = QDateTime::currentDateTime();
    creation.append_attribute("Date") = now.toString(QStringLiteral("yyyy.MM.dd")).toUtf8().constData();
    creation.append_attribute("Time") = now.toString(QStringLiteral("h:mm:ss")).toUtf8().constData();
    pugi::xml_node data = root.append_child("UnitCodeTableData");
    data.append_child("DevManufactoryID").text() = FHMSUnitCodeTable->DevManufactoryID();
    data.append_child("DevTypeID").text() = FHMSUnitCodeTable->DevTypeID();
    data.append_child("Caption").text() = FHMSUnitCodeTable->Caption().toUtf8().constData();
    THMSUnitCodeTItems* items = FHMSUnitCodeTable->TableItems();
    int result = items->GetValuesInXmlNode(data.append_child("TItems")) ? 1 : 0;
    if (OnSaveProgressItems)
        OnSaveProgressItems(this, items->Count(), result);
    const QByteArray bytes = SaveDocument(doc);
    if (!aStream || !aStream->isWritable())
        result = 0;
    else {
        // Old content is dropped first; otherwise 500 new bytes over an 800-byte file would leave
        // 300 stale bytes after the root element. QSaveFile is also a QFileDevice but is exempt,
        // as it writes to a new temporary file.
        if (auto* buffer = qobject_cast<QBuffer*>(aStream))
            buffer->buffer().clear();
        else if (auto* file = qobject_cast<QFileDevice*>(aStream); file && !qobject_cast<QSaveFile*>(aStream))
            file->resize(0);
        if (!aStream->isSequential())
            aStream->seek(0);
        // A short write counts as failure too, not only an error result of -1.
        if (aStream->write(bytes) != bytes.size())
            result = 0;
    }
    if (OnSaveComplete)
        OnSaveComplete(this, result);
    return result;
}

// Returns the number of units loaded, or 0 when the document is refused. A valid document with no
// units also gives 0, though it does replace the table.
int THMSUnitCodeTableOneDevice::LoadFromStream(QIODevice* aStream)
{
    CallNotify(OnLoadStart, this);
    int loaded = 0;
    // Every way out goes through this helper, so each OnLoadStart is followed by exactly one
    // OnLoadComplete. A new early return must use it as well.
    auto finish = [&](int count) {
        if (OnLoadComplete)
            OnLoadComplete(this, count);
        return count;
    };
    if (!aStream || !aStream->isReadable())
        return finish(0);
    // Reads from the beginning wherever the position stands; a sequential device cannot seek and
    // is read from where it is.
    if (!aStream->isSequential())
        aStream->seek(0);
    const QByteArray bytes = aStream->readAll();
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))
        return finish(0);
    pugi::xml_node root = doc.child(kRootTag);
    // The header has to exist, but its version and creation time are not looked at.
    if (!root || !root.child("Header"))
        return finish(0);
    pugi::xml_node data = root.child("UnitCodeTableData");
    qint64 manufacturer = 0, devType = 0, recordNumber = 0;
    // A missing element gives an empty text, which fails as a number. The limits 0 to 65535 make
    // the later casts to uint16_t lossless.
    if (!data || !TextToInt64(QString::fromUtf8(data.child_value("DevManufactoryID")), manufacturer)
        || !TextToInt64(QString::fromUtf8(data.child_value("DevTypeID")), devType) || manufacturer < 0
        || manufacturer > 0xFFFF || devType < 0 || devType > 0xFFFF)
        return finish(0);
    pugi::xml_node itemsNode = data.child("TItems");
    // A missing "Record_Number" is a damaged document: keep the table.
    if (!itemsNode || !AttrToInt(itemsNode.attribute("Record_Number"), recordNumber))
        return finish(0);
    // Clamped only because the progress event takes an int: 5000000000 is reported as 2147483647.
    // The comparison further down uses the unclamped number.
    const int record = static_cast<int>(std::clamp<qint64>(recordNumber, INT_MIN, INT_MAX));
    if (OnLoadProgressItems)
        OnLoadProgressItems(this, record, 0);
    THMSUnitCodeTableItem temp;
    // All or nothing: an item that cannot be read refuses the document even when
    // the count it announces (0) happens to match what was taken.
    const bool itemsOk = temp.TableItems()->LoadValuesFromXmlNode(itemsNode);
    if (itemsOk)
        loaded = temp.TableItems()->Count();
    // Sent for a failed read too, then with 0 units, so a progress display gets its closing call
    // either way.
    if (OnLoadProgressItems)
        OnLoadProgressItems(this, record, loaded);
    if (!itemsOk || loaded != recordNumber)
        return finish(0);
    temp.SetDevManufactoryID(static_cast<uint16_t>(manufacturer));
    temp.SetDevTypeID(static_cast<uint16_t>(devType));
    temp.SetCaption(QString::fromUtf8(data.child_value("Caption")));
    // The one place where the live table changes, after every check has passed. An early return
    // added above keeps the old table intact.
    FHMSUnitCodeTable->Assign(&temp);
    return finish(loaded);
}

// Runs a full save into memory, so the save events fire here as well, and the creation time makes
// two calls differ even for an unchanged table.
QByteArray THMSUnitCodeTableOneDevice::UnitCodeTableData()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SaveToStream(&buffer);
    return buffer.data();
}

int THMSUnitCodeTableOneDevice::SetUnitCodeTableData(const QByteArray& aData)
{
    // QBuffer needs a pointer to a non-const array, hence the local copy; it must outlive the
    // buffer.
    QByteArray copy = aData;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromStream(&buffer);
}
