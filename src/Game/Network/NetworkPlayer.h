#pragma once
// NetworkPlayer: one participant of a networked match as the network layer knows it, tying its connection id
// (cid: 0 the host, 1..7 a guest, 255 a participant that is not a human) to the target id of its object and to
// the game mode's record of it (the participant's GameActor; not owned). Every message handler finds its
// participant here and every host broadcast walks this registry.
//
// Registry: ManagedArray<NetworkPlayer,200>, live players in creation order until one is destroyed (the last
// entry then moves into the freed place, so the order is not stable). The 201st live player is reported
// ("Expression: 0") and left out of the registry: no search finds it. Main thread only.
#include "SDK/DataStructures/ManagedArray.h"

#include <cstdint>

class GameActor;

constexpr int NETWORK_PLAYER_CAPACITY = 200;

class NetworkPlayer : public ManagedArray<NetworkPlayer, NETWORK_PLAYER_CAPACITY>
{
public:
    // Enters the registry with no record, target id 0 and no shot yet.
    explicit NetworkPlayer(uint8_t cid);
    ~NetworkPlayer() override = default;
    NetworkPlayer(const NetworkPlayer&) = delete;
    NetworkPlayer& operator=(const NetworkPlayer&) = delete;

    // Pairs the player with a record: the record takes the player's cid, the player the target id of the
    // record's object (kept when the record has no object yet).
    void Link(GameActor* record);

    int GetIndex() const { return ManagedIndex(); }
    int targetId = 0;
    GameActor* record = nullptr;
    uint8_t cid = 255;
    // When the host last received this participant's weapon-fired message (seconds, GetTimeSeconds).
    float lastShotTime = 0.0f;
};

// Linear searches of the registry; the first match or null. cid 255 names no one: null at once.
NetworkPlayer* FindNetworkPlayerByRecord(const GameActor* record);
NetworkPlayer* FindNetworkPlayerByTargetId(int targetId);
NetworkPlayer* FindNetworkPlayerByCid(uint8_t cid);
int GetNetworkPlayerCount();
NetworkPlayer* GetNetworkPlayer(int index);
// Destroys the registry's first entry until it is empty.
void DeleteAllNetworkPlayers();
