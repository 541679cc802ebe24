#pragma once
// The diagram settings dialog as a user works it: shown, a page chosen by a
// click in the tree, boxes clicked, limits typed, colours stepped with the
// keyboard, then Ok. Runner() gives the scripted message service's
// FormRunner, which runs the dialog in place of a person.
#include "common/UserClick.h"
#include "windows/ColorComboBoxView.h"
#include "windows/DiagramAxisSettingsFrame.h"
#include "windows/GenDiagramSettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <qcustomplot.h>

#include <functional>
#include <string>

namespace diagramuser {

// A left click at a widget position; the centre by default.
inline void Click(QWidget* w, QPoint pos = QPoint(-1, -1))
{
    UserClick(w, pos == QPoint(-1, -1) ? QPointF(-1, -1) : QPointF(pos));
}

inline void PressKeyOn(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

// A check box clicked on its indicator until it shows `on`.
inline void SetChecked(QCheckBox* box, bool on)
{
    if (box->isChecked() != on)
        Click(box, QPoint(8, box->height() / 2));
}

// The whole text selected and the number typed over it.
inline void TypeValue(QDoubleSpinBox* edit, double value)
{
    edit->setFocus();
    PressKeyOn(edit, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QString::number(value))
        PressKeyOn(edit, c.unicode(), Qt::NoModifier, QString(c));
}

// The next colour of the list, chosen with the Down key.
inline TColor StepColour(TColorComboBoxView* box)
{
    box->setFocus();
    PressKeyOn(box, Qt::Key_Down);
    return box->Color();
}

inline QTreeWidgetItem* FindEntry(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

inline int EntryCount(QTreeWidget* tree, const QString& text)
{
    return int(tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).size());
}

// Clicks the tree entry; the page it shows, or null without such an entry.
inline QWidget* ChoosePage(TGenDiagramSettingsForm* form, const QString& entry)
{
    QTreeWidget* tree = form->DiagramSettingsTreeView;
    QTreeWidgetItem* item = FindEntry(tree, entry);
    if (!item)
        return nullptr;
    tree->scrollToItem(item);
    Click(tree->viewport(), tree->visualItemRect(item).center());
    return tree->currentItem() == item ? form->DiagramSettings_PageList->currentWidget() : nullptr;
}

template <class Frame>
Frame* PageFrame(TGenDiagramSettingsForm* form, const QString& entry)
{
    QWidget* page = ChoosePage(form, entry);
    return page ? page->findChild<Frame*>() : nullptr;
}

// "Automatic" and both "Auto" boxes off, the limits typed.
inline void FixScale(TDiagramAxisSettingsFrame* f, double minimum, double maximum)
{
    SetChecked(f->ScalesAutomatic_CheckBox, false);
    SetChecked(f->ScalesAutoMinimum_CheckBox, false);
    SetChecked(f->ScalesAutoMaximum_CheckBox, false);
    TypeValue(f->ScalesMinimum_SpinEdit, minimum);
    TypeValue(f->ScalesMaximum_SpinEdit, maximum);
}

// Shows the dialog, lets `user` work it and presses Ok.
inline std::function<int(QObject*)> Runner(std::function<void(TGenDiagramSettingsForm*)> user)
{
    return [user](QObject* o) {
        auto* form = qobject_cast<TGenDiagramSettingsForm*>(o);
        if (!form)
            return 0;
        form->show();
        QApplication::processEvents();
        if (user)
            user(form);
        Click(form->OkGomb);
        form->hide();
        return form->result();
    };
}

// The chart as the user sees it: every axis (title, colours, range) and series
// (pen, fill, points, shown), the legend and the title; one line each. The
// range of `rangeNotOf` is left out.
inline std::string PlotLook(QCustomPlot* plot, const QCPAxis* rangeNotOf = nullptr)
{
    QStringList look;
    for (const QCPAxis* a : plot->axisRect()->axes()) {
        QString line = QStringLiteral("axis %1: title %2, labels %3, line %4, shown %5")
                           .arg(a->label(), a->labelColor().name(), a->tickLabelColor().name(), a->basePen().color().name())
                           .arg(a->visible());
        if (a != rangeNotOf)
            line += QStringLiteral(", range %1..%2").arg(a->range().lower).arg(a->range().upper);
        look << line;
    }
    for (int i = 0; i < plot->plottableCount(); ++i) {
        const QCPAbstractPlottable* p = plot->plottable(i);
        const auto* graph = qobject_cast<const QCPGraph*>(p);
        look << QStringLiteral("series %1: pen %2 width %3, fill %4, points %5, shown %6")
                    .arg(p->name(), p->pen().color().name(QColor::HexArgb))
                    .arg(p->pen().width())
                    .arg(p->brush().color().name(QColor::HexArgb))
                    .arg(graph ? int(graph->scatterStyle().shape()) : -1)
                    .arg(p->visible());
    }
    look << QStringLiteral("legend %1 %2 %3")
                .arg(plot->legend->visible())
                .arg(int(plot->legend->brush().style()))
                .arg(plot->legend->brush().color().name());
    if (auto* title = qobject_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0)))
        look << QStringLiteral("title %1 %2").arg(title->text(), title->textColor().name());
    return look.join(QLatin1Char('\n')).toStdString();
}

} // namespace diagramuser
