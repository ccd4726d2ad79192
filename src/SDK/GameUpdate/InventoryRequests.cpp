#include "SDK/GameUpdate/InventoryRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"

#include <cstdio>

bool InventoryRequests::AddInitialObject(const char* blob, const char* mags)
{
    ServerRequest* request = new ServerRequest("add_initial_object");
    request->AddSessionKeys(GetSessionParams());
    request->Add("blob", blob ? blob : "");
    request->Add("mags", mags ? mags : "");
    return ServerCommand::Get().PostRequest(request) != -1;
}

bool InventoryRequests::AddCards(const Array<DbItem*>& items)
{
    ServerRequest* request = new ServerRequest("add_cards");
    request->AddSessionKeys(GetSessionParams());
    int count = 0;
    for (const DbItem* item : items)
    {
        if (!item)
            continue;
        char key[16];
        const int fields[4] = {item->cardId, item->level, item->seed, item->quality};
        const char* names[4] = {"ci", "cl", "cs", "cq"};
        for (int f = 0; f < 4; ++f)
        {
            snprintf(key, sizeof(key), "%s%d", names[f], count);
            request->Add(key, fields[f]);
        }
        ++count;
    }
    request->Add("count", count);
    return ServerCommand::Get().PostRequest(request) != -1;
}
