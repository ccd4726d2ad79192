/*
 * Sends inventory and build requests to the game server and turns the replies into listener
 * callbacks. A public request copies its input into a heap argument and posts it through
 * ServerCommand with a job and a release function. The job builds the request, sends it and may
 * queue a callback for the inventory part. The list jobs refill caches kept in ServerCommand under
 * its data lock, and the listener gets a pointer to the live cache or a plain 1. A job given an
 * argument frees it itself, so the poster must not touch it after posting.
 */
#include "SDK/GameUpdate/InventoryRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kInvCommandInventory = 18;
constexpr int kInvCommandObjects = 23;

// Release function for jobs posted with a null argument, which leave nothing to free.
void InvReleaseNone(void*) {}

// Replaces the cached item list with the one in the reply. An accepted reply with a count of 0
// still empties the cache and hands it over, unlike ObjectsJob, which keeps its cache then.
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
        // A failure still answers the listener, with null in place of the cache, so whoever waits
        // for the list is not left hanging. The error report follows it.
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
            // An entry lacking one of its five keys is dropped whole, so the cache can end up
            // shorter than count: 5 entries with one lacking "cq" leave 4 items.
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
            // The reply has no amount per entry; one entry stands for one card.
            item->count = 1;
            client->GetDbItems().Add(item);
        }
    }
    // Queued after the lock is released. The address of the cache itself travels as an integer, so
    // the receiver must neither free it nor read it without the data lock.
    client->QueueCallback(reinterpret_cast<intptr_t>(&client->GetDbItems()), 0, 0, LISTENER_PART_INVENTORY);
}

// Refills the build cache in the manner of InventoryJob, but a failed request is reported without
// a listener call, and an empty list leaves the old cache in place.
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
    // Tested before the lock and the clearing, so a reply without builds cannot wipe the cached
    // ones; the listener gets null instead.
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
            // These three texts are required; "stat", "mag" and "upgrade" below are handed to
            // SetText without a check, so their absence does not drop the build.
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

namespace
{
constexpr int kInvCommandAddObject = 21;
constexpr int kInvCommandGetObject = 22;
constexpr int kInvCommandDeleteObject = 24;
constexpr int kInvCommandBuildObject = 35;
constexpr int kInvCommandHistory = 40;
constexpr int kInvCommandBuyBack = 41;
constexpr int kInvCommandSell = 42;
constexpr int kInvCommandDeleteItems = 70;
constexpr int kInvCommandDeleteItem = 19;

// What a job needs, copied at posting: the caller's records and texts are never read later.
struct InvJobArgument
{
    // One argument type serves several jobs, and each fills just the fields it needs. This id is a
    // build's or a single item's, depending on the job.
    int32_t id = 0;
    int32_t price = 0;
    int32_t seed = 0;
    int32_t level = 0;
    // The has flags keep "not given" apart from an empty text, which a std::string alone cannot
    // do. A key whose flag is false is left out of the request.
    bool hasPaint = false;
    std::string paint, blob, mags;
    bool hasBlob = false, hasMags = false;
    // Cards are held by value, so the caller may change or free its records once the post has
    // returned.
    std::vector<DbItem> cards;
    std::vector<int32_t> ids;
};

// Meant for an argument whose job never ran. The jobs that take an InvJobArgument delete it as
// their last step, so calling this after one of them would free it twice.
void InvRelease(void* argument) { delete static_cast<InvJobArgument*>(argument); }

// Sends the request; true on success by the test asked for, else the error reported under the label.
void AddInitialObjectJob(void* argument)
{
    InvJobArgument* arg = static_cast<InvJobArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandAddObject);
    // Jobs in this group that pass false here add "owner_id" themselves further down; those that
    // use the default head do not.
    server_jobs::AddHead(request, false);
    if (arg->hasBlob)
        request.AddStringCopy("blob", arg->blob.c_str());
    if (arg->hasMags)
        request.AddStringCopy("mags", arg->mags.c_str());
    request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
    server_jobs::SendChecked(request, reply, true, "add_initial_object");
    delete arg;
}

// Fetches one build into a new record that belongs to no cache. A failed request queues nothing,
// so the listener hears of successes only.
void GetObjectJob(void* argument)
{
    InvJobArgument* arg = static_cast<InvJobArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandGetObject);
    server_jobs::AddHead(request, false);
    request.AddInt("id", arg->id);
    request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
    if (server_jobs::SendChecked(request, reply, false, "get_object"))
    {
        DbObject* object = new DbObject();
        // A reply without "id" gives a record with id 0 rather than no record.
        object->id = reply.Find("id") ? reply.GetInt("id") : 0;
        DbObject::SetText(object->blob, reply.Get("blob"));
        DbObject::SetText(object->stat, reply.Get("stats"));
        DbObject::SetText(object->mag, reply.Get("mags"));
        DbObject::SetText(object->upgrade, reply.Get("upgrades"));
        // The pointer goes out with the callback and is not kept here, so the receiver has to free
        // the record.
        GetServerCommand()->QueueCallback(reinterpret_cast<intptr_t>(object), 0, 5, LISTENER_PART_INVENTORY);
    }
    delete arg;
}

// Asks the server to delete a build and answers 1 on success. The build cache is not changed here;
// it keeps the build until something refills or clears it.
void DeleteObjectJob(void* argument)
{
    InvJobArgument* arg = static_cast<InvJobArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandDeleteObject);
    server_jobs::AddHead(request, false);
    request.AddInt("obj_id", arg->id);
    request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
    if (server_jobs::SendChecked(request, reply, true, "del_object"))
        GetServerCommand()->QueueCallback(1, 0, 7, LISTENER_PART_INVENTORY);
    delete arg;
}

// Sends a build as a header plus numbered card keys. This job answers the listener on failure too,
// with value 0 and code 1 instead of value 1 and code 0.
void BuildObjectJob(void* argument)
{
    InvJobArgument* arg = static_cast<InvJobArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandBuildObject);
    server_jobs::AddHead(request);
    // This count must match the numbered keys written by the loop below, so both come from the
    // same vector.
    request.AddInt("count", static_cast<int>(arg->cards.size()));
    request.AddInt("tl", arg->level);
    request.AddInt("ts", arg->seed);
    if (arg->hasPaint)
        request.AddStringCopy("tts", arg->paint.c_str());
    request.AddInt("price", arg->price);
    for (size_t i = 0; i < arg->cards.size(); ++i)
    {
        const DbItem& card = arg->cards[i];
        const int index = static_cast<int>(i);
        request.AddInt(server_jobs::KeyName("id", index), card.itemId);
        request.AddInt(server_jobs::KeyName("card_id", index), card.cardId);
        request.AddInt(server_jobs::KeyName("card_level", index), card.level);
        request.AddInt(server_jobs::KeyName("card_seed", index), card.seed);
        request.AddInt(server_jobs::KeyName("card_quality", index), card.quality);
    }
    if (server_jobs::SendChecked(request, reply, true, "build_object"))
        GetServerCommand()->QueueCallback(1, 0, 14, LISTENER_PART_INVENTORY);
    else
        GetServerCommand()->QueueCallback(0, 1, 14, LISTENER_PART_INVENTORY);
    delete arg;
}

// Refills the history cache. A failed request ends without a callback, while a reply with no
// entries leaves the cache as it was and still answers 1.
void HistoryJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandHistory);
    AddHead(request);
    if (!server_jobs::SendChecked(request, reply, false, "get_objects_history"))
        return;
    const int count = ClampedCount(reply, "count");
    if (count >= 1)
    {
        CriticalSectionLock lock(client->GetDataLock());
        Array<DbObject*>& history = client->GetObjectsHistory();
        // The array holds raw pointers, so the old records are deleted before it is emptied. Both
        // steps sit under the lock with the refill, which keeps a locking reader from meeting a
        // freed record.
        for (int i = 0; i < history.Length(); ++i)
            delete history[i];
        history.Clear();
        for (int i = 0; i < count; ++i)
        {
            DbObject* object = new DbObject();
            object->id = reply.GetInt(KeyName("id", i));
            DbObject::SetText(object->blob, reply.Get(KeyName("blob", i)));
            DbObject::SetText(object->stat, reply.Get(KeyName("stat", i)));
            DbObject::SetText(object->mag, reply.Get(KeyName("mag", i)));
            DbObject::SetText(object->upgrade, reply.Get(KeyName("upgrade", i)));
            history.Add(object);
        }
    }
    client->QueueCallback(1, 0, 15, LISTENER_PART_INVENTORY);
}

// The result of SendChecked is dropped on purpose: success has no listener call, and the label is
// there for the error report.
void BuyBackJob(void* argument)
{
    InvJobArgument* arg = static_cast<InvJobArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandBuyBack);
    server_jobs::AddHead(request);
    request.AddInt("tank_id", arg->id);
    server_jobs::SendChecked(request, reply, false, "get_buy_back");
    delete arg;
}

// Sells a build for the given price. On success the listener gets the item cache as it stands;
// this job does not refill it from the reply.
void SellJob(void* argument)
{
    InvJobArgument* arg = static_cast<InvJobArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandSell);
    server_jobs::AddHead(request);
    request.AddInt("tank_id", arg->id);
    request.AddInt("price", arg->price);
    if (server_jobs::SendChecked(request, reply, false, "get_sell"))
        GetServerCommand()->QueueCallback(reinterpret_cast<intptr_t>(&GetServerCommand()->GetDbItems()), 0, 22,
                                          LISTENER_PART_INVENTORY);
    delete arg;
}

// Deletes several items in one request: ids 7, 9 and 12 go out as a count of 3 with the indexes 0,
// 1 and 2.
void DeleteItemsJob(void* argument)
{
    InvJobArgument* arg = static_cast<InvJobArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandDeleteItems);
    server_jobs::AddHead(request, false);
    request.AddInt("count", static_cast<int>(arg->ids.size()));
    for (size_t i = 0; i < arg->ids.size(); ++i)
        request.AddInt(server_jobs::KeyName("id", static_cast<int>(i)), arg->ids[i]);
    request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
    if (server_jobs::SendChecked(request, reply, true, "del_items"))
        GetServerCommand()->QueueCallback(1, 0, 2, LISTENER_PART_INVENTORY);
    delete arg;
}

// Single-item form of DeleteItemsJob that also sends a price. It queues the same callback number,
// 2, so the listener cannot tell the two apart by it.
void DeleteItemJob(void* argument)
{
    InvJobArgument* arg = static_cast<InvJobArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kInvCommandDeleteItem);
    server_jobs::AddHead(request, false);
    request.AddInt("item_id", arg->id);
    request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
    request.AddInt("price", arg->price);
    if (server_jobs::SendChecked(request, reply, true, "del_item"))
        GetServerCommand()->QueueCallback(1, 0, 2, LISTENER_PART_INVENTORY);
    delete arg;
}

// Posts a job together with the release function that fits its argument. Use it for InvJobArgument
// only, because InvRelease casts to that type before deleting.
int InvPost(ServerJob job, InvJobArgument* arg) { return GetServerCommand()->PostRequest(job, arg, &InvRelease); }
}

bool InventoryRequests::AddInitialObject(const char* blob, const char* mags)
{
    InvJobArgument* arg = new InvJobArgument();
    arg->hasBlob = blob != nullptr;
    arg->blob = blob ? blob : "";
    // An empty mags text counts as not given and is left out, whereas an empty blob is still sent.
    arg->hasMags = mags && *mags;
    arg->mags = mags ? mags : "";
    // Only -1 (offline) counts as not posted; -2 means queued behind others and so gives true. The
    // result tells nothing about the server's answer.
    return InvPost(&AddInitialObjectJob, arg) != -1;
}

int InventoryRequests::RequestGetObject(int32_t id)
{
    InvJobArgument* arg = new InvJobArgument();
    arg->id = id;
    return InvPost(&GetObjectJob, arg);
}

int InventoryRequests::RequestDeleteObject(int32_t id)
{
    InvJobArgument* arg = new InvJobArgument();
    arg->id = id;
    return InvPost(&DeleteObjectJob, arg);
}

int InventoryRequests::RequestBuildObject(const Array<DbItem*>* cards, int32_t seed, const char* paint, int32_t level,
                                          int32_t price)
{
    InvJobArgument* arg = new InvJobArgument();
    // A null list gives no cards and null entries are skipped, so the indexes sent have no gaps:
    // {A, null, B} goes out as a count of 2 with A at 0 and B at 1.
    for (int i = 0; cards && i < cards->Length(); ++i)
        if ((*cards)[i])
            arg->cards.push_back(*(*cards)[i]);
    arg->seed = seed;
    arg->level = level;
    arg->price = price;
    arg->hasPaint = paint != nullptr;
    arg->paint = paint ? paint : "";
    return InvPost(&BuildObjectJob, arg);
}

int InventoryRequests::RequestObjectsHistory()
{
    return GetServerCommand()->PostRequest(&HistoryJob, nullptr, &InvReleaseNone);
}

int InventoryRequests::RequestBuyBack(int32_t tankId)
{
    InvJobArgument* arg = new InvJobArgument();
    arg->id = tankId;
    return InvPost(&BuyBackJob, arg);
}

int InventoryRequests::RequestSellObject(int32_t tankId, int32_t price)
{
    InvJobArgument* arg = new InvJobArgument();
    arg->id = tankId;
    arg->price = price;
    return InvPost(&SellJob, arg);
}

int InventoryRequests::RequestDeleteItems(const int32_t* ids, int count)
{
    // The caller gets the same -1 as when offline, so it cannot tell an empty list from a missing
    // connection by the result.
    if (!ids || count <= 0)
        return -1;
    InvJobArgument* arg = new InvJobArgument();
    for (int i = 0; i < count; ++i)
        arg->ids.push_back(ids[i]);
    return InvPost(&DeleteItemsJob, arg);
}

int InventoryRequests::RequestDeleteItem(int32_t itemId, int32_t price)
{
    // Checked before anything is stored, so a refused id leaves m_pendingPrice as it was.
    if (itemId <= 0)
        return -1;
    GetServerCommand()->m_pendingPrice = price;
    InvJobArgument* arg = new InvJobArgument();
    arg->id = itemId;
    // The job sends the price of this sale, not whatever a later one leaves in m_pendingPrice.
    arg->price = price;
    return InvPost(&DeleteItemJob, arg);
}
