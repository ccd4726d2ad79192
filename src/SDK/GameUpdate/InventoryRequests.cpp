#include "SDK/GameUpdate/InventoryRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"
#include "SDK/utils/Debug.h"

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

namespace
{
constexpr int kInvCommandInventory = 18;
constexpr int kInvCommandObjects = 23;

void InvReleaseNone(void*) {}

void InventoryJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kInvCommandInventory);
    AddHead(request);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    if (!TestB(reply))
    {
        client->QueueCallback(0, 0, 0, LISTENER_PART_INVENTORY);
        client->ReportError(ReplyCode(reply), "get_inventory");
        return;
    }
    const int count = ClampedCount(reply, "count");
    {
        // The whole refill under the lock: a reader on the main thread sees the old list or the new one.
        CriticalSectionLock lock(client->GetDataLock());
        InventoryRequests::ClearCachedInventory();
        for (int i = 0; i < count; ++i)
        {
            const char* id = reply.Get(KeyName("id", i));
            const char* ci = reply.Get(KeyName("ci", i));
            const char* cl = reply.Get(KeyName("cl", i));
            const char* cs = reply.Get(KeyName("cs", i));
            const char* cq = reply.Get(KeyName("cq", i));
            if (!id || !ci || !cl || !cs || !cq)
            {
                DebugLog("\nINVALID CARD ENTRY!");
                continue;
            }
            DbItem* item = new DbItem();
            item->itemId = ServerRequestParams::ParseDecimal(id);
            item->cardId = ServerRequestParams::ParseDecimal(ci);
            item->level = ServerRequestParams::ParseDecimal(cl);
            item->seed = ServerRequestParams::ParseDecimal(cs);
            item->quality = ServerRequestParams::ParseDecimal(cq);
            item->count = 1;
            client->GetDbItems().Add(item);
        }
    }
    client->QueueCallback(reinterpret_cast<intptr_t>(&client->GetDbItems()), 0, 0, LISTENER_PART_INVENTORY);
}

void ObjectsJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kInvCommandObjects);
    AddHead(request);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    if (!TestB(reply))
    {
        client->ReportError(ReplyCode(reply), "get_objects");
        return;
    }
    const int count = ClampedCount(reply, "count");
    if (count <= 0)
    {
        client->QueueCallback(0, 0, 6, LISTENER_PART_INVENTORY);
        return;
    }
    {
        CriticalSectionLock lock(client->GetDataLock());
        InventoryRequests::ClearCachedObjects();
        for (int i = 0; i < count; ++i)
        {
            const char* id = reply.Get(KeyName("id", i));
            const char* history = reply.Get(KeyName("hist_id", i));
            const char* blob = reply.Get(KeyName("blob", i));
            if (!id || !history || !blob)
                continue;
            DbObject* object = new DbObject();
            object->id = ServerRequestParams::ParseDecimal(id);
            object->historyId = ServerRequestParams::ParseDecimal(history);
            DbObject::SetText(object->blob, blob);
            DbObject::SetText(object->stat, reply.Get(KeyName("stat", i)));
            DbObject::SetText(object->mag, reply.Get(KeyName("mag", i)));
            DbObject::SetText(object->upgrade, reply.Get(KeyName("upgrade", i)));
            client->GetDbObjects().Add(object);
        }
    }
    client->QueueCallback(reinterpret_cast<intptr_t>(&client->GetDbObjects()), 0, 6, LISTENER_PART_INVENTORY);
}
}

int InventoryRequests::RequestInventory()
{
    return GetServerCommand()->PostRequest(&InventoryJob, nullptr, &InvReleaseNone);
}

int InventoryRequests::RequestObjects() { return GetServerCommand()->PostRequest(&ObjectsJob, nullptr, &InvReleaseNone); }

void InventoryRequests::ClearCachedInventory() { GetServerCommand()->ClearItems(); }

void InventoryRequests::ClearCachedObjects() { GetServerCommand()->ClearObjects(); }
