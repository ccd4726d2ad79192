#pragma once
// The inventory requests sent to the game server, posted through ServerCommand: offline nothing is sent
// (the builds and cards stay in the disk cache until the server is reachable again). Each returns what
// PostRequest answers: 0 next to go, -2 queued behind others, -1 offline.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

struct DbItem;
struct MatchResultInfo;
class ServerRequestParams;

// The figures of a match played without the game server's match record, for SendOfflineMatchResult (the job
// owns its copy).
struct OfflineMatchReport
{
    int32_t uniqueId = 0, gameMode = 0, subGameMode = 0, param1 = 0, param2 = 0;
    float gameTime = 0.0f; // seconds
    int32_t gameResults = 0, frags = 0, deaths = 0, fragPts = 0, deathPts = 0, domPts = 0;
    float dmgDone = 0.0f, dmgTaken = 0.0f, dmgDoneSpotting = 0.0f; // hit points
    int32_t dmgPts = 0, dmgDoneSpottingPts = 0;
};

class InventoryRequests
{
public:
    // "ADD_OBJECT" of a first build: "blob" (a build's text form) and "mags" when given, posted as a job (the
    // main thread never waits on the network); a failure is reported as "add_initial_object". True when posted.
    static bool AddInitialObject(const char* blob, const char* mags);
    // The build requests; every value and list is copied at posting (a second post cannot change a first).
    // "GET_OBJECT": the build, a new record for OnGetObject.
    static int RequestGetObject(int32_t id);
    // "DEL_OBJECT": OnDeleteObject (0, 1).
    static int RequestDeleteObject(int32_t id);
    // "BUILD_OBJECT": the cards (itemId, card id, level, seed, quality), the build's seed, level, paint ("tts",
    // left out when null) and price; OnBuildObject (0, 1).
    static int RequestBuildObject(const Array<DbItem*>* cards, int32_t seed, const char* paint, int32_t level,
                                  int32_t price);
    // "GET_OBJECTS_HISTORY": with a "count" of 1 or more the history cache is refilled; OnObjectsHistory (0, 1).
    static int RequestObjectsHistory();
    // "BUYBACK_OBJECT": no listener call; a failure is reported.
    static int RequestBuyBack(int32_t tankId);
    // "SELL_OBJECT" with its price: OnSell (0, the item cache).
    static int RequestSellObject(int32_t tankId, int32_t price);
    // "DEL_ITEM": sells one card back for the price (kept in m_pendingPrice too); OnDeleteItems (0, 1). An id
    // the server never gives (0 or below) sends nothing: -1.
    static int RequestDeleteItem(int32_t itemId, int32_t price);
    // "DEL_ITEMS" of count item ids: OnDeleteItems (0, 1). An empty list sends nothing: -1.
    static int RequestDeleteItems(const int32_t* ids, int count);
    // --- Card packs and card trades ---
    // A draw of n cards for the card-pack frame ("GET_GAMBLE" with "id" n). Offline it is made here, on the
    // caller's thread: the gamble cache gets one card each of BODY, ENGINE, TURRET, TRACKS and GUN in that order
    // (at most n; a type without a drawable card is skipped), 2 picks of a 5-card draw and 1 otherwise, gamble
    // id 1, OnGamble queued, and -1 returned. Online the reply refills the cache, the prices it names, the type
    // and the picks ("CHEST": every card); OnGamble (0, the cache), or (0, null) without cards or on failure.
    static int RequestGamble(int n);
    // The offline draw: appends to out (new records, the caller owns them). Made with the game's card packs
    // (Game/Configs).
    static void DrawOfflineGamble(int n, Array<DbItem*>& out);
    // Empties the gamble cache and its type text, picks 0 (id and prices stay); takes the data lock.
    static void ClearCachedGamble();
    // "ADD_ITEMS" of the picked or bought cards with the draw's database id and the extra draw number (0 for
    // the regular picks). The records are the request's: the caller's list is emptied at once. Offline the
    // inventory cache becomes copies of them (item id 0), OnAddCards (0, 1) is queued and 1 returned.
    static int RequestAddCards(Array<DbItem*>* cards, int32_t dbId, int32_t extraDraw);
    // "SEND_CARDS" of a pack's cards; the records stay the caller's (their values are copied at posting).
    static int RequestSendCards(const Array<DbItem*>* cards);
    // "SEND_TRADE": the player's card given for the one taken; both records are the request's (freed at
    // posting). The cards the reply lists fill the trade cache: OnTradeList (0, 0), or (0, 1) without cards.
    static int RequestTradeCards(DbItem* given, DbItem* taken);
    // "GET_TRADE": what the card (the request's record) can be traded for in the open trade offer
    // (ServerCommand::m_tradeId); OnTradeItem (0, 1) with cards, else (0, 0). Error 18 shows text 1639.
    static int RequestTradeItem(DbItem* card);
    // Empties the trade cache; takes the data lock.
    static void ClearCachedTradeCards();
    // Command 18 with the session head only; OnInventory (0, the item cache) on an answer. Nothing posts it.
    static int RequestSendTrade(void*, void*);

    // --- Cards inside a stored build ---
    // Each sends per card "id", "ci", "cl", "cs", "cq" and "qa" with its index, the first list's cards first
    // and the second's numbered on after them, "count" the sum of both. The lists are copied when posted: the
    // caller's records stay the caller's in every outcome, and it frees them.
    // "SYNC CARD OBJ" of a build's accessories with the change's price: OnAddAccessories (0, 1).
    static int RequestAddAccessories(void* unused, int32_t buildId, const Array<DbItem*>* cards, int32_t price);
    // "REPLACE CARDS": the cards taken out ("to<i>" 0) and put in ("to<i>" 1) and the paint's text ("tankSeed",
    // left out when null): OnReplaceCardsInObject (0, 1).
    static int RequestReplaceCards(int32_t buildId, const Array<DbItem*>* out, const Array<DbItem*>* in,
                                   const char* paint);
    // "REP_CARDS_OBJ": the same without the paint; OnRemoveCardsFromObject (0, 1).
    static int RequestReplaceCardsInObject(int32_t buildId, const Array<DbItem*>* out, const Array<DbItem*>* in);
    // "ADD_CARD_OBJ": OnAddCardsToObject (0, 1). "RM_CARD_OBJ": OnRemoveCardsFromObject (0, 1).
    static int RequestAddCardsToObject(int32_t buildId, const Array<DbItem*>* cards);
    static int RequestRemoveCardsFromObject(int32_t buildId, const Array<DbItem*>* cards);

    // "GET_INVENORY" for the client's owner id: the item cache refilled under the data lock (an entry missing
    // a key is skipped), then the profile's OnInventory (0, the cache); a failure (0, null), then the report.
    static int RequestInventory();
    // "ADD_ITEM" of the card's values (the record stays the caller's): OnAddItem (0, 1).
    static int RequestAddItem(const DbItem* card);
    // "GET_ITEM": OnGetItem (0, a new record the receiver owns), filled only when the reply holds all five keys.
    static int RequestGetItem(int32_t itemId);
    // "GET_OBJECTS": with a "count" above 0 the build cache is refilled (entries without "id", "hist_id" or
    // "blob" skipped) and OnGetObjects gets (0, the cache); otherwise (0, null) and the cache is kept.
    static int RequestObjects();
    // --- Match results ---
    // "GET_MATCH_RESULTS" for the current game mode's unique match id; -1 offline (nothing posted).
    static int RequestMatchResult();
    // "SEND OFFLINE MATCH" with the report's figures (the floats sent truncated toward zero, a non-finite
    // one as 0; "param1" and "param2" go before "subGameMode"); -1 offline.
    static int SendOfflineMatchResult(const OfflineMatchReport& report);
    // Command 49 with "winners", "lossers" and "gamemode" only (no session head); the reply is not read.
    static int SendMatchReport(const char* winners, const char* losers, int gameMode);
    // Reads a match reply into the match-result record and queues OnLevelUpReward (a non-zero "lvl_l"),
    // OnMatchResult and, when it lists cards or builds, OnMatchRewards. 0 when read; -1 (reported as
    // "get_match_result") on an empty or "error" reply. Worker thread.
    static int ParseMatchResult(const ServerRequestParams& reply);
    // The match-result record, copied under the client's data lock (xp and currency -1 after a failure).
    static MatchResultInfo GetMatchResultInfo();
    // Tests: the record back to its first state.
    static void ResetMatchResultInfo();

    // Empty the caches (main thread readers take the data lock).
    static void ClearCachedInventory();
    static void ClearCachedObjects();
};
