#pragma once
// The number boxes of every window: what a box shows is the number it takes.
// A key that would be the locale's group separator is refused ('.' under
// de_DE, ',' under en_US) and '.' is the decimal separator where it is not
// the group separator, so a typed "1.5" can never become 15.
#include "core/TextFormat.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

// The text between the box's prefix and suffix as the box's locale takes it
// typed (TypedNumberText); Invalid when it holds a group separator, else
// Acceptable for the caller to check further.
QValidator::State TypedSpinText(QString& input, const QString& prefix, const QString& suffix, const QLocale& locale);

class TNumberSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TNumberSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
};

class TIntegerSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TIntegerSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
};
