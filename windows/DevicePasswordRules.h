#pragma once
// Syntax of the passwords a device keeps: a number of up to four digits
// (0000-9999) or, in letter mode, nine letters E, R and U. Only digits count
// as a number: a sign or a blank would otherwise be read as a different
// number (or wrap around in 16 bits) and lock the user out of the device.
#include <QString>

#include <cstdint>

// Codes of the new-password dialog; the unlock dialog uses 4 and 3 only.
enum TDevicePasswordSyntax : uint8_t {
    dps_Ok = 0,
    dps_Mismatch = 1,
    dps_NotERULetter = 2,
    dps_LetterLength = 3,
    dps_NotNumber = 4,
    dps_NumberTooLong = 5,
    dps_FirstEmpty = 6,
    dps_SecondEmpty = 7,
};

struct TDevicePasswordCheck {
    TDevicePasswordSyntax Error = dps_Ok;
    uint16_t Number = 0; // number mode
    QString Text;        // "%0.4d" of the number, or the nine letters in upper case
    bool Ok() const { return Error == dps_Ok; }
};

inline constexpr int kDevicePasswordNumberMaxLength = 4;
inline constexpr int kDevicePasswordLetterLength = 9;

int DevicePasswordMaxLength(bool numberMode);
// The four-digit text of a device password number.
QString DevicePasswordNumberText(uint16_t number);

// The unlock dialog's entry: number mode 1-4 digits, letter mode nine E/R/U.
TDevicePasswordCheck CheckDevicePasswordEntry(const QString& entry, bool numberMode);
// The new password typed twice, with the codes in the order they are tested.
TDevicePasswordCheck CheckNewDevicePassword(const QString& first, const QString& second, bool numberMode);

// The warning shown for a code (empty for dps_Ok).
QString DevicePasswordSyntaxText(TDevicePasswordSyntax error);
