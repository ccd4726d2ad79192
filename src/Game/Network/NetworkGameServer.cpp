/*
 * Runs the host's side of a network match: it takes guests in, applies what they send to the
 * host's world and tells them what happens there. Transport callbacks only queue connection
 * events; phase 0 of Update polls the transmitter, drains that queue and then passes packets
 * through HandlePacket to Dispatch, while other phases send object state. The On... methods carry
 * match events outward as messages. Messages are written into one shared send buffer, wrapped by
 * Offer and then sent to one cid or broadcast, so a message has to be sent before the next one is
 * built. A guest's cid is its connection slot plus one, and cid 0 is the host itself.
 */
#include "Game/Network/NetworkGameServer.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkPlayer.h"
#include "Game/Network/PlayerStats.h"
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/GameObjects/Weapon/IgnoreTargetTest.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/NetworkRunSettings.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>

namespace
{
// The host's own reading of a match message it received; false drops it.
template <class Message> bool ReadFromGuest(const NetBytes& bytes, Message& message)
{
    return ReadGameNetMessage(bytes.data, bytes.length, message);
}

// Null for a null mode as well as for a mode of another type, so a non-null result also proves
// that the mode exists.
GameModeCustom* AsCustomMode(GameMode* mode) { return dynamic_cast<GameModeCustom*>(mode); }

// What the first 100 m of a guest's shot meet in the host's world as it leaves, the shooter aside: the first
// body struck and, for every other tank of the match, how far the path passes from its body's origin.
void TraceShotPath(GameMode* mode, GameObject* shooter, const Vector3& from, const Vector3& velocity, int number)
{
    // A null mode gives a null world, so the early return below also covers the later walk over
    // mode->GetObjects().
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    const float speed = velocity.Length();
    // Written as a negated comparison so that a NaN speed is turned away along with zero, before
    // the division by it.
    if (!world || !(speed > 0.0f))
        return;
    const Vector3 direction = velocity * (1.0f / speed);
    PhysicsCollisionInfo info;
    IgnoreTargetTest ignoreShooter(shooter);
    world->RayTestAccept(from, from + direction * 100.0f, info, kCollisionEverything, kRayCollisionGroup,
                         &ignoreShooter);
    // Three outcomes are told apart: a body that belongs to an object, a body without one (logged
    // with id -1), and no hit at all, where the distance is logged as 0.
    GameObject* first = info.bodyB ? info.bodyB->AsGameObject() : nullptr;
    DebugLog("\nShot %d's path meets %s %d at %.1f m", number, first ? "object" : info.bodyB ? "a body of no object" : "nothing",
             first ? first->GetId() : -1, info.bodyB ? double(Vector3::Distance(from, info.pointB)) : 0.0);
    for (GameObject* object : mode->GetObjects())
    {
        if (!object || object == shooter || !object->AsTank() || !object->GetPhysicsBody())
            continue;
        PhysicsBodyState body;
        object->GetPhysicsBody()->GetState(body);
        const Vector3 offset = body.position - from;
        // The offset projected on the unit direction gives the distance along the path to the
        // point nearest the body. From the origin along +z, a body at (2, 0, 30) gives along = 30,
        // nearest = (0, 0, 30) and a miss of 2 m. The value is not clamped, so a tank behind the
        // muzzle shows a negative distance and one beyond 100 m is still listed.
        const float along = Vector3::Dot(offset, direction);
        const Vector3 nearest = from + direction * along;
        // Its top over the body's origin, from a ray straight down onto it.
        PhysicsCollisionInfo top;
        world->RayTestAccept(body.position + Vector3(0.0f, 6.0f, 0.0f), body.position, top, kCollisionEverything,
                             kRayCollisionGroup, &ignoreShooter);
        // Something else lying between the tank and the start of the ray, 6 m up, is struck first;
        // the top then counts as not found and the log shows 6.0, the height the ray started from.
        const bool onTank = top.bodyB && top.bodyB->AsGameObject() == object;
        DebugLog("\nShot %d's path passes object %d's body at %.2f m (%.2f m over its origin), %.1f m on; its top "
                 "is %s %.2f m over its origin",
                 number, object->GetId(), double(Vector3::Distance(nearest, body.position)),
                 double(nearest.y - body.position.y), double(along), onTank ? "at" : "not found below",
                 onTank ? double(top.pointB.y - body.position.y) : 6.0);
    }
}
} // namespace

// The user pointer is the server that StartLan registered. The event is only queued here, and
// ReceivePass acts on it later with the current game mode at hand.
void NetworkGameServer::OnConnected(void* user, int slot)
{
    static_cast<NetworkGameServer*>(user)->m_events.push_back({CONNECTION_CONNECTED, static_cast<uint8_t>(slot)});
}

// The reason goes to the statistics alone, because the queued event holds just the kind and the
// slot. Slot + 1 is the guest's cid.
void NetworkGameServer::OnDisconnected(void* user, int slot, int reason)
{
    NetworkGameServer* server = static_cast<NetworkGameServer*>(user);
    // The statistics learn of the departure before the receive pass deletes the participant.
    PlayerStats::ReportDisconnect(slot + 1, reason);
    server->m_events.push_back({CONNECTION_DISCONNECTED, static_cast<uint8_t>(slot)});
}

// Clears what a former session left behind, so no queued event, sending credit or log mark carries
// over into the next one.
void NetworkGameServer::ResetState()
{
    m_events.clear();
    m_stateAccumulator = 0.0f;
    m_stateIndex = 0;
    m_opened = false;
    for (bool& logged : m_attackLogged)
        logged = false;
}

// Old transport and state go first, then the process is marked as host and gets its own player
// before the transmitter is set up. The result of StartPeer is returned as it is, and the
// remaining setup runs whatever it says, so the caller has to look at it.
int NetworkGameServer::StartLan(int maxIncoming, int /*unused*/, int port)
{
    StopNetTransport();
    ResetState();
    SetNetworkHostProcess(true);
    // Cid 0 is the host's own player. Guests start at 1, because their cid is slot + 1.
    NetworkPlayer* self = new NetworkPlayer(0);
    SetLocalNetworkPlayer(self);
    DebugLog("\nNET SERVER WIFI INIT WITH PORT %d", 0);
    NetTransmitter* transmitter = CreateMatchTransmitter();
    transmitter->SetMaximumConnections(maxIncoming < NetTransmitter::MAX_CONNECTIONS ? maxIncoming
                                                                                      : NetTransmitter::MAX_CONNECTIONS);
    transmitter->SetPort(port);
    const int started = transmitter->StartPeer();
    transmitter->SetCallbacks(this, OnConnected, OnDisconnected, nullptr);
    // No guest is let in at this point. Update reports the host as loaded once the current mode
    // has this server as its listener.
    transmitter->SetAccepting(false);
    transmitter->SetMaximumIncomingConnections(0);
    return started;
}

void NetworkGameServer::Update(int phase)
{
    // Without a transmitter there is no session, and both passes below rely on one.
    if (!GetNetTransmitter())
        return;
    GameMode* mode = GetCurrentGameMode();
    // The match runs: it has loaded, so guests may come now.
    if (!m_opened && mode && mode->GetGameListener() == this)
        NetworkGameHandler::GetInstance().OnHostLoaded(mode);
    if (phase == 0)
        ReceivePass(mode);
    else
    {
        SendObjectState(mode);
        // Static, so the trace timer keeps its value across matches and ResetState does not touch
        // it.
        static float sinceTrace = 0.0f;
        TraceParticipantPositions("Server", sinceTrace);
    }
}

// Connection events are handled before packets, so a departed guest's player is gone and a new
// connection has its invitation before the packets of this pass are read.
void NetworkGameServer::ReceivePass(GameMode* mode)
{
    NetTransmitter* transmitter = GetNetTransmitter();
    transmitter->Update();
    while (!m_events.empty())
    {
        // The event is copied and popped before it is handled, so an event queued in the meantime
        // simply joins the end and is taken by the same loop.
        const ConnectionEvent event = m_events.front();
        m_events.pop_front();
        HandleConnectionEvent(mode, event);
    }
    int slot = -1;
    int length = 0;
    while (uint8_t* data = transmitter->PopPacket(&slot, &length))
        HandlePacket(mode, static_cast<uint8_t>(slot + 1), data, length);
    // Refreshed after the events and packets, so the room block shows the joins and departures of
    // this pass.
    NetworkGameHandler::GetInstance().GetRoomBlock()[ROOM_BLOCK_PLAYER_COUNT] =
        static_cast<uint8_t>(GetNetworkPlayerCount());
}

void NetworkGameServer::HandlePacket(GameMode* mode, uint8_t cid, const uint8_t* data, int length)
{
    const NetBytes message = UnpackNetFrame(data, length);
    // Dispatch reads the first byte without a check of its own, so a frame that unpacks to nothing
    // must stop here.
    if (message.data && message.length > 0)
        Dispatch(mode, cid, message);
}

void NetworkGameServer::HandleConnectionEvent(GameMode* mode, const ConnectionEvent& event)
{
    // Slot 254 maps to NET_CID_NONE; other slots move up by one, so slot 0 becomes cid 1 and cid 0
    // stays the host's.
    const uint8_t cid = event.slot == 254 ? NET_CID_NONE : static_cast<uint8_t>(event.slot + 1);
    NetworkPlayer* player = FindNetworkPlayerByCid(cid);
    if (event.kind == CONNECTION_CONNECTED)
    {
        // A repeated connect event for a guest that has already joined changes nothing.
        if (player)
            return;
        // The slot may be taken by somebody new, so its one log line for misdirected messages
        // becomes available again.
        m_attackLogged[cid & 7] = false;
        NetJoinInvite invite;
        invite.cloudSeed = static_cast<uint32_t>(m_setup.cloudSeed);
        // The invitation creates no player. That waits for the guest's NET_MSG_PLAYER_JOINED,
        // which HandleJoin takes.
        const int n = Build(NET_MSG_JOIN_INVITE, invite);
        SendToCid(cid, Offer(n, NET_FROM_HOST), true);
        return;
    }
    // A connection whose join never completed leaves nothing to remove.
    if (!player)
        return;
    GameActor* record = player->record;
    GameObject* object = record ? record->GetObject() : nullptr;
    const int targetId = player->targetId;
    GameModeCustom* custom = AsCustomMode(mode);
    // The tank is disabled before a substitute is made, so the old one is already out of play when
    // the computer's takes over.
    if (mode && object)
        mode->DisableObject(object);
    // A substitute takes the tank over while the match goes on, when the room asks for it.
    GameActor* substitute = nullptr;
    // A non-null custom implies a non-null mode, which is why mode is used here without a test of
    // its own.
    if (custom && record && mode->GetMatchState() != MATCH_STATE_OVER && mode->GetSetupSettings().replaceWithAI)
        substitute = custom->ReplacePlayerWithAI(record);
    DebugLog("\nServer: cid[%d] left: %s", cid, substitute ? "the computer takes its tank" : "its tank is removed");
    // Object and record are unlinked in both directions before either is deleted, so neither is
    // left pointing at a freed partner.
    if (object)
        object->SetActor(nullptr);
    if (record)
    {
        record->SetObject(nullptr);
        if (mode)
        {
            // The mode has to let go of the record, as its player actor and in its actor list,
            // before the delete below; later walks over GetActors() would otherwise reach freed
            // memory.
            if (mode->GetPlayerActor() == record)
                mode->SetPlayerActor(nullptr);
            mode->RemoveActor(record);
        }
    }
    if (mode && object)
        mode->RemoveObject(object);
    // Flag 0 marks a closed connection, while OnObjectDisconnected sends 1. The departed cid is
    // left out of the broadcast.
    SendPlayerLeft(targetId, 0, cid);
    // The server does the deleting of the record, the tank and the player, which works only
    // because the mode has given up the first two above.
    delete record;
    delete object;
    delete player;
}

// Gives the sender's own tank if the message names it, otherwise null. This is how handlers of
// messages that carry a target id keep a guest from acting for another tank.
GameObject* NetworkGameServer::SendersOwnObject(NetworkPlayer* sender, int targetId, uint8_t messageId)
{
    GameObject* own = sender && sender->record ? sender->record->GetObject() : nullptr;
    if (own && own->GetId() == targetId)
        return own;
    // A sender without a player shares entry 0. The mask folds cids into eight entries, so cids 3
    // and 11 would share entry 3, and one line is logged per entry until a new connection clears
    // it.
    const int cid = sender ? sender->cid : 0;
    if (!m_attackLogged[cid & 7])
    {
        m_attackLogged[cid & 7] = true;
        DebugLog("\nServer: cid[%d] sent message %d for object %d that is not its own: dropped (possible attack)",
                 cid, messageId, targetId);
    }
    return nullptr;
}

// The sender is known by its connection, not by anything in the message. Until its join has gone
// through, sender and senderObject are null, and the handlers below have to cope with that.
void NetworkGameServer::Dispatch(GameMode* mode, uint8_t cid, const NetBytes& message)
{
    NetworkPlayer* sender = FindNetworkPlayerByCid(cid);
    GameObject* senderObject = sender && sender->record ? sender->record->GetObject() : nullptr;
    switch (message.data[0])
    {
    case NET_MSG_PLAYER_JOINED:
        HandleJoin(mode, cid, message);
        return;
    case NET_MSG_OBJECT_STATE:
    {
        NetObjectState state;
        // The serial ties a state to one life of the tank. If the tank respawns and its serial
        // goes from 4 to 5, a late state stamped 4 is dropped instead of pulling the new tank back
        // to the old one's place.
        if (!ReadFromGuest(message, state) || !senderObject || state.serial != GetNetworkSerial(senderObject->GetId()))
            return;
        DataBuffer in(static_cast<const void*>(state.state.data), state.state.length);
        senderObject->ReadFullState(in);
        return;
    }
    case NET_MSG_CONTROL_OPTIONS:
    {
        NetControlOptions options;
        if (!ReadFromGuest(message, options) || !senderObject)
            return;
        // The guest's tank itself takes the options (its actor and definition too): bit 0 holds its turret in
        // world space here as on the guest.
        if (mode)
            mode->SetObjectOptions(senderObject, 0, options.options);
        else if (sender->record)
            sender->record->SetOptions(options.options);
        DebugLog("\nServer Prase Tank Control Change");
        // The guest's message is matched to its tank by the connection, so the tank's id is added
        // for the other guests. The sender already has the options and is left out.
        NetHostControlOptions forward{senderObject->GetId(), options.options};
        Broadcast(Offer(Build(NET_MSG_CONTROL_OPTIONS, forward), NET_FROM_HOST), true, cid);
        return;
    }
    // A kill or a state change reported by a guest alters nothing in the host's match: the id is
    // compared with the sender's tank and a mismatch is logged.
    case NET_MSG_KILL:
    {
        NetKill kill;
        if (ReadFromGuest(message, kill) && (!senderObject || senderObject->GetId() != kill.targetId))
            DebugLog("\nServer ParseKill: Error: The client need ID synchronization");
        return;
    }
    case NET_MSG_STATE_CHANGED:
    {
        NetGuestStateChanged changed;
        if (ReadFromGuest(message, changed) && (!senderObject || senderObject->GetId() != changed.targetId))
            DebugLog("\nServer ParseNewState: Error: The client need ID synchronization");
        return;
    }
    // The shot is fired again with the host's own gun, and the other guests hear of it only if
    // that succeeds. The host's readiness check therefore decides, not the guest's report.
    case NET_MSG_WEAPON_FIRED:
    {
        NetWeaponFired fired;
        if (!ReadFromGuest(message, fired))
            return;
        GameObject* shooter = SendersOwnObject(sender, fired.targetId, NET_MSG_WEAPON_FIRED);
        if (!shooter)
            return;
        // Taken before the weapon is checked, so a shot that is refused below still moves this
        // time on.
        sender->lastShotTime = GetTimeSeconds();
        const Array<Weapon*>& weapons = shooter->GetWeapons();
        // The index comes from the guest and has to be within the list before it is used; an empty
        // weapon place also ends the shot.
        if (fired.weaponIndex >= weapons.Length() || !weapons[fired.weaponIndex])
            return;
        Weapon* weapon = weapons[fired.weaponIndex];
        // A weapon that cannot fire yet fires nothing and nothing is forwarded.
        ProjectileGun* gun = dynamic_cast<ProjectileGun*>(weapon);
        const bool trace = GetNetworkRunSettings().trace;
        // A weapon that is not a ProjectileGun leaves gun null and is refused like one that is
        // still reloading. The trace then prints zeros.
        if (!gun || !gun->IsReady())
        {
            if (trace)
                DebugLog("\nServer: cid[%d] shot of weapon %d refused: not ready (reload %.2f of %.2f s, %d in "
                         "the clip)", cid, fired.weaponIndex, gun ? double(gun->reloadTimer) : 0.0,
                         gun && gun->GetConfig() ? double(gun->GetConfig()->reloadTime) : 0.0,
                         gun ? gun->shotsInClip : 0);
            return;
        }
        // Counted before firing, so that a longer list afterwards shows that this shot added a
        // projectile.
        const int liveBefore = GetLiveProjectiles().Length();
        if (!gun->FireAt(fired.position, fired.direction))
            return;
        if (trace)
        {
            // The shot just made is followed: what it strikes and the damage the match gives it are logged.
            static int shotNumber = 0;
            const Array<Projectile*>& live = GetLiveProjectiles();
            const int number = ++shotNumber;
            // The newest projectile is taken to be the last in the list. If the list did not grow,
            // no projectile gets the number, so an older one is not marked by mistake.
            if (live.Length() > liveBefore)
                live[live.Length() - 1]->traceNumber = number;
            DebugLog("\nServer: cid[%d] fired weapon %d from %.1f %.1f %.1f toward %.2f %.2f %.2f as shot %d", cid,
                     fired.weaponIndex, double(fired.position.x), double(fired.position.y), double(fired.position.z),
                     double(fired.direction.x), double(fired.direction.y), double(fired.direction.z), number);
            TraceShotPath(mode, shooter, fired.position, fired.direction, number);
        }
        Broadcast(Offer(Build(NET_MSG_WEAPON_FIRED, fired), NET_FROM_HOST), true, cid);
        return;
    }
    case NET_MSG_READY:
    {
        NetReady ready;
        if (!ReadFromGuest(message, ready) || !sender || !sender->record)
            return;
        // From here on SendObjectState includes this guest; it skips players whose record is not
        // ready.
        sender->record->SetReady(true);
        DebugLog("\nServer: ParseClientReady: cid[%d] targetId[%d]", cid, sender->targetId);
        return;
    }
    case NET_MSG_CHAT:
    {
        NetGuestChat chat;
        if (!ReadFromGuest(message, chat))
            return;
        DebugLog("\nPARSING CHAT MESSAGE!\n");
        GameObject* speaker = SendersOwnObject(sender, chat.targetId, NET_MSG_CHAT);
        if (!speaker)
            return;
        // The host shows the text itself, then passes it to the other guests. The sender is
        // excepted in ForwardChat.
        if (mode)
            mode->ShowChatMessage(chat.text.c_str(), speaker, chat.flag);
        ForwardChat(chat.text.c_str(), speaker, chat.flag, cid);
        return;
    }
    case NET_MSG_REPOSITION_REQUEST:
    {
        NetTargetOnly request;
        if (!ReadFromGuest(message, request))
            return;
        DebugLog("\nPARSING REQUEST REPOSITION!\n");
        GameObject* object = SendersOwnObject(sender, request.targetId, NET_MSG_REPOSITION_REQUEST);
        if (object && mode)
            mode->RequestReposition(object);
        return;
    }
    case NET_MSG_SYNC_REQUEST:
    {
        NetSyncRequest request;
        if (!ReadFromGuest(message, request) || !senderObject)
            return;
        // The asker's value comes back unchanged beside the tank's position as the host has it. No
        // cid is excepted, so the asker receives the answer as well.
        NetSyncAnswer answer{senderObject->GetId(), request.value, senderObject->GetPosition()};
        Broadcast(Offer(Build(NET_MSG_SYNC_ANSWER, answer), NET_FROM_HOST), true);
        return;
    }
    case NET_MSG_CARD_APPLIED:
    {
        NetCardApplied card;
        if (!ReadFromGuest(message, card))
            return;
        // Builds have no card operations in a match yet: the message is checked and goes no further.
        SendersOwnObject(sender, card.targetId, NET_MSG_CARD_APPLIED);
        return;
    }
    case NET_MSG_AMMO_SELECTED:
    {
        NetAmmoSelected ammo;
        if (!ReadFromGuest(message, ammo))
            return;
        GameObject* object = SendersOwnObject(sender, ammo.targetId, NET_MSG_AMMO_SELECTED);
        // Both indices come from the guest: the weapon index is checked here, the ammunition index
        // against the gun's own list below. Nothing is selected or forwarded unless both fit.
        if (!object || ammo.weaponIndex >= object->GetWeapons().Length())
            return;
        ProjectileGun* gun = dynamic_cast<ProjectileGun*>(object->GetWeapons()[ammo.weaponIndex]);
        if (!gun || ammo.ammoIndex >= gun->ammoTypes.Length())
            return;
        gun->SelectAmmoByIndex(ammo.ammoIndex, false);
        Broadcast(Offer(Build(NET_MSG_AMMO_SELECTED, ammo), NET_FROM_HOST), true, cid);
        return;
    }
    case NET_MSG_PLAYER_STACK:
    {
        NetPlayerStack stack;
        if (!ReadFromGuest(message, stack))
            return;
        // The build always goes to the sender's own tank: the message names no other.
        TankObject* tank = senderObject ? senderObject->AsTank() : nullptr;
        StackCfg build;
        // FromBinary returns 0 on success; a stack that cannot be read leaves the tank as it was.
        if (tank && build.FromBinary(stack.stack.data, stack.stack.length) == 0)
            tank->SetStack(&build);
        return;
    }
    default:
        return;
    }
}

// Builds the guest's tank, gives it a player, settles who the user is, sends the guest the match
// as it stands and only then announces it to the others. A second join on the same cid is ignored,
// since the player already exists.
void NetworkGameServer::HandleJoin(GameMode* mode, uint8_t cid, const NetBytes& message)
{
    NetJoin join;
    if (!ReadFromGuest(message, join) || FindNetworkPlayerByCid(cid))
        return;
    // Any token is taken: the room server that handed it out is not asked.
    DebugLog("\nServer: cid[%d] joins with start token %u", cid, join.startToken);
    GameModeCustom* custom = AsCustomMode(mode);
    if (!custom)
        return;
    // Everything behind the marker is the join record the game mode builds the guest's tank from.
    DataBuffer record(static_cast<const void*>(message.data + 5), message.length - 5);
    // The record starts at byte 5, behind the id byte and the 32-bit marker, so a message of 60
    // bytes leaves 55 for the tank.
    GameActor* actor = custom->CreateClientTank(record);
    if (!actor || !actor->GetObject())
        return;
    NetworkPlayer* player = new NetworkPlayer(cid);
    // Not ready until the guest sends NET_MSG_READY, which keeps object states away from it while
    // it is still loading.
    actor->SetReady(false);
    player->Link(actor);
    // The new serial makes states meant for an earlier tank with this id stop matching. It is one
    // byte, so 255 is followed by 0.
    SetNetworkSerial(player->targetId, static_cast<uint8_t>(GetNetworkSerial(player->targetId) + 1));
    const int32_t userId = static_cast<int32_t>(actor->GetUid());
    // A uid of 0 names no user, so there is no substitute to take back and no statistics entry to
    // find or create.
    if (userId != 0)
    {
        if (custom->GetMatchState() != MATCH_STATE_OVER)
            custom->RestorePlayerFromAI(actor);
        // A user who has statistics from before gets them attached again; a new entry is made only
        // when the reconnect fails.
        if (!PlayerStats::ReconnectUser(userId, actor, cid))
            PlayerStats::Create(cid, actor);
    }
    AcceptPlayer(mode, player);
    // With toCid at -1 this is a broadcast, and the guest itself is excepted because AcceptPlayer
    // has already sent it its own tank.
    SendPlayerMessage(NET_MSG_PLAYER_JOINED, actor, cid, cid, -1);
}

// A toCid of 0 or more picks a single receiver and exceptCid is then unused; a negative toCid
// broadcasts to everyone but exceptCid.
void NetworkGameServer::SendPlayerMessage(uint8_t id, GameActor* record, uint8_t cid, int exceptCid, int toCid)
{
    GameObject* object = record ? record->GetObject() : nullptr;
    uint8_t* buffer = GetNetSendBuffer();
    DataBuffer out(buffer, NET_SEND_BUFFER_BYTES);
    out.WriteUInt8(id);
    out.WriteUInt32(NET_MARKER_PLAYER);
    // Both branches write the same leading fields, so the layout up to the creation data is fixed.
    // Without an object the message ends there, after 1 + 4 + 1 + 1 + 4 + 4 = 15 bytes.
    if (!object)
    {
        // A record without an object: cid 0, serial, target and kind all zero, no creation data.
        out.WriteUInt8(0);
        out.WriteUInt8(0);
        out.WriteUInt32(0);
        out.WriteUInt32(0);
    }
    else
    {
        out.WriteUInt8(cid);
        out.WriteUInt8(GetNetworkSerial(object->GetId()));
        out.WriteUInt32(static_cast<uint32_t>(object->GetId()));
        out.WriteUInt32(DefinitionKindOf(object));
        // The two parts go out in this order, 1 and then 0, as they do in OnClientObject; a change
        // to one place has to be made in the other.
        object->WriteUpdate(out, 1);
        object->WriteUpdate(out, 0);
    }
    // A message that did not fit the buffer is dropped whole, not sent cut short.
    if (out.Failed())
        return;
    const NetBytes bytes = Offer(out.GetPos(), NET_FROM_HOST);
    if (toCid >= 0)
        SendToCid(static_cast<uint8_t>(toCid), bytes, true);
    else
        Broadcast(bytes, true, exceptCid);
}

// Needs a mode and a player already linked to its actor, which HandleJoin provides. The steps go
// out reliably and in the numbered order, ending with the request to report ready.
void NetworkGameServer::AcceptPlayer(GameMode* mode, NetworkPlayer* player)
{
    // 1. The match seed and setup, made the receiver's.
    GameSetupSettings setup = mode->GetSetupSettings();
    // setup is a copy, so writing the receiver's cid and target into it leaves the mode's own
    // settings alone.
    setup.userCid = player->cid;
    setup.targetID = player->targetId;
    uint8_t* buffer = GetNetSendBuffer();
    DataBuffer out(buffer, NET_SEND_BUFFER_BYTES);
    out.WriteUInt8(NET_MSG_JOIN_ACCEPTED);
    out.WriteUInt32(NET_MARKER_JOIN_ACCEPTED);
    out.WriteUInt32(mode->GetSeed());
    setup.WriteBinary(out);
    KV_ASSERT_MSG(out.GetPos() < 1024, "Expression: db.GetPosition() < 1024");
    if (!out.Failed())
        SendToCid(player->cid, Offer(out.GetPos(), NET_FROM_HOST), true);

    // 2, 3. The player's own object, then every other participant with an object.
    SendPlayerMessage(NET_MSG_EXISTING_PLAYER, player->record, player->cid, -1, player->cid);
    for (GameActor* actor : mode->GetActors())
    {
        if (!actor || actor == player->record || !actor->GetObject() || !actor->GetObject()->GetDefinition())
            continue;
        NetworkPlayer* owner = FindNetworkPlayerByRecord(actor);
        // An actor without a network player is either the host's own, sent as cid 0, or run by the
        // computer, sent as NET_CID_NONE.
        const uint8_t ownerCid = owner ? owner->cid : (actor == mode->GetPlayerActor() ? 0 : NET_CID_NONE);
        SendPlayerMessage(NET_MSG_EXISTING_PLAYER, actor, ownerCid, -1, player->cid);
    }
    // 4 to 6. Scores, match state, the ready request.
    SendTeamData(0, 1, player, false);
    SendMatchState(mode->GetMatchState(), mode->GetCountdownTimer(), player);
    NetReadyRequest request{player->cid};
    SendToCid(player->cid, Offer(Build(NET_MSG_READY_REQUEST, request), NET_FROM_HOST), true);
}

// Spreads object states over the frames. The accumulator holds the number of sends that are due,
// and m_stateIndex remembers where the round over the actors stopped, so the tanks take turns.
void NetworkGameServer::SendObjectState(GameMode* mode)
{
    // With fewer than two players there is no guest to send to. The credit is cleared so that it
    // does not pile up and burst out when one joins.
    if (!mode || GetNetworkPlayerCount() < 2)
    {
        m_stateAccumulator = 0.0f;
        return;
    }
    const Array<GameActor*>& records = mode->GetActors();
    int pending = 0;
    for (GameActor* record : records)
        if (record && record->GetObject() && record->GetObject()->NeedsFullState())
            ++pending;
    // The credit grows with the number of waiting tanks and the frame's length, so a tank gets
    // about one send per STATE_PERIOD whatever the frame rate.
    m_stateAccumulator += static_cast<float>(pending) * FrameTime / STATE_PERIOD;
    const int count = records.Length();
    // With 4 waiting tanks and a frame a quarter of STATE_PERIOD long, a frame adds 1.0. The first
    // frame sends nothing, as 1.0 is not above 1.0001; the second reaches 2.0, sends one state and
    // keeps 1.0.
    while (m_stateAccumulator > 1.0f + 1e-4f && count > 0)
    {
        GameObject* object = nullptr;
        // One full turn at most, starting behind the tank served last: after index 2 of 5 the
        // order is 3, 4, 0, 1, 2.
        for (int visited = 0; visited < count && !object; ++visited)
        {
            // The remainder also brings the index back into range when actors have left since the
            // last call.
            m_stateIndex = static_cast<uint8_t>((m_stateIndex + 1) % count);
            GameActor* record = records[m_stateIndex];
            if (record && record->GetObject() && record->GetObject()->NeedsFullState())
                object = record->GetObject();
        }
        if (!object)
            break;
        // Paid before the state is built, so a tank whose state cannot be built uses up its turn
        // and the loop still comes to an end.
        m_stateAccumulator -= 1.0f;
        const int length = BuildObjectState(object);
        if (length <= 0)
            continue;
        const NetBytes bytes = Offer(length, NET_FROM_HOST);
        NetworkPlayer* owner = FindNetworkPlayerByRecord(object->GetActor());
        // The owner normally gets no state of its own tank, since it reports that state itself. A
        // pending flag lets one through; the answer is kept here because the flag is cleared
        // before the loop reads it.
        const bool ownerWants = owner && object->HasPendingFlag();
        if (ownerWants)
            object->ClearPendingFlag();
        for (int i = 0; i < GetNetworkPlayerCount(); ++i)
        {
            NetworkPlayer* player = GetNetworkPlayer(i);
            if (player->cid == NET_CID_NONE || player->cid == 0)
                continue;
            // A player without a record passes this test; one whose record is not ready is
            // skipped.
            if (player->record && !player->record->IsReady())
                continue;
            if (player == owner && !ownerWants)
                continue;
            // Sent unreliably, because a lost state is made good by the tank's next turn.
            SendToCid(player->cid, bytes, false);
        }
    }
}

void NetworkGameServer::SendPlayerLeft(int targetId, uint8_t flag, int exceptCid)
{
    NetPlayerLeft left{flag, targetId};
    Broadcast(Offer(Build(NET_MSG_PLAYER_LEFT, left), NET_FROM_HOST), true, exceptCid);
}

void NetworkGameServer::SendMatchState(int state, float value, NetworkPlayer* player)
{
    NetMatchState message{static_cast<uint8_t>(state), value};
    const NetBytes bytes = Offer(Build(NET_MSG_MATCH_STATE, message), NET_FROM_HOST);
    // A null player means everyone. AcceptPlayer names one guest, OnMatchState passes null.
    if (player)
        SendToCid(player->cid, bytes, true);
    else
        Broadcast(bytes, true);
}

// Writes the actors' scores and then, in a team mode, the team scores. A null player means a
// broadcast, which readyOnly can narrow; with a named player readyOnly is not looked at.
void NetworkGameServer::SendTeamData(int reset, int reliable, NetworkPlayer* player, bool readyOnly)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return;
    uint8_t* buffer = GetNetSendBuffer();
    DataBuffer out(buffer, NET_SEND_BUFFER_BYTES);
    out.WriteUInt8(NET_MSG_TEAM_DATA);
    uint16_t count = 0;
    for (GameActor* actor : mode->GetActors())
        if (actor && actor->GetObject() && actor->GetObject()->GetTeamId() != 126 && actor->GetScore())
            ++count;
    // Covers the actor entries only. The team blocks that follow are not counted.
    out.WriteUInt16(count);
    out.WriteUInt8(static_cast<uint8_t>(reset));
    for (GameActor* actor : mode->GetActors())
    {
        // The same test as in the counting loop above. The two have to change together, or the
        // count would no longer match the entries that follow it.
        if (!actor || !actor->GetObject() || actor->GetObject()->GetTeamId() == 126 || !actor->GetScore())
            continue;
        out.WriteUInt16(static_cast<uint16_t>(actor->GetObject()->GetId()));
        actor->GetScore()->Write(out);
    }
    // Has to run before the team blocks are written, so that they carry refreshed scores.
    PlayerStats::RefreshTeams();
    if (mode->IsTeamMode())
        for (int team = 0; team < NET_MAX_TEAM_BLOCKS; ++team)
            if (GameTeamScore* score = TeamScoreOf(mode, team))
            {
                out.WriteUInt16(static_cast<uint16_t>(team));
                score->Write(out);
            }
    if (out.Failed())
        return;
    const NetBytes bytes = Offer(out.GetPos(), NET_FROM_HOST);
    if (player)
        SendToCid(player->cid, bytes, reliable != 0);
    else
        Broadcast(bytes, reliable != 0, -1, readyOnly);
}

void NetworkGameServer::SetLocalPlayerObject(GameObject* object)
{
    GameActor* record = object ? object->GetActor() : nullptr;
    NetworkPlayer* self = GetLocalNetworkPlayer();
    // A record run by the computer is not the host's own player, and the link stays as it was.
    if (!record || record->HasAI() || !self)
        return;
    self->Link(record);
}

void NetworkGameServer::OnObjectDisconnected(GameObject* object)
{
    if (object)
        SendPlayerLeft(object->GetId(), 1, -1);
}

// Sends one of two messages: with a build that can be written out, the stack goes along; otherwise
// a plain respawn with the orientation.
void NetworkGameServer::OnObjectRespawned(GameObject* object)
{
    if (!object)
        return;
    const int targetId = object->GetId();
    const uint8_t serial = static_cast<uint8_t>(GetNetworkSerial(targetId) + 1);
    // Raised before the message is built, so guests learn the new serial from it, while states
    // still under way with the old one are dropped in Dispatch.
    SetNetworkSerial(targetId, serial);
    TankObject* tank = object->AsTank();
    StackCfg* build = tank ? tank->GetStackCfg() : nullptr;
    if (build)
    {
        uint8_t stack[4096];
        const int length = build->ToBinary(stack, sizeof(stack));
        if (length > 0)
        {
            NetRespawnStack message;
            // The message only points at the local array, so it has to be built inside this block.
            message.stack = {stack, length};
            message.targetId = targetId;
            message.delay = 0.0f;
            message.position = object->GetPosition();
            message.serial = serial;
            Broadcast(Offer(Build(NET_MSG_RESPAWN_STACK, message), NET_FROM_HOST), true);
            return;
        }
    }
    NetRespawn message;
    message.serial = serial;
    message.targetId = targetId;
    message.position = object->GetPosition();
    message.orientation = object->GetOrientation();
    DebugLog("\nServer SendRespawn: whoId:%d delay:%.2f", targetId, message.delay);
    Broadcast(Offer(Build(NET_MSG_RESPAWN, message), NET_FROM_HOST), true);
}

void NetworkGameServer::OnObjectStateChanged(GameObject* object, int32_t state, const HitInfo* hit, bool toAll)
{
    if (!object)
        return;
    // Zeroed first, because the record is sent at its full fixed length even if the hit writes
    // fewer bytes.
    uint8_t record[NET_STATE_CHANGE_RECORD_BYTES] = {};
    NetStateChanged message;
    message.targetId = object->GetId();
    message.state = static_cast<uint8_t>(state);
    message.hasRecord = hit ? 1 : 0;
    if (hit)
    {
        DataBuffer out(record, sizeof(record));
        hit->Write(out);
        message.record = {record, NET_STATE_CHANGE_RECORD_BYTES};
    }
    // Unless toAll is set, the tank's own guest is left out. A tank without a network player has
    // nobody to leave out, and -1 reaches everyone.
    NetworkPlayer* owner = FindNetworkPlayerByRecord(object->GetActor());
    Broadcast(Offer(Build(NET_MSG_STATE_CHANGED, message), NET_FROM_HOST), true,
              toAll || !owner ? -1 : owner->cid);
}

void NetworkGameServer::OnAmmoSelected(GameObject* object, Weapon* weapon, int ammo, bool toAll)
{
    if (!object || !weapon)
        return;
    NetAmmoSelected message{object->GetId(), static_cast<uint8_t>(WeaponIndexOf(object, weapon)),
                            static_cast<uint8_t>(ammo)};
    NetworkPlayer* owner = FindNetworkPlayerByRecord(object->GetActor());
    Broadcast(Offer(Build(NET_MSG_AMMO_SELECTED, message), NET_FROM_HOST), true, toAll || !owner ? -1 : owner->cid);
}

void NetworkGameServer::OnStackCardApplied(GameObject* object, int cardIndex, int flag)
{
    if (!object)
        return;
    // A negative card index travels as 255, since the field is one unsigned byte: -1 becomes 255,
    // 3 stays 3.
    NetCardApplied message{object->GetId(), static_cast<uint8_t>(cardIndex < 0 ? 255 : cardIndex),
                           static_cast<uint8_t>(flag ? 1 : 0)};
    NetworkPlayer* owner = FindNetworkPlayerByRecord(object->GetActor());
    Broadcast(Offer(Build(NET_MSG_CARD_APPLIED, message), NET_FROM_HOST), true, owner ? owner->cid : -1);
}

void NetworkGameServer::OnNewMissile(GameObject* shooter, Weapon* weapon, const Vector3& position,
                                     const Vector3& direction, uint8_t shotsLeft)
{
    if (!shooter)
        return;
    NetWeaponFired message{shooter->GetId(), position, direction, shotsLeft,
                           static_cast<uint8_t>(WeaponIndexOf(shooter, weapon))};
    // The guest whose tank fired is left out of the broadcast; a shot by a computer's tank goes to
    // all.
    NetworkPlayer* owner = FindNetworkPlayerByRecord(shooter->GetActor());
    Broadcast(Offer(Build(NET_MSG_WEAPON_FIRED, message), NET_FROM_HOST), true, owner ? owner->cid : -1);
}

void NetworkGameServer::OnDamage(GameObject* object, const DamageRecord& record)
{
    if (!object)
        return;
    uint8_t hit[NET_HIT_RECORD_BYTES];
    DataBuffer out(hit, sizeof(hit));
    // The hit is written in a fixed order: attacker, amount, second attacker, kind, which makes 2
    // + 4 + 2 + 4 = 12 bytes. An id of -1 stands for no attacker.
    out.WriteInt16(static_cast<int16_t>(record.attacker ? record.attacker->GetId() : -1));
    out.WriteFloat(record.amount);
    out.WriteInt16(static_cast<int16_t>(record.secondAttacker ? record.secondAttacker->GetId() : -1));
    out.WriteUInt32(static_cast<uint32_t>(record.kind));
    NetDamage message{object->GetId(), object->GetLife(), {hit, NET_HIT_RECORD_BYTES}};
    // Sent unreliably. The message carries the life left as well as the amount, so a later one
    // also makes up for one that was lost.
    Broadcast(Offer(Build(NET_MSG_DAMAGE, message), NET_FROM_HOST), false);
}

// With reset at 0 the scores go to ready players only; any other value sends them to the whole
// room.
void NetworkGameServer::OnTeamsChanged(int reset, int reliable) { SendTeamData(reset, reliable, nullptr, reset == 0); }

void NetworkGameServer::OnBaseState(int targetId, int value)
{
    NetBaseState message{targetId, static_cast<uint8_t>(value)};
    Broadcast(Offer(Build(NET_MSG_BASE_STATE, message), NET_FROM_HOST), true);
}

void NetworkGameServer::OnMatchState(int state, float value) { SendMatchState(state, value, nullptr); }

void NetworkGameServer::OnObjectRepositioned(GameObject* object, const Vector3& position)
{
    if (!object)
        return;
    NetReposition message{object->GetId(), position};
    Broadcast(Offer(Build(NET_MSG_REPOSITION, message), NET_FROM_HOST), true);
}

void NetworkGameServer::OnWeaponFired(GameObject* object, int kind, float value, float duration,
                                      const Vector3& position)
{
    if (!object)
        return;
    // The game mode's three values travel unchanged: the kind, and the two floats by their bits.
    uint32_t valueBits = 0;
    uint32_t durationBits = 0;
    // Copying the bytes keeps the float exact, where a cast would cut it to a whole number: 1.5
    // travels as 0x3FC00000, not as 1.
    memcpy(&valueBits, &value, 4);
    memcpy(&durationBits, &duration, 4);
    NetWeaponEvent message{object->GetId(), static_cast<uint16_t>(kind), valueBits, durationBits, position};
    Broadcast(Offer(Build(NET_MSG_WEAPON_EVENT, message), NET_FROM_HOST), true);
}

void NetworkGameServer::OnWeatherChanged(bool active, float duration, float density)
{
    NetWeather message{static_cast<uint8_t>(active ? 1 : 0), duration, density};
    DebugLog("\nServer SendWeather:%d with timer %f and density %f", message.kind, duration, density);
    Broadcast(Offer(Build(NET_MSG_WEATHER, message), NET_FROM_HOST), true);
}

// Announces a computer's participant. An actor with a network player is turned away, since
// SendPlayerMessage announces those with their cid.
void NetworkGameServer::OnClientObject(GameActor* actor)
{
    GameObject* object = actor ? actor->GetObject() : nullptr;
    if (!object || FindNetworkPlayerByRecord(actor))
        return;
    uint8_t* buffer = GetNetSendBuffer();
    DataBuffer out(buffer, NET_SEND_BUFFER_BYTES);
    out.WriteUInt8(NET_MSG_COMPUTER_PARTICIPANT);
    out.WriteUInt8(NET_CID_NONE);
    out.WriteUInt32(static_cast<uint32_t>(object->GetId()));
    out.WriteUInt32(DefinitionKindOf(object));
    // Remembers where the creation data begins. If both updates write nothing, a guest would have
    // nothing to build the tank from, and the message is not sent.
    const int before = out.GetPos();
    object->WriteUpdate(out, 1);
    object->WriteUpdate(out, 0);
    if (out.Failed() || out.GetPos() == before)
        return;
    Broadcast(Offer(out.GetPos(), NET_FROM_HOST), true);
}

// Tells the guests that a participant has been removed. It also works for an actor without an
// object or a player: id and kind are then 0 and the cid is NET_CID_NONE.
void NetworkGameServer::OnObjectTeamInfo(GameActor* actor)
{
    GameObject* object = actor ? actor->GetObject() : nullptr;
    NetworkPlayer* owner = FindNetworkPlayerByRecord(actor);
    NetParticipantRemoved message{owner ? owner->cid : NET_CID_NONE, object ? object->GetId() : 0,
                                  object ? DefinitionKindOf(object) : 0u};
    Broadcast(Offer(Build(NET_MSG_PARTICIPANT_REMOVED, message), NET_FROM_HOST), true);
}

void NetworkGameServer::ForwardChat(const char16_t* text, GameObject* speaker, int flag, int senderCid)
{
    DebugLog("\nFORWARDING CHAT MESSAGE\n");
    NetHostChat message;
    // A missing speaker is sent as -1 and a null text as an empty one, so the message can be built
    // either way.
    message.targetId = speaker ? speaker->GetId() : -1;
    message.text = text ? text : u"";
    message.flag = static_cast<uint8_t>(flag);
    Broadcast(Offer(Build(NET_MSG_CHAT, message), NET_FROM_HOST), true, senderCid);
}

void NetworkGameServer::SendServerMessage(const char16_t* text, int cid)
{
    NetServerText message;
    message.text = text ? text : u"";
    DebugLog("\nServer MSG %d units\n", static_cast<int>(message.text.size()));
    const NetBytes bytes = Offer(Build(NET_MSG_SERVER_TEXT, message), NET_FROM_HOST);
    // A cid of -1 addresses everyone. NET_CID_NONE, or a cid without a player, reaches nobody,
    // though the line above is logged all the same.
    if (cid == -1)
        Broadcast(bytes, true);
    else if (cid != NET_CID_NONE && FindNetworkPlayerByCid(static_cast<uint8_t>(cid)))
        SendToCid(static_cast<uint8_t>(cid), bytes, true);
}
