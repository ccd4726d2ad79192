/*
 * Runs a client's session with the room server over one PacketStream. Connect or ConnectForQueue
 * starts a worker job that tries the endpoints in turn and sends the hello. ProcessPackets, which
 * the owner has to call repeatedly, notices the job's end, then reads packets and lets Dispatch
 * turn them into listener calls and changes of m_requestState. A join blocks by calling
 * ProcessPackets itself until that state moves on. A lost stream is reconnected inside
 * ProcessPackets, on the caller's thread, while the retry counters allow it; otherwise the
 * listener gets OnConnectFailed. Integers travel lowest byte first.
 */
#include "SDK/Network/RoomServerConnection.h"

#include "SDK/Network/IRoomServerListener.h"
#include "SDK/Network/StreamSocket.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/WorkerThread.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace
{
constexpr int kDefaultPorts[ROOM_SERVER_ENDPOINTS] = {11012, 11012, 11013, 11013, 11014, 11014};
constexpr char kFailText[] = "Failed to create/join room";
constexpr int kMaxServerText = 1024;

RoomServerEndpoint g_endpoints[ROOM_SERVER_ENDPOINTS];
// Fills the table with the defaults during static initialisation. It must stay below g_endpoints:
// objects of one file are initialised in the order of their definition, so the table exists before
// it is written.
const bool g_endpointsSet = [] {
    ResetRoomServerEndpoints();
    return true;
}();
// The pause after each poll in JoinAndWait; together with JOIN_WAITS it decides how long a join
// may block.
std::atomic<int> g_joinWaitPauseMs{1000};

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at)
{
    // Each byte is made unsigned before the shift: 128 or more shifted by 24 would not fit a
    // signed int.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
void Put16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
// For example 11012 (0x2B04) is written as 04 2B 00 00.
void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A zero-terminated text inside the packet from offset on, never read past the packet's end.
std::string PacketText(const uint8_t* packet, int length, int offset)
{
    // An offset at or past the packet's end gives an empty text, and a text without its terminator
    // simply ends with the packet.
    std::string text;
    for (int i = offset; i < length && text.size() < static_cast<size_t>(kMaxServerText) && packet[i]; ++i)
        text.push_back(static_cast<char>(packet[i]));
    return text;
}

// Serves the log only: null means the id is not logged by name, not that Dispatch ignores it.
const char* PacketName(uint16_t id)
{
    switch (id)
    {
    case RS_CREATEROOM_OK: return "RS_CREATEROOM_OK";
    case RS_JOIN_ROOM_OK: return "RS_JOIN_ROOM_OK";
    case RS_FAIL: return "RS_FAIL";
    case RS_START: return "RS_START";
    case RS_START_FAIL: return "RS_START_FAIL";
    case RS_USER_JOINED_ROOM: return "RS_USER_JOINED_ROOM";
    case RS_USER_LEFT_ROOM: return "RS_USER_LEFT_ROOM";
    case RS_ROOM_LIST: return "RS_ROOM_LIST";
    case RS_ROOM_LOBBY_NO_GAME_FOUND: return "RS_ROOM_LOBBY_NO_GAME_FOUND";
    case RS_USER_RECONNECT: return "RS_USER_RECONNECT";
    case RS_QUEUE_STARTED: return "RS_QUEUE_STARTED";
    case RS_QUEUE_CANCELED: return "RS_QUEUE_CANCELED";
    default: return nullptr;
    }
}

// The fixed fields a server packet must hold before it is read (the id included).
int FixedBytes(uint16_t id)
{
    // Dispatch reads these fields without further checks, so a case that reads more must raise its
    // number here. RS_REDIRECT needs 2 bytes of id, 4 of address and 2 of port, which makes 8. The
    // default suits packets of which Dispatch itself reads no fixed field past the id.
    switch (id)
    {
    case RS_FAIL: return 4;
    case RS_START: return 12;
    case RS_USER_JOINED_ROOM:
    case RS_USER_LEFT_ROOM: return 4;
    case RS_REDIRECT: return 8;
    case RS_CHAT: return 21;
    default: return 2;
    }
}
} // namespace

RoomServerEndpoint* GetRoomServerEndpoints() { return g_endpoints; }

void SetRoomServerEndpoint(int index, const char* host, int port)
{
    if (index < 0 || index >= ROOM_SERVER_ENDPOINTS || !host)
        return;
    // A host name too long for the array is cut and still terminated. The host passed in must not
    // point into this same entry, because snprintf may not copy between overlapping buffers.
    snprintf(g_endpoints[index].host, sizeof(g_endpoints[index].host), "%s", host);
    g_endpoints[index].port = port;
}

void SetAllRoomServerEndpoints(const char* host, int port)
{
    for (int i = 0; i < ROOM_SERVER_ENDPOINTS; ++i)
        SetRoomServerEndpoint(i, host, port);
}

void ResetRoomServerEndpoints()
{
    for (int i = 0; i < ROOM_SERVER_ENDPOINTS; ++i)
        SetRoomServerEndpoint(i, "127.0.0.1", kDefaultPorts[i]);
}

// Applies to every connection in the process. A negative pause counts as 0, which lets JoinAndWait
// use up its polls almost at once.
void RoomServerConnection::SetJoinWaitPauseMs(int ms) { g_joinWaitPauseMs = ms < 0 ? 0 : ms; }

RoomServerConnection::RoomServerConnection() = default;

RoomServerConnection::~RoomServerConnection()
{
    // Cleared first, so that nothing during the teardown calls the listener.
    m_listener = nullptr;
    // The job works on m_stream, so it has to end before the stream is closed.
    StopConnectJob();
    m_stream.Close();
}

std::vector<int> RoomServerConnection::GetAttempts() const
{
    // The acquire pairs with the release in ConnectBlocking, which writes a log entry before
    // raising the count, so the entries below the count are complete. The count runs on past
    // ATTEMPT_LOG while the log does not, hence the cap below.
    const int count = m_attemptCount.load(std::memory_order_acquire);
    return std::vector<int>(m_attemptLog, m_attemptLog + (count < ATTEMPT_LOG ? count : ATTEMPT_LOG));
}

int RoomServerConnection::Init()
{
    // Repeated calls change nothing until Disconnect clears the flag; the next Connect then begins
    // from STATE_IDLE again.
    if (m_initialised)
        return 0;
    m_requestState = STATE_IDLE;
    m_initialised = 1;
    DebugLog("\ninit ok");
    return 0;
}

void RoomServerConnection::StopConnectJob()
{
    if (m_job)
    {
        // ConnectBlocking looks at this flag only between attempts, so an attempt already under
        // way runs to its own result or time-out.
        m_abortJob.store(true, std::memory_order_release);
        m_job->Stop();
        delete m_job;
        m_job = nullptr;
    }
    m_jobRunning = 0;
    // Lowered again, or the next ConnectBlocking, whether in a new job or in a reconnect, would
    // give up before its first attempt.
    m_abortJob.store(false, std::memory_order_release);
}

void RoomServerConnection::ConnectJob(void* self)
{
    RoomServerConnection* connection = static_cast<RoomServerConnection*>(self);
    connection->ConnectBlocking();
    // Set last and with release: once ProcessPackets reads it as true, it also sees the stream,
    // state and retry count the job left behind. It is set after a failure too; IsConnected tells
    // the two outcomes apart.
    connection->m_jobDone.store(true, std::memory_order_release);
}

void RoomServerConnection::StartConnectJob()
{
    // A former job must be gone before m_jobDone is lowered, or its ending could raise the flag on
    // behalf of the new job.
    StopConnectJob();
    m_attemptCount.store(0, std::memory_order_release);
    // Until this is set, ProcessPackets returns at once.
    m_streamMade = true;
    m_jobDone.store(false, std::memory_order_release);
    m_job = new WorkerThread();
    m_job->callback = &RoomServerConnection::ConnectJob;
    m_job->userData = this;
    m_jobRunning = 1;
    m_job->Run();
}

// A return of 0 says only that the job was started. The outcome comes later, out of
// ProcessPackets, as RoomEvent10 when connected or OnServerFailure when not.
int RoomServerConnection::Connect(const uint8_t* /*joinData*/)
{
    if (Init() != 0)
        return -1;
    m_earlyReconnects = 0;
    m_endpointIndex = 0;
    m_platoonJoinFlag = 0;
    m_startToken = 0;
    m_currentEndpoint = 0;
    m_retries = RETRY_BUDGET;
    StartConnectJob();
    return 0;
}

int RoomServerConnection::ConnectForQueue()
{
    if (Init() != 0)
        return -1;
    m_retries = RETRY_BUDGET;
    m_endpointIndex = 0;
    m_currentEndpoint = 0;
    // Must be set before the job starts, since ConnectBlocking copies it into bytes 4 and 5 of the
    // hello.
    m_hello.lobbyFlag = 1;
    m_platoonJoinFlag = 0;
    StartConnectJob();
    return 0;
}

void RoomServerConnection::CloseStream()
{
    // Lowered before the close, so the flag does not announce a stream that is already gone.
    m_connected.store(false, std::memory_order_release);
    m_stream.Close();
}

// Returns 0 once a stream is open and the hello was handed to it, -1 when aborted or out of
// retries. It runs on the worker for the first connection and on the thread of ProcessPackets for
// reconnects, where each attempt may block it for up to CONNECT_TIMEOUT_MS. m_retries counts the
// attempts after the first: with 2 left, up to three are made.
int RoomServerConnection::ConnectBlocking()
{
    for (;;)
    {
        if (m_abortJob.load(std::memory_order_acquire))
            return -1;
        if (m_endpointIndex < 0 || m_endpointIndex >= ROOM_SERVER_ENDPOINTS)
            m_endpointIndex = 0;
        m_currentEndpoint = m_endpointIndex;
        // Advanced before the attempt, so both a retry and a later reconnect go on with the next
        // endpoint: 1 follows 0, and 0 follows the last.
        m_endpointIndex = (m_endpointIndex + 1) % ROOM_SERVER_ENDPOINTS;
        DebugLog("\nconnecting to server");
        CloseStream();
        char host[64];
        int port;
        if (m_redirect)
        {
            FormatIPv4(m_redirectAddress, host, sizeof(host));
            port = m_redirectPort;
        }
        else
        {
            snprintf(host, sizeof(host), "%s", g_endpoints[m_currentEndpoint].host);
            port = g_endpoints[m_currentEndpoint].port;
        }
        const int attempt = m_attemptCount.load(std::memory_order_relaxed);
        // A redirected attempt is logged as -1 because its address does not come from the endpoint
        // table.
        if (attempt < ATTEMPT_LOG)
            m_attemptLog[attempt] = m_redirect ? -1 : m_currentEndpoint;
        m_attemptCount.store(attempt + 1, std::memory_order_release);
        if (!m_stream.Connect(host, port, CONNECT_TIMEOUT_MS))
        {
            if (m_retries > 0)
            {
                --m_retries;
                continue;
            }
            return -1;
        }
        m_serverAddress = m_stream.GetPeerAddress();
        m_requestState = STATE_CONNECTED;
        // Raised after the address and state are written: the release makes both visible to a
        // thread that sees the flag.
        m_connected.store(true, std::memory_order_release);
        DebugLog("\nconnected");
        // A redirect is good for one successful connection; the next reconnect takes its address
        // from the endpoint table again.
        m_redirect = 0;

        // Cleared as a whole, so the stretches that no line below fills go out as zeros.
        uint8_t hello[RS_HELLO_BYTES] = {};
        Put16(hello, RS_HELLO);
        Put16(hello + 2, 64);
        Put16(hello + 4, m_hello.lobbyFlag ? 1 : 0);
        Put16(hello + 6, static_cast<uint16_t>(m_hello.gameType));
        memcpy(hello + 8, m_hello.playerName, sizeof(m_hello.playerName));
        // 40: 32 bytes zero.
        Put32(hello + 72, static_cast<uint32_t>(m_hello.accountNumber));
        Put32(hello + 76, static_cast<uint32_t>(m_hello.accountSign));
        Put64(hello + 80, static_cast<uint64_t>(m_hello.brigadeId));
        for (int i = 0; i < 4; ++i)
        {
            // The value's four bytes are sent as they stand, not converted to an integer. The last
            // one, i = 3, fills bytes 100 to 103.
            uint32_t bits;
            memcpy(&bits, &m_hello.statistics[i], 4);
            Put32(hello + 88 + 4 * i, bits);
        }
        // 104: 16 bytes zero.
        hello[120] = 3;
        m_stream.Send(hello, sizeof(hello));
        // While this is 1, no packet has arrived since the hello. ProcessPackets clears it at the
        // first non-empty packet and uses it to tell a fresh connection's loss from a later one.
        m_packetSeen = 1;
        DebugLog("\nconnected to server and sent gid");
        return 0;
    }
}

bool RoomServerConnection::SendRequest(const uint8_t* packet, int length)
{
    if (!IsConnected())
        return false;
    return m_stream.Send(packet, length);
}

void RoomServerConnection::Disconnect()
{
    // Stopped first, because a running job could open the stream again after it was closed here.
    StopConnectJob();
    if (!IsConnected())
    {
        // Without a connection there is no goodbye to send and the listener is not told.
        m_stream.Close();
        return;
    }
    DebugLog("\ndisconnecting from server");
    uint8_t goodbye[2];
    Put16(goodbye, RS_DISCONNECT);
    m_stream.Send(goodbye, sizeof(goodbye));
    m_initialised = 0;
    m_requestState = STATE_IDLE;
    CloseStream();
    // A requested disconnection is reported through the same callback as a lost one. By now the
    // stream is closed and the state idle.
    if (m_listener)
        m_listener->OnConnectFailed();
    m_earlyReconnects = 0;
}

// Returns 0 when the room was accepted, otherwise m_failCode, or -1 while that is 0. Listener
// callbacks run inside this call, since it processes packets itself. The pause follows each poll,
// also the one that brought the answer, so with the default of 1000 ms even a quick join takes
// about a second.
int RoomServerConnection::JoinAndWait(const uint8_t* request, int length)
{
    if (!IsConnected())
        return -1;
    SendRequest(request, length);
    // Must be set before the first poll: Dispatch takes RS_JOIN_ROOM_OK only in this state.
    m_requestState = STATE_JOIN_PENDING;
    DebugLog("\nrequested room join");
    // Whatever moves the state ends the wait, not just an answer: a final loss leaves it idle and
    // a reconnect leaves it connected. Only STATE_ROOM_ACCEPTED counts as success.
    for (int wait = 0; wait < JOIN_WAITS && m_requestState == STATE_JOIN_PENDING; ++wait)
    {
        ProcessPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(g_joinWaitPauseMs.load()));
    }
    const bool accepted = m_requestState == STATE_ROOM_ACCEPTED;
    DebugLog("\n room request ended -> return %d", accepted ? 1 : 0);
    if (accepted)
        return 0;
    return m_failCode != 0 ? m_failCode : -1;
}

int RoomServerConnection::JoinRoom(int roomId)
{
    uint8_t request[4];
    Put16(request, RS_JOIN_ROOM);
    Put16(request + 2, static_cast<uint16_t>(roomId));
    return JoinAndWait(request, sizeof(request));
}

int RoomServerConnection::JoinRoomByName(const char* name)
{
    uint8_t request[RS_JOIN_BY_NAME_BYTES] = {};
    Put16(request, RS_JOIN_ROOM_BY_NAME);
    // A shorter name is followed by the zeros of the cleared array, a longer one is cut, and a
    // null name is sent as all zeros.
    for (int i = 0; name && i < RS_ROOM_NAME_BYTES && name[i]; ++i)
        request[2 + i] = static_cast<uint8_t>(name[i]);
    return JoinAndWait(request, sizeof(request));
}

void RoomServerConnection::LeaveRoom()
{
    if (!IsConnected())
        return;
    DebugLog("\nleaving room");
    uint8_t request[2];
    Put16(request, RS_LEAVE_ROOM);
    SendRequest(request, sizeof(request));
}

void RoomServerConnection::RefreshRooms()
{
    if (!IsConnected())
        return;
    DebugLog("\nrefreshing rooms");
    uint8_t request[2];
    Put16(request, RS_REFRESH_ROOMS);
    SendRequest(request, sizeof(request));
}

void RoomServerConnection::RequestRoomOfUser(uint16_t roomValue)
{
    if (!IsConnected())
        return;
    // Nothing waits here. Dispatch moves the state to STATE_DONE when a room list, a users list or
    // a failure arrives.
    m_requestState = STATE_LOOKUP_PENDING;
    uint8_t request[4];
    Put16(request, RS_ROOM_LOOKUP);
    Put16(request + 2, roomValue);
    SendRequest(request, sizeof(request));
}

void RoomServerConnection::SendChat(const char* text, int64_t recipient, uint8_t chatFlag)
{
    if (!IsConnected() || !text || !text[0])
        return;
    // The header takes 13 bytes: id 2, text length 2, recipient 8, flag 1. Cutting the text at
    // 8192 - 13 = 8179 bytes keeps the packet within MAX_FRAME, beyond which PacketStream refuses
    // to send. The text travels without a terminator.
    const size_t length = strnlen(text, PacketStream::MAX_FRAME - 13);
    std::vector<uint8_t> request(length + 13);
    Put16(request.data(), RS_CHAT);
    Put16(request.data() + 2, static_cast<uint16_t>(length));
    Put64(request.data() + 4, static_cast<uint64_t>(recipient));
    request[12] = chatFlag;
    memcpy(request.data() + 13, text, length);
    SendRequest(request.data(), static_cast<int>(request.size()));
}

void RoomServerConnection::SendPlatoonInvitation(int64_t userId)
{
    if (!IsConnected())
        return;
    // Bytes 2 and 3 stay zero; the user id starts at 4.
    uint8_t request[12] = {};
    Put16(request, RS_PLATOON_INVITATION);
    Put64(request + 4, static_cast<uint64_t>(userId));
    SendRequest(request, sizeof(request));
    DebugLog("\nINVITATION SENT WITH UUID = %d\n", static_cast<int>(static_cast<uint32_t>(userId)));
}

void RoomServerConnection::KickPlatoonMember(int64_t userId)
{
    if (!IsConnected())
        return;
    uint8_t request[12] = {};
    Put16(request, RS_PLATOON_KICK);
    Put64(request + 4, static_cast<uint64_t>(userId));
    SendRequest(request, sizeof(request));
}

void RoomServerConnection::RequestChallengeList()
{
    if (!IsConnected())
        return;
    uint8_t request[10] = {};
    Put16(request, RS_CHALLENGE_LIST);
    SendRequest(request, sizeof(request));
}

// The state is reset and the stream closed before the listener is told, so a connection it starts
// from the callback is not undone here.
void RoomServerConnection::FinalLoss()
{
    m_requestState = STATE_IDLE;
    CloseStream();
    if (m_listener)
        m_listener->OnConnectFailed();
}

// Blocks the caller while it connects. True means a new stream is ready to be read; false means
// the loss has already been reported through FinalLoss, so callers must not report it again.
bool RoomServerConnection::ReconnectAfterHangup()
{
    if (ConnectBlocking() == 0)
    {
        DebugLog("\nconnected a new server after hangup");
        return true;
    }
    FinalLoss();
    return false;
}

void RoomServerConnection::ProcessPackets()
{
    if (!m_streamMade)
        return;
    // Keeps its value for the rest of the call and chooses the budget for a loss: in the step that
    // saw the job end, m_retries pays for the reconnect, in later steps m_earlyReconnects does.
    bool jobEndedNow = false;
    if (m_jobRunning)
    {
        if (!m_job)
            return;
        if (m_jobDone.load(std::memory_order_acquire))
        {
            m_jobRunning = 0;
            jobEndedNow = true;
            // The job itself calls no listener; its result is reported here, on the thread that
            // processes packets.
            if (m_listener)
            {
                if (IsConnected())
                    m_listener->RoomEvent10();
                else
                    m_listener->OnServerFailure();
            }
        }
        else
            return;
    }
    std::vector<uint8_t> packet;
    while (IsConnected())
    {
        const PacketStream::ReceiveResult result = m_stream.Receive(packet);
        if (result == PacketStream::RECEIVE_NONE)
            return;
        if (result == PacketStream::RECEIVE_LOST)
        {
            DebugLog("ID_CONNECTION_LOST\n");
            if (jobEndedNow)
            {
                DebugLog("\nCALLING CLOSE SOCKET");
                CloseStream();
                if (m_retries > 0)
                {
                    --m_retries;
                    // A failed reconnect here is a final loss like every other one.
                    ReconnectAfterHangup();
                    return;
                }
                FinalLoss();
                return;
            }
            DebugLog("\nDISCONNECTED AFTER JUST CON");
            // Only a connection that has not delivered a packet yet is tried again. The counter is
            // not reset by a successful reconnect, so a server that accepts and hangs up each time
            // cannot keep this going forever.
            if (m_packetSeen && m_earlyReconnects < MAX_EARLY_RECONNECTS)
            {
                ++m_earlyReconnects;
                DebugLog("\nCON STILL FRESH");
                ReconnectAfterHangup();
                return;
            }
            FinalLoss();
            return;
        }
        if (packet.empty())
            return; // a packet of length 0 ends the step
        // From here on a loss in a later step is final, until another hello raises the flag again.
        m_packetSeen = 0;
        if (!Dispatch(packet.data(), static_cast<int>(packet.size())))
            return;
    }
}

// Returns whether ProcessPackets may go on reading. A packet that is too short is skipped with
// true: its frame was taken whole, so the next one still starts at the right byte.
bool RoomServerConnection::Dispatch(const uint8_t* packet, int length)
{
    if (length < 2)
    {
        DebugLog("\nA room-server packet of %d bytes has no id: ignored", length);
        return true;
    }
    const uint16_t id = Get16(packet);
    if (length < FixedBytes(id))
    {
        DebugLog("\nRoom-server packet %u of %d bytes is shorter than its fields: ignored", id, length);
        return true;
    }
    if (const char* name = PacketName(id))
        DebugLog("\n%s", name);
    IRoomServerListener* listener = m_listener;
    switch (id)
    {
    case RS_CREATEROOM_OK: break;
    case RS_JOIN_ROOM_OK:
        // An acceptance that no join is waiting for leaves the state alone.
        if (m_requestState == STATE_JOIN_PENDING)
            m_requestState = STATE_ROOM_ACCEPTED;
        break;
    case RS_FAIL:
    {
        const uint16_t code = Get16(packet + 2);
        DebugLog("\nREASON FOR FAIL %d\n", code);
        // Only a pending join or lookup is ended by a failure, yet the code is stored and reported
        // in every state.
        if (m_requestState == STATE_JOIN_PENDING || m_requestState == STATE_LOOKUP_PENDING)
        {
            m_requestState = STATE_DONE;
            m_failText = kFailText;
        }
        m_failCode = code;
        if (listener)
            listener->OnRoomFailed(code);
        break;
    }
    case RS_START:
        DebugLog("\ngot rs_start from buffer");
        // In other states, such as a join still pending, the start is dropped and m_startToken
        // keeps its value.
        if (m_requestState == STATE_ROOM_ACCEPTED || m_requestState == STATE_CONNECTED)
        {
            m_startToken = Get32(packet + 8);
            if (listener)
                listener->OnStartGame(Get32(packet + 4), Get16(packet + 2), m_startToken);
        }
        break;
    case RS_START_FAIL:
        if ((m_requestState == STATE_ROOM_ACCEPTED || m_requestState == STATE_CONNECTED) && listener)
            listener->OnStartFailed();
        break;
    case RS_USER_JOINED_ROOM:
    case RS_USER_LEFT_ROOM:
        if (listener)
        {
            const std::string name = PacketText(packet, length, 4);
            if (id == RS_USER_JOINED_ROOM)
                listener->OnUserJoinedRoom(name.c_str(), Get16(packet + 2));
            else
                listener->OnUserLeftRoom(name.c_str(), Get16(packet + 2));
        }
        break;
    case RS_ROOM_LIST:
        DebugLog("\nRS_ROOM_LIST - state = %d", m_requestState);
        if (listener)
            listener->OnRoomList(packet, length);
        if (m_requestState == STATE_LOOKUP_PENDING)
            m_requestState = STATE_DONE;
        break;
    case RS_SERVER_BUSY:
        DebugLog("\nserver busy message\n");
        // ConnectBlocking has already advanced the endpoint index, so the reconnect tries the next
        // endpoint instead of the busy one. It costs one retry here, besides those its own failed
        // attempts use.
        CloseStream();
        if (m_retries > 0)
        {
            --m_retries;
            return ReconnectAfterHangup();
        }
        FinalLoss();
        return false;
    case RS_REDIRECT:
        // Closing clears only the stream's own buffer. The packet is the caller's copy, so the
        // address and port can still be read from it.
        CloseStream();
        m_redirect = 1;
        m_redirectAddress = Get32(packet + 2);
        m_redirectPort = Get16(packet + 6);
        // With no retries left, ConnectBlocking makes a single attempt at the redirect target, and
        // a failure there is final.
        m_retries = 0;
        return ReconnectAfterHangup();
    case RS_USERS_LIST_BEGIN:
        if (listener)
            listener->OnUsersListBegin();
        break;
    case RS_USERS_LIST:
        DebugLog("\nGOT USERS LIST- reading %ld", static_cast<long>(length));
        if (listener)
            listener->OnUsersList(packet, length);
        if (m_requestState == STATE_LOOKUP_PENDING)
            m_requestState = STATE_DONE;
        break;
    case RS_EVENT_173:
        if (listener)
            listener->RoomEvent11(packet, length);
        break;
    case RS_SQUAD_MEMBER_JOINED:
        if (listener)
            listener->OnSquadMemberJoined(packet, length);
        break;
    case RS_SQUAD_MEMBER_CHANGED:
        if (listener)
            listener->OnSquadMemberChanged(packet, length);
        break;
    case RS_SQUAD_MEMBER_LEFT:
        if (listener)
            listener->OnSquadMemberLeft(packet, length);
        break;
    case RS_CHAT:
        if (listener)
        {
            // Only as far as the stated length and the packet reach.
            const int stated = Get16(packet + 2);
            // Never negative, because FixedBytes demands 21 bytes for this id. If 50 bytes are
            // stated in a packet of 41, the text gets the 20 that are there.
            const int available = length - 21;
            const std::string text(reinterpret_cast<const char*>(packet + 21),
                                   static_cast<size_t>(stated < available ? stated : available));
            listener->OnChatMessage(packet, length, text.c_str());
        }
        break;
    case RS_PLATOON_INVITATION:
        DebugLog("\nRECEIVED PLATOON INVITATION\n");
        if (listener)
            listener->OnPlatoonInvitation(packet, length);
        break;
    case RS_PLATOON_INVITATION_REJECTED:
        if (listener)
            listener->OnPlatoonInvitationRejected(packet, length);
        break;
    case RS_EVENT_184:
        if (listener)
            listener->RoomEvent17();
        break;
    case RS_REQUEST_ACCEPTED:
    case RS_REQUEST_REFUSED:
        if (listener)
            listener->OnRequestAnswer(packet, length, id == RS_REQUEST_ACCEPTED ? 1 : 0);
        break;
    case RS_ROOM_STATISTICS:
        if (listener)
            listener->RoomEvent22(packet, length);
        break;
    case RS_ROOM_LOBBY_NO_GAME_FOUND:
    case RS_USER_RECONNECT:
    case RS_QUEUE_STARTED:
    case RS_QUEUE_CANCELED:
        // Returns to one of the two states in which RS_START is taken, so a start may follow the
        // queue without a room join.
        if (id == RS_QUEUE_STARTED)
            m_requestState = STATE_CONNECTED;
        if (listener)
            listener->OnLobbyEvent(id, 0);
        break;
    case RS_CHALLENGE_STATUS:
        if (listener)
            listener->OnChallengeStatus(packet, length);
        break;
    case RS_CHALLENGE_INVITATION:
        if (listener)
            listener->OnChallengeInvitation(packet, length);
        break;
    case RS_CHALLENGE_ANSWER_A:
    case RS_CHALLENGE_ANSWER_B:
        if (listener)
            listener->OnChallengeAnswer(packet, length);
        break;
    case RS_CHALLENGE_ENDED_A:
    case RS_CHALLENGE_ENDED_B:
        if (listener)
            listener->OnChallengeEnded(packet, length);
        break;
    default:
        // Ids in this range carry a text from byte 2 on, handed over through OnServerBusy; the
        // remaining unknown ids are ignored.
        if (id >= RS_SERVER_TEXT_FIRST && id <= RS_SERVER_TEXT_LAST)
        {
            if (listener)
                listener->OnServerBusy(PacketText(packet, length, 2).c_str());
        }
        break;
    }
    // A listener may have disconnected during its callback; the reading loop then has to stop.
    return IsConnected();
}
