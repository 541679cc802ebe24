#pragma once
// The date editor of the identity pages. A date is typed as it is written,
// separators and all: a separator only closes the section being typed, so
// one typed after a section that moved on by itself (it was full) is taken
// as that section's end and skips nothing. A click into a section selects
// it, so that the digits typed replace it.
#include <QDateEdit>

class TIdentityDateEdit : public QDateEdit {
public:
    explicit TIdentityDateEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsSeparator(const QString& text) const;

    // No digit was typed into the current section since it became current.
    bool FSectionUntyped = true;
};
