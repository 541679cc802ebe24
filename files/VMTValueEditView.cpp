/*
 * Builds the number fields and captioned boxes of a point editor, and handles Enter for an event
 * filter to step from one field to the next.
 */
#include "files/VMTValueEditView.h"

#include "controls/NumberBoxView.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

QDoubleSpinBox* NewVMTValueSpinEdit(QWidget* parent, double maximum)
{
    auto* e = new TNumberSpinBox(parent);
    e->setDecimals(3);
    e->setRange(0, maximum);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(120);
    return e;
}

// Adding both widgets to the layout makes them children of the box, which then deletes them.
QGroupBox* NewVMTValueBox(const QString& caption, QDoubleSpinBox* edit, QLabel* unit, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* l = new QHBoxLayout(box);
    l->addWidget(edit, 1);
    QFont f = unit->font();
    f.setBold(true);
    unit->setFont(f);
    unit->setMinimumWidth(50);
    l->addWidget(unit);
    return box;
}

bool VMTEditEnterMovesFocus(QObject* watched, QEvent* event, QWidget* source, QWidget* output, QWidget* ok)
{
    // The cast below is valid only for key events.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (watched == source)
        output->setFocus();
    else if (watched == output)
        ok->setFocus();
    else
        return false;
    return true;
}
