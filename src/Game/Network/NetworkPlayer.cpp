/*
 * Ties participants to records and finds them again by index, record, target id or cid through
 * linear scans of the managed registry. A player is in that registry from construction to
 * destruction, so deleting one is also how it is taken out.
 */
#include "Game/Network/NetworkPlayer.h"

#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

NetworkPlayer::NetworkPlayer(uint8_t playerCid) : cid(playerCid) {}

void NetworkPlayer::Link(GameActor* linked)
{
    // Set before the null check, so Link(nullptr) drops the record while cid and targetId keep
    // their values.
    record = linked;
    if (!linked)
        return;
    linked->SetNetworkByte(cid);
    if (GameObject* object = linked->GetObject())
        targetId = object->GetId();
}

int GetNetworkPlayerCount() { return NetworkPlayer::ManagedCount(); }

NetworkPlayer* GetNetworkPlayer(int index)
{
    return index >= 0 && index < NetworkPlayer::ManagedCount() ? NetworkPlayer::ManagedAt(index) : nullptr;
}

NetworkPlayer* FindNetworkPlayerByRecord(const GameActor* record)
{
    if (!record)
        return nullptr;
    for (int i = 0; i < NetworkPlayer::ManagedCount(); ++i)
        if (NetworkPlayer::ManagedAt(i)->record == record)
            return NetworkPlayer::ManagedAt(i);
    return nullptr;
}

NetworkPlayer* FindNetworkPlayerByTargetId(int targetId)
{
    for (int i = 0; i < NetworkPlayer::ManagedCount(); ++i)
        if (NetworkPlayer::ManagedAt(i)->targetId == targetId)
            return NetworkPlayer::ManagedAt(i);
    return nullptr;
}

NetworkPlayer* FindNetworkPlayerByCid(uint8_t cid)
{
    if (cid == 255)
        return nullptr;
    for (int i = 0; i < NetworkPlayer::ManagedCount(); ++i)
        if (NetworkPlayer::ManagedAt(i)->cid == cid)
            return NetworkPlayer::ManagedAt(i);
    return nullptr;
}

void DeleteAllNetworkPlayers()
{
    // Each delete shrinks the registry, so index 0 is a different player every round; a rising
    // index would skip the entry moved into the freed place.
    while (NetworkPlayer::ManagedCount() > 0)
        delete NetworkPlayer::ManagedAt(0);
}
