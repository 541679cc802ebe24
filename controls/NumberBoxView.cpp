/*
 * Judges typed text by the box's locale before Qt's own spin box check sees it, and reads the
 * value by the same typing rules. Just the part between prefix and suffix is looked at; the check
 * may rewrite that part in place and then leaves range and form to the base class.
 */
#include "controls/NumberBoxView.h"

namespace {

// Where the number stands in a spin box's text: between its prefix and suffix.
struct TSpinNumberSpan {
    qsizetype From = 0, To = 0;
};

TSpinNumberSpan SpinNumberSpan(const QString& text, const QString& prefix, const QString& suffix)
{
    TSpinNumberSpan span;
    span.From = !prefix.isEmpty() && text.startsWith(prefix) ? prefix.size() : 0;
    span.To = !suffix.isEmpty() && text.endsWith(suffix) ? text.size() - suffix.size() : text.size();
    return span;
}

} // namespace

QValidator::State TypedSpinText(QString& input, const QString& prefix, const QString& suffix, const QLocale& locale)
{
    const auto [from, to] = SpinNumberSpan(input, prefix, suffix);
    // Nothing is left between prefix and suffix, or the two overlap: with "x" as both and the text
    // "x", From is 1 and To is 0. The base class decides then.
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
    const auto [from, to] = SpinNumberSpan(text, prefix(), suffix());
    double v = 0;
    // Text that cannot be read by the typing rules falls through to Qt's own conversion.
    if (to > from && TryTypedTextToFloat(text.mid(from, to - from), v, NumberTypingOf(locale())))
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
