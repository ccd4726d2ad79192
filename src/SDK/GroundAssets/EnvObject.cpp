/*
 * Gives a placed prop its transform and bounds and decides what a hit does to it. Rams, shots and
 * splashes meet in ApplyHit, which first settles the destroy kind, then lets the weapon and the
 * game mode's damage decide whether the prop gives way. If it does, the attacker is slowed and its
 * camera shaken, and the owner is asked to break the prop or to move it towards an end pose over a
 * computed time. SpawnHitEffects also serves the hits that leave the prop standing, so effects
 * don't imply destruction.
 */
#include "SDK/GroundAssets/EnvObject.h"

#include "SDK/GameMap/Script/defs/BasicHumanDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjectFall.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>

namespace envobject_detail
{
constexpr float kPi = 3.14159265f;
constexpr float kSlowRamSpeed = 3.0f;      // world units per second: below it a hard prop pushes back
constexpr float kShakeTime = 0.16f;        // seconds
constexpr float kFallCap = 3.0f;           // seconds: the longest fall
constexpr float kShortestFall = 0.5f;      // seconds
constexpr float kStillAttackerSpeed = 2.0f; // at or below it a ram spawns no material effect

// Selects the materials that give sparks in SpawnHitEffects. The slow-ram test in ApplyHit doesn't
// use it and compares with concrete alone.
bool IsHard(int material)
{
    return material == ENVTYPE_CONCRETE || material == ENVTYPE_METAL || material == ENVTYPE_ROCK ||
           material == ENVTYPE_STREET;
}

// Normalised, or the fallback for a vector too short to have a direction.
Vector3 DirectionOr(const Vector3& v, const Vector3& fallback)
{
    // The limit applies to the squared length, so vectors up to about 1e-6 long take the fallback
    // and the division can't be by zero.
    const float l2 = v.LengthSquared();
    return l2 > 1e-12f ? v * (1.0f / std::sqrt(l2)) : fallback;
}

// The placement rotated by `angle` about `axis` through its own origin (the translation stays).
Matrix RotatedAbout(const Matrix& placement, const Vector3& axis, float angle)
{
    const Vector3 at = placement.GetTranslation();
    Matrix rotation = Matrix::MakeAxisAngle(DirectionOr(axis, Vector3(1, 0, 0)), angle);
    Matrix local = placement;
    // With the translation left in, the rotation would also swing the prop around the world
    // origin, so it is taken out and restored afterwards.
    local.SetTranslation(Vector3::Zero);
    Matrix turned = Matrix::Multiply(rotation, local);
    turned.SetTranslation(at);
    return turned;
}
} // namespace envobject_detail

EnvObject::~EnvObject()
{
    // The definition may already point at another object; only a link to this one is cleared.
    if (m_definition && m_definition->object == this)
        m_definition->object = nullptr;
}

int EnvObject::GetSurfaceKind() { return m_model ? m_model->GetSurfaceKind() : 2; }

int EnvObject::GetMaterial() const { return m_model ? m_model->material : ENVTYPE_UNSET; }

Matrix EnvObject::GetPlacementTransform() const
{
    // The definition's transform wins over the object's own placement, which counts only once
    // m_placed is set.
    return m_definition ? m_definition->transform : (m_placed ? m_placement : Matrix::Identity);
}

// A splash has neither attacker nor axis, so a falling prop takes its direction from the point
// alone.
void EnvObject::OnSplash(const Vector3& point, Weapon* weapon) { ApplyHit(nullptr, weapon, point, nullptr); }

void EnvObject::SetRemoved(bool removed)
{
    // The revision moves only on a real change; setting the same state again leaves it as it was.
    if (removed != m_removed && m_owner)
        ++m_owner->revision;
    m_removed = removed;
}

void EnvObject::ComputeBounds()
{
    // The limits start inverted, so the first point sets both. If no point arrives, the half size
    // stays negative, which is how the empty case is recognised below.
    Vector3 hi(-1e37f, -1e37f, -1e37f), lo(1e37f, 1e37f, 1e37f);
    const Matrix placement = GetPlacementTransform();
    auto grow = [&](const Vector3& local) {
        const Vector3 p = placement.TransformPoint(local);
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    };
    bool seen = false;
    if (m_model)
        for (EnvModelPart* part : m_model->allParts)
        {
            // These are slots 0, 4 and 2 in that order, so the loop's s == 2 means the third
            // entry, which is slot 2 with its own translation.
            const EnvPackedSubMesh* slots[3] = {&part->subMeshes.packed[0], &part->subMeshes.packed[4],
                                                &part->subMeshes.packed[2]};
            for (int s = 0; s < 3; ++s)
            {
                const EnvPackedSubMesh& mesh = *slots[s];
                const Vector3 offset = s == 2 ? part->slot2Translation : Vector3::Zero;
                if (mesh.vertices)
                    for (int i = 0; i < mesh.vertexCount; ++i)
                    {
                        grow(Vector3(mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z) + offset);
                        seen = true;
                    }
                else if (mesh.vertexCount > 0)
                {
                    // Packed into the shared buffers already: the sub-mesh's own box stands for its vertices.
                    for (int corner = 0; corner < 8; ++corner)
                        grow(mesh.boundsCentre + offset +
                             Vector3(corner & 1 ? mesh.boundsHalf.x : -mesh.boundsHalf.x,
                                     corner & 2 ? mesh.boundsHalf.y : -mesh.boundsHalf.y,
                                     corner & 4 ? mesh.boundsHalf.z : -mesh.boundsHalf.z));
                    // Eight transformed corners enclose the mesh, but under a rotated placement
                    // the result can be larger than one made from the vertices.
                    seen = true;
                }
            }
        }
    if (!seen && m_model && m_model->model)
    {
        // A model none of whose meshes was filed into parts: its own box.
        const Model* source = m_model->model;
        // An inverted source box is skipped and ends as the zero box. The bits of corner choose
        // the sides: 5 is binary 101, so maximum x, minimum y, maximum z.
        if (source->boundsMax.x >= source->boundsMin.x)
            for (int corner = 0; corner < 8; ++corner)
                grow(Vector3(corner & 1 ? source->boundsMax.x : source->boundsMin.x,
                             corner & 2 ? source->boundsMax.y : source->boundsMin.y,
                             corner & 4 ? source->boundsMax.z : source->boundsMin.z));
    }
    const Vector3 half = (hi - lo) * 0.5f;
    // Testing x is enough, because grow updates the three axes together.
    if (half.x < 0.0f)
    {
        m_boundsCentre = Vector3::Zero;
        m_boundsHalf = Vector3::Zero;
        return;
    }
    m_boundsCentre = (hi + lo) * 0.5f;
    m_boundsHalf = half;
}

void EnvObject::ShakeCamera(GameObject* attacker, float amount) const
{
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!camera || !attacker || camera->target != attacker)
        return;
    const float v = attacker->GetSpeed();
    // The roll rises with speed: v = 10 and amount = 0.5 give (0.0009 + 0.0001) * 0.5 = 0.0005. A
    // speed of -10 turns the sign, with -0.0008 times the amount.
    camera->AddRoll((v / 10.0f * 0.0009f + 0.0001f) * amount, envobject_detail::kShakeTime);
}

// The attacker, weapon and axis may each be null. The axis matters only for a fall without an
// attacker. The early returns run from refusal through surviving damage to a slow ram, and only a
// hit that passes them all reaches the motion at the end.
void EnvObject::ApplyHit(GameObject* attacker, Weapon* weapon, const Vector3& hit, const Vector3* axis)
{
    using namespace envobject_detail;
    const int material = GetMaterial();
    // Resolved in a local copy: m_destroyKind keeps the configured value, which SpawnHitEffects
    // reads for itself.
    uint8_t kind = m_destroyKind;
    if (kind == EnvObjectDestroyDisable)
    {
        SpawnHitEffects(attacker, hit);
        return;
    }
    if (kind == EnvObjectDestroyBooleanDamage)
        return;
    if (kind == EnvObjectDestroyAuto)
        kind = material == ENVTYPE_TREE ? EnvObjectDestroyFallImpulse : EnvObjectBreak;
    // The two further fall kinds have no motion of their own: they fall as kind 1.
    if (kind == EnvObjectDestroyFall2 || kind == EnvObjectDestroyFall3)
        kind = EnvObjectDestroyFallImpulse;

    GameMode* mode = GetCurrentGameMode();
    GameObject* weaponOwner = weapon ? weapon->GetOwner() : nullptr;
    // A ram without a weapon skips this test, as there is nothing to refuse.
    if (weapon && !weapon->CanHitMaterial(material))
    {
        SpawnHitEffects(attacker, hit);
        if (mode)
            mode->OnEnvObjectHitRefused(weaponOwner, material, weapon);
        return;
    }
    // The attacker takes the blame before the weapon's owner; a refused weapon above is reported
    // under its owner.
    GameObject* blamed = attacker ? attacker : weaponOwner;
    if (mode)
        mode->ApplyEnvObjectDamage(blamed, this, weapon);
    else
        m_life = 0.0f; // the engine's default damage
    if (m_life > 0.0f)
    {
        SpawnHitEffects(attacker, hit);
        return;
    }

    const float v = attacker ? attacker->GetSpeed() : 0.0f;
    const float size = m_model ? m_model->radius : 1.0f;
    PhysicsBody* attackerBody = attacker ? attacker->GetPhysicsBody() : nullptr;
    if (attacker)
    {
        // Points from the hit back to the attacker, so adding it to the velocity pushes the
        // attacker away from the prop.
        const Vector3 dir0 = DirectionOr(attacker->GetTransform().GetTranslation() - hit, Vector3(0, 1, 0));
        const Vector3 lin = attackerBody ? attackerBody->GetLinearVelocity() : attacker->GetVelocity();
        const Vector3 ang = attackerBody ? attackerBody->GetAngularVelocity() : Vector3::Zero;
        const float speed = lin.Length();
        Vector3 hx(1, 1, 1);
        if (m_model && m_model->collisionShape)
            hx = m_model->collisionShape->GetLocalBounds().halfExtents;
        else if (m_model)
            hx = m_model->boundsHalf;
        // Larger props brake more, higher speeds less. Half sizes x = 1 and z = 3 give g = 1 + 1 +
        // 0.1 = 2.1; at v = 60 d is 2.1 * 0.4 = 0.84, at v = 0 it is clamped to 1, and from v =
        // 100 it is 0.
        const float g = hx.z / 3.0f + std::min(hx.z, hx.x) + 0.1f;
        float d = std::clamp(g * (1.0f - v / 100.0f), 0.0f, 1.0f);
        Vector3 spin = Vector3::Zero;
        if (kind == EnvObjectExplode)
        {
            d *= 1.2f;
            // The x axis of the frame that faces dir.
            const Vector3 side = DirectionOr(Vector3::Cross(Vector3(0, 1, 0), dir0), Vector3(1, 0, 0));
            spin = side * -2.0f;
        }
        else if (material == ENVTYPE_TREE)
            d *= 0.9f;

        ObjectDef* def = attacker->GetDefinition();
        if (def && def->IsKindOfTypeId(BasicHumanDef::s_typeId))
            return;
        GameActor* actor = attacker->GetActor();
        const bool aiDriven = actor && actor->GetAI();
        // Uses the length of the velocity, not the signed v. AI-driven attackers are exempt and go
        // through even when slow.
        if (speed < kSlowRamSpeed && !aiDriven && material == ENVTYPE_CONCRETE)
        {
            Vector3 away = dir0;
            // Removes any downward part so the attacker isn't pushed into the ground. An attacker
            // straight below is left with no direction and gets the upward fallback.
            away.y = std::max(away.y, 0.0f);
            away = DirectionOr(away, Vector3(0, 1, 0));
            if (attackerBody)
                attackerBody->SetLinearVelocity(away);
            SpawnHitEffects(attacker, hit);
            ShakeCamera(attacker, d);
            // The prop stands: a slow ram took nothing from it.
            m_life = std::max(m_life, 1.0f);
            return;
        }
        const float factor = attacker->GetDefFactor();
        // A higher factor means a weaker reaction: 45 falls in the third step and gives 0.2.
        const float f = factor <= 30.0f ? 0.3f : factor <= 40.0f ? 0.25f : factor <= 50.0f ? 0.2f
                        : factor <= 60.0f ? 0.15f : 0.1f;
        const float m = f * d;
        ShakeCamera(attacker, m);
        if (attackerBody)
        {
            // f enters twice, once inside m. With f = 0.2, d = 0.5 and speed = 10, m is 0.1 and
            // the added velocity is 0.1 * 10 * 0.2 * 0.75 = 0.15.
            attackerBody->SetLinearVelocity(lin + dir0 * (m * speed * f * 0.75f));
            attackerBody->SetAngularVelocity(ang + spin * (f * 0.75f));
        }
    }

    // Comes after the slow-ram return, so a prop that stood its ground isn't reported as
    // destroyed.
    if (mode && blamed)
        mode->OnEnvObjectDestroyed(blamed, this, weapon);

    const Matrix placement = GetPlacementTransform();
    Matrix target = placement;
    float cap = kFallCap;
    switch (kind)
    {
    case EnvObjectDestroyFallImpulse:
        if (attacker)
        {
            const Matrix& world = attacker->GetTransform();
            const Vector3 attackerX(world.m[0], world.m[1], world.m[2]);
            // A quarter turn about the attacker's x axis; a negative speed reverses it, so the
            // prop falls to the other side.
            target = RotatedAbout(placement, attackerX, -(kPi / 2.0f) * (v < 0.0f ? -1.0f : 1.0f));
            if (material == ENVTYPE_TREE)
                cap = std::clamp(3.0f - (v / 12.0f) * 2.0f, 1.0f, 3.0f);
        }
        else if (axis)
            target = RotatedAbout(placement, *axis, -kPi / 2.0f);
        else
        {
            // Only the horizontal side of the hit counts: a hit 5 up and 2 along z leaves (0, 0,
            // 2), and the tilt axis becomes x.
            Vector3 away = hit - m_position;
            away.y = 0.0f;
            // A hit straight above (or at) the prop gives no side to fall from: it tips about x.
            const Vector3 across = DirectionOr(Vector3::Cross(Vector3(0, 1, 0), away), Vector3(1, 0, 0));
            target = RotatedAbout(placement, across, kPi / 2.0f);
        }
        target.SetTranslation(m_position);
        break;
    case EnvObjectDestroyDisapear:
        break;
    case EnvObjectDestroyFallGravity:
        // Element 13 is the height of the translation, so the prop sinks upright by its size.
        target.m[13] -= size;
        break;
    case EnvObjectBreak:
    case EnvObjectExplode:
        // The owner breaks the prop only when an attacker or weapon caused the hit. Both kinds
        // return here, as they have no end pose to move to.
        if ((attacker || weapon) && m_owner)
            m_owner->BreakObject(this);
        SpawnHitEffects(attacker, hit);
        return;
    default:
        break;
    }
    float duration = size * 0.1f;
    // Size 3 gives 0.3 and is raised to 0.5 seconds, size 20 gives 2, and size 50 gives 5 and is
    // cut to the cap.
    duration = duration > kShortestFall ? std::min(duration, cap) : kShortestFall;
    EnvObjectFall* fall = m_owner ? m_owner->StartDestruction(this, target, duration) : nullptr;
    if (fall && attacker)
    {
        const Matrix& world = attacker->GetTransform();
        const Vector3 z(world.m[8], world.m[9], world.m[10]);
        // Points against the attacker's z axis when it moves forward, along it otherwise; a size
        // of 4 gives a length of 6.
        fall->offset = DirectionOr(z * (v >= 0.0f ? -1.0f : 1.0f), Vector3::Zero) * (size * 1.5f);
    }
    SpawnHitEffects(attacker, hit);
}

void EnvObject::SpawnHitEffects(GameObject* attacker, const Vector3& hit)
{
    using namespace envobject_detail;
    const float size = m_model ? m_model->radius : 1.0f;
    if (m_destroyKind == EnvObjectExplode)
    {
        static const char* const kExplosions[4] = {"eplosion.psc", "eplosion2.psc", "eplosion3.psc",
                                                   "eplosion4.psc"};
        // The mask yields 0 to 3, matching the four names, and works only for a power-of-two
        // count. The scale is 1 at size 4 and reaches its limit of 1.5 at size 8.
        SpawnEffect(kExplosions[GlobalRandom().NextU32() & 3], m_position, Vector3(0, 1, 0),
                    std::clamp(size / 8.0f + 0.5f, 0.5f, 1.5f));
        static const char* const kBangs[2] = {"data/sounds/events/tank_destroyed_1.wav",
                                              "data/sounds/events/tank_destroyed_2.wav"};
        if (SoundData* bang = LoadSoundData(kBangs[GlobalRandom().NextU32() & 1]))
            if (SoundSourceBuffered* source = PlaySound3DAt(bang, m_position, 1.0f, 1.0f))
            {
                source->minDistance = 25.0f;
                source->maxDistance = 250.0f;
                source->ApplyMinMaxDistance();
            }
    }
    // Hits without an attacker pass this test, so shots and splashes still get their material
    // effect.
    if (attacker && attacker->GetSpeed() <= kStillAttackerSpeed)
        return;
    const int material = GetMaterial();
    const char* name = nullptr;
    Vector3 at = hit;
    bool tankPlaces = true;
    if (material == ENVTYPE_WOOD || material == ENVTYPE_TREE || material == ENVTYPE_FENCE)
        name = "env_debris_s.psc";
    else if (IsHard(material))
        name = "env_sparks.psc";
    else if (material == ENVTYPE_PROP)
    {
        name = "env_dust.psc";
        // Dust rises from the prop's origin instead of the hit point. With tankPlaces false, a
        // tank adds its own effect at the hit and the general one still follows.
        at = m_position;
        tankPlaces = false;
    }
    // Materials outside these groups, such as ice or an unset one, have no effect of their own.
    if (!name)
        return;
    if (attacker && attacker->AsTank())
    {
        PConfig* config = PCfgMgr::GetConfig(name);
        if (config)
            attacker->SpawnEffectAt(config, hit);
        if (tankPlaces)
            return;
    }
    SpawnEffect(name, at, Vector3(0, 1, 0), 1.0f);
}
