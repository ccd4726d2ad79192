// The single-card requests nothing in the game posts today: adding one card and reading one back.
#include "SDK/GameUpdate/InventoryRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"

namespace
{
constexpr int kAddItemCommand = 17;
constexpr int kGetItemCommand = 20;

// Frees the card copy of an add request whose job never ran; AddItemJob deletes the copy itself
// when it does run.
void ReleaseItem(void* argument) { delete static_cast<DbItem*>(argument); }

// Sends the values of one card and answers 1 on success. A failure gives no listener call.
void AddItemJob(void* argument)
{
    using namespace server_jobs;
    DbItem* card = static_cast<DbItem*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kAddItemCommand);
    AddHead(request, false);
    request.AddInt("card_id", card->cardId);
    request.AddInt("card_level", card->level);
    request.AddInt("card_seed", card->seed);
    request.AddInt("card_quality", card->quality);
    request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
    // The values are already in the request, so the copy can go before the send. Nothing below may
    // read card any more.
    delete card;
    if (SendChecked(request, reply, true, "add_item"))
        GetServerCommand()->QueueCallback(1, 0, 1, LISTENER_PART_INVENTORY);
}

void GetItemJob(void* argument)
{
    using namespace server_jobs;
    // The id itself travels in the pointer value, so there is no memory to free and this argument
    // must never be dereferenced.
    const int32_t id = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    ServerRequestParams request, reply;
    request.SetCommand(kGetItemCommand);
    AddHead(request, false);
    request.AddInt("item_id", id);
    request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
    if (!SendChecked(request, reply, false, "get_item"))
        return;
    // Created before the keys are checked: an incomplete reply still queues a record, one holding
    // DbItem's initial values. The receiver owns it either way.
    DbItem* item = new DbItem();
    // Only a reply holding all five keys fills the record.
    if (reply.Find("id") && reply.Find("card_id") && reply.Find("card_level") && reply.Find("card_seed") &&
        reply.Find("card_quality"))
    {
        item->itemId = reply.GetInt("id");
        item->cardId = reply.GetInt("card_id");
        item->level = reply.GetInt("card_level");
        item->seed = reply.GetInt("card_seed");
        item->quality = reply.GetInt("card_quality");
    }
    GetServerCommand()->QueueCallback(reinterpret_cast<intptr_t>(item), 0, 3, LISTENER_PART_INVENTORY);
}

// Goes with GetItemJob, whose argument is a number and not an allocation.
void ReleaseNothing(void*) {}
}

int InventoryRequests::RequestAddItem(const DbItem* card)
{
    // The caller keeps its record; the job sends a copy.
    return GetServerCommand()->PostRequest(&AddItemJob, new DbItem(card ? *card : DbItem()), &ReleaseItem);
}

int InventoryRequests::RequestGetItem(int32_t itemId)
{
    return GetServerCommand()->PostRequest(&GetItemJob, reinterpret_cast<void*>(static_cast<intptr_t>(itemId)),
                                           &ReleaseNothing);
}
