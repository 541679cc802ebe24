/*
 * Turns parameter items into table rows of text, checks and look flags, and serves them to a view
 * through Qt's table model interface. FRows holds the rows in the order they were added, while
 * FLayout maps each model row to a row index or to a group heading, so the two kinds of row number
 * must not be mixed. A change that moves rows rebuilds FLayout inside a model reset; a change
 * within one row only sends dataChanged. Between BeginRebuild and EndRebuild one reset stays open,
 * and the row methods then leave out their own notices and layout work.
 */
#include "files/ParameterRowsModel.h"

#include "core/TextFormat.h"
#include "files/ParameterSaveAndLoader.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {

// The context is passed by name because a free function has no tr() of its own; it must match the
// context in the translation files, or the source text comes back unchanged.
QString TrParameterRowsModel(const char* s)
{
    return QCoreApplication::translate("TParameterRowsModel", s);
}

// At least four digits, the sign before them.
QString FourDigits(double value)
{
    // Truncates toward zero and pads the digits without the sign: -34.7 becomes -34, then "0034",
    // then "-0034". Longer numbers keep all their digits.
    const double t = std::trunc(value);
    if (!std::isfinite(t))
        return QStringLiteral("0000");
    // Converting a double outside the qint64 range is undefined, so the value is limited first.
    // The limit also keeps -v below from overflowing.
    const qint64 v = t > 9.0e18 ? qint64(9.0e18) : t < -9.0e18 ? qint64(-9.0e18) : qint64(t);
    const QString digits = QStringLiteral("%1").arg(v < 0 ? -v : v, 4, 10, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

TParameterRowsModel::TParameterRowsModel(TParameterRowsStyle style, QObject* parent)
    : QAbstractTableModel(parent), FStyle(style)
{
}

QString TParameterRowsModel::ValueText(const TParameterItem& item)
{
    // Non-integer items supply their own text; the rest of the method handles integers only.
    if (item.ValueType() != t_pvalue_integer)
        return item.ValueInStr();
    // Only a digit-coded value keeps its four digits ("0341": digits D to A);
    // a plain number reads as the pages show it (70, not "0070").
    if (item.DigitSegmentedType() >= pdst_digit_A)
        return FourDigits(item.Value());
    // Drops the fraction as FourDigits does, but without padding: 70.9 gives "70". A value that is
    // not finite gives "0", and the clamp keeps the cast within qint64.
    const double t = std::trunc(double(item.Value()));
    return std::isfinite(t) ? QString::number(qint64(std::clamp(t, -9.0e18, 9.0e18))) : QStringLiteral("0");
}

QString TParameterRowsModel::ReportedValueText(const TParameterItem& item)
{
    // Only the string4 type differs from ValueText: its value is formatted as a number, with the
    // decimal point of the default locale.
    if (item.ValueType() == t_pvalue_string4)
        return BoxNumberText(double(item.Value()), 3, QLocale().decimalPoint().at(0));
    return ValueText(item);
}

QString TParameterRowsModel::CaptionOf(const TParameterItem& item)
{
    return item.Name().isEmpty() ? item.NumStr() : item.NumStr() + QLatin1Char(' ') + item.Name();
}

QString TParameterRowsModel::AccessMark(const TParameterItem& item, uint8_t userLevel)
{
    // Security level 0 leaves the mark empty even for a read-only item, because this test comes
    // first.
    if (item.SecurityLevel() == 0)
        return QString();
    return item.ReadOnlyParameter() || !item.IsEditableMe(userLevel) ? QStringLiteral("RDO") : QString();
}

// The result is both the index into GroupCaption and the order of the groups in Relayout, so the
// three must change together.
int TParameterRowsModel::GroupIndexOf(TParamItemBesorolasType group, TParameterRowsStyle style)
{
    switch (group) {
    case pt_Normal: return 0;
    case pt_Info: return 1;
    case pt_Calibrate: return 2;
    case pt_Service: return 3;
    case pt_NotDefined: return 4;
    // An unlisted group joins "Other..." in the list style. In the other style it gets -1, which
    // Relayout puts after the groups without a heading.
    default: return style == prs_ListFrame ? 4 : -1;
    }
}

QString TParameterRowsModel::GroupCaption(int group)
{
    switch (group) {
    case 0: return TrParameterRowsModel("Parameters");
    case 1: return TrParameterRowsModel("Info parameters (Read only!)");
    case 2: return TrParameterRowsModel("Calibration parameters");
    case 3: return TrParameterRowsModel("Service parameters");
    case 4: return TrParameterRowsModel("Other...");
    default: return QString();
    }
}

// Known states get a translated text; the remaining ones, pstValidated and pstSavedOk among them,
// show the text stored in the item. StatusIsBad compares these texts, so a new wording for a good
// state must be added there too.
QString TParameterRowsModel::StatusTextOf(const TParameterItem& item)
{
    switch (item.StatusIndex()) {
    case pstOk: return TrParameterRowsModel("Ok");
    case pstNotFound: return TrParameterRowsModel("This type of device does not have this parameter");
    case pstTooLow: return TrParameterRowsModel("The parameter is outside the allowable range, the value is too small");
    case pstTooHigh: return TrParameterRowsModel("The parameter is outside the allowable range, the value is too large");
    case pstValueError: return TrParameterRowsModel("The parameter is incorrect");
    case pstTypeNotMatch: return TrParameterRowsModel("The parameter type is not correct");
    case pstClassNotMatch:
        // The reason where the check gave one (a unit the device does not hold the value in).
        return item.Status().isEmpty() ? TrParameterRowsModel("The parameter class classification is incorrect")
                                       : item.Status();
    case pstReadOnly: return TrParameterRowsModel("The parameter is read only");
    default: return item.Status();
    }
}

// The range, value, type and class errors share image 5. Unlisted states give 0, which the view
// draws as an empty mark.
int TParameterRowsModel::StateImageOf(int statusIndex)
{
    switch (statusIndex) {
    case pstOk: return 2;
    case pstNotFound: return 3;
    case pstTooLow:
    case pstTooHigh:
    case pstValueError:
    case pstTypeNotMatch:
    case pstClassNotMatch: return 5;
    case pstReadOnly: return 7;
    case pstValidated: return 1;
    case pstSavedOk: return 8;
    default: return 0;
    }
}

QString TParameterRowsModel::ReadOnlyWarning(int number)
{
    // The number is padded to two digits, so 4 reads "P04" and 123 stays "P123".
    return TrParameterRowsModel("The selected parameter (P%1) is read only!").arg(number, 2, 10, QLatin1Char('0'));
}

QString TParameterRowsModel::NotEditableWarning(int number)
{
    return TrParameterRowsModel("The selected parameters (P%1) can not be edited!\r\nCheck your eligibility level!")
        .arg(number, 2, 10, QLatin1Char('0'));
}

QString TParameterRowsModel::EditRefusalText(const TParameterItem& item)
{
    // Read-only is tested first, since for such an item a higher user level is not the answer to
    // give.
    return item.ReadOnlyParameter() ? ReadOnlyWarning(item.ParameterNumberID())
                                    : NotEditableWarning(item.ParameterNumberID());
}

// Builds a detached copy of the item's texts; later changes to the item show only after a new row
// is passed to SetRow. The row keeps the item's address, so the item must stay in place as long as
// the row is used.
TParameterRow TParameterRowsModel::RowOf(TParameterItem& item, uint8_t userLevel) const
{
    TParameterRow r;
    r.Item = &item;
    r.Number = item.ParameterNumberID();
    r.Caption = CaptionOf(item);
    // An empty name, or no ValueNameOf callback, falls back to the number text.
    const QString name = ValueNameOf ? ValueNameOf(item) : QString();
    r.Value = name.isEmpty() ? ValueText(item) : name;
    r.Unit = item.ValueUnitDim();
    r.Access = AccessMark(item, userLevel);
    r.Group = GroupIndexOf(item.ParamGroup(), FStyle);
    r.Service = item.ParamGroup() == pt_Service;
    // Only the list style fills these fields here; in the other style they keep the defaults of
    // TParameterRow.
    if (FStyle == prs_ListFrame) {
        r.Status = StatusTextOf(item);
        r.StateImage = StateImageOf(item.StatusIndex());
        r.Checked = item.Checked();
        r.Changed = item.ValueChanged() ? QStringLiteral("*") : QString();
    }
    return r;
}

// ---------------------------------------------------------------- rows

void TParameterRowsModel::Clear()
{
    // Inside a rebuild the reset is already open, and a second begin would nest it.
    if (!FRebuilding)
        beginResetModel();
    FRows.clear();
    FLayout.clear();
    if (!FRebuilding)
        endResetModel();
}

// From here to EndRebuild FLayout may not match FRows, so model rows should not be looked up. A
// repeated call does nothing.
void TParameterRowsModel::BeginRebuild()
{
    if (FRebuilding)
        return;
    FRebuilding = true;
    beginResetModel();
}

void TParameterRowsModel::EndRebuild()
{
    if (!FRebuilding)
        return;
    // The layout must be ready and the flag cleared before endResetModel, because views read the
    // model again from that signal.
    Relayout();
    FRebuilding = false;
    endResetModel();
}

// Outside a rebuild each call resets the whole model, so longer fills belong between BeginRebuild
// and EndRebuild. The result is an index into FRows, not a model row.
int TParameterRowsModel::AddRow(const TParameterRow& row)
{
    if (!FRebuilding)
        beginResetModel();
    FRows.push_back(row);
    if (!FRebuilding) {
        Relayout();
        endResetModel();
    }
    return Count() - 1;
}

// Replaces the whole row, its check included, without calling OnRowChecked. An index out of range
// is ignored.
void TParameterRowsModel::SetRow(int i, const TParameterRow& row)
{
    if (i < 0 || i >= Count())
        return;
    // A new group moves the row under another heading, which changes the layout and so needs a
    // reset; otherwise a notice for the one row is enough.
    const bool regroup = FRows[size_t(i)].Group != row.Group;
    if (regroup && !FRebuilding)
        beginResetModel();
    FRows[size_t(i)] = row;
    if (regroup && !FRebuilding) {
        Relayout();
        endResetModel();
    } else if (!FRebuilding) {
        RowDataChanged(i);
    }
}

int TParameterRowsModel::RowOfItem(const TParameterItem* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FRows[size_t(i)].Item == item)
            return i;
    return -1;
}

int TParameterRowsModel::RowOfNumber(int number) const
{
    for (int i = 0; i < Count(); ++i)
        if (FRows[size_t(i)].Number == number)
            return i;
    return -1;
}

// An unchanged state returns early, so neither the view nor the callback hears of it. The callback
// runs last, when the row already holds the new state, and it also runs during a rebuild.
void TParameterRowsModel::SetRowChecked(int i, bool on)
{
    if (i < 0 || i >= Count() || FRows[size_t(i)].Checked == on)
        return;
    FRows[size_t(i)].Checked = on;
    if (!FRebuilding)
        RowDataChanged(i);
    if (OnRowChecked)
        OnRowChecked(i, on);
}

int TParameterRowsModel::CheckedCount() const
{
    int n = 0;
    for (const TParameterRow& r : FRows)
        n += r.Checked ? 1 : 0;
    return n;
}

void TParameterRowsModel::CheckAll(bool on)
{
    for (int i = 0; i < Count(); ++i)
        SetRowChecked(i, on);
}

void TParameterRowsModel::InvertChecks()
{
    for (int i = 0; i < Count(); ++i)
        SetRowChecked(i, !FRows[size_t(i)].Checked);
}

// Also clears the check of rows in other groups. Passing -1 checks the rows without a group.
void TParameterRowsModel::CheckOnlyGroup(int group)
{
    for (int i = 0; i < Count(); ++i)
        SetRowChecked(i, FRows[size_t(i)].Group == group);
}

void TParameterRowsModel::SetGroupView(bool on)
{
    if (FGroupView == on)
        return;
    if (!FRebuilding)
        beginResetModel();
    FGroupView = on;
    if (!FRebuilding) {
        Relayout();
        endResetModel();
    }
}

// Callers outside a rebuild must have a reset open, since model rows move here. In group view,
// rows with groups 0, 3, 0, -1 give the layout -1, 0, 2, -4, 1, 3: heading 0 with its two rows,
// heading 3 with its row, then the ungrouped row.
void TParameterRowsModel::Relayout()
{
    FLayout.clear();
    if (!FGroupView) {
        for (int i = 0; i < Count(); ++i)
            FLayout.push_back(i);
        return;
    }
    // Groups in their order; rows without a group at the end, without a heading.
    for (int g = 0; g < kGroupCount; ++g) {
        bool heading = false;
        for (int i = 0; i < Count(); ++i) {
            if (FRows[size_t(i)].Group != g)
                continue;
            // The heading is added with the first matching row, so an empty group gets none.
            if (!heading) {
                FLayout.push_back(-1 - g);
                heading = true;
            }
            FLayout.push_back(i);
        }
    }
    for (int i = 0; i < Count(); ++i)
        if (FRows[size_t(i)].Group < 0 || FRows[size_t(i)].Group >= kGroupCount)
            FLayout.push_back(i);
}

int TParameterRowsModel::ModelRowOf(int row) const
{
    for (size_t m = 0; m < FLayout.size(); ++m)
        if (FLayout[m] == row)
            return int(m);
    return -1;
}

int TParameterRowsModel::RowAt(int modelRow) const
{
    if (modelRow < 0 || modelRow >= int(FLayout.size()))
        return -1;
    return FLayout[size_t(modelRow)] >= 0 ? FLayout[size_t(modelRow)] : -1;
}

void TParameterRowsModel::RowDataChanged(int i)
{
    const int m = ModelRowOf(i);
    // Covers all columns, because one changed field can alter the bold and colour of the entire
    // row.
    if (m >= 0)
        emit dataChanged(index(m, 0), index(m, colCount - 1));
}

// ---------------------------------------------------------------- looks

bool TParameterRowsModel::StatusIsBad(const TParameterRow& row) const
{
    const QString& s = row.Status;
    if (s.isEmpty() || s == QLatin1String("OK!"))
        return false;
    // "Ok" counts as good only in the list style. It is compared both plain and translated,
    // because StatusTextOf returns the translated word.
    if (FStyle == prs_ListFrame && (s == QLatin1String("Ok") || s == QLatin1String("Ok - saved") || s == TrParameterRowsModel("Ok")))
        return false;
    return true;
}

bool TParameterRowsModel::RowRed(int i) const
{
    return i >= 0 && i < Count() && StatusIsBad(FRows[size_t(i)]);
}

bool TParameterRowsModel::RowBold(int i) const
{
    return i >= 0 && i < Count() && (RowRed(i) || FRows[size_t(i)].Changed == QLatin1String("*"));
}

bool TParameterRowsModel::RowBlue(int i) const
{
    // Red wins over blue, so a service row with a bad status is not blue; the prm_Color role in
    // data keeps the same order.
    return i >= 0 && i < Count() && !RowRed(i) && FRows[size_t(i)].Service;
}

// ---------------------------------------------------------------- model

int TParameterRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FLayout.size());
}

int TParameterRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TParameterRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(FLayout.size()))
        return {};
    const int at = FLayout[size_t(index.row())];
    if (at < 0) {
        // Reverses the heading code: -4 gives -1 + 4 = group 3.
        if (role == Qt::DisplayRole && index.column() == colCaption)
            return GroupCaption(-1 - at);
        if (role == prm_Bold || role == prm_Heading)
            return true;
        // Having no check state keeps a check box from being drawn on a heading.
        return {};
    }
    const TParameterRow& r = FRows[size_t(at)];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case colCaption: return r.Caption;
        case colValue: return r.Value;
        case colUnit: return r.Unit;
        case colStatus: return r.Status;
        default: return {};
        }
    case Qt::CheckStateRole:
        if (index.column() == colCaption)
            return r.Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case prm_Bold: return RowBold(at);
    case prm_Color: return int(RowRed(at) ? prc_Red : r.Service ? prc_Blue : prc_Normal);
    case prm_StateImage: return index.column() == colCaption ? QVariant(r.StateImage) : QVariant();
    case Qt::ToolTipRole:
        return index.column() == colStatus ? r.Status : QVariant();
    default: return {};
    }
}

bool TParameterRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An invalid index has row -1, which RowAt also answers with -1, so it is refused together
    // with headings.
    const int at = RowAt(index.row());
    if (at < 0 || role != Qt::CheckStateRole || index.column() != colCaption)
        return false;
    SetRowChecked(at, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TParameterRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A heading stays enabled so that it is not drawn greyed, but it can be neither selected nor
    // checked.
    if (RowAt(index.row()) < 0)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == colCaption)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TParameterRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colCaption: return TrParameterRowsModel("P.No.");
    case colValue: return TrParameterRowsModel("Value");
    case colUnit: return FStyle == prs_ListFrame ? TrParameterRowsModel("Units") : TrParameterRowsModel("Dim.");
    case colStatus: return TrParameterRowsModel("Status");
    default: return {};
    }
}
