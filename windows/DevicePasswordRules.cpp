/*
 * Turns typed password text into a TDevicePasswordCheck that holds either an error code or the
 * normalised value. Both checks end in NumberResult or LetterResult, which do the syntax test. The
 * unlock check then folds their codes into one per mode, while the new-password check first
 * compares the two entries. DevicePasswordSyntaxText turns a code into the translated warning. On
 * an error Number and Text keep their defaults, so callers test Ok() first.
 */
#include "windows/DevicePasswordRules.h"

#include <QCoreApplication>

namespace {

// Compares with '0' to '9' directly because QChar::isDigit also accepts the digits of other
// scripts. Empty text is not a number.
bool AllDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

// Empty text passes here, so LetterResult tests the length first.
bool AllERU(const QString& text)
{
    for (QChar c : text) {
        const QChar u = c.toUpper();
        if (u != QLatin1Char('E') && u != QLatin1Char('R') && u != QLatin1Char('U'))
            return false;
    }
    return true;
}

TDevicePasswordCheck NumberResult(const QString& text)
{
    TDevicePasswordCheck r;
    // The length limit comes first: four digits give at most 9999, which fits uint16_t, so the
    // cast below cannot wrap. "7" becomes 7 with the text "0007".
    if (text.size() > kDevicePasswordNumberMaxLength) {
        r.Error = dps_NumberTooLong;
        return r;
    }
    if (!AllDigits(text)) {
        r.Error = dps_NotNumber;
        return r;
    }
    r.Number = uint16_t(text.toUInt());
    r.Text = DevicePasswordNumberText(r.Number);
    return r;
}

TDevicePasswordCheck LetterResult(const QString& text)
{
    TDevicePasswordCheck r;
    if (text.size() != kDevicePasswordLetterLength)
        r.Error = dps_LetterLength;
    else if (!AllERU(text))
        r.Error = dps_NotERULetter;
    else
        r.Text = text.toUpper();
    return r;
}

} // namespace

int DevicePasswordMaxLength(bool numberMode)
{
    return numberMode ? kDevicePasswordNumberMaxLength : kDevicePasswordLetterLength;
}

QString DevicePasswordNumberText(uint16_t number)
{
    // Four is a minimum width: 42 gives "0042", while 12345 keeps its five digits.
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

TDevicePasswordCheck CheckDevicePasswordEntry(const QString& entry, bool numberMode)
{
    if (numberMode) {
        TDevicePasswordCheck r = NumberResult(entry);
        if (!r.Ok())
            r.Error = dps_NotNumber; // one warning for every wrong number entry
        return r;
    }
    TDevicePasswordCheck r = LetterResult(entry);
    if (!r.Ok())
        r.Error = dps_LetterLength; // its text names both rules
    return r;
}

// The two entries are compared as raw text, so case and leading zeros count: "7" and "0007" are a
// mismatch.
TDevicePasswordCheck CheckNewDevicePassword(const QString& first, const QString& second, bool numberMode)
{
    TDevicePasswordCheck r;
    if (first.isEmpty())
        r.Error = dps_FirstEmpty;
    else if (second.isEmpty())
        r.Error = dps_SecondEmpty;
    else if (first != second)
        r.Error = dps_Mismatch;
    else
        return numberMode ? NumberResult(first) : LetterResult(first);
    return r;
}

QString DevicePasswordSyntaxText(TDevicePasswordSyntax error)
{
    // The macro only marks the literals for extraction; the lookup happens in translate below, so
    // both must name the same context.
    const char* text = nullptr;
    switch (error) {
    case dps_Ok: return {};
    case dps_Mismatch: text = QT_TRANSLATE_NOOP("DevicePasswordRules", "Wrong password input!\r\nThe two passwords do not match!"); break;
    case dps_NotERULetter: text = QT_TRANSLATE_NOOP("DevicePasswordRules", "Wrong password input!\r\nThe password is only contain E, R, U characters!"); break;
    case dps_LetterLength:
        text = QT_TRANSLATE_NOOP("DevicePasswordRules", "Wrong password input!\r\nThe password is only contain E, R, U characters and Must be 9 characters long!");
        break;
    case dps_NotNumber: text = QT_TRANSLATE_NOOP("DevicePasswordRules", "Wrong password input!\r\nThe password can only: be a number between 0000-9999!"); break;
    case dps_NumberTooLong: text = QT_TRANSLATE_NOOP("DevicePasswordRules", "Wrong password input!\r\nThe password length is max 4!"); break;
    case dps_FirstEmpty:
    case dps_SecondEmpty: text = QT_TRANSLATE_NOOP("DevicePasswordRules", "Wrong password input!\r\nThe input field can not be empty!"); break;
    }
    return QCoreApplication::translate("DevicePasswordRules", text);
}
