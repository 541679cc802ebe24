/*
 * Shows a field's state as a small icon and pairs an edit with such a mark in one row widget.
 */
#include "windows/IdentityMarkView.h"

#include "controls/MyBaseControlWithPHForDTMView.h"

#include <QHBoxLayout>

TIdentityMark::TIdentityMark(QWidget* parent)
    : QLabel(parent)
{
    // At least 18 by 18: a 16 by 16 icon gives 18 by 18.
    setFixedSize(TMyImageList::DefaultStateIcon(tmi_Valid).size().expandedTo(QSize(18, 18)));
    ShowLook(tmi_Valid);
}

void TIdentityMark::ShowLook(TMyImageIndexType kind, const QString& reason)
{
    FShown = kind;
    setPixmap(TMyImageList::DefaultStateIcon(kind));
    setToolTip(kind == tmi_Refused ? reason : QString());
}

// The returned box becomes the parent of both edit and mark.
QWidget* WithIdentityMark(QWidget* edit, TIdentityMark*& mark)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    mark = new TIdentityMark(box);
    row->addWidget(mark);
    return box;
}
