// Mines and mine fields: enemy touches reported as impacts of the shared mine weapons.
#include "Game/GameObjects/MineObjects.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/EnvWeapon.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Water/Water.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/SoundServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kLandMineWeapon = "landmine_1";
constexpr const char* kWaterMineWeapon = "watermine_1";
constexpr float kSwayAmplitude = 0.8f;  // radians of the rocking angle's swing
constexpr float kSwayRate = 0.75f;      // radians of phase per second
constexpr float kSwayRoll = 0.06544985f;

// A value in [-1, 1) from 24 bits of the placement. The sway is only a look: drawing it from the global
// generator would change every seeded match's later draws (its tanks) with the number of mines on a map.
float PlacementSignedUnit(const Vector3& at)
{
    uint32_t h = 2166136261u;
    for (float v : {at.x, at.y, at.z})
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        h = (h ^ bits) * 16777619u;
    }
    return float(h & 0xFFFFFFu) * (1.0f / 8388608.0f) - 1.0f;
}

void StartNamedEffect(const char* effect, const Vector3& at)
{
    if (!effect || !effect[0])
        return;
    char name[160];
    std::snprintf(name, sizeof(name), "%s.psc", effect);
    SpawnEffect(name, at, Vector3(0.0f, 1.0f, 0.0f), 1.0f);
}

PhysicsBody* MakeTrigger(GameObject* owner, PhysicsShape* shape, const Matrix& transform)
{
    auto* body = new PhysicsBody(0.0f, transform, shape, kHazardTriggerGroup, kHazardTriggerMask, true);
    body->SetCollisionFlags(body->GetCollisionFlags() | 4);
    body->SetCollisionObject(owner);
    body->SetCollisionListener(owner);
    return body;
}
} // namespace

bool ReportHazardImpact(GameObject* source, EnvWeapon* weapon, const char* weaponName, GameObject* object,
                        const PhysicsCollisionInfo* contact, const Vector3& point)
{
    GameMode* mode = GetCurrentGameMode();
    if (!source || !object || object == source || !weapon || !mode || !source->IsEnemy(object))
        return false;
    // Without its own configuration the weapon would borrow another's damage: the touch hurts nobody.
    if (!WeaponMgr::GetInstance().FindWeapon(weaponName))
        return false;
    weapon->SetOwner(source);
    // The weapon's own hit record, which the damage rules read (as a gun's shell fills its gun's): a record
    // of our own left them the weapon's empty one, and a tank took every touch as a graze worth nothing.
    ImpactRecord& impact = weapon->GetImpactRecord();
    impact.Reset();
    if (contact)
        impact.Fill(weapon, *contact);
    impact.weapon = weapon;
    impact.collision.pointB = point;
    impact.hitObject = object;
    Vector3 direction = point - source->GetPosition();
    const float length = direction.Length();
    // A contact at the very centre has no direction of its own: it hits upward.
    direction = length > 1e-6f ? direction * (1.0f / length) : Vector3(0.0f, 1.0f, 0.0f);
    impact.hitDirection = direction;
    mode->OnProjectileImpact(impact);
    return true;
}

// --- mines -------------------------------------------------------------------------------------------------

// A mine is a target of the computer units (when their classes admit it) and of the auto-aim, and takes the
// damage of shells: a shot or a splash can clear it before anything drives over it.
void MineObject::Init()
{
    GameObject::Init();
    m_hitDamage = 1;
}

void MineObject::CreateModel()
{
    GameObject::CreateModel();
    if (m_model)
        m_model->LoadTextures(FilterLinear, WrapRepeat);
    m_swayPhase = PlacementSignedUnit(m_position);
}

void MineObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    m_shape = PhysicsShape::CreateSphere(m_mineDef ? m_mineDef->radius : 5.0f);
    if (!m_shape)
        return;
    Matrix transform;
    NormalizeTransform(m_transform, transform);
    m_body = MakeTrigger(this, m_shape, transform);
}

void MineObject::OnCollisionBegin(PhysicsCollisionInfo& contact)
{
    if (!m_body || contact.GetBodyA() != static_cast<CollisionBody*>(m_body))
        return;
    CollisionBody* other = contact.GetBodyB();
    TriggerBy(other ? other->AsGameObject() : nullptr, &contact, contact.pointB);
}

bool MineObject::TriggerBy(GameObject* object, const PhysicsCollisionInfo* contact, const Vector3& point)
{
    if (m_state != GAMEOBJECT_ALIVE || !object || !IsEnemy(object))
        return false;
    if (m_mineDef && m_mineDef->effect && m_mineDef->effect[0])
    {
        StartNamedEffect(m_mineDef->effect, m_position);
        if (GetDistanceSqToCamera() <= kSoundRangeSq)
            GetSoundServices().PlaySoundFileAt(kSplashSound, m_position, 1.0f, 1.0f);
    }
    const bool water = m_mineDef && m_mineDef->water;
    EnvWeapon* weapon = GetMineWeapons()[water ? 1 : 0];
    ReportHazardImpact(this, weapon, water ? kWaterMineWeapon : kLandMineWeapon, object, contact, point);
    const int32_t before = m_state;
    m_state = GAMEOBJECT_WRECK; // used up
    if (before != GAMEOBJECT_DESTROYED)
        OnDestroyed(0);
    return true;
}

Matrix MineObject::GetDrawTransform() const
{
    if (!m_mineDef || !m_mineDef->water)
        return m_transform;
    // Rocking on the surface: the sway follows the run time and the mine's own phase, and the mine rides the
    // water's height where it floats (its waves, not the still sea level).
    const float s = kSwayAmplitude * std::cos(kSwayRate * GetTimeSeconds() + m_swayPhase);
    Matrix world = Matrix::MakeTransform(Vector3(0.0f, s, -s * kSwayRoll), Vector3(), m_mineDef->scl);
    const float top = m_model ? m_model->boundsCentre.y + (m_model->boundsMax.y - m_model->boundsMin.y) * 0.5f : 0.0f;
    const Water* water = Water::GetCurrent();
    const float surface = water ? water->GetHeight(m_transform.m[12], m_transform.m[14]) : 0.0f;
    world.m[12] = m_transform.m[12];
    world.m[13] = surface - top;
    world.m[14] = m_transform.m[14];
    return world;
}

void MineObject::Render(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 1 || !m_model || !device || m_state != GAMEOBJECT_ALIVE)
        return;
    device->blendState = BlendAdditive;
    m_model->Render(GetDrawTransform());
    device->blendState = BlendOpaque;
}

// --- mine fields -------------------------------------------------------------------------------------------

// As a mine: a field takes the damage of the shells that burst on its volume or near its centre.
void MineFieldObject::Init()
{
    GameObject::Init();
    m_hitDamage = 1;
}

// The model a field holds is its definition's outline of the volume, which the editor draws and the match
// never does: there is nothing to see, so nothing for the auto-aim to lock on, even when the field is made
// a target (a mission may set any object's flag).
const BoundingBox& MineFieldObject::GetLocalBounds()
{
    static const BoundingBox none;
    return none;
}

void MineFieldObject::CreateModel()
{
    GameObject::CreateModel();
    m_random = PlacementSignedUnit(m_position);
}

void MineFieldObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    const Vector3 scale = m_fieldDef ? m_fieldDef->scl : Vector3(5.0f, 5.0f, 5.0f);
    m_shape = m_fieldDef && m_fieldDef->IsBox() ? PhysicsShape::CreateBox(scale) : PhysicsShape::CreateSphere(scale.x);
    if (!m_shape)
        return;
    Matrix transform;
    NormalizeTransform(m_transform, transform);
    m_body = MakeTrigger(this, m_shape, transform);
}

void MineFieldObject::OnCollisionBegin(PhysicsCollisionInfo& contact)
{
    if (!m_body || contact.GetBodyA() != static_cast<CollisionBody*>(m_body))
        return;
    CollisionBody* other = contact.GetBodyB();
    TriggerBy(other ? other->AsGameObject() : nullptr, &contact, contact.pointB);
}

bool MineFieldObject::TriggerBy(GameObject* object, const PhysicsCollisionInfo* contact, const Vector3& point)
{
    if (!ReportHazardImpact(this, GetMineWeapons()[0], kLandMineWeapon, object, contact, point))
        return false;
    if (m_fieldDef)
        StartNamedEffect(m_fieldDef->effect, point);
    return true;
}
