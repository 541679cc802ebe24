#pragma once
// The texts a window shows, one line each in the order of its widgets: what a
// picture of it shows in words. The user guide's pictures keep them beside
// them, so a window that changed tells its picture is out of date.
#include <QString>
#include <QStringList>

class QWidget;

namespace viewtexts {

// Every visible label, button, box, tab and list cell of root and its children.
QStringList ViewTexts(QWidget* root);

// The first line where two lists differ, with a few lines of each around it;
// empty when they are the same.
QString FirstDifference(const QStringList& kept, const QStringList& shown);

// How root and each of its visible widgets look, one line each in the order
// ViewTexts reads them: class and name, place in root and size, the colour
// most of its pixels show (from root's own drawing, as its picture is taken),
// its palette's text colour; an item view also its columns' widths and each
// shown row's colour. What a moment shows (the line state) is kept as such.
QStringList ViewLooks(QWidget* root);

// The first line where two looks differ beyond the tolerances: numbers (places
// and sizes) by more than kLookPixels, colours by more than kLookColour in a
// channel; every other word alike. Empty when they agree.
constexpr int kLookPixels = 2;
constexpr int kLookColour = 12;
QString FirstLookDifference(const QStringList& kept, const QStringList& shown);

} // namespace viewtexts
