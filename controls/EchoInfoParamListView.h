#pragma once
// The list view of the echo-map info parameters.
#include "controls/EchoInfoParamListModel.h"
#include "controls/MyCustomListView.h"

class TEchoInfoParamListView : public TMyCustomListViewV2 {
    Q_OBJECT
public:
    explicit TEchoInfoParamListView(QWidget* parent = nullptr);

    TEchoInfoParamListModel* Model() const { return static_cast<TEchoInfoParamListModel*>(ListModel()); }
    TEchoMapInfoParameters* EchoInfoParamHolder() const { return Model()->EchoInfoParamHolder(); }
    void SetEchoInfoParamHolder(TEchoMapInfoParameters* holder) { Model()->SetEchoInfoParamHolder(holder); }
};
