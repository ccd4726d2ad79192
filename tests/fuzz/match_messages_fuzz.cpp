// A received match packet as both sides take it: the compression frame first, then every message reader of
// the direction (each must either refuse the bytes or read them within the packet), and a written-back copy of
// what was read must read again.
#include "FuzzSupport.h"
#include "Game/Network/GameNetFrame.h"
#include "Game/Network/GameNetMessages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
uint8_t g_echo[NET_SEND_BUFFER_BYTES];

template <class Message> void Try(const NetBytes& packet)
{
    Message message;
    if (!ReadGameNetMessage(packet.data, packet.length, message))
        return;
    const int n = WriteGameNetMessage(g_echo, sizeof(g_echo), packet.data[0], message);
    if (n <= 0)
        return;
    Message again;
    if (!ReadGameNetMessage(g_echo, n, again))
        abort();
}

template <class... Messages> void TryAll(const NetBytes& packet) { (Try<Messages>(packet), ...); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    std::vector<uint8_t> bytes(data, data + size);
    const NetBytes packet = UnpackNetFrame(bytes.data(), static_cast<int>(bytes.size()));
    if (!packet.data || packet.length < 1)
        return 0;
    if (packet.length > NET_FRAME_BODY_BYTES && packet.data != bytes.data())
        abort();
    TryAll<NetJoin, NetObjectState, NetControlOptions, NetKill, NetWeaponFired, NetReady, NetGuestStateChanged,
           NetGuestChat, NetTargetOnly, NetSyncRequest, NetCardApplied, NetAmmoSelected, NetPlayerStack>(packet);
    TryAll<NetPlayerJoined, NetPlayerLeft, NetJoinAccepted, NetDamage, NetJoinInvite, NetHostControlOptions,
           NetWeather, NetReadyRequest, NetRespawn, NetStateChanged, NetObjectName, NetTeamData, NetBaseState,
           NetMatchState, NetHostChat, NetReposition, NetWeaponEvent, NetProjectileImpact, NetSyncAnswer,
           NetRespawnStack, NetComputerParticipant, NetParticipantRemoved, NetServerText>(packet);
    return 0;
}
