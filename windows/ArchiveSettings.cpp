/*
 * Holds the archive settings: the separator checks for CSV files, the list of mapped fields and
 * the choice of the file path. An item's setter calls Changed(), which runs the hook installed by
 * AddItem, and the mapping passes the news on to its registered links. Additions and deletions are
 * announced the same way, so views can follow the mapping without polling it. Listeners run inside
 * the changing call, before it returns.
 */
#include "windows/ArchiveSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString TrArchiveSettings(const char* text)
{
    return QCoreApplication::translate("TArchiveSettings", text);
}
} // namespace

TCSV_FileSettings::TCSV_FileSettings(QObject* owner)
    : TMyLocalSettingsInfo(owner)
{
    SetLocalSettingsMode(LSMode_Manual);
}

// Runs from the cheapest test to the fullest and stops at the first failure. The reason goes to
// why, which may be null and is left untouched on success.
bool TCSV_FileSettings::CheckSeparatorsAreConsistent(const QString& dateFormat, const QString& timeFormat,
                                                     QChar decimal, QChar list, QChar dateSeparator,
                                                     QChar timeSeparator, QString* why)
{
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (decimal == list)
        return refuse(TrArchiveSettings("The decimal separator and the list separator must differ!"));
    if (dateFormat.contains(list) || timeFormat.contains(list))
        return refuse(TrArchiveSettings("The list separator must not appear in the date or the time format!"));
    TFormatSettings fs;
    fs.DecimalSeparator = decimal;
    fs.DateSeparator = dateSeparator;
    fs.TimeSeparator = timeSeparator;
    // Separator placeholders of the formats become the record's own separators.
    const QString stamp = FormatDateTime(dateFormat + QLatin1Char(' ') + timeFormat,
                                         EncodeDateTime(2024, 12, 31, 23, 59, 58), fs);
    // The format text alone does not show the real separators. With the date format yyyy/mm/dd and
    // ';' as both date and list separator, the earlier test finds no ';', but the sample reads
    // 2024;12;31 and is refused here.
    if (stamp.contains(list))
        return refuse(TrArchiveSettings("The list separator must differ from the date and the time separator!"));
    return true;
}

bool TCSV_FileSettings::SeparatorsAreConsistent(QString* why) const
{
    return CheckSeparatorsAreConsistent(DateFormat(), TimeFormat(), DecimalSeparator(), ListItemSeparator(),
                                        DateSeparator(), TimeSeparator(), why);
}

void TMappingDataFieldsItem::Changed()
{
    if (FOnChanged)
        FOnChanged(this, FIndex);
}

void TMappingDataFieldsItem::SetFieldName(const QString& value)
{
    if (FFieldName == value)
        return;
    FFieldName = value;
    Changed();
}

void TMappingDataFieldsItem::SetFieldValue(const QString& value)
{
    if (FFieldValue == value)
        return;
    FFieldValue = value;
    Changed();
}

void TMappingDataFieldsItem::SetMeasureUnit(const QString& value)
{
    if (FFieldMUnit == value)
        return;
    FFieldMUnit = value;
    Changed();
}

void TMappingDataFieldsItem::SetActive(bool value)
{
    // An unchanged value stays silent. This also stops a view that writes back what it was just
    // told from starting another round.
    if (FFieldActive == value)
        return;
    FFieldActive = value;
    Changed();
}

void TMappingDataFieldsItem::SetSeriesName(const QString& value)
{
    if (FSeriesName == value)
        return;
    FSeriesName = value;
    Changed();
}

TMappingDataFieldsItem* TDataFieldsMapping::AddItem()
{
    FItems.push_back(std::make_unique<TMappingDataFieldsItem>());
    TMappingDataFieldsItem* item = FItems.back().get();
    // Taken after the push, so the first item gets 1, while GetItem and DelItem count from 0.
    item->FIndex = Count();
    // The hook is set before the item is announced, so a change made by a listener during
    // OnAddItem is reported too.
    item->FOnChanged = [this](TMappingDataFieldsItem* changed, int) {
        FEventLinks.ForEach([&](TDataFieldItemLinks* l) {
            if (l->OnChangedItem)
                l->OnChangedItem(this, changed);
        });
    };
    FEventLinks.ForEach([&](TDataFieldItemLinks* l) {
        if (l->OnAddItem)
            l->OnAddItem(this, item);
    });
    return item;
}

bool TDataFieldsMapping::DelItem(int item_index)
{
    if (item_index < 0 || item_index >= Count())
        return false;
    // The id and name are copied because the erase destroys the item. Listeners run afterwards,
    // when Count() is already lower, and get these copies instead of a pointer.
    const int id = FItems[item_index]->IndexID();
    const QString name = FItems[item_index]->FieldName();
    FItems.erase(FItems.begin() + item_index);
    FEventLinks.ForEach([&](TDataFieldItemLinks* l) {
        if (l->OnDelItem)
            l->OnDelItem(this, id, name);
    });
    return true;
}

void TDataFieldsMapping::DelAllItem()
{
    // Goes through DelItem one by one so that links hear of each deletion.
    while (Count() > 0)
        DelItem(0);
}

TMappingDataFieldsItem* TDataFieldsMapping::GetItem(int item_index) const
{
    if (item_index < 0 || item_index >= Count())
        return nullptr;
    return FItems[item_index].get();
}

void TDataFieldsMapping::SetAllActive()
{
    // Only items whose state really changes send a notice. Listeners run within this loop, so they
    // must not add or delete items.
    for (auto& item : FItems)
        item->SetActive(true);
}

void TDataFieldsMapping::SetAllInActive()
{
    for (auto& item : FItems)
        item->SetActive(false);
}

void TDataFieldsMapping::SetAllInvert()
{
    for (auto& item : FItems)
        item->SetActive(!item->Active());
}

TMappingDataFieldsItem* TDataFieldsMapping::GetItemByFieldName(const QString& FieldName) const
{
    // A newly added item has no name until it is given one, so an empty name is never looked up.
    // Among equal names the first item wins.
    if (FieldName.isEmpty())
        return nullptr;
    for (auto& item : FItems)
        if (item->FieldName() == FieldName)
            return item.get();
    return nullptr;
}

TMappingDataFieldsItem* TDataFieldsMapping::GetItemBySeriesName(const QString& aSeriesName) const
{
    for (auto& item : FItems)
        if (item->SeriesName() == aSeriesName)
            return item.get();
    return nullptr;
}

int TDataFieldsMapping::ActiveCount() const
{
    int n = 0;
    for (auto& item : FItems)
        n += item->Active() ? 1 : 0;
    return n;
}

TArchiveSettings::TArchiveSettings(QObject* owner)
    : TComponent(owner)
    , FDataFieldsMap(std::make_unique<TDataFieldsMapping>())
    , FCSVFileSettings(new TCSV_FileSettings(this))
{
}

QString TArchiveSettings::FilePath() const
{
    // Only the CSV mode has a path here; other modes give an empty string.
    return FSaveFileMode == sfMode_CSV ? FCSVFileSettings->FilePath() : QString();
}

TMappingDataFieldsItem* TArchiveSettings::AddMappingItem(const QString& FieldName, const QString& FieldValue,
                                                         bool Active, const QString& aSeriesName)
{
    // Links hear of the item while it is still blank. Each setter below that changes a value then
    // sends its own change notice, so listeners must cope with a partly filled item.
    TMappingDataFieldsItem* item = FDataFieldsMap->AddItem();
    item->SetFieldName(FieldName);
    item->SetFieldValue(FieldValue);
    item->SetActive(Active);
    item->SetSeriesName(aSeriesName);
    return item;
}

// Gives the chosen path the extension of a single filter pattern: "data.txt" with "*.csv" becomes
// "data.csv". An empty path, an existing directory, the pattern "*.*" and a pattern not starting
// with '*' leave the path as it was.
QString ArchivePathWithFilterExtension(const QString& chosen, const QString& filterPattern)
{
    if (chosen.isEmpty() || QFileInfo(chosen).isDir() || filterPattern == QLatin1String("*.*")
        || !filterPattern.startsWith(QLatin1Char('*')))
        return chosen;
    const QString extension = filterPattern.mid(1);
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    // Only the last suffix is replaced, along with its dot: "a.tar.gz" becomes "a.tar" and then
    // "a.tar.csv".
    QString base = suffix.isEmpty() ? chosen : chosen.left(chosen.size() - suffix.size() - 1);
    // A name such as "data." has an empty suffix and keeps its dot until here; without the chop it
    // would end as "data..csv".
    if (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return base + extension;
}
