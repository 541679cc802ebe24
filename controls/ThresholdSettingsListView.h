#pragma once
// The list view of one threshold curve's setting points. Its columns fit
// their texts, and it asks for the room they take, so a window can show the
// points' names whole.
#include "controls/MyCustomListView.h"
#include "controls/ThresholdSettingsListModel.h"

class TThresholdSettingsListView : public TMyCustomListViewV2 {
    Q_OBJECT
public:
    explicit TThresholdSettingsListView(QWidget* parent = nullptr);

    TThresholdSettingsListModel* Model() const { return static_cast<TThresholdSettingsListModel*>(ListModel()); }
    TThresholdSettings* ThresholdSettingsHolder() const { return Model()->ThresholdSettingsHolder(); }
    void SetThresholdSettingsHolder(TThresholdSettings* holder) { Model()->SetThresholdSettingsHolder(holder); }

    // The shown columns' widths with the frame and a vertical scroll bar, and
    // the height of its rows (at least three).
    QSize sizeHint() const override;
    // The least width that shows the points' names whole.
    QSize minimumSizeHint() const override;

signals:
    // The user picked a row with the mouse or moved to one with the keys.
    void PointChosen(TThresholdSettingsItem* point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ChooseRow(const QModelIndex& index);
};
