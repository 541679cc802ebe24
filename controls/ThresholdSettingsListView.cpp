#include "controls/ThresholdSettingsListView.h"

#include <QHeaderView>
#include <QStyle>

TThresholdSettingsListView::TThresholdSettingsListView(QWidget* parent)
    : TMyCustomListViewV2(new TThresholdSettingsListModel, parent)
{
    SetColumnsFitContents(true);
    // A column fitted to new texts changes the room the list asks for.
    connect(header(), &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
}

QSize TThresholdSettingsListView::sizeHint() const
{
    return {ShownColumnsWidth(), TMyCustomListViewV2::sizeHint().height()};
}

QSize TThresholdSettingsListView::minimumSizeHint() const
{
    const int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)
        + header()->sectionSize(0);
    return {width, TMyCustomListViewV2::minimumSizeHint().height()};
}
