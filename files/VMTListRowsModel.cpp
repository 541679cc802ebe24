/*
 * Keeps the table's points as rows of ready-made texts. The link registered with the TVMTHolder
 * carries each notice to a lambda that changes FRows together with the matching Qt model signal
 * and then runs Changed(), by which the frame learns of it. The rows match the table only while
 * its notices arrive in order; SetHolder and the table's destruction rebuild them in full.
 */
#include "files/VMTListRowsModel.h"

#include "core/TextFormat.h"

#include <algorithm>

TVMTListRowsModel::TVMTListRowsModel(QObject* parent)
    : QAbstractTableModel(parent)
    , FLink(std::make_unique<TVMTHolderEventsLink>())
{
    FLink->OnChanged = [this](TObject*) { RebuildRows(); };
    FLink->OnItemChanged = [this](TObject*, int index, TVMTItem* point) {
        if (index < 0 || index >= int(FRows.size()) || !point)
            return;
        FRows[size_t(index)] = RowOf(point);
        emit dataChanged(this->index(index, 0), this->index(index, colCount - 1));
        Changed();
    };
    auto insert = [this](TObject*, int index, TVMTItem* point) {
        if (!point)
            return;
        // An index past the end is brought back to it: 9 with four rows inserts at 4.
        const int at = std::clamp(index, 0, int(FRows.size()));
        beginInsertRows({}, at, at);
        FRows.insert(FRows.begin() + at, RowOf(point));
        endInsertRows();
        Changed();
    };
    // An added point goes to the end, whatever index the notice gives.
    FLink->OnItemAdd = [this, insert](TObject* s, int, TVMTItem* point) { insert(s, int(FRows.size()), point); };
    FLink->OnItemInsert = insert;
    FLink->OnItemDel = [this](TObject*, int index) {
        if (index < 0 || index >= int(FRows.size()))
            return;
        beginRemoveRows({}, index, index);
        FRows.erase(FRows.begin() + index);
        endRemoveRows();
        Changed();
    };
}

TVMTListRowsModel::~TVMTListRowsModel()
{
    // The table must forget the link before FLink frees it. FHolder is already null if the table
    // went first.
    if (FHolder)
        FHolder->UnRegisterLink(FLink.get());
}

void TVMTListRowsModel::SetHolder(TVMTHolder* holder)
{
    if (holder == FHolder)
        return;
    if (FHolder)
        FHolder->UnRegisterLink(FLink.get());
    disconnect(FHolderGone);
    FHolder = holder;
    if (holder) {
        holder->RegisterLink(FLink.get());
        // The table is being destroyed, so there is nothing to unregister from; with FHolder null
        // the rebuild just empties the list.
        FHolderGone = connect(holder, &QObject::destroyed, this, [this] {
            FHolder = nullptr;
            RebuildRows();
        });
    }
    RebuildRows();
}

// A point without a valid value gets its number and nothing else. RowFilled depends on that: a
// valid 0 still gives text and counts as filled.
TVMTListRowsModel::TRow TVMTListRowsModel::RowOf(const TVMTItem* p)
{
    TRow r;
    r[colNo] = Format(QStringLiteral("%0.2d"), { p->NoIndex() });
    if (p->ValueOkValid()) {
        r[colSource] = Format(QStringLiteral("%0.3f"), { double(p->InputValue()) });
        r[colSourceDim] = p->InputDimStr();
        r[colOutput] = Format(QStringLiteral("%0.3f"), { double(p->OutputValue()) });
        r[colOutputDim] = p->OutputDimStr();
        r[colStatus] = p->Status();
    }
    return r;
}

void TVMTListRowsModel::Changed()
{
    if (OnRowsChanged)
        OnRowsChanged();
}

void TVMTListRowsModel::RebuildRows()
{
    beginResetModel();
    FRows.clear();
    if (FHolder)
        for (int i = 0; i < FHolder->Count(); ++i)
            FRows.push_back(RowOf(FHolder->Items(i)));
    endResetModel();
    Changed();
}

// Closes the gaps a deletion leaves: 01, 03 become 01, 02. Changed() is not called, as the number
// of filled rows stays the same.
void TVMTListRowsModel::RenumberRows()
{
    if (FRows.empty())
        return;
    for (size_t i = 0; i < FRows.size(); ++i)
        FRows[i][colNo] = Format(QStringLiteral("%0.2d"), { int(i + 1) });
    emit dataChanged(index(0, colNo), index(int(FRows.size()) - 1, colNo));
}

int TVMTListRowsModel::rowCount(const QModelIndex& parent) const
{
    // The rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TVMTListRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QString TVMTListRowsModel::CellText(int row, int column) const
{
    // Out of range gives an empty text, so RowFilled reports such a row as not filled.
    if (row < 0 || row >= int(FRows.size()) || column < 0 || column >= colCount)
        return {};
    return FRows[size_t(row)][size_t(column)];
}

bool TVMTListRowsModel::RowFilled(int row) const
{
    return !CellText(row, colSource).isEmpty() || !CellText(row, colOutput).isEmpty();
}

int TVMTListRowsModel::FilledRowCount() const
{
    int n = 0;
    for (int r = 0; r < int(FRows.size()); ++r)
        n += RowFilled(r) ? 1 : 0;
    return n;
}

QVariant TVMTListRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return CellText(index.row(), index.column());
}

QVariant TVMTListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colNo: return tr("No.");
    case colSource: return tr("Source");
    case colOutput: return tr("Output");
    case colSourceDim:
    case colOutputDim: return tr("Dim");
    case colStatus: return tr("Status");
    default: return {};
    }
}
