#pragma once
// The texts a window shows only in part: a button or a label narrower than
// its text needs (Qt clips them), and an entry of a one-column list or tree
// that the view elides ("Measurement configur…"). Views of several columns
// scroll and are left out. One line per cut text, naming what needs how much.
// Also a label that shows a doubled ampersand: without a buddy a label takes
// no mnemonic, so "&&" is drawn as it is written.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLabel>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

inline QStringList CutTexts(QWidget* window)
{
    QStringList cut;
    const auto note = [&](const QWidget* w, const QString& text, int shown, int needed) {
        cut << QStringLiteral("%1 \"%2\": %3 of %4 px").arg(QString::fromLatin1(w->metaObject()->className()), text).arg(shown).arg(needed);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                note(button, button->text(), button->width(), button->sizeHint().width());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->text().isEmpty() && !label->wordWrap() && label->width() < label->sizeHint().width())
                note(label, label->text(), label->width(), label->sizeHint().width());
            if (!label->buddy() && label->textFormat() != Qt::RichText && label->text().contains(QStringLiteral("&&")))
                cut << QStringLiteral("QLabel \"%1\": shows \"&&\"").arg(label->text());
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (!view->model() || view->model()->columnCount(view->rootIndex()) != 1)
                continue;
            auto* tree = qobject_cast<QTreeView*>(view);
            const int shown = tree ? tree->columnWidth(0) : view->viewport()->width();
            const int needed = view->sizeHintForColumn(0); // the widest entry
            if (shown < needed)
                note(view, view->objectName(), shown, needed);
        }
    }
    return cut;
}
