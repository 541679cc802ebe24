#pragma once
// The colour box of the settings dialogs: "Custom..." first, then the standard
// and the system colours by name; any other colour shows as its own entry.
// Also the one place where a stored colour becomes a QColor.
#include "windows/TColorTable.h"

#include <QColor>
#include <QComboBox>
#include <QPalette>

#include <functional>

// System colours take the palette colour the table names; clNone is transparent.
QColor TColorToQColor(TColor color, const QPalette& palette);
QColor TColorToQColor(TColor color);                  // with the application's palette
TColor QColorToTColor(const QColor& color);           // always a plain colour

class TColorComboBoxView : public QComboBox {
    Q_OBJECT
public:
    explicit TColorComboBoxView(QWidget* parent = nullptr);

    TColor Color() const { return FColor; }
    // From code: no OnChange.
    void SetColor(TColor color);

    // The user picked another colour (from the list or through "Custom...").
    std::function<void()> OnChange;

    static QString ColorCaption(TColor color);

private:
    void Picked(int index);
    void ShowColor();
    int IndexOfColor(TColor color) const;

    TColor FColor = TColors::clBlack;
    int FOtherIndex = -1; // the entry of a colour the lists do not name
};
