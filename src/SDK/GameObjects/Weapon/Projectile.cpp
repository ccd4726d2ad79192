/*
 * Flies a single projectile by ray tests, with its trail, its light and a model shared by all
 * shots. The constructor derives direction, life and trail corners from the start velocity;
 * SetParams then adds colours and light. Each Update tests the path of one step, moves the shot to
 * the hit point or the step's end, and queues a trail when the whole step was flown. Update
 * returns the object struck, but a body without one also stops the shot, so callers need the hit
 * flag as well. Draw only reads the resulting position and direction.
 */
#include "SDK/GameObjects/Weapon/Projectile.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "SDK/GameObjects/Weapon/ProjectileParamsView.h"
#include "SDK/GameObjects/Weapon/RayFilters.h"
#include "SDK/GameObjects/Weapon/ShotTunnels.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Matrix.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <cmath>

namespace
{
// Half the side of the square a projectile may cross when the scene has no terrain (metres): a match is
// never wider, so a shot into the sky still ends.
constexpr float kProjectileWorldHalfExtent = 4096.0f;
constexpr const char* kProjectileModelFile = "data/models/weapons/bullet.POD";
PersistentModelSlot g_projectileModel(kProjectileModelFile);

GeoTerrain* ProjectileSceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

// The frame whose forward axis (-Z) is the unit direction, x horizontal; a vertical direction (no
// horizontal part) takes world x as its x axis.
Matrix ProjectileFrame(const Vector3& direction)
{
    if (direction.x * direction.x + direction.z * direction.z > 1e-8f)
        return Matrix::FromDirection(direction);
    // Straight up, (0, 1, 0), gives z = (0, -1, 0) and y = (0, 0, 1), still a right-handed frame.
    const Vector3 x(1.0f, 0.0f, 0.0f);
    const Vector3 z = -direction;
    const Vector3 y = Vector3::Cross(z, x);
    Matrix m;
    m.m[0] = x.x, m.m[1] = x.y, m.m[2] = x.z;
    m.m[4] = y.x, m.m[5] = y.y, m.m[6] = y.z;
    m.m[8] = z.x, m.m[9] = z.y, m.m[10] = z.z;
    return m;
}

bool IsTerrainHeightField(CollisionBody* body)
{
    // A missing body, physics body or shape at any link counts as not terrain.
    PhysicsBody* physics = body ? body->GetPhysicsBody() : nullptr;
    PhysicsShape* shape = physics ? physics->GetShape() : nullptr;
    return shape && shape->GetShape() && shape->GetShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
}
} // namespace

void ComputeTrailCorners(const Vector3& position, const Vector3& direction, float headScale, float offsetScale,
                         Vector3 out[8])
{
    const Matrix frame = ProjectileFrame(direction);
    // The eighth of a turn about the flight direction sets the two crossed quads diagonally.
    // Entries 0 to 3 become fixed points around the position, 4 to 7 bare offsets.
    const Matrix turn = Matrix::MakeAxisAngle(direction, 3.14159265f * 0.25f);
    const Vector3 x1 = turn.TransformDirection(frame.GetColumn3(0));
    const Vector3 y1 = turn.TransformDirection(frame.GetColumn3(1));
    out[0] = position - x1 * headScale;
    out[1] = position + x1 * headScale;
    out[2] = position - y1 * headScale;
    out[3] = position + y1 * headScale;
    out[4] = -x1 * offsetScale;
    out[5] = x1 * offsetScale;
    out[6] = -y1 * offsetScale;
    out[7] = y1 * offsetScale;
}

Projectile::Projectile(const Vector3& startPosition, const Vector3& startVelocity)
    : position(startPosition), launchPosition(startPosition), velocity(startVelocity)
{
    light.Init(kProjectileLightPriority);
    const float speed = velocity.Length();
    // A shot fired with no speed has no direction; it points forward and ends at once.
    direction = speed > 0.0f ? velocity * (1.0f / speed) : Vector3(0.0f, 0.0f, -1.0f);

    GeoTerrain* terrain = ProjectileSceneTerrain();
    const float halfWidth = terrain ? terrain->GetBounds().half.x : kProjectileWorldHalfExtent;
    const float cellSize = terrain && terrain->GetCellSize() > 0.0f ? terrain->GetCellSize() : 1.0f;
    // Time to cross the full width of the world: without terrain, 8192 m at 512 m/s gives 16 s.
    life = speed > 0.0f ? 2.0f * halfWidth / speed : 0.0f;
    lifeAtStart = life;
    // Terrain cells crossed in one step, rounded up and kept within 1 to 1,000,000 so that the
    // cast cannot overflow: 6 m a step over 4 m cells gives 2.
    const float cells = std::ceil(speed * FrameTime / cellSize);
    subStepCount = cells > 1.0f ? (cells < 1e6f ? static_cast<int32_t>(cells) : 1000000) : 1;

    // The trail is 0.02 m across at the launch point and widens to 0.6 m at the shot.
    ComputeTrailCorners(position, direction, 0.01f, 0.3f, trailCorners);
    // Kept only while debug drawing is on.
    const Color red(255, 0, 0, 255);
    if (DebugGraphicUtils* debug = DebugGraphicUtils::Instance())
        debug->AddLineFromPoints(launchPosition, launchPosition + direction, DebugGraphicUtils::kLayerDefault, &red, 1);

    // Requests the shared model now, because Draw and GetSharedModel only peek at the slot.
    g_projectileModel.Get();
}

Projectile::~Projectile()
{
    // The manager was given a pointer to this member, so the light must leave it before the
    // projectile's memory goes.
    if (m_lightAdded && light.manager)
        light.manager->RemoveLight(&light);
}

Model* Projectile::GetSharedModel() { return g_projectileModel.Peek(); }

void Projectile::SetParams(ProjectileParamsView* newParams)
{
    // Null keeps the current parameters and applies them again.
    if (newParams)
        params = newParams;
    if (!params)
        return;
    trailColour = params->GetTrailColour();
    const Color* lightColour = params->GetLightColour();
    if (params->GetLightRadius() > 0.0f && lightColour)
    {
        // Bytes become 0 to 1 and are then tripled, so a full channel of 255 gives 3.0.
        light.color = Vector3(lightColour->r / 255.0f, lightColour->g / 255.0f, lightColour->b / 255.0f) * 3.0f;
        light.SetRadiusAndPosition(params->GetLightRadius(), position);
        // Added once at most; without a light manager the flag stays false and a later call can
        // still add it.
        if (!m_lightAdded && LightManager::Get())
        {
            LightManager::Get()->AddLight(&light);
            m_lightAdded = true;
        }
    }
}

CollisionObject* Projectile::Update()
{
    // The last step is cut to the life left, yet life loses a full FrameTime: 0.005 s left with a
    // 0.02 s step moves 0.005 s and leaves -0.015 s. Call Update only while life is not negative,
    // or the shot would move backwards.
    const float t = life < FrameTime ? life : FrameTime;
    const Vector3 step = velocity * t;
    life -= FrameTime;
    const Vector3 from = position;
    const Vector3 to = from + step;

    const float radius = params ? params->GetLightRadius() : 0.0f;
    if (m_lightAdded)
        light.SetRadiusAndPosition(radius, to);

    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    CollisionObject* hitObject = nullptr;
    hit = false;
    if (world)
    {
        // Without this filter the ray could meet the object held in ignoreObject, next to which
        // the shot may start.
        IgnoreTargetTest ignoreShooter(ignoreObject);
        world->RayTestAccept(from, to, collision, collisionMask, kRayCollisionGroup, &ignoreShooter);
        hitNormal = collision.normal;
        // Inside a tunnel entrance the terrain does not stop the shot: probe 0.1 m past the surface without
        // the terrain group, then test the rest of the step with the full mask, as often as it meets the
        // terrain in an entrance again.
        for (int guard = 0; guard < 8 && collision.bodyB && IsTerrainHeightField(collision.bodyB) &&
                            ShotTunnels::IsInsideEntrance(collision.pointB);
             ++guard)
        {
            const Vector3 surface = collision.pointB;
            Vector3 along = to - surface;
            const float rest = along.Length();
            // The step ends exactly on the surface: there is no direction to normalise, and the
            // terrain hit stands.
            if (rest <= 0.0f)
                break;
            along *= 1.0f / rest;
            const Vector3 probeEnd = surface + along * kProjectileTunnelProbe;
            const uint16_t probeMask = static_cast<uint16_t>(collisionMask & ~kCollisionTerrain);
            world->RayTestAccept(surface, probeEnd, collision, probeMask, kRayCollisionGroup, &ignoreShooter);
            hitNormal = collision.normal;
            // Either something other than terrain lies in the probed stretch, or the probe already
            // covered the rest of the step. With 5 m left, the next test covers the remaining 4.9
            // m.
            if (collision.bodyB || rest <= kProjectileTunnelProbe)
                break;
            world->RayTestAccept(probeEnd, to, collision, collisionMask, kRayCollisionGroup, &ignoreShooter);
            hitNormal = collision.normal;
        }
        hitObject = collision.bodyB ? collision.bodyB->GetCollisionObject() : nullptr;
    }

    // A body without an object (the ground plane, the water) stops the shot all the same.
    const bool struck = collision.bodyB != nullptr;
    bool flewWholeStep = true;
    if (!struck)
    {
        position = to;
    }
    else
    {
        position = collision.pointB;
        impactDirection = step.LengthSquared() > 0.0f ? step.Normalized() : direction;
        hit = true;
        flewWholeStep = false;
    }

    // A passed object is still reported through hit and the return value; only the position moves
    // on to the step's end. With a limit of 3, a shot that has used 2 flies on and one that has
    // used 3 stays at the hit point. Update only compares penetrationUsed and never raises it. A
    // body without an object cannot be passed.
    if (params && params->GetPassThroughLimit() > 0.0f)
    {
        if (!struck)
        {
            lastPenetrated = nullptr;
        }
        else if (hitObject && (hitObject->AsBooleanDamage() || hitObject->AsEnvObject() || hitObject->AsGameObject()) &&
                 params->GetPassThroughLimit() > penetrationUsed)
        {
            position = to;
            flewWholeStep = true;
        }
    }

    // A shot that stops adds no trail for this step.
    if (flewWholeStep)
        BulletsDrawer::Instance().AddProjectileTrail(lifeAtStart, *this);
    return hitObject;
}

void Projectile::Draw()
{
    Scene* scene = GetScene();
    Model* model = g_projectileModel.Peek();
    if (!model || !scene)
        return;
    const Frustum& frustum = scene->frustum;
    auto distance = [this](const Vector4& plane) {
        return plane.x * position.x + plane.y * position.y + plane.z * position.z + plane.w;
    };
    // Tests the shot's centre against three planes only: from 1 m behind the last plane to 100 m
    // beyond it, and not behind the first two.
    const float nearDistance = distance(frustum.GetPlane(FRUSTUM_PLANE_COUNT - 1));
    if (nearDistance < -1.0f || nearDistance >= 100.0f || distance(frustum.GetPlane(0)) < 0.0f ||
        distance(frustum.GetPlane(1)) < 0.0f)
        return;
    Matrix world = ProjectileFrame(direction);
    world.SetTranslation(position);
    model->Render(world);
}

void Projectile::SetGun(Weapon* newGun)
{
    gun = newGun;
    // A null gun leaves aimed as it was; a gun without a configuration makes it false.
    if (gun)
        aimed = gun->GetConfig() && gun->GetConfig()->IsAimType2();
}
