#pragma once
// The game mode's weapon messages (category 1, "SDK_GameMode"), both pooled and sent through the match's
// MessageSystemManager:
// - Message_WeaponHit (5, 10005): after every projectile impact the mode handled (OnProjectileImpact);
// - Message_ProjectileMiss (7, 10007): a shot passed an enemy unit within four times its radius and is
//   moving away from it (Weapon::ReportNearMisses).
// Listeners read them during delivery only; the pointers they carry are not owned.
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/math/Vector3.h"

struct ImpactRecord;
class Weapon;

// Its pool's blocks hold 31 messages.
class Message_WeaponHit : public PooledMessage<Message_WeaponHit, 31>
{
public:
    const char* GetCategoryName() const override { return "SDK_GameMode"; }
    const char* GetName() const override { return "WeaponHit"; }
    const char* GetFullName() const override { return "SDK_GameMode - WeaponHit"; }
    int GetCategoryId() const override { return MESSAGE_CATEGORY_GAMEMODE; }
    int GetMessageId() const override { return 5; }
    int GetUniqueId() const override { return 10000 * MESSAGE_CATEGORY_GAMEMODE + 5; }

    PhysicsCollisionInfo collision; // copy of the impact's ray result
    Weapon* weapon = nullptr;
    float shotDistance = 0.0f; // the impact record's time of flight
    Vector3 point;
    Vector3 normal;
    ImpactRecord* hitRecord = nullptr; // the weapon's own record, valid during delivery
};

class Message_ProjectileMiss : public GameModeObjectMessage<Message_ProjectileMiss, 7>
{
public:
    const char* GetName() const override { return "ProjectileMiss"; }
    const char* GetFullName() const override { return "SDK_GameMode - ProjectileMiss"; }

    // object (the unit passed by) is the base's member.
    Weapon* weapon = nullptr;
    Vector3 point; // where the shot's path entered the unit's near-miss sphere
};
