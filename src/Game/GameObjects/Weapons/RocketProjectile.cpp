/*
 * Flies one rocket: each Update steers, accelerates, moves and ray-tests it, then refreshes its
 * streak, pose and smoke. The matrix built at the end of a step is both the pose Draw renders and
 * the transform the flame and smoke get through GetParentTransform. The effects are made in
 * SetGun, which therefore needs the shooter set beforehand. Contact handling reads hit and
 * collision after each step, so Update has to leave the two in agreement.
 */
#include "Game/GameObjects/Weapons/RocketProjectile.h"

#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "SDK/GameObjects/Weapon/IgnoreTargetTest.h"
#include "SDK/GameObjects/Weapon/ProjectileParamsView.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/math/Intersection.h"
#include "SDK/utils/Debug.h"

#include <algorithm>

namespace rocketprojectile_detail
{
PersistentModelSlot g_rocketModel(kRocketModelFile);
bool g_rocketDebugColour = false;

// The point of the segment a..b closest to p (the line helper answers for the unbounded line).
Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    const float lengthSq = ab.LengthSquared();
    // Written as a negated test so that a NaN length is caught along with zero; either would spoil
    // the division below.
    if (!(lengthSq > 0.0f))
        return a;
    float t = Vector3::Dot(p - a, ab) / lengthSq;
    // Keeps the answer between the ends: for a point 50 m behind a on a 3000 m segment, t is about
    // -0.017, becomes 0, and the result is a.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + ab * t;
}
} // namespace rocketprojectile_detail

Model* RocketProjectile::GetSharedModel() { return rocketprojectile_detail::g_rocketModel.Peek(); }

RocketProjectile::RocketProjectile(const Vector3& start, const Vector3& startVelocity) : Projectile(start, startVelocity)
{
    using namespace rocketprojectile_detail;
    Model* model = g_rocketModel.Get();
    rocketMesh = model && model->meshCount > 0 ? &model->meshes[0] : nullptr;
    previousPosition = start;
    matrix = Matrix::FromDirectionAndPosition(direction, start);
    velocity = Vector3(0.0f, 0.0f, 0.0f); // the rocket moves itself
    // The launch speed is dropped; the first Update raises this to the shooter's speed, or to the
    // top speed if that is lower.
    speed = 0.0f;
    steerTarget = start + direction * kRocketSteerReach;
    life *= kRocketLifeFactor;
    // Has to follow the lengthened life, because the smoke delay and the reported time of flight
    // are measured from it.
    lifeAtStart = life;
}

RocketProjectile::~RocketProjectile()
{
    if (trailEffect)
        trailEffect->Stop();
    // The effects can outlive the rocket, so they must let go of it here or they would ask a
    // deleted parent for its transform.
    DetachEffectsFromParent(this);
}

// Gives null when the effect has no configuration, and the rocket then flies without it. AddEffect
// hands the system over, so the pointer kept by the rocket must not be deleted by it.
PSystem* RocketProjectile::MakeEffect(const char* name, bool emitting)
{
    PConfig* config = PCfgMgr::GetConfig(name);
    if (!config)
        return nullptr;
    auto* system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    system->SetPosition(position.x, position.y, position.z);
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    system->distanceSq = camera ? Vector3::DistanceSquared(position, camera->transform.GetTranslation()) : 0.0f;
    // At the rocket's tail: its forward axis is -z.
    const float tail = rocketMesh ? rocketMesh->boundsMax.z : 0.0f;
    // The launcher calls SetGun before SetRocketMesh, so at that moment the tail offset comes from
    // the shared model's mesh, not from the part's.
    system->SetEmitter(this, Vector3(0.0f, 0.0f, tail), Vector3(0.0f, 0.0f, 1.0f), false);
    if (!emitting)
        system->SetEmitting(false);
    AddEffect(system);
    return system;
}

void RocketProjectile::SetGun(Weapon* newGun)
{
    Projectile::SetGun(newGun);
    // The type check must precede the cast. Any other weapon leaves the launcher null, which means
    // no guidance, a top speed of zero and no turning.
    launcher = newGun && newGun->IsKindOfTypeId(RocketLauncher::s_typeId) ? static_cast<RocketLauncher*>(newGun) : nullptr;
    // The effects come once the rocket knows its shooter (the flame stays off in the shooter's zoom view).
    if (!fireEffect && !trailEffect)
    {
        // Read once for the flame, whereas UpdateTrail checks the zoom view again at each step for
        // the smoke.
        const bool zoomed = ignoreObject && ignoreObject->IsPlayerInSpecialMode();
        if (!zoomed)
            fireEffect = MakeEffect(kRocketFireEffect, true);
        // Made without emitting; UpdateTrail switches it on once the delay has passed.
        trailEffect = MakeEffect(kRocketTrailEffect, false);
    }
}

void RocketProjectile::OnObjectRemoved(GameObject* object)
{
    // With aimed cleared, Update skips the branch that asks the shooter for its muzzle.
    if (object && launcher && object == launcher->owner)
        aimed = false;
}

float RocketProjectile::GetTopSpeed()
{
    // A bulletSpeed_mpers of 400 gives 100 m/s.
    return launcher && launcher->GetConfig() ? 0.25f * launcher->GetConfig()->bulletSpeed_mpers : 0.0f;
}

void RocketProjectile::SetRocketMesh(Mesh* mesh)
{
    // Null is accepted: Draw then returns without rendering.
    rocketMesh = mesh;
    if (mesh && mesh->model && (!mesh->material || !mesh->material->texture))
        mesh->model->LoadTextures(nullptr, nullptr);
}

void RocketProjectile::GetParentTransform(Matrix& out, PSystem* /*key*/) { out = matrix; }

void RocketProjectile::OnPSystemDeath(PSystem* system)
{
    // Update and the destructor still use these pointers, so a dead effect has to be forgotten
    // here.
    if (system == fireEffect)
        fireEffect = nullptr;
    if (system == trailEffect)
        trailEffect = nullptr;
}

CollisionObject* RocketProjectile::Update()
{
    const float dt = FrameTime;
    // Cleared first, so that a step without a struck body, or without a physics world, does not
    // pass the last step's collision on as a new hit.
    hit = false;

    // 1. Where it wants to go: ahead of its projection on the gunner's aim line, else straight on.
    Vector3 desired = direction;
    GameObject* shooter = launcher ? launcher->owner : nullptr;
    if (launcher && aimed && shooter)
    {
        Vector3 muzzle;
        Vector3 unused;
        shooter->GetWeaponMuzzle(launcher, muzzle, unused, 0);
        const Vector3 aim = launcher->aimDirection;
        const Vector3 onLine =
            rocketprojectile_detail::ClosestOnSegment(muzzle, muzzle + aim * kRocketAimLineLength, position);
        // Steering ahead of the projection brings the rocket onto the line gradually instead of
        // straight across to it. The lead grows with speed: 200 m/s gives 50 m, 80 m/s would give
        // 20 and is raised to 30, and from 400 m/s it stays at 100.
        steerTarget = onLine + aim * std::clamp(0.25f * speed, kRocketLeadMin, kRocketLeadMax);
        desired = steerTarget - position;
    }

    // 2. Speed: never slower than the shooter, toward the top speed.
    const float top = GetTopSpeed();
    float carried = ignoreObject ? ignoreObject->GetSpeed() : 0.0f;
    if (carried < 0.0f)
        carried = 0.0f;
    // Capped at the top speed, so a faster shooter cannot push the rocket beyond it. A reversing
    // shooter counts as standing still.
    const float floor = std::min(top, carried);
    if (speed < floor)
        speed = floor;
    // With a top speed of 100, a speed of 20 and a step of 0.02 s, the gain is 80 * 6 * 0.02 = 9.6
    // m/s; it shrinks as the gap closes.
    speed += (top - speed) * kRocketAcceleration * dt;

    // 3. A rocket on its steering point keeps its own direction.
    const float desiredLength = desired.Length();
    if (!(desiredLength > 0.0f))
    {
        KV_ASSERT_MSG(false, "Expression: distanceToToarget > 0.0f");
        desired = direction;
    }
    else
        desired *= 1.0f / desiredLength;

    // 4. Turn.
    const float lerp = launcher && launcher->GetConfig() ? launcher->GetConfig()->bulletLerp : 0.0f;
    // The share of the turn made in this step: 0.02 s at a rate of 5 gives 0.1, a tenth of the
    // way. From 1 upward the blend would overshoot, so the wanted direction is taken outright.
    const float f = dt * lerp;
    if (f >= 1.0f)
        direction = desired;
    else if (f > 0.0f)
        direction = direction + (desired - direction) * f;
    // Blending two unit vectors shortens the result, which would slow the rocket in turns. The
    // test avoids dividing by zero when opposite vectors cancel out.
    if (direction.LengthSquared() > 0.0f)
        direction = direction.Normalized();

    // 5. Move.
    velocity = direction * speed;
    life -= dt;
    const Vector3 step = velocity * dt;
    position += step;

    // 6. The ray from the last position to three steps ahead.
    CollisionObject* struck = nullptr;
    GameMode* mode = GetCurrentGameMode();
    if (PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr)
    {
        // At 100 m/s and 0.02 s a step is 2 m, so the ray covers 8 m: the step just made and three
        // more.
        const Vector3 to = position + step * 3.0f;
        IgnoreTargetTest ignoreShooter(ignoreObject);
        world->RayTestAccept(previousPosition, to, collision, collisionMask, kRayCollisionGroup, &ignoreShooter);
        if (DebugGraphicUtils* debug = DebugGraphicUtils::Instance())
        {
            // Flipped for each ray drawn, so that neighbouring rays can be told apart.
            rocketprojectile_detail::g_rocketDebugColour = !rocketprojectile_detail::g_rocketDebugColour;
            const Color colour = rocketprojectile_detail::g_rocketDebugColour ? Color(255, 0, 0, 255) : Color(0, 0, 255, 255);
            debug->AddLineFromPoints(previousPosition, to, DebugGraphicUtils::kLayerDefault, &colour, 1);
        }
        hitNormal = collision.normal;
        if (collision.bodyB)
        {
            struck = collision.bodyB->GetCollisionObject();
            impactDirection = step.LengthSquared() > 0.0f ? step.Normalized() : direction;
            hit = true;
            // Moved to the contact point, so the streak and pose end there, and the next ray
            // starts there if the rocket flies on.
            position = collision.pointB;
        }
    }
    previousPosition = position;
    UpdateTracer();

    // 7. Pose and smoke.
    matrix = Matrix::FromDirectionAndPosition(direction, position);
    UpdateTrail();
    return struck;
}

void RocketProjectile::UpdateTracer()
{
    // The streak runs from the tracer length behind the rocket up to it, so it bends with a guided rocket
    // instead of stretching back to the launch point as a straight shell's does.
    const float length = params ? params->GetTracerLength() : 0.0f;
    if (!(length > 0.0f))
        return;
    ComputeTrailCorners(position - direction * length, direction, 0.01f, 0.3f, trailCorners);
    BulletsDrawer::Instance().AddProjectileTrail(lifeAtStart, *this);
}

void RocketProjectile::UpdateTrail()
{
    // The difference is the time flown so far: from a life of 8 s, the smoke starts once less than
    // 7.9 s remain.
    if (!trailEffect || lifeAtStart - life <= kRocketTrailDelay)
        return;
    trailEffect->SetEmitting(true);
    const bool zoomed = ignoreObject && ignoreObject->IsPlayerInSpecialMode();
    // Taken from the configuration each time, so the quarter size of the zoom view neither
    // compounds nor remains after zooming out.
    const float base = trailEffect->config ? trailEffect->config->sizeScale : 1.0f;
    trailEffect->SetSizeScale(zoomed ? 0.25f * base : base);
}

void RocketProjectile::Draw()
{
    Scene* scene = GetScene();
    if (!rocketMesh || !scene)
        return;
    const Frustum& frustum = scene->frustum;
    auto distance = [this](const Vector4& plane) {
        return plane.x * position.x + plane.y * position.y + plane.z * position.z + plane.w;
    };
    // The tests use the rocket's position alone, not its extent. The last plane measures depth,
    // kept from 1 m behind it to 300 m in front; planes 0 and 1 then reject a position on their
    // negative side.
    const float depth = distance(frustum.GetPlane(FRUSTUM_PLANE_COUNT - 1));
    if (depth < -1.0f || depth > kRocketDrawDepth || distance(frustum.GetPlane(0)) < 0.0f ||
        distance(frustum.GetPlane(1)) < 0.0f)
        return;
    rocketMesh->RenderPass(matrix, 1);
}
