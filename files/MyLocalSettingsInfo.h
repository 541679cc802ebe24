#pragma once
// Date, time and number conventions of the files we write and read: the
// "LocalSettings" node of every file header.
#include "core/MyBaseComp.h"
#include "core/TextFormat.h"

#include <QChar>
#include <QString>

namespace pugi {
class xml_node;
}

enum TMyLocalSettingsMode { LSMode_Auto, LSMode_Manual };

class TMyLocalSettingsInfo : public TComponent {
public:
    explicit TMyLocalSettingsInfo(QObject* owner = nullptr);

    TMyLocalSettingsMode LocalSettingsMode() const { return FLocalSettingsMode; }
    void SetLocalSettingsMode(TMyLocalSettingsMode new_mode);
    const QString& DateFormat() const { return FDateFormat; }
    const QString& TimeFormat() const { return FTimeFormat; }
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    QChar ListItemSeparator() const { return FListItemSeparator; }
    QChar DateSeparator() const { return FDateSeparator; }
    QChar TimeSeparator() const { return FTimeSeparator; }

    // Refused (false, no change) in automatic mode, for an equal value or a failed check.
    bool SetDateFormat(const QString& new_date_format);
    bool SetTimeFormat(const QString& new_time_format);
    bool SetDecimalSeparator(QChar new_separator);
    bool SetListItemSeparator(QChar new_separator);
    bool SetDateSeparator(QChar new_separator);
    bool SetTimeSeparator(QChar new_separator);

    // The user locale's conventions, without checks.
    void LoadSystemDefaultLocalSettings();
    void InitDefaultLocalSettings();
    void RefreshValues();

    static bool CheckDateFormatIsOk(const QString& value);
    static bool CheckTimeFormatIsOk(const QString& value);
    static bool CheckDecimalSeparatorIsOk(QChar value);
    static bool CheckListItemSeparatorIsOk(QChar value);
    static bool CheckDateSeparatorIsOk(QChar value);
    static bool CheckTimeSeparatorIsOk(QChar value);
    static bool GetDateSeparatorFromDateFormatStr(const QString& aDateFormatStr, QChar& aDateSeparator);
    static bool GetTimeSepratorFromTimeFormatStr(const QString& aTimeFormatStr, QChar& aTimeSeparator);

    // Separators of this record as a formatter's settings.
    TFormatSettings FormatSettings() const;

    bool GetSettingsInXMLNode(pugi::xml_node aXMLRoot) const;
    bool LoadSettingsFromXMLNode(const pugi::xml_node& aXMLRoot);

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    TMyLocalSettingsMode FLocalSettingsMode = LSMode_Auto;
    QString FDateFormat;
    QString FTimeFormat;
    QChar FDecimalSeparator;
    QChar FListItemSeparator;
    QChar FDateSeparator;
    QChar FTimeSeparator;
};

// The user locale's conventions as one record (the base of every file's parse settings).
struct TLocalFormatSettings {
    QString DateFormat;
    QString TimeFormat;
    QChar DecimalSeparator;
    QChar ListItemSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    TFormatSettings ToFormatSettings() const;
};
TLocalFormatSettings GetUserActualFormatSettings();

// Appends a new "LocalSettings" child; never replaces one.
bool WriteLocalSettingsToXMLNode(const TMyLocalSettingsInfo* settings, pugi::xml_node node);
// The node itself when so named, else its first "LocalSettings" child. On false the
// values read before the failure are kept in the out-arguments.
bool ReadLocalSettingsFromXMLNode(const pugi::xml_node& node, QChar& DecimalSeparator, QChar& ListItemSeparator,
                                  QString& DateFormat, QString& TimeFormat);
