#pragma once
// The inventory requests sent to the game server. Each copies what it sends into a ServerRequest and
// posts it through ServerCommand: offline nothing is sent (the builds and cards stay in the disk cache
// until the server is reachable again).
#include "SDK/DataStructures/Array.h"

struct DbItem;

class InventoryRequests
{
public:
    // "add_initial_object": the session keys, "blob" (a build's text form) and "mags". True when posted.
    static bool AddInitialObject(const char* blob, const char* mags);
    // "add_cards": "owner_id", "count" and per item i "ci<i>", "cl<i>", "cs<i>", "cq<i>" (card id, level,
    // seed, quality). The items are copied at posting; the caller keeps them. True when posted.
    static bool AddCards(const Array<DbItem*>& items);
};
