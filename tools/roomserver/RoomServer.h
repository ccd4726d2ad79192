#pragma once
// Our room server: the other end of the game's room-server connection, for trying online play on one machine
// and for tests. It listens on 127.0.0.1 only, keeps a few rooms, answers the game's requests and, when a room
// has as many members as its start count, sends each member the start with the match host's address and a fresh
// token. Every packet it takes and sends is logged. Every public call takes the server's lock, so a test may
// drive it from its own thread while RunInThread polls.
//
// The platoon lobby (RoomServerLobby.cpp): a hello with the lobby flag and a brigade id joins it. Its members are
// named by their user id (the hello's account number and sign word); every member is told of every other (176),
// of one leaving (177), of platoon changes (178), chat (179), invitations (180, 183), ready marks (186, 187),
// a platoon's end (184), the search queue (195, 196) and challenges (198 to 204). A search queues the player's
// platoon; the queue starts, as a room does, once it holds the start count of players. Option flags of
// challenges are carried, not interpreted.
#include "SDK/Network/PacketStream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StreamListener;

struct RoomServerOptions
{
    int port = 11012;       // 0: a free port
    std::string matchHost = "127.0.0.1";
    int matchPort = 2031;
    int rooms = 3;
    int startAt = 2;        // members that start a room; 0 never
    int maxPlayers = 8;
};

class RoomServer
{
public:
    static constexpr int ROOM_RECORD_BYTES = 566;
    static constexpr int USERS_LIST_BYTES = 1027;
    static constexpr int STATISTICS_BYTES = 1231;
    static constexpr int MAX_CLIENTS = 64;

    RoomServer();
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Listens on 127.0.0.1 and makes the rooms. false when the port cannot be had or the match host is no
    // dotted address.
    bool Start(const RoomServerOptions& options);
    void Stop();
    // One pass: new clients, their requests, the answers.
    void Poll();
    // Polls on a thread of its own every 2 ms until Stop.
    void RunInThread();

    int GetPort() const;
    uint32_t GetAddress() const;
    // Where each line of the log goes (stderr when unset).
    void SetLogSink(std::function<void(const std::string&)> sink);

    // --- test controls ---------------------------------------------------------------------------------------------
    // Every new client is told the server is busy (150) right after its hello.
    void SetBusy(bool on);
    // Every new client gets a server text (163) after its hello.
    void SetBusyText(const std::string& text);
    // Every new client is redirected to that address and port (153) right after its hello.
    void SetRedirect(uint32_t address, uint16_t port);
    // Every join is refused with this code (142); 0 answers joins normally.
    void SetFailCode(uint16_t code);
    // Joins are never answered.
    void SetSilentJoins(bool on);
    // New connections are closed at once, before any packet.
    void SetDropNewConnections(bool on);
    // Sends a packet to every connected client.
    void SendToAll(const std::vector<uint8_t>& packet);
    // Closes every client's connection.
    void DropAllClients();

    // Reads bytes as one client's stream would bring them (length-prefixed frames) and answers each request into
    // the log only: the request reader without a socket (fuzzing). Stops at the first frame that would close a
    // real client. The rooms are the server's own; Start need not have run.
    void FeedRequests(const uint8_t* data, int size);

    // --- what it saw -------------------------------------------------------------------------------------------------
    int ClientCount() const;
    int AcceptedCount() const;
    // The last hello taken (empty before any).
    std::vector<uint8_t> LastHello() const;
    // Every request taken: its id and length, in order.
    std::vector<std::pair<int, int>> Requests() const;
    // The last request taken with that id (empty when none).
    std::vector<uint8_t> LastRequest(int id) const;
    // The members of a room (1-based id).
    int RoomMembers(int roomId) const;
    // The tokens handed out in starts.
    std::vector<uint32_t> Tokens() const;
    // The platoon lobby: its member count, and a member's leader (0 when the user is not in it).
    int LobbyMemberCount() const;
    int64_t LeaderOf(int64_t userId) const;
    // Players waiting in the search queue.
    int QueuedPlayers() const;

private:
    struct Client
    {
        PacketStream stream;
        int number = 0; // the user number, from 1
        int room = 0;   // the room's id, 0 none
        std::string name;
        bool helloSeen = false;
        bool closing = false;
        bool detached = false; // no stream: answers go to the log only
        // The platoon lobby.
        bool lobby = false;
        int64_t userId = 0;
        int64_t leader = 0; // the platoon's leader; the own id when alone or leading
        uint8_t ready = 0;
        float level = 0.0f;
        uint16_t queued = 0;                 // 188 or 205 while the platoon waits in the queue (the leader's)
        std::vector<int64_t> invitedBy;      // inviters whose invitation awaits this player's answer
        int64_t challenged = 0;              // the platoon this platoon (its leader) challenged
        int64_t acceptedFrom = 0;            // the challenger whose challenge this platoon accepted
        std::vector<uint8_t> challengeRecord; // the challenge as sent, for its start
    };
    struct Room
    {
        int id = 0;
        std::string name;
        uint32_t order = 0;
        int64_t createdAt = 0; // seconds
        bool started = false;
        std::vector<int> members; // user numbers
    };

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Send(Client& client, const std::vector<uint8_t>& packet);
    void Handle(Client& client, const std::vector<uint8_t>& packet);
    void Join(Client& client, Room* room);
    void Leave(Client& client);
    void SendRoomRecord(Client& client, const Room& room);
    void SendRoomList(Client& client);
    void SendRoomNews(const Room& room);
    void StartRoom(Room& room);
    void SendStart(Client& member);
    // The platoon lobby (RoomServerLobby.cpp). HandleLobby is false for ids it does not take.
    bool HandleLobby(Client& client, uint16_t id, const std::vector<uint8_t>& packet);
    void JoinLobby(Client& client, const std::vector<uint8_t>& hello);
    void LeaveLobby(Client& client);
    std::vector<uint8_t> MemberRecord(const Client& client) const;
    void SendToLobby(const std::vector<uint8_t>& packet);
    void SendToPlatoon(int64_t leader, const std::vector<uint8_t>& packet);
    Client* FindUser(int64_t userId);
    int PlatoonSize(int64_t leader) const;
    void SetLeader(Client& member, int64_t leader);
    void EndPlatoon(Client& leader);
    void LeavePlatoon(Client& member);
    void Chat(Client& sender, const std::vector<uint8_t>& packet);
    void QueuePlatoon(Client& leader, uint16_t kind);
    void CancelQueue(Client& leader);
    void StartQueueWhenFull();
    void ChallengeList(Client& client);
    void Challenge(Client& client, uint16_t id, const std::vector<uint8_t>& packet);
    void AnnounceRoomValue(const Client& client);
    void CloseClient(Client& client, const char* why);
    Room* FindRoom(int id);
    Client* FindClient(int number);
    std::vector<uint8_t> RoomRecord(const Room& room) const;
    void PollLocked();

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<StreamListener> m_listener;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::vector<Room> m_rooms;
    RoomServerOptions m_options;
    uint32_t m_matchAddress = 0; // 0: the room server's own machine
    int m_nextNumber = 1;
    int m_accepted = 0;
    uint32_t m_tokenSeed = 0;
    std::function<void(const std::string&)> m_sink;
    bool m_busy = false;
    std::string m_busyText;
    uint32_t m_redirectAddress = 0;
    uint16_t m_redirectPort = 0;
    uint16_t m_failCode = 0;
    bool m_silentJoins = false;
    bool m_dropNew = false;
    std::vector<uint8_t> m_lastHello;
    std::vector<std::pair<int, int>> m_requests;
    std::vector<std::vector<uint8_t>> m_lastRequests; // by id, 0 to 255
    std::vector<uint32_t> m_tokens;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};

// Reads the room server's command line (--port, --match-host <address:port>, --rooms, --start-at); false with a
// message on a bad argument.
bool ParseRoomServerArguments(int argc, char** argv, RoomServerOptions& options, std::string& error);
