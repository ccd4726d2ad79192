/*
 * Puts particle systems into the map straight from definitions, without a game object. One
 * definition runs a single system and watches it as a death observer: StartEffect creates and
 * registers it, OnPSystemDeath or StopEffect clears the pointer, and Update may start the next.
 * The area definition instead runs a timer in Update, and SpawnEffect picks a name, a point and a
 * direction; it keeps no pointer to what it spawned, so deactivating it only ends new spawns. In
 * both, NewGameObject is just the start signal and returns null.
 */
#include "SDK/GameMap/Script/defs/EffectDefs.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"
#include "SDK/math/Vector2.h"

#include <cmath>
#include <cstdio>
#include <cstring>

KV_RCLASS_IMPLEMENT(EffectDef, ObjectDef)
KV_RCLASS_IMPLEMENT(EffectAreaDef, ObjectDef)

namespace effect_defs
{
// Object keys the effect definitions neither show nor save.
const char* const kEffectHiddenKeys[] = {"model", "startLife", "maxLife", "team"};

const ScriptEnumName kShapeNames[] = {
    {EFFECT_AREA_SPHERE, "SPHERE"}, {EFFECT_AREA_BOX, "BOX"}, {EFFECT_AREA_CYLINDER, "CYLINDER"}, {0, nullptr},
};

const char* const kShapeModels[3] = {
    "data/models/others/sphere.glm", "data/models/others/box.glm", "data/models/others/cyl.glm"};

// The configuration of "<name>.psc"; none for an empty name or a missing file.
PConfig* ConfigOf(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    char file[160];
    // snprintf returns the full length it wanted, so 160 or more means truncation: a name of 155
    // characters still fits with ".psc" and the terminator, one of 156 is refused.
    if (std::snprintf(file, sizeof(file), "%s.psc", name) >= static_cast<int>(sizeof(file)))
        return nullptr;
    return PCfgMgr::GetConfig(file);
}

void HideKeys(ScriptDef& def, const char* const* keys, int count)
{
    for (int i = 0; i < count; ++i)
        if (ScriptValue* v = def.FindProperty(keys[i]))
            v->SetShown(false)->SetSaved(false);
}
} // namespace effect_defs

// --- EffectDef -----------------------------------------------------------------------------------------------

EffectDef::EffectDef() { EffectDef::Clear(); }

EffectDef::~EffectDef()
{
    StopEffect();
    delete[] particleSystemFile;
}

void EffectDef::Clear()
{
    ObjectDef::Clear();
    model = LoadModel("data/models/others/dummy.glm");
    scl = Vector3(5.0f, 5.0f, 5.0f);
    delete[] particleSystemFile;
    particleSystemFile = nullptr;
    instant = false;
    keepSpawning = false;
}

void EffectDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    EffectDef* to = target ? RCast<EffectDef>(target) : nullptr;
    // Copying onto itself must stop here: the text would be freed below and then duplicated from
    // freed memory.
    if (!to || to == this)
        return;
    delete[] to->particleSystemFile;
    to->particleSystemFile = DupScriptText(particleSystemFile);
}

void EffectDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    effect_defs::HideKeys(*this, effect_defs::kEffectHiddenKeys, 4);
    if (!AddProperty(SVT_STRING, &particleSystemFile, "ParticleSystemFile") ||
        !AddProperty(SVT_BOOL, &instant, "Instant"))
        return;
    AddProperty(SVT_BOOL, &keepSpawning, "KeepSpawning");
}

void EffectDef::ApplySize()
{
    if (m_system)
        m_system->SetSizeScale(scl.x);
}

void EffectDef::ApplyDirection()
{
    if (!m_system)
        return;
    // A rotation of length 0.1 is the editor's "untouched" value: the effect keeps pointing up.
    if (std::fabs(rot.Length() - 0.1f) <= 0.01f)
        return;
    Matrix r;
    r.SetEulerRotation(rot.y, rot.x, rot.z);
    // Elements 4 to 6 are the rotated up axis: no rotation gives (0, 1, 0), the direction
    // StartEffect passes in. The emitter basis is recomputed after the direction is set, not
    // before.
    m_system->direction = Vector3(r.m[4], r.m[5], r.m[6]);
    m_system->ComputeEmitterBasis();
}

void EffectDef::StartEffect()
{
    if (m_system)
        return;
    PConfig* config = effect_defs::ConfigOf(particleSystemFile);
    if (!config)
        return;
    m_system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    m_system->SetPosition(pos.x, pos.y, pos.z);
    // Observing starts before AddEffect, so a system that dies during registration already clears
    // m_system through OnPSystemDeath; the check before Advance relies on this.
    m_system->deathObservers.Add(this);
    ApplySize();
    ApplyDirection();
    if (m_attachParent)
    {
        m_system->SetEmitter(m_attachParent, m_attachOffset, m_attachAxis, true);
        // Used once: a later restart must not reach a parent that may be gone by then (the system itself
        // is detached by the parent when it goes).
        m_attachParent = nullptr;
    }
    PSystem* started = m_system;
    AddEffect(started);
    if (instant && m_system)
        m_system->Advance(10.0f);
}

void EffectDef::StopEffect()
{
    if (!m_system)
        return;
    // Unsubscribed before Stop, so that stopping cannot call back into OnPSystemDeath for a system
    // this definition is already dropping.
    m_system->deathObservers.Remove(this);
    m_system->Stop();
    m_system = nullptr;
}

void EffectDef::SetAttachment(PSystemParent* parent, const Vector3& offset, const Vector3& axis)
{
    // Only stored here: a running system is not moved, and a start without a configuration leaves
    // the attachment pending. The parent must stay alive until a start succeeds.
    m_attachParent = parent;
    m_attachOffset = offset;
    m_attachAxis = axis;
}

void EffectDef::OnPSystemDeath(PSystem* system)
{
    // The system is being destroyed: only forget it (its observer list is being walked).
    if (system && system == m_system)
        m_system = nullptr;
}

void EffectDef::Update()
{
    // A null m_system is the only test, so a system ended by StopEffect is also restarted on the
    // next update while both flags are set.
    if (keepSpawning && spawnAtStart && !m_system)
        StartEffect();
}

GameObject* EffectDef::NewGameObject()
{
    if (spawnAtStart)
        StartEffect();
    return nullptr;
}

void EffectDef::OnPropertiesLoaded(ScriptValue* edited, bool reload)
{
    UpdateTransform();
    if (!m_system)
        return;
    // Without an edited key everything is reapplied, but only when reload is false. A changed file
    // name stops the system only when reload is true; the new file is then used by the next start.
    const char* key = edited ? edited->key : nullptr;
    if (!key)
    {
        if (!reload)
        {
            m_system->SetPosition(pos.x, pos.y, pos.z);
            ApplySize();
            ApplyDirection();
        }
        return;
    }
    if (std::strcmp(key, "pos") == 0)
        m_system->SetPosition(pos.x, pos.y, pos.z);
    else if (std::strcmp(key, "scl") == 0)
        ApplySize();
    else if (std::strcmp(key, "rot") == 0)
        ApplyDirection();
    else if (std::strcmp(key, "ParticleSystemFile") == 0 && reload)
        StopEffect();
}

// --- EffectAreaDef -------------------------------------------------------------------------------------------

EffectAreaDef::EffectAreaDef()
{
    // Models and keys are filled in before Clear, which takes m_shapeModels[0] as the default
    // model.
    for (int i = 0; i < 3; ++i)
        m_shapeModels[i] = LoadModel(effect_defs::kShapeModels[i]);
    for (int i = 0; i < kNameSlots; ++i)
        std::snprintf(m_keys[i], sizeof(m_keys[i]), "ParticleSystem_%d", i);
    EffectAreaDef::Clear();
}

EffectAreaDef::~EffectAreaDef()
{
    for (char*& name : particleSystems)
    {
        delete[] name;
        name = nullptr;
    }
}

void EffectAreaDef::Clear()
{
    ObjectDef::Clear();
    model = m_shapeModels[0];
    scl = Vector3(5.0f, 5.0f, 5.0f);
    shape = EFFECT_AREA_SPHERE;
    maxScale = 5.0f;
    minScale = 5.0f;
    spawnTime = -1.0f;
    generateRate = 4;
    generateInterval = 1.0f;
    generateIntervalRand = 0.0f;
    onGround = false;
    for (char*& name : particleSystems)
    {
        delete[] name;
        name = nullptr;
    }
    m_active = false;
    // Zero lets the first update after activation spawn at once instead of waiting out an
    // interval.
    m_timer = 0.0f;
}

void EffectAreaDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    EffectAreaDef* to = target ? RCast<EffectAreaDef>(target) : nullptr;
    if (!to || to == this)
        return;
    for (int i = 0; i < kNameSlots; ++i)
    {
        delete[] to->particleSystems[i];
        to->particleSystems[i] = DupScriptText(particleSystems[i]);
    }
    to->shape = shape;
}

void EffectAreaDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    effect_defs::HideKeys(*this, effect_defs::kEffectHiddenKeys, 4);
    // scl is derived from maxScale in UpdateTransform, so an edited or loaded value would be
    // overwritten.
    if (ScriptValue* v = FindProperty("scl"))
        v->SetShown(false)->SetSaved(false);
    ScriptValue* v = AddProperty(SVT_INT32, &shape, "shape");
    if (!v)
        return;
    v->SetEnum(effect_defs::kShapeNames);
    const struct
    {
        int kind;
        void* member;
        const char* key;
    } rows[] = {
        {SVT_FLOAT, &maxScale, "maxScale"},
        {SVT_FLOAT, &minScale, "minScale"},
        {SVT_FLOAT, &spawnTime, "SpawnTime"},
        {SVT_INT32, &generateRate, "GenerateRate"},
        {SVT_FLOAT, &generateInterval, "GenerateInterval"},
        {SVT_FLOAT, &generateIntervalRand, "GenerateIntervalRand"},
        {SVT_BOOL, &onGround, "OnGround"},
    };
    for (const auto& row : rows)
        if (!AddProperty(row.kind, row.member, row.key))
            return;
    for (int i = 0; i < kNameSlots; ++i)
        if (!AddProperty(SVT_STRING, &particleSystems[i], m_keys[i]))
            return;
}

void EffectAreaDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) { UpdateTransform(); }

void EffectAreaDef::UpdateTransform()
{
    // Set before the base transform so that m_matrix carries maxScale; the bounds come last
    // because that matrix moves them.
    scl = Vector3(maxScale, maxScale, maxScale);
    BaseDef::UpdateTransform();
    const Model* shapeModel = (shape >= 0 && shape < 3) ? m_shapeModels[shape] : nullptr;
    m_bounds = BoundingBox();
    if (shapeModel)
        m_bounds.SetFromCenteredBox(
            CenteredBox(shapeModel->boundsCentre, (shapeModel->boundsMax - shapeModel->boundsMin) * 0.5f));
    m_bounds.Transform(m_matrix);
}

GameObject* EffectAreaDef::NewGameObject()
{
    if (spawnAtStart)
        m_active = true;
    return nullptr;
}

void EffectAreaDef::Update()
{
    if (!m_active || generateRate <= 0)
        return;
    // Exactly -1 means no time limit; other negative values count as run out. A limit is counted
    // down in the declared member itself, and the update that reaches 0 no longer spawns.
    if (spawnTime != -1.0f)
    {
        if (spawnTime < 0.0f)
            return;
        spawnTime -= FrameTime;
        if (spawnTime <= 0.0f)
            return;
    }
    m_timer -= FrameTime;
    if (m_timer > 0.0f)
        return;
    SpawnEffect();
    // Added to the remainder, not assigned, so the overshoot counts. With the defaults the step is
    // 1.0 / 4 = 0.25 s: a timer at -0.05 goes to 0.20. After a 1 s frame it is still negative, and
    // the following updates try one spawn each until it catches up.
    m_timer += generateInterval / static_cast<float>(generateRate) + RandomRange(0.0f, generateIntervalRand);
}

bool EffectAreaDef::PickPoint(float s, Vector3& out) const
{
    switch (shape)
    {
    case EFFECT_AREA_SPHERE:
        if (onGround)
        {
            Vector2 d(RandomRange(-s, s), RandomRange(-s, s));
            const float length = d.Length();
            d = length > 0.0f ? d * (1.0f / length) : Vector2(0.0f, 0.0f);
            const float r = RandomRange(0.0f, s);
            out = Vector3(pos.x + r * d.x, 0.0f, pos.z + r * d.y);
            out.y = GetTerrainHeightClamped(out);
        }
        else
        {
            Vector3 d(RandomRange(-s, s), RandomRange(-s, s), RandomRange(-s, s));
            const float length = d.Length();
            d = length > 0.0f ? d * (1.0f / length) : Vector3::Zero;
            const float r = RandomRange(0.0f, s);
            out = pos + d * r;
        }
        return true;
    case EFFECT_AREA_BOX:
    {
        Vector3 v;
        v.SetRandomInBox(1.0f, 1.0f, 1.0f);
        // s has no influence here: the matrix was built with maxScale, so minScale does not matter
        // for boxes or cylinders.
        out = m_matrix.TransformPoint(v);
        return true;
    }
    case EFFECT_AREA_CYLINDER:
    {
        // The upper 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0 and the largest,
        // 16777215, stays just below 1.
        const float h = static_cast<float>(GlobalRandom().NextU32() >> 8) / 8388608.0f - 1.0f;
        Vector2 ab;
        ab.SetRandomInBox(1.0f, 1.0f);
        const float length = ab.Length();
        // Brought to length 1, so spawns land on the cylinder's side surface; a zero vector gets a
        // fixed direction instead of a division by zero.
        ab = length > 0.0f ? ab * (1.0f / length) : Vector2(1.0f, 0.0f);
        out = m_matrix.TransformPoint(Vector3(ab.x, ab.y, h));
        return true;
    }
    default:
        return false;
    }
}

void EffectAreaDef::PushAwayFromPlayer(Vector3& point)
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    if (!player)
        return;
    const float reach = 1.5f * (player->GetModel() ? player->GetRadius() : 5.0f);
    const Vector3 away = point - player->GetPosition();
    const float distance = away.Length();
    // A point exactly on the player has no direction to move in and stays where it is. Without a
    // model, reach is 1.5 x 5 = 7.5.
    if (distance < reach && distance > 0.0f)
        point += away * (reach / distance);
}

PSystem* EffectAreaDef::SpawnEffect()
{
    // The slot is drawn from all ten, empty ones included: with three names set, about 30 of 100
    // calls can spawn.
    const uint32_t slot = GlobalRandom().NextU32() % kNameSlots;
    const char* name = particleSystems[slot];
    if (!name || !name[0])
        return nullptr;
    const float s = RandomRange(minScale, maxScale);
    PConfig* config = effect_defs::ConfigOf(name);
    if (!config)
        return nullptr;
    Vector3 at;
    if (!PickPoint(s, at))
        return nullptr;
    if (onGround)
        at.y = GetTerrainHeightClamped(at);
    PushAwayFromPlayer(at);
    // Stays as it is without a scene; otherwise the terrain query receives it as the place for the
    // normal.
    Vector3 direction(1.0f, 1.0f, 1.0f);
    if (GetScene())
        GetTerrainHeightAndNormal(at, direction);
    PSystem* system = new PSystem(config, direction);
    system->SetPosition(at.x, at.y, at.z);
    AddEffect(system);
    return system;
}
