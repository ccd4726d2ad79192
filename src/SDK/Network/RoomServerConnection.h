#pragma once
// RoomServerConnection: the one connection to the room server, which brokers online matches. It says hello with
// the player's identity, lists, joins and leaves rooms, frames the platoon lobby's requests, and turns every
// packet of the server into a call of its IRoomServerListener (the network game coordinator).
//
// On the wire (PacketStream): plain TCP, each packet behind its uint32 little-endian length; every packet starts
// with its uint16 id (RoomServerMessageId); the fields follow packed and little-endian. IPv4 addresses in packets
// are host-order values (127.0.0.1 is 0x7F000001) written little-endian.
//
// Threads: the connect procedure runs as the job of the connection's own WorkerThread. The main thread touches
// the stream only once the connected flag is set; the flag and the job's end are atomics, written after the
// server address. No lock is taken. The joins block the caller (the main thread) for at most ten waits.
#include "SDK/Network/PacketStream.h"

#include <atomic>
#include <cstdint>
#include <vector>

class IRoomServerListener;
class WorkerThread;

// Ids at the head of every room-server packet: requests 134 to 205, server packets 136 to 204.
enum RoomServerMessageId : uint16_t
{
    RS_HELLO = 134,
    RS_CREATE_ROOM = 135,
    RS_CREATEROOM_OK = 136,
    RS_JOIN_ROOM = 138,
    RS_JOIN_ROOM_BY_NAME = 139,
    RS_LEAVE_ROOM = 140,
    RS_JOIN_ROOM_OK = 141,
    RS_FAIL = 142,
    RS_START = 144,
    RS_START_FAIL = 145,
    RS_USER_JOINED_ROOM = 146,
    RS_USER_LEFT_ROOM = 147,
    RS_ROOM_LIST = 148,
    RS_REFRESH_ROOMS = 149,
    RS_DISCONNECT = 150, // the client's goodbye; from the server: busy
    RS_SERVER_BUSY = 150,
    RS_SEARCH_CANCEL = 151,
    RS_REDIRECT = 153,
    RS_PLATOON_JOIN = 161,
    RS_USERS_LIST_BEGIN = 162,
    RS_SERVER_TEXT_FIRST = 163,
    RS_SERVER_TEXT_LAST = 165,
    RS_USERS_LIST = 166,
    RS_ROOM_LOOKUP = 167,
    RS_EVENT_173 = 173,
    RS_SQUAD_MEMBER_JOINED = 176,
    RS_SQUAD_MEMBER_CHANGED = 177,
    RS_SQUAD_MEMBER_LEFT = 178,
    RS_CHAT = 179,
    RS_PLATOON_INVITATION = 180,
    RS_PLATOON_KICK = 181,
    RS_PLATOON_ACCEPT = 182,
    RS_PLATOON_INVITATION_REJECTED = 183,
    RS_EVENT_184 = 184,
    RS_PLATOON_LEAVE = 185,
    RS_REQUEST_ACCEPTED = 186,
    RS_REQUEST_REFUSED = 187,
    RS_SEARCH = 188, // the platoon lobby's search A
    RS_ROOM_STATISTICS = 192,
    RS_ROOM_LOBBY_NO_GAME_FOUND = 193,
    RS_USER_RECONNECT = 194,
    RS_QUEUE_STARTED = 195,
    RS_QUEUE_CANCELED = 196,
    RS_CHALLENGE_LIST = 197,
    RS_CHALLENGE_STATUS = 198,
    RS_CHALLENGE_INVITATION = 199,
    RS_CHALLENGE_ANSWER_A = 200,
    RS_CHALLENGE_ANSWER_B = 201,
    RS_CHALLENGE_ENDED_A = 202,
    RS_CHALLENGE_START = 203,
    RS_CHALLENGE_ENDED_B = 204,
    RS_SEARCH_B = 205,
};

// Request sizes, the id included.
constexpr int RS_HELLO_BYTES = 121;
constexpr int RS_JOIN_BY_NAME_BYTES = 34;
constexpr int RS_ROOM_NAME_BYTES = 32;

// One room-server endpoint of the table the connect attempts walk through.
struct RoomServerEndpoint
{
    char host[64];
    int port;
};
constexpr int ROOM_SERVER_ENDPOINTS = 6;
// The table: 127.0.0.1 on ports 11012, 11012, 11013, 11013, 11014, 11014 until changed.
RoomServerEndpoint* GetRoomServerEndpoints();
// Puts one endpoint in all six places (KORVANE_ROOM_SERVER, tests).
void SetAllRoomServerEndpoints(const char* host, int port);
void SetRoomServerEndpoint(int index, const char* host, int port);
void ResetRoomServerEndpoints();

// The player's identity that the hello carries; the lobby frames fill it before they connect.
struct RoomHelloFields
{
    char playerName[32] = {};
    float statistics[4] = {}; // average card level, tank class, player level, MMR
    int32_t accountNumber = 0;
    int32_t accountSign = 0;
    int64_t brigadeId = 0;
    uint8_t lobbyFlag = 0;
    int16_t gameType = 0;
};

class RoomServerConnection
{
public:
    // Request states.
    static constexpr int STATE_IDLE = 0;
    static constexpr int STATE_DONE = 1; // the request failed or was answered
    static constexpr int STATE_JOIN_PENDING = 2;
    static constexpr int STATE_ROOM_ACCEPTED = 4;
    static constexpr int STATE_CONNECTED = 6; // connected or queued
    static constexpr int STATE_LOOKUP_PENDING = 7;
    static constexpr int RETRY_BUDGET = 6;
    static constexpr int MAX_EARLY_RECONNECTS = 5;
    static constexpr int JOIN_WAITS = 10;
    static constexpr int CONNECT_TIMEOUT_MS = 3000;

    RoomServerConnection();
    ~RoomServerConnection();
    RoomServerConnection(const RoomServerConnection&) = delete;
    RoomServerConnection& operator=(const RoomServerConnection&) = delete;

    void SetListener(IRoomServerListener* listener) { m_listener = listener; }
    IRoomServerListener* GetListener() const { return m_listener; }
    RoomHelloFields& GetHello() { return m_hello; }

    // Once per run: the request state cleared, "init ok".
    int Init();
    // Starts the connect job on the first endpoint with the full retry budget; -1 only when Init fails.
    int Connect(const uint8_t* joinData);
    // The same for a quick match: the lobby flag set; the early-reconnect count and the start token kept.
    int ConnectForQueue();
    // Ends the job and, when connected, says goodbye (150), closes and reports OnConnectFailed.
    void Disconnect();
    // Blocking joins (at most JOIN_WAITS waits): 0 accepted, else the stored fail code, else -1.
    int JoinRoom(int roomId);
    int JoinRoomByName(const char* name);
    void LeaveRoom();
    void RefreshRooms();
    void RequestRoomOfUser(uint16_t roomValue);
    void SendChat(const char* text, int64_t recipient, uint8_t chatFlag);
    void SendPlatoonInvitation(int64_t userId);
    void KickPlatoonMember(int64_t userId);
    void RequestChallengeList();
    // The platoon lobby's remaining requests (ready, leave, search, invitation answers, challenges), framed by the
    // lobby itself: sent as given while connected; false when not connected or the send failed.
    bool SendPacket(const uint8_t* packet, int length) { return SendRequest(packet, length); }
    // The connect procedure: endpoints in turn while the retry budget lasts. 0 connected, -1 not.
    int ConnectBlocking();
    // The receive step: the job's end, a lost connection, then every waiting packet to the listener.
    void ProcessPackets();
    // One packet of the server, as the receive step hands it on (fuzzing and tests call it directly). A packet
    // shorter than its fixed fields is logged and ignored. false when the connection ended and the step stops.
    bool Dispatch(const uint8_t* packet, int length);

    bool IsConnected() const { return m_connected.load(std::memory_order_acquire); }
    bool IsConnectJobRunning() const { return m_jobRunning; }
    int GetRequestState() const { return m_requestState; }
    void SetRequestState(int state) { m_requestState = state; }
    uint16_t GetFailCode() const { return m_failCode; }
    const char* GetFailText() const { return m_failText; }
    uint32_t GetStartToken() const { return m_startToken; }
    uint32_t GetServerAddress() const { return m_serverAddress; }
    int GetEarlyReconnects() const { return m_earlyReconnects; }
    int GetEndpointIndex() const { return m_endpointIndex; }
    // The endpoint index of every connect attempt since the last Connect (-1: the redirect address).
    std::vector<int> GetAttempts() const;
    // The pause between the join's waits (one second; tests shorten it).
    static void SetJoinWaitPauseMs(int ms);

private:
    static void ConnectJob(void* self);
    void StartConnectJob();
    void StopConnectJob();
    int JoinAndWait(const uint8_t* request, int length);
    bool SendRequest(const uint8_t* packet, int length);
    void CloseStream();
    void FinalLoss();
    bool ReconnectAfterHangup();

    PacketStream m_stream;
    bool m_streamMade = false;
    uint32_t m_serverAddress = 0;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_jobDone{false};
    // Set while the job is being stopped: it makes no further attempt, so a stop waits for one at most.
    std::atomic<bool> m_abortJob{false};
    uint8_t m_initialised = 0;
    int m_requestState = STATE_IDLE;
    uint16_t m_failCode = 0;
    const char* m_failText = "";
    uint8_t m_packetSeen = 0; // set at a connection, cleared by every packet: the connection is still fresh
    int m_earlyReconnects = 0;
    int m_retries = 0;
    int m_endpointIndex = 0;
    int m_currentEndpoint = 0;
    uint8_t m_redirect = 0;
    uint32_t m_redirectAddress = 0;
    uint16_t m_redirectPort = 0;
    WorkerThread* m_job = nullptr;
    uint8_t m_jobRunning = 0;
    uint8_t m_platoonJoinFlag = 0;
    RoomHelloFields m_hello;
    uint32_t m_startToken = 0;
    IRoomServerListener* m_listener = nullptr;
    static constexpr int ATTEMPT_LOG = 64;
    int m_attemptLog[ATTEMPT_LOG] = {};
    std::atomic<int> m_attemptCount{0}; // published after the entry is written
};
