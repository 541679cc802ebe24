/*
 * Builds the device table view; the constructor without a model makes a parentless plain one and
 * hands it to the other constructor.
 */
#include "controls/BaseTableListView.h"

namespace {
TCustomBaseTableListModel* PlainTableModel()
{
    auto* m = new TCustomBaseTableListModel;
    return m;
}
} // namespace

TCustomBaseTableListView::TCustomBaseTableListView(QWidget* parent)
    : TCustomBaseTableListView(PlainTableModel(), parent)
{
}

TCustomBaseTableListView::TCustomBaseTableListView(TCustomBaseTableListModel* model, QWidget* parent)
    : TMyCustomListViewV2(model, parent)
{
}
