#pragma once
// What the match layer hears from the game mode: a host replicates these changes to its guests.
#include <cstdint>

class GameActor;
class GameObject;
struct Vector3;
class Weapon;
struct HitInfo;
struct DamageRecord;
struct ImpactRecord;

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

    // A shot left a weapon: where, which way (or its velocity), and the shots left in the weapon's clip after
    // it, 0..255, so that the peers' copy of the gun counts its clip down with it.
    virtual void OnNewMissile(GameObject* /*shooter*/, Weapon* /*weapon*/, const Vector3& /*position*/,
                              const Vector3& /*direction*/, uint8_t /*shotsLeft*/)
    {
    }
    virtual void OnAmmoSelected(GameObject* /*object*/, int /*ammo*/) {}
    // The mode moved an object to a new place (a granted reposition).
    virtual void OnObjectRepositioned(GameObject* /*object*/, const Vector3& /*position*/) {}
    // A critical hit's effect on an object (kind, value, duration, where it struck); sent as message 87.
    virtual void OnCriticalHit(GameObject* /*object*/, int /*kind*/, float /*value*/, float /*duration*/,
                               const Vector3& /*position*/)
    {
    }
    // A guest asks the host to move its object; only the host moves it.
    virtual void RequestReposition(GameObject* /*object*/) {}
    // The record of a splash that the host applied, for the guests' effects.
    virtual void OnSplashDamage(const ImpactRecord& /*impact*/) {}
    // Weather turned on or off, with its time left and density.
    virtual void OnWeatherChanged(bool /*active*/, float /*duration*/, float /*density*/) {}
    // A player's actor joined (its object) or left the match (message 113).
    virtual void OnClientObject(GameActor* /*actor*/) {}
    virtual void OnObjectTeamInfo(GameActor* /*actor*/) {}
};
