#pragma once
// What the match layer hears from the game mode: a host replicates these changes to its guests.
#include <cstdint>

class GameObject;
struct HitInfo;
struct DamageRecord;

class IGameListener
{
public:
    virtual ~IGameListener() = default;
    // An object's new state, with the record of the hit that caused it (or none); toAll sends the change
    // to every human player, otherwise to all but the object's owner.
    virtual void OnObjectStateChanged(GameObject* object, int32_t state, const HitInfo* hit, bool toAll) = 0;
    // Around every fixed step of the match: phase 0 before it (receive), 1 after it (send).
    virtual void Update(int /*phase*/) {}
    // An object came back into the match.
    virtual void OnObjectRespawned(GameObject* /*object*/) {}
    // Damage dealt to an object outside the weapons' path (a train's contact, its run-down).
    virtual void OnDamage(GameObject* /*object*/, const DamageRecord& /*record*/) {}
    // The match state changed (the countdown timer with it).
    virtual void OnMatchState(int /*state*/, float /*countdown*/) {}
    virtual void OnTeamsChanged(int /*a*/, int /*b*/) {}
    // A chat line shown here, for the peers (team -1: everyone).
    virtual void SendChatMessage(const char16_t* /*text*/, GameObject* /*sender*/, int /*team*/) {}
};
