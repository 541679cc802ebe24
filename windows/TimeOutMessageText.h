#pragma once
// Texts and count-down of the self-closing notice.
#include <QString>

#include <cstdint>

inline const QString kRemainingTimePlaceholder = QStringLiteral("<REMANING_TIME>");

// "h:mm:ss" of whole seconds (negative counts as 0).
QString RemainingTimeText(int32_t seconds);
// Every placeholder replaced by the remaining time, or removed when the time
// is not shown.
QString FillRemainingTime(const QString& message, int32_t seconds, bool showRemainingTime);

// Seconds left; one tick per second.
class TTimeOutCountDown {
public:
    void Start(int32_t seconds) { FRemaining = seconds; }
    int32_t Remaining() const { return FRemaining; }
    // One second passed; true when the notice is to end now.
    bool Tick();

private:
    int32_t FRemaining = 0;
};
