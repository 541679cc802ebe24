#include "controls/EchoInfoParamListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

TEchoInfoParamListView::TEchoInfoParamListView(QWidget* parent)
    : TMyCustomListViewV2(new TEchoInfoParamListModel, parent)
{
    // Values change on every read: the columns follow once the changes are in.
    const auto fit = [this] { FitSoon(); };
    connect(Model(), &QAbstractItemModel::modelReset, this, fit);
    connect(Model(), &QAbstractItemModel::rowsInserted, this, fit);
    connect(Model(), &QAbstractItemModel::rowsRemoved, this, fit);
    connect(Model(), &QAbstractItemModel::dataChanged, this, fit);
    connect(Model(), &QAbstractItemModel::layoutChanged, this, fit);
    FitColumnsToContents();
}

void TEchoInfoParamListView::SetEchoInfoParamHolder(TEchoMapInfoParameters* holder)
{
    Model()->SetEchoInfoParamHolder(holder);
    // The window lays itself out for the new rows at once.
    FitColumnsToContents();
}

void TEchoInfoParamListView::FitSoon()
{
    if (FFitPending)
        return;
    FFitPending = true;
    QTimer::singleShot(0, this, [this] { FitColumnsToContents(); });
}

void TEchoInfoParamListView::FitColumnsToContents()
{
    FFitPending = false;
    QHeaderView* h = header();
    bool changed = false;
    for (int column = 0; column < Model()->columnCount(); ++column) {
        const int own = Model()->headerData(column, Qt::Horizontal, lmr_Width).toInt();
        const int wanted = std::max(own, ColumnContentWidth(column));
        if (h->sectionSize(column) < wanted) {
            h->resizeSection(column, wanted);
            changed = true;
        }
    }
    if (changed)
        updateGeometry();
}

QSize TEchoInfoParamListView::sizeHint() const
{
    return { ShownColumnsWidth(), TMyCustomListViewV2::sizeHint().height() };
}

void TEchoInfoParamListView::changeEvent(QEvent* event)
{
    TMyCustomListViewV2::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitSoon();
}
