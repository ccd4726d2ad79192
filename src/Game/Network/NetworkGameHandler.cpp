#include "Game/Network/NetworkGameHandler.h"

#include "Game/Network/NetworkPlayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/NetworkMatchHooks.h"
#include "SDK/utils/Debug.h"

#include <cstring>

namespace
{
// The engine's game mode reaches the coordinator through these.
const bool g_networkMatchHooksInstalled = [] {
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
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
} // namespace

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
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    handler.Reset();
    memset(handler.GetRoomBlock(), 0, ROOM_BLOCK_BYTES);
}

void NetworkGameHandler::Reset()
{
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
    m_client.ClearFoundHosts();
    m_client.ClearNewHost();
    transmitter->GetBroadcastAddresses();
}

void NetworkGameHandler::StopIncomingConnections()
{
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
    if (!mode || !IsNetworkHostProcess())
        return;
    mode->SetGameListener(&m_server);
    m_server.MarkOpened();
    if (GameActor* player = mode->GetPlayerActor())
        m_server.SetLocalPlayerObject(player->GetObject());
    AllowIncomingConnections();
    DebugLog("\nThe hosted match takes guests");
}

void NetworkGameHandler::Update(float frameTime)
{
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
    if (*state == JOIN_CONNECTING && transmitter && transmitter->IsConnected())
    {
        *state = JOIN_CONNECTED;
        *timer = 0.0f;
    }
    if (*state == JOIN_CONNECTED)
        m_client.ProcessMessage();
}

int NetworkGameHandler::GetPlayerCount() const { return GetNetworkPlayerCount(); }

bool NetworkGameHandler::DeletePlayer(int targetId)
{
    NetworkPlayer* player = FindNetworkPlayerByTargetId(targetId);
    if (!player)
        return false;
    delete player;
    return true;
}
