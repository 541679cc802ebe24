/*
 * Shows the parameter rows as a flat tree view and passes edit and menu requests to its owner
 * through callbacks. The model decides the looks and hands them over as custom roles, which the
 * delegate turns into font, colour, background and icon when a cell is prepared. After each model
 * reset the view spans the heading rows again. Selection is given in parameter rows, with the
 * model translating to and from view rows.
 */
#include "files/ParameterRowsView.h"

#include "controls/ProgramIconsView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The view is both parent and source of the image setting, so the pointer stays valid for the
// delegate's life.
class TParameterRowsDelegate : public QStyledItemDelegate {
public:
    TParameterRowsDelegate(TParameterRowsView* view) : QStyledItemDelegate(view), FView(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the standard roles and must come first, or it would
        // overwrite the changes below.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(prm_Bold).toBool())
            option->font.setBold(true);
        switch (index.data(prm_Color).toInt()) {
        case prc_Red: option->palette.setColor(QPalette::Text, Qt::red); break;
        case prc_Blue: option->palette.setColor(QPalette::Text, Qt::blue); break;
        default: break;
        }
        if (index.data(prm_Heading).toBool())
            option->backgroundBrush = option->palette.alternateBase();
        const QVariant image = index.data(prm_StateImage);
        // The model gives an image only for the caption column of a parameter row, so headings and
        // other columns get no icon.
        if (FView->ShowStatesImages() && image.isValid()) {
            // Index 0 and unknown indices keep the column's room with an empty mark.
            QPixmap mark = ParameterStateImagePixmap(image.toInt());
            if (mark.isNull()) {
                mark = QPixmap(16, 16);
                mark.fill(Qt::transparent);
            }
            option->icon = QIcon(mark);
            // The model has no decoration role, so this flag must be set by hand for the style to
            // draw the icon and reserve its room.
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = mark.size();
        }
    }

private:
    TParameterRowsView* FView;
};

} // namespace

TParameterRowsView::TParameterRowsView(TParameterRowsModel* rows, QWidget* parent) : QTreeView(parent), FRows(rows)
{
    setObjectName(QStringLiteral("ParameterListView"));
    // Must come before the resize modes below, as the header has no sections without a model. It
    // also connects the view's own reset handling ahead of SpanHeadings.
    setModel(rows);
    setItemDelegate(new TParameterRowsDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Turns off in-place editors only; check boxes still work, because the delegate handles their
    // clicks itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(false);
    // Caption, value and unit show whole ("P04 Maximum measuring distance",
    // "CuMtr"); the status takes the room left.
    for (int c : {TParameterRowsModel::colCaption, TParameterRowsModel::colValue, TParameterRowsModel::colUnit})
        header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // The view's reset drops its spanned rows, so they have to be set again each time.
    connect(rows, &QAbstractItemModel::modelReset, this, &TParameterRowsView::SpanHeadings);
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click on a heading is ignored. The callback carries no row; SelectedRow tells
        // which one is current.
        if (FRows->RowAt(index.row()) >= 0 && OnEditRequest)
            OnEditRequest();
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (OnPopupRequest)
            OnPopupRequest(pos);
    });
}

// Lets a heading's caption run across all columns, and clears the span on parameter rows.
void TParameterRowsView::SpanHeadings()
{
    for (int m = 0; m < FRows->rowCount(); ++m)
        setFirstColumnSpanned(m, {}, FRows->IsHeading(m));
}

int TParameterRowsView::SelectedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? FRows->RowAt(current.row()) : -1;
}

bool TParameterRowsView::SelectRow(int row)
{
    const int m = FRows->ModelRowOf(row);
    // A row not in the layout clears the current index, so no earlier row stays current by
    // mistake.
    if (m < 0) {
        setCurrentIndex(QModelIndex());
        return false;
    }
    setCurrentIndex(FRows->index(m, 0));
    return true;
}

int TParameterRowsView::WidthShowingAllColumns(int statusWidth) const
{
    // Room for the vertical scroll bar is counted even while it is hidden, so its appearance does
    // not squeeze the columns.
    int width = statusWidth + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    // The wider of header and content counts: a header of 60 over content of 140 adds 140. With no
    // rows the content hint is -1 and the header decides.
    for (int c : {TParameterRowsModel::colCaption, TParameterRowsModel::colValue, TParameterRowsModel::colUnit})
        width += std::max(header()->sectionSizeHint(c), sizeHintForColumn(c));
    return width;
}

void TParameterRowsView::SetShowStatesImages(bool on)
{
    FShowStatesImages = on;
    // The delegate reads the flag while preparing cells, so a repaint is needed to show the
    // change.
    viewport()->update();
}

void TParameterRowsView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier
        && SelectedRow() >= 0 && OnEditRequest) {
        OnEditRequest();
        // Returning here keeps the tree view from also acting on the key. On a heading, or without
        // a callback, the key goes to the base class.
        return;
    }
    QTreeView::keyPressEvent(event);
}
