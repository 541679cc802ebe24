#pragma once
// The archive settings of one trend window: file kind and path, date and time
// formats, separators, header options, and the archived fields.
#include "windows/ArchiveSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

class TArchiveSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TArchiveSettingsForm(QWidget* parent = nullptr);

    TArchiveSettings* Settings() const { return FSettings; }

    TMappingDataFieldsItem* AddNewMappingDataFieldItem(const QString& FieldName, const QString& FieldValue,
                                                       bool Active, const QString& aSeriesName);
    bool UpdateMappingDataFieldItemMeasureUnitByFieldName(const QString& FieldName, const QString& NewMeasureUnit);

    // Fills the edits from the settings (also done on show).
    void RefreshFromSettings();
    // "Ok": stores what the edits hold; false (with a message, nothing stored)
    // when the separators would make the file unreadable.
    bool StoreEdits();

    QComboBox* ModeComboBox = nullptr;
    QStackedWidget* ModePages = nullptr;
    QLineEdit* FilePathEdit = nullptr;
    QPushButton* BrowseGomb = nullptr;
    QLineEdit* DateFormatEdit = nullptr;
    QLineEdit* TimeFormatEdit = nullptr;
    QLineEdit* DecimalSeparatorEdit = nullptr;
    QLineEdit* ListSeparatorEdit = nullptr;
    QCheckBox* IncludeHeaderCheckBox = nullptr;
    QCheckBox* AttachUnitCheckBox = nullptr;
    QTableWidget* FieldsGrid = nullptr;
    QPushButton* OkGomb = nullptr;
    QPushButton* MegsemGomb = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Browse();
    bool EditIsValid(const QLineEdit* edit) const;

    TArchiveSettings* FSettings;
};
