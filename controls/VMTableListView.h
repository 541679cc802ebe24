#pragma once
// The list view of a second-generation linearisation table.
#include "controls/BaseTableListView.h"
#include "controls/VMTableListModel.h"

class TVMTableListView : public TCustomBaseTableListView {
    Q_OBJECT
public:
    explicit TVMTableListView(QWidget* parent = nullptr);

    TVMTableListModel* Model() const { return static_cast<TVMTableListModel*>(ListModel()); }
    TVMTableHolder_V3* VMTableHolder() const { return Model()->VMTableHolder(); }
    void SetVMTableHolder(TVMTableHolder_V3* holder) { Model()->SetVMTableHolder(holder); }
};
