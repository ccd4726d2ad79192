/*
 * Coordinates networked matches by turning room-server events, menu calls and the engine's hooks
 * into join states, transport settings and calls on the guest and host sides. A join is requested
 * first, OnStartGame then points the guest at the match host, and Update moves the state to
 * connected and runs the guest's receive pass. The pending flag decides whether a start is acted
 * on, and one timer per join kind limits each wait. Lobby events pass straight through to the
 * registered frame and are dropped when there is none.
 */
#include "Game/Network/NetworkGameHandler.h"

#include "Game/Network/NetworkPlayer.h"
#include "Game/Network/NetworkRunJoin.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/NetworkMatchHooks.h"
#include "SDK/Network/StreamSocket.h"
#include "SDK/utils/Debug.h"

#include <cstring>
#include <string>

namespace
{
// The engine's game mode reaches the coordinator through these.
const bool g_networkMatchHooksInstalled = [] {
    // Runs during static initialisation. Each hook fetches the coordinator only when called, so
    // installing them does not construct it.
    NetworkMatchHooks hooks;
    hooks.isHost = [] { return NetworkGameHandler::GetInstance().IsHost(); };
    hooks.stopIncomingConnections = [] { NetworkGameHandler::GetInstance().StopIncomingConnections(); };
    hooks.reset = [] { NetworkGameHandler::GetInstance().Reset(); };
    hooks.playerCount = [] { return NetworkGameHandler::GetInstance().GetPlayerCount(); };
    SetNetworkMatchHooks(hooks);
    return true;
}();

void PutInt32(uint8_t* at, int32_t value)
{
    // Writing byte by byte fixes the little-endian order and needs no alignment, which matters
    // because the entries start at offset 74. For example, 420 (0x1A4) is stored as A4 01 00 00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
} // namespace

// The caller must supply all 362 bytes. Zeroing comes first, so the name and user ids stay empty
// while the slots are then set to 255; the last entry starts at 74 + 23 * 12 = 350.
void RoomBlock::SetDefaults(uint8_t* block)
{
    memset(block, 0, ROOM_BLOCK_BYTES);
    for (int i = 0; i < ROOM_BLOCK_ENTRY_COUNT; ++i)
        PutInt32(block + ROOM_BLOCK_ENTRIES + i * ROOM_BLOCK_ENTRY_BYTES, 255);
    block[ROOM_BLOCK_GAME_TYPE] = 4;
    block[ROOM_BLOCK_MAP_ID] = 1;
    block[ROOM_BLOCK_MAX_PLAYERS] = 14;
    block[ROOM_BLOCK_FRAG_LIMIT] = 100;
    block[ROOM_BLOCK_RESPAWN_TIMER] = 6;
    PutInt32(block + ROOM_BLOCK_TIME_LIMIT, 420);
    // The float's bit pattern is stored, not its converted value: -1.0f is 0xBF800000, written as
    // 00 00 80 BF.
    const float zenith = -1.0f;
    uint32_t bits;
    memcpy(&bits, &zenith, 4);
    PutInt32(block + ROOM_BLOCK_SUN_ZENITH, static_cast<int32_t>(bits));
}

NetworkGameHandler& NetworkGameHandler::GetInstance()
{
    static NetworkGameHandler handler;
    return handler;
}

void InitNetworkGameHandler()
{
    // Reset leaves the room block alone, so it is cleared separately. A zeroed block is not the
    // default one: its slots read 0, not the 255 that marks a free entry.
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    handler.Reset();
    memset(handler.GetRoomBlock(), 0, ROOM_BLOCK_BYTES);
}

// The lobby frame and the room block survive a reset, so a registered frame keeps receiving events
// afterwards.
void NetworkGameHandler::Reset()
{
    // The drop is this handler's own doing: it is not told of it.
    m_room.SetListener(nullptr);
    m_room.Disconnect();
    m_room.SetListener(this);
    m_roomJoinState = JOIN_IDLE;
    m_roomJoinTimer = 0.0f;
    StopNetTransport();
    m_server.ResetState();
    m_lanJoinState = JOIN_IDLE;
    m_lanJoinTimer = 0.0f;
    m_autoJoin = false;
    m_requestPending = false;
    m_client.Reset();
    m_acceptsConnections = true;
    m_host = false;
    m_silenceMs = 0;
    m_connectionState = 0;
    m_teamGroupIds[0] = m_teamGroupIds[1] = 0;
}

void NetworkGameHandler::RefreshLan()
{
    NetTransmitter* transmitter = GetNetTransmitter();
    if (!transmitter)
        return;
    // Emptying the list invalidates any index meant for JoinLanHost. Without a transmitter the
    // previous list stays as it was.
    m_client.ClearFoundHosts();
    m_client.ClearNewHost();
    transmitter->GetBroadcastAddresses();
}

void NetworkGameHandler::StopIncomingConnections()
{
    // The flag is set even without a transmitter, so AcceptsConnections still gives the right
    // answer.
    m_acceptsConnections = false;
    if (NetTransmitter* transmitter = GetNetTransmitter())
    {
        transmitter->SetAccepting(false);
        transmitter->SetMaximumIncomingConnections(0);
    }
}

void NetworkGameHandler::AllowIncomingConnections()
{
    m_acceptsConnections = true;
    if (NetTransmitter* transmitter = GetNetTransmitter())
    {
        transmitter->SetAccepting(true);
        transmitter->SetMaximumIncomingConnections(NetTransmitter::MAX_CONNECTIONS);
    }
}

void NetworkGameHandler::OnHostLoaded(GameMode* mode)
{
    // Tests the process itself rather than IsHost, so a host flag set through SetHost is not
    // enough.
    if (!mode || !IsNetworkHostProcess())
        return;
    mode->SetGameListener(&m_server);
    m_server.MarkOpened();
    if (GameActor* player = mode->GetPlayerActor())
        m_server.SetLocalPlayerObject(player->GetObject());
    // Comes last, so the listener and the local tank are in place before guests can connect. A
    // missing player actor does not prevent the opening.
    AllowIncomingConnections();
    DebugLog("\nThe hosted match takes guests");
}

void NetworkGameHandler::Update(float frameTime)
{
    // Runs first because its callbacks may change the room join state, which is examined right
    // after. A room join takes precedence, and the LAN timer stands still meanwhile.
    ProcessPackets();
    int* state = nullptr;
    float* timer = nullptr;
    if (m_roomJoinState >= JOIN_REQUESTED)
    {
        state = &m_roomJoinState;
        timer = &m_roomJoinTimer;
    }
    else if (m_lanJoinState >= JOIN_REQUESTED)
    {
        state = &m_lanJoinState;
        timer = &m_lanJoinTimer;
    }
    if (!state)
    {
        // Idle (-1) and failed (0) both lie below 2, so a finished join leaves no old time for the
        // next one.
        m_roomJoinTimer = 0.0f;
        m_lanJoinTimer = 0.0f;
        return;
    }
    *timer += frameTime;
    if (*timer > JOIN_TIMEOUT)
    {
        *state = JOIN_FAILED;
        return;
    }
    NetTransmitter* transmitter = GetNetTransmitter();
    // Connecting restarts the clock: a link made after 9 seconds still leaves ten more for the
    // handshake.
    if (*state == JOIN_CONNECTING && transmitter && transmitter->IsConnected())
    {
        *state = JOIN_CONNECTED;
        *timer = 0.0f;
    }
    // Not an else branch, so the frame that finds the link up already reads messages.
    if (*state == JOIN_CONNECTED)
        m_client.ProcessMessage();
}

int NetworkGameHandler::GetPlayerCount() const { return GetNetworkPlayerCount(); }

bool NetworkGameHandler::DeletePlayer(int targetId)
{
    NetworkPlayer* player = FindNetworkPlayerByTargetId(targetId);
    if (!player)
        return false;
    // Frees the player, so pointers to it obtained earlier must not be used afterwards.
    delete player;
    return true;
}

// --- online rooms ----------------------------------------------------------------------------------------------------

int NetworkGameHandler::ConnectRoomServer(bool quickMatch, const uint8_t* joinData)
{
    Reset();
    // Must follow Reset, which clears this flag.
    m_autoJoin = quickMatch;
    m_room.Init();
    m_room.SetListener(this);
    if (quickMatch)
    {
        // Set before connecting, because OnStartGame ignores a start while no request is pending.
        m_requestPending = true;
        return m_room.ConnectForQueue();
    }
    return m_room.Connect(joinData);
}

int NetworkGameHandler::JoinRoom(int roomId)
{
    // State and flag are set before the blocking call, since a callback inside it may already move
    // the state to connecting or failed; setting them afterwards would overwrite that. A returned
    // fail code does not change the state here.
    SetRoomJoinState(JOIN_REQUESTED);
    m_requestPending = true;
    return m_room.JoinRoom(roomId);
}

int NetworkGameHandler::JoinRoomByName(const char* name)
{
    SetRoomJoinState(JOIN_REQUESTED);
    m_requestPending = true;
    return m_room.JoinRoomByName(name);
}

void NetworkGameHandler::ProcessPackets() { m_room.ProcessPackets(); }

void NetworkGameHandler::OnConnectFailed()
{
    DebugLog("\nCONNECT FAILED SET 4");
    m_roomJoinState = JOIN_FAILED;
}

void NetworkGameHandler::OnStartGame(uint32_t address, uint16_t port, uint32_t startToken)
{
    DebugLog("\nGOT START REQUEST");
    // The flag is cleared once a start is handled, so a repeated start is dropped.
    if (!m_requestPending)
        return;
    // Address 0 means the match runs at the room server's own address.
    const uint32_t host = address != 0 ? address : m_room.GetServerAddress();
    m_room.Disconnect();
    char dotted[32];
    FormatIPv4(host, dotted, sizeof(dotted));
    PrepareGuestJoin();
    m_client.GetJoinData().message.startToken = startToken;
    m_client.ConnectToRoomHost(dotted, port);
    SetRoomJoinState(JOIN_CONNECTING);
    m_requestPending = false;
    DebugLog("\nGOT ROOM CONNECTION REQUEST!");
    if (m_lobbyFrame)
        m_lobbyFrame->OpenInGameOnline();
}

void NetworkGameHandler::OnStartFailed()
{
    DebugLog("\nCONNECT FAILED SET 5");
    m_roomJoinState = JOIN_FAILED;
}

void NetworkGameHandler::OnRoomList(const uint8_t* record, int length)
{
    if (m_autoJoin)
    {
        // Only one join runs at a time: further records are skipped while one is under way, but
        // after a failure (0) the next record is tried.
        if (m_roomJoinState >= JOIN_REQUESTED)
            return;
        if (length < 4)
            return;
        SetRoomJoinState(JOIN_REQUESTED);
        m_requestPending = true;
        // The room id is little-endian in bytes 2 and 3: 34 12 gives 0x1234, or 4660.
        m_room.JoinRoom(record[2] | record[3] << 8);
        return;
    }
    if (m_lobbyFrame)
        m_lobbyFrame->UpdateListItems(record, length);
}

void NetworkGameHandler::OnUsersListBegin()
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnUsersListBegin();
}

void NetworkGameHandler::OnServerBusy(const char* text)
{
    if (!m_lobbyFrame)
        return;
    std::u16string wide;
    // Going through uint8_t prevents sign extension: byte E9 becomes 00E9, not FFE9. Null text
    // gives an empty string.
    for (const char* at = text ? text : ""; *at; ++at)
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(*at)));
    m_lobbyFrame->OnServerBusy(wide.c_str());
}

void NetworkGameHandler::OnUsersList(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnUsersList(packet, length);
}

void NetworkGameHandler::OnServerFailure()
{
    DebugLog("\nCONNECT FAILED SET 6");
    // Set before forwarding, so the frame already sees the failed state when it is called.
    m_roomJoinState = JOIN_FAILED;
    if (m_lobbyFrame)
        m_lobbyFrame->OnServerFailure();
}

void NetworkGameHandler::RoomEvent10()
{
    if (m_lobbyFrame)
        m_lobbyFrame->RoomEvent10();
}

void NetworkGameHandler::OnRoomFailed(uint16_t failCode)
{
    // The join state is left alone here; only the frame learns the code.
    if (m_lobbyFrame)
        m_lobbyFrame->OnRoomFailed(failCode);
}

void NetworkGameHandler::OnSquadMemberJoined(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnSquadMemberJoined(packet, length);
}

void NetworkGameHandler::OnSquadMemberChanged(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnSquadMemberChanged(packet, length);
}

void NetworkGameHandler::OnRequestAnswer(const uint8_t* packet, int length, int answer)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnRequestAnswer(packet, length, answer);
}

void NetworkGameHandler::OnSquadMemberLeft(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnSquadMemberLeft(packet, length);
}

void NetworkGameHandler::RoomEvent17()
{
    if (m_lobbyFrame)
        m_lobbyFrame->RoomEvent17();
}

void NetworkGameHandler::OnChatMessage(const uint8_t* packet, int length, const char* text)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnChatMessage(packet, length, text);
}

void NetworkGameHandler::OnPlatoonInvitation(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnPlatoonInvitation(packet, length);
}

void NetworkGameHandler::OnPlatoonInvitationRejected(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnPlatoonInvitationRejected(packet, length);
}

void NetworkGameHandler::RoomEvent21(uint8_t value)
{
    if (m_lobbyFrame)
        m_lobbyFrame->RoomEvent21(value);
}

void NetworkGameHandler::RoomEvent22(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->RoomEvent22(packet, length);
}

void NetworkGameHandler::OnLobbyEvent(int packetId, int /*value*/)
{
    // Only the packet id reaches the frame; the value is dropped.
    if (m_lobbyFrame)
        m_lobbyFrame->OnLobbyEvent(packetId);
}

void NetworkGameHandler::OnChallengeInvitation(const uint8_t* packet, int length)
{
    // Challenge events do not touch the join state or the pending flag.
    if (m_lobbyFrame)
        m_lobbyFrame->OnChallengeInvitation(packet, length);
}

void NetworkGameHandler::OnChallengeStatus(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnChallengeStatus(packet, length);
}

void NetworkGameHandler::OnChallengeAnswer(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnChallengeAnswer(packet, length);
}

void NetworkGameHandler::OnChallengeEnded(const uint8_t* packet, int length)
{
    if (m_lobbyFrame)
        m_lobbyFrame->OnChallengeEnded(packet, length);
}
