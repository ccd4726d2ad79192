#include "Game/GameHUD/HudCrosshairTank.h"

#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSegment = 300.0f;   // metres per ray of a search
constexpr float kFarSearch = 1500.0f;
constexpr uint16_t kLineOfFireMask = 0x6C0;
constexpr uint16_t kLineOfFireGroup = 0x4000;

struct LineHit
{
    CollisionBody* body = nullptr; // null when the line met nothing
    Vector3 end;
};

// The line cast in segments of at most 300 m; the first physics body met ends it.
LineHit SearchLine(PhysicsWorld* world, GameObject* shooter, Vector3 origin, const Vector3& direction, float length)
{
    LineHit out;
    const float step = std::min(kSegment, length);
    const int n = step > 0.0f ? static_cast<int>(std::ceil(length / step)) : 0;
    if (!world || n <= 0)
        return out;
    autoLockTargetTest filter(shooter);
    for (int i = 0; i < n; ++i)
    {
        const Vector3 end = origin + direction * step;
        PhysicsCollisionInfo info;
        info.Reset();
        world->RayTestAccept(origin, end, info, kLineOfFireMask, kLineOfFireGroup, &filter);
        if (info.GetBodyB() && info.GetBodyB()->GetPhysicsBody())
        {
            out.body = info.GetBodyB();
            out.end = info.pointB;
            return out;
        }
        origin = end;
        out.end = end;
    }
    return out;
}

GameObject* OwnerOf(const LineHit& hit) { return hit.body ? hit.body->AsGameObject() : nullptr; }
} // namespace

void HudCrosshairTank::Update()
{
    HudCrosshair::Update();
    LockTarget();
}

void HudCrosshairTank::LockTarget()
{
    target = nullptr;
    hitDistance = -1.0f;
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    TankObject* tank = owner ? owner->AsTank() : nullptr;
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (!tank || !tank->mainGun || !world)
        return;
    Vector3 position, direction;
    tank->GetWeaponMuzzle(tank->mainGun, position, direction, 0);
    direction = tank->gunDirection;
    if (!(direction.LengthSquared() > 0.0f))
        return;

    LineHit used;
    AutoAimer* aimer = AutoAimer::GetInstance();
    if (aimer && aimer->target)
    {
        // Up to the locked point, and on past it when nothing stood in the way.
        lockRayLength = Vector3::Distance(position, aimer->GetAimPoint());
        used = SearchLine(world, tank, position, direction, lockRayLength);
        if (!used.body)
        {
            used = SearchLine(world, tank, used.end, direction, kFarSearch);
            target = OwnerOf(used);
            hitDistance = Vector3::Distance(position, used.end);
        }
    }
    else
    {
        if (lockRayLength < kFarSearch)
            lockRayLength += (kFarSearch - lockRayLength) * 0.01f;
        used = SearchLine(world, tank, position, direction, lockRayLength);
    }
    if (!target)
        target = OwnerOf(used);
    if (hitDistance < 0.0f && used.body)
        hitDistance = Vector3::Distance(used.end, position);
}
