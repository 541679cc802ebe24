#pragma once
// The rows of the first-generation table's list: number, source, unit,
// output, unit, status. The rows are texts kept in step with the table's
// notices, so renumbering changes only the captions until a point's row is
// written again.
#include "tables/VMTContainer.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TVMTListRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colNo, colSource, colSourceDim, colOutput, colOutputDim, colStatus, colCount };

    explicit TVMTListRowsModel(QObject* parent = nullptr);
    ~TVMTListRowsModel() override;

    TVMTHolder* Holder() const { return FHolder.data(); }
    // Not owned; the rows follow the table until another (or none) is set.
    void SetHolder(TVMTHolder* holder);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString CellText(int row, int column) const;
    // A row with a source or an output.
    bool RowFilled(int row) const;
    int FilledRowCount() const;
    void RebuildRows();
    // Captions 01 .. n in row order; the points keep their numbers.
    void RenumberRows();

    // After every change of the rows (the frame refreshes its buttons).
    std::function<void()> OnRowsChanged;

private:
    using TRow = std::array<QString, colCount>;
    static TRow RowOf(const TVMTItem* point);
    void Changed();

    QPointer<TVMTHolder> FHolder;
    QMetaObject::Connection FHolderGone;
    std::unique_ptr<TVMTHolderEventsLink> FLink;
    std::vector<TRow> FRows;
};
