/*
 * Decides what a key does in a bound edit, working purely on the context it is given and changing
 * nothing itself. FilterNumberKeyPress first handles separators, signs and surplus decimals of
 * float items, then leaves the remaining characters to IsValidNumberChar.
 */
#include "controls/MyPHEditRules.h"

bool IsValidNumberChar(const TNumEntryContext& aContext, QChar aKey)
{
    if (!aContext.HasItem || aContext.Type == pvt_String)
        return true;
    if (aKey.unicode() < 32)
        return true;
    // Stands before isDigit, which also accepts digits of other scripts. A separator above 255 is
    // refused here too.
    if (aKey.unicode() > 255)
        return false;
    if (aKey == QLatin1Char('+') || aKey == QLatin1Char('-') || aKey.isDigit())
        return true;
    if (aContext.Type != pvt_Float)
        return false;
    const bool dotIsGroup = aContext.GroupSeparator == QLatin1Char('.');
    if (!aContext.Text.contains(aContext.DecimalSeparator)
        && (aKey == aContext.DecimalSeparator || (aKey == QLatin1Char('.') && !dotIsGroup)))
        return true;
    if (!aContext.Text.toUpper().contains(QLatin1Char('E')) && (aKey == QLatin1Char('E') || aKey == QLatin1Char('e')))
        return true;
    return false;
}

TKeyFilterResult FilterNumberKeyPress(const TNumEntryContext& aContext, QChar aKey)
{
    TKeyFilterResult r;
    r.Key = aKey;
    const QString& text = aContext.Text;
    if (aContext.HasItem && aContext.Type == pvt_Float) {
        const QChar sep = aContext.DecimalSeparator;
        // With ',' as decimal and a space as group separator, a typed '.' becomes ','. With '.' as
        // group separator it stays '.' and is refused with a beep below.
        if (aKey == QLatin1Char('.') && aContext.GroupSeparator != QLatin1Char('.'))
            r.Key = sep;
        const qsizetype sepAt = text.indexOf(sep);
        // A second separator just moves the caret behind the first: in "12.5" it goes to 3.
        if (r.Key == sep && sepAt >= 0) {
            r.Swallowed = true;
            r.Caret = int(sepAt) + 1;
            return r;
        }
        if (r.Key == QLatin1Char('+') || r.Key == QLatin1Char('-')) {
            const qsizetype signAt = text.indexOf(r.Key);
            if (signAt >= 0) {
                r.Swallowed = true;
                r.Caret = int(signAt) + 1;
                return r;
            }
            if (aContext.SelStart != 0)
                r.Swallowed = true;
        }
        if (!r.Swallowed && r.Key.isDigit() && sepAt >= 0 && aContext.CheckDecimals) {
            // Counts the fraction digits as they would be after this key. For "12.34" with
            // DecimalNum 2 that is 5 - 3 + 1 = 3, so the digit is swallowed. Digits before the
            // separator, or replacing a selection, pass.
            const qsizetype fraction = text.size() - (sepAt + 1) + 1;
            if (fraction > aContext.DecimalNum && aContext.SelLength == 0 && aContext.SelStart > sepAt) {
                r.Swallowed = true;
                r.Caret = int(text.size());
                return r;
            }
        }
    }
    if (!r.Swallowed && !IsValidNumberChar(aContext, r.Key)) {
        r.Swallowed = true;
        r.Beep = true;
    }
    return r;
}

int StepOverSeparator(const TNumEntryContext& aContext, bool aBackspace)
{
    if (!aContext.HasItem || aContext.Type != pvt_Float || aContext.SelLength != 0)
        return -1;
    const QString& text = aContext.Text;
    const int caret = aContext.SelStart;
    // In "12.5" Delete at caret 2 gives 3 and Backspace at 3 gives 2; removing the separator would
    // turn the value into 125.
    if (!aBackspace && caret < text.size() && text.at(caret) == aContext.DecimalSeparator)
        return caret + 1;
    if (aBackspace && caret > 0 && text.at(caret - 1) == aContext.DecimalSeparator)
        return caret - 1;
    return -1;
}

QString TrimTrailingZeros(const QString& aText, QChar aDecimalSeparator)
{
    // Without this check a whole number would lose its zeros and 100 would become 1.
    if (!aText.contains(aDecimalSeparator))
        return aText;
    QString text = aText;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(aDecimalSeparator))
        text.chop(1);
    return text;
}
