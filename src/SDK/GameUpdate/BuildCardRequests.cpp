// The requests on the cards inside a stored build: accessories synchronised, cards swapped in and out, cards
// added to or removed from a build. Each copies its card lists (and the price) when it is posted: the caller's
// records stay the caller's in every outcome.
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"

#include <string>
#include <vector>

namespace
{
constexpr int kRemoveCardsCommand = 52;
constexpr int kAddCardsToObjectCommand = 53;
constexpr int kReplaceInObjectCommand = 54;
constexpr int kSyncAccessoriesCommand = 57;
constexpr int kReplaceCardsCommand = 61;

// Everything a job needs, held by value so that it can run after the caller's lists are gone. The
// job deletes it when it runs; ReleaseBuildCards is the matching deleter given to PostRequest
// along with it.
struct BuildCardsArgument
{
    int command = 0;
    const char* label = "";
    int slot = 0;
    int32_t buildId = 0;
    int32_t price = 0;
    bool hasPrice = false;
    bool hasPaint = false;
    bool withDirection = false; // the replace requests: "to<i>" 0 for the first list, 1 for the second
    std::string paint;
    std::vector<DbItem> out, in;
};

void ReleaseBuildCards(void* argument) { delete static_cast<BuildCardsArgument*>(argument); }

// Writes one card under keys that carry its index. A negative direction leaves the "to" key out
// altogether, which differs from sending "0".
void AddBuildCard(ServerRequestParams& request, const DbItem& card, int index, int direction)
{
    using server_jobs::KeyName;
    request.AddInt(KeyName("id", index), card.itemId);
    request.AddInt(KeyName("ci", index), card.cardId);
    request.AddInt(KeyName("cl", index), card.level);
    request.AddInt(KeyName("cs", index), card.seed);
    request.AddInt(KeyName("cq", index), card.quality);
    request.AddInt(KeyName("qa", index), card.count);
    if (direction >= 0)
        request.AddStringCopy(KeyName("to", index), direction ? "1" : "0");
}

// Builds the request from the argument, frees the argument, then sends. Listeners of the part
// inventory are called back on the request's slot only if SendChecked succeeds.
void BuildCardsJob(void* argument)
{
    using namespace server_jobs;
    BuildCardsArgument* arg = static_cast<BuildCardsArgument*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(arg->command);
    AddHead(request);
    request.AddInt("tankId", arg->buildId);
    if (arg->hasPaint)
        request.AddStringCopy("tankSeed", arg->paint.c_str());
    request.AddInt("count", static_cast<int>(arg->out.size() + arg->in.size()));
    if (arg->hasPrice)
        request.AddInt("price", arg->price);
    // One index runs through both lists, so keys never repeat and match "count": two cards out and
    // one in give indices 0, 1 and 2 with a count of 3.
    int index = 0;
    for (const DbItem& card : arg->out)
        AddBuildCard(request, card, index++, arg->withDirection ? 0 : -1);
    for (const DbItem& card : arg->in)
        AddBuildCard(request, card, index++, arg->withDirection ? 1 : -1);
    // Slot and label are read out before the argument is deleted because they are needed after the
    // send. The label pointer stays valid since each request sets it to a string literal.
    const int slot = arg->slot;
    const char* label = arg->label;
    delete arg;
    if (SendChecked(request, reply, true, label))
        GetServerCommand()->QueueCallback(1, 0, slot, LISTENER_PART_INVENTORY);
}

// A null list adds nothing and null entries are skipped, so "count" covers just the cards really
// copied.
void CopyCards(const Array<DbItem*>* from, std::vector<DbItem>& to)
{
    for (int i = 0; from && i < from->Length(); ++i)
        if (const DbItem* card = (*from)[i])
            to.push_back(*card);
}

int PostBuildCards(BuildCardsArgument* arg)
{
    return GetServerCommand()->PostRequest(&BuildCardsJob, arg, &ReleaseBuildCards);
}
}

// The first parameter is ignored. This is the one request here that sends a price, and its cards
// travel in the out list without a direction key.
int InventoryRequests::RequestAddAccessories(void*, int32_t buildId, const Array<DbItem*>* cards, int32_t price)
{
    BuildCardsArgument* arg = new BuildCardsArgument();
    arg->command = kSyncAccessoriesCommand;
    arg->label = "Add accesories";
    arg->slot = 23;
    arg->buildId = buildId;
    arg->price = price;
    arg->hasPrice = true;
    CopyCards(cards, arg->out);
    {
        // The last price handed to a job, as the client keeps it; the job sends its own copy.
        CriticalSectionLock lock(GetServerCommand()->GetDataLock());
        GetServerCommand()->m_pendingPrice = price;
    }
    return PostBuildCards(arg);
}

// The out cards are sent with direction 0 and the in cards with 1. A null paint leaves "tankSeed"
// out of the request, while an empty one is still sent, which is why hasPaint is kept beside the
// text.
int InventoryRequests::RequestReplaceCards(int32_t buildId, const Array<DbItem*>* out, const Array<DbItem*>* in,
                                           const char* paint)
{
    BuildCardsArgument* arg = new BuildCardsArgument();
    arg->command = kReplaceCardsCommand;
    arg->label = "replace_cards_obj";
    arg->slot = 21;
    arg->buildId = buildId;
    arg->withDirection = true;
    arg->hasPaint = paint != nullptr;
    // Building a std::string from a null pointer is undefined, so null becomes an empty text here.
    arg->paint = paint ? paint : "";
    CopyCards(out, arg->out);
    CopyCards(in, arg->in);
    return PostBuildCards(arg);
}

// Differs from RequestReplaceCards in its command and callback slot, 20 instead of 21, and never
// sends paint. Both use the same label, so the label does not tell them apart.
int InventoryRequests::RequestReplaceCardsInObject(int32_t buildId, const Array<DbItem*>* out,
                                                   const Array<DbItem*>* in)
{
    BuildCardsArgument* arg = new BuildCardsArgument();
    arg->command = kReplaceInObjectCommand;
    arg->label = "replace_cards_obj";
    arg->slot = 20;
    arg->buildId = buildId;
    arg->withDirection = true;
    CopyCards(out, arg->out);
    CopyCards(in, arg->in);
    return PostBuildCards(arg);
}

// With a single list the out member is merely the carrier: no direction is sent, and the command
// alone says that these cards are added.
int InventoryRequests::RequestAddCardsToObject(int32_t buildId, const Array<DbItem*>* cards)
{
    BuildCardsArgument* arg = new BuildCardsArgument();
    arg->command = kAddCardsToObjectCommand;
    arg->label = "add_cards_obj";
    arg->slot = 18;
    arg->buildId = buildId;
    CopyCards(cards, arg->out);
    return PostBuildCards(arg);
}

// Sends the same keys as RequestAddCardsToObject, so a wrong command number would turn a removal
// into an addition. Its callback slot, 20, is shared with RequestReplaceCardsInObject, so a
// listener cannot tell the two apart by slot.
int InventoryRequests::RequestRemoveCardsFromObject(int32_t buildId, const Array<DbItem*>* cards)
{
    BuildCardsArgument* arg = new BuildCardsArgument();
    arg->command = kRemoveCardsCommand;
    arg->label = "remove_cards_obj";
    arg->slot = 20;
    arg->buildId = buildId;
    CopyCards(cards, arg->out);
    return PostBuildCards(arg);
}
