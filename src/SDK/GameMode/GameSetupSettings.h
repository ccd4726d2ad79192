#pragma once
// The match to be played next: game type, map, limits, weather, session data and up to 32 player
// entries. The game layer fills one before a match; the game mode keeps its own copy. The map list entry
// a match is played on is GameMapEntry.
#include "SDK/serializer/XmlSerializable.h"

#include <cstdint>
#include <utility>

constexpr int GAME_SETUP_PLAYER_ENTRIES = 32;

struct GameSetupPlayerEntry
{
    int32_t slot = 255;
    int64_t userId = 0;
};

// The room name's capacity in the record: 63 characters and the terminator.
constexpr int GAME_SETUP_ROOM_NAME_CAPACITY = 64;

struct GameSetupSettings : public XmlSerializable
{
    // The field initialisers below are the defaults.
    GameSetupSettings() = default;
    void DescribeXmlFields() override;
    // The defaults of every keyed field, the unnamed value and the player count; the player entries are
    // left alone.
    virtual void SetDefaults();

    std::pair<int32_t, int32_t> GetSessionLevelRange() const { return {sessionLevelMin, sessionLevelMax}; }
    // Among the first playerCount entries (at most 32), the first whose user id is positive and equal to
    // userId; null when none (0 never matches).
    GameSetupPlayerEntry* FindPlayerEntry(int32_t userId);
    bool IsOnlineTypeValid() const { return onlineType >= 2 && onlineType <= 12; }
    // Keeps the player counts within the 32 entries after a record was read from outside.
    void ClampPlayerCounts();

    char roomName[GAME_SETUP_ROOM_NAME_CAPACITY + 1] = "Game Server"; // "roomName"
    int32_t gameType = 3;     // "gameType"
    int32_t mapID = 0;        // "mapID"
    int32_t maxPlayers = 7;   // "maxplayers"
    int32_t maxFrags = 0;     // "maxfrags"
    int32_t timeLimit = 420;  // "time_limit", seconds
    int32_t respawnTimer = 5; // "respawn_timer", seconds
    int32_t filterType = 0;   // "filter_type"
    int32_t filterValue = 0;  // "filter_value"
    bool allowTeamChange = true; // "allowTeamChange"
    int32_t flags = 0;        // "flags"
    float sunZenith = -1.0f;  // "sunZenith"
    int32_t weather = -1;     // "weather"
    int32_t userCid = 0;      // "user_cid"
    int32_t cloudSeed = 0;    // "cloudSeed"
    float difficulty = 1.0f;  // "difficulty"
    float currentTime = 0.0f; // "current_time", seconds
    int32_t targetID = 0;     // "targetID"
    int32_t numPlayers = 0;   // "numPlayers"
    float resourcesLimit = 2000.0f; // "resourcesLimit"
    int32_t numMPAI = 0;      // "numMPAI"
    int32_t numNeededPlayers = 2; // "numNeededPlayers"
    int32_t sessionID = 0;    // "sessionID"
    float sessionTime = 0.0f; // "sessionTime", seconds
    int32_t sessionLevelMin = 0; // "sessionLevelMin"
    int32_t sessionLevelMax = 0; // "sessionLevelMax"
    float weatherDensity = 0.5f; // "weatherDensity"
    int32_t team1Guid = 0;    // "team1_guid"
    int32_t team2Guid = 0;    // "team2_guid"
    bool pve = false;         // "pve"
    bool replaceWithAI = true; // "replaceWithAI"
    int32_t onlineType = 0;   // "onlineType"
    int32_t unnamed = 0;
    uint8_t playerCount = 0;
    GameSetupPlayerEntry players[GAME_SETUP_PLAYER_ENTRIES];
};

// One entry of the game's map list: the map file's name ("maps/edt/<fileName>.edt"), its slot and the
// title shown for it.
struct GameMapEntry
{
    char fileName[64] = {};
    int32_t index = 0;
    char16_t title[64] = {};
};
