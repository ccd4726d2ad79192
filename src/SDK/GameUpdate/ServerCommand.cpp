/*
 * Runs the client's requests to the game server one at a time and brings their results back to the
 * main thread. PostRequest hands a job to the single worker or queues it; the job calls
 * SendRequest, which makes the transfer and parses the reply, and then queues calls or records an
 * error. Update starts the next waiting job, delivers the queued calls and notices, and shows
 * recorded errors. Separate locks guard the call queue, the command records, and the login data
 * with the caches. Some methods take a lock their caller already holds, so the same thread must be
 * able to enter it again.
 */
#include "SDK/GameUpdate/ServerCommand.h"

#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DeviceInfo.h"
#include "SDK/utils/Misc.h"
#include "SDK/utils/WorkerThread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Null until the first GetServerCommand and again after DestroyServerCommand; the exit handler
// relies on that to know whether there is a client to stop.
ServerCommand* g_serverCommand = nullptr;
// Atomic because a test sets it on its own thread while the worker may be reading it in
// SendRequest.
std::atomic<ServerTransport> g_transportForTests{nullptr};

// The client's own notices travel in the call queue under this part, so that the main thread acts on them
// in order with the listener calls.
constexpr int32_t SERVER_NOTICE_PART = 100;
// These numbers travel in the member field of a queued call, and HandleNotice switches on them.
enum ServerNotice
{
    NOTICE_OFFLINE_CHANGED = 0,
    NOTICE_SESSION_CHANGED = 1, // keys stored: the profile's user listeners save the session
    NOTICE_CURRENCY = 2,        // value: a reply's "curr"
    NOTICE_COMMAND_SENT = 3,    // value: the command id
    NOTICE_COMMAND_FINISHED = 4,
};

// One name per command id 1..75; "" where an id has no name. The server knows commands by number only.
const char* const kCommandNames[SERVER_COMMAND_COUNT + 1] = {
    "",
    "LOGIN", "CREATE_SQUAD", "GET_SQUAD_LIST", "SHEARCH_SQUAD", "JOIN_SQUAD",                      // 1-5
    "GET_SQUAD_MEMBERS", "APPROVE_USER", "REJECT_USER", "LEAVE_SQUAD", "LOGIN_OK",                 // 6-10
    "GET_PROFILE", "GET_SQUADINFO", "CANCEL_JOIN", "UPDATE_TAG", "UPDATE_USERNAME",                // 11-15
    "", "ADD_ITEM", "GET_INVENORY", "DEL_ITEM", "GET_ITEM",                                        // 16-20
    "ADD_OBJECT", "GET_OBJECT", "GET_OBJECTS", "DEL_OBJECT", "CHANGE_USER_RANK",                   // 21-25
    "CHANGE_OWNER", "GET_USER_STATS", "SET_USER_STATS", "ADD_FRIEND_REQ", "GET_FRIENDS",           // 26-30
    "RESOLVE_FRIEND", "", "GET_GAMBLE", "ADD_ITEMS", "BUILD_OBJECT",                               // 31-35
    "SET_STATS", "SET_OBJECT_STATS", "SET_OBJECT_MAGS", "SET_OBJECT_UPGRADES", "GET_OBJECTS_HISTORY", // 36-40
    "BUYBACK_OBJECT", "SELL_OBJECT", "CHECK_KEYS", "REGISTER", "GET_TRADE",                        // 41-45
    "SEND_QUICK_TRADE", "SEND_TRADE", "", "", "SEND_CARDS",                                        // 46-50
    "GENERIC_INFO", "RM_CARD_OBJ", "ADD_CARD_OBJ", "REP_CARDS_OBJ", "GET_MATCH_RESULTS",           // 51-55
    "SEND_MAIL", "SYNC CARD OBJ", "PROMOTE USER", "DEMOTE USER", "KICK USER",                      // 56-60
    "REPLACE CARDS", "BUY CHEST", "BUY CARD", "", "CHANGE USERNAME",                               // 61-65
    "GET SYS MESSAGES", "READ SYS MESAAGES", "SET STATUS", "", "DEL_ITEMS",                        // 66-70
    "SEND OFFLINE REPORT", "SEND OFFLINE MATCH", "GET PROGRESSION", "GET TRADE INFO",              // 71-74
    "GET SYNC TANK STATS",                                                                         // 75
};
static_assert(sizeof(kCommandNames) / sizeof(kCommandNames[0]) == SERVER_COMMAND_COUNT + 1);

// The slots offline mode lays out (cat, subtype, level), in order.
const DbSlot kDefaultSlots[SERVER_DEFAULT_SLOT_COUNT] = {
    {0, 15, 1}, {0, 13, 1}, {0, 12, 1}, {0, 10, 1}, {0, 11, 1}, {0, 23, 1}, {0, 23, 8},
    {0, 24, 1}, {0, 24, 9}, {0, 25, 1}, {0, 25, 10}, {0, 26, 9}, {0, 26, 11}, {1, 1, 7},
    {1, 2, 2},  {1, 3, 1},  {1, 4, 5},  {1, 5, 4},  {1, 6, 3},  {1, 7, 6},
};

// The copy is made before the old text is freed, so a caller may pass the field's own text.
void ClientReplaceText(char*& field, const char* text)
{
    char* copy = StrDup(text);
    delete[] field;
    field = copy;
}

// Setting the field to null lets the same field be freed again later, as the login reset and the
// destructor both do.
void ClientFreeText(char*& field)
{
    delete[] field;
    field = nullptr;
}

// At most 127 characters and the terminator.
void ClientCopyMessage(char* out, const char* text)
{
    // A null text counts as length 0 and gives an empty message. The limit leaves room for the 0
    // written at out[length].
    const size_t length = text ? strnlen(text, COMMAND_STATUS_MESSAGE - 1) : 0;
    if (length)
        memcpy(out, text, length);
    out[length] = 0;
}

// Takes no lock itself. While a worker may be running, the caller must hold the lock that guards
// the list.
template <typename T>
void ClientFreeAll(Array<T*>& list)
{
    for (int i = 0; i < list.Length(); ++i)
        delete list[i];
    list.Clear();
}

// The key of the session as a narrow text in a buffer of the calling thread.
const char* ClientNarrowKey(const char16_t* key, char* out)
{
    // The buffer must hold SESSION_KEY_CAPACITY characters; the loop stops one short to leave room
    // for the 0. A character up to 254 is kept as one byte, and 255 or above, such as 0x20AC,
    // becomes a space.
    int i = 0;
    for (; i < SESSION_KEY_CAPACITY - 1 && key[i]; ++i)
        out[i] = key[i] <= 254 ? static_cast<char>(key[i]) : ' ';
    out[i] = 0;
    return out;
}
}

void SetServerTransportForTests(ServerTransport transport) { g_transportForTests = transport; }

ServerTransport GetServerTransportForTests() { return g_transportForTests; }

const char* GetServerCommandName(int command)
{
    // An id outside the table gives the same "" as an unnamed id inside it, such as 16, so the
    // result is never null but does not tell the two apart.
    return command >= 1 && command <= SERVER_COMMAND_COUNT ? kCommandNames[command] : "";
}

namespace
{
// A job posted just before the quit (a menu's inventory request, say) may still run when main returns. The
// exit handlers and the destructors of globals that follow free what jobs read (the folder listings behind
// every file open, the TLS library), so the worker is stopped first.
constexpr int kExitTransferWaitMs = 3000;
void StopServerWorkerAtExit()
{
    // After DestroyServerCommand the pointer is null, and the worker went with the client.
    if (g_serverCommand)
        g_serverCommand->StopWorkerForExit(kExitTransferWaitMs);
}
}

ServerCommand* GetServerCommand()
{
    if (!g_serverCommand)
    {
        // The pointer is set before the handler is registered. The registration is a static, so it
        // happens once per process; a client made again after DestroyServerCommand is covered too,
        // because the handler reads the pointer when it runs.
        g_serverCommand = new ServerCommand();
        // Registered after the client's construction made libcurl register its own exit clean-up and after
        // the globals made before main, so it runs before all of them.
        static const bool registered = atexit(&StopServerWorkerAtExit) == 0;
        (void)registered;
    }
    return g_serverCommand;
}

void DestroyServerCommand()
{
    // The pointer is cleared after the delete, not before: the destructor waits for a running job,
    // and that job may still call GetServerCommand, which would otherwise make a second client.
    delete g_serverCommand;
    g_serverCommand = nullptr;
}

const char* GetLoginKey()
{
    // One buffer per thread: the returned text stays valid until the same thread calls GetLoginKey
    // again. The copy is made under the data lock because StoreKey may be rewriting the key on the
    // worker.
    thread_local char text[SESSION_KEY_CAPACITY];
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    return ClientNarrowKey(GetSessionParams().loginKey, text);
}

const char* GetSessionKey()
{
    // A buffer separate from GetLoginKey's, so one request can hold both texts at the same time.
    thread_local char text[SESSION_KEY_CAPACITY];
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    return ClientNarrowKey(GetSessionParams().sessionKey, text);
}

ServerCommand::ServerCommand()
{
    // The locks must be ready before any other method runs, since nearly all shared state is
    // reached through them.
    m_callbackLock.Initialize();
    m_errorLock.Initialize();
    m_dataLock.Initialize();
    // libcurl starts here, on the main thread, before any worker can make a transfer.
    InitHttpTransfers();
}

ServerCommand::~ServerCommand()
{
    // The worker goes first: its running job may still use the lists, texts and locks released
    // below.
    delete m_worker;
    m_worker = nullptr;
    for (int i = 0; i < m_pendingRequests.Length(); ++i)
        delete m_pendingRequests[i];
    m_pendingRequests.Clear();
    for (char** text : {&m_userIdText, &m_deviceId, &m_gameCenterId, &m_googleGamesId, &m_facebookId, &m_email,
                        &m_password, &m_username, &m_loginToken, &m_gambleType, &m_buildPaint})
        ClientFreeText(*text);
    ClientFreeAll(m_dbObjectsHistory);
    ClientFreeAll(m_friends);
    ClientFreeAll(m_dbLostCards);
    ClientFreeAll(m_dbWonCards);
    ClientFreeAll(m_dbOfflineMatchRewards);
    ClientFreeAll(m_dbOfflineMatchStatus);
    ClientFreeAll(m_dbDailyTasks);
    ClientFreeAll(m_dbMarketEntries);
    ClientFreeAll(m_dbTreats);
    ClientFreeAll(m_dbSysMessages);
    ClearGamble();
    ClearTradeItems();
    ClearItems();
    ClearObjects();
    ClearDbSlots();
    // The locks go last, because ClearItems, ClearObjects and ClearDbSlots above still take the
    // data lock.
    m_callbackLock.Delete();
    m_errorLock.Delete();
    m_dataLock.Delete();
}

// ---- Jobs ----

void ServerCommand::CreateWorker()
{
    // Once StopWorkerForExit has set m_workerStopped, no new worker is made. ResetForTests deletes
    // the worker without setting the flag, so the next post can create one again.
    if (m_worker || m_workerStopped)
        return;
    m_worker = new WorkerThread();
    m_worker->callback = &ServerCommand::RunJob;
    m_worker->userData = this;
}

// No worker counts as idle, so a caller that wants to start a job must also test m_worker, as
// Update does.
bool ServerCommand::IsWorkerIdle() const { return !m_worker || m_worker->IsIdle(); }

bool ServerCommand::HasQueuedCallbacks()
{
    CriticalSectionLock lock(m_callbackLock);
    return !m_callbacks.empty();
}

// Settled means that no job runs, none waits and no call is undelivered. A call held back for want
// of a listener keeps this false.
bool ServerCommand::IsSettled() { return IsWorkerIdle() && m_pendingRequests.IsEmpty() && !HasQueuedCallbacks(); }

void ServerCommand::RunJob(void* self)
{
    ServerCommand* client = static_cast<ServerCommand*>(self);
    // Reads the one job slot that StartJob filled. The worker has no queue of its own; waiting
    // jobs stay in m_pendingRequests.
    ServerJob job = client->m_runningJob;
    void* argument = client->m_runningArgument;
    if (job)
        job(argument);
}

// There is a single slot for the running job, so the worker must exist and be idle here; otherwise
// the job it is about to read would be overwritten.
void ServerCommand::StartJob(ServerJob function, void* argument)
{
    // Written before Run; the worker reads them after its wake-up, which orders the two.
    m_runningJob = function;
    m_runningArgument = argument;
    m_worker->Run();
}

// Returns 0 when the job started at once, -2 when it was queued, and -1 when it was refused for
// offline mode, a stopped worker or a null function. The client takes the argument over in each
// case, so the caller must not touch it after the call.
int ServerCommand::PostRequest(ServerJob function, void* argument, ServerJobRelease release)
{
    if (m_offline || m_workerStopped || !function)
    {
        // Refused: the job never runs, so nothing else would free its argument.
        if (release)
            release(argument);
        return -1;
    }
    if (!m_worker)
    {
        // The first post also loads the reply cache, on the posting thread and before the job
        // starts. Cached records are therefore in the lists before any reply handled by this
        // worker can add to them.
        CreateWorker();
        LoadCacheOnce();
    }
    // Started at once only when no earlier post waits: a job finished between two frames must not let a
    // new post overtake the queue.
    if (m_pendingRequests.IsEmpty() && m_worker->IsIdle())
    {
        StartJob(function, argument);
        return 0;
    }
    // Update takes these entries from the front, so jobs run in the order they were posted. The
    // release function is kept with the argument for a job that never gets to run.
    m_pendingRequests.Add(new ReqTailEntry{function, argument, release});
    return -2;
}

void ServerCommand::WaitForWorker()
{
    // Waits for the running job only; queued jobs stay queued until Update or
    // RunQueuedJobsForTests starts them.
    if (m_worker)
        m_worker->WaitUntilIdle();
}

void ServerCommand::StopWorkerForExit(int transferWaitMs)
{
    // Set before anything else, so that PostRequest refuses new jobs and CreateWorker makes no
    // second worker while this one is shut down.
    m_workerStopped = true;
    if (!m_worker)
        return;
    CloseHttpTransfers(transferWaitMs);
    // The destructor waits for the running job and ends the thread; the queued jobs never start.
    delete m_worker;
    m_worker = nullptr;
}

// The main thread's regular step: it starts at most one waiting job, then delivers queued calls,
// then handles new errors. With three jobs waiting, at least three passes are needed to start them
// all.
void ServerCommand::Update()
{
    const bool idle = IsWorkerIdle();
    if (idle)
        m_requestFinished = false; // the finished notice itself travels in the call queue
    if (idle && m_worker && !m_pendingRequests.IsEmpty())
    {
        // The entry leaves the queue before its job starts, and only the entry is deleted here:
        // the argument now belongs to the running job.
        ReqTailEntry* next = m_pendingRequests[0];
        m_pendingRequests.RemoveAt(0);
        StartJob(next->function, next->argument);
        delete next;
    }

    {
        // Held for the whole delivery. A listener that queues another call takes the lock again on
        // this thread, while a worker that wants to queue one waits until the pass ends.
        CriticalSectionLock lock(m_callbackLock);
        // Server calls go to one listener, the first registered that is not null. The others hear
        // only of offline changes, through HandleNotice.
        ServerConfigListener* target = nullptr;
        for (int i = 0; i < m_configListeners.Length() && !target; ++i)
            target = m_configListeners[i];
        ErrorListener* errors = nullptr;
        for (int i = 0; i < m_errorListeners.Length() && !errors; ++i)
            errors = m_errorListeners[i];
        // Calls queued while this runs (by a member, or by the worker once it gets the lock) join the pass.
        size_t i = 0;
        while (i < m_callbacks.size())
        {
            // A copy, because the erase below removes the element, and a listener that queues a
            // call may make the vector move its storage.
            const TCallbackEntry entry = m_callbacks[i];
            if (entry.part != SERVER_NOTICE_PART && !target)
            {
                ++i; // held until a listener registers
                continue;
            }
            // Erased before the call, so an entry is not delivered twice. The index stays, since
            // the next entry moves into its place: with no listener and the queue [profile call,
            // notice, notice], index 0 is held and both notices are handled at index 1.
            m_callbacks.erase(m_callbacks.begin() + static_cast<std::ptrdiff_t>(i));
            if (entry.part == SERVER_NOTICE_PART)
                HandleNotice(entry.member, entry.value);
            else if (!CallServerListener(target, errors, entry.part, entry.member, entry.extra, entry.value))
                DebugLog("\nserver call to part %d slot %d has no listener member; dropped", entry.part,
                         entry.member);
        }
    }

    // The loop has no fixed end: the size is read again under the lock in each round, because the
    // worker may add records while an error is being handled.
    for (size_t j = 0;; ++j)
    {
        int code = 0;
        char message[COMMAND_STATUS_MESSAGE];
        {
            CriticalSectionLock lock(m_errorLock);
            if (j >= m_commandStatus.size())
                break;
            CommandStatus& status = m_commandStatus[j];
            if (!status.hasError || status.dispatched)
                continue;
            // Marked before it is handled, so the next pass does not show it again. The record
            // itself stays for GetLastError, with its code but with the message emptied.
            status.dispatched = true;
            code = status.errorCode;
            memcpy(message, status.message, sizeof(message));
            memset(status.message, 0, sizeof(status.message));
        }
        // Outside the lock: an alert or an offline switch must not hold up a worker reporting its error.
        HandleError(code, message);
    }
}

// May be called from the worker or the main thread; nothing is delivered here, only in Update. The
// entry's fields are in another order than these parameters: extra, value, member, part.
void ServerCommand::QueueCallback(intptr_t value, int32_t extra, int32_t member, int32_t part)
{
    CriticalSectionLock lock(m_callbackLock);
    m_callbacks.push_back({extra, value, member, part});
}

void ServerCommand::QueueNotice(int32_t notice, intptr_t value) { QueueCallback(value, 0, notice, SERVER_NOTICE_PART); }

// Runs inside Update's delivery loop with the callback lock held, so what it calls may queue
// further calls but should not wait for the worker.
void ServerCommand::HandleNotice(int32_t notice, intptr_t value)
{
    switch (notice)
    {
    case NOTICE_OFFLINE_CHANGED:
        for (int i = 0; i < m_configListeners.Length(); ++i)
            if (m_configListeners[i])
                m_configListeners[i]->OnOfflineModeChanged();
        // The inventory listeners hear of it through the profile's lists.
        GetProfile()->NotifyOfflineModeChanged();
        break;
    case NOTICE_SESSION_CHANGED:
        // This follows a stored login key, session key or owner id, all of which go through
        // StoreKey; the notice does not mean that the player logged out.
        GetProfile()->NotifyLogout();
        break;
    case NOTICE_CURRENCY:
        if (m_currencyHandler)
            m_currencyHandler(static_cast<int32_t>(value));
        break;
    case NOTICE_COMMAND_SENT:
        if (m_debugEvents)
            m_debugEvents->OnCommandSent(GetServerCommandName(static_cast<int>(value)));
        break;
    case NOTICE_COMMAND_FINISHED:
        if (m_debugEvents)
            m_debugEvents->OnCommandFinished();
        break;
    default:
        break;
    }
}

void ServerCommand::AddConfigListener(ServerConfigListener* listener)
{
    // A listener registered twice is kept once. Order matters: the first one in the list receives
    // the server calls.
    if (m_configListeners.IndexOf(listener) < 0)
        m_configListeners.Add(listener);
}

void ServerCommand::RemoveConfigListener(ServerConfigListener* listener)
{
    const int index = m_configListeners.IndexOf(listener);
    if (index >= 0)
        m_configListeners.RemoveAt(index);
}

int ServerCommand::AddErrorListener(ErrorListener* listener)
{
    // Unlike the config listeners, duplicates are kept, and such a listener is told twice. The
    // returned index holds only until an earlier listener is removed, and removal goes by pointer,
    // not by index.
    m_errorListeners.Add(listener);
    return m_errorListeners.Length() - 1;
}

void ServerCommand::RemoveErrorListener(ErrorListener* listener)
{
    const int index = m_errorListeners.IndexOf(listener);
    if (index >= 0)
        m_errorListeners.RemoveAt(index);
}

// ---- One request on the wire (worker thread) ----

void ServerCommand::TakeReplyFlag(bool raised, bool& flag, bool offlineTwice)
{
    if (!raised)
    {
        // A reply without the key clears the flag, so each flag describes the latest reply.
        // Clearing it does not bring the client back online.
        CriticalSectionLock lock(m_dataLock);
        flag = false;
        return;
    }
    SetOfflineMode(true);
    CriticalSectionLock lock(m_dataLock);
    flag = true;
    // Called with the data lock already held; SetOfflineMode takes it a second time on this
    // thread.
    if (offlineTwice)
        SetOfflineMode(true);
}

void ServerCommand::SendRequest(ServerRequestParams* request, ServerRequestParams* reply)
{
    // With either side missing nothing is sent, and no command record or notice is made.
    if (!request || !reply)
        return;
    HttpRequest http;
    const std::string& device = GetDeviceInfo().userName;
    if (!device.empty())
        request->AddStringCopy("device_uidA", device.c_str());
    // These pairs are added to the caller's own request and must be in it before ToDataBuffer
    // builds the body. Sending the same request object again would add them again.
    request->AddStringCopy("scv", "7");
    http.SetFormMode();
    DataBufferExpandable* body = request->ToDataBuffer();
    if (body)
        http.AddFormData("bc", body->GetData(), body->GetPos());

    ServerConfig* config = GetServerConfig();
    char url[SERVER_URL_CAPACITY];
    std::string caFile;
    bool sent = false;
    // Read once into a local, so that the choice of transport here and the parsed flag below agree
    // even if a test changes it meanwhile.
    const ServerTransport stand = g_transportForTests;
    if (stand)
        stand(*request, *reply);
    else if (body && config->FormatServerCommandsUrl("", url, sizeof(url)))
    {
        if (config->caFile)
            caFile = config->caFile;
        http.SetUrl(url);
        http.SetTimeouts(config->connectTimeout, config->requestTimeout, config->lowSpeedTime);
        http.SetCaFile(caFile.empty() ? nullptr : caFile.c_str());
        http.Perform();
        sent = true;
    }

    // A failed transfer, an answer other than 200 or a body that breaks its form is no reply.
    bool parsed = stand != nullptr;
    // The length test comes before bytes[0] is read. A body that starts with the byte 1 goes to
    // ParseReply, any other to ParseText; one that starts with the letter "e" (101) is therefore
    // read as text.
    if (sent && http.GetResult() == 0 && http.GetHttpStatus() == 200 && http.GetBodyLength() > 0)
    {
        const uint8_t* bytes = http.GetBody();
        parsed = bytes[0] == 1 ? reply->ParseReply(bytes, http.GetBodyLength())
                               : reply->ParseText(bytes, http.GetBodyLength());
    }
    if (!parsed)
    {
        // The failure is written into the reply as an "error" pair, so a job finds it where it
        // looks for the server's own errors. The request is not repeated here; NextServer concerns
        // later ones.
        reply->AddInt("error", SERVER_ERROR_NO_REPLY);
        config->NextServer();
    }

    // The server's three states: "update_needed" and "maintenance" take the client offline twice (their slots
    // are appended twice, as before), "banned" once.
    TakeReplyFlag(reply->Find("update_needed") != nullptr, m_updateNeeded, true);
    TakeReplyFlag(reply->Find("maintenance") != nullptr, m_maintenance, true);
    TakeReplyFlag(reply->Find("banned") != nullptr, m_banned, false);
    // Keys are stored before SendRequest returns, so the job's next request can already use them.
    if (const char* session = reply->Get("sessk"))
        SetSessionKey(session);
    if (const char* login = reply->Get("logk"))
        SetLoginKey(login);
    if (const char* currency = reply->Get("curr"))
        QueueNotice(NOTICE_CURRENCY, ServerRequestParams::ParseDecimal(currency));

    // The record must exist before SendRequest returns: the job then calls ReportError, which
    // marks the newest record and would otherwise put the error on the previous command.
    AddCommandStatus(request->GetCommand());
    m_lastCommand = request->GetCommand();
    QueueNotice(NOTICE_COMMAND_SENT, request->GetCommand());
    QueueNotice(NOTICE_COMMAND_FINISHED, 0);
    // Stays set until an Update finds the worker idle, so it covers the time the job still spends
    // on its reply.
    m_requestFinished = true;
    delete body;
}

// ---- Errors ----

void ServerCommand::AddCommandStatus(int command)
{
    CommandStatus status;
    status.command = command;
    status.time = GetTimeSeconds();
    CriticalSectionLock lock(m_errorLock);
    // At the limit the oldest record makes room, so the list never grows past COMMAND_STATUS_MAX
    // and the indexes of the remaining records move down by one.
    if (static_cast<int>(m_commandStatus.size()) >= COMMAND_STATUS_MAX)
        m_commandStatus.erase(m_commandStatus.begin());
    m_commandStatus.push_back(status);
}

void ServerCommand::ReportError(int code, const char* requestName)
{
    // These codes leave no mark on the record and raise no alert. Jobs can therefore pass on a
    // reply's code without testing for -1 first.
    if (code == -1 || code == 14 || code == 15 || code == 16)
        return;
    char text[512];
    snprintf(text, sizeof(text), "An error ocured ! errorCode :%i at %s", code, requestName ? requestName : "");
    CriticalSectionLock lock(m_errorLock);
    // An error with no request behind it still reaches the user: it gets a record of its own.
    if (m_commandStatus.empty())
        AddCommandStatus(m_lastCommand);
    // The error goes on the newest record, which SendRequest added for the command just sent. A
    // second report for the same command replaces the first one's code and text.
    CommandStatus& status = m_commandStatus.back();
    status.hasError = true;
    status.errorCode = code;
    ClientCopyMessage(status.message, text);
}

void ServerCommand::ReportErrorText(const char* text)
{
    CriticalSectionLock lock(m_errorLock);
    if (m_commandStatus.empty())
        AddCommandStatus(m_lastCommand);
    CommandStatus& status = m_commandStatus.back();
    status.hasError = true;
    // Written straight into the record, past ReportError's filter: HandleError has no case for -1,
    // so its default branch shows the text.
    status.errorCode = -1;
    ClientCopyMessage(status.message, text);
}

// Called from Update without the error lock, because the listeners, the menus and the offline
// switch may take their time or report errors themselves.
void ServerCommand::HandleError(int code, const char* message)
{
    switch (code)
    {
    case SERVER_ERROR_SESSION:
        // Skipped when already offline, since each SetOfflineMode(true) appends the default slots
        // once more.
        if (!m_offline)
            SetOfflineMode(true);
        for (int i = 0; i < m_errorListeners.Length(); ++i)
            if (m_errorListeners[i])
                m_errorListeners[i]->OnSessionLost();
        break;
    // No alert and no listener call for these two codes, but the record keeps its error for
    // GetLastError and HasLastError.
    case 11:
    case 12:
        break;
    case SERVER_ERROR_FORCED_OFFLINE:
        for (int i = 0; i < m_errorListeners.Length(); ++i)
            if (m_errorListeners[i])
                m_errorListeners[i]->OnForcedOffline();
        break;
    case SERVER_ERROR_NO_REPLY:
        // Without a menu manager there is nowhere to show an alert, so the message goes to the
        // log.
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ShowAlertById(SERVER_TEXT_NO_REPLY);
        else
            DebugLog("\nthe game server gave no reply");
        break;
    default:
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ShowAlertText(CharToWideTemp(message ? message : ""));
        else
            DebugLog("\n%s", message ? message : "");
        break;
    }
}

CommandStatus ServerCommand::GetLastError(CommandStatus* out)
{
    // Gives the newest record whether or not it holds an error, and a default one when there are
    // no records. HasLastError tells the cases apart.
    CommandStatus copy;
    {
        CriticalSectionLock lock(m_errorLock);
        if (!m_commandStatus.empty())
            copy = m_commandStatus.back();
    }
    if (out)
        *out = copy;
    return copy;
}

bool ServerCommand::HasLastError()
{
    CriticalSectionLock lock(m_errorLock);
    // Looks at the newest record alone: once another command is recorded without an error, an
    // earlier failure no longer counts.
    return !m_commandStatus.empty() && m_commandStatus.back().hasError;
}

int ServerCommand::GetCommandStatusCount()
{
    CriticalSectionLock lock(m_errorLock);
    return static_cast<int>(m_commandStatus.size());
}

bool ServerCommand::GetNewestCommandStatus(CommandStatus* out)
{
    CriticalSectionLock lock(m_errorLock);
    // On false, out is left untouched.
    if (m_commandStatus.empty() || !out)
        return false;
    *out = m_commandStatus.back();
    return true;
}

CommandStatus ServerCommand::GetCommandStatus(int index)
{
    CriticalSectionLock lock(m_errorLock);
    // Index 0 is the oldest record. An index out of range gives a default record, so a caller may
    // ask without first holding the count steady against the worker.
    if (index < 0 || index >= static_cast<int>(m_commandStatus.size()))
        return CommandStatus();
    return m_commandStatus[static_cast<size_t>(index)];
}

// ---- State, login data and keys ----

void ServerCommand::SetOfflineMode(bool on)
{
    {
        // Only the state changes under the lock. Going offline also ends the login, and the
        // default slots are appended to those already there, not put in their place.
        CriticalSectionLock lock(m_dataLock);
        m_offline = on;
        if (on)
        {
            m_loggedIn = false;
            for (const DbSlot& slot : kDefaultSlots)
                m_dbSlots.Add(new DbSlot(slot));
        }
    }
    // Queued rather than called, since SendRequest gets here on the worker while the listeners
    // must run on the main thread.
    QueueNotice(NOTICE_OFFLINE_CHANGED, 0);
}

// The lighter switch: it does nothing when the state is unchanged, keeps the login and the slots
// as they are, and tells the profile directly on the calling thread instead of through the queue.
void ServerCommand::SetOffline(bool offline)
{
    if (m_offline == offline)
        return;
    {
        CriticalSectionLock lock(m_dataLock);
        m_offline = offline;
    }
    GetProfile()->NotifyOfflineModeChanged();
}

bool ServerCommand::IsOnline()
{
    CriticalSectionLock lock(m_dataLock);
    // Needs all three: a login without a user id, or a user id kept from before going offline,
    // does not count as online.
    return !m_offline && m_loggedIn && m_userId != 0;
}

void ServerCommand::SetLoginData(const char* deviceId, const char* accountId, const char*, const char* userName,
                                 const char* password, const char*, const char*, int loginType)
{
    // The previous account's texts are freed before the new ones are copied, so accountId,
    // userName and password must not point into these fields. The device id is not cleared; a null
    // deviceId keeps the old one.
    CriticalSectionLock lock(m_dataLock);
    for (char** text : {&m_gameCenterId, &m_googleGamesId, &m_facebookId, &m_email, &m_password, &m_username})
        ClientFreeText(*text);
    SetUserId(nullptr);
    if (deviceId)
        ClientReplaceText(m_deviceId, deviceId);
    if (accountId)
    {
        // One account field is filled according to the login type and the others stay null. The
        // password is stored only in the default case, together with the email.
        switch (loginType)
        {
        case 1:
            ClientReplaceText(m_gameCenterId, accountId);
            break;
        case 2:
            ClientReplaceText(m_facebookId, accountId);
            break;
        case 3:
            ClientReplaceText(m_googleGamesId, accountId);
            break;
        default:
            ClientReplaceText(m_email, accountId);
            ClientReplaceText(m_password, password);
            break;
        }
    }
    if (userName)
        ClientReplaceText(m_username, userName);
}

void ServerCommand::SetLoginToken(const char* token)
{
    // A null token keeps the one already stored.
    if (!token)
        return;
    CriticalSectionLock lock(m_dataLock);
    ClientReplaceText(m_loginToken, token);
}

void ServerCommand::SetUserId(const char* text)
{
    CriticalSectionLock lock(m_dataLock);
    ClientFreeText(m_userIdText);
    // Cleared first, so a null text leaves no user at all: 0 is the value IsOnline takes as "no
    // user".
    m_userId = 0;
    if (!text)
        return;
    // The id is kept both as text and as a number: "4711" is stored as that text and as 4711. A
    // text that gives 0 trips the assertion, because it would look like no user.
    m_userIdText = StrDup(text);
    const int value = ServerRequestParams::ParseDecimal(text);
    KV_ASSERT_MSG(value != 0, "Expression: id");
    m_userId = value;
}

void ServerCommand::StoreKey(char16_t* field, const char* text)
{
    {
        CriticalSectionLock lock(m_dataLock);
        // The field must have room for SESSION_KEY_CAPACITY characters; a longer text is cut one
        // short of that for the 0. The unsigned cast keeps the byte 0xE9 as 0x00E9, where a signed
        // char would become 0xFFE9.
        int i = 0;
        for (; i < SESSION_KEY_CAPACITY - 1 && text[i]; ++i)
            field[i] = static_cast<unsigned char>(text[i]);
        field[i] = 0;
    }
    // Queued after the key is complete and the lock released, so the main thread saves a whole
    // key.
    QueueNotice(NOTICE_SESSION_CHANGED, 0);
}

void ServerCommand::SetLoginKey(const char* text)
{
    // A null text leaves the stored key as it is and queues no notice.
    if (text)
        StoreKey(GetSessionParams().loginKey, text);
}

void ServerCommand::SetSessionKey(const char* text)
{
    if (text)
        StoreKey(GetSessionParams().sessionKey, text);
}

void ServerCommand::SetUserIdText(const char* text)
{
    if (!text)
        return;
    // The id goes to two places: the session parameters, which the profile's listeners are told to
    // save, and the client's own text and number, which IsOnline reads.
    StoreKey(GetSessionParams().ownerId, text);
    SetUserId(text);
}

// ---- Caches ----

void ServerCommand::AddItem(DbItem* item)
{
    // The list takes the item over, and ClearItems deletes it. A null is not stored.
    if (!item)
        return;
    CriticalSectionLock lock(m_dataLock);
    m_items.Add(item);
}

void ServerCommand::AddObject(DbObject* object)
{
    if (!object)
        return;
    CriticalSectionLock lock(m_dataLock);
    // The object belongs to the list from here on, until ClearObjects deletes it.
    m_objects.Add(object);
}

void ServerCommand::ClearItems()
{
    // Pointers to these items kept elsewhere are dead after this call.
    CriticalSectionLock lock(m_dataLock);
    for (int i = 0; i < m_items.Length(); ++i)
        delete m_items[i];
    m_items.Clear();
}

void ServerCommand::ClearObjects()
{
    CriticalSectionLock lock(m_dataLock);
    for (int i = 0; i < m_objects.Length(); ++i)
        delete m_objects[i];
    m_objects.Clear();
}

DbOfflineMatchReward* ServerCommand::FindCachedEntry(int32_t a, int32_t b, int32_t c)
{
    // All three key numbers must match, and with duplicates the oldest entry wins. The result
    // still belongs to the cache and the lock is released on return, so it must not be used once
    // the rewards have been cleared.
    CriticalSectionLock lock(m_dataLock);
    for (int i = 0; i < m_dbOfflineMatchRewards.Length(); ++i)
    {
        DbOfflineMatchReward* reward = m_dbOfflineMatchRewards[i];
        if (reward && reward->key[0] == a && reward->key[1] == b && reward->key[2] == c)
            return reward;
    }
    return nullptr;
}

void ServerCommand::ClearDbSlots()
{
    CriticalSectionLock lock(m_dataLock);
    for (int i = 0; i < m_dbSlots.Length(); ++i)
        delete m_dbSlots[i];
    m_dbSlots.Clear();
}

void ServerCommand::RunQueuedJobsForTests()
{
    // StartJob needs an idle worker, hence a wait before the first job and after each one. Jobs
    // posted by these jobs are run too, but the calls they queue are left for Update.
    WaitForWorker();
    while (m_worker && !m_pendingRequests.IsEmpty())
    {
        ReqTailEntry* next = m_pendingRequests[0];
        m_pendingRequests.RemoveAt(0);
        StartJob(next->function, next->argument);
        delete next;
        WaitForWorker();
    }
}

void ServerCommand::ResetForTests()
{
    // The worker goes first, so no job touches the state while it is being cleared.
    delete m_worker;
    m_worker = nullptr;
    for (int i = 0; i < m_pendingRequests.Length(); ++i)
    {
        // A queued job never ran and so never freed its argument; the release function given to
        // PostRequest does it here.
        if (m_pendingRequests[i]->release)
            m_pendingRequests[i]->release(m_pendingRequests[i]->argument);
        delete m_pendingRequests[i];
    }
    m_pendingRequests.Clear();
    {
        CriticalSectionLock lock(m_callbackLock);
        m_callbacks.clear();
    }
    {
        CriticalSectionLock lock(m_errorLock);
        m_commandStatus.clear();
    }
    m_configListeners.Clear();
    m_errorListeners.Clear();
    ClearDbSlots();
    {
        // Held over the whole block because ClientFreeAll, ClearTradeItems and ClearGamble take no
        // lock of their own.
        CriticalSectionLock lock(m_dataLock);
        ClientFreeAll(m_dbObjectsHistory);
        ClientFreeAll(m_friends);
        ClientFreeAll(m_dbLostCards);
        ClientFreeAll(m_dbWonCards);
        ClientFreeAll(m_dbOfflineMatchRewards);
        ClientFreeAll(m_dbOfflineMatchStatus);
        ClientFreeAll(m_dbDailyTasks);
        ClientFreeAll(m_dbMarketEntries);
        ClientFreeAll(m_dbTreats);
        ClientFreeAll(m_dbSysMessages);
        ClearTradeItems();
        ClearGamble();
        m_readSysMessageIds.Clear();
        m_marketRegenTime = -1.0f;
        m_dailyResetTime = 0.0f;
        m_drawsAvailable = m_rewardNotice = m_marketChanged = false;
    }
    // The previous player's tanks must not count as the next one's.
    ClearObjects();
    for (char** text : {&m_userIdText, &m_deviceId, &m_gameCenterId, &m_googleGamesId, &m_facebookId, &m_email,
                        &m_password, &m_username, &m_loginToken, &m_gambleType, &m_buildPaint})
        ClientFreeText(*text);
    m_userId = 0;
    m_lastCommand = 0;
    m_requestFinished = false;
    m_offline = false;
    m_loggedIn = false;
    m_updateNeeded = m_maintenance = m_banned = false;
    m_currencyHandler = nullptr;
    m_debugEvents = nullptr;
    // Lets the next first post read the cache file again, since PostRequest loads it when it
    // creates a worker.
    m_cacheLoaded = false;
    GetSessionParams().Clear();
}

void ServerCommand::ClearTradeItems()
{
    // Takes no lock itself, unlike ClearItems and ClearObjects; the caller must hold the data lock
    // if a job may be running.
    for (int i = 0; i < m_tradeItems.Length(); ++i)
        delete m_tradeItems[i];
    m_tradeItems.Clear();
}

void ServerCommand::ClearGamble()
{
    // Like ClearTradeItems this relies on the caller's lock. The items, the type text and the
    // selection are reset together, so none of them outlives the others.
    for (int i = 0; i < m_gambleItems.Length(); ++i)
        delete m_gambleItems[i];
    m_gambleItems.Clear();
    ClientFreeText(m_gambleType);
    m_gambleSelect = 0;
}
