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

} // namespace viewtexts
