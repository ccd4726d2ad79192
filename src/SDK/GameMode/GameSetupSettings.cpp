/*
 * Ties the match settings record to its XML keys, restores its defaults, and looks up and bounds
 * its player entries. The key list covers the scalar settings and the room name; playerCount, the
 * player entries and the unnamed value have no key in it.
 */
#include "SDK/GameMode/GameSetupSettings.h"

#include <algorithm>

void GameSetupSettings::DescribeXmlFields()
{
    // The capacity passed is 64 while the array holds 65 characters, one more than the limit
    // given.
    AddXmlCharArray("roomName", roomName, GAME_SETUP_ROOM_NAME_CAPACITY);
    AddXmlInt("gameType", &gameType);
    AddXmlInt("mapID", &mapID);
    AddXmlInt("maxplayers", &maxPlayers);
    AddXmlInt("maxfrags", &maxFrags);
    AddXmlInt("time_limit", &timeLimit);
    AddXmlInt("respawn_timer", &respawnTimer);
    AddXmlInt("filter_type", &filterType);
    AddXmlInt("filter_value", &filterValue);
    AddXmlBool("allowTeamChange", &allowTeamChange);
    AddXmlInt("flags", &flags);
    AddXmlFloat("sunZenith", &sunZenith);
    AddXmlInt("weather", &weather);
    AddXmlInt("user_cid", &userCid);
    AddXmlInt("cloudSeed", &cloudSeed);
    AddXmlFloat("difficulty", &difficulty);
    AddXmlFloat("current_time", &currentTime);
    AddXmlInt("targetID", &targetID);
    AddXmlInt("numPlayers", &numPlayers);
    AddXmlFloat("resourcesLimit", &resourcesLimit);
    AddXmlInt("numMPAI", &numMPAI);
    AddXmlInt("numNeededPlayers", &numNeededPlayers);
    AddXmlInt("sessionID", &sessionID);
    AddXmlFloat("sessionTime", &sessionTime);
    AddXmlInt("sessionLevelMin", &sessionLevelMin);
    AddXmlInt("sessionLevelMax", &sessionLevelMax);
    AddXmlFloat("weatherDensity", &weatherDensity);
    AddXmlInt("team1_guid", &team1Guid);
    AddXmlInt("team2_guid", &team2Guid);
    AddXmlBool("pve", &pve);
    AddXmlBool("replaceWithAI", &replaceWithAI);
    AddXmlInt("onlineType", &onlineType);
}

void GameSetupSettings::SetDefaults()
{
    // The assignment below replaces the whole object, entries included, so they are carried across
    // it in a local copy. playerCount is not carried: it returns to 0, and FindPlayerEntry then
    // finds nothing until it is set again.
    GameSetupPlayerEntry kept[GAME_SETUP_PLAYER_ENTRIES];
    for (int i = 0; i < GAME_SETUP_PLAYER_ENTRIES; ++i)
        kept[i] = players[i];
    *this = GameSetupSettings();
    for (int i = 0; i < GAME_SETUP_PLAYER_ENTRIES; ++i)
        players[i] = kept[i];
}

GameSetupPlayerEntry* GameSetupSettings::FindPlayerEntry(int32_t userId)
{
    // playerCount is a byte and can hold up to 255, so the search is cut to the entries that
    // exist.
    const int count = std::min<int>(playerCount, GAME_SETUP_PLAYER_ENTRIES);
    const int64_t wanted = userId;
    for (int i = 0; i < count; ++i)
        if (players[i].userId > 0 && players[i].userId == wanted)
            return &players[i];
    return nullptr;
}

void GameSetupSettings::ClampPlayerCounts()
{
    // A negative count becomes 0 and 40 becomes 32. playerCount is unsigned, so only its upper end
    // needs a test.
    numPlayers = std::clamp(numPlayers, 0, GAME_SETUP_PLAYER_ENTRIES);
    maxPlayers = std::clamp(maxPlayers, 0, GAME_SETUP_PLAYER_ENTRIES);
    if (playerCount > GAME_SETUP_PLAYER_ENTRIES)
        playerCount = GAME_SETUP_PLAYER_ENTRIES;
}
