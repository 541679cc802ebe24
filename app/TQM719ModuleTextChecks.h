#pragma once
// Checks of what the user types for the modem's Bluetooth module: the pairing
// PIN and the additional name. A text is taken only in the exact form the
// module stores; anything else is refused with a message, never padded or cut.
#include <QString>

// The module takes exactly this many decimal digits as its PIN.
constexpr int kTQM719PINLength = 4;

enum TTQM719PINSyntaxErr {
    pinErr_None = 0,
    pinErr_NotMatch = 1,
    pinErr_NotNumber = 2,
    pinErr_TooLong = 3,
    pinErr_Empty = 4,
    pinErr_RetryEmpty = 5,
    pinErr_TooShort = 6,
};

// In this order: PIN empty, retry empty, the two differ, too long, not only
// the digits 0-9, too short.
TTQM719PINSyntaxErr CheckTQM719PIN(const QString& pin, const QString& retry);
QString TQM719PINErrorText(TTQM719PINSyntaxErr code);

enum TTQM719NameSyntaxErr {
    nameErr_None = 0,
    nameErr_Empty = 1,
    nameErr_TooLong = 2,
    nameErr_BadChar = 3,
};

// Printable ASCII only: the module gets the name as single bytes, and a line
// feed would end the command early.
TTQM719NameSyntaxErr CheckTQM719ModuleName(const QString& name, int maxLength);
QString TQM719NameErrorText(TTQM719NameSyntaxErr code, int maxLength);
