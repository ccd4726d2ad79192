#include "Game/GameObjects/GameAI/AutoAimer.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"

#include <algorithm>
#include <cmath>

bool autoLockTargetTest::Accept(PhysicsBody* body)
{
    if (!body)
        return false;
    GameObject* owner = dynamic_cast<GameObject*>(body->GetCollisionObject());
    if (!owner)
        return true;
    if (owner == shooter)
        return false;
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    if (!teams || !shooter || !IsValidTeamId(owner->GetTeamId()) || !IsValidTeamId(shooter->GetTeamId()))
        return false;
    if (teams->GetRelation(owner->GetTeamId(), shooter->GetTeamId()) != TEAM_RELATION_ENEMY)
        return false;
    return owner->IsEnabledAndAlive();
}

AutoAimer* AutoAimer::GetInstance()
{
    static AutoAimer* instance = new AutoAimer();
    return instance;
}

void AutoAimer::Reset()
{
    target = nullptr;
    lastTarget = nullptr;
    pendingInput = Vector2();
    aimOffset = Vector2();
    smoothedOffset = Vector2();
    aimDirection = Vector3(1.0f, 1.0f, 1.0f);
    aimPoint = Vector3();
}

void AutoAimer::AddAimInput(float yaw, float pitch)
{
    if (yaw == 0.0f && pitch == 0.0f)
        return;
    pendingInput.x += yaw;
    pendingInput.y += pitch;
}

GameObject* AutoAimer::OnObjectRemoved(GameObject* object)
{
    if (target == object)
        target = nullptr;
    if (lastTarget == object)
        lastTarget = nullptr;
    return object;
}

void AutoAimer::Update()
{
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!camera || camera->mode == CAMERA_MODE_FREE)
        return;
    GameObject* tank = camera->target;
    if (!tank)
    {
        target = nullptr;
        return;
    }
    Weapon* weapon = tank->FindWeaponInSlot(0);
    Vector3 muzzle = tank->GetPosition();
    Vector3 muzzleDirection = tank->GetDirection();
    tank->GetWeaponMuzzle(weapon, muzzle, muzzleDirection, 1);

    // The ray starts beyond the tank so that the tank itself is never in the way.
    const Vector3 forward = camera->forward;
    float extra = 0.0f;
    if (!camera->specialView)
    {
        const Vector3 apart = tank->GetPosition() - camera->position;
        extra = std::sqrt(apart.x * apart.x + apart.z * apart.z);
    }
    const Vector3 start = camera->position + forward * (tank->GetRadius() + extra);
    const float length = std::min(tank->GetAutoAimRange(), AUTO_AIM_RAY_LENGTH);
    const Vector3 end = start + forward * length;

    Vector3 point = end;
    if (PhysicsWorld* world = mode->GetPhysicsWorld())
    {
        autoLockTargetTest filter(tank);
        PhysicsCollisionInfo hit;
        const bool struck = world->RayTestAccept(start, end, hit, AUTO_AIM_RAY_MASK, kRayCollisionGroup, &filter);
        if (struck)
            point = hit.pointB;
        // Past a plain collision body (or nothing) the far ray looks on toward the horizon.
        if (!struck || !hit.GetPhysicsBodyB())
        {
            PhysicsCollisionInfo far;
            const Vector3 farEnd = end + forward * AUTO_AIM_FAR_RAY_LENGTH;
            point = world->RayTestAccept(end, farEnd, far, AUTO_AIM_FAR_RAY_MASK, kRayCollisionGroup, &filter)
                        ? far.pointB
                        : farEnd;
        }
    }
    aimPoint = point;
    const Vector3 toPoint = point - muzzle;
    const float distance = toPoint.Length();
    if (distance > 0.0f && std::isfinite(distance))
        aimDirection = toPoint * (1.0f / distance);
    else
        aimDirection = toPoint;
    tank->SetPointingTarget(aimDirection);
}
