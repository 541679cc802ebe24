#pragma once
// The dialogs of a node window whose tab is behind another one wait there
// until it comes to the front: many networks detecting at once would pile
// their dialogs up.
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>

class QMdiSubWindow;
class QWidget;

class TNodeDialogsBehindView : public QObject {
public:
    // The dialogs are the window's own (children, shown as windows).
    TNodeDialogsBehindView(QWidget* window, std::initializer_list<QWidget*> dialogs);

    // Whether a dialog kept back is still worth showing when the window comes to the front.
    std::function<bool(QWidget* dialog)> StillWanted;

    // The window's sub-window, once shown: its area says which tab is in front.
    void WatchArea(QMdiSubWindow* sub);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window is the one shown of those in its area.
    bool InFront() const;
    void ShowWhenInFront();
    void HideBehind(QWidget* dialog);

    QWidget* FWindow;
    QList<QPointer<QWidget>> FDialogs;
    QPointer<QObject> FWatchedArea;
    QList<QPointer<QWidget>> FBehind;
    bool FHiding = false;
};
