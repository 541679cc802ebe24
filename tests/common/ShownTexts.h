#pragma once
// What a window shows as text, read from its widgets: labels, buttons,
// edits, spin boxes, combo boxes, tab captions, every cell and caption of its
// item views, and its charts' tick labels, axis titles and point labels.
// Also the columns of its lists that show their texts only in part, and the
// numbers it writes with another decimal separator than the one given.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <qcustomplot.h>

#include "controls/MyCustomListView.h"
#include "windows/MeasValueFieldView.h"

#include <algorithm>

struct TShownText {
    QString Where; // the widget's class and name
    QString Text;
};

inline QString WidgetName(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

inline QList<TShownText> ShownTexts(QWidget* window)
{
    QList<TShownText> texts;
    const auto add = [&](const QWidget* w, const QString& text) {
        if (!text.isEmpty())
            texts.append({ WidgetName(w), text });
    };
    add(window, window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, label->text());
        else if (auto* field = dynamic_cast<TMeasValueField*>(w))
            add(w, field->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, button->text());
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            add(w, spin->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            add(w, edit->text());
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            add(w, combo->currentText());
        else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i))
                    add(w, bar->tabText(i));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* m = view->model();
            for (int c = 0; c < m->columnCount(view->rootIndex()); ++c) {
                add(w, m->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
                    add(w, m->index(r, c, view->rootIndex()).data().toString());
            }
        } else if (auto* plot = qobject_cast<QCustomPlot*>(w)) {
            for (QCPAxisRect* rect : plot->axisRects())
                for (QCPAxis* axis : rect->axes()) {
                    if (!axis->visible())
                        continue;
                    add(w, axis->label());
                    if (axis->tickLabels())
                        for (const QString& tick : axis->tickVectorLabels())
                            add(w, tick);
                }
            for (int i = 0; i < plot->itemCount(); ++i)
                if (auto* item = qobject_cast<QCPItemText*>(plot->item(i)); item && item->visible())
                    add(w, item->text());
        }
    }
    return texts;
}

// Widgets that show a version ("1:2.25 (1.1)"): its dots are no decimal separators.
inline const QStringList& VersionWidgetNames()
{
    static const QStringList names { QStringLiteral("DeviceSWFWVer_StaticText") };
    return names;
}

// Decimal numbers (one separator between digits; dates, versions of several
// parts and times are left out, and the version widgets) written with a
// separator other than `separator`, one line each; `checked` counts the numbers looked at.
inline QStringList NumbersWithOtherSeparator(const QList<TShownText>& texts, QChar separator, int* checked = nullptr)
{
    static const QRegularExpression number(QStringLiteral(R"((?<![\w.,])(\d+([.,]\d+)+)(?![.,]?\d))"));
    // What a formatter that mixes the C library's separator into its digits
    // writes: "1,,000000", "0.,00", "0,2-": no number at all, so reported too.
    static const QRegularExpression garbled(QStringLiteral(R"(\d[.,](?:[.,]|\d*-))"));
    QStringList wrong;
    int count = 0;
    for (const TShownText& t : texts) {
        if (VersionWidgetNames().contains(t.Where.section(QLatin1Char(' '), 1)))
            continue;
        if (garbled.match(t.Text).hasMatch())
            wrong << QStringLiteral("%1: garbled number in \"%2\"").arg(t.Where, t.Text);
        for (auto it = number.globalMatch(t.Text); it.hasNext();) {
            const QString found = it.next().captured(1);
            const qsizetype separators = found.count(QLatin1Char('.')) + found.count(QLatin1Char(','));
            if (separators != 1)
                continue;
            ++count;
            if (!found.contains(separator))
                wrong << QStringLiteral("%1: \"%2\" in \"%3\"").arg(t.Where, found, t.Text);
        }
    }
    if (checked)
        *checked = count;
    return wrong;
}

// The width column c needs for its widest cell: the program's list views
// say it themselves; other views get the text, a check box and an icon.
inline int ColumnTextWidth(const QAbstractItemView* view, int c)
{
    if (auto* list = dynamic_cast<const TMyCustomListViewV2*>(view))
        return list->ColumnContentWidth(c);
    const QAbstractItemModel* m = view->model();
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
        const QModelIndex index = m->index(r, c, view->rootIndex());
        int width = metrics.horizontalAdvance(index.data().toString()) + 6;
        if (index.data(Qt::CheckStateRole).isValid())
            width += view->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        if (!index.data(Qt::DecorationRole).isNull())
            width += view->iconSize().isValid() ? view->iconSize().width() : 16;
        widest = std::max(widest, width);
    }
    return widest;
}

// Columns of the window's lists narrower than their widest text or caption,
// and, with wholeInView, columns that reach past the list's visible width
// (shown only by scrolling), one line each.
inline QStringList CutColumns(QWidget* window, bool wholeInView = true)
{
    QStringList cut;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(window) || !view->model() || view->model()->columnCount(view->rootIndex()) < 2)
            continue;
        QHeaderView* header = nullptr;
        if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        else if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        if (!header)
            continue;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const int needed = std::max(ColumnTextWidth(view, c), header->sectionSizeHint(c));
            if (header->sectionSize(c) < needed)
                cut << QStringLiteral("%1 column %2 \"%3\": %4 of %5 px")
                           .arg(WidgetName(view))
                           .arg(c)
                           .arg(view->model()->headerData(c, Qt::Horizontal).toString())
                           .arg(header->sectionSize(c))
                           .arg(needed);
        }
        if (wholeInView && header->length() > view->viewport()->width())
            cut << QStringLiteral("%1: columns %2 px wide in a view of %3 px").arg(WidgetName(view)).arg(header->length())
                       .arg(view->viewport()->width());
    }
    return cut;
}
