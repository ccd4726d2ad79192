/*
 * These helpers keep no state of their own: they work on their arguments, and two of them look up
 * the current match at each call, so without a match they give false or the neutral icon.
 * ContactOther filters a contact first, and its result, null included, can go straight to
 * ContactObject or ContactProp. BoostStarts decides whether a boost may begin; StepBoost then
 * advances the caller's variables and clears the boosting flag itself once the energy is gone.
 */
#include "Game/GameObjects/DrivenVehicle.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"

#include <algorithm>

namespace driven_vehicle
{
bool IsNetworkClientHere()
{
    GameMode* mode = GetCurrentGameMode();
    return mode && mode->IsNetworkClient();
}

void NotifyStateListener(GameObject* object, int32_t state)
{
    GameActor* actor = object ? object->GetActor() : nullptr;
    if (actor && actor->GetAI())
        actor->GetAI()->OnObjectStateChanged(state);
}

int HudIconFrame(GameObject* object)
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    return object && player && player->GetTeamId() == object->GetTeamId() ? 155 : 0;
}

CollisionBody* ContactOther(PhysicsCollisionInfo& contact)
{
    constexpr uint16_t kIgnoredContactGroups = kCollisionTunnels | kCollisionCamera;
    CollisionBody* other = contact.GetBodyB();
    if (!other)
        return nullptr;
    // A body that is no PhysicsBody has no group to test, so it counts as a contact.
    if (PhysicsBody* body = other->GetPhysicsBody())
        if (body->GetCollisionGroup() & kIgnoredContactGroups)
            return nullptr;
    return other;
}

GameObject* ContactObject(CollisionBody* other)
{
    CollisionObject* owner = other ? other->GetCollisionObject() : nullptr;
    return owner ? owner->AsGameObject() : nullptr;
}

EnvObject* ContactProp(CollisionBody* other)
{
    CollisionObject* owner = other ? other->GetCollisionObject() : nullptr;
    return owner ? owner->AsEnvObject() : nullptr;
}

void SetFiringInSlot(const Array<Weapon*>& weapons, bool on, int slot, bool armed)
{
    for (Weapon* weapon : weapons)
    {
        if (!weapon || weapon->slot != slot)
            continue;
        // Stopping ignores `armed`, so weapons that lose their arming while firing can still be
        // stopped.
        if (!on)
            weapon->SetTrigger(false);
        else if (armed)
            weapon->SetTrigger(true);
    }
}

bool BoostStarts(bool allowed, bool on, float energy, float capacity)
{
    // The quarter is asked only here, while a running boost drains to 0: with a capacity of 4, a
    // new one needs 1.
    return allowed && on && energy >= 0.25f * capacity;
}

void StepBoost(float dt, uint8_t& boosting, float& level, float& throttle, float& energy)
{
    if (!boosting)
    {
        level = std::max(level - 2.0f * dt, 0.0f);
        return;
    }
    level = std::min(level + 2.0f * dt, 1.0f);
    throttle = 1.0f;
    energy -= 1.5f * dt;
    // The energy may end below 0: 0.03 less a step of 0.04 s gives -0.03. The full throttle set
    // above is overwritten in the same step, while the level starts to fall in the next.
    if (energy <= 0.0f)
    {
        boosting = 0;
        throttle = 0.0f;
    }
}
} // namespace driven_vehicle
