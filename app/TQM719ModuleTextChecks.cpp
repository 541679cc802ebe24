/*
 * Checks a typed PIN or module name and turns a refusal into the text the user sees.
 * CheckTQM719PIN and CheckTQM719ModuleName return the code of the first rule that fails, and the
 * text function beside each maps that code to a message. The none code gives an empty string, and
 * nothing here changes the input or keeps state.
 */
#include "app/TQM719ModuleTextChecks.h"

#include "core/TextFormat.h"

#include <algorithm>

namespace {

bool IsAsciiDigit(QChar c)
{
    // QChar::isDigit would also take the decimal digits of other scripts, such as Arabic-Indic
    // ones.
    return c >= u'0' && c <= u'9';
}

bool IsPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

} // namespace

TTQM719PINSyntaxErr CheckTQM719PIN(const QString& pin, const QString& retry)
{
    if (pin.isEmpty())
        return pinErr_Empty;
    if (retry.isEmpty())
        return pinErr_RetryEmpty;
    // Compared before length and digits: "12a" with "12b" gives pinErr_NotMatch, while "12a" typed
    // twice passes here and gives pinErr_NotNumber.
    if (pin != retry)
        return pinErr_NotMatch;
    if (pin.size() > kTQM719PINLength)
        return pinErr_TooLong;
    if (!std::all_of(pin.begin(), pin.end(), IsAsciiDigit))
        return pinErr_NotNumber;
    if (pin.size() < kTQM719PINLength)
        return pinErr_TooShort;
    return pinErr_None;
}

QString TQM719PINErrorText(TTQM719PINSyntaxErr code)
{
    const QString head = QStringLiteral("Wrong password input!\r\n");
    switch (code) {
    case pinErr_NotMatch: return head + QStringLiteral("The two passwords do not match!");
    case pinErr_NotNumber: return head + QStringLiteral("The password can only: be a number between 0000-9999!");
    case pinErr_TooLong: return head + QStringLiteral("The password length is max 4!");
    case pinErr_Empty:
    case pinErr_RetryEmpty: return head + QStringLiteral("The input field can not be empty!");
    case pinErr_TooShort: return head + QStringLiteral("The password must be exactly 4 digits (0000-9999)!");
    case pinErr_None: break;
    }
    return {};
}

TTQM719NameSyntaxErr CheckTQM719ModuleName(const QString& name, int maxLength)
{
    if (name.isEmpty())
        return nameErr_Empty;
    if (!std::all_of(name.begin(), name.end(), IsPrintableAscii))
        return nameErr_BadChar;
    // size() counts UTF-16 units; past the ASCII check above each unit is one byte, so maxLength
    // is a limit in bytes.
    if (name.size() > maxLength)
        return nameErr_TooLong;
    return nameErr_None;
}

QString TQM719NameErrorText(TTQM719NameSyntaxErr code, int maxLength)
{
    const QString head = QStringLiteral("Wrong name input!\r\n");
    switch (code) {
    case nameErr_Empty: return head + QStringLiteral("The input field can not be empty!");
    case nameErr_TooLong: return head + Format(QStringLiteral("The name length is max %d!"), { maxLength });
    case nameErr_BadChar:
        return head + QStringLiteral("The name can only contain English letters, digits, spaces and the signs of an English keyboard!");
    case nameErr_None: break;
    }
    return {};
}
