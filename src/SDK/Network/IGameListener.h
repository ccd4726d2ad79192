#pragma once
// What the match layer hears from the game mode: the host replicates these changes to its guests, a guest sends
// its own player's actions to the host. The game mode holds the one listener in use (none offline) and calls
// Update twice per fixed step. The operations stand in this order on purpose: it is the order both sides of the
// match layer implement them in (slots 0 to 21).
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
    // 0. Around every fixed step of the match: phase 0 before it (receive), 1 after it (send).
    virtual void Update(int /*phase*/) {}
    // 1. The object the local player drives.
    virtual void SetLocalPlayerObject(GameObject* /*object*/) {}
    // 2. The game mode let an object's participant go.
    virtual void OnObjectDisconnected(GameObject* /*object*/) {}
    // 3. An object came back into the match.
    virtual void OnObjectRespawned(GameObject* /*object*/) {}
    // 4. An object's new state, with the record of the hit that caused it (or none); toAll sends the change
    // to every human player, otherwise to all but the object's owner.
    virtual void OnObjectStateChanged(GameObject* object, int32_t state, const HitInfo* hit, bool toAll) = 0;
    // 5. A weapon of the object switched to another ammunition (its index in the weapon's list).
    virtual void OnAmmoSelected(GameObject* /*object*/, Weapon* /*weapon*/, int /*ammo*/, bool /*toAll*/) {}
    // 6. A card of the object's build was applied (its position in the build's card list, -1 when absent).
    virtual void OnStackCardApplied(GameObject* /*object*/, int /*cardIndex*/, int /*flag*/) {}
    // 7, 8. Kept free.
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    // 9. A shot left a weapon: where, which way (or its velocity), and the shots left in the weapon's clip after
    // it, 0..255, so that the peers' copy of the gun counts its clip down with it.
    virtual void OnNewMissile(GameObject* /*shooter*/, Weapon* /*weapon*/, const Vector3& /*position*/,
                              const Vector3& /*direction*/, uint8_t /*shotsLeft*/)
    {
    }
    // 10. Damage dealt to an object.
    virtual void OnDamage(GameObject* /*object*/, const DamageRecord& /*record*/) {}
    // 11. The scores changed: reset (a new tally), sent reliably or not.
    virtual void OnTeamsChanged(int /*reset*/, int /*reliable*/) {}
    // 12. A team base changed hands (the base's target id, the new value).
    virtual void OnBaseState(int /*targetId*/, int /*value*/) {}
    // 13. The match state changed (the countdown timer with it).
    virtual void OnMatchState(int /*state*/, float /*countdown*/) {}
    // 14. A chat line shown here, for the peers (team -1: everyone).
    virtual void SendChatMessage(const char16_t* /*text*/, GameObject* /*sender*/, int /*team*/) {}
    // 15. The mode moved an object to a new place (a granted reposition).
    virtual void OnObjectRepositioned(GameObject* /*object*/, const Vector3& /*position*/) {}
    // 16. A weapon's effect on an object (kind, value, duration, where it struck); sent as message 87.
    virtual void OnWeaponFired(GameObject* /*object*/, int /*kind*/, float /*value*/, float /*duration*/,
                               const Vector3& /*position*/)
    {
    }
    // 17. A guest asks the host to move its object; only the host moves it.
    virtual void RequestReposition(GameObject* /*object*/) {}
    // 18. The record of a splash that the host applied, for the guests' effects.
    virtual void OnSplashDamage(const ImpactRecord& /*impact*/) {}
    // 19. Weather turned on or off, with its time left and density.
    virtual void OnWeatherChanged(bool /*active*/, float /*duration*/, float /*density*/) {}
    // 20, 21. A participant's actor joined (its object) or left the match (message 113).
    virtual void OnClientObject(GameActor* /*actor*/) {}
    virtual void OnObjectTeamInfo(GameActor* /*actor*/) {}
};
