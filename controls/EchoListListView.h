#pragma once
// The list view of a device's echo list; the selected peak is drawn in a
// style of its own.
#include "controls/BaseTableListView.h"
#include "controls/EchoListListModel.h"

class TEchoListListView : public TCustomBaseTableListView {
    Q_OBJECT
public:
    explicit TEchoListListView(QWidget* parent = nullptr);

    TEchoListListModel* Model() const { return static_cast<TEchoListListModel*>(ListModel()); }
    TEchoInfoStorageHolder* EchoInfoStorageHolder() const { return Model()->EchoInfoStorageHolder(); }
    void SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder) { Model()->SetEchoInfoStorageHolder(holder); }
    // Colours "none" and the font's style at creation.
    TBaseStyleColorSettings* StyleSelectedPeak() const { return FSelectedPeakSettings.get(); }

    void DrawCellHook(const QModelIndex& index, bool highlighted, TListCellColors& colors) const override;

private:
    std::unique_ptr<TBaseStyleColorSettings> FSelectedPeakSettings;
};
