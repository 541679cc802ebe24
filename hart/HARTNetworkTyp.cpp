/*
 * Keeps the error count and command states of one polling entry, and formats seconds as a time.
 * Results go through SetState(), which updates the pass flags and then the command's entry.
 */
#include "hart/HARTNetworkTyp.h"

#include <algorithm>

void TPollingListItem::IncErrorDB()
{
    // Stops one below the int32_t maximum, so the count cannot overflow.
    if (FErr_db < 2147483646)
        ++FErr_db;
    if (FErr_db > 0)
        FErr_ModOn = true;
}

void TPollingListItem::DecErrorDB()
{
    if (FErr_db > 0)
        --FErr_db;
}

void TPollingListItem::ClearErrorDB()
{
    FErr_db = 0;
    FErr_ModOn = false;
}

void TPollingListItem::SetDev_CMD_dbNUM(int value)
{
    if (value == FCmdDbNum)
        return;
    FCmdDbNum = value;
    DelAllCmdListItem();
}

void TPollingListItem::SetState(uint8_t cmd, TPollingCMDStates state)
{
    // Recorded before the list is searched, so a command beyond the FCmdDbNum limit still counts.
    FAnsweredInPass = FAnsweredInPass || state == pcmd_Answered;
    FMissedInPass = FMissedInPass || state == pcmd_NoAnswered || state == pcmd_AnsweredButError;
    for (auto& item : FCmdList) {
        if (item.Cmd_ID == cmd) {
            item.Cmd_State = state;
            return;
        }
    }
    if (int(FCmdList.size()) < FCmdDbNum)
        FCmdList.push_back({ cmd, state });
}

bool TPollingListItem::IsAllParancsAnswered() const
{
    return !FCmdList.empty() && !FMissedInPass
        && std::all_of(FCmdList.begin(), FCmdList.end(), [](const auto& c) { return c.Cmd_State == pcmd_Answered; });
}

bool TPollingListItem::IsAnyParancsAnswered() const
{
    return FAnsweredInPass;
}

QString SecToHMSStr(uint32_t seconds)
{
    // 3725 seconds give 1:02:05, and 360000 give 100:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
