#pragma once
// NetworkGameHandler: the one coordinator of networked matches. It owns the host side (NetworkGameServer), the
// guest side (NetworkGameClient) and the 362-byte room block of a hosted match; the menus drive it (join, refresh,
// host on the local network), the game screen and the game modes reset it and open or close the host for new
// connections. It answers the engine's NetworkMatchHooks. Main thread only.
//
// Join states (the LAN's and the room's): -1 idle, 0 failed, 2 request sent, 3 connecting to the host,
// 4 connected (the guest talks to the host). States 2 to 4 fail after 10 seconds without progress.
//
// Online rooms: the coordinator owns the room-server connection and is its listener. It joins rooms (the joins
// block for at most ten waits), acts on the start itself (the guest connects to the match host the room server
// names) and forwards the lobby events to the online lobby frame that registered last.
//
// Also kept for the game mode: how long the host has been silent, the connection state, the room's two team group
// ids and its online type. The participants are the NetworkPlayer registry.
#include "Game/Network/NetworkGameClient.h"
#include "Game/Network/NetworkGameServer.h"
#include "SDK/Network/IRoomServerListener.h"
#include "SDK/Network/RoomServerConnection.h"

#include <cstdint>

// The room block: name, mode, map, limits and the participant table of a match (little-endian).
constexpr int ROOM_BLOCK_BYTES = 362;
constexpr int ROOM_BLOCK_GAME_TYPE = 32;
constexpr int ROOM_BLOCK_MAP_ID = 33;
constexpr int ROOM_BLOCK_MAX_PLAYERS = 34;
constexpr int ROOM_BLOCK_FRAG_LIMIT = 35;
constexpr int ROOM_BLOCK_PLAYER_COUNT = 37; // the host writes its registry count after every packet pass
constexpr int ROOM_BLOCK_RESPAWN_TIMER = 38;
constexpr int ROOM_BLOCK_ALLOW_TEAM_CHANGE = 42;
constexpr int ROOM_BLOCK_FILTER_TYPE = 46;
constexpr int ROOM_BLOCK_TIME_LIMIT = 50;
constexpr int ROOM_BLOCK_FILTER_VALUE = 54;
constexpr int ROOM_BLOCK_FLAGS = 58;
constexpr int ROOM_BLOCK_TEAM1_ID = 62;
constexpr int ROOM_BLOCK_TEAM2_ID = 66;
constexpr int ROOM_BLOCK_SUN_ZENITH = 70;
constexpr int ROOM_BLOCK_ENTRIES = 74; // 24 entries of int32 slot (255 free) and int64 user id
constexpr int ROOM_BLOCK_ENTRY_BYTES = 12;
constexpr int ROOM_BLOCK_ENTRY_COUNT = 24;
// The 24th entry ends the block: its last two bytes are the block's unread bytes 360 and 361.
static_assert(ROOM_BLOCK_ENTRIES + ROOM_BLOCK_ENTRY_COUNT * ROOM_BLOCK_ENTRY_BYTES == ROOM_BLOCK_BYTES);

struct RoomBlock
{
    // Every entry free, game type 4, map 1, 14 players, 100 frags, respawn 6 s, 420 s, sun zenith -1.
    static void SetDefaults(uint8_t* block);
};

class MultiPlayerMenuFrameOnline;

class NetworkGameHandler : public IRoomServerListener
{
public:
    static constexpr int JOIN_IDLE = -1;
    static constexpr int JOIN_FAILED = 0;
    static constexpr int JOIN_REQUESTED = 2;
    static constexpr int JOIN_CONNECTING = 3;
    static constexpr int JOIN_CONNECTED = 4;
    static constexpr float JOIN_TIMEOUT = 10.0f; // seconds

    static NetworkGameHandler& GetInstance();
    // Back to idle: the room connection dropped (without telling this handler), the transport stopped (transmitter and every network player gone), both join states -1, the
    // flags cleared, the guest idle, the room's group ids forgotten, connections accepted again. The online type
    // stays: the menus chose it for the next room as well.
    void Reset();
    // When a transmitter exists: the guest's found hosts emptied, then the discovery pings.
    void RefreshLan();
    // The match may no longer be joined (the host refuses new connections).
    void StopIncomingConnections();
    // The hosted match has loaded: up to seven connections are taken.
    void AllowIncomingConnections();
    bool AcceptsConnections() const { return m_acceptsConnections; }
    // A hosted match has loaded: the host becomes the mode's listener, takes the player's tank as its own and
    // opens for guests. Nothing when this process does not host. The host's first fixed step does it when the
    // game screen has not.
    void OnHostLoaded(GameMode* mode);
    // Once per frame while a lobby shows: the room server's packets, the join time-outs and, when connected, the
    // guest's receive pass.
    void Update(float frameTime);

    // --- online rooms ---------------------------------------------------------------------------------------------
    // Reset, then connects to the room server: a quick match (auto-join) in queue mode with the request pending,
    // else a plain connection. -1 when the connection cannot start.
    int ConnectRoomServer(bool quickMatch, const uint8_t* joinData);
    // Room join state 2 with the request pending, then the connection's blocking join: 0 accepted, a fail code
    // or -1. Listener slots may run inside these calls.
    int JoinRoom(int roomId);
    int JoinRoomByName(const char* name);
    // The room connection's receive step.
    void ProcessPackets();
    RoomServerConnection& GetRoomConnection() { return m_room; }
    // The online lobby that receives the forwarded room events (null: none).
    void SetLobbyFrame(MultiPlayerMenuFrameOnline* frame) { m_lobbyFrame = frame; }
    MultiPlayerMenuFrameOnline* GetLobbyFrame() const { return m_lobbyFrame; }

    // IRoomServerListener
    void OnConnectFailed() override;
    void OnStartGame(uint32_t address, uint16_t port, uint32_t startToken) override;
    void OnStartFailed() override;
    void OnRoomList(const uint8_t* record, int length) override;
    void OnUserJoinedRoom(const char*, uint16_t) override {}
    void OnUserLeftRoom(const char*, uint16_t) override {}
    void OnUsersListBegin() override;
    void OnServerBusy(const char* text) override;
    void OnUsersList(const uint8_t* packet, int length) override;
    void OnServerFailure() override;
    void RoomEvent10() override;
    void RoomEvent11(const uint8_t*, int) override {}
    void OnRoomFailed(uint16_t failCode) override;
    void OnSquadMemberJoined(const uint8_t* packet, int length) override;
    void OnSquadMemberChanged(const uint8_t* packet, int length) override;
    void OnRequestAnswer(const uint8_t* packet, int length, int answer) override;
    void OnSquadMemberLeft(const uint8_t* packet, int length) override;
    void RoomEvent17() override;
    void OnChatMessage(const uint8_t* packet, int length, const char* text) override;
    void OnPlatoonInvitation(const uint8_t* packet, int length) override;
    void OnPlatoonInvitationRejected(const uint8_t* packet, int length) override;
    void RoomEvent21(uint8_t value) override;
    void RoomEvent22(const uint8_t* packet, int length) override;
    void OnLobbyEvent(int packetId, int value) override;
    void OnChallengeInvitation(const uint8_t* packet, int length) override;
    void OnChallengeStatus(const uint8_t* packet, int length) override;
    void OnChallengeAnswer(const uint8_t* packet, int length) override;
    void OnChallengeEnded(const uint8_t* packet, int length) override;

    bool IsHost() const { return m_host || IsNetworkHostProcess(); }
    void SetHost(bool host) { m_host = host; }
    NetworkGameServer& GetServer() { return m_server; }
    NetworkGameClient& GetClient() { return m_client; }
    uint8_t* GetRoomBlock() { return m_roomBlock; }

    int GetLanJoinState() const { return m_lanJoinState; }
    void SetLanJoinState(int state, float timer = 0.0f)
    {
        m_lanJoinState = state;
        m_lanJoinTimer = timer;
    }
    int GetRoomJoinState() const { return m_roomJoinState; }
    float GetRoomJoinTimer() const { return m_roomJoinTimer; }
    void SetRoomJoinState(int state, float timer = 0.0f)
    {
        m_roomJoinState = state;
        m_roomJoinTimer = timer;
    }

    // Milliseconds since the last packet from the host (a guest's watchdog reads it).
    uint32_t GetSilenceMs() const { return m_silenceMs; }
    void SetSilenceMs(uint32_t ms) { m_silenceMs = ms; }
    // 0 when not connected.
    int GetConnectionState() const { return m_connectionState; }
    void SetConnectionState(int state) { m_connectionState = state; }
    // The room's group id of team 0 or 1 (0: no group; any other team: 0).
    int64_t GetTeamGroupId(int team) const { return team == 0 || team == 1 ? m_teamGroupIds[team] : 0; }
    void SetTeamGroupIds(int64_t team0, int64_t team1)
    {
        m_teamGroupIds[0] = team0;
        m_teamGroupIds[1] = team1;
    }
    // The room lobby's flags: join the first listed room by itself; a room request awaits the server's answer.
    void SetRoomAutoJoin(bool on) { m_autoJoin = on; }
    bool GetRoomAutoJoin() const { return m_autoJoin; }
    void SetRoomRequestPending(bool on) { m_requestPending = on; }
    bool IsRoomRequestPending() const { return m_requestPending; }
    // The kind of online match the multiplayer menus set up.
    int GetOnlineType() const { return m_onlineType; }
    void SetOnlineType(int type) { m_onlineType = type; }

    // Deletes the network player of that object; false when there is none.
    bool DeletePlayer(int targetId);
    int GetPlayerCount() const;

private:
    bool m_acceptsConnections = true;
    bool m_host = false;
    uint32_t m_silenceMs = 0;
    int m_connectionState = 0;
    int64_t m_teamGroupIds[2] = {0, 0};
    int m_onlineType = 0;
    int m_lanJoinState = JOIN_IDLE;
    float m_lanJoinTimer = 0.0f;
    int m_roomJoinState = JOIN_IDLE;
    float m_roomJoinTimer = 0.0f;
    bool m_autoJoin = false;
    bool m_requestPending = false;
    MultiPlayerMenuFrameOnline* m_lobbyFrame = nullptr;
    RoomServerConnection m_room;
    NetworkGameClient m_client;
    NetworkGameServer m_server;
    uint8_t m_roomBlock[ROOM_BLOCK_BYTES] = {};
};

// The start-up initialiser: makes the coordinator (idle, room block zero).
void InitNetworkGameHandler();
