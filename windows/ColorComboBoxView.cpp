/*
 * Converts between stored TColor values and QColor, and keeps a combo box in step with one chosen
 * colour. Entry 0 opens the colour dialog, the others carry their TColor as item data, and a
 * colour without an entry goes into one spare entry that is reused. SetColor and user picks both
 * end in ShowColor, which selects the matching entry; only a pick that changes the colour calls
 * OnChange.
 */
#include "windows/ColorComboBoxView.h"

#include "core/MessageService.h"

#include <QApplication>
#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

// TColorToQColor casts the table's role and group numbers straight to the Qt enums, so a mismatch
// has to stop the build instead of giving wrong colours.
static_assert(int(pr_WindowText) == QPalette::WindowText && int(pr_Button) == QPalette::Button &&
              int(pr_Light) == QPalette::Light && int(pr_Midlight) == QPalette::Midlight &&
              int(pr_Dark) == QPalette::Dark && int(pr_Mid) == QPalette::Mid && int(pr_Text) == QPalette::Text &&
              int(pr_ButtonText) == QPalette::ButtonText && int(pr_Base) == QPalette::Base &&
              int(pr_Window) == QPalette::Window && int(pr_Shadow) == QPalette::Shadow &&
              int(pr_Highlight) == QPalette::Highlight && int(pr_HighlightedText) == QPalette::HighlightedText &&
              int(pr_Link) == QPalette::Link && int(pr_ToolTipBase) == QPalette::ToolTipBase &&
              int(pr_ToolTipText) == QPalette::ToolTipText);
static_assert(int(pg_Active) == QPalette::Active && int(pg_Disabled) == QPalette::Disabled &&
              int(pg_Inactive) == QPalette::Inactive);

QColor TColorToQColor(TColor color, const QPalette& palette)
{
    // The two special values are handled before the table is asked; clDefault becomes the window
    // colour.
    if (color == TColors::clNone)
        return QColor(Qt::transparent);
    if (color == TColors::clDefault)
        return palette.color(QPalette::Window);
    if (TColorTable::IsSystemColor(color)) {
        // A system colour the table does not list falls back to the window colour.
        const TColorTableEntry* e = TColorTable::Find(color);
        return e ? palette.color(QPalette::ColorGroup(e->Group), QPalette::ColorRole(e->Role))
                 : palette.color(QPalette::Window);
    }
    const TColorRgb rgb = TColorTable::ToRgb(color);
    return QColor(rgb.R, rgb.G, rgb.B);
}

QColor TColorToQColor(TColor color)
{
    return TColorToQColor(color, QApplication::palette());
}

// toRgb comes first so that a colour given as HSV or another model yields its RGB parts.
// Transparency is lost.
TColor QColorToTColor(const QColor& color)
{
    const QColor c = color.toRgb();
    return TColorTable::FromRgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

namespace {

QIcon Swatch(TColor color, const QPalette& palette)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(palette.color(QPalette::Text));
    p.setBrush(TColorToQColor(color, palette));
    // The outline adds one pixel to each dimension, so 15 by 11 fills the 16 by 12 pixmap exactly.
    p.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

TColorComboBoxView::TColorComboBoxView(QWidget* parent) : QComboBox(parent)
{
    addItem(tr("Custom..."));
    const QPalette pal = palette();
    // clNone and clDefault get no entry of their own; if set, they appear in the spare entry.
    for (const auto* list : {&TColorTable::StandardColors(), &TColorTable::SystemColors()})
        for (const TColorTableEntry& e : *list)
            if (e.Color != TColors::clNone && e.Color != TColors::clDefault)
                addItem(Swatch(e.Color, pal), ColorCaption(e.Color), QVariant::fromValue<uint>(e.Color));
    setMaxVisibleItems(20);
    ShowColor();
    // activated reports user choices only, so the setCurrentIndex in ShowColor does not lead back
    // into Picked.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { Picked(index); });
}

QString TColorComboBoxView::ColorCaption(TColor color)
{
    const TColorTableEntry* e = TColorTable::Find(color);
    if (!e)
        return TColorTable::ColorToString(color);
    // "clBtnFace" shows as "BtnFace".
    return QLatin1String(e->Name).mid(2);
}

// Starts at 1 because "Custom..." has no item data and would read as colour 0. The spare entry is
// skipped, so -1 tells ShowColor to fill it anew.
int TColorComboBoxView::IndexOfColor(TColor color) const
{
    for (int i = 1; i < count(); ++i)
        if (i != FOtherIndex && itemData(i).toUInt() == color)
            return i;
    return -1;
}

void TColorComboBoxView::SetColor(TColor color)
{
    FColor = color;
    ShowColor();
}

void TColorComboBoxView::ShowColor()
{
    int index = IndexOfColor(FColor);
    if (index < 0) {
        // The spare entry is inserted once, right after "Custom...", and moves the named colours
        // down by one. It then stays, keeping its last colour available to pick.
        if (FOtherIndex < 0) {
            FOtherIndex = 1;
            insertItem(FOtherIndex, QString());
        }
        setItemText(FOtherIndex, ColorCaption(FColor));
        setItemIcon(FOtherIndex, Swatch(FColor, palette()));
        setItemData(FOtherIndex, QVariant::fromValue<uint>(FColor));
        index = FOtherIndex;
    }
    setCurrentIndex(index);
}

void TColorComboBoxView::Picked(int index)
{
    // Starting from the current colour means a cancelled colour dialog changes nothing, yet
    // SetColor below still runs and moves the selection off "Custom...".
    TColor picked = FColor;
    if (index == 0) {
        QColorDialog dialog(TColorToQColor(FColor, palette()), this);
        dialog.setWindowTitle(tr("Custom colour"));
        if (MessageService().ExecForm(&dialog) == QDialog::Accepted)
            picked = QColorToTColor(dialog.currentColor());
    } else
        picked = itemData(index).toUInt();
    // Must be compared before SetColor overwrites FColor.
    const bool changed = picked != FColor;
    SetColor(picked);
    if (changed && OnChange)
        OnChange();
}
