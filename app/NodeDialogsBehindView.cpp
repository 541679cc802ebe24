/*
 * Watches the show and hide events of a window's dialogs and keeps those it hid itself in FBehind.
 * A change of tab hides the visible ones or brings back those that StillWanted approves. WatchArea
 * has to be called once the sub-window is in its area, or tab changes go unnoticed.
 */
#include "app/NodeDialogsBehindView.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

TNodeDialogsBehindView::TNodeDialogsBehindView(QWidget* window, std::initializer_list<QWidget*> dialogs)
    : QObject(window)
    , FWindow(window)
{
    for (QWidget* dialog : dialogs) {
        FDialogs << dialog;
        dialog->installEventFilter(this);
    }
}

void TNodeDialogsBehindView::WatchArea(QMdiSubWindow* sub)
{
    if (QMdiArea* area = sub->mdiArea(); area && area != FWatchedArea) {
        FWatchedArea = area;
        connect(area, &QMdiArea::subWindowActivated, this, [this] { ShowWhenInFront(); });
    }
}

bool TNodeDialogsBehindView::InFront() const
{
    auto* sub = qobject_cast<QMdiSubWindow*>(FWindow->parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    const QMdiSubWindow* current = area ? area->currentSubWindow() : nullptr;
    // A window outside an MDI area, or an area without a current tab, counts as in front, so
    // nothing is held back.
    return !current || current == sub;
}

void TNodeDialogsBehindView::ShowWhenInFront()
{
    const bool inFront = InFront();
    for (QWidget* dialog : FDialogs) {
        if (!dialog)
            continue;
        if (inFront && FBehind.contains(dialog)) {
            FBehind.removeAll(dialog);
            // A run that ended while the dialog was kept back hid nothing we would see.
            if (StillWanted && StillWanted(dialog))
                dialog->show();
        } else if (!inFront && dialog->isVisible()) {
            HideBehind(dialog);
        }
    }
}

void TNodeDialogsBehindView::HideBehind(QWidget* dialog)
{
    if (!FBehind.contains(dialog))
        FBehind << dialog;
    // The hide event arrives within hide(); the flag keeps eventFilter from taking it for a hide
    // by the program, which would drop the dialog from FBehind.
    FHiding = true;
    dialog->hide();
    FHiding = false;
}

bool TNodeDialogsBehindView::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* dialog = qobject_cast<QWidget*>(watched); dialog && dialog->parentWidget() == FWindow && dialog->isWindow()) {
        if (event->type() == QEvent::Show && !InFront()) {
            // Queued, so that the dialog is not hidden from inside its own show event. By then it
            // may be gone, hidden or in front, hence the second check.
            QMetaObject::invokeMethod(this, [this, d = QPointer<QWidget>(dialog)] {
                if (d && d->isVisible() && !InFront())
                    HideBehind(d);
            }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Hide && !FHiding) {
            FBehind.removeAll(dialog);
        }
    }
    return QObject::eventFilter(watched, event);
}
