#include "SDK/GameUpdate/InventoryRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"

#include <cstdio>

bool InventoryRequests::AddInitialObject(const char* blob, const char* mags)
{
    ServerRequest* request = new ServerRequest("add_initial_object");
    request->AddSessionKeys(GetSessionParams());
    request->Add("blob", blob ? blob : "");
    request->Add("mags", mags ? mags : "");
    return GetServerCommand()->PostRequest(request) != -1;
}

int InventoryRequests::AddCards(const Array<DbItem*>* items)
{
    ServerRequest* request = new ServerRequest("add_cards");
    request->readsFrom = items;
    request->fillOnStart = [items](ServerRequest& out) {
        out.AddSessionKeys(GetSessionParams());
        int count = 0;
        if (items)
            for (const DbItem* item : *items)
                count += item ? 1 : 0;
        out.Add("count", count);
        if (!items)
            return;
        int index = 0;
        for (const DbItem* item : *items)
        {
            if (!item)
                continue;
            char key[16];
            const int fields[4] = {item->cardId, item->level, item->seed, item->quality};
            const char* names[4] = {"ci", "cl", "cs", "cq"};
            for (int f = 0; f < 4; ++f)
            {
                snprintf(key, sizeof(key), "%s%d", names[f], index);
                out.Add(key, fields[f]);
            }
            ++index;
        }
    };
    return GetServerCommand()->PostRequest(request);
}

int InventoryRequests::Gamble(int n)
{
    ServerCommand& server = *GetServerCommand();
    if (server.IsOffline())
    {
        server.ClearGamble();
        DrawOfflineGamble(n, server.GetGambleItems());
        server.SetGamble(n == 5 ? 2 : 1, 1);
    }
    ServerRequest* request = new ServerRequest("get_gamble");
    request->Add("id", n);
    request->AddSessionKeys(GetSessionParams());
    return server.PostRequest(request);
}
