/*
 * Fills one fixed block of text with the key and value pairs that describe a game occasion. A
 * builder that takes a mission looks up its map first, and only then resets the pair count and
 * appends through Add, so an unknown mission leaves the earlier pairs readable. The count alone
 * decides which pairs are valid: Begin leaves the old bytes in place, and the getters refuse any
 * index at or past the count.
 */
#include "Game/PlayerData/AnalyticsParams.h"

#include "Game/Configs/MapInfoCfg.h"
#include "SDK/GameMode/GameModeKindName.h"

#include <cstdio>
#include <cstring>

namespace analytics_params
{
// The mission's map name, null when the slot is empty.
const char* MissionName(int mission)
{
    const MapInfoCfg* config = MissionList::GetInstance().Get(mission);
    if (!config)
        return nullptr;
    // A mission that exists but has no map name gives an empty text, because the callers take null
    // to mean that the mission is unknown.
    return config->edt ? config->edt : "";
}
} // namespace analytics_params

AnalyticsParams& GetAnalyticsParams()
{
    static AnalyticsParams params;
    return params;
}

void AnalyticsParams::Clear()
{
    count = 0;
    // Begin only resets the count; here the texts are wiped as well.
    memset(buffer, 0, sizeof(buffer));
}

const char* AnalyticsParams::GetKey(int index) const
{
    // Pairs lie end to end, 128 bytes each, with the key in the first 64: pair 3 has its key at
    // byte 384 and its value at byte 448. The pointer leads into the block, so the next builder
    // overwrites its text.
    return index >= 0 && index < count ? buffer + index * 2 * ANALYTICS_TEXT_SIZE : nullptr;
}

const char* AnalyticsParams::GetValue(int index) const
{
    return index >= 0 && index < count ? buffer + index * 2 * ANALYTICS_TEXT_SIZE + ANALYTICS_TEXT_SIZE : nullptr;
}

const char* AnalyticsParams::Find(const char* key) const
{
    // A null key ends the loop before the first comparison and gives null.
    for (int i = 0; key && i < count; ++i)
        if (strcmp(GetKey(i), key) == 0)
            return GetValue(i);
    return nullptr;
}

void AnalyticsParams::Add(const char* key, const char* value)
{
    // A thirteenth pair is dropped silently, which keeps the writes below inside the buffer.
    if (count >= ANALYTICS_MAX_PAIRS)
        return;
    char* pair = buffer + count * 2 * ANALYTICS_TEXT_SIZE;
    snprintf(pair, ANALYTICS_TEXT_SIZE, "%s", key ? key : "");
    snprintf(pair + ANALYTICS_TEXT_SIZE, ANALYTICS_TEXT_SIZE, "%s", value ? value : "");
    ++count;
}

void AnalyticsParams::AddNumber(const char* key, int value)
{
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 bytes are
    // enough.
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    Add(key, text);
}

bool AnalyticsParams::BeginWithMapId(int mission)
{
    const char* map = analytics_params::MissionName(mission);
    if (!map)
        return false; // an unknown mission leaves the block as it was
    Begin();
    Add("MAP_ID", map);
    return true;
}

void AnalyticsParams::SetMission(int mission)
{
    if (!BeginWithMapId(mission))
        return;
}

void AnalyticsParams::SetCheckpoint(int mission)
{
    if (!BeginWithMapId(mission))
        return;
    AddNumber("CHECKPOINT_ID", 0);
}

void AnalyticsParams::SetMissionResult(int mission, int medal, int score)
{
    if (!BeginWithMapId(mission))
        return;
    AddNumber("MEDAL", medal);
    AddNumber("SCORE", score);
}

void AnalyticsParams::SetMatchStart(int gameType, int mission, int level, int levelIndex)
{
    if (!BeginWithMapId(mission))
        return;
    Add("GAME_TYPE", GetGameModeKindName(gameType));
    AddNumber("LEVEL", level);
    AddNumber("LEVEL_INDEX", levelIndex);
}

void AnalyticsParams::SetMatchScore(int gameType, int mission, int score)
{
    // BeginWithMapId does not serve here, since this block starts with the game type and names the
    // map under "MAP". The lookup still has to come before Begin.
    const char* map = analytics_params::MissionName(mission);
    if (!map)
        return;
    Begin();
    Add("GAME_TYPE", GetGameModeKindName(gameType));
    Add("MAP", map);
    AddNumber("SCORE", score);
}

void AnalyticsParams::SetMatchTank(int gameType, int mission)
{
    if (!BeginWithMapId(mission))
        return;
    Add("GAME_TYPE", GetGameModeKindName(gameType));
    Add("TANK", "tank");
}

void AnalyticsParams::SetMatchResult(int gameType, int mission, int score, bool won)
{
    const char* map = analytics_params::MissionName(mission);
    if (!map)
        return;
    Begin();
    Add("GAME_TYPE", GetGameModeKindName(gameType));
    Add("MAP", map);
    AddNumber("SCORE", score);
    Add("WIN", won ? "TRUE" : "FALSE");
}

void AnalyticsParams::SetTankSetup(int autoAim, int control)
{
    Begin();
    Add("TANK", "tank");
    Add("PROJECTILE", "NONE");
    AddNumber("AUTOAIM", autoAim);
    AddNumber("CONTROL", control);
}

void AnalyticsParams::SetType(const char* text)
{
    Begin();
    Add("TYPE", text);
}

void AnalyticsParams::SetTypeNumber(int number)
{
    Begin();
    AddNumber("TYPE", number);
}
