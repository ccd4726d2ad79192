#pragma once
// The inventory requests sent to the game server, posted through ServerCommand: offline nothing is sent
// (the builds and cards stay in the disk cache until the server is reachable again). Each returns what
// PostRequest answers: 0 next to go, -2 queued behind others, -1 offline.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

struct DbItem;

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
    // "DEL_ITEMS" of count item ids: OnDeleteItems (0, 1).
    static int RequestDeleteItems(const int32_t* ids, int count);
    // "add_cards": the session keys with "owner_id", then "count" and per item i "ci<i>", "cl<i>", "cs<i>",
    // "cq<i>" (card id, level, seed, quality). The list and its records stay the caller's and are read when
    // the request starts: the caller keeps them until then, or settles the reads first
    // (ServerCommand::SettleReadsOf with the list).
    static int AddCards(const Array<DbItem*>* items);
    // A draw of n cards for the card-pack frame. Offline it is made here: the gamble cache gets one card
    // each of BODY, ENGINE, TURRET, TRACKS and GUN in that order (at most n), the player may pick 2 of 5
    // draws and 1 otherwise, the gamble id becomes 1, and -1 is returned. Online "get_gamble" is posted with
    // "id" (n) and the owner id.
    static int Gamble(int n);
    // The offline draw: appends to out (new records, the caller owns them) one card of each of those types
    // of a pack drawn with n cards per type. Made with the game's card packs (Game/Configs).
    static void DrawOfflineGamble(int n, Array<DbItem*>& out);

    // "GET_INVENORY" for the client's owner id: the item cache refilled under the data lock (an entry missing
    // a key is skipped), then the profile's OnInventory (0, the cache); a failure (0, null), then the report.
    static int RequestInventory();
    // "GET_OBJECTS": with a "count" above 0 the build cache is refilled (entries without "id", "hist_id" or
    // "blob" skipped) and OnGetObjects gets (0, the cache); otherwise (0, null) and the cache is kept.
    static int RequestObjects();
    // Empty the caches (main thread readers take the data lock).
    static void ClearCachedInventory();
    static void ClearCachedObjects();
};
