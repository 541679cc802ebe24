#include "controls/NumberBoxView.h"

QValidator::State TypedSpinText(QString& input, const QString& prefix, const QString& suffix, const QLocale& locale)
{
    const qsizetype from = input.startsWith(prefix) ? prefix.size() : 0;
    const qsizetype to = !suffix.isEmpty() && input.endsWith(suffix) ? input.size() - suffix.size() : input.size();
    if (to <= from)
        return QValidator::Acceptable;
    QString number = input.mid(from, to - from);
    if (!TypedNumberText(number, NumberTypingOf(locale)))
        return QValidator::Invalid;
    input.replace(from, to - from, number);
    return QValidator::Acceptable;
}

TNumberSpinBox::TNumberSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

QValidator::State TNumberSpinBox::validate(QString& input, int& pos) const
{
    if (TypedSpinText(input, prefix(), suffix(), locale()) == QValidator::Invalid)
        return QValidator::Invalid;
    return QDoubleSpinBox::validate(input, pos);
}

double TNumberSpinBox::valueFromText(const QString& text) const
{
    QString bare = text;
    if (!prefix().isEmpty() && bare.startsWith(prefix()))
        bare.remove(0, prefix().size());
    if (!suffix().isEmpty() && bare.endsWith(suffix()))
        bare.chop(suffix().size());
    double v = 0;
    if (TryTypedTextToFloat(bare, v, NumberTypingOf(locale())))
        return v;
    return QDoubleSpinBox::valueFromText(text);
}

TIntegerSpinBox::TIntegerSpinBox(QWidget* parent) : QSpinBox(parent) {}

QValidator::State TIntegerSpinBox::validate(QString& input, int& pos) const
{
    if (TypedSpinText(input, prefix(), suffix(), locale()) == QValidator::Invalid)
        return QValidator::Invalid;
    return QSpinBox::validate(input, pos);
}
