#pragma once
// The player requests sent to the game server. The match only posts the player's status; the requests
// themselves travel with the game-server client.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

struct DbItem;
struct DbObject;
struct DbPlayerProfile;
struct RewardLists;
class ServerRequestParams;

class PlayerRequests
{
public:
    static PlayerRequests& GetInstance();
    // The last status posted ("" before any), e.g. "online" once a match is over.
    const char* GetLastStatus() const { return m_status; }
    void Reset() { m_status[0] = 0; }

    // --- Purchases ---
    // "BUY CHEST" of the market's chest offer of that name at that price (both copied): OnBuyChest (0, a
    // RewardLists the receiver owns) with the cards and builds the reply names; an error, an empty reply or
    // one naming neither is reported as "buy_chest" and calls no one.
    static int BuyChest(const char* chestName, int32_t price);
    // "BUY CARD" of a card offer (the record's values; the record is freed at posting) at that price:
    // OnBuyCard (0, 0) also after an error, which is reported as "buy_card".
    static int BuyCard(DbItem* card, int32_t price);
    // "SET_OBJECT_STATS", "SET_OBJECT_MAGS", "SET_OBJECT_UPGRADES": sent on the calling thread without the
    // session head (owner, tank, the diff text when not null); the reply is not read.
    static void SendObjectStats(int32_t ownerId, int32_t tankId, const char* diff);
    static void SendObjectMags(int32_t ownerId, int32_t tankId, const char* diff);
    static void SendObjectUpgrades(int32_t ownerId, int32_t tankId, const char* diff);

    // --- Trades, messages, status, name ---
    // "SEND_QUICK_TRADE": the card offered for trade (the request's record, freed at posting) and the info
    // text (two words, copied); OnAddTrade (0, 1) even after an error.
    static int AddTrade(DbItem* card, const char* info);
    // "GET TRADE INFO": OnTradeOffers (0, a new Array<DbTradeInfo*> the receiver owns), or (0, 0) without offers.
    static int GetTradeOffers();
    // "GET SYS MESSAGES": the message cache refilled under the data lock, then OnSysMessages (0, 0); an error
    // keeps the old messages and calls no one.
    static int GetSysMessages();
    // "READ SYS MESAAGES" of the ids (copied; null sends none): OnReadSysMessage (0, a SysMessageReward).
    static int ReadSysMessages(const Array<int>* ids);
    // "SET STATUS" with the word (copied at posting; the last one is kept, see GetLastStatus): OnSetStatus.
    static int SetStatus(const char* status);
    // Status request (69): OnGetStatus (0, a copy of "status"); nothing without one.
    static int GetStatus();
    // "CHANGE USERNAME" (the name copied at posting); the reply is not read, no listener is told.
    static int ChangeUsername(const char* name);
    // "GET SYNC TANK STATS" with "tank_id" (copied) and "stats".
    static int SyncTankStats(int32_t stats, const char* tankId);
    // Each empties its cache (takes the data lock).
    static void ClearSysMessages();
    // "SET_STATS": "tank_id" and "tank_stats" (a build's stat text), copied at posting; a failure is reported
    // as "update_tank_stats". True when posted (offline nothing is sent).
    static bool UpdateTankStats(int tankId, const char* statText);
    // "GET_USER_STATS": "owner_id" is the argument when 0 or more, else the client's user id. The reply
    // becomes a new DbPlayerProfile for the profile's OnPlayerProfile; a negative owner id in it switches the
    // client offline first.
    static int GetPlayerProfile(int32_t ownerId);
    // "SET_USER_STATS" with the record's values (copied at posting; the record stays the caller's).
    static int UpdatePlayerProfile(const DbPlayerProfile* record);
    // "GET PROGRESSION": the reward and status caches emptied under the data lock, refilled from the reply's
    // "r" and "s" pairs, then OnOfflineMatchStatus (0, 1).
    static int RequestProgression();
    static void ClearOfflineMatchRewards();
    static void ClearOfflineMatchStatus();

    // "GENERIC_INFO" with "reqIdx" (the run's request index, then counted up): the slot, daily-task, market
    // and treat caches are emptied and refilled from the reply's typed entries (1 slot, 2 treat draws, 6
    // reward notice, 7 market offer, 8 lost and won card, 9 daily task; messages of type 0 queued as alerts),
    // the reset and market timers set, then OnGenericInfo (0, 1). An error reply leaves the caches empty.
    static int RequestGenericInfo();
    // Each empties its cache (the caller holds the client's data lock).
    static void ClearSlots();
    static void ClearDailyTasks();
    static void ClearMarketEntries();
    static void ClearTreats();
    static void ClearLostWonCards();
    // Tests: the request index back to 0.
    static void ResetRequestIndexForTests();

    // The reward readers of a chest, a match or a read message (worker thread; new records appended to out,
    // whose owner frees them). Cards: per index i below count "card_id<i>", "card_level<i>", "card_seed<i>"
    // and "card_quality<i>", an index lacking one skipped (the receiver drops cards that cannot be drawn).
    // Builds: per index k "cards_count<k>" (absent or 0: skipped), "paint<k>" from after its first blank, and
    // the cards "card_id<k>_<j>" ...; each build's blob is its text form ("N:id level seed quality...",
    // then ":0 PAINT" when a paint came), which the receiver reads and completes with its default cards.
    // Counts are clamped to the reply's pairs.
    static void ReadRewardCards(const ServerRequestParams& reply, Array<DbItem*>& out, int count);
    static void ReadRewardTanks(const ServerRequestParams& reply, Array<DbObject*>& out, int count);
    // A new pair of reward lists (the receiver owns it) with the cards and builds above; a list is null when
    // its count is 0 or less.
    static RewardLists* ReadRewardLists(const ServerRequestParams& reply, int cardCount, int tankCount);

private:
    char m_status[32] = {};
};

// Makes sure the player-requests group exists before a request is posted.
PlayerRequests& EnsurePlayerRequests();
