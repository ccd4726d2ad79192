/*
 * Carries messages between a networked match's participants and keeps the process-wide state
 * behind them: the local player, the host flag, the published transmitter and one serial per
 * target id. A message is built in the shared send buffer, passed through Offer, which may
 * compress it, and then goes to one cid or, by Broadcast, to the other human participants. Failure
 * travels along that chain as a length of -1 and then as empty bytes, which are dropped at the
 * end. Lookup helpers turn the ids found in messages into objects, weapons and scores.
 */
#include "Game/Network/NetworkGame.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"

#include "Game/Network/NetworkPlayer.h"
#include "Game/Network/PlayerStats.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Network/NetworkRunSettings.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>

namespace
{
NetworkPlayer* g_localNetworkPlayer = nullptr;
// Indexed directly by target id, 0 to NET_MAX_TARGET_ID inclusive, hence the extra element. Zero
// is also what an id with no serial set yet reads as.
uint8_t g_networkSerials[NET_MAX_TARGET_ID + 1] = {};
bool g_networkHostProcess = false;
} // namespace

NetworkPlayer* GetLocalNetworkPlayer() { return g_localNetworkPlayer; }
void SetLocalNetworkPlayer(NetworkPlayer* player) { g_localNetworkPlayer = player; }
bool IsNetworkHostProcess() { return g_networkHostProcess; }
void SetNetworkHostProcess(bool host) { g_networkHostProcess = host; }
NetTransmitter* GetMatchTransmitter() { return GetNetTransmitter(); }

NetTransmitter* CreateMatchTransmitter()
{
    if (NetTransmitter* old = GetNetTransmitter())
    {
        // The old transmitter is stopped and unpublished before it is deleted, so
        // GetNetTransmitter never hands out a deleted one.
        old->Stop();
        SetNetTransmitter(nullptr);
        delete old;
    }
    NetTransmitter* transmitter = new NetTransmitter();
    transmitter->CreateRandomPort();
    SetNetTransmitter(transmitter);
    return transmitter;
}

void StopNetTransport()
{
    if (NetTransmitter* transmitter = GetNetTransmitter())
    {
        transmitter->Stop();
        SetNetTransmitter(nullptr);
        delete transmitter;
    }
    g_networkHostProcess = false;
    memset(g_networkSerials, 0, sizeof(g_networkSerials));
    DeleteAllNetworkPlayers();
    ResetPlayerStats();
    // The local player may be one of the players just deleted, so the pointer must not outlive
    // this call.
    g_localNetworkPlayer = nullptr;
}

NetBytes NetworkGame::Offer(int length, GameNetSender sender)
{
    uint8_t* message = GetNetSendBuffer();
    // A builder's -1 becomes empty bytes here, and SendToCid ignores those, so callers can chain
    // Build, Offer and SendToCid without checking each step.
    if (length <= 0)
        return NetBytes{};
    const GameNetMessageInfo* info = FindGameNetMessage(message[0], sender);
    if (info && info->compressible)
        return PackNetFrame(message, length);
    // These bytes still lie in the shared send buffer, so they must be sent before the next
    // message is built.
    return NetBytes{message, length};
}

void NetworkGame::SendToCid(uint8_t cid, const NetBytes& bytes, bool reliable)
{
    NetTransmitter* transmitter = GetNetTransmitter();
    if (!transmitter || !bytes.data || bytes.length <= 0)
        return;
    int slot = 0;
    if (!transmitter->IsClient())
    {
        // On the host, cid 3 uses slot 2. Cid 0 has no connection behind it and is refused, as is
        // anything above MAX_CONNECTIONS.
        if (cid < 1 || cid > NetTransmitter::MAX_CONNECTIONS)
            return;
        slot = cid - 1;
    }
    if (reliable)
        transmitter->Send(bytes.data, bytes.length, slot);
    else
        transmitter->SendUnreliable(bytes.data, bytes.length, slot);
}

void NetworkGame::Broadcast(const NetBytes& bytes, bool reliable, int exceptCid, bool readyOnly)
{
    const NetworkPlayer* self = g_localNetworkPlayer;
    // A host without a local player counts as cid 0. Otherwise -1 matches no cid, because cids are
    // unsigned bytes, and nobody is skipped as self.
    const int ownCid = self ? self->cid : (g_networkHostProcess ? 0 : -1);
    for (int i = 0; i < GetNetworkPlayerCount(); ++i)
    {
        const NetworkPlayer* player = GetNetworkPlayer(i);
        if (player->cid == NET_CID_NONE || player->cid == ownCid || player->cid == exceptCid)
            continue;
        if (readyOnly && (!player->record || !player->record->IsReady()))
            continue;
        SendToCid(player->cid, bytes, reliable);
    }
}

GameObject* FindNetworkObject(GameMode* mode, int targetId)
{
    // A registered player without a record or object does not end the search; the mode's list is
    // still tried.
    if (NetworkPlayer* player = FindNetworkPlayerByTargetId(targetId))
        if (player->record && player->record->GetObject())
            return player->record->GetObject();
    if (!mode)
        return nullptr;
    for (GameObject* object : mode->GetObjects())
        if (object && object->GetId() == targetId)
            return object;
    return nullptr;
}

int WeaponIndexOf(GameObject* object, Weapon* weapon)
{
    if (!object || !weapon)
        return 255;
    const Array<Weapon*>& weapons = object->GetWeapons();
    for (int i = 0; i < weapons.Length(); ++i)
        if (weapons[i] == weapon)
            return i;
    return 255;
}

GameTeamScore* TeamScoreOf(GameMode* mode, int team)
{
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    GameTeam* record = teams ? teams->GetTeam(team) : nullptr;
    return record ? record->GetScore() : nullptr;
}

uint32_t DefinitionKindOf(GameObject* object)
{
    return object && object->GetDefinition() ? static_cast<uint32_t>(object->GetDefClassId()) : 0u;
}

uint8_t GetNetworkSerial(int targetId)
{
    // An id outside the table reads as 0 and is ignored on writing, so ids taken from messages
    // need no check by the caller.
    return targetId >= 0 && targetId <= NET_MAX_TARGET_ID ? g_networkSerials[targetId] : 0;
}

void SetNetworkSerial(int targetId, uint8_t serial)
{
    if (targetId >= 0 && targetId <= NET_MAX_TARGET_ID)
        g_networkSerials[targetId] = serial;
}

int NetworkGame::BuildObjectState(GameObject* object)
{
    if (!object)
        return -1;
    DataBuffer out(GetNetSendBuffer(), NET_SEND_BUFFER_BYTES);
    out.WriteUInt8(NET_MSG_OBJECT_STATE);
    out.WriteUInt8(GetNetworkSerial(object->GetId()));
    out.WriteUInt32(static_cast<uint32_t>(object->GetId()));
    // Whether there is a state to send is what the object wrote, not its flag: the flag is each writer's own
    // (a tank's marks a full update among the light ones, an airplane's, a boat's and a train's are always
    // off), and judging by it dropped every light tank update and every airplane, boat and train state.
    const int header = out.GetPos();
    bool flag = false;
    object->WriteFullState(out, flag);
    return out.GetPos() > header && !out.Failed() ? out.GetPos() : -1;
}

void TraceParticipantPositions(const char* side, float& sinceLast)
{
    if (!GetNetworkRunSettings().trace)
        return;
    // Time adds up only while tracing is on, and the caller owns the counter, so each side keeps
    // its own pace.
    sinceLast += FrameTime;
    if (sinceLast < 1.0f)
        return;
    sinceLast = 0.0f;
    for (int i = 0; i < GetNetworkPlayerCount(); ++i)
    {
        NetworkPlayer* player = GetNetworkPlayer(i);
        GameObject* object = player && player->record ? player->record->GetObject() : nullptr;
        if (!object)
            continue;
        const Vector3 at = object->GetPosition();
        // The heading on the ground, degrees: atan2 of the facing's x over its z.
        const Vector3 facing = object->GetDirection();
        // A facing along +z gives 0 degrees, along +x gives 90 and along -x gives -90.
        const double yaw = std::atan2(double(facing.x), double(facing.z)) * 57.29577951308232;
        // The main gun's heading on the ground the same way, and whether it may fire now.
        ProjectileGun* gun = object->GetWeaponAt(0) ? object->GetWeaponAt(0)->AsProjectileGun() : nullptr;
        // Without a projectile gun in the first weapon place, the object's own heading is logged
        // instead.
        const double gunYaw =
            gun ? std::atan2(double(gun->aimDirection.x), double(gun->aimDirection.z)) * 57.29577951308232 : yaw;
        // Where its body is in the physics (what shots strike), when it has one.
        PhysicsBodyState body;
        if (object->GetPhysicsBody())
            object->GetPhysicsBody()->GetState(body);
        else
            body.position = at;
        DebugLog("\n%s: cid[%d] tank[%d] at %.1f %.1f %.1f yaw %.1f gun %.1f %s body %.1f %.1f %.1f%s", side,
                 player->cid, object->GetId(), double(at.x), double(at.y), double(at.z), yaw, gunYaw,
                 gun && gun->IsReady() ? "ready" : "loading", double(body.position.x), double(body.position.y),
                 double(body.position.z), player == GetLocalNetworkPlayer() ? " own" : "");
    }
}
