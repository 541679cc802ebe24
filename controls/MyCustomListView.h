#pragma once
// The program's report-style list view: rows drawn in five colour styles with
// the state image and an ellipsis of our own, the edit-mode pop-up mirrored
// from the model as actions with their shortcuts, and typing to find a row.
// Everything that needs no pixels is in TMyCustomListModel.
#include "controls/MyCustomListModel.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <map>

class QAction;
class TMyCustomListViewV2;

enum TBaseStyleChangedFlag { tbsColor, tbsTextColor, tbsBorderColor, tbsTextStyle };
using TBaseStyleChangedEvent = std::function<void(TObject* Sender, TBaseStyleChangedFlag ChangedFlag)>;

// One colour style of a view; an invalid colour stands for "none".
class TBaseStyleColorSettings : public TObject {
public:
    TBaseStyleColorSettings(TMyCustomListViewV2* view, QColor color, QColor textColor, QColor borderColor);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& c) { Set(FColor, c, tbsColor); }
    QColor TextColor() const { return FTextColor; }
    void SetTextColor(const QColor& c) { Set(FTextColor, c, tbsTextColor); }
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& c) { Set(FBorderColor, c, tbsBorderColor); }
    // Bold, italic, underline, strike out: the parts of a font style.
    QFont ApplyTextStyle(QFont font) const;
    void SetTextStyle(bool bold, bool italic, bool underline, bool strikeOut);

    TBaseStyleChangedEvent OnChanged;

private:
    void Set(QColor& field, const QColor& value, TBaseStyleChangedFlag flag);
    TMyCustomListViewV2* FMyListView;
    QColor FColor;
    QColor FTextColor;
    QColor FBorderColor;
    bool FBold = false, FItalic = false, FUnderline = false, FStrikeOut = false;
};

// Colours a cell is drawn with; a view's DrawCellHook may change them.
struct TListCellColors {
    QColor Brush;
    QColor Pen;
    QColor Text;
    QFont Font;
    bool Highlighted = false; // drawn in a selection or focus style
};

// The state images (0 downloaded, 1 valid, 2 not valid, 3 and 4 changed,
// 5 not initialised) at the given size; a null pixmap for any other index.
QPixmap ListStateImage(int index, int size);

class TMyCustomListViewV2 : public QTreeView, public TObject {
    Q_OBJECT
public:
    // The view takes the model as its child.
    explicit TMyCustomListViewV2(TMyCustomListModel* model, QWidget* parent = nullptr);
    ~TMyCustomListViewV2() override;

    TMyCustomListModel* ListModel() const { return FModel; }

    TBaseStyleColorSettings* StyleEnabled() const { return FEnabledStyle.get(); }
    TBaseStyleColorSettings* StyleDisabled() const { return FDisabledStyle.get(); }
    TBaseStyleColorSettings* StyleSelected() const { return FSelectedStyle.get(); }
    TBaseStyleColorSettings* StyleFocused() const { return FFocusedStyle.get(); }
    TBaseStyleColorSettings* StyleNotFocused() const { return FNotFocusedStyle.get(); }
    bool OriginalSelectMode() const { return FOrigSelectFocusMode; }
    void SetOriginalSelectMode(bool on);
    bool EditModeOn() const { return FModel->EditModeOn(); }
    void SetEditModeOn(bool on) { FModel->SetEditModeOn(on); }
    bool DbClickEditItemEnabled() const { return FDbClickEditItemOn; }
    void SetDbClickEditItemEnabled(bool on) { FDbClickEditItemOn = on; }
    // The menu shown outside edit mode (not owned).
    QMenu* PopupMenu() const { return FOrigPopupMenu.data(); }
    void SetPopupMenu(QMenu* menu) { FOrigPopupMenu = menu; }
    QMenu* EditModePopupMenu() const { return FEditModePopupMenu; }
    // The action of a pop-up item, for tests and forms.
    QAction* EditModeAction(int tag) const;

    // Enabled state that respects a view following a missing table.
    void SetEnabled(bool on);

    void SetColumnsFitContents(bool on);
    void FitColumnsToContents();

    void SelectAll();
    void DeSelectAll();
    void SelectInvert();
    void SetSelected(int aItemIndex);
    void StartEditItem() { FModel->EditItem(CurrentSelection()); }
    void StartAddNewItem() { FModel->AddNewItem(CurrentSelection()); }
    void StartInsertNewItem() { FModel->InsertNewItem(CurrentSelection()); }
    // Runs a pop-up item when it is enabled and visible.
    void EditModePopupMenuItemClick(int tag);
    TListSelection CurrentSelection() const;
    // The selected rows' texts, tab-separated, one line each (hidden rows give nothing).
    QString SelectedRowsText() const;
    // The width column `column` needs for every row's text and its caption to show whole.
    int ColumnContentWidth(int column) const;
    // The width its caption needs.
    int CaptionWidth(int column) const;
    // The shown columns' widths with the frame and a vertical scroll bar: the
    // width that shows every column whole.
    int ShownColumnsWidth() const;

    // Called before a cell's text is drawn; descendants change the colours.
    virtual void DrawCellHook(const QModelIndex& /*index*/, bool /*highlighted*/, TListCellColors& /*colors*/) const {}
    // Cell colours by the styles and the row's state.
    TListCellColors CellColors(const QModelIndex& index, bool selected, bool current) const;

    void keyboardSearch(const QString& search) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void StyleSettingsChanged();
    friend class TBaseStyleColorSettings;

private:
    void BuildActions();
    void SyncActions();
    void RefreshPopup();
    void ApplyColumns();
    void ScheduleColumnsFit();
    void ApplyBackground();
    void ApplyEditMode(bool on);
    void ApplyRowSelection(const std::function<bool(int row, bool selected)>& wanted);

    TMyCustomListModel* FModel;
    std::unique_ptr<TBaseStyleColorSettings> FEnabledStyle, FDisabledStyle, FSelectedStyle, FFocusedStyle,
        FNotFocusedStyle;
    bool FOrigSelectFocusMode = false;
    bool FHideSelection = true;
    bool FMyMultiSelectOn = true;
    bool FDbClickEditItemOn = true;
    QMenu* FEditModePopupMenu = nullptr;
    QPointer<QMenu> FOrigPopupMenu;
    std::map<int, QAction*> FActions;
    int FCurrentBeforeReset = -1;
    bool FSyncingColumns = false;
    bool FFitColumns = false;
    bool FFitPending = false;
};

// Draws one cell of a TMyCustomListViewV2.
class TMyListViewItemDelegate : public QStyledItemDelegate {
public:
    explicit TMyListViewItemDelegate(TMyCustomListViewV2* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A left click inside a row's check box (placed as it is drawn) toggles it.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QRect CheckBoxRect(const QRect& cell) const;
    // The width a cell needs to draw its text whole (check box and state image included).
    int CellWidth(const QModelIndex& index) const;

private:
    TMyCustomListViewV2* FView;
};
