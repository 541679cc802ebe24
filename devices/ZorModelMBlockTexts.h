#pragma once
// Texts by which the model measurement blocks name the device's error bits
// and measuring mode; both models name them alike (the model is kept for
// callers that pass it).
#include <QString>
#include <cstdint>

namespace zormblock {

enum class TModel { P350, KR610 };

// The first set bit of the error word from bit 0 upward; "Ok" / empty for 0.
// The long text is the short one, " -> ", then the bit's description.
QString StatusText(uint16_t error, TModel model);
QString ShortStatusText(uint16_t error);
// Mode = the low three bits of the status word.
QString ModeText(uint8_t mode);
QString ShortModeText(uint8_t mode);

} // namespace zormblock
