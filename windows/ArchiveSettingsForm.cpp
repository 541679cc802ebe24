/*
 * Builds the dialog that edits one TArchiveSettings, created here as a QObject child of the
 * dialog. The file mode, a typed path and the two header boxes write to the settings at once,
 * while the formats and separators wait in their line edits until Ok runs StoreEdits. Showing the
 * dialog fills the line edits from the settings again, so formats and separators left behind by
 * Cancel are gone the next time. The field grid and the settings' field map grow together, and a
 * grid row number serves as the index into the map.
 */
#include "windows/ArchiveSettingsForm.h"

#include "core/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TArchiveSettingsForm::TArchiveSettingsForm(QWidget* parent)
    : QDialog(parent)
    , FSettings(new TArchiveSettings(this))
{
    setWindowTitle(tr("Archive settings..."));
    // New settings start with sfMode_none_def. The combo box selects its first entry before its
    // handler is connected, so that handler does not set the mode at start and it has to be set
    // here.
    FSettings->SetFileSaveMode(sfMode_CSV);

    auto* layout = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(tr("Archive file type:"), this));
    ModeComboBox = new QComboBox(this);
    ModeComboBox->addItem(tr(".csv File"), 0); // the page index it shows
    modeRow->addWidget(ModeComboBox, 1);
    layout->addLayout(modeRow);

    // Page 0 is the CSV page; page 1 is the empty one, shown when the combo box has no selection.
    ModePages = new QStackedWidget(this);
    auto* csvPage = new QWidget(ModePages);
    auto* emptyPage = new QWidget(ModePages);
    ModePages->addWidget(csvPage);
    ModePages->addWidget(emptyPage);
    layout->addWidget(ModePages, 1);

    auto* form = new QFormLayout(csvPage);
    auto* pathRow = new QHBoxLayout;
    FilePathEdit = new QLineEdit(csvPage);
    BrowseGomb = new QPushButton(tr("Browse..."), csvPage);
    pathRow->addWidget(FilePathEdit, 1);
    pathRow->addWidget(BrowseGomb);
    form->addRow(tr("File:"), pathRow);
    DateFormatEdit = new QLineEdit(csvPage);
    TimeFormatEdit = new QLineEdit(csvPage);
    DecimalSeparatorEdit = new QLineEdit(csvPage);
    ListSeparatorEdit = new QLineEdit(csvPage);
    // A separator is one character: EditIsValid and StoreEdits read only the first one.
    DecimalSeparatorEdit->setMaxLength(1);
    ListSeparatorEdit->setMaxLength(1);
    form->addRow(tr("Date format:"), DateFormatEdit);
    form->addRow(tr("Time format:"), TimeFormatEdit);
    form->addRow(tr("Decimal separator:"), DecimalSeparatorEdit);
    form->addRow(tr("List separator:"), ListSeparatorEdit);
    IncludeHeaderCheckBox = new QCheckBox(tr("Include datafields header"), csvPage);
    AttachUnitCheckBox = new QCheckBox(tr("Attach unit to datafield"), csvPage);
    // Both boxes are checked before their handlers are connected, so this writes nothing. It
    // matches the defaults in TArchiveSettings, where both flags start true; RefreshFromSettings
    // does not touch the boxes.
    IncludeHeaderCheckBox->setChecked(true);
    AttachUnitCheckBox->setChecked(true);
    form->addRow(IncludeHeaderCheckBox);
    form->addRow(AttachUnitCheckBox);
    FieldsGrid = new QTableWidget(0, 2, csvPage);
    FieldsGrid->setHorizontalHeaderLabels({ tr("Field name"), tr("Field value") });
    // The names stay on one line, whole: "Echo-Amplitude" is wider than a default column.
    FieldsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FieldsGrid->horizontalHeader()->setStretchLastSection(true);
    FieldsGrid->setWordWrap(false);
    FieldsGrid->verticalHeader()->hide();
    FieldsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form->addRow(FieldsGrid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkGomb = new QPushButton(tr("Ok"), this);
    MegsemGomb = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(OkGomb);
    buttons->addWidget(MegsemGomb);
    layout->addLayout(buttons);

    // The mode is the entry's position plus one: entry 0 gives 1, which is sfMode_CSV. New entries
    // must therefore keep the order of the enum, and their item data must name an existing page.
    // Index -1 gives the empty page and sfMode_none_def.
    connect(ModeComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        ModePages->setCurrentIndex(index < 0 ? 1 : ModeComboBox->itemData(index).toInt());
        FSettings->SetFileSaveMode(index < 0 ? sfMode_none_def : static_cast<TArchiveSettingsSaveFileModes>(index + 1));
    });
    connect(BrowseGomb, &QPushButton::clicked, this, &TArchiveSettingsForm::Browse);
    // textEdited comes from typing only, not from setText, so RefreshFromSettings does not write
    // back here and Browse has to store its path itself.
    connect(FilePathEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { FSettings->CSV_FileSettings()->SetFilePath(text); });
    // Turning the header off only greys the unit box. Its check mark and stored flag stay, so the
    // earlier choice returns with the header.
    connect(IncludeHeaderCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        FSettings->SetIncludeDateFieldHeader(on);
        AttachUnitCheckBox->setEnabled(on);
    });
    connect(AttachUnitCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { FSettings->SetAttachUnitToDataFieldHeader(on); });
    // The dialog stays open when StoreEdits refuses the values.
    connect(OkGomb, &QPushButton::clicked, this, [this] {
        if (StoreEdits())
            accept();
    });
    connect(MegsemGomb, &QPushButton::clicked, this, &QDialog::reject);
    // Only these four edits get the filter; the path edit has no check and keeps the normal Enter
    // handling.
    for (QLineEdit* edit : { DateFormatEdit, TimeFormatEdit, DecimalSeparatorEdit, ListSeparatorEdit })
        edit->installEventFilter(this);
    RefreshFromSettings();
    resize(420, 460);
}

void TArchiveSettingsForm::RefreshFromSettings()
{
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    FilePathEdit->setText(csv->FilePath());
    DateFormatEdit->setText(csv->DateFormat());
    TimeFormatEdit->setText(csv->TimeFormat());
    DecimalSeparatorEdit->setText(QString(csv->DecimalSeparator()));
    ListSeparatorEdit->setText(QString(csv->ListItemSeparator()));
}

// Refilling before the base handler means the user never starts from format or separator text that
// was not stored.
void TArchiveSettingsForm::showEvent(QShowEvent* event)
{
    RefreshFromSettings();
    QDialog::showEvent(event);
}

// Judges one edit by itself; whether the values fit together is for StoreEdits to decide. An edit
// that is none of the first three is taken as the list separator.
bool TArchiveSettingsForm::EditIsValid(const QLineEdit* edit) const
{
    const QString text = edit->text();
    if (edit == DateFormatEdit)
        return TMyLocalSettingsInfo::CheckDateFormatIsOk(text);
    if (edit == TimeFormatEdit)
        return TMyLocalSettingsInfo::CheckTimeFormatIsOk(text);
    if (text.isEmpty())
        return true; // leaves the separator as it is
    if (edit == DecimalSeparatorEdit)
        return TMyLocalSettingsInfo::CheckDecimalSeparatorIsOk(text.at(0));
    return TMyLocalSettingsInfo::CheckListItemSeparatorIsOk(text.at(0));
}

// Does two jobs for the watched edits: complains about a bad value when the focus leaves, and
// turns Enter into a step to the next edit.
bool TArchiveSettingsForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    // The visibility test keeps the message away when an edit loses the focus because the dialog
    // is already hidden.
    if (event->type() == QEvent::FocusOut && isVisible() && !EditIsValid(edit)) {
        ShowMessage(this, mk_Error, tr("Format error! Please check the entered values and correct it!"));
        // The focus goes back through the event loop, because a direct call would run inside the
        // focus change still under way. With the edit as context, the call is dropped if the edit
        // is destroyed first.
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            // Enter walks date, time, decimal separator, list separator, then the Ok button.
            QWidget* next = OkGomb;
            if (edit == DateFormatEdit)
                next = TimeFormatEdit;
            else if (edit == TimeFormatEdit)
                next = DecimalSeparatorEdit;
            else if (edit == DecimalSeparatorEdit)
                next = ListSeparatorEdit;
            next->setFocus();
            // Reporting the key as handled keeps it from the dialog, where Enter could press a
            // default button and close it too early.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Works in two phases: first it gathers the values the settings would have, then it writes them,
// and only if they pass the common check. Values can be fine alone and still clash, such as a
// comma in both separator edits.
bool TArchiveSettingsForm::StoreEdits()
{
    TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    // What the settings would hold: a value failing its own check is not taken.
    const QString date = EditIsValid(DateFormatEdit) ? DateFormatEdit->text() : csv->DateFormat();
    const QString time = EditIsValid(TimeFormatEdit) ? TimeFormatEdit->text() : csv->TimeFormat();
    // The empty test is needed beside EditIsValid, which accepts an empty edit, because at(0)
    // needs at least one character.
    auto separator = [this](const QLineEdit* edit, QChar current) {
        return !edit->text().isEmpty() && EditIsValid(edit) ? edit->text().at(0) : current;
    };
    const QChar decimal = separator(DecimalSeparatorEdit, csv->DecimalSeparator());
    const QChar list = separator(ListSeparatorEdit, csv->ListItemSeparator());
    QString why;
    // The date and time separators have no edit in this dialog, so the current ones from the
    // settings join the check.
    if (!TCSV_FileSettings::CheckSeparatorsAreConsistent(date, time, decimal, list, csv->DateSeparator(),
                                                         csv->TimeSeparator(), &why)) {
        ShowMessage(this, mk_Error, tr("Format error! Please check the entered values and correct it!") + QLatin1Char('\n') + why);
        return false;
    }
    csv->SetFilePath(FilePathEdit->text());
    csv->SetDateFormat(date);
    csv->SetTimeFormat(time);
    csv->SetDecimalSeparator(decimal);
    csv->SetListItemSeparator(list);
    return true;
}

void TArchiveSettingsForm::Browse()
{
    QFileDialog dialog(this, tr("Archive file"), FilePathEdit->text());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({ tr("CSV file (*.csv)"), tr("All files (*.*)") });
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Cancelling, or getting no file name, leaves both the edit and the settings as they were.
    if (MessageService().ExecForm(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString filter = dialog.selectedNameFilter();
    // Takes the pattern out of the filter text: in "CSV file (*.csv)" the parenthesis is at 9, the
    // rest from 10 is "*.csv)", and dropping the last character leaves "*.csv". Searching from the
    // end allows a translated label with parentheses of its own. Without any parenthesis the
    // pattern is empty.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QString pattern = open < 0 ? QString() : filter.mid(open + 1).chopped(1);
    const QString path = ArchivePathWithFilterExtension(dialog.selectedFiles().constFirst(), pattern);
    FilePathEdit->setText(path);
    FSettings->CSV_FileSettings()->SetFilePath(path);
}

// Adds the field to the map and a row at the end of the grid. Both must grow through this method
// to stay in step, since the unit update uses the row number as map index. The grid holds copies
// of the texts, so later changes to the item do not show there. The map keeps ownership of the
// returned item.
TMappingDataFieldsItem* TArchiveSettingsForm::AddNewMappingDataFieldItem(const QString& FieldName,
                                                                         const QString& FieldValue, bool Active,
                                                                         const QString& aSeriesName)
{
    TMappingDataFieldsItem* item = FSettings->AddMappingItem(FieldName, FieldValue, Active, aSeriesName);
    const int row = FieldsGrid->rowCount();
    FieldsGrid->insertRow(row);
    FieldsGrid->setItem(row, 0, new QTableWidgetItem(FieldName));
    FieldsGrid->setItem(row, 1, new QTableWidgetItem(FieldValue));
    return item;
}

// Looks for the name in the grid's first column, with exact case, and takes the item at the same
// index in the map. The first matching row decides, even if the name occurs again. False means no
// such name or no map item for that row; the grid itself does not show the unit.
bool TArchiveSettingsForm::UpdateMappingDataFieldItemMeasureUnitByFieldName(const QString& FieldName,
                                                                             const QString& NewMeasureUnit)
{
    for (int row = 0; row < FieldsGrid->rowCount(); ++row) {
        const QTableWidgetItem* key = FieldsGrid->item(row, 0);
        if (key && key->text() == FieldName) {
            if (TMappingDataFieldsItem* item = FSettings->DataFieldsMap()->GetItem(row)) {
                item->SetMeasureUnit(NewMeasureUnit);
                return true;
            }
            return false;
        }
    }
    return false;
}
