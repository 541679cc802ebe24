#include "controls/ThresholdSettingsListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

TThresholdSettingsListView::TThresholdSettingsListView(QWidget* parent)
    : TMyCustomListViewV2(new TThresholdSettingsListModel, parent)
{
    SetColumnsFitContents(true);
    // A column fitted to new texts changes the room the list asks for.
    connect(header(), &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
    // So does a new count of points.
    connect(Model(), &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    connect(Model(), &QAbstractItemModel::layoutChanged, this, [this] { updateGeometry(); });
    connect(Model(), &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(Model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometry(); });
}

QSize TThresholdSettingsListView::sizeHint() const
{
    // As tall as its points (a curve has a few): no empty rows below them.
    constexpr int kLeastRows = 3;
    const int rows = std::max(kLeastRows, Model()->rowCount());
    const int row = std::max(fontMetrics().height() + 4, Model()->rowCount() > 0 ? sizeHintForRow(0) : 0);
    const int height = 2 * frameWidth() + header()->sizeHint().height() + rows * row;
    return {ShownColumnsWidth(), height};
}

QSize TThresholdSettingsListView::minimumSizeHint() const
{
    const int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)
        + header()->sectionSize(0);
    return {width, TMyCustomListViewV2::minimumSizeHint().height()};
}

void TThresholdSettingsListView::mousePressEvent(QMouseEvent* event)
{
    TMyCustomListViewV2::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        ChooseRow(indexAt(event->position().toPoint()));
}

void TThresholdSettingsListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    TMyCustomListViewV2::keyPressEvent(event);
    if (currentIndex() != before)
        ChooseRow(currentIndex());
}

void TThresholdSettingsListView::ChooseRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (TThresholdSettingsItem* point = Model()->PointAt(index.row()))
        emit PointChosen(point);
}
