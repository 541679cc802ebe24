#include "hart/HARTNetworkTyp.h"

#include <algorithm>

void TPollingListItem::IncErrorDB()
{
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
    FCmdList.clear();
}

void TPollingListItem::SetState(uint8_t cmd, TPollingCMDStates state)
{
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
    return !FCmdList.empty()
        && std::all_of(FCmdList.begin(), FCmdList.end(), [](const auto& c) { return c.Cmd_State == pcmd_Answered; });
}

bool TPollingListItem::IsAnyParancsAnswered() const
{
    return std::any_of(FCmdList.begin(), FCmdList.end(), [](const auto& c) { return c.Cmd_State == pcmd_Answered; });
}

QString SecToHMSStr(uint32_t seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
