// The card-pack and card-trade requests of the inventory group: the gamble (drawn by the server, or offline
// from the card configuration), adding the picked or sent cards, the trade options of one card and the
// trade of two. The gamble and trade caches are written and read under the client's data lock.
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/utils/Debug.h"

#include <strings.h>
#include <vector>

namespace
{
constexpr int kGambleCommand = 33;
constexpr int kAddCardsCommand = 34;
constexpr int kTradeItemCommand = 45;
constexpr int kTradeCardsCommand = 47;
constexpr int kSendCardsCommand = 50;
// Equal to kTradeRefused in value but unrelated: this one is sent as a command, that one is
// compared with a reply code.
constexpr int kSendTradeCommand = 18;
constexpr int kTradeRefused = 18;      // the card cannot be traded now
constexpr int kTextTradeRefused = 1639;

// The argument is the number itself stored in the pointer, not an address, so it must not be
// dereferenced or freed. Prices are taken over before the card count is looked at, so a reply
// without cards still updates them, while the cached cards stay as they were.
void GambleJob(void* argument)
{
    using namespace server_jobs;
    const int n = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kGambleCommand);
    AddHead(request, false);
    request.AddInt("id", n);
    request.AddInt("owner_id", static_cast<int>(client->GetUserId()));
    client->SendRequest(&request, &reply);
    if (!TestB(reply))
    {
        client->QueueCallback(0, 0, 8, LISTENER_PART_INVENTORY);
        client->ReportError(ReplyCode(reply), "get_gamble");
        return;
    }
    {
        CriticalSectionLock lock(client->GetDataLock());
        // Slots 0 to 4; a price missing from the reply keeps the value it had, since GetInt is
        // only asked for keys that are there.
        for (int i = 0; i < 5; ++i)
            if (reply.Find(KeyName("price", i)))
                client->SetGamblePrice(i, reply.GetInt(KeyName("price", i)));
    }
    const int count = ClampedCount(reply, "count");
    if (count < 1)
    {
        client->QueueCallback(0, 0, 8, LISTENER_PART_INVENTORY);
        return;
    }
    {
        // Clearing, filling and setting the selection happen under one hold of the lock, so
        // another holder of it cannot meet a half-filled list.
        CriticalSectionLock lock(client->GetDataLock());
        client->ClearGamble();
        for (int i = 0; i < count; ++i)
        {
            DbItem* item = new DbItem();
            // The reply is not asked for an item id here, so the drawn cards carry 0.
            item->itemId = 0;
            item->cardId = reply.GetInt(KeyName("ci", i));
            item->level = reply.GetInt(KeyName("cl", i));
            item->seed = reply.GetInt(KeyName("cs", i));
            item->quality = reply.GetInt(KeyName("cq", i));
            client->GetGambleItems().Add(item);
        }
        if (const char* type = reply.Get("type"))
            DbObject::SetText(client->m_gambleType, type);
        // Later sources win: the value already held, then "sel" from the reply, then the chest
        // rule. A chest of 4 cards with "sel" 1 ends with 4.
        int select = client->GetGambleSelect();
        if (reply.Find("sel"))
            select = reply.GetInt("sel");
        // A chest's cards are all the player's.
        if (client->m_gambleType && strcasecmp(client->m_gambleType, "CHEST") == 0)
            select = client->GetGambleItems().Length();
        client->SetGamble(select, reply.GetInt("id"));
    }
    // Hands over the address of the client's own list, not a copy: the receiver must not free it
    // and needs the data lock to read it.
    client->QueueCallback(reinterpret_cast<intptr_t>(&client->GetGambleItems()), 0, 8, LISTENER_PART_INVENTORY);
}

// For requests whose argument is a plain number or null, where there is nothing to free.
void GambleReleaseNone(void*) {}

// The cards of an add or send request, copied when it was posted.
struct CardsArgument
{
    std::vector<DbItem> cards;
    // Sent by AddCardsJob only; for RequestSendCards both numbers stay 0 and are not put into the
    // request.
    int32_t dbId = 0;
    int32_t extraDraw = 0;
};

void ReleaseCards(void* argument) { delete static_cast<CardsArgument*>(argument); }

// Numbers the keys by position from 0, so the second card's level goes under KeyName("cl", 1). The
// number of cards is not written here: each caller adds "count" itself, from the same vector.
void AddCardKeys(ServerRequestParams& request, const std::vector<DbItem>& cards)
{
    for (size_t i = 0; i < cards.size(); ++i)
    {
        const int index = static_cast<int>(i);
        request.AddInt(server_jobs::KeyName("ci", index), cards[i].cardId);
        request.AddInt(server_jobs::KeyName("cl", index), cards[i].level);
        request.AddInt(server_jobs::KeyName("cs", index), cards[i].seed);
        request.AddInt(server_jobs::KeyName("cq", index), cards[i].quality);
    }
}

void AddCardsJob(void* argument)
{
    using namespace server_jobs;
    CardsArgument* arg = static_cast<CardsArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kAddCardsCommand);
    AddHead(request);
    request.AddInt("count", static_cast<int>(arg->cards.size()));
    request.AddInt("extraDraw", arg->extraDraw);
    request.AddInt("dbId", arg->dbId);
    AddCardKeys(request, arg->cards);
    client->SendRequest(&request, &reply);
    // The request holds everything needed by now; nothing below may read arg.
    delete arg;
    // Test C: "error" fails, "ok" succeeds, neither says nothing.
    if (reply.Find("error"))
    {
        const int code = ReplyCode(reply);
        client->QueueCallback(0, code, 12, LISTENER_PART_INVENTORY);
        client->ReportError(code, "add_cards");
    }
    else if (reply.Find("ok"))
        client->QueueCallback(1, 0, 12, LISTENER_PART_INVENTORY);
}

// Differs from AddCardsJob in that a callback follows each reply: one that does not pass TestA is
// queued as a failure, whether or not it holds an "error" key.
void SendCardsJob(void* argument)
{
    using namespace server_jobs;
    CardsArgument* arg = static_cast<CardsArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kSendCardsCommand);
    AddHead(request);
    request.AddInt("count", static_cast<int>(arg->cards.size()));
    AddCardKeys(request, arg->cards);
    client->SendRequest(&request, &reply);
    delete arg;
    if (TestA(reply))
    {
        client->QueueCallback(1, 0, 12, LISTENER_PART_INVENTORY);
        return;
    }
    const int code = ReplyCode(reply);
    client->QueueCallback(0, code, 12, LISTENER_PART_INVENTORY);
    client->ReportError(code, "add_cards");
}

// Shared by two jobs: TradeCardsJob sends first and second, TradeItemJob sends first and tradeId.
// What a job does not use keeps its default or 0.
struct TradeArgument
{
    DbItem first, second;
    int32_t tradeId = 0;
};

void ReleaseTrade(void* argument) { delete static_cast<TradeArgument*>(argument); }

void TradeCardsJob(void* argument)
{
    using namespace server_jobs;
    TradeArgument* arg = static_cast<TradeArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kTradeCardsCommand);
    AddHead(request);
    const DbItem* records[2] = {&arg->first, &arg->second};
    // The letter ends each key and tells the two cards apart: a first card with cardId 7 is sent
    // as "cil" = 7, the second card's goes under "ciw". The first is the card passed as given, the
    // second the one passed as taken.
    const char suffix[2] = {'l', 'w'};
    for (int r = 0; r < 2; ++r)
    {
        const char* names[5] = {"id", "ci", "cl", "cs", "cq"};
        const int32_t values[5] = {records[r]->itemId, records[r]->cardId, records[r]->level, records[r]->seed,
                                   records[r]->quality};
        for (int f = 0; f < 5; ++f)
        {
            // The longest key is two letters, the suffix and the terminator, 4 of the 8 bytes.
            char key[8];
            snprintf(key, sizeof(key), "%s%c", names[f], suffix[r]);
            request.AddInt(key, values[f]);
        }
    }
    // records points into arg, so it may only be deleted after the loop that reads the values.
    delete arg;
    // On failure the job ends here without a callback of its own, and the cached trade cards stay
    // as they were.
    if (!SendChecked(request, reply, false, "get_trade"))
        return;
    const int count = ClampedCount(reply, "count");
    {
        CriticalSectionLock lock(client->GetDataLock());
        // Done before the count matters, so a reply with no cards leaves the list empty rather
        // than showing the previous trade.
        client->ClearTradeItems();
        for (int i = 0; i < count; ++i)
        {
            const char* ci = reply.Get(KeyName("ci", i));
            const char* cl = reply.Get(KeyName("cl", i));
            const char* cs = reply.Get(KeyName("cs", i));
            const char* cq = reply.Get(KeyName("cq", i));
            // A card lacking one of its four values is left out whole instead of being stored with
            // zeros; the list can thus be shorter than count.
            if (!ci || !cl || !cs || !cq)
                continue;
            DbItem* item = new DbItem();
            item->itemId = 0;
            item->cardId = ServerRequestParams::ParseDecimal(ci);
            item->level = ServerRequestParams::ParseDecimal(cl);
            item->seed = ServerRequestParams::ParseDecimal(cs);
            item->quality = ServerRequestParams::ParseDecimal(cq);
            client->GetTradeItems().Add(item);
        }
    }
    // (0, 0) when cards came, (0, 1) without.
    client->QueueCallback(count > 0 ? 0 : 1, 0, 17, LISTENER_PART_INVENTORY);
}

// Fills the same cached list as TradeCardsJob, each replacing what the other left there, but
// announces it with 16 instead of 17 so that listeners can tell the two apart.
void TradeItemJob(void* argument)
{
    using namespace server_jobs;
    TradeArgument* arg = static_cast<TradeArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kTradeItemCommand);
    AddHead(request);
    request.AddInt("id", arg->first.itemId);
    request.AddInt("card_id", arg->first.cardId);
    request.AddInt("card_level", arg->first.level);
    request.AddInt("card_seed", arg->first.seed);
    request.AddInt("card_quality", arg->first.quality);
    request.AddInt("trid", arg->tradeId);
    delete arg;
    client->SendRequest(&request, &reply);
    // Read before the "error" test because the refusal code is needed twice: to show the alert,
    // and to keep the same refusal from being reported again below.
    const int code = ReplyCode(reply);
    if (code == kTradeRefused)
    {
        // Without a menu manager the alert is only logged; the job does not create one from here.
        if (MenuManager* manager = MenuManager::GetInstanceIfAny())
            manager->QueueAlertById(kTextTradeRefused);
        else
            DebugLog("\nalert %d", kTextTradeRefused);
    }
    if (reply.Find("error"))
    {
        // The failure callback is queued for a refusal too, so a waiting listener hears of it; the
        // cached list is not touched.
        client->QueueCallback(0, 0, 16, LISTENER_PART_INVENTORY);
        if (code != kTradeRefused)
            client->ReportError(code, "get_trade");
        return;
    }
    const int count = ClampedCount(reply, "count");
    {
        CriticalSectionLock lock(client->GetDataLock());
        client->ClearTradeItems();
        for (int i = 0; i < count; ++i)
        {
            const char* id = reply.Get(KeyName("id", i));
            const char* ci = reply.Get(KeyName("ci", i));
            const char* cl = reply.Get(KeyName("cl", i));
            const char* cs = reply.Get(KeyName("cs", i));
            const char* cq = reply.Get(KeyName("cq", i));
            // Unlike the result of a trade, each option must also bring its item id, which is
            // stored with the card.
            if (!id || !ci || !cl || !cs || !cq)
                continue;
            DbItem* item = new DbItem();
            item->itemId = ServerRequestParams::ParseDecimal(id);
            item->cardId = ServerRequestParams::ParseDecimal(ci);
            item->level = ServerRequestParams::ParseDecimal(cl);
            item->seed = ServerRequestParams::ParseDecimal(cs);
            item->quality = ServerRequestParams::ParseDecimal(cq);
            client->GetTradeItems().Add(item);
        }
    }
    client->QueueCallback(count > 0 ? 1 : 0, 0, 16, LISTENER_PART_INVENTORY);
}

// Sends only the command and the common head, as the posted argument is null. The inventory list
// is passed to the callback as it stands; nothing is read into it from the reply here.
void SendTradeJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kSendTradeCommand);
    AddHead(request);
    if (SendChecked(request, reply, false, "Send Trade"))
        client->QueueCallback(reinterpret_cast<intptr_t>(&client->GetDbItems()), 0, 0, LISTENER_PART_INVENTORY);
}
}

int InventoryRequests::RequestGamble(int n)
{
    ServerCommand* client = GetServerCommand();
    if (client->IsOffline())
    {
        {
            CriticalSectionLock lock(client->GetDataLock());
            client->ClearGamble();
            DrawOfflineGamble(n, client->GetGambleItems());
            client->SetGamble(n == 5 ? 2 : 1, 1);
        }
        client->QueueCallback(reinterpret_cast<intptr_t>(&client->GetGambleItems()), 0, 8, LISTENER_PART_INVENTORY);
    }
    // Widened to intptr_t before the cast to a pointer, so GambleJob gets the same value back,
    // negative ones included.
    return client->PostRequest(&GambleJob, reinterpret_cast<void*>(static_cast<intptr_t>(n)), &GambleReleaseNone);
}

void InventoryRequests::ClearCachedGamble()
{
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    client->ClearGamble();
}

// Takes over the records: online and offline alike they are deleted and the array is emptied
// before the return, so the caller must not use them again. The array object itself stays the
// caller's. A null array counts as no cards, and the request is still made.
int InventoryRequests::RequestAddCards(Array<DbItem*>* cards, int32_t dbId, int32_t extraDraw)
{
    ServerCommand* client = GetServerCommand();
    if (client->IsOffline())
    {
        {
            CriticalSectionLock lock(client->GetDataLock());
            ClearCachedInventory();
            for (int i = 0; cards && i < cards->Length(); ++i)
                if (const DbItem* card = (*cards)[i])
                {
                    // A copy is stored because the loop further down deletes the caller's records;
                    // a null slot is passed over.
                    DbItem* copy = new DbItem(*card);
                    copy->itemId = 0;
                    copy->count = 1;
                    client->GetDbItems().Add(copy);
                }
        }
        // Runs from the end so that RemoveAt does not move a record still to be visited: with 3
        // cards it goes 2, 1, 0. A null array starts at -1 and skips the loop.
        for (int i = cards ? cards->Length() - 1 : -1; i >= 0; --i)
        {
            delete (*cards)[i];
            cards->RemoveAt(i);
        }
        client->QueueCallback(1, 0, 12, LISTENER_PART_INVENTORY);
        return 1;
    }
    // The job works on its own copies: the caller's records are the request's from here on and are freed now,
    // whatever happens to the post.
    CardsArgument* arg = new CardsArgument();
    arg->dbId = dbId;
    arg->extraDraw = extraDraw;
    for (int i = cards ? cards->Length() - 1 : -1; i >= 0; --i)
    {
        // Inserting at the front undoes the backward walk: for A, B, C the vector goes C, then B
        // C, then A B C, so the keys are numbered in the caller's order.
        if (const DbItem* card = (*cards)[i])
            arg->cards.insert(arg->cards.begin(), *card);
        delete (*cards)[i];
        cards->RemoveAt(i);
    }
    return client->PostRequest(&AddCardsJob, arg, &ReleaseCards);
}

// Only copies: the array is const and its records stay the caller's, unlike in RequestAddCards.
// Null slots are left out, so the cards after them move up in the numbering.
int InventoryRequests::RequestSendCards(const Array<DbItem*>* cards)
{
    CardsArgument* arg = new CardsArgument();
    for (int i = 0; cards && i < cards->Length(); ++i)
        if (const DbItem* card = (*cards)[i])
            arg->cards.push_back(*card);
    return GetServerCommand()->PostRequest(&SendCardsJob, arg, &ReleaseCards);
}

// Takes over both records on every path. They must be two separate objects, since each is deleted.
// With one of them missing nothing is posted and the result is -1.
int InventoryRequests::RequestTradeCards(DbItem* given, DbItem* taken)
{
    if (!given || !taken)
    {
        // One of the two may still be a real record and is freed here; deleting the null one does
        // nothing.
        delete given;
        delete taken;
        return -1;
    }
    // The records are the request's: their values travel in the job, the records go now.
    TradeArgument* arg = new TradeArgument{*given, *taken, 0};
    delete given;
    delete taken;
    return GetServerCommand()->PostRequest(&TradeCardsJob, arg, &ReleaseTrade);
}

int InventoryRequests::RequestTradeItem(DbItem* card)
{
    if (!card)
        return -1;
    ServerCommand* client = GetServerCommand();
    TradeArgument* arg = new TradeArgument();
    // Copied before the delete, which ends the caller's record; the job sees only the copy.
    arg->first = *card;
    delete card;
    {
        // The trade id is taken now, under the lock, so the job sends the value held when the
        // request was made, even if it changes before the job runs.
        CriticalSectionLock lock(client->GetDataLock());
        arg->tradeId = client->m_tradeId;
    }
    return client->PostRequest(&TradeItemJob, arg, &ReleaseTrade);
}

void InventoryRequests::ClearCachedTradeCards()
{
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    client->ClearTradeItems();
}

// Neither argument is used; the job needs no data, hence the null argument and the release that
// does nothing.
int InventoryRequests::RequestSendTrade(void*, void*)
{
    return GetServerCommand()->PostRequest(&SendTradeJob, nullptr, &GambleReleaseNone);
}
