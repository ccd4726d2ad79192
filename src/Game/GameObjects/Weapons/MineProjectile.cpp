/*
 * Moves a mine through a small state machine stepped by Update: a fall computed from
 * startPosition, a landing that ties the mine to the ground or to a carrier, then arming and a
 * watch for enemies. SetGun has to run before the first step, because it supplies the meshes, the
 * owner's team and a thrown mine's real starting point. RayTest leaves its result in collision and
 * hitNormal, which the landing, support and explosion steps read. The countdown runs beside the
 * states, so a mine can blink and explode while still falling.
 */
#include "Game/GameObjects/Weapons/MineProjectile.h"

#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartWeapons.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/IgnoreTargetTest.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/math/Random.h"

#include <cmath>

namespace mineprojectile_detail
{
constexpr float kTwoPi = 6.28318530718f;

// A unit vector across n (n unit).
Vector3 MineAcross(const Vector3& n)
{
    // The cross product shrinks to nothing when both vectors are parallel, so a nearly vertical n
    // takes the x axis as helper. Level ground, n = (0, 1, 0), gives (0, 0, 1).
    const Vector3 helper = std::fabs(n.y) < 0.9f ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);
    return Vector3::Cross(helper, n).Normalized();
}
} // namespace mineprojectile_detail

MineProjectile::MineProjectile(float value, const Vector3& start, const Vector3& heading) : Projectile(start, heading)
{
    // The comparison also turns a NaN into 0.
    throwValue = value > 0.0f ? value : 0.0f;
    dropped = throwValue <= kMineDroppedThrow;
    armDelay = dropped ? 1.0f : 0.4f;
    lifetime = dropped ? 40.0f : 30.0f;
    triggerRadius = dropped ? 15.0f : 10.0f;
    // The countdown is added on top of the lifetime: a dropped mine starts with 41 s and begins to
    // blink when 1 s is left, after 40 s.
    life = lifetime + countdownTime;
    lifeAtStart = life;
    // The negated test catches NaN as well as a zero vector, neither of which can be normalized.
    if (!(direction.LengthSquared() > 0.0f) || !std::isfinite(direction.LengthSquared()))
        direction = Vector3(0.0f, 0.0f, -1.0f);
    else
        direction = direction.Normalized();
    velocity = Vector3(0.0f, 0.0f, 0.0f); // the mine moves itself
    spinAxis = Vector3(1.0f, 0.5f, 1.0f).Normalized();
    spinRate = throwValue * kMineSpinPerThrow;
    matrix.SetTranslation(start);
    previousPosition = start;
    startPosition = start;
    // A throw value of 0.5 gives 15 m/s along the heading and a spin of 7.5 rad/s; 0 gives a
    // vertical fall without spin.
    startVelocity = direction * (throwValue * kMineThrowSpeed);
}

// Particle systems ask their parent for its transform, so they must let go of the mine before it
// is destroyed.
MineProjectile::~MineProjectile() { DetachEffectsFromParent(this); }

void MineProjectile::SetGun(Weapon* newGun)
{
    Projectile::SetGun(newGun);
    // Without an ignoreObject at this point ownerTeam stays -1, and CheckTrigger then never fires;
    // the mine still expires by time.
    if (ignoreObject)
        ownerTeam = ignoreObject->GetTeamId();
    auto* layer = newGun && newGun->IsKindOfTypeId(MineLayer::s_typeId) ? static_cast<MineLayer*>(newGun) : nullptr;
    TankAsmPartMine* part = layer ? layer->minePart : nullptr;
    if (Model* model = part ? part->GetModel() : nullptr)
    {
        mineMesh = model->FindMesh("mine");
        lightOffMesh = model->FindMesh("light_off");
        lightOnMesh = model->FindMesh("light_on");
        spikeMesh = model->FindMesh("spike");
    }
    if (mineMesh)
    {
        // The texture may not be loaded yet, so it is requested before the pointer is read below.
        if (mineMesh->material && !mineMesh->material->texture && mineMesh->model)
            mineMesh->model->LoadTextures(nullptr, nullptr);
        mineTexture = mineMesh->material ? mineMesh->material->texture : nullptr;
        // The distance from the mesh origin down to its lowest point: a boundsMin.y of -0.1 lifts
        // the origin 0.1 m, so the mine rests on the surface.
        heightOffset = -mineMesh->boundsMin.y;
    }
    // A thrown mine leaves from the part's launch node.
    if (!dropped && part && layer)
        if (const Matrix* node = part->GetMuzzleTransform(0))
        {
            Matrix base;
            layer->GetBaseTransform(base);
            position = Matrix::Multiply(base, Matrix::Multiply(*part->GetSecondMatrix(), *node)).GetTranslation();
        }
    matrix = Matrix::FromDirectionAndPosition(direction, position);
    spinAngle = 0.0f;
    // The fall is computed from startPosition, so it must follow the move to the launch node.
    previousPosition = position;
    startPosition = position;
}

void MineProjectile::OnObjectRemoved(GameObject* object)
{
    if (object && object == carrier)
    {
        // The pointer is dropped without asking the object for anything; the fall starts from the
        // last stored position.
        carrier = nullptr;
        FallAgain();
    }
}

CollisionObject* MineProjectile::RayTest(const Vector3& from, const Vector3& to)
{
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (!world)
        return nullptr;
    IgnoreTargetTest ignoreOwner(ignoreObject);
    // Callers judge a hit by collision.bodyB rather than by the returned object, so a body without
    // a collision object still counts.
    world->RayTestAccept(from, to, collision, collisionMask, kRayCollisionGroup, &ignoreOwner);
    hitNormal = collision.normal;
    return collision.bodyB ? collision.bodyB->GetCollisionObject() : nullptr;
}

void MineProjectile::StartCountdown()
{
    expiring = true;
    blinkTimer = 0.0f;
    // A trigger cuts the remaining life to the countdown, however much was left.
    life = countdownTime;
}

CollisionObject* MineProjectile::Update()
{
    const float dt = FrameTime;
    hit = false;
    stateTimer += dt;
    life -= dt;

    if (!expiring && life <= countdownTime)
        StartCountdown();
    if (expiring)
    {
        blinkTimer += dt;
        if (life <= 0.0f)
        {
            // The explosion hits what lies beneath the mine.
            const Vector3 up = matrix.GetColumn3(1).Normalized();
            const Vector3 centre = matrix.GetTranslation();
            // The ray follows the mine's own up axis, so a mine on a slope or wall strikes the
            // surface it sits on. It starts 0.2 m above the centre and ends 1 m below it.
            const Vector3 from = centre + up * 0.2f;
            const Vector3 to = centre - up * 1.0f;
            CollisionObject* struck = RayTest(from, to);
            if (collision.bodyB)
            {
                impactDirection = (to - from).Normalized();
                hit = true;
            }
            return struck;
        }
    }

    switch (state)
    {
    case MINE_FALLING:
    {
        previousPosition = position;
        const float t = stateTimer;
        // Position comes from the time since the fall began, not from summed steps, so the frame
        // rate does not change the arc. A dropped mine is 4.9 m down after 1 s.
        position = startPosition + startVelocity * t + Vector3(0.0f, -0.5f * kMineGravity * t * t, 0.0f);
        matrix = Matrix::MakeAxisAngle(spinAxis, spinAngle);
        matrix.SetTranslation(position);
        spinAngle += spinRate * dt;
        const Vector3 s = position - previousPosition;
        // The ray covers three steps: the one just made, plus one before and one after it. A
        // surface at the very start of the step is still met, and a fast mine does not pass
        // through a thin one.
        CollisionObject* struck = RayTest(previousPosition - s, position + s);
        if (collision.bodyB)
            Land(struck);
        break;
    }
    case MINE_LANDED:
        if (stateTimer > armDelay)
        {
            state = MINE_ARMED;
            stateTimer = 0.0f;
            spikeScale = 0.5f;
        }
        SettleOrFollow();
        break;
    case MINE_ARMED:
        // Growing from 0.5 at 2 per second, the spike is full after 0.25 s and is capped at 1.
        spikeScale = spikeScale + kMineSpikeGrowth * dt < 1.0f ? spikeScale + kMineSpikeGrowth * dt : 1.0f;
        CheckTrigger();
        SettleOrFollow();
        break;
    default: break;
    }
    return nullptr;
}

void MineProjectile::Land(CollisionObject* struck)
{
    using namespace mineprojectile_detail;
    position = collision.pointB;
    state = MINE_LANDED;
    stateTimer = 0.0f;
    spikeScale = 0.5f;
    Vector3 up = hitNormal;
    up = up.LengthSquared() > 0.0f && std::isfinite(up.LengthSquared()) ? up.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
    // Up along the surface's normal, turned about it by a random angle.
    const Vector3 across = MineAcross(up);
    // The matrix is a pure rotation, so transforming the vector as a point adds no offset.
    const Vector3 forward =
        (Matrix::MakeAxisAngle(up, RandomRange(0.0f, kTwoPi)).TransformPoint(across)).Normalized();
    matrix = Matrix::MakeFrame(position + up * heightOffset, forward, up);
    // The ground is tested from just above to just below the resting point from now on.
    previousPosition = position + up * kMineSupportProbe;
    startVelocity = Vector3(0.0f, 0.0f, 0.0f);
    startPosition = position;
    carrier = nullptr;
    if (GameObject* object = struck ? struck->AsGameObject() : nullptr)
    {
        Matrix inverse;
        // A carrier whose matrix cannot be inverted cannot carry: the mine lies where it landed.
        if (Matrix::GetInverse(object->GetTransform(), inverse))
        {
            carrier = object;
            // The mine's pose in the carrier's space; SettleOrFollow multiplies it by the
            // carrier's current transform to get the world pose back.
            relativeMatrix = Matrix::Multiply(inverse, matrix);
        }
    }
}

void MineProjectile::FallAgain()
{
    // Only the state and the fall are reset. Life and a running countdown go on, and after the
    // next landing the full arming delay applies again.
    state = MINE_FALLING;
    stateTimer = 0.0f;
    spikeScale = 0.5f;
    startPosition = position;
    startVelocity = Vector3(0.0f, 0.0f, 0.0f);
    previousPosition = position;
}

void MineProjectile::SettleOrFollow()
{
    if (carrier)
    {
        matrix = Matrix::Multiply(carrier->GetTransform(), relativeMatrix);
        position = matrix.GetTranslation();
        // Keeping position current lets a later fall start where the carrier has brought the mine.
        previousPosition = position;
        if (carrier->GetState() != GAMEOBJECT_ALIVE)
        {
            carrier = nullptr;
            FallAgain();
        }
        return;
    }
    // Land put previousPosition 0.1 m above the contact point, so mirroring it through position
    // ends the ray 0.1 m below.
    RayTest(previousPosition, position + (position - previousPosition));
    if (!collision.bodyB)
        FallAgain();
}

void MineProjectile::CheckTrigger()
{
    if (expiring)
        return;
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    // A team below 0 means no owner was known, so no relation can be looked up.
    if (!mode || !teams || ownerTeam < 0)
        return;
    const Vector3 at = matrix.GetTranslation();
    const float radiusSq = triggerRadius * triggerRadius;
    for (GameObject* object : mode->GetObjects())
    {
        if (!object || !object->TakesHitDamage() || !object->IsEnabledAndAlive() || !object->GetPhysicsBody())
            continue;
        if (teams->GetRelation(ownerTeam, object->GetTeamId()) != TEAM_RELATION_ENEMY)
            continue;
        // Squared distances avoid a root: a radius of 15 m compares against 225. The first enemy
        // found is enough, so the scan ends there.
        if (Vector3::DistanceSquared(object->GetPosition(), at) < radiusSq)
        {
            StartCountdown();
            return;
        }
    }
}

void MineProjectile::Draw()
{
    if (!mineMesh)
        return;
    mineMesh->RenderPass(matrix, 1);
    // The whole part of the product is the number of light changes so far, and odd means lit: at
    // 0.05 s it is 0 (off), at 0.1 s it is 1 (on).
    const bool lit = expiring && (static_cast<int>(blinkTimer * kMineBlinkRate) & 1) != 0;
    if (Mesh* light = lit ? lightOnMesh : lightOffMesh)
        light->RenderPass(matrix, 1);
    if (state == MINE_ARMED && spikeMesh)
        spikeMesh->RenderPass(Matrix::Multiply(matrix, Matrix::MakeUniformScale(spikeScale)), 1);
}
