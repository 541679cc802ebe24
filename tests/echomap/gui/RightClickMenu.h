#pragma once
// A right click as the user makes it: through the window system, so the
// platform's context-menu event follows the press as it does under a real
// mouse. The pop-up menu that opens is read while it is open (its entries by
// path, "File Operations/Save to file..."), then closed, or one of its
// entries is clicked.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <map>

struct TOpenedMenu {
    bool Opened = false;
    // The entry asked for was clicked.
    bool Picked = false;
    // Visible entries by path, with their actions (submenus by title).
    std::map<QString, QPointer<QAction>> Entries;

    bool Has(const QString& path) const { return Entries.count(path) > 0; }
    bool Enabled(const QString& path) const
    {
        const auto it = Entries.find(path);
        return it != Entries.end() && it->second && it->second->isEnabled();
    }
    QAction* Action(const QString& path) const
    {
        const auto it = Entries.find(path);
        return it == Entries.end() ? nullptr : it->second.data();
    }
    QStringList Paths() const
    {
        QStringList paths;
        for (const auto& e : Entries)
            paths << e.first;
        return paths;
    }
    // The enabled entries' paths (in path order).
    QStringList EnabledPaths() const
    {
        QStringList paths;
        for (const auto& e : Entries)
            if (e.second && e.second->isEnabled())
                paths << e.first;
        return paths;
    }
};

inline void CollectMenuEntries(const QMenu* menu, const QString& prefix, TOpenedMenu& into)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString path = prefix + QString(a->text()).remove(QLatin1Char('&'));
        into.Entries[path] = a;
        if (a->menu())
            CollectMenuEntries(a->menu(), path + QLatin1Char('/'), into);
    }
}

// Right-clicks `target` at `pos` (its own coordinates) and returns the menu
// that opened (Opened false: none within two seconds); a top-level entry
// named `pick` is clicked in it when it is enabled.
inline TOpenedMenu RightClickMenu(QWidget* target, const QPoint& pos, const QString& pick = QString())
{
    QWidget* top = target->window();
    if (!top->isVisible())
        top->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(top);
    TOpenedMenu opened;
    QTimer poll;
    poll.setInterval(5);
    // Polls from inside the menu's own loop too (a panel's menu runs modally).
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || opened.Opened)
            return;
        opened.Opened = true;
        CollectMenuEntries(menu, QString(), opened);
        QAction* chosen = pick.isEmpty() ? nullptr : opened.Action(pick);
        if (chosen && chosen->isEnabled() && menu->actions().contains(chosen)) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
            opened.Picked = true;
        }
        if (menu->isVisible())
            menu->close();
    });
    poll.start();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, target->mapTo(top, pos));
    QElapsedTimer waited;
    waited.start();
    while (!opened.Opened && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    poll.stop();
    return opened;
}
