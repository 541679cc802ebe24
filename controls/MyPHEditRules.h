#pragma once
// The key filter and text rules of the bound edit, decided on the text, the
// caret and the item's type alone so that they are tested without a display.
#include "core/ParamTypeAccessHelpers.h"

#include <QChar>
#include <QString>

struct TNumEntryContext {
    QString Text;       // the bare value text (no unit)
    int SelStart = 0;   // caret, counted from 0
    int SelLength = 0;
    bool HasItem = false; // holder and item bound
    TParamValueType Type = pvt_String;
    int DecimalNum = 3;
    bool CheckDecimals = false; // settings present with CheckDecimalState
    QChar DecimalSeparator = QLatin1Char('.');
    QChar GroupSeparator;   // the locale's, null when it is the decimal separator
};

struct TKeyFilterResult {
    bool Swallowed = false;
    bool Beep = false;
    QChar Key;           // the key to insert when not swallowed
    int Caret = -1;      // new caret (selection cleared) when >= 0
};

// Characters a number of the item's type may hold; true for control
// characters and for string items or without an item.
bool IsValidNumberChar(const TNumEntryContext& aContext, QChar aKey);
// One typed character. '.' means the decimal separator unless it is the
// locale's group separator; then it is refused, as every group separator is.
TKeyFilterResult FilterNumberKeyPress(const TNumEntryContext& aContext, QChar aKey);
// Delete right before, or Backspace right after, the decimal separator of a
// float text steps over it: the new caret, or -1 when the key acts as usual.
int StepOverSeparator(const TNumEntryContext& aContext, bool aBackspace);
// Trailing zeros of a fraction and then a bare separator go (12.500 -> 12.5, 7.000 -> 7).
QString TrimTrailingZeros(const QString& aText, QChar aDecimalSeparator);
