#include "controls/ThresholdSettingsListView.h"

TThresholdSettingsListView::TThresholdSettingsListView(QWidget* parent)
    : TMyCustomListViewV2(new TThresholdSettingsListModel, parent)
{
    SetColumnsFitContents(true);
}
