/*
 * Shows a TMyCustomListModel as a flat list, draws the cells through its own delegate and mirrors
 * the model's pop-up in a QMenu. The model's signals drive it: column and header changes lead to
 * ApplyColumns, a reset restores the current row, and pop-up changes lead to SyncActions. In the
 * other direction, CurrentSelection packs the selection into a TListSelection, which goes to the
 * model in RefreshPopup and with the operations started here. FSyncingColumns marks width changes
 * made by the view itself, and FFitPending merges several requests for a column fit into one.
 */
#include "controls/MyCustomListView.h"

#include "controls/ProgramIconsView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

// ---------------------------------------------------------------- styles

TBaseStyleColorSettings::TBaseStyleColorSettings(TMyCustomListViewV2* view, QColor color, QColor textColor,
                                                 QColor borderColor)
    : FMyListView(view)
    , FColor(color)
    , FTextColor(textColor)
    , FBorderColor(borderColor)
{
}

// Assigning an equal colour ends here without a repaint or a notice. Otherwise the field is
// written first, then the view is refreshed and OnChanged runs last, so a handler finds the new
// colour in place.
void TBaseStyleColorSettings::Set(QColor& field, const QColor& value, TBaseStyleChangedFlag flag)
{
    if (field == value)
        return;
    field = value;
    if (FMyListView)
        FMyListView->StyleSettingsChanged();
    if (OnChanged)
        OnChanged(this, flag);
}

// Unlike Set, this does not compare with the old values, so each call repaints the view and runs
// OnChanged.
void TBaseStyleColorSettings::SetTextStyle(bool bold, bool italic, bool underline, bool strikeOut)
{
    FBold = bold;
    FItalic = italic;
    FUnderline = underline;
    FStrikeOut = strikeOut;
    if (FMyListView)
        FMyListView->StyleSettingsChanged();
    if (OnChanged)
        OnChanged(this, tbsTextStyle);
}

QFont TBaseStyleColorSettings::ApplyTextStyle(QFont font) const
{
    font.setBold(FBold);
    font.setItalic(FItalic);
    font.setUnderline(FUnderline);
    font.setStrikeOut(FStrikeOut);
    return font;
}

// ---------------------------------------------------------------- state images

QPixmap ListStateImage(int index, int size)
{
    const QPixmap mark = ListStateImagePixmap(index);
    // A null mark has nothing to scale, and a mark of the right width skips the smooth scaling.
    // With the aspect ratio kept, a 32 by 16 mark asked for at 16 becomes 16 by 8.
    if (mark.isNull() || mark.width() == size)
        return mark;
    return mark.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// ---------------------------------------------------------------- delegate

namespace {
// Painting, click testing and column measuring share these two values; a margin added in one place
// alone would cut texts off or leave gaps.
constexpr int kTextMargin = 4;
constexpr int kStateImageSize = 16;
} // namespace

TMyListViewItemDelegate::TMyListViewItemDelegate(TMyCustomListViewV2* view)
    : QStyledItemDelegate(view)
    , FView(view)
{
}

// The index is not used, so the rows share one height, which setUniformRowHeights in the view
// depends on. A font height of 13 gives 17 and is raised to 18; a height of 20 gives 24.
QSize TMyListViewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int h = std::max(option.fontMetrics.height() + 4, 18);
    return { 50, h };
}

// Both paint and editorEvent take the box from here, so the area that reacts to a click is the
// area that is drawn. In a cell 18 high a box of 13 starts 2 below the top, as (18 - 13) / 2
// rounds down.
QRect TMyListViewItemDelegate::CheckBoxRect(const QRect& cell) const
{
    const int size = FView->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    return { cell.left() + kTextMargin, cell.top() + (cell.height() - size) / 2, size, size };
}

int TMyListViewItemDelegate::CellWidth(const QModelIndex& index) const
{
    // The extra 1 makes up for QRect::right() being left + width - 1. For a plain text 40 wide the
    // result is 49, and paint then has 49 - 1 - 4 - 4 = 40 left for the text, so it is not
    // shortened.
    int width = 2 * kTextMargin + 1;
    if (index.data(Qt::CheckStateRole).isValid())
        width += FView->style()->pixelMetric(QStyle::PM_IndicatorWidth) + kTextMargin;
    if (index.column() == 0 && index.data(lmr_ImageIndex).isValid())
        width += kStateImageSize + kTextMargin;
    return width + QFontMetrics(FView->font()).horizontalAdvance(index.data(Qt::DisplayRole).toString());
}

bool TMyListViewItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The box toggles when the left button is released inside it; other events are left unhandled.
    // A hidden row lacks the checkable flag, so it stops here.
    if (event->type() != QEvent::MouseButtonRelease || !(model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !CheckBoxRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TMyListViewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // Compared by row and not by index, so the cells of the focused row are drawn alike whichever
    // column is current.
    const bool current = FView->currentIndex().row() == index.row();
    TListCellColors c = FView->CellColors(index, selected, current);
    // Read before the hook runs, so the border below depends on the view's own decision and not on
    // what the hook may do with c.
    const bool highlighted = c.Highlighted;
    FView->DrawCellHook(index, highlighted, c);

    // The painter is shared with the cells drawn after this one, so pen and font must be put back
    // at the end.
    painter->save();
    QRect cell = option.rect;
    painter->fillRect(cell, c.Brush.isValid() ? c.Brush : FView->StyleEnabled()->Color());
    if (highlighted && c.Pen.isValid()) {
        painter->setPen(c.Pen);
        painter->drawLine(cell.topLeft(), cell.topRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        if (index.column() == 0)
            painter->drawLine(cell.topLeft(), cell.bottomLeft());
        if (index.column() == index.model()->columnCount() - 1)
            painter->drawLine(cell.topRight(), cell.bottomRight());
    }
    int x = cell.left() + kTextMargin;
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        QStyleOptionButton box;
        box.rect = CheckBoxRect(cell);
        box.state = QStyle::State_Enabled | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        FView->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, FView);
        x = box.rect.right() + 1 + kTextMargin;
    }
    const int image = index.column() == 0 ? index.data(lmr_ImageIndex).toInt() : -1;
    // The validity test matters: a hidden row gives an empty value, and toInt() turns that into 0,
    // which would pass as an image index. A value of -1 draws nothing but still moves x, so texts
    // stay aligned.
    if (index.column() == 0 && index.data(lmr_ImageIndex).isValid()) {
        const int size = std::min(kStateImageSize, cell.height() - 2);
        if (image >= 0)
            painter->drawPixmap(x, cell.top() + (cell.height() - size) / 2, ListStateImage(image, size));
        x += size + kTextMargin;
    }
    // In a column narrower than its margins and marks the width would be negative; it is held at
    // 0.
    const QRect textRect(x, cell.top(), std::max(0, cell.right() - kTextMargin - x), cell.height());
    painter->setFont(c.Font);
    painter->setPen(c.Text);
    const QFontMetrics fm(c.Font);
    const QString text = EllipsisText(index.data(Qt::DisplayRole).toString(), textRect.width(),
                                      [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    if (FView->OriginalSelectMode() && current && FView->hasFocus() && FView->isEnabled()
        && index.column() == index.model()->columnCount() - 1) {
        QStyleOptionFocusRect focus;
        focus.rect = cell;
        focus.state = QStyle::State_HasFocus;
        FView->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, FView);
    }
    painter->restore();
}

// ---------------------------------------------------------------- view

TMyCustomListViewV2::TMyCustomListViewV2(TMyCustomListModel* model, QWidget* parent)
    : QTreeView(parent)
    , FModel(model)
{
    FModel->setParent(this);
    FModel->SetMessageParent(this);
    const QPalette pal = palette();
    FEnabledStyle = std::make_unique<TBaseStyleColorSettings>(this, pal.color(QPalette::Base),
                                                              pal.color(QPalette::Text), QColor());
    FDisabledStyle = std::make_unique<TBaseStyleColorSettings>(this, pal.color(QPalette::Button), QColor(Qt::gray),
                                                               QColor());
    const QColor caption = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor captionText = pal.color(QPalette::Active, QPalette::HighlightedText);
    FSelectedStyle = std::make_unique<TBaseStyleColorSettings>(this, caption, captionText, caption.darker(130));
    FFocusedStyle = std::make_unique<TBaseStyleColorSettings>(this, caption.lighter(115), captionText,
                                                              caption.darker(160));
    FNotFocusedStyle = std::make_unique<TBaseStyleColorSettings>(this, QColor(Qt::lightGray),
                                                                 pal.color(QPalette::Text), QColor(Qt::gray));

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // thousands of rows: no per-row measuring
    setIndentation(0);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setItemDelegate(new TMyListViewItemDelegate(this));
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    // setModel creates the selection model, so the selectionModel() connections further down need
    // it to have run. Its own reset handling is also connected here, earlier than the handlers
    // below, and Qt calls slots in the order of connection.
    setModel(FModel);

    FEditModePopupMenu = new QMenu(this);
    FEditModePopupMenu->setObjectName(QStringLiteral("PopupMenu_") + objectName());
    connect(FEditModePopupMenu, &QMenu::aboutToShow, this, [this] { RefreshPopup(); });
    BuildActions();

    connect(FModel, &QAbstractItemModel::columnsInserted, this, [this] { ApplyColumns(); });
    connect(FModel, &QAbstractItemModel::columnsRemoved, this, [this] { ApplyColumns(); });
    connect(FModel, &QAbstractItemModel::columnsMoved, this, [this] { ApplyColumns(); });
    connect(FModel, &QAbstractItemModel::headerDataChanged, this, [this] { ApplyColumns(); });
    // A reset clears the current index, so its row number is saved beforehand. It is -1 when there
    // is no current row.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { FCurrentBeforeReset = currentIndex().row(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        const int row = FCurrentBeforeReset;
        if (row >= 0 && row < FModel->rowCount() && !FModel->RowHidden(row))
            setCurrentIndex(FModel->index(row, 0));
        RefreshPopup();
    });
    // This signal follows modelReset, so for a new table row 0 replaces the row restored above.
    connect(FModel, &TMyCustomListModel::RowsReloaded, this, [this] {
        if (FModel->rowCount() > 0 && !FModel->RowHidden(0)) {
            setCurrentIndex(FModel->index(0, 0));
            scrollTo(FModel->index(0, 0));
        }
        RefreshPopup();
    });
    connect(FModel, &TMyCustomListModel::RowSelectionWanted, this, [this](int row, bool on) {
        // Copying the view's selection into the items comes back here: a row
        // already as wanted costs nothing, so large selections stay cheap.
        if (row < 0 || row >= FModel->rowCount() || selectionModel()->isRowSelected(row, QModelIndex()) == on)
            return;
        if (isVisible())
            setFocus();
        const QModelIndex idx = FModel->index(row, 0);
        selectionModel()->select(idx, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                          | QItemSelectionModel::Rows);
        // NoUpdate moves the focus to the row without touching the selection; a selecting command
        // would undo a deselection made just before.
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    });
    connect(FModel, &TMyCustomListModel::EnabledStateWanted, this, [this](bool on) { SetEnabled(on); });
    connect(FModel, &TMyCustomListModel::PopupMenuChanged, this, [this] { SyncActions(); });
    connect(FModel, &TMyCustomListModel::EditModeChanged, this, [this](bool on) { ApplyEditMode(on); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { RefreshPopup(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { RefreshPopup(); });
    // For column 0 with state images the limit grows by 16 + 4, so a MinWidth of 40 holds the
    // column at 60. Resizing to the limit raises the signal once more, but size is then no longer
    // below min and the handler stops. Widths set under FSyncingColumns are not corrected.
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // A column keeps its minimum width.
        const int min = FModel->headerData(section, Qt::Horizontal, lmr_MinWidth).toInt()
                        + ((section == 0 && FModel->HasStateImages()) ? kStateImageSize + kTextMargin : 0);
        if (!FSyncingColumns && size < min && header()->sectionResizeMode(section) == QHeaderView::Interactive)
            header()->resizeSection(section, min);
    });

    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ScheduleColumnsFit(); });
    connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { ScheduleColumnsFit(); });
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { ScheduleColumnsFit(); });
    connect(FModel, &QAbstractItemModel::dataChanged, this, [this] { ScheduleColumnsFit(); });

    ApplyColumns();
    ApplyBackground();
    ApplyEditMode(FModel->EditModeOn());
}

TMyCustomListViewV2::~TMyCustomListViewV2() = default;

void TMyCustomListViewV2::StyleSettingsChanged()
{
    ApplyBackground();
    viewport()->update();
}

// The Base colour fills the area that no row covers; cells get their colour in the delegate.
// Nothing is done while either style is still unset, as during construction.
void TMyCustomListViewV2::ApplyBackground()
{
    if (!FEnabledStyle || !FDisabledStyle)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, isEnabled() ? FEnabledStyle->Color() : FDisabledStyle->Color());
    setPalette(pal);
}

void TMyCustomListViewV2::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    // ApplyBackground sets the palette, which sends a change event of another type; reacting to
    // EnabledChange alone keeps this from running in circles.
    if (event->type() == QEvent::EnabledChange)
        ApplyBackground();
}

// While the model's enabled check is on and no table is attached, the request is dropped.
void TMyCustomListViewV2::SetEnabled(bool on)
{
    if (FModel->EnabledChangeAllowed())
        setEnabled(on);
}

void TMyCustomListViewV2::SetOriginalSelectMode(bool on)
{
    FOrigSelectFocusMode = on;
    viewport()->update();
}

// A disabled view shows plain base colours. With focus, the current row takes the focused style
// even when it is also selected. Without focus, a selected row takes the not-focused style unless
// FHideSelection is set, and a current row that is not selected looks plain. An invalid colour in
// a style keeps the base value for that part.
TListCellColors TMyCustomListViewV2::CellColors(const QModelIndex&, bool selected, bool current) const
{
    const TBaseStyleColorSettings* base = isEnabled() ? FEnabledStyle.get() : FDisabledStyle.get();
    TListCellColors c { base->Color(), base->Color(), base->TextColor(), font(), false };
    if (!isEnabled())
        return c;
    const TBaseStyleColorSettings* style = nullptr;
    if (hasFocus()) {
        if (current)
            style = FFocusedStyle.get();
        else if (selected)
            style = FSelectedStyle.get();
    } else if (selected && !FHideSelection) {
        style = FNotFocusedStyle.get();
    }
    // In the original select mode only a highlighted row is filled.
    if (!style || (FOrigSelectFocusMode && !selected))
        return c;
    if (style->Color().isValid())
        c.Brush = style->Color();
    if (style->BorderColor().isValid())
        c.Pen = style->BorderColor();
    if (style->TextColor().isValid())
        c.Text = style->TextColor();
    c.Highlighted = true;
    return c;
}

// ---------------------------------------------------------------- columns

void TMyCustomListViewV2::ApplyColumns()
{
    // Setting section widths raises sectionResized, and the flag keeps that handler from changing
    // them in between. Widths are read from the model again, so a width dragged by the user is
    // replaced here. A Width of 50 in column 0 with state images becomes 70.
    FSyncingColumns = true;
    QHeaderView* h = header();
    for (int i = 0; i < FModel->columnCount(); ++i) {
        const bool autoSize = FModel->headerData(i, Qt::Horizontal, lmr_AutoSize).toBool();
        h->setSectionResizeMode(i, autoSize ? QHeaderView::Stretch : QHeaderView::Interactive);
        // The state image stands before the first column's text, as in a
        // list view with small images.
        const int extra = (i == 0 && FModel->HasStateImages()) ? kStateImageSize + kTextMargin : 0;
        if (!autoSize)
            h->resizeSection(i, FModel->headerData(i, Qt::Horizontal, lmr_Width).toInt() + extra);
    }
    FSyncingColumns = false;
    ScheduleColumnsFit();
}

void TMyCustomListViewV2::SetColumnsFitContents(bool on)
{
    FFitColumns = on;
    ScheduleColumnsFit();
}

void TMyCustomListViewV2::ScheduleColumnsFit()
{
    // Many notices of one change come together: one fit after them.
    if (!FFitColumns || FFitPending)
        return;
    // The zero timer fires once control is back in the event loop. The flag is cleared before the
    // fit, so a change that arrives during it can schedule another one. The timer is tied to this
    // view and does not fire after its destruction.
    FFitPending = true;
    QTimer::singleShot(0, this, [this] {
        FFitPending = false;
        FitColumnsToContents();
    });
}

void TMyCustomListViewV2::FitColumnsToContents()
{
    // The option may have been switched off between scheduling and running.
    if (!FFitColumns)
        return;
    // Changed rows are drawn bold: measure as bold so they fit too.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // A very long list is measured by its first rows; their texts are alike.
    constexpr int kMeasuredRows = 2000;
    const int rows = std::min(FModel->rowCount(), kMeasuredRows);
    QHeaderView* h = header();
    FSyncingColumns = true;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        if (isColumnHidden(c) || h->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        int wanted = CaptionWidth(c);
        for (int r = 0; r < rows; ++r) {
            if (FModel->RowHidden(r))
                continue;
            const QModelIndex index = FModel->index(r, c);
            int w = 2 * kTextMargin + fm.horizontalAdvance(index.data(Qt::DisplayRole).toString());
            if (index.data(Qt::CheckStateRole).isValid())
                w += style()->pixelMetric(QStyle::PM_IndicatorWidth) + kTextMargin;
            if (c == 0 && index.data(lmr_ImageIndex).isValid())
                w += kStateImageSize + kTextMargin;
            wanted = std::max(wanted, w);
        }
        // Columns grow to fit and do not shrink, so a wider setting stays and the list does not
        // jump as values change.
        if (wanted > h->sectionSize(c))
            h->resizeSection(c, wanted);
    }
    FSyncingColumns = false;
}

// ---------------------------------------------------------------- edit mode

void TMyCustomListViewV2::BuildActions()
{
    // Submenus are found by the tag of their parent item, so in Items() a parent has to stand
    // before its children; a child whose parent is not yet known lands in the top menu.
    std::map<int, QMenu*> submenus;
    for (const auto& item : FModel->PopupMenu().Items()) {
        QMenu* target = FEditModePopupMenu;
        if (item.ParentTag)
            target = submenus.count(item.ParentTag) ? submenus[item.ParentTag] : FEditModePopupMenu;
        QAction* a = nullptr;
        if (item.Separator) {
            a = target->addSeparator();
        } else if (item.Tag == emt_MoveItem) {
            QMenu* sub = target->addMenu(item.Caption);
            submenus[item.Tag] = sub;
            a = sub->menuAction();
        } else {
            a = target->addAction(item.Caption);
            // Shown in the menu; the view handles the keys itself (keyPressEvent).
            if (!item.Shortcut.isEmpty()) {
                a->setShortcut(QKeySequence(item.Shortcut));
                a->setShortcutContext(Qt::WidgetShortcut);
            }
            const int tag = item.Tag;
            connect(a, &QAction::triggered, this, [this, tag] { EditModePopupMenuItemClick(tag); });
        }
        FActions[item.Tag] = a;
    }
    SyncActions();
}

QAction* TMyCustomListViewV2::EditModeAction(int tag) const
{
    auto it = FActions.find(tag);
    return it == FActions.end() ? nullptr : it->second;
}

// State goes one way, from the model's items to the QActions. It runs on PopupMenuChanged, so a
// state set directly on an action lasts until the next such signal.
void TMyCustomListViewV2::SyncActions()
{
    for (const auto& item : FModel->PopupMenu().Items()) {
        if (QAction* a = EditModeAction(item.Tag)) {
            a->setVisible(item.Visible);
            a->setEnabled(item.Enabled);
        }
    }
}

void TMyCustomListViewV2::RefreshPopup()
{
    FModel->UpdateEditModePopupMenuItems(CurrentSelection());
}

void TMyCustomListViewV2::ApplyEditMode(bool on)
{
    if (on) {
        setSelectionMode(FMyMultiSelectOn ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
    } else {
        // The multi-select wish is kept for the next edit mode.
        setSelectionMode(QAbstractItemView::SingleSelection);
    }
    RefreshPopup();
}

void TMyCustomListViewV2::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = FModel->EditModeOn() ? FEditModePopupMenu : FOrigPopupMenu.data();
    if (!menu) {
        // A view without a menu of its own leaves the right click to its parent's menu.
        event->ignore();
        return;
    }
    menu->popup(event->globalPos());
}

void TMyCustomListViewV2::EditModePopupMenuItemClick(int tag)
{
    // Items may have been enabled for an older selection, so they are refreshed before CanRun is
    // asked. Select and move items are done here since they change the view's selection; the rest
    // goes to the model, with the selection read anew.
    RefreshPopup();
    if (!FModel->PopupMenu().CanRun(tag)) {
        FModel->SayWhyItemDoesNothing(tag);
        return;
    }
    switch (tag) {
    case emt_SelectAll: SelectAll(); return;
    case emt_DeSelectAll: DeSelectAll(); return;
    case emt_SelectInvert: SelectInvert(); return;
    case emt_MoveUp:
    case emt_MoveDown: {
        const TListSelection sel = CurrentSelection();
        const int row = FModel->MoveItem(sel, tag == emt_MoveUp);
        // The selection follows the moved item to its new row; -1 means that nothing moved and
        // leaves it alone.
        if (row >= 0)
            SetSelected(row);
        return;
    }
    default:
        FModel->EditModePopupMenuItemClick(tag, CurrentSelection());
    }
}

void TMyCustomListViewV2::keyPressEvent(QKeyEvent* event)
{
    // The pop-up's shortcuts work while edit mode is on, and their keys go no
    // further even when the item is disabled.
    if (FModel->EditModeOn()) {
        // The keypad's Enter counts as Return.
        const bool enter = event->key() == Qt::Key_Enter;
        // Keypad keys carry KeypadModifier, which would keep the sequence from matching. Ctrl with
        // the keypad's Enter becomes Ctrl+Return by removing that modifier and swapping the key.
        const QKeySequence pressed(enter ? QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key_Return)
                                         : event->keyCombination());
        for (const auto& item : FModel->PopupMenu().Items()) {
            if (item.Visible && !item.Shortcut.isEmpty() && QKeySequence(item.Shortcut) == pressed) {
                EditModePopupMenuItemClick(item.Tag);
                event->accept();
                return;
            }
        }
    }
    // Reached when no visible item has plain Delete as its shortcut. The key is swallowed even if
    // emptying the items is disabled.
    if (FModel->EditModeOn() && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        RefreshPopup();
        if (FModel->PopupMenu().GetPopupMenuItemEnabled(emt_DelItemsContents))
            FModel->DeleteItemsContents(CurrentSelection());
        event->accept();
        return;
    }
    // Copying works outside edit mode too. With no rows to copy the clipboard keeps what it had.
    if (event->matches(QKeySequence::Copy)) {
        const QString text = SelectedRowsText();
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TMyCustomListViewV2::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class goes first so that the click has updated the selection before the edit reads
    // it.
    QTreeView::mouseDoubleClickEvent(event);
    if (FModel->EditModeOn() && FDbClickEditItemOn)
        FModel->EditItem(CurrentSelection());
}

void TMyCustomListViewV2::keyboardSearch(const QString& search)
{
    const int start = std::max(0, currentIndex().row());
    const int row = FModel->FindRow(search, start, true);
    if (row >= 0)
        SetSelected(row);
}

// ---------------------------------------------------------------- selection

TListSelection TMyCustomListViewV2::CurrentSelection() const
{
    // Takes a snapshot of row numbers, which go stale as soon as rows are added, removed or moved.
    // Hidden rows are left out of Rows, but Current is passed on unfiltered, so it may name a row
    // that is not in Rows.
    TListSelection sel;
    if (!selectionModel())
        return sel;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        if (!FModel->RowHidden(i.row()))
            sel.Rows.push_back(i.row());
    // selectedRows() promises no order, while IsSelected and FirstSelected rely on an ascending
    // list.
    std::sort(sel.Rows.begin(), sel.Rows.end());
    sel.Current = currentIndex().isValid() ? currentIndex().row() : -1;
    return sel;
}

// Cells are joined by tabs and rows by line feeds. Columns follow the model's order, including
// those hidden in the header.
QString TMyCustomListViewV2::SelectedRowsText() const
{
    QStringList lines;
    for (int row : CurrentSelection().Rows) {
        const QStringList texts = FModel->RowTexts(row);
        if (!texts.isEmpty())
            lines << texts.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Room for a vertical scroll bar is counted whether or not it is shown. With a frame of 1, a bar
// of 16 and columns of 50 and 70 the result is 2 + 16 + 120 = 138.
int TMyCustomListViewV2::ShownColumnsWidth() const
{
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int column = 0; column < header()->count(); ++column)
        if (!isColumnHidden(column))
            width += header()->sectionSize(column);
    return width;
}

int TMyCustomListViewV2::CaptionWidth(int column) const
{
    // As the header itself measures its caption, never less than text and margins.
    const QHeaderView* h = header();
    const QString caption = FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return std::max(h->sectionSizeHint(column), h->fontMetrics().horizontalAdvance(caption)
                                                    + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h)
                                                    + 2 * kTextMargin);
}

int TMyCustomListViewV2::ColumnContentWidth(int column) const
{
    // The cast holds as long as the delegate is the one set in the constructor; another type would
    // make it undefined behaviour. The rows are measured without the limit used in
    // FitColumnsToContents, so the cost grows with the list.
    const auto* delegate = static_cast<const TMyListViewItemDelegate*>(itemDelegate());
    int width = CaptionWidth(column);
    for (int row = 0; row < FModel->rowCount(); ++row)
        width = std::max(width, delegate->CellWidth(FModel->index(row, column)));
    return width;
}

// wanted gets the row and whether it is selected now; nothing is changed until the loop is done,
// so it sees the old selection throughout. Neighbouring rows are merged into one range: of 5 rows
// with row 2 unwanted, the ranges are 0 to 1 and 3 to 4.
void TMyCustomListViewV2::ApplyRowSelection(const std::function<bool(int, bool)>& wanted)
{
    QItemSelection selection;
    const int n = FModel->rowCount();
    const int last = FModel->columnCount() - 1;
    int runStart = -1;
    // The loop runs one step past the last row, where on is false, to close a run that reaches the
    // end.
    for (int row = 0; row <= n; ++row) {
        const bool on = row < n && !FModel->RowHidden(row)
                        && wanted(row, selectionModel()->isRowSelected(row, QModelIndex()));
        if (on && runStart < 0)
            runStart = row;
        if (!on && runStart >= 0) {
            selection.select(FModel->index(runStart, 0), FModel->index(row - 1, std::max(0, last)));
            runStart = -1;
        }
    }
    // One call replaces the selection, so selectionChanged and the pop-up refresh behind it do not
    // run once per row.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TMyCustomListViewV2::SelectAll()
{
    ApplyRowSelection([](int, bool) { return true; });
}

void TMyCustomListViewV2::DeSelectAll()
{
    selectionModel()->clearSelection();
}

void TMyCustomListViewV2::SelectInvert()
{
    // Hidden rows are filtered out before the predicate is asked, so inverting does not select
    // them.
    ApplyRowSelection([](int, bool selected) { return !selected; });
}

// Leaves this row as the sole selected and current one and scrolls it into view; for a hidden or
// out-of-range row the old selection stands.
void TMyCustomListViewV2::SetSelected(int aItemIndex)
{
    if (aItemIndex < 0 || aItemIndex >= FModel->rowCount() || FModel->RowHidden(aItemIndex))
        return;
    const QModelIndex idx = FModel->index(aItemIndex, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
}
