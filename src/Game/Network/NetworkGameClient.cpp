/*
 * Runs the guest's side of a networked match: finding or connecting to a host, joining it,
 * applying what it sends and reporting the local player's actions back. Update drives it by phase:
 * phase 0 pops packets through ProcessMessage, HandlePacket and Dispatch, and other phases send
 * the local object's state. The join state moves from connecting to connected, sent, joined and
 * ready, and several messages are honoured only at a certain step. Accepting the join stops
 * reception, so m_receiving has to be set again before Update handles the packets that follow.
 */
#include "Game/Network/NetworkGameClient.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkGameServer.h"
#include "Game/Network/NetworkPlayer.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/NetworkRunSettings.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"

#include <string>

namespace
{
constexpr int TEXT_PLAYER_JOINED = 447;
constexpr int TEXT_PLAYER_LEFT = 448;
constexpr float CONSOLE_LINE_SECONDS = 5.0f;

// Builds the line as display name, space, text. An object without a name gives an empty one, and a
// text index with no entry shows DUMMY, so the line still appears.
void ShowConsoleLine(GameMode* mode, GameObject* object, int textIndex)
{
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    if (!hud || !hud->messageConsole || !object)
        return;
    std::u16string line = object->GetDisplayName() ? object->GetDisplayName() : u"";
    line += u' ';
    const char16_t* text = StrMgr::GetTextByIndex(textIndex);
    line += text ? text : u"DUMMY";
    hud->messageConsole->AddMessage(line.c_str(), CONSOLE_LINE_SECONDS);
}

} // namespace

void NetworkGameClient::OnFound(void* user, const NetAddress& /*address*/)
{
    // The callback only raises a flag; ProcessMessage collects the addresses later. The user
    // pointer is the client that Begin passed to SetCallbacks.
    static_cast<NetworkGameClient*>(user)->m_foundFlag = true;
}

bool NetworkGameClient::IsActive() const { return GetNetTransmitter() && m_joinState != JOIN_IDLE; }

void NetworkGameClient::Reset()
{
    // A negative time means nothing has been heard from a host yet; ProcessMessage tests for it
    // before working out the silence.
    m_lastHostPacket = -1.0f;
    m_joinState = JOIN_IDLE;
    m_joined = false;
    m_seed = 0;
    m_receiving = false;
}

void NetworkGameClient::Begin(int joinState)
{
    m_joined = false;
    m_seed = 0;
    m_lastHostPacket = -1.0f;
    // This does more than drop the old transmitter: players, serials, statistics and the host flag
    // of an earlier match go too, so the new session starts without them.
    StopNetTransport();
    m_joinState = joinState;
    NetTransmitter* transmitter = CreateMatchTransmitter();
    transmitter->StartRakNet();
    transmitter->SetCallbacks(this, nullptr, nullptr, OnFound);
}

void NetworkGameClient::StartLanDiscovery(int discoveryPort)
{
    // Discovery has no connection yet, and the idle state keeps Update from taking that for a lost
    // host.
    Begin(JOIN_IDLE);
    GetNetTransmitter()->SetDiscoveryPort(discoveryPort);
}

void NetworkGameClient::JoinLanHost(int index)
{
    NetTransmitter* transmitter = GetNetTransmitter();
    // The index is a position in m_found. The transmitter that discovery started is reused, so
    // without an earlier StartLanDiscovery there is nothing to connect with.
    if (!transmitter || index < 0 || index >= static_cast<int>(m_found.size()))
        return;
    m_joined = false;
    m_seed = 0;
    m_joinState = JOIN_CONNECTING;
    transmitter->Connect(m_found[static_cast<size_t>(index)]);
}

void NetworkGameClient::ConnectToRoomHost(const char* address, int port)
{
    Begin(JOIN_CONNECTING);
    GetNetTransmitter()->Connect(address, port);
}

void NetworkGameClient::Update(int phase)
{
    NetTransmitter* transmitter = GetNetTransmitter();
    // The host is gone: the match notices through the connection state.
    if (m_joinState != JOIN_IDLE && transmitter && !transmitter->IsConnected())
    {
        // Going idle first makes the loss get reported once: the next Update no longer passes the
        // condition above.
        m_joinState = JOIN_IDLE;
        NetworkGameHandler::GetInstance().SetConnectionState(0);
        DebugLog("\nClient: the host is gone");
        return;
    }
    // Between an accepted join and the moment m_receiving is set again, neither reading nor
    // sending happens here, but the check for a lost host above still runs.
    if (!m_receiving || !transmitter)
        return;
    if (phase == 0)
        ProcessMessage();
    else
    {
        SendOwnState(GetCurrentGameMode());
        // Static, so the one-second pace of the trace carries over from call to call.
        static float sinceTrace = 0.0f;
        TraceParticipantPositions("Client", sinceTrace);
    }
}

void NetworkGameClient::ProcessMessage()
{
    NetTransmitter* transmitter = GetNetTransmitter();
    if (!transmitter)
        return;
    transmitter->Update();
    if (m_foundFlag)
    {
        // Merges the newly found hosts into m_found, skipping addresses it already has, since a
        // host may be found repeatedly. Appending keeps earlier entries in place, which matters
        // because JoinLanHost takes a position in this list.
        for (int i = 0; i < transmitter->GetFoundCount(); ++i)
        {
            const NetAddress& address = transmitter->GetFoundAddress(i);
            bool known = false;
            for (const NetAddress& found : m_found)
                known = known || found == address;
            if (!known)
                m_found.push_back(address);
        }
        // Both the transmitter's list and the flag are cleared, so the same batch is not walked
        // again on the next call.
        transmitter->ClearFound();
        m_foundFlag = false;
    }
    if (m_joinState == JOIN_CONNECTING && transmitter->IsConnected())
        m_joinState = JOIN_CONNECTED;
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    // What the guest's match watches: connected or not, and how long the host has said nothing.
    const bool connected = m_joinState != JOIN_IDLE && transmitter->IsConnected();
    handler.SetConnectionState(connected ? 1 : 0);
    const float now = GetTimeSeconds();
    GameMode* mode = GetCurrentGameMode();
    int slot = -1;
    int length = 0;
    bool more = true;
    // Drains the queue until it is empty or a packet asks to stop. After a stop the remaining
    // packets stay with the transmitter for a later call.
    while (more)
    {
        uint8_t* data = transmitter->PopPacket(&slot, &length);
        if (!data)
            break;
        // Set before the packet is looked at, so even one that is dropped as unreadable counts as
        // a sign of life.
        m_lastHostPacket = now;
        more = HandlePacket(mode, data, length);
    }
    // Starts the silence clock at the connection when the host has not spoken yet; otherwise a
    // host that never sends anything would show a silence of 0 for good.
    if (m_lastHostPacket < 0.0f && connected)
        m_lastHostPacket = now;
    // A last packet at 12.0 s and a present time of 14.5 s give 2.5 s, reported as 2500 ms.
    const float silence = m_lastHostPacket < 0.0f ? 0.0f : now - m_lastHostPacket;
    handler.SetSilenceMs(static_cast<uint32_t>(silence * 1000.0f));
}

bool NetworkGameClient::HandlePacket(GameMode* mode, const uint8_t* data, int length)
{
    const NetBytes message = UnpackNetFrame(data, length);
    // A packet that yields no message is dropped, and true lets the loop go on to the next one.
    if (!message.data || message.length < 1)
        return true;
    const uint8_t id = message.data[0];
    // Until the join is accepted, only the invitation and the acceptance pass. Anything else would
    // act on a match this guest has not entered.
    if (!m_joined && id != NET_MSG_JOIN_ACCEPTED && id != NET_MSG_JOIN_INVITE)
        return true;
    bool stop = false;
    Dispatch(mode, message, stop);
    return !stop;
}

void NetworkGameClient::SendJoin()
{
    NetJoin& join = m_joinData.message;
    // The message only points at the stack bytes held in m_joinData, so they must stay unchanged
    // until Build has written them to the send buffer.
    join.stack = {m_joinData.stack.data(), static_cast<int>(m_joinData.stack.size())};
    SendToCid(0, Offer(Build(NET_MSG_PLAYER_JOINED, join), NET_FROM_GUEST), true);
}

// Creates a human participant's object from its creation data, then ties it to a new
// NetworkPlayer. The announce flag separates a fresh arrival, which gets a console line, from one
// that was already in the match.
void NetworkGameClient::HandleParticipant(GameMode* mode, const NetBytes& message, bool announce)
{
    NetPlayerJoined joined;
    if (!ReadGameNetMessage(message.data, message.length, joined))
        return;
    GameModeCustom* custom = dynamic_cast<GameModeCustom*>(mode);
    if (!custom || joined.creation.length == 0)
        return;
    DataBuffer creation(static_cast<const void*>(joined.creation.data), joined.creation.length);
    // The participant carrying the cid this guest was given at acceptance is its own player.
    // NET_CID_NONE is excluded because it stands for no connection at all.
    const bool local = joined.cid == m_cid && joined.cid != NET_CID_NONE;
    custom->ApplyRemoteObject(creation, local, joined.targetId, static_cast<int>(joined.definitionKind));
    GameObject* object = nullptr;
    // Looks only through the mode's own list, where the new object is expected, and not through
    // the player registry that FindNetworkObject tries first. There is no early exit, so the last
    // object with this id wins.
    for (GameObject* candidate : mode->GetObjects())
        if (candidate && candidate->GetId() == joined.targetId)
            object = candidate;
    if (!object)
        return;
    // Without the matching serial, the state messages for this object would be dropped in
    // Dispatch.
    SetNetworkSerial(joined.targetId, joined.serial);
    NetworkPlayer* player = new NetworkPlayer(joined.cid);
    player->Link(object->GetActor());
    player->targetId = joined.targetId;
    if (local)
        SetLocalNetworkPlayer(player);
    if (announce)
        ShowConsoleLine(mode, object, TEXT_PLAYER_JOINED);
}

void NetworkGameClient::Dispatch(GameMode* mode, const NetBytes& message, bool& stop)
{
    // Each message is parsed in full before anything is changed, so one that cannot be read leaves
    // the match as it was. Only an accepted join sets stop.
    switch (message.data[0])
    {
    case NET_MSG_PLAYER_JOINED:
        HandleParticipant(mode, message, true);
        return;
    case NET_MSG_EXISTING_PLAYER:
        // Accepted between the join and the ready request only. Once this guest has answered as
        // ready, newcomers arrive as NET_MSG_PLAYER_JOINED instead.
        if (m_joinState == JOIN_JOINED)
            HandleParticipant(mode, message, false);
        return;
    case NET_MSG_COMPUTER_PARTICIPANT:
    {
        NetComputerParticipant participant;
        GameModeCustom* custom = dynamic_cast<GameModeCustom*>(mode);
        if (!ReadGameNetMessage(message.data, message.length, participant) || !custom)
            return;
        DataBuffer creation(static_cast<const void*>(participant.creation.data), participant.creation.length);
        custom->ApplyRemoteObject(creation, false, participant.targetId, static_cast<int>(participant.definitionKind));
        if (GameObject* object = FindNetworkObject(mode, participant.targetId))
        {
            // A computer participant has no connection, so it is registered without a cid and is
            // found by its target id alone.
            NetworkPlayer* player = new NetworkPlayer(NET_CID_NONE);
            player->Link(object->GetActor());
            player->targetId = participant.targetId;
        }
        return;
    }
    case NET_MSG_PLAYER_LEFT:
    {
        NetPlayerLeft left;
        if (!ReadGameNetMessage(message.data, message.length, left))
            return;
        NetworkPlayer* player = FindNetworkPlayerByTargetId(left.targetId);
        GameActor* record = player ? player->record : nullptr;
        GameObject* object = record ? record->GetObject() : nullptr;
        // Nothing has been touched up to here, so a departure for an unknown player, or one whose
        // object is already gone, has no effect.
        if (!object || !mode)
            return;
        // The line needs the object's name, so it is shown before the object is taken apart.
        ShowConsoleLine(mode, object, TEXT_PLAYER_LEFT);
        // The links between object and record are cut in both directions, and both leave the
        // mode's lists, before anything is deleted. Otherwise the mode or the surviving half would
        // keep a pointer to freed memory.
        object->SetActor(nullptr);
        record->SetObject(nullptr);
        if (mode->GetPlayerActor() == record)
            mode->SetPlayerActor(nullptr);
        mode->RemoveActor(record);
        mode->RemoveObject(object);
        if (GetLocalNetworkPlayer() == player)
            SetLocalNetworkPlayer(nullptr);
        delete object;
        delete record;
        delete player;
        return;
    }
    case NET_MSG_JOIN_ACCEPTED:
    {
        NetJoinAccepted accepted;
        // A repeated acceptance is ignored, so the seed, setup and cid of a running match cannot
        // change.
        if (m_joined || !ReadGameNetMessage(message.data, message.length, accepted))
            return;
        DataBuffer setup(static_cast<const void*>(accepted.setup.data), accepted.setup.length);
        // Read into a local copy first, so settings that fail to parse do not overwrite m_setup.
        GameSetupSettings received;
        if (!received.ReadBinary(setup))
            return;
        received.ClampPlayerCounts();
        m_setup = received;
        m_seed = accepted.seed;
        m_cid = static_cast<uint8_t>(m_setup.userCid);
        m_joinState = JOIN_JOINED;
        // Reception pauses because the packets behind this one may describe participants, and
        // HandleParticipant drops those unless a GameModeCustom exists to create them in.
        m_receiving = false;
        m_joined = true;
        stop = true;
        return;
    }
    case NET_MSG_JOIN_INVITE:
    {
        NetJoinInvite invite;
        if (m_joined || !ReadGameNetMessage(message.data, message.length, invite))
            return;
        // A second invitation after the join went out asks for nothing new.
        if (!GetLocalNetworkPlayer())
        {
            DeleteAllNetworkPlayers();
            if (m_joinState != JOIN_SENT)
                SendJoin();
        }
        m_joinState = JOIN_SENT;
        return;
    }
    case NET_MSG_OBJECT_STATE:
    {
        NetObjectState state;
        if (!ReadGameNetMessage(message.data, message.length, state))
            return;
        GameObject* object = FindNetworkObject(mode, state.targetId);
        // A state from an earlier life is dropped: if a respawn has set the serial to 4, a late
        // state still marked 3 must not move the new tank.
        if (!object || GetNetworkSerial(state.targetId) != state.serial)
            return;
        DataBuffer in(static_cast<const void*>(state.state.data), state.state.length);
        object->ReadFullState(in);
        return;
    }
    case NET_MSG_CONTROL_OPTIONS:
    {
        // Another participant changed its control options: its tank here takes them as on its own machine.
        NetHostControlOptions options;
        if (!ReadGameNetMessage(message.data, message.length, options))
            return;
        if (GameObject* object = FindNetworkObject(mode, options.targetId); object && mode)
            mode->SetObjectOptions(object, 0, options.options);
        return;
    }
    case NET_MSG_DAMAGE:
    {
        NetDamage damage;
        if (!ReadGameNetMessage(message.data, message.length, damage))
            return;
        NetworkPlayer* player = FindNetworkPlayerByTargetId(damage.targetId);
        GameObject* object = player && player->record ? player->record->GetObject() : FindNetworkObject(mode, damage.targetId);
        if (!object)
            return;
        // The hit fields must be read in exactly this order. The unnamed 16-bit read discards a
        // value, but skipping it would shift the flags that follow.
        DataBuffer hit(static_cast<const void*>(damage.hit.data), damage.hit.length);
        const int hitterId = hit.ReadInt16();
        const float amount = hit.ReadFloat();
        hit.ReadInt16();
        const uint32_t flags = hit.ReadUInt32();
        const float before = object->GetLife();
        // The damage that counted, used for the log alone: 50 points against a life of 30 log as
        // 30.
        const float real = amount < before ? amount : before;
        // The host's resulting life is taken as it is instead of subtracting the amount here, so
        // the guest's value cannot drift from the host's.
        object->SetLife(damage.life);
        // Only the low four bits are passed on: flags of 0x23 give mode 3.
        object->SetAttackerMode(static_cast<int>(flags & 15));
        DebugLog("\ndamage[%.2f] realDamage[%.2f] whoId[%d] hitterId[%d]", amount, real, damage.targetId, hitterId);
        return;
    }
    case NET_MSG_WEAPON_FIRED:
    {
        NetWeaponFired fired;
        if (!ReadGameNetMessage(message.data, message.length, fired))
            return;
        GameObject* shooter = FindNetworkObject(mode, fired.targetId);
        // The index comes from the sender and must be checked before use. WeaponIndexOf gives 255
        // for a weapon it cannot find, which a shorter list rejects here.
        if (!shooter || fired.weaponIndex >= shooter->GetWeapons().Length())
            return;
        ProjectileGun* gun = dynamic_cast<ProjectileGun*>(shooter->GetWeapons()[fired.weaponIndex]);
        if (gun && gun->IsReady())
            gun->FireAt(fired.position, fired.direction);
        return;
    }
    case NET_MSG_WEATHER:
    {
        NetWeather weather;
        // The weather is logged and has no effect on the match here.
        if (ReadGameNetMessage(message.data, message.length, weather))
            DebugLog("\nClient ParseWeather:%d with timer %f and density %f", weather.kind, weather.timer,
                     weather.density);
        return;
    }
    case NET_MSG_READY_REQUEST:
    {
        NetReadyRequest request;
        // Answered once per join: the state moves on to JOIN_READY, so a second request fails this
        // test.
        if (m_joinState != JOIN_JOINED || !ReadGameNetMessage(message.data, message.length, request))
            return;
        m_joinState = JOIN_READY;
        NetReady ready;
        SendToCid(0, Offer(Build(NET_MSG_READY, ready), NET_FROM_GUEST), true);
        return;
    }
    case NET_MSG_RESPAWN:
    {
        NetRespawn respawn;
        if (!ReadGameNetMessage(message.data, message.length, respawn) || !mode)
            return;
        GameObject* object = FindNetworkObject(mode, respawn.targetId);
        if (!object)
            return;
        mode->RespawnObject(object, 0.0f, &respawn.position, &respawn.orientation);
        // From here on, states sent for the previous life no longer match and are ignored.
        SetNetworkSerial(respawn.targetId, respawn.serial);
        return;
    }
    case NET_MSG_RESPAWN_STACK:
    {
        NetRespawnStack respawn;
        if (!ReadGameNetMessage(message.data, message.length, respawn) || !mode)
            return;
        GameObject* object = FindNetworkObject(mode, respawn.targetId);
        if (!object)
            return;
        if (TankObject* tank = object->AsTank())
        {
            StackCfg build;
            // Zero means the stack was read. With any other result the tank keeps the stack it
            // has, but the respawn below still takes place.
            if (build.FromBinary(respawn.stack.data, respawn.stack.length) == 0)
                tank->SetStack(&build);
        }
        // This message carries a position but no orientation, hence the null.
        mode->RespawnObject(object, 0.0f, &respawn.position, nullptr);
        SetNetworkSerial(respawn.targetId, respawn.serial);
        return;
    }
    case NET_MSG_STATE_CHANGED:
    {
        NetStateChanged changed;
        if (!ReadGameNetMessage(message.data, message.length, changed))
            return;
        GameObject* object = FindNetworkObject(mode, changed.targetId);
        if (!object)
            return;
        HitInfo hit;
        if (changed.hasRecord == 1)
        {
            DataBuffer in(static_cast<const void*>(changed.record.data), changed.record.length);
            hit.Read(in);
        }
        // The hit is passed only when the message says it has one; a null tells the object that
        // the change came without a hit record.
        object->SetStateFromHit(changed.state, changed.hasRecord == 1 ? &hit : nullptr);
        return;
    }
    case NET_MSG_TEAM_DATA:
    {
        NetTeamData team;
        // Once the match is over, late team data is ignored, so the scores stay as they stood at
        // the end.
        if (!mode || mode->GetMatchState() == MATCH_STATE_OVER ||
            !ReadGameNetMessage(message.data, message.length, team))
            return;
        for (int i = 0; i < team.count; ++i)
        {
            // An entry for no known participant is skipped whole: the next ones still line up.
            GameObject* object = FindNetworkObject(mode, team.EntryTarget(i));
            GameScore* score = object && object->GetActor() ? object->GetActor()->GetScore() : nullptr;
            if (!score)
                continue;
            DataBuffer in(static_cast<const void*>(team.EntryScore(i)), NET_SCORE_RECORD_BYTES);
            score->Read(in);
        }
        for (int t = 0; t < team.TeamCount(); ++t)
        {
            // Each block is a 16-bit team index, low byte first, followed by the score. Bytes 1
            // and 0 give index 1, which must equal the block's own place in the message.
            const uint8_t* block = team.teams.data + t * NET_TEAM_BLOCK_BYTES;
            const int index = block[0] | (block[1] << 8);
            KV_ASSERT_MSG(index == t, "Expression: a == team");
            if (GameTeamScore* score = TeamScoreOf(mode, t))
            {
                DataBuffer in(static_cast<const void*>(block + 2), NET_TEAM_SCORE_BYTES);
                score->Read(in);
            }
        }
        return;
    }
    case NET_MSG_MATCH_STATE:
    {
        NetMatchState state;
        if (!ReadGameNetMessage(message.data, message.length, state) || !mode)
            return;
        mode->SetMatchState(state.state);
        return;
    }
    case NET_MSG_CHAT:
    {
        NetHostChat chat;
        if (!ReadGameNetMessage(message.data, message.length, chat) || !mode)
            return;
        // A negative target id means a line without a speaker. An id that matches no object is
        // shown the same way.
        mode->ShowChatMessage(chat.text.c_str(), chat.targetId >= 0 ? FindNetworkObject(mode, chat.targetId) : nullptr,
                              chat.flag);
        return;
    }
    case NET_MSG_REPOSITION:
    {
        NetReposition reposition;
        if (!ReadGameNetMessage(message.data, message.length, reposition))
            return;
        // Sets the position directly. This is also how an answer to RequestReposition would take
        // effect.
        if (GameObject* object = FindNetworkObject(mode, reposition.targetId))
            object->SetPosition(reposition.position);
        return;
    }
    case NET_MSG_AMMO_SELECTED:
    {
        NetAmmoSelected ammo;
        if (!ReadGameNetMessage(message.data, message.length, ammo))
            return;
        GameObject* object = FindNetworkObject(mode, ammo.targetId);
        if (!object || ammo.weaponIndex >= object->GetWeapons().Length())
            return;
        ProjectileGun* gun = dynamic_cast<ProjectileGun*>(object->GetWeapons()[ammo.weaponIndex]);
        // Both indices come from the message, so the ammunition index is checked as well, and a
        // weapon that is not a projectile gun is passed over.
        if (gun && ammo.ammoIndex < gun->ammoTypes.Length())
            gun->SelectAmmoByIndex(ammo.ammoIndex, false);
        return;
    }
    case NET_MSG_PARTICIPANT_REMOVED:
    {
        NetParticipantRemoved removed;
        GameModeCustom* custom = dynamic_cast<GameModeCustom*>(mode);
        if (!ReadGameNetMessage(message.data, message.length, removed) || !custom)
            return;
        GameObject* object = FindNetworkObject(mode, removed.targetId);
        GameActor* actor = object ? object->GetActor() : nullptr;
        if (!actor)
            return;
        // The NetworkPlayer is found through the actor, so it is deleted first, while the actor
        // still exists. Unlike the departure of a player, the rest of the removal is left to the
        // mode.
        if (NetworkPlayer* player = FindNetworkPlayerByRecord(actor))
        {
            if (GetLocalNetworkPlayer() == player)
                SetLocalNetworkPlayer(nullptr);
            delete player;
        }
        custom->RemovePlayerActor(actor);
        return;
    }
    case NET_MSG_SERVER_TEXT:
    {
        NetServerText text;
        if (ReadGameNetMessage(message.data, message.length, text) && mode)
            mode->ShowChatMessage(text.text.c_str(), nullptr, -1);
        return;
    }
    default:
        // 7, 81, 83, 87, 97, 98, 100 and anything unknown: read by nobody here yet, or ignored by design.
        return;
    }
}

// Does nothing until HandleParticipant has set a local player, and again once that player's object
// is gone.
void NetworkGameClient::SendOwnState(GameMode* /*mode*/)
{
    NetworkPlayer* local = GetLocalNetworkPlayer();
    GameObject* object = local && local->record ? local->record->GetObject() : nullptr;
    if (!object)
        return;
    const int length = BuildObjectState(object);
    if (length <= 0)
        return;
    // A pending flag makes this one state go reliably; the others may be lost, as a newer one
    // follows. The flag is cleared only after a state was built, so a failed build leaves it for
    // the next call.
    const bool reliable = object->HasPendingFlag();
    if (reliable)
        object->ClearPendingFlag();
    SendToCid(0, Offer(length, NET_FROM_GUEST), reliable);
}

void NetworkGameClient::SendControlOptions(uint32_t options)
{
    NetControlOptions message{options};
    SendToCid(0, Offer(Build(NET_MSG_CONTROL_OPTIONS, message), NET_FROM_GUEST), true);
}

void NetworkGameClient::SendPlayerStack(StackCfg* stack)
{
    if (!stack)
        return;
    uint8_t bytes[4096];
    const int length = stack->ToBinary(bytes, sizeof(bytes));
    if (length <= 0)
        return;
    // The message borrows the local array, which is enough because Build writes it into the send
    // buffer before this method returns.
    NetPlayerStack message{{bytes, length}};
    SendToCid(0, Offer(Build(NET_MSG_PLAYER_STACK, message), NET_FROM_GUEST), true);
}

void NetworkGameClient::OnAmmoSelected(GameObject* object, Weapon* weapon, int ammo, bool /*toAll*/)
{
    if (!object || !weapon)
        return;
    // A weapon that is not in the object's list is sent as 255.
    NetAmmoSelected message{object->GetId(), static_cast<uint8_t>(WeaponIndexOf(object, weapon)),
                            static_cast<uint8_t>(ammo)};
    SendToCid(0, Offer(Build(NET_MSG_AMMO_SELECTED, message), NET_FROM_GUEST), true);
}

void NetworkGameClient::OnStackCardApplied(GameObject* object, int cardIndex, int flag)
{
    if (!object)
        return;
    // A negative card index becomes 255, so -1 is sent as 255 and 3 as 3. Any nonzero flag is sent
    // as 1.
    NetCardApplied message{object->GetId(), static_cast<uint8_t>(cardIndex < 0 ? 255 : cardIndex),
                           static_cast<uint8_t>(flag ? 1 : 0)};
    SendToCid(0, Offer(Build(NET_MSG_CARD_APPLIED, message), NET_FROM_GUEST), true);
}

// Reports a shot fired on this machine. The receiver finds the weapon by its place in the
// shooter's list, so both sides need the same weapon order.
void NetworkGameClient::OnNewMissile(GameObject* shooter, Weapon* weapon, const Vector3& position,
                                     const Vector3& direction, uint8_t shotsLeft)
{
    if (!shooter)
        return;
    NetWeaponFired message{shooter->GetId(), position, direction, shotsLeft,
                           static_cast<uint8_t>(WeaponIndexOf(shooter, weapon))};
    if (GetNetworkRunSettings().trace)
        DebugLog("\nClient: fired weapon %d from %.1f %.1f %.1f toward %.2f %.2f %.2f, %d left in the clip",
                 message.weaponIndex, double(position.x), double(position.y), double(position.z),
                 double(direction.x), double(direction.y), double(direction.z), shotsLeft);
    SendToCid(0, Offer(Build(NET_MSG_WEAPON_FIRED, message), NET_FROM_GUEST), true);
}

void NetworkGameClient::SendChatMessage(const char16_t* text, GameObject* sender, int team)
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
    // Only the player's own lines go to the host.
    if (!sender || !player || player->GetObject() != sender)
        return;
    NetGuestChat message;
    message.targetId = sender->GetId();
    message.text = text ? text : u"";
    // The team is narrowed to a byte, so -1 travels as 255.
    message.flag = static_cast<uint8_t>(team);
    SendToCid(0, Offer(Build(NET_MSG_CHAT, message), NET_FROM_GUEST), true);
}

// Only asks: the object does not move here until the host sends a NET_MSG_REPOSITION.
void NetworkGameClient::RequestReposition(GameObject* object)
{
    if (!object)
        return;
    NetTargetOnly message{object->GetId()};
    SendToCid(0, Offer(Build(NET_MSG_REPOSITION_REQUEST, message), NET_FROM_GUEST), true);
}

void NetworkGameClient::RequestSync(uint16_t value)
{
    NetSyncRequest message{value};
    // Sent reliably, like the other requests, because nothing here repeats one that got lost.
    SendToCid(0, Offer(Build(NET_MSG_SYNC_REQUEST, message), NET_FROM_GUEST), true);
}
