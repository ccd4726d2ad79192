#pragma once
// The store glue: who the player is, which language the store runs in, the launch parameters the store
// may pass, and achievement and statistic reports. On this platform the store is a local layer: the
// user comes from KORVANE_USER_ID / KORVANE_USER_NAME (defaults 1 / the login name), the language from
// KORVANE_LANG or the locale, and achievements and statistics are recorded in files of the user folder.
#include <cstdint>

class CmdLine;

// Where a "+connect" parameter or a server-change request asks the game to join.
struct StoreJoinTarget
{
    uint32_t address; // network byte order, as inet_addr gives it
    uint32_t port;
    uint8_t flagA;
    uint8_t flagB;
};

// The account number: the save folder is "../save/<id>".
uint32_t GetStoreUserId();
// The display name (valid until the next call).
const char* GetStorePersonaName();
// The game's two-letter language code ("EN" when the store language is unknown).
const char* GetStoreLanguageCode();
// The store language name ("english", "french", ...) mapped to the game's code, exactly as compared.
const char* MapStoreLanguage(const char* storeLanguage);

// Records an achievement / a 32-bit statistic in the user folder (see SetStoreFolder).
void SetStoreAchievement(const char* name);
void SetStoreStat(const char* name, int32_t value);
bool IsStoreAchievementSet(const char* name);
// False when the statistic was never set.
bool GetStoreStat(const char* name, int32_t* value);
// The folder (ending in '/') that holds "store_achievements.txt" and "store_stats.txt"; what is
// recorded there is read back. Null or empty keeps the records in memory only.
void SetStoreFolder(const char* folder);

// Adds "+connect", "+connect_lobby" and "+password" (each taking a value, with its meaning for the help).
void AddStoreLaunchParams(CmdLine& table);
// A given "+connect" value is parsed into the join target.
void ApplyConnectParam(CmdLine& table);
// "<address>:<port>": the text after the last colon is the port; without a colon the port becomes 0 and
// the address keeps its value.
void ParseServerAddress(const char* text);
// The store's join requests: the rich-presence request is ignored, a server change sets the target.
void OnStoreJoinRequested(const char* connectText);
void OnStoreServerChangeRequested(const char* server);
const StoreJoinTarget& GetStoreJoinTarget();
// Clears the join target.
void RegisterStoreCallbacks();
void ShutdownStore();
// Forgets the records, the folder and the join target (tests).
void ResetStoreGlue();
