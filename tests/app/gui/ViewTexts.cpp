/*
 * Turns a live widget tree into a list of text lines and finds the first line where two such lists
 * part. One walk records what the widgets say, the other where they stand and which colours they
 * show, measured in a single picture of the root. Both go depth first, pass over widgets hidden
 * within the root and child windows, and append to one shared list. Lists are compared by
 * position, so the order of lines, and for looks the number of words in a line, belong to the
 * format: changing either makes lists kept earlier differ. Texts must match exactly, while looks
 * allow a tolerance for numbers and colours.
 */
#include "ViewTexts.h"

#include "app/NodeStatusPanelView.h"
#include "windows/MeasValueFieldView.h"

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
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
    // The state must be the whole text: "WAIT" is replaced, "WAIT 3" is not.
    static const QRegularExpression state(QStringLiteral("^(IDLE|TX|WAIT|RX|READY|TIMEDOUT|FAILED)$"));
    static const QRegularExpression asking(QStringLiteral("^(.*progress\\.\\.\\.).*$"));
    static const QRegularExpression time(QStringLiteral("[0-9]+:[0-9]{2}:[0-9]{2}"));
    if (text.contains(state))
        return QStringLiteral("<line state>");
    // The device goes first, taking with it whatever follows "progress...", a time included. "In
    // progress... A1 0:00:05" becomes "In progress... <device>", while a time elsewhere, as in
    // "left 0:12:05", becomes "left <time>".
    return text.replace(asking, QStringLiteral("\\1 <device>")).replace(time, QStringLiteral("<time>"));
}

// One line per cell, the header first; a tree's children under their parent.
void ModelTexts(const QAbstractItemModel* model, const QModelIndex& parent, const QString& path, QStringList& out)
{
    // Goes by the model and never asks the view, so the children of a collapsed branch are listed
    // too. An invalid parent stands for the top level.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex at = model->index(row, column, parent);
            QString cell = at.data(Qt::DisplayRole).toString();
            // An invalid value means that the cell has no check box and gets no mark. A partly
            // checked cell reads "[ ]", as only Qt::Checked gives the cross.
            const QVariant check = at.data(Qt::CheckStateRole);
            if (check.isValid())
                cell.prepend(check.toInt() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] "));
            cells << cell;
        }
        // Rows count from 1 and a child adds its number to its parent's: the first child of the
        // second row is "2.1".
        const QString here = path.isEmpty() ? QString::number(row + 1) : path + QLatin1Char('.') + QString::number(row + 1);
        out << QStringLiteral("row %1: %2").arg(here, cells.join(QStringLiteral(" | ")));
        // Children are looked for under the first column only, where Qt's tree models keep them by
        // convention.
        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            ModelTexts(model, first, here, out);
    }
}

// Gives an empty string for a missing or hidden header or one without a model, and the caller then
// writes no columns line. Names come in the model's column order, the order of the cells in the
// row lines, even if the user has moved the sections.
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

// The first type that matches decides the line, so the order of the tests matters: a type that
// derives from another one in the chain has to be tested before it. A widget that matches none
// writes nothing, but its children are still read.
void WidgetTexts(QWidget* w, QWidget* root, QStringList& out)
{
    // Visibility is judged relative to the root, so a root that was never shown can be read as
    // well. The root itself is exempt from the test.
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
        // An editable combo box and a spin box hold a line edit of their own; going inside would
        // write the same value a second time as an edit line.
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
        // Hidden tabs are left out and the current one is starred, as in "*General | Limits".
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
            // Starts at the view's root index, so a view set on a branch of its model lists that
            // branch only, numbered from 1.
            ModelTexts(view->model(), view->rootIndex(), QString(), out);
        }
        // The headers, scroll bars and viewport are child widgets too, and have nothing to add to
        // the model's texts.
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
        // The children are still read after this, so labels placed in the status bar get their own
        // lines.
        if (!status->currentMessage().isEmpty())
            out << QStringLiteral("status: ") + status->currentMessage();
    }
    if (!inside)
        return;
    // Dialogs and other windows owned by a widget are children as well; isWindow keeps them out of
    // this view's lines.
    for (QObject* child : w->children())
        if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow())
            WidgetTexts(c, root, out);
}

// The colour most pixels of `area` show in `image`: pixels are counted in
// bins of 32 steps a channel, so that the shades of one gradient (a button's
// face) count as one colour, and the bin's mean is given (the smallest bin on a
// tie, so the choice never depends on the order pixels are counted).
QString MostColour(const QImage& image, const QRect& area)
{
    // A widget may reach beyond the picture, for instance when scrolled partly away. Only the part
    // inside is counted, and "none" stands for a widget wholly outside.
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return QStringLiteral("none");
    struct TBin {
        qint64 count = 0, red = 0, green = 0, blue = 0;
    };
    QHash<int, TBin> bins;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // Reading the pixels as QRgb needs a picture of 32 bits a pixel, which ViewLooks provides
        // by converting to RGB32.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = line[x];
            // The top three bits of each channel make a key from 0 to 511. Orange (255, 165, 0)
            // gives 7, 5 and 0, so 7 * 64 + 5 * 8 + 0 = 488.
            TBin& bin = bins[(qRed(p) >> 5) << 6 | (qGreen(p) >> 5) << 3 | qBlue(p) >> 5];
            ++bin.count;
            bin.red += qRed(p);
            bin.green += qGreen(p);
            bin.blue += qBlue(p);
        }
    }
    // The area holds at least one pixel, so the first bin met beats the zero count. The -1 is
    // never left standing, and the mean never divides by zero.
    int best = -1;
    TBin most;
    for (auto it = bins.cbegin(); it != bins.cend(); ++it)
        if (it.value().count > most.count || (it.value().count == most.count && it.key() < best)) {
            best = it.key();
            most = it.value();
        }
    // Half the count is added to round to the nearest step: a sum of 10 over 4 pixels gives (10 +
    // 2) / 4 = 3.
    const auto mean = [&](qint64 sum) { return int((sum + most.count / 2) / most.count); };
    return QColor(mean(most.red), mean(most.green), mean(most.blue)).name();
}

// Widgets whose insides are no widgets of the window's own making: read whole.
bool LookedAtWhole(const QWidget* w)
{
    // A type added here loses the lines of its children, which changes the looks of each view that
    // holds one. Containers not named, such as a group box, are walked into.
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QMenuBar*>(w)
        || qobject_cast<const QToolBar*>(w) || qobject_cast<const QTabBar*>(w)
        || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w)
        || qobject_cast<const QCustomPlot*>(w) || dynamic_cast<const TNodeStatusPanel*>(w)
        || dynamic_cast<const TMeasValueField*>(w);
}

// The rows an item view shows, each as the band it covers in the viewport.
QList<QRect> ShownRows(const QAbstractItemView* view)
{
    QList<QRect> rows;
    const QRect port = view->viewport()->rect();
    // The row's height is taken from one cell and its width from the viewport. Clipping leaves
    // only the part in sight, and a row out of sight gives an invalid band.
    auto band = [&](const QModelIndex& index) {
        const QRect cell = view->visualRect(index);
        return QRect(0, cell.top(), port.width(), cell.height()).intersected(port);
    };
    if (auto* tree = qobject_cast<const QTreeView*>(view)) {
        // Starts at the item on the viewport's top edge and goes down through expanded children
        // until a band falls out of sight, so a long tree costs only its shown rows. An empty tree
        // gives no valid index and no rows.
        for (QModelIndex at = tree->indexAt(QPoint(0, 0)); at.isValid() && band(at).isValid(); at = tree->indexBelow(at))
            rows << band(at);
        return rows;
    }
    // The view must have a model; WidgetLooks checks that before it calls.
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
        if (const QRect b = band(m->index(r, 0, view->rootIndex())); b.isValid())
            rows << b;
    return rows;
}

// Writes one line for the widget, then one for each row in sight if it is an item view, then the
// lines of its children.
void WidgetLooks(QWidget* w, QWidget* root, const QImage& image, int depth, QStringList& out)
{
    if (w != root && !w->isVisibleTo(root))
        return;
    // Relative to the root's corner, which is also the picture's, so the same point serves for the
    // line and for counting pixels.
    const QPoint at = w->mapTo(root, QPoint(0, 0));
    // The indent is for the reader only: LinesAgree drops empty words, so depth alone is no
    // difference.
    const QString indent(2 * depth, QLatin1Char(' '));
    // The dash keeps a nameless widget's line at the same number of words.
    const QString name = w->objectName().isEmpty() ? QStringLiteral("-") : w->objectName();
    QString background = MostColour(image, QRect(at, w->size()));
    // The line state panel's colour is that of the moment it was taken.
    if (auto* panel = dynamic_cast<TNodeStatusPanel*>(w); panel && StatusText(panel->text()) == QStringLiteral("<line state>"))
        background = QStringLiteral("line-state");
    // The background is measured in the picture, but the foreground is what the palette says,
    // since text covers too few pixels to be counted.
    QString line = QStringLiteral("%1%2 %3 at %4 %5 size %6 %7 bg %8 fg %9")
                       .arg(indent, QString::fromLatin1(w->metaObject()->className()), name)
                       .arg(at.x())
                       .arg(at.y())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(background, w->palette().color(w->foregroundRole()).name());
    auto* view = qobject_cast<QAbstractItemView*>(w);
    const QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(view))
        header = tree->header();
    // Widths follow as separate words, so each is compared with the pixel tolerance, while a
    // column hidden or added changes the word count.
    if (header && !header->isHidden()) {
        line += QStringLiteral(" columns");
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                line += QLatin1Char(' ') + QString::number(header->sectionSize(i));
    }
    out << line;
    if (view && view->model()) {
        // Row bands are in the viewport's coordinates and the picture in the root's. With the
        // viewport at 11, 90, a band at height 20 is counted at height 110.
        const QPoint port = view->viewport()->mapTo(root, QPoint(0, 0));
        int n = 0;
        for (const QRect& band : ShownRows(view))
            out << QStringLiteral("%1  row %2 bg %3").arg(indent).arg(++n).arg(MostColour(image, band.translated(port)));
    }
    // A root of one of these types is still walked into.
    if (w != root && LookedAtWhole(w))
        return;
    for (QObject* child : w->children())
        if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow())
            WidgetLooks(c, root, image, depth + 1, out);
}

// Words of a looks line: numbers and colours compared with their tolerance.
bool WordsAgree(const QString& kept, const QString& shown, QString* why)
{
    // Both words must be whole numbers to be compared as such; a number against a word falls
    // through to the exact comparison. The reason is written only on failure, and the callers
    // always pass a place for it.
    bool keptNumber = false, shownNumber = false;
    const int a = kept.toInt(&keptNumber), b = shown.toInt(&shownNumber);
    if (keptNumber && shownNumber) {
        if (std::abs(a - b) <= kLookPixels)
            return true;
        *why = QStringLiteral("%1 px where the picture has %2 (more than %3 px apart)").arg(b).arg(a).arg(kLookPixels);
        return false;
    }
    // QColor::name writes lower case, which is all this accepts. Each channel has to be within the
    // tolerance by itself. "none" and "line-state" are no colours and must match exactly.
    static const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{6}$"));
    if (colour.match(kept).hasMatch() && colour.match(shown).hasMatch()) {
        const QColor c(kept), d(shown);
        if (std::abs(c.red() - d.red()) <= kLookColour && std::abs(c.green() - d.green()) <= kLookColour
            && std::abs(c.blue() - d.blue()) <= kLookColour)
            return true;
        *why = QStringLiteral("colour %1 where the picture has %2").arg(shown, kept);
        return false;
    }
    if (kept == shown)
        return true;
    *why = QStringLiteral("\"%1\" where the picture has \"%2\"").arg(shown, kept);
    return false;
}

bool LinesAgree(const QString& kept, const QString& shown, QString* why)
{
    const QStringList k = kept.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList s = shown.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Checked first, since the loop below takes words from both lines at the same index.
    if (k.size() != s.size()) {
        *why = QStringLiteral("%1 words where the picture has %2").arg(s.size()).arg(k.size());
        return false;
    }
    for (qsizetype i = 0; i < k.size(); ++i)
        if (!WordsAgree(k[i], s[i], why))
            return false;
    return true;
}

QString Around(const QStringList& lines, qsizetype at)
{
    QStringList part;
    for (qsizetype i = std::max<qsizetype>(0, at - 2); i < std::min(lines.size(), at + 3); ++i)
        part << QStringLiteral("%1%2: %3").arg(i == at ? QStringLiteral("> ") : QStringLiteral("  ")).arg(i + 1).arg(lines[i]);
    return part.join(QLatin1Char('\n'));
}

} // namespace

QStringList ViewLooks(QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    // One picture serves for all widgets, so their colours come from the same moment.
    const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    WidgetLooks(root, root, image, 0, out);
    return out;
}

QString FirstLookDifference(const QStringList& kept, const QStringList& shown)
{
    const qsizetype n = std::min(kept.size(), shown.size());
    QString why;
    qsizetype at = 0;
    // Stops at the first line that disagrees, with the reason left in why.
    while (at < n && LinesAgree(kept[at], shown[at], &why))
        ++at;
    if (at == n) {
        if (kept.size() == shown.size())
            return {};
        why = QStringLiteral("%1 lines where the picture has %2").arg(shown.size()).arg(kept.size());
    }
    // The three texts go in with a single call, so a "%1" inside a quoted line is not taken for a
    // place to fill.
    return QStringLiteral("line %1 differs: %2\n-- kept beside the picture:\n%3\n-- the window shows now:\n%4")
        .arg(at + 1)
        .arg(why, Around(kept, at), Around(shown, at));
}

QStringList ViewTexts(QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    // Only the root's title is read, as the walk passes over other windows.
    if (!root->windowTitle().isEmpty())
        out << QStringLiteral("window: ") + root->windowTitle();
    WidgetTexts(root, root, out);
    return out;
}

// Compares whole lines exactly, which is why the passing states, devices and times are replaced
// when the texts are read. An empty result means that the lists are equal.
QString FirstDifference(const QStringList& kept, const QStringList& shown)
{
    const qsizetype n = std::min(kept.size(), shown.size());
    qsizetype at = 0;
    while (at < n && kept[at] == shown[at])
        ++at;
    // A list that is merely longer also differs, at the first line the other one lacks.
    if (at == n && kept.size() == shown.size())
        return {};
    return QStringLiteral("line %1 differs\n-- kept beside the picture:\n%2\n-- the window shows now:\n%3")
        .arg(at + 1)
        .arg(Around(kept, at), Around(shown, at));
}

} // namespace viewtexts
