// The game mode's side of shots and trees: impact effects and damage, environment objects near an impact,
// the weapon-hit message, a vehicle running into a tree, and the damage record's wire form.
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/utils/DataBuffer.h"

#include <cmath>
#include <cstring>

namespace
{
// Environment objects within this distance of an impact are struck (world units).
constexpr float kImpactEnvRadius = 10.0f;
// The effect sound a tree hit plays, and how long a felled tree takes to fall (seconds).
constexpr int32_t kTreeHitSound = 8;
constexpr float kTreeFallTime = 1.5f;

// Only the low 16 bits travel. An id of -1 becomes 0xFFFF, the same value as no object, and
// ReadDamageRecord turns both into null.
uint16_t DamageRecordIdOf(GameObject* object)
{
    return object ? static_cast<uint16_t>(object->GetId() & 0xFFFF) : 0xFFFF;
}
} // namespace

// The mode owns the model it is given and deletes the previous one. Setting the current model
// again must do nothing, or the mode would keep a deleted pointer.
void GameMode::SetEnvModel(EnvObjects* model)
{
    if (model == m_envModel)
        return;
    delete m_envModel;
    m_envModel = model;
}

void GameMode::SpawnImpactEffect(ImpactRecord& impact)
{
    CollisionBody* body = impact.GetHitBody();
    GameObject* shooter = impact.weapon ? impact.weapon->GetOwner() : nullptr;
    // A shot that meets its own shooter's body shows no effect.
    if (body && shooter && body->GetCollisionObject() == static_cast<CollisionObject*>(shooter))
        return;
    // Water is recognised by identity with the ground plane body; a hit without a body gets the
    // smoke.
    const bool water = body && body == GetGroundPlaneBody();
    PConfig* config = PCfgMgr::GetConfig(water ? "missile_explode_water.psc" : "smoke_light.psc");
    if (!config)
        return;
    const Vector3& point = impact.GetHitPoint();
    auto* system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    system->SetPosition(point.x, point.y, point.z);
    GameCamera* camera = GetCamera();
    system->distanceSq = camera ? Vector3::DistanceSquared(point, camera->transform.GetTranslation()) : 0.0f;
    AddEffect(system);
}

// Handles one impact in a fixed order: effect, hit hook, splash on environment objects, direct
// damage, then the message. The splash does not depend on what body was struck.
void GameMode::OnProjectileImpact(ImpactRecord& impact)
{
    SpawnImpactEffect(impact);
    OnProjectileHit(impact);

    const Vector3& point = impact.GetHitPoint();
    if (m_envModel)
    {
        const int cell = m_envModel->CellIndexAt(point);
        if (cell >= 0)
            m_envModel->ApplySplash(kImpactEnvRadius, cell, point, impact.weapon);
    }

    CollisionBody* body = impact.GetHitBody();
    GameObject* struck = body ? body->AsGameObject() : nullptr;
    GameObject* shooter = impact.weapon ? impact.weapon->GetOwner() : nullptr;
    // Direct damage needs a struck game object that is the shooter's enemy. A shooter is found
    // only through a weapon, so the weapon is not null inside this branch.
    if (struck && shooter && shooter->IsEnemy(struck))
    {
        struck->SetHitMark(true);
        struck->ApplyDamage(impact.weapon->GetDamage());
    }

    // The message goes out for every impact, including those that damaged nobody.
    Message_WeaponHit* message = Message_WeaponHit::Create();
    message->SetManager(&m_messageSystem);
    message->collision = impact.collision;
    message->weapon = impact.weapon;
    message->shotDistance = impact.timeOfFlight;
    message->point = point;
    message->normal = impact.GetHitNormal();
    message->hitRecord = &impact;
    message->Send();
}

namespace impacts_train
{
// The train among the contact's two bodies: the one that is not the object's.
TrainObject* ContactTrain(GameObject* object, PhysicsCollisionInfo& contact)
{
    // The first owner that is not the object decides: if it is no train, the cast gives null and
    // the other body is not tried.
    for (CollisionBody* body : {contact.GetBodyB(), contact.GetBodyA()})
    {
        GameObject* owner = body ? body->AsGameObject() : nullptr;
        if (owner && owner != object)
            return dynamic_cast<TrainObject*>(owner);
    }
    return nullptr;
}
} // namespace impacts_train

// Damage grows with the relative speed and the object's factor, and shrinks with the train's
// factor. With equal factors, a relative speed of 30 gives r = 0.5 and damage 0.2; 120 gives 0.8,
// capped to 0.4. At 6 or below r does not exceed 0.1 and nothing is hurt.
float GameMode::GetTrainContactDamage(GameObject* object, GameObject* train)
{
    if (!object || !train)
        return 0.0f;
    const Vector3 a = object->GetVelocity();
    const Vector3 b = train->GetVelocity();
    const Vector3 d(a.x - b.x, a.y - b.y, a.z - b.z);
    const float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 60.0f;
    const float trainFactor = train->GetDefFactor();
    // A train of factor 0 (or no number) weighs nothing: it cannot hurt what it touches.
    if (!(r > 0.1f) || !(trainFactor > 0.0f) || !std::isfinite(trainFactor))
        return 0.0f;
    const float damage = object->GetDefFactor() * r * 0.4f / trainFactor;
    // The negated test also turns a NaN, as well as a zero or negative object factor, into no
    // damage.
    if (!(damage > 0.0f))
        return 0.0f;
    return damage < 0.4f ? damage : 0.4f;
}

void GameMode::OnTrainContact(GameObject* object, PhysicsCollisionInfo& contact)
{
    TrainObject* train = impacts_train::ContactTrain(object, contact);
    if (!object || !train || !object->GetContactFlag() || !train->GetContactFlag() || !object->IsEnemy(train))
        return;
    const float damage = GetTrainContactDamage(object, train);
    if (damage <= 0.0f)
        return;
    // A network client works out the damage and reports it to its listener, but leaves the
    // object's life alone.
    if (!IsNetworkClient())
    {
        object->SetAttacker(train);
        object->SetAttackerMode(kDamageKindTrain);
        object->SetHitMark(true);
        object->ApplyDamage(damage);
    }
    if (IGameListener* listener = GetGameListener())
    {
        DamageRecord record;
        record.attacker = object->GetAttacker();
        record.amount = damage;
        record.kind = kDamageKindTrain;
        listener->OnDamage(object, record);
    }
}

// Any hit takes the object's whole life, whoever fired and with whatever weapon.
void GameMode::ApplyEnvObjectDamage(GameObject* /*attacker*/, EnvObject* object, Weapon* /*weapon*/)
{
    if (object)
        object->SetLife(0.0f);
}

void GameMode::OnTreeHit(ProceduralForest* forest, PhysicsCollisionInfo& contact)
{
    // The default fall follows the contact's direction, flattened to the ground; a body that
    // belongs to a game object replaces it with the contact normal below.
    Vector3 fall(contact.direction.x, 0.0f, contact.direction.z);
    PhysicsBody* body = contact.GetPhysicsBodyB();
    if (body && body->AsGameObject())
    {
        const Vector3 v = body->GetLinearVelocity();
        const float s = v.Length();
        const float m = body->GetMass();
        // Mass 0 is how a static or kinematic body reports an infinite mass.
        float e = 0.1f;
        // Lighter bodies get a larger e and so lose more speed to the tree: mass 35 gives 0.25,
        // anything above 60 keeps 0.1.
        if (m <= 0.0f || m <= 30.0f)
            e = 0.3f;
        else if (m <= 40.0f)
            e = 0.25f;
        else if (m <= 50.0f)
            e = 0.2f;
        else if (m <= 60.0f)
            e = 0.15f;
        const PhysicsShape::LocalBounds& bounds = body->GetLocalBounds();
        const float bx = bounds.centre.x + bounds.halfExtents.x;
        const float bz = bounds.centre.z + bounds.halfExtents.z;
        // Larger bounds raise k and speed lowers it, down to 0 from speed 100 up. With bz = 3, bx
        // = 1.5 and speed 20, k = (1 + 1.5 + 0.1) * 0.8 = 2.08, clamped to 1; at e = 0.25 that
        // makes w 0.225.
        float k = (bz / 3.0f + (bz < bx ? bz : bx)) * 1.0f + 0.1f;
        k *= 1.0f - s / 100.0f;
        const float w = (k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k)) * e * 0.9f;
        // Continuing those numbers, the velocity changes along the normal by 20 * 0.225 * 0.25 *
        // 0.75, about 0.84.
        body->SetLinearVelocity(v - contact.normal * (s * w * e * 0.75f));
        // Here e is the share that is kept, not lost: 22.5 percent of the spin remains at e = 0.3
        // and 7.5 percent at 0.1.
        body->SetAngularVelocity(body->GetAngularVelocity() * (e * 0.75f));
        if (g_psystemHooks.playEffectSound)
            g_psystemHooks.playEffectSound(kTreeHitSound, contact.pointA);
        fall = Vector3(contact.normal.x, 0.0f, contact.normal.z);
    }
    // Without a forest the body has still been slowed and the sound played; only the felling is
    // skipped.
    if (!forest)
        return;
    // A fall straight down the vertical has no direction to fall in: the tree stays.
    if (fall.LengthSquared() <= 0.0f)
        return;
    fall.Normalize();
    // The axis lies level, at right angles to the fall: a fall along +x gives (0, 0, -1), and a
    // right-handed quarter turn about it lays the upright trunk along +x.
    const Vector3 axis = Vector3::Cross(Vector3(0.0f, 1.0f, 0.0f), fall);
    forest->KnockDownTree(contact.cell.cellZ, contact.cell.cellX, axis, 3.14159265f * 0.5f, kTreeFallTime);
}

// The layout is 2 + 4 + 2 + 4 = 12 bytes; ReadDamageRecord must take the fields in this same order
// and width.
bool GameMode::WriteDamageRecord(const DamageRecord& record, DataBuffer& buffer) const
{
    buffer.WriteUInt16(DamageRecordIdOf(record.attacker));
    buffer.WriteFloat(record.amount);
    buffer.WriteUInt16(DamageRecordIdOf(record.secondAttacker));
    buffer.WriteInt32(record.kind);
    return !buffer.Failed();
}

bool GameMode::ReadDamageRecord(DamageRecord& record, DataBuffer& buffer) const
{
    auto resolve = [this](uint16_t id) -> GameObject* {
        // 0xFFFF is "none"; sign-extended it would match an object that has no id (-1).
        if (id == 0xFFFF)
            return nullptr;
        // Sign extension restores small negative ids, so 0xFFFE looks for -2. An id no listed
        // object carries resolves to null without failing the read.
        const int32_t wanted = static_cast<int16_t>(id);
        for (GameObject* object : m_allObjects)
            if (object && object->GetId() == wanted)
                return object;
        return nullptr;
    };
    // The record is cleared first, so a message that is too short leaves defaults rather than the
    // caller's old values.
    record = DamageRecord();
    if (buffer.IsBounded() && buffer.Remaining() < kDamageRecordBytes)
    {
        // The incomplete rest is consumed, so no later read can take its bytes for another field.
        buffer.Skip(buffer.Remaining());
        return false;
    }
    record.attacker = resolve(buffer.ReadUInt16());
    const float amount = buffer.ReadFloat();
    // A non-finite amount from the wire would poison every life it touches.
    record.amount = std::isfinite(amount) ? amount : 0.0f;
    record.secondAttacker = resolve(buffer.ReadUInt16());
    record.kind = buffer.ReadInt32();
    return !buffer.Failed();
}
