// The player group's trade, message, status and name requests: offering a card for trade, the trade offers of
// the treat page, the server's messages and the rewards of reading them, the presence status, the user name
// and the tank-statistics synchronisation.
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerJobSupport.h"
#include "SDK/Strings/StrMgr.h"

#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
constexpr int kAddTradeCommand = 46;
constexpr int kChangeUsernameCommand = 65;
constexpr int kGetMessagesCommand = 66;
constexpr int kReadMessagesCommand = 67;
constexpr int kSetStatusCommand = 68;
constexpr int kGetStatusCommand = 69;
constexpr int kTradeOffersCommand = 74;
constexpr int kSyncTankStatsCommand = 75;

// What a job needs, copied at posting (a caller's rotating text buffer may change before the job runs).
struct MessageArgument
{
    DbItem card;
    std::string text, second;
    bool hasText = false, hasSecond = false;
    int32_t number = 0;
    std::vector<int> ids;
};

// Each job that gets an argument deletes it itself, so this must run only for an argument whose
// job did not run; both on the same one would delete it twice.
void ReleaseMessageArgument(void* argument) { delete static_cast<MessageArgument*>(argument); }

// Ownership of arg passes to the request here. Jobs that need no input are posted with null.
int PostMessageJob(ServerJob job, MessageArgument* arg)
{
    return GetServerCommand()->PostRequest(job, arg, &ReleaseMessageArgument);
}

// Sends the card's five keys and the optional info text, then queues slot 2, OnAddTrade, whatever
// the reply was. The record's count is not sent.
void AddTradeJob(void* argument)
{
    using namespace server_jobs;
    MessageArgument* arg = static_cast<MessageArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kAddTradeCommand);
    AddHead(request);
    request.AddInt("id", arg->card.itemId);
    request.AddInt("ci", arg->card.cardId);
    request.AddInt("cl", arg->card.level);
    request.AddInt("cs", arg->card.seed);
    request.AddInt("cq", arg->card.quality);
    if (arg->hasText)
        request.AddStringCopy("info", arg->text.c_str());
    // Everything needed is in the request by now. Freeing the argument before the send relies on
    // the request holding its own copy of the text.
    delete arg;
    client->SendRequest(&request, &reply);
    client->ReportError(ReplyCode(reply), "add trade");
    // The trade frame is told even after an error.
    client->QueueCallback(1, 0, 2, LISTENER_PART_PLAYER_PROFILE);
}

// Turns the reply's numbered keys into a list of offers and hands it to slot 11, OnTradeOffers. An
// error reply is only reported, so that listener hears nothing of it.
void TradeOffersJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kTradeOffersCommand);
    AddHead(request);
    client->SendRequest(&request, &reply);
    if (reply.Find("error"))
    {
        client->ReportError(ReplyCode(reply), "get_trade_offers");
        return;
    }
    const int count = ClampedCount(reply, "count");
    // No offers is passed on as a null list, so the receiver has to accept null as well as a list.
    if (count <= 0)
    {
        client->QueueCallback(0, 0, 11, LISTENER_PART_PLAYER_PROFILE);
        return;
    }
    Array<DbTradeInfo*>* offers = new Array<DbTradeInfo*>();
    for (int i = 0; i < count; ++i)
    {
        const char* trid = reply.Get(KeyName("trid", i));
        const char* ci = reply.Get(KeyName("ci", i));
        const char* cl = reply.Get(KeyName("cl", i));
        const char* cs = reply.Get(KeyName("cs", i));
        const char* cq = reply.Get(KeyName("cq", i));
        const char* ce = reply.Get(KeyName("ce", i));
        const char* time = reply.Get(KeyName("time", i));
        // An entry lacking one of these seven keys is dropped whole, and the later ones move up:
        // with count 3 and no time for entry 1, the list holds entries 0 and 2. If each entry is
        // dropped, the receiver gets an empty list, not null.
        if (!trid || !ci || !cl || !cs || !cq || !ce || !time)
            continue;
        DbTradeInfo* offer = new DbTradeInfo();
        offer->tradeId = ServerRequestParams::ParseDecimal(trid);
        offer->card.itemId = 0;
        offer->card.cardId = ServerRequestParams::ParseDecimal(ci);
        offer->card.level = ServerRequestParams::ParseDecimal(cl);
        offer->card.seed = ServerRequestParams::ParseDecimal(cs);
        offer->card.quality = ServerRequestParams::ParseDecimal(cq);
        // The order matters to readers of words: ce is at index 0, and cex, when the server gave
        // it, at index 1. The size is therefore 1 or 2.
        offer->words.push_back(ce);
        if (const char* cex = reply.Get(KeyName("cex", i)))
            offer->words.push_back(cex);
        offer->time = static_cast<float>(ServerRequestParams::ParseDecimal(time));
        offers->Add(offer);
    }
    // The list and its offers leave this job as a plain integer. From here on the receiver has to
    // free them.
    client->QueueCallback(reinterpret_cast<intptr_t>(offers), 0, 11, LISTENER_PART_PLAYER_PROFILE);
}

// Replaces the client's message list with the server's. Both error exits come before the list is
// touched, so a failed request leaves the earlier messages in place.
void GetMessagesJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kGetMessagesCommand);
    AddHead(request);
    client->SendRequest(&request, &reply);
    if (reply.Find("error"))
    {
        client->ReportError(ReplyCode(reply), "get_sysMessage");
        return;
    }
    // The server names its count with every answer, 0 included: a reply without it (empty, or pairs that are
    // not this answer) is no reply. Read as "no messages" it would empty the inbox the player sees.
    if (!reply.Find("count"))
    {
        client->ReportError(SERVER_ERROR_NO_REPLY, "get_sysMessage");
        return;
    }
    const int count = ClampedCount(reply, "count");
    {
        // Clearing and refilling happen under one hold of the data lock, so a reader that takes it
        // never sees a half-filled list. ClearSysMessages takes the same lock again, which
        // therefore has to allow re-entry by the thread that holds it.
        CriticalSectionLock lock(client->GetDataLock());
        PlayerRequests::ClearSysMessages();
        for (int i = 0; i < count; ++i)
        {
            const char* type = reply.Get(KeyName("type", i));
            // A message without a type or an id is skipped; text, info and stringId may be
            // missing. A type word that is not known still makes a message, of the chest kind.
            if (!type || !reply.Find(KeyName("id", i)))
                continue;
            DbSysMessage* message = new DbSysMessage();
            message->id = reply.GetInt(KeyName("id", i));
            DbObject::SetText(message->text, reply.Get(KeyName("text", i)));
            const char* stringId = reply.Get(KeyName("stringId", i));
            message->stringIndex = stringId ? StrMgr::FindId(stringId) : 0;
            DbObject::SetText(message->info, reply.Get(KeyName("info", i)));
            message->type = SysMessageTypeFromWord(type);
            client->GetSysMessages().Add(message);
        }
    }
    // Queued once the lock is released and the list is complete. The callback carries no data: the
    // messages stay in the client's list, which owns them.
    client->QueueCallback(0, 0, 6, LISTENER_PART_PLAYER_PROFILE);
}

// Reports the stored message ids as read and passes on what that granted. The ids come from the
// client's list as it stands when the job runs; the argument carries nothing and is freed at once.
void ReadMessagesJob(void* argument)
{
    using namespace server_jobs;
    delete static_cast<MessageArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    std::vector<int> ids;
    {
        // The ids are copied out so that the data lock is not held during the network exchange.
        CriticalSectionLock lock(client->GetDataLock());
        for (int id : client->GetReadSysMessageIds())
            ids.push_back(id);
    }
    ServerRequestParams request, reply;
    request.SetCommand(kReadMessagesCommand);
    AddHead(request);
    request.AddInt("count", static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        request.AddInt(KeyName("id", static_cast<int>(i)), ids[i]);
    client->SendRequest(&request, &reply);
    if (reply.Find("error"))
    {
        client->ReportError(ReplyCode(reply), "read_sysMessage");
        return;
    }
    // A reply without pairs counts as no answer: no reward record is made and OnReadSysMessage is
    // not called.
    if (reply.GetPairCount() <= 0)
        return;
    SysMessageReward* reward = new SysMessageReward();
    const int cards = ClampedCount(reply, "cards_count");
    const int tanks = ClampedCount(reply, "tanks_count");
    // A list is made only for a count of at least 1, otherwise its pointer stays null. With
    // cards_count 2 and tanks_count 0, cards is a list and builds is null.
    if (cards >= 1)
    {
        reward->cards = new Array<DbItem*>();
        PlayerRequests::ReadRewardCards(reply, *reward->cards, cards);
    }
    if (tanks >= 1)
    {
        reward->builds = new Array<DbObject*>();
        PlayerRequests::ReadRewardTanks(reply, *reward->builds, tanks);
    }
    // The kind is allocated on its own and is never null here; without a type key it is 0, the
    // chest kind. The receiver frees it along with the record.
    reward->type = new int32_t(reply.Find("type") ? SysMessageTypeFromWord(reply.Get("type")) : 0);
    client->QueueCallback(reinterpret_cast<intptr_t>(reward), 0, 7, LISTENER_PART_PLAYER_PROFILE);
}

// A null status leaves the key out of the request, while an empty one is sent as empty text. Slot
// 8, OnSetStatus, is queued only when the reply has no error.
void SetStatusJob(void* argument)
{
    using namespace server_jobs;
    MessageArgument* arg = static_cast<MessageArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kSetStatusCommand);
    AddHead(request);
    if (arg->hasText)
        request.AddStringCopy("status", arg->text.c_str());
    delete arg;
    client->SendRequest(&request, &reply);
    if (reply.Find("error"))
        client->ReportError(ReplyCode(reply), "set_status");
    else
        client->QueueCallback(0, 0, 8, LISTENER_PART_PLAYER_PROFILE);
}

void GetStatusJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kGetStatusCommand);
    AddHead(request);
    client->SendRequest(&request, &reply);
    if (reply.Find("error"))
    {
        client->ReportError(ReplyCode(reply), "get_status");
        return;
    }
    const char* status = reply.Get("status");
    if (!status)
        return;
    // The reply ends with this job, so the text is copied for the callback. SetText allocates with
    // new[], so the receiver must release it with delete[]. The field has to start as null because
    // SetText frees what it held.
    char* copy = nullptr;
    DbObject::SetText(copy, status);
    client->QueueCallback(reinterpret_cast<intptr_t>(copy), 0, 9, LISTENER_PART_PLAYER_PROFILE);
}

void ChangeUsernameJob(void* argument)
{
    using namespace server_jobs;
    MessageArgument* arg = static_cast<MessageArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kChangeUsernameCommand);
    AddHead(request);
    if (arg->hasText)
        request.AddStringCopy("username", arg->text.c_str());
    delete arg;
    client->SendRequest(&request, &reply);
    // Both flags are reset whatever the reply says, and no callback is queued. The lock is taken
    // only after the exchange, so other users of the data do not wait for the network.
    CriticalSectionLock lock(client->GetDataLock());
    client->m_drawsAvailable = false;
    client->m_rewardNotice = false;
}

// The stats number is sent in each case, tank_id only when a text was given. Success is silent: no
// listener is called.
void SyncTankStatsJob(void* argument)
{
    using namespace server_jobs;
    MessageArgument* arg = static_cast<MessageArgument*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kSyncTankStatsCommand);
    AddHead(request);
    if (arg->hasText)
        request.AddStringCopy("tank_id", arg->text.c_str());
    request.AddInt("stats", arg->number);
    delete arg;
    client->SendRequest(&request, &reply);
    if (reply.Find("error"))
        client->ReportError(ReplyCode(reply), "sync_tanl_stats");
}

// Keeps null and "" apart: null gives hasText false, and the jobs then omit the key; "" gives
// hasText true and an empty value.
MessageArgument* TextArgument(const char* text)
{
    MessageArgument* arg = new MessageArgument();
    arg->hasText = text != nullptr;
    arg->text = text ? text : "";
    return arg;
}
}

SysMessageType SysMessageTypeFromWord(const char* word)
{
    // A word's position here is its enum value, so the order must follow SysMessageType and the 6
    // below must match the number of words. "TYPE_DRAW" matches at index 2, SYS_MESSAGE_DRAW. A
    // null word skips the loop and gives the chest kind.
    static const char* const kWords[] = {"type_chest", "type_tank",       "type_draw",
                                         "type_card",  "type_simple_txt", "type_cash"};
    for (int i = 0; word && i < 6; ++i)
        if (strcasecmp(word, kWords[i]) == 0)
            return static_cast<SysMessageType>(i);
    return SYS_MESSAGE_CHEST;
}

// Takes ownership of card and deletes it after copying, so the caller must not use it afterwards.
// With a null card the default record is sent: item id -1, the other keys 0.
int PlayerRequests::AddTrade(DbItem* card, const char* info)
{
    MessageArgument* arg = TextArgument(info);
    if (card)
        arg->card = *card;
    delete card;
    return PostMessageJob(&AddTradeJob, arg);
}

int PlayerRequests::GetTradeOffers() { return PostMessageJob(&TradeOffersJob, nullptr); }

int PlayerRequests::GetSysMessages() { return PostMessageJob(&GetMessagesJob, nullptr); }

// Stores the ids in the client's list, where ReadMessagesJob picks them up. A null ids leaves the
// list empty, and the job then sends count 0. The lock is released before posting.
int PlayerRequests::ReadSysMessages(const Array<int>* ids)
{
    ServerCommand* client = GetServerCommand();
    {
        CriticalSectionLock lock(client->GetDataLock());
        Array<int>& list = client->GetReadSysMessageIds();
        list.Clear();
        for (int i = 0; ids && i < ids->Length(); ++i)
            list.Add((*ids)[i]);
    }
    return PostMessageJob(&ReadMessagesJob, new MessageArgument());
}

int PlayerRequests::SetStatus(const char* status)
{
    // The local copy changes at once, before the server answers, and is not undone by an error. It
    // is cut to fit m_status, while the request carries the full text. Null clears the local copy.
    std::snprintf(GetInstance().m_status, sizeof(GetInstance().m_status), "%s", status ? status : "");
    return PostMessageJob(&SetStatusJob, TextArgument(status));
}

int PlayerRequests::GetStatus() { return PostMessageJob(&GetStatusJob, nullptr); }

int PlayerRequests::ChangeUsername(const char* name) { return PostMessageJob(&ChangeUsernameJob, TextArgument(name)); }

int PlayerRequests::SyncTankStats(int32_t stats, const char* tankId)
{
    MessageArgument* arg = TextArgument(tankId);
    arg->number = stats;
    return PostMessageJob(&SyncTankStatsJob, arg);
}

// Frees each message, so pointers taken from the list earlier are no longer valid. Callers may
// already hold the data lock, as GetMessagesJob does.
void PlayerRequests::ClearSysMessages()
{
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    Array<DbSysMessage*>& list = client->GetSysMessages();
    while (!list.IsEmpty())
    {
        // The entry leaves the list before it is deleted, so the list never holds a pointer to a
        // freed message.
        DbSysMessage* first = list[0];
        list.RemoveAt(0);
        delete first;
    }
}
