#pragma once
// ServerCommand: the client of the HTTP game server, one per process (GetServerCommand).
//
// Requests are jobs, a function and its argument, run one at a time on the client's WorkerThread in the
// order they were posted (PostRequest: 0 started, -2 queued, -1 refused offline). A job builds a
// ServerRequestParams list, sends it with SendRequest, stores what the reply holds under the data lock and
// queues listener calls (QueueCallback). Update, once per frame on the main thread, starts the next queued
// job, delivers the queued calls in order to the registered ServerConfigListener and shows the errors the
// jobs recorded.
//
// Threads: PostRequest, Update, the listener lists and every listener call belong to the main thread. The
// worker never runs menu or file code: what it changes for the main thread to act on (offline mode, new
// keys to save, a currency value, the debug hook's notices) is stored at once under a lock and acted on in
// the next Update, in order with the listener calls.
// Locks: m_callbackLock (the call queue) is taken before m_dataLock (caches, flags, keys) where both are
// held; m_errorLock guards the status records alone. Update holds m_callbackLock while it calls members.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameUpdate/HttpRequest.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerListeners.h"
#include "SDK/utils/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class DataBufferExpandable;
class ServerRequestParams;
class WorkerThread;
// ServerDebugEvents (the debug hook, called from Update on the main thread) is in OnlineRecords.h.

// Stands in for the HTTP exchange (tests without a game server): fills the reply for the request. Any thread.
using ServerTransport = void (*)(const ServerRequestParams& request, ServerRequestParams& reply);
void SetServerTransportForTests(ServerTransport transport);
ServerTransport GetServerTransportForTests();

// A request job: runs on the worker with its argument, which it owns from then on.
using ServerJob = void (*)(void* argument);
// Frees a job's argument that will never run (a post refused offline).
using ServerJobRelease = void (*)(void* argument);

// One unlocked card category of the player.
struct DbSlot
{
    int32_t cat = 0;
    int32_t subtype = 0;
    int32_t level = 0;
};

// The status of one sent request; the newest of the last COMMAND_STATUS_MAX carry errors to the user.
constexpr int COMMAND_STATUS_MAX = 10;
constexpr int COMMAND_STATUS_MESSAGE = 128;
struct CommandStatus
{
    int32_t command = 0;
    int32_t errorCode = 0; // from ReportError; -1 from ReportErrorText
    float time = 0.0f;     // GetTimeSeconds when made
    bool hasError = false;
    bool dispatched = false; // Update has handed the error to HandleError
    char message[COMMAND_STATUS_MESSAGE] = {};

    bool operator==(const CommandStatus& other) const
    {
        return command == other.command && errorCode == other.errorCode && time == other.time &&
               hasError == other.hasError && dispatched == other.dispatched;
    }
};

// Error codes the client itself knows.
constexpr int SERVER_ERROR_NO_REPLY = 255;  // no reply arrived, or none that keeps the wire form
constexpr int SERVER_ERROR_SESSION = 7;     // the session ended: offline, then OnSessionLost
constexpr int SERVER_ERROR_FORCED_OFFLINE = 13;
constexpr int SERVER_TEXT_NO_REPLY = 1640;  // the alert shown for SERVER_ERROR_NO_REPLY
constexpr int SERVER_DEFAULT_SLOT_COUNT = 20;
constexpr int SERVER_COMMAND_COUNT = 75; // command ids 1..75 have a row in the name table
constexpr uint32_t SERVER_CACHE_VERSION = 2;
inline constexpr const char* kServerCacheFile = "srv_cache";
// The longest daily-task text the cache keeps; a longer one is cut (and read to its end).
constexpr int SERVER_CACHE_TASK_TEXT = 127;

// The name of a command id ("" outside 1..75 or for an id without a name).
const char* GetServerCommandName(int command);

class ServerCommand : public RHttpRequestListener
{
public:
    // One listener call waiting for Update, or a notice of the client's own (part SERVER_NOTICE_PART).
    struct TCallbackEntry
    {
        int32_t extra;
        intptr_t value;
        int32_t member;
        int32_t part;
    };
    struct ReqTailEntry
    {
        ServerJob function;
        void* argument;
        ServerJobRelease release;
    };

    ServerCommand();
    virtual ~ServerCommand();
    ServerCommand(const ServerCommand&) = delete;
    ServerCommand& operator=(const ServerCommand&) = delete;
    // Same as GetServerCommand(), as a reference.
    static ServerCommand& Get();

    // RHttpRequestListener: the client follows no transfer's progress.
    int OnProgress(HttpRequest*) override { return 0; }
    void OnDone(HttpRequest*) override {}
    void OnFailed(HttpRequest*) override {}

    // --- Requests and delivery (main thread unless noted) ---
    // Makes the worker when there is none (the menu screen does it when set up).
    void CreateWorker();
    bool HasWorker() const { return m_worker != nullptr; }
    // Idle when there is no worker or it runs no job.
    bool IsWorkerIdle() const;
    // 0 started at once, -2 queued behind the running job, -1 refused (offline, stopped for the exit, or no
    // function: release, when given, frees the argument).
    int PostRequest(ServerJob function, void* argument, ServerJobRelease release = nullptr);
    int GetQueuedJobCount() const { return m_pendingRequests.Length(); }
    // Any thread: listener calls wait for the next Update.
    bool HasQueuedCallbacks();
    // Main thread: no job runs or waits and every call was delivered, so a frame polling for a request's
    // end sees what its reply did (a job can end between Update and the frame's own step).
    bool IsSettled();
    void Update();
    // Any thread. Appends one call for Update to deliver.
    void QueueCallback(intptr_t value, int32_t extra, int32_t member, int32_t part);
    // Blocks until the running job, if any, has finished.
    void WaitForWorker();
    // For the process's end: closes transfers (a job inside one ends at its next progress call, waiting at most
    // transferWaitMs for it), waits for the running job and ends the worker; no worker is made after it, and
    // later posts are refused.
    void StopWorkerForExit(int transferWaitMs);
    void AddConfigListener(ServerConfigListener* listener);
    void RemoveConfigListener(ServerConfigListener* listener);
    int AddErrorListener(ErrorListener* listener);
    void RemoveErrorListener(ErrorListener* listener);
    // Worker thread: sends the list (adding the device id and "scv") and fills reply, which is new and empty.
    // No reply, or one that breaks the wire form, leaves "error" "255" alone in it and moves to the next
    // server address.
    void SendRequest(ServerRequestParams* request, ServerRequestParams* reply);
    // The name of the command most recently sent.
    const char* GetCommandName() const { return GetServerCommandName(m_lastCommand); }
    int GetLastCommand() const { return m_lastCommand; }

    // --- Errors (any thread) ---
    // Codes -1, 14, 15 and 16 are not recorded; others mark the newest status record (made when none).
    void ReportError(int code, const char* requestName);
    void ReportErrorText(const char* text);
    // Main thread, from Update: 7 offline then OnSessionLost, 11 and 12 nothing, 13 OnForcedOffline, 255 the
    // no-reply alert, others the message.
    void HandleError(int code, const char* message);
    CommandStatus GetLastError(CommandStatus* out);
    bool HasLastError();
    int GetCommandStatusCount();
    // The newest status record, read under the error lock without marking it; false when there is none.
    bool GetNewestCommandStatus(CommandStatus* out);
    CommandStatus GetCommandStatus(int index);
    // Makes the status record SendRequest makes after each reply (the oldest goes past COMMAND_STATUS_MAX).
    void AddCommandStatus(int command);

    // --- State, login data and keys ---
    // Any thread: stores the flag at once; on, it also clears the logged-in flag and appends the 20 default
    // slots. OnOfflineModeChanged reaches the listeners in the next Update.
    void SetOfflineMode(bool on);
    // Main thread (menus): the flag at once and, on a change, the profile's inventory listeners told.
    void SetOffline(bool offline);
    bool IsOffline() const { return m_offline; }
    // The flag alone: no slots, no notice (the store sign-in leaves offline mode so).
    void SetOfflineFlagOnly(bool on) { m_offline = on; }
    // loginType picks the account slot: 1 game center, 2 facebook, 3 google, others the e-mail (and password).
    void SetLoginData(const char* deviceId, const char* accountId, const char* unused1, const char* userName,
                      const char* password, const char* unused2, const char* unused3, int loginType);
    void SetLoginToken(const char* token);
    // Null clears the id; a text whose value is 0 is reported ("Expression: id") and leaves it 0.
    void SetUserId(const char* text);
    // The numeric id alone, without its text (menus' and tests' set-up).
    void SetUserId(int64_t id)
    {
        CriticalSectionLock lock(m_dataLock);
        m_userId = id;
    }
    int64_t GetUserId() const { return m_userId; }
    const char* GetUserIdText() const { return m_userIdText; }
    // Any thread: store the key (at most 127 characters) in the session at once; the session is saved
    // (UserListener::OnLogout of the profile) in the next Update.
    void SetLoginKey(const char* text);
    void SetSessionKey(const char* text);
    void SetUserIdText(const char* text);
    bool IsLoggedIn() const { return m_loggedIn; }
    void SetLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }
    // Online: not offline, logged in and holding a user id (under the data lock).
    bool IsOnline();
    const char* GetDeviceId() const { return m_deviceId; }
    const char* GetEmail() const { return m_email; }
    const char* GetPassword() const { return m_password; }
    const char* GetUsername() const { return m_username; }
    const char* GetGameCenterId() const { return m_gameCenterId; }
    const char* GetGoogleGamesId() const { return m_googleGamesId; }
    const char* GetFacebookId() const { return m_facebookId; }
    const char* GetLoginToken() const { return m_loginToken; }
    // Who takes a reply's "curr" value, on the main thread in the next Update (the game's profile and
    // statistics); null: nobody.
    void SetCurrencyHandler(void (*handler)(int32_t value)) { m_currencyHandler = handler; }
    // The reply disk cache "srv_cache" in the user folder: the unlocked slots, the daily tasks with the time
    // to their reset and the offline-match rewards, kept across runs. SaveCache writes the whole file under a
    // temporary name and renames it over the old one (a test client never writes; with no user folder set it is
    // neither written nor read); LoadCache appends the
    // file's records to the caches (a second call adds them again). Both under the data lock; any thread.
    void SaveCache();
    void LoadCache();
    // LoadCache the first time in a run (the configuration's first build and a post that makes the worker
    // both ask for it); later calls do nothing.
    void LoadCacheOnce();
    // The file's bytes for the caches as they are (what SaveCache writes), and the loader over bytes held in
    // memory (what LoadCache reads the file into): false when the version is not the cache's.
    void BuildCacheBytes(DataBufferExpandable& out);
    bool LoadCacheBytes(const uint8_t* bytes, int length);

    // --- Caches (under the data lock) ---
    CriticalSection& GetDataLock() { return m_dataLock; }
    void AddItem(DbItem* item);
    void AddObject(DbObject* object);
    void ClearItems();
    void ClearObjects();
    int GetItemCount() const { return m_items.Length(); }
    int GetObjectCount() const { return m_objects.Length(); }
    const DbItem* GetItem(int index) const { return index >= 0 && index < m_items.Length() ? m_items[index] : nullptr; }
    const DbObject* GetObject(int index) const
    {
        return index >= 0 && index < m_objects.Length() ? m_objects[index] : nullptr;
    }
    // The inventory and build caches themselves (under the data lock): the replies refill them whole.
    Array<DbItem*>& GetDbItems() { return m_items; }
    Array<DbObject*>& GetDbObjects() { return m_objects; }
    Array<DbSlot*>& GetDbSlots() { return m_dbSlots; }
    void ClearDbSlots();
    bool IsUpdateNeeded() const { return m_updateNeeded; }
    bool IsMaintenance() const { return m_maintenance; }
    bool IsBanned() const { return m_banned; }
    void SetServerState(bool updateNeeded, bool maintenance, bool banned)
    {
        m_updateNeeded = updateNeeded;
        m_maintenance = maintenance;
        m_banned = banned;
    }
    Array<DbItem*>& GetTradeItems() { return m_tradeItems; }
    bool HasTradeOffers() const { return !m_tradeItems.IsEmpty(); }
    void ClearTradeItems();
    // The generic-info caches (PlayerRequests' generic-info job refills them).
    Array<DbDailyTask*>& GetDailyTasks() { return m_dbDailyTasks; }
    Array<DbMarketEntry*>& GetMarketEntries() { return m_dbMarketEntries; }
    Array<DbTreat*>& GetTreats() { return m_dbTreats; }
    int GetTreatCount() const { return m_dbTreats.Length(); }
    Array<DbSysMessage*>& GetSysMessages() { return m_dbSysMessages; }
    float GetDailyResetTime() const { return m_dailyResetTime; }
    void SetDailyResetTime(float seconds) { m_dailyResetTime = seconds; }
    Array<DbItem*>& GetGambleItems() { return m_gambleItems; }
    int GetGambleSelect() const { return m_gambleSelect; }
    int GetGambleId() const { return m_gambleId; }
    void SetGamble(int select, int id)
    {
        m_gambleSelect = select;
        m_gambleId = id;
    }
    // The gamble cache's records and type text freed, picks 0 (under the data lock).
    void ClearGamble();
    const int32_t* GetGamblePrices() const { return m_gamblePrices; }
    void SetGamblePrice(int index, int32_t price)
    {
        if (index >= 0 && index < 5)
            m_gamblePrices[index] = price;
    }
    // The other reply caches (owned records), each written and emptied by its request jobs.
    Array<DbObject*>& GetObjectsHistory() { return m_dbObjectsHistory; }
    Array<UserInfo*>& GetFriends() { return m_friends; }
    Array<DbItem*>& GetLostCards() { return m_dbLostCards; }
    Array<DbItem*>& GetWonCards() { return m_dbWonCards; }
    Array<DbOfflineMatchReward*>& GetOfflineMatchRewards() { return m_dbOfflineMatchRewards; }
    Array<DbOfflineMatchStatus*>& GetOfflineMatchStatus() { return m_dbOfflineMatchStatus; }
    Array<int>& GetReadSysMessageIds() { return m_readSysMessageIds; }
    // Under the data lock: the first reward whose three key numbers are these, or null.
    DbOfflineMatchReward* FindCachedEntry(int32_t a, int32_t b, int32_t c);
    float GetMarketRegenTime() const { return m_marketRegenTime; }
    void SetMarketRegenTime(float seconds) { m_marketRegenTime = seconds; }
    // Values request operations hand to their jobs and the last replies leave (under the data lock).
    int32_t m_tradeId = 0;
    char* m_gambleType = nullptr; // owned
    bool m_drawsAvailable = false;
    bool m_rewardNotice = false;
    bool m_marketChanged = false;
    int32_t m_buildSeed = 0;
    int32_t m_buildLevel = 0;
    char* m_buildPaint = nullptr; // owned
    int32_t m_pendingPrice = 0;

    // Who hears of the commands (not owned; null: nobody).
    void SetDebugEvents(ServerDebugEvents* events) { m_debugEvents = events; }
    ServerDebugEvents* GetDebugEvents() const { return m_debugEvents; }
    void NotifyCommandFinished()
    {
        if (m_debugEvents)
            m_debugEvents->OnCommandFinished();
    }

    // Tests: runs every queued job to its end, in posting order, and delivers nothing (a test that stands for
    // "no answer has arrived yet").
    void RunQueuedJobsForTests();
    // Tests: stops the worker, forgets every queued job (releasing their arguments), call, status record,
    // slot, key and flag, and the listeners.
    void ResetForTests();

private:
    static void RunJob(void* self);
    void StartJob(ServerJob function, void* argument);
    void QueueNotice(int32_t notice, intptr_t value);
    void HandleNotice(int32_t notice, intptr_t value);
    void StoreKey(char16_t* field, const char* text);
    // A reply's state flag: raised, the client goes offline (twice when asked) and the flag is set under the
    // data lock; otherwise the flag clears.
    void TakeReplyFlag(bool raised, bool& flag, bool offlineTwice);

    char* m_userIdText = nullptr;
    int64_t m_userId = 0;
    std::atomic<int32_t> m_lastCommand{0};
    std::atomic<bool> m_requestFinished{false};
    char* m_deviceId = nullptr;
    char* m_gameCenterId = nullptr;
    char* m_googleGamesId = nullptr;
    char* m_facebookId = nullptr;
    char* m_email = nullptr;
    char* m_password = nullptr;
    char* m_username = nullptr;
    std::atomic<bool> m_offline{false};
    char* m_loginToken = nullptr;
    bool m_loggedIn = false;
    WorkerThread* m_worker = nullptr;
    bool m_workerStopped = false; // StopWorkerForExit ran
    ServerJob m_runningJob = nullptr;
    void* m_runningArgument = nullptr;
    Array<ReqTailEntry*> m_pendingRequests;
    CriticalSection m_callbackLock;
    CriticalSection m_errorLock;
    std::vector<TCallbackEntry> m_callbacks;
    Array<ServerConfigListener*> m_configListeners;
    Array<ErrorListener*> m_errorListeners;
    std::vector<CommandStatus> m_commandStatus;
    ServerDebugEvents* m_debugEvents = nullptr;
    CriticalSection m_dataLock;
    Array<DbItem*> m_items;
    Array<DbObject*> m_objects;
    Array<DbItem*> m_gambleItems;
    Array<DbItem*> m_tradeItems;
    Array<DbSlot*> m_dbSlots;
    Array<DbObject*> m_dbObjectsHistory;
    Array<UserInfo*> m_friends;
    Array<DbItem*> m_dbLostCards;
    Array<DbItem*> m_dbWonCards;
    Array<DbOfflineMatchReward*> m_dbOfflineMatchRewards;
    Array<DbOfflineMatchStatus*> m_dbOfflineMatchStatus;
    Array<int> m_readSysMessageIds;
    float m_marketRegenTime = -1.0f;
    Array<DbDailyTask*> m_dbDailyTasks;
    Array<DbMarketEntry*> m_dbMarketEntries;
    Array<DbTreat*> m_dbTreats;
    Array<DbSysMessage*> m_dbSysMessages;
    float m_dailyResetTime = 0.0f;
    bool m_updateNeeded = false;
    bool m_maintenance = false;
    bool m_banned = false;
    int m_gambleSelect = 0;
    int m_gambleId = 0;
    int32_t m_gamblePrices[5] = {50, 150, 450, 1350, 4050};
    void (*m_currencyHandler)(int32_t) = nullptr;
    std::atomic<bool> m_cacheLoaded{false};
};

// The client, made on first use and kept until exit (DestroyServerCommand is for tests); its worker is stopped
// at exit before the globals its jobs read are destroyed.
ServerCommand* GetServerCommand();
void DestroyServerCommand();
// The session's keys as narrow texts, never null: a copy per thread, valid until that thread's next call.
const char* GetLoginKey();
const char* GetSessionKey();
