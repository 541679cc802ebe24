/*
 * Presents part of a device's parameter list to a Qt table view without copying values: a row
 * stores the index of an item in the shared TParameterItems, and data() reads that item whenever
 * the view asks. The rows come from a filter on use, group and visibility for the user level, and
 * they are rebuilt by Refresh or a level change, so a row number must not be kept across either.
 * An edit goes through setData into the item and sets its Checked flag, which ChangedCount and the
 * changed-row role read back.
 */
#include "windows/GenericCalParamModel.h"

#include "core/TextFormat.h"
#include "hart/HARTZorGeneric.h"

#include <QLocale>

// FRows is filled by calling a member function from the initializer list. That works because
// FItems and FUserLevel are declared before FRows and so are already set; keep that order in the
// class.
TGenericCalParamModel::TGenericCalParamModel(TParameterItems* items, uint8_t userLevel, QObject* parent)
    : QAbstractTableModel(parent), FItems(items), FUserLevel(userLevel), FRows(ListedIndexes())
{
}

bool TGenericCalParamModel::IsCalibrationGroup(TParamItemBesorolasType group)
{
    return group == pt_Calibrate || group == pt_UserCalibrate;
}

QList<int> TGenericCalParamModel::ListedIndexes() const
{
    QList<int> rows;
    if (!FItems)
        return rows;
    // The position in FItems is stored, not the parameter number. If only items 2 and 5 pass the
    // filter, FRows is {2, 5} and view row 1 stands for item 5.
    for (int i = 0; i < FItems->Count(); ++i) {
        const TParameterItem* it = FItems->GetItem(i);
        if (it && it->Used() && IsCalibrationGroup(it->ParamGroup()) && it->IsVisibleMe(FUserLevel))
            rows << i;
    }
    return rows;
}

void TGenericCalParamModel::Refresh()
{
    // The list is swapped between begin and end so that attached views drop their old indexes and
    // query the model anew.
    beginResetModel();
    FRows = ListedIndexes();
    endResetModel();
}

void TGenericCalParamModel::SetUserLevel(uint8_t level)
{
    if (level == FUserLevel)
        return;
    FUserLevel = level;
    Refresh();
}

// Gives null when there is no list or the row lies outside FRows. An invalid QModelIndex has row
// -1 and ends here as null too, so data, flags and setData can pass index.row() unchecked.
TParameterItem* TGenericCalParamModel::ItemAt(int row) const
{
    return FItems && row >= 0 && row < FRows.size() ? FItems->GetItem(FRows[row]) : nullptr;
}

int TGenericCalParamModel::RowOfNumber(int number) const
{
    for (int row = 0; row < FRows.size(); ++row)
        if (const TParameterItem* it = ItemAt(row); it && it->ParameterNumberID() == number)
            return row;
    return -1;
}

int TGenericCalParamModel::ChangedCount() const
{
    int count = 0;
    for (int row = 0; row < FRows.size(); ++row)
        if (const TParameterItem* it = ItemAt(row); it && it->Checked())
            ++count;
    return count;
}

bool TGenericCalParamModel::Editable(const TParameterItem& item) const
{
    return !item.ReadOnlyParameter() && item.IsEditableMe(FUserLevel);
}

int TGenericCalParamModel::MarkForRead(THART_ZorGeneric& engine) const
{
    if (!FItems)
        return 0;
    // Marks left from an earlier transfer are cleared on both sides first, so the item list and
    // the engine's table end up naming the same parameters.
    FItems->ClearAll_DownloadUploadCheckedState();
    engine.ClearParamTableChecked();
    int marked = 0;
    for (int row = 0; row < FRows.size(); ++row) {
        TParameterItem* it = ItemAt(row);
        const int number = it ? it->ParameterNumberID() : -1;
        // The number indexes the engine's table, so it must be within 0 to kZorParamCount - 1. An
        // item outside that stays listed but is neither marked nor counted.
        if (number < 0 || number >= kZorParamCount)
            continue;
        it->SetCheckedForDownloadUpload(true);
        engine.SetParamChecked(number, true);
        ++marked;
    }
    return marked;
}

void TGenericCalParamModel::ParameterChanged(int number)
{
    const int row = RowOfNumber(number);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, colCount - 1));
}

int TGenericCalParamModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TGenericCalParamModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TGenericCalParamModel::data(const QModelIndex& index, int role) const
{
    const TParameterItem* it = ItemAt(index.row());
    if (!it)
        return {};
    if (role == Qt::ToolTipRole)
        return it->Description();
    // Answered before the column is looked at, so a delegate gets the same flag from any cell of
    // the row.
    if (role == ChangedRole)
        return it->Checked();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    // Padded to two digits: 7 shows as P07, while 123 stays P123.
    case colNumber: return QStringLiteral("P%1").arg(it->ParameterNumberID(), 2, 10, QLatin1Char('0'));
    case colName: return it->Name();
    case colValue: return it->ValueInStr();
    case colUnit: return it->ValueUnitDim();
    case colStatus: return it->Status();
    default: return {};
    }
}

QVariant TGenericCalParamModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case colNumber: return tr("No.");
    case colName: return tr("Name");
    case colValue: return tr("Value");
    case colUnit: return tr("Unit");
    case colStatus: return tr("Status");
    default: return {};
    }
}

Qt::ItemFlags TGenericCalParamModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (const TParameterItem* it = ItemAt(index.row()); it && index.column() == colValue && Editable(*it))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TGenericCalParamModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TParameterItem* it = ItemAt(index.row());
    if (role != Qt::EditRole || index.column() != colValue || !it || !Editable(*it))
        return false;
    const QString text = value.toString().trimmed();
    bool changed = false;
    if (it->ValueType() == t_pvalue_string || it->ValueType() == t_pvalue_string4) {
        // The text is read back from the item, so what counts as a change is what the item stored,
        // not what was typed.
        const QString before = it->ValueInStr();
        it->SetValueInStr(text);
        changed = it->ValueInStr() != before;
    } else {
        double number = 0;
        // Typed text is read by the rules of the default locale. Text that is no number, or a
        // value the item turns down, leaves before the flag and the signal.
        if (!TryTypedTextToFloat(text, number, NumberTypingOf(QLocale())) || !it->SetValue(float(number)))
            return false;
        changed = it->ValueChangedAtLastAssign();
    }
    // The flag is only ever set here: confirming an unchanged value does not take back an earlier
    // unsent change.
    if (changed)
        it->SetChecked(true);
    // The signal covers the whole row because the status text and the changed mark depend on the
    // item as well as the value.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), colCount - 1));
    return true;
}
