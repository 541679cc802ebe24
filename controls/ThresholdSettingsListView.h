#pragma once
// The list view of one threshold curve's setting points.
#include "controls/MyCustomListView.h"
#include "controls/ThresholdSettingsListModel.h"

class TThresholdSettingsListView : public TMyCustomListViewV2 {
    Q_OBJECT
public:
    explicit TThresholdSettingsListView(QWidget* parent = nullptr);

    TThresholdSettingsListModel* Model() const { return static_cast<TThresholdSettingsListModel*>(ListModel()); }
    TThresholdSettings* ThresholdSettingsHolder() const { return Model()->ThresholdSettingsHolder(); }
    void SetThresholdSettingsHolder(TThresholdSettings* holder) { Model()->SetThresholdSettingsHolder(holder); }
};
