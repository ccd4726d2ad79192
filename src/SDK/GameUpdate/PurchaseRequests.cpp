// The market's purchases (a chest offer by its name, a single card offer) and the three build senders that
// go without a session head.
#include "SDK/GameUpdate/PlayerRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"

#include <string>

namespace
{
constexpr int kBuyChestCommand = 62;
constexpr int kBuyCardCommand = 63;
constexpr int kObjectStatsCommand = 37;
constexpr int kObjectMagsCommand = 38;
constexpr int kObjectUpgradesCommand = 39;

// What a purchase job needs, copied at posting.
struct PurchaseArgument
{
    std::string chestName;
    // Keeps a null name apart from an empty one: a null name leaves the "chest_name" pair out of
    // the request, an empty one still adds it.
    bool hasChestName = false;
    DbItem card;
    int32_t price = 0;
};

// PostRequest calls this when it refuses the post. A job that runs deletes the argument itself, so
// the two must not both free it.
void ReleasePurchaseArgument(void* argument) { delete static_cast<PurchaseArgument*>(argument); }

void BuyChestJob(void* argument)
{
    using namespace server_jobs;
    PurchaseArgument* arg = static_cast<PurchaseArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kBuyChestCommand);
    AddHead(request);
    if (arg->hasChestName)
        request.AddStringCopy("chest_name", arg->chestName.c_str());
    request.AddInt("price", arg->price);
    // The argument is not read below this line, so the early returns further down have nothing to
    // free.
    delete arg;
    client->SendRequest(&request, &reply);
    const int code = ReplyCode(reply);
    // Here -1 means the reply carried no error code. Any other code ends the job without a call to
    // the listener.
    if (code != -1)
    {
        client->ReportError(code, "buy_chest");
        return;
    }
    if (reply.GetPairCount() <= 0 || reply.Find("error"))
    {
        client->ReportError(-1, "buy_chest");
        return;
    }
    const int cards = ClampedCount(reply, "cards_count");
    const int tanks = ClampedCount(reply, "tanks_count");
    // One count is enough: 0 cards and 1 tank still goes on to ReadRewardLists.
    if (cards == 0 && tanks == 0)
    {
        client->ReportError(-1, "buy_chest");
        return;
    }
    RewardLists* rewards = PlayerRequests::ReadRewardLists(reply, cards, tanks);
    // The pointer travels as the plain number of the queued call. The job does not free it,
    // because the listener gets it later, from ServerCommand::Update.
    client->QueueCallback(reinterpret_cast<intptr_t>(rewards), 0, 4, LISTENER_PART_PLAYER_PROFILE);
}

void BuyCardJob(void* argument)
{
    using namespace server_jobs;
    PurchaseArgument* arg = static_cast<PurchaseArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kBuyCardCommand);
    AddHead(request);
    request.AddInt("ci", arg->card.cardId);
    request.AddInt("cl", arg->card.level);
    request.AddInt("cs", arg->card.seed);
    request.AddInt("cq", arg->card.quality);
    request.AddInt("price", arg->price);
    delete arg;
    client->SendRequest(&request, &reply);
    // No test for -1 is needed before this call, since ReportError drops that code itself.
    client->ReportError(ReplyCode(reply), "buy_card");
    // The market is told even after an error, so it stops waiting.
    client->QueueCallback(0, 0, 5, LISTENER_PART_PLAYER_PROFILE);
}

// No session head: owner, tank and the diff text; the reply is not read.
void SendObjectDiff(int command, int32_t ownerId, int32_t tankId, const char* diff)
{
    ServerRequestParams request, reply;
    request.SetCommand(command);
    request.AddInt("owner_id", ownerId);
    request.AddInt("tank_id", tankId);
    // A null diff leaves the pair out; the command still goes with the two ids.
    if (diff)
        request.AddStringCopy("diff", diff);
    // Not posted as a job: the transfer runs on the calling thread, which waits for it, and
    // offline mode does not stop it as it stops PostRequest.
    GetServerCommand()->SendRequest(&request, &reply);
}
}

// Returns PostRequest's answer: 0 when the job started at once, -2 when it waits its turn, -1 when
// it was refused and its argument already freed.
int PlayerRequests::BuyChest(const char* chestName, int32_t price)
{
    PurchaseArgument* arg = new PurchaseArgument();
    arg->hasChestName = chestName != nullptr;
    if (chestName)
        arg->chestName = chestName;
    arg->price = price;
    return GetServerCommand()->PostRequest(&BuyChestJob, arg, &ReleasePurchaseArgument);
}

// Takes over the card even when the post is refused, so the caller must not use the pointer
// afterwards. A null card still posts, with the values of a default DbItem.
int PlayerRequests::BuyCard(DbItem* card, int32_t price)
{
    PurchaseArgument* arg = new PurchaseArgument();
    if (card)
        arg->card = *card;
    // The record is the request's from here on: its values travel in the job.
    delete card;
    arg->price = price;
    return GetServerCommand()->PostRequest(&BuyCardJob, arg, &ReleasePurchaseArgument);
}

void PlayerRequests::SendObjectStats(int32_t ownerId, int32_t tankId, const char* diff)
{
    SendObjectDiff(kObjectStatsCommand, ownerId, tankId, diff);
}

void PlayerRequests::SendObjectMags(int32_t ownerId, int32_t tankId, const char* diff)
{
    SendObjectDiff(kObjectMagsCommand, ownerId, tankId, diff);
}

void PlayerRequests::SendObjectUpgrades(int32_t ownerId, int32_t tankId, const char* diff)
{
    SendObjectDiff(kObjectUpgradesCommand, ownerId, tankId, diff);
}
