#include "ViewTexts.h"

#include "app/NodeStatusPanelView.h"
#include "windows/MeasValueFieldView.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

namespace viewtexts {
namespace {

// A node window's status panels follow the line from request to request: what
// a moment shows of them (the line's state, the device asked, a countdown) is
// kept as what it stands for.
QString StatusText(QString text)
{
    static const QRegularExpression state(QStringLiteral("^(IDLE|TX|WAIT|RX|READY|TIMEDOUT|FAILED)$"));
    static const QRegularExpression asking(QStringLiteral("^(.*progress\\.\\.\\.).*$"));
    static const QRegularExpression time(QStringLiteral("[0-9]+:[0-9]{2}:[0-9]{2}"));
    if (text.contains(state))
        return QStringLiteral("<line state>");
    return text.replace(asking, QStringLiteral("\\1 <device>")).replace(time, QStringLiteral("<time>"));
}

// One line per cell, the header first; a tree's children under their parent.
void ModelTexts(const QAbstractItemModel* model, const QModelIndex& parent, const QString& path, QStringList& out)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex at = model->index(row, column, parent);
            QString cell = at.data(Qt::DisplayRole).toString();
            const QVariant check = at.data(Qt::CheckStateRole);
            if (check.isValid())
                cell.prepend(check.toInt() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] "));
            cells << cell;
        }
        const QString here = path.isEmpty() ? QString::number(row + 1) : path + QLatin1Char('.') + QString::number(row + 1);
        out << QStringLiteral("row %1: %2").arg(here, cells.join(QStringLiteral(" | ")));
        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            ModelTexts(model, first, here, out);
    }
}

QString HeaderTexts(const QHeaderView* header)
{
    if (!header || header->isHidden() || !header->model())
        return {};
    QStringList names;
    for (int i = 0; i < header->count(); ++i)
        if (!header->isSectionHidden(i))
            names << header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString();
    return names.join(QStringLiteral(" | "));
}

QString Checked(const QAbstractButton* b)
{
    return b->isCheckable() ? (b->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : QString();
}

void WidgetTexts(QWidget* w, QWidget* root, QStringList& out)
{
    if (w != root && !w->isVisibleTo(root))
        return;
    const QString off = w->isEnabled() ? QString() : QStringLiteral(" (disabled)");
    bool inside = true; // whether its children are read too
    if (auto* field = dynamic_cast<TMeasValueField*>(w)) {
        out << QStringLiteral("value: ") + field->text() + off;
    } else if (auto* panel = dynamic_cast<TNodeStatusPanel*>(w)) {
        if (!panel->text().isEmpty())
            out << QStringLiteral("status: ") + StatusText(panel->text());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (!label->text().isEmpty())
            out << QStringLiteral("label: ") + label->text() + off;
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (!button->text().isEmpty() || button->isCheckable())
            out << QStringLiteral("button: ") + button->text() + Checked(button) + off;
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        out << QStringLiteral("edit: ") + edit->text() + off;
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        out << QStringLiteral("choice: ") + combo->currentText() + off;
        inside = false;
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        out << QStringLiteral("number: ") + spin->text() + off;
        inside = false;
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        out << QStringLiteral("text: ") + text->toPlainText();
        inside = false;
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        out << QStringLiteral("text: ") + rich->toPlainText();
        inside = false;
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                names << (i == tabs->currentIndex() ? QStringLiteral("*") : QString()) + tabs->tabText(i);
        out << QStringLiteral("tabs: ") + names.join(QStringLiteral(" | "));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (!group->title().isEmpty())
            out << QStringLiteral("group: ") + group->title() + (group->isCheckable() ? (group->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : QString());
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        if (view->model()) {
            if (auto* table = dynamic_cast<QTableView*>(view)) {
                if (const QString h = HeaderTexts(table->horizontalHeader()); !h.isEmpty())
                    out << QStringLiteral("columns: ") + h;
            } else if (auto* tree = dynamic_cast<QTreeView*>(view)) {
                if (const QString h = HeaderTexts(tree->header()); !h.isEmpty())
                    out << QStringLiteral("columns: ") + h;
            }
            ModelTexts(view->model(), view->rootIndex(), QString(), out);
        }
        inside = false;
    } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
        QStringList names;
        for (const QAction* a : bar->actions())
            if (a->isVisible())
                names << a->text();
        out << QStringLiteral("menu: ") + names.join(QStringLiteral(" | "));
        inside = false;
    } else if (auto* tools = qobject_cast<QToolBar*>(w)) {
        // Its actions, not its buttons: which buttons fit depends on the screen.
        QStringList names;
        for (const QAction* a : tools->actions())
            if (a->isVisible() && !a->isSeparator())
                names << a->text() + (a->isCheckable() ? (a->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : QString())
                        + (a->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        out << QStringLiteral("tools: ") + names.join(QStringLiteral(" | "));
        inside = false;
    } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
        if (!status->currentMessage().isEmpty())
            out << QStringLiteral("status: ") + status->currentMessage();
    }
    if (!inside)
        return;
    for (QObject* child : w->children())
        if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow())
            WidgetTexts(c, root, out);
}

} // namespace

QStringList ViewTexts(QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    if (!root->windowTitle().isEmpty())
        out << QStringLiteral("window: ") + root->windowTitle();
    WidgetTexts(root, root, out);
    return out;
}

QString FirstDifference(const QStringList& kept, const QStringList& shown)
{
    const qsizetype n = std::min(kept.size(), shown.size());
    qsizetype at = 0;
    while (at < n && kept[at] == shown[at])
        ++at;
    if (at == n && kept.size() == shown.size())
        return {};
    auto around = [at](const QStringList& lines) {
        QStringList part;
        for (qsizetype i = std::max<qsizetype>(0, at - 2); i < std::min(lines.size(), at + 3); ++i)
            part << QStringLiteral("%1%2: %3").arg(i == at ? QStringLiteral("> ") : QStringLiteral("  ")).arg(i + 1).arg(lines[i]);
        return part.join(QLatin1Char('\n'));
    };
    return QStringLiteral("line %1 differs\n-- kept beside the picture:\n%2\n-- the window shows now:\n%3")
        .arg(at + 1)
        .arg(around(kept), around(shown));
}

} // namespace viewtexts
