#pragma once
// The list view of a device table: a TMyCustomListViewV2 over a
// TCustomBaseTableListModel (the model carries the table binding, the state
// images and the pop-up's table operations).
#include "controls/BaseTableListModel.h"
#include "controls/MyCustomListView.h"

class TCustomBaseTableListView : public TMyCustomListViewV2 {
    Q_OBJECT
public:
    // Without a model the view makes a plain table model.
    explicit TCustomBaseTableListView(QWidget* parent = nullptr);
    TCustomBaseTableListView(TCustomBaseTableListModel* model, QWidget* parent);

    TCustomBaseTableListModel* TableModel() const { return static_cast<TCustomBaseTableListModel*>(ListModel()); }
    void SetBaseTableHolder(TCustomBaseTableHolder* holder) { TableModel()->SetBaseTableHolder(holder); }
    void SetBaseTableItems(TBaseTableItems* items) { TableModel()->SetBaseTableItems(items); }
    TCustomBaseTableHolder* BaseTableHolder() const { return TableModel()->BaseTableHolder(); }
};
