// The generic-info request: the player's economy state in one reply (market offers, treat draws, daily tasks,
// build slots, lost and won card pairs, messages, the daily reset and the market's regeneration), read into
// the client's caches under its data lock.
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerJobSupport.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Clock.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
// Type number sent as the command of this request; the reply's entries are told apart by their own
// "type" keys in GenericInfoJob.
constexpr int kGenericInfoCommand = 51;
constexpr int kGenericInfoAlertCapacity = 4096; // 16-bit units of a formatted message

// Touched only by the job, on the one worker; atomic so that a test's reset is not a race.
std::atomic<int32_t> g_requestIndex{0};

// Empties a list that owns its records. Each pointer leaves the list before its record is deleted,
// so the list never holds a pointer to freed memory. An empty list is left as it is.
template <typename T>
void GenericFreeAll(Array<T*>& list)
{
    while (!list.IsEmpty())
    {
        T* first = list[0];
        list.RemoveAt(0);
        delete first;
    }
}

// Without a menu manager the text goes to the debug log instead, so a message read at such a time
// still leaves a trace.
void GenericQueueAlert(const char16_t* text)
{
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->QueueAlertText(text);
    else
        DebugLog("\nalert: %s", WideToCharTemp(text));
}

// A message entry: its own text, then the text its identifier names (formatted with its parameter when the
// text holds exactly one "%s"; otherwise shown as it stands).
void GenericMessage(const ServerRequestParams& reply, int i)
{
    using server_jobs::KeyName;
    if (const char* text = reply.Get(KeyName("msg", i)))
        GenericQueueAlert(CharToWideTemp(text));
    const char* id = reply.Get(KeyName("msgIdStr", i));
    if (!id)
        return;
    // Index 0 is taken as "no such text" and ends the entry; a "msg" text of the same entry has
    // been queued by then.
    const int index = StrMgr::FindId(id);
    if (index == 0)
        return;
    const char16_t* text = StrMgr::GetTextByIndex(index);
    if (!text)
        return;
    const char* param = reply.Get(KeyName("msgParam", i));
    if (!param)
    {
        GenericQueueAlert(text);
        return;
    }
    // Kept out of the worker's stack because of its size: 4096 units of 2 bytes are 8 KB. There is
    // one buffer per thread, and the next formatted message on that thread overwrites it.
    static thread_local char16_t formatted[kGenericInfoAlertCapacity];
    WStringFormatChecked(formatted, kGenericInfoAlertCapacity, text, "s", param);
    GenericQueueAlert(formatted);
}

// Tells a missing key from a key that holds 0. The market needs this: "chest" 0 means a card
// offer, while no "chest" at all must read as -1.
int32_t GenericIntOr(const ServerRequestParams& reply, const char* key, int32_t absent)
{
    return reply.Find(key) ? reply.GetInt(key) : absent;
}

// Turns one type 7 entry into at most one offer. A "chest" of 0 is a card, -1 or a missing key is
// no offer, and any other value is a chest with that number. The "changed" key is looked at before
// the early return, so an entry without an offer can still raise m_marketChanged.
void GenericMarketEntry(ServerCommand* client, const ServerRequestParams& reply, int i)
{
    using server_jobs::KeyName;
    const int32_t chest = GenericIntOr(reply, KeyName("chest", i), -1);
    if (reply.Find(KeyName("changed", i)))
        client->m_marketChanged = true;
    if (chest == -1)
        return;
    DbMarketEntry* entry = new DbMarketEntry();
    if (chest == 0)
    {
        entry->isCard = true;
        entry->id = reply.GetInt(KeyName("card_id", i));
        entry->quality = reply.GetInt(KeyName("card_quality", i));
        entry->seed = reply.GetInt(KeyName("card_seed", i));
        entry->level = reply.GetInt(KeyName("card_level", i));
        entry->price = reply.GetInt(KeyName("card_price", i));
        // Cards go to the end and keep the order of the reply. With chest A, card X, chest B, card
        // Y the list grows as A; A X; B A X; B A X Y.
        client->GetMarketEntries().Add(entry);
        return;
    }
    entry->isCard = false;
    entry->id = reply.GetInt(KeyName("id", i));
    DbObject::SetText(entry->chestName, reply.Get(KeyName("chestName", i)));
    entry->chestNumber = chest;
    entry->price = reply.GetInt(KeyName("price", i));
    entry->bgFrame = GenericIntOr(reply, KeyName("bgFrame", i), -1);
    if (const char* info = reply.Get(KeyName("info", i)))
        entry->ParseInfo(info);
    // Chests go first, each new one in front of those read before it.
    client->GetMarketEntries().Insert(0, entry);
}

// One entry can yield several treats: entry 3 with "draws3" = 2 reads "draw_t3" and "draw_t4".
// Draws that are missing, zero or negative add nothing, so the list may be shorter than the count.
// The available flag is raised even then.
void GenericTreats(ServerCommand* client, const ServerRequestParams& reply, int i)
{
    client->m_drawsAvailable = true;
    // The draws are numbered from the entry's own index on ("draw_t<i + j>").
    const int draws = server_jobs::ClampedCount(reply, server_jobs::KeyName("draws", i));
    for (int j = 0; j < draws; ++j)
    {
        const server_jobs::KeyName key("draw_t", i + j);
        if (!reply.Find(key) || reply.GetInt(key) <= 0)
            continue;
        DbTreat* treat = new DbTreat();
        treat->value = reply.GetInt(key);
        client->GetTreats().Add(treat);
    }
}

// Adds one record to each list in the same call, so equal indexes in the lost and won lists belong
// together. That holds only while both lists are cleared together, as ClearLostWonCards does.
void GenericLostWon(ServerCommand* client, const ServerRequestParams& reply, int i)
{
    using server_jobs::KeyName;
    DbItem* lost = new DbItem();
    lost->cardId = reply.GetInt(KeyName("lost_id", i));
    lost->level = reply.GetInt(KeyName("lost_level", i));
    lost->quality = reply.GetInt(KeyName("lost_qual", i));
    lost->seed = reply.GetInt(KeyName("lost_seed", i));
    lost->itemId = 0;
    DbItem* won = new DbItem();
    won->cardId = reply.GetInt(KeyName("win_id", i));
    won->level = reply.GetInt(KeyName("win_level", i));
    won->quality = reply.GetInt(KeyName("win_qual", i));
    won->seed = reply.GetInt(KeyName("win_seed", i));
    won->itemId = 0;
    client->GetLostCards().Add(lost);
    client->GetWonCards().Add(won);
}

void GenericDailyTask(ServerCommand* client, const ServerRequestParams& reply, int i)
{
    using server_jobs::KeyName;
    // The text is tested before the record is allocated, so an entry without one adds no task and
    // leaves nothing to free.
    const char* text = reply.Get(KeyName("s", i));
    if (!text)
        return;
    DbDailyTask* task = new DbDailyTask();
    task->x = reply.GetInt(KeyName("x", i));
    task->c = reply.GetInt(KeyName("c", i));
    DbObject::SetText(task->s, text);
    // A task without an identifier has no text of the table: -1, as one whose identifier is not there.
    const char* id = reply.Get(KeyName("si", i));
    task->si = id ? StrMgr::FindId(id) : -1;
    task->l = reply.GetInt(KeyName("l", i)) != 0;
    task->n = reply.GetInt(KeyName("n", i)) != 0;
    task->p = reply.GetInt(KeyName("p", i));
    task->nc = reply.GetInt(KeyName("nc", i));
    client->GetDailyTasks().Add(task);
}

// Runs on the worker. The network wait happens outside the data lock, so readers of the caches are
// not held up by it. The old slots, tasks, offers and treats are dropped before the reply is
// checked, so after a failed request these caches are empty, not stale. The lost and won pairs are
// left alone here.
void GenericInfoJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request, reply;
    request.SetCommand(kGenericInfoCommand);
    AddHead(request);
    // Counts requests from 0 (0, 1, 2, ...) and moves on even when the request then fails.
    request.AddInt("reqIdx", g_requestIndex.fetch_add(1));
    client->SendRequest(&request, &reply);
    const int code = ReplyCode(reply);
    {
        CriticalSectionLock lock(client->GetDataLock());
        client->m_drawsAvailable = false;
        client->m_rewardNotice = false;
        PlayerRequests::ClearSlots();
        PlayerRequests::ClearDailyTasks();
        PlayerRequests::ClearMarketEntries();
        PlayerRequests::ClearTreats();
    }
    if (!TestB(reply))
    {
        client->ReportError(code, "generic info");
        return;
    }
    // The reply gives seconds from now; the client stores points in time on its own clock. At now
    // = 100 a "marketRegenTime" of 60 is stored as 160, and one below 1 as -1, which marks no
    // regeneration pending.
    const float now = GetTimeSeconds();
    const int32_t regen = reply.GetInt("marketRegenTime");
    {
        CriticalSectionLock lock(client->GetDataLock());
        client->SetDailyResetTime(now + static_cast<float>(reply.GetInt("timeToReset")));
        client->SetMarketRegenTime(regen >= 1 ? now + static_cast<float>(regen) : -1.0f);
    }
    const int count = ClampedCount(reply, "count");
    if (count <= 0)
        return;
    {
        // One lock spans all entries, so another thread that takes it sees the lists either before
        // the first entry or after the last. The helpers called here take no lock themselves and
        // rely on this one.
        CriticalSectionLock lock(client->GetDataLock());
        for (int i = 0; i < count; ++i)
        {
            const KeyName typeKey("type", i);
            if (!reply.Find(typeKey))
                continue;
            // The type decides which numbered keys of the entry are read. Unknown types are
            // skipped without ending the loop, so later entries still count.
            switch (reply.GetInt(typeKey))
            {
            case 0:
                GenericMessage(reply, i);
                break;
            case 1:
            {
                DbSlot* slot = new DbSlot();
                slot->cat = reply.GetInt(KeyName("cat", i));
                slot->subtype = reply.GetInt(KeyName("subtype", i));
                slot->level = reply.GetInt(KeyName("level", i));
                client->GetDbSlots().Add(slot);
                break;
            }
            case 2:
                GenericTreats(client, reply, i);
                break;
            case 6:
                client->m_rewardNotice = true;
                break;
            case 7:
                GenericMarketEntry(client, reply, i);
                break;
            case 8:
                GenericLostWon(client, reply, i);
                break;
            case 9:
                GenericDailyTask(client, reply, i);
                break;
            default:
                break;
            }
        }
    }
    // Queued after the lock is released and the caches are filled. An error or a reply without
    // entries has returned before this point.
    client->QueueCallback(1, 0, 3, LISTENER_PART_PLAYER_PROFILE);
}

// The job is posted with a null argument, so its release step has nothing to free.
void GenericReleaseNone(void*) {}
}

// Reads up to five comma-separated numbers: "5,3,1,1,0" gives cardCount 5 and qualityCounts 3, 1,
// 1, 0. A shorter text such as "5,3" stops early and leaves the remaining counts as they were;
// numbers after the fifth are ignored.
void DbMarketEntry::ParseInfo(const char* text)
{
    int32_t* targets[5] = {&cardCount, &qualityCounts[0], &qualityCounts[1], &qualityCounts[2], &qualityCounts[3]};
    for (int i = 0; i < 5 && text && *text; ++i)
    {
        *targets[i] = ServerRequestParams::ParseDecimal(text);
        text = strchr(text, ',');
        if (text)
            ++text;
    }
}

// Only posts the job and returns what PostRequest gives; the caches change later, when the worker
// runs it.
int PlayerRequests::RequestGenericInfo()
{
    return GetServerCommand()->PostRequest(&GenericInfoJob, nullptr, &GenericReleaseNone);
}

// Like the other Clear methods, takes no lock itself: GenericInfoJob calls it with the data lock
// held. Pointers taken from the list earlier are dangling afterwards.
void PlayerRequests::ClearSlots() { GenericFreeAll(GetServerCommand()->GetDbSlots()); }

void PlayerRequests::ClearDailyTasks() { GenericFreeAll(GetServerCommand()->GetDailyTasks()); }

// The changed flag describes the offers being dropped, so it is reset along with them.
void PlayerRequests::ClearMarketEntries()
{
    ServerCommand* client = GetServerCommand();
    client->m_marketChanged = false;
    GenericFreeAll(client->GetMarketEntries());
}

void PlayerRequests::ClearTreats() { GenericFreeAll(GetServerCommand()->GetTreats()); }

void PlayerRequests::ClearLostWonCards()
{
    GenericFreeAll(GetServerCommand()->GetLostCards());
    GenericFreeAll(GetServerCommand()->GetWonCards());
}

void PlayerRequests::ResetRequestIndexForTests() { g_requestIndex = 0; }
