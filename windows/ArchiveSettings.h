#pragma once
// What a trend window archives and how: the CSV file's path and text
// conventions, the header options, and one field per chart series.
#include "core/BaseEventLink.h"
#include "files/MyLocalSettingsInfo.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum TArchiveSettingsSaveFileModes { sfMode_none_def, sfMode_CSV, sfMode_EDF };

// The archive's CSV conventions; starts from the user locale and may then be edited.
class TCSV_FileSettings : public TMyLocalSettingsInfo {
public:
    explicit TCSV_FileSettings(QObject* owner = nullptr);

    const QString& FilePath() const { return FFilePath; }
    void SetFilePath(const QString& value) { FFilePath = value; }

    // A file can only be read back when its numbers, dates and times never
    // hold the field separator: the decimal and list separators differ, and the
    // list separator appears neither in the formats nor in a written time stamp
    // (whose date and time separators come from this record). False with the
    // reason in `why` (a user text).
    static bool CheckSeparatorsAreConsistent(const QString& dateFormat, const QString& timeFormat, QChar decimal,
                                             QChar list, QChar dateSeparator, QChar timeSeparator,
                                             QString* why = nullptr);
    bool SeparatorsAreConsistent(QString* why = nullptr) const;

private:
    QString FFilePath;
};

class TMappingDataFieldsItem;
using TMappingDataFieldItemChangedEvent = std::function<void(TMappingDataFieldsItem* Sender, int ChangedIndexID)>;

// One archived field: one series of the trend chart.
class TMappingDataFieldsItem : public TPersistent {
public:
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    const QString& FieldValue() const { return FFieldValue; }
    void SetFieldValue(const QString& value);
    const QString& MeasureUnit() const { return FFieldMUnit; }
    void SetMeasureUnit(const QString& value);
    bool Active() const { return FFieldActive; }
    void SetActive(bool value);
    int IndexID() const { return FIndex; }
    const QString& SeriesName() const { return FSeriesName; }
    void SetSeriesName(const QString& value);

    TMappingDataFieldItemChangedEvent FOnChanged;

private:
    friend class TDataFieldsMapping;
    void Changed();

    QString FFieldName;
    QString FFieldValue;
    QString FFieldMUnit;
    bool FFieldActive = true;
    int FIndex = -1;
    QString FSeriesName;
};

using TDataFieldsItemChangedEvent = std::function<void(TObject* Sender, TMappingDataFieldsItem* Item)>;
using TDataFieldsItemAddEvent = std::function<void(TObject* Sender, TMappingDataFieldsItem* NewItem)>;
using TDataFieldItemDelEvent = std::function<void(TObject* Sender, int DelItemID, const QString& DelItemName)>;

// An observer of a mapping; a destroyed link unregisters itself.
class TDataFieldItemLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TDataFieldsItemChangedEvent OnChangedItem;
    TDataFieldsItemAddEvent OnAddItem;
    TDataFieldItemDelEvent OnDelItem;
};

class TDataFieldsMapping : public TPersistent {
public:
    TDataFieldsMapping() = default;
    TDataFieldsMapping(const TDataFieldsMapping&) = delete;
    TDataFieldsMapping& operator=(const TDataFieldsMapping&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TMappingDataFieldsItem* AddItem();
    bool DelItem(int item_index);
    void DelAllItem();
    TMappingDataFieldsItem* GetItem(int item_index) const;
    TMappingDataFieldsItem* Items(int item_index) const { return GetItem(item_index); }
    void SetAllActive();
    void SetAllInActive();
    void SetAllInvert();
    TMappingDataFieldsItem* GetItemByFieldName(const QString& FieldName) const;
    TMappingDataFieldsItem* GetItemBySeriesName(const QString& aSeriesName) const;
    int ActiveCount() const;

    void RegisterLink(TDataFieldItemLinks* ALink) { FEventLinks.Add(ALink); }
    void UnRegisterLink(TDataFieldItemLinks* ALink) { FEventLinks.Remove(ALink); }

private:
    std::vector<std::unique_ptr<TMappingDataFieldsItem>> FItems;
    TEventLinkList<TDataFieldItemLinks> FEventLinks;
};

class TArchiveSettings : public TComponent {
public:
    explicit TArchiveSettings(QObject* owner = nullptr);

    TArchiveSettingsSaveFileModes FileSaveMode() const { return FSaveFileMode; }
    void SetFileSaveMode(TArchiveSettingsSaveFileModes value) { FSaveFileMode = value; }
    TDataFieldsMapping* DataFieldsMap() const { return FDataFieldsMap.get(); }
    TCSV_FileSettings* CSV_FileSettings() const { return FCSVFileSettings; }
    bool IncludeDateFieldHeader() const { return FIncludeDataFieldHeaderOn; }
    void SetIncludeDateFieldHeader(bool value) { FIncludeDataFieldHeaderOn = value; }
    // Reads true only while the header is written too.
    bool AttachUnitToDataFieldHeader() const { return FAttachUnitToDataFieldOn && FIncludeDataFieldHeaderOn; }
    void SetAttachUnitToDataFieldHeader(bool value) { FAttachUnitToDataFieldOn = value; }
    // The CSV path in CSV mode, else empty.
    QString FilePath() const;

    // Adds a field for a series (key and caption, archived or not, the series' name).
    TMappingDataFieldsItem* AddMappingItem(const QString& FieldName, const QString& FieldValue, bool Active,
                                           const QString& aSeriesName);

private:
    TArchiveSettingsSaveFileModes FSaveFileMode = sfMode_none_def;
    std::unique_ptr<TDataFieldsMapping> FDataFieldsMap;
    TCSV_FileSettings* FCSVFileSettings; // owned as a child component
    bool FIncludeDataFieldHeaderOn = true;
    bool FAttachUnitToDataFieldOn = true;
};

// The name a save dialog gave, with the extension of the chosen filter pattern
// ("*.csv") put in place of its own; kept as it is for an existing folder or "*.*".
QString ArchivePathWithFilterExtension(const QString& chosen, const QString& filterPattern);
