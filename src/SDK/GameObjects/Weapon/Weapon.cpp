/*
 * Carries the state common to weapons: an id from a shared table, the mount on the owner, the
 * target, key slots, the model, the muzzle effect and the AI. The mount is kept as a matrix and as
 * an offset and direction, and the world matrix is rebuilt from the owner's base whenever the
 * mount is set. Targeting is two-sided, so a change of target also updates the target's list of
 * weapons. The weapon deletes its AI and model, while the owner, target and configuration belong
 * to others.
 */
#include "SDK/GameObjects/Weapon/Weapon.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>

KV_RCLASS_IMPLEMENT_ABSTRACT(Weapon, RObject)

namespace
{
bool s_weaponIds[MAX_WEAPONS_ID] = {};

// A weapon made with no configuration and no manager record of id 0 still has one to read.
WeaponCfg& BuiltInWeaponCfg()
{
    static WeaponCfg s_defaults;
    return s_defaults;
}

constexpr float kBaseDispersion = 0.03f; // metres per metre
} // namespace

// Gives the lowest free id, so the id of a deleted weapon is soon used again and does not identify
// a weapon over time.
int AllocateWeaponId()
{
    for (int i = 0; i < MAX_WEAPONS_ID; ++i)
        if (!s_weaponIds[i])
        {
            s_weaponIds[i] = true;
            return i;
        }
    // A full table gives no id rather than one past its end.
    KV_ASSERT_MSG(false, "Expression: i < MAX_WEAPONS_ID");
    return -1;
}

void FreeWeaponId(int id)
{
    if (id >= 0 && id < MAX_WEAPONS_ID)
        s_weaponIds[id] = false;
}

bool IsWeaponIdUsed(int id) { return id >= 0 && id < MAX_WEAPONS_ID && s_weaponIds[id]; }

void ClearWeaponIds() { memset(s_weaponIds, 0, sizeof(s_weaponIds)); }

void WeaponPartsRecord::Clear()
{
    memset(values, 0, sizeof(values));
    memset(extra, 0, sizeof(extra));
    parts.Clear();
}

// Copies the pointers to the parts, so both records then refer to the same parts.
void WeaponPartsRecord::CopyFrom(const WeaponPartsRecord& other)
{
    memcpy(values, other.values, sizeof(values));
    memcpy(extra, other.extra, sizeof(extra));
    parts.Clear();
    for (TankAsmPart* part : other.parts)
        parts.Add(part);
}

// Builds a frame without roll whose -Z axis is the direction. For (0, 0, -1) X is (1, 0, 0), Z is
// (0, 0, 1) and Y is (0, 1, 0). A direction straight up or down has no horizontal part to derive X
// from, so world X is taken; a zero or non-finite direction becomes -Z.
Matrix MakeWeaponFrame(const Vector3& direction, const Vector3& position)
{
    Vector3 f = direction;
    const float length = f.Length();
    f = length > 0.0f && std::isfinite(length) ? f * (1.0f / length) : Vector3(0.0f, 0.0f, -1.0f);
    // X horizontal: perpendicular to the forward axis in the ground plane.
    Vector3 x(-f.z, 0.0f, f.x);
    const float h = x.Length();
    x = h > 1e-6f ? x * (1.0f / h) : Vector3(1.0f, 0.0f, 0.0f);
    const Vector3 z = f * -1.0f;
    const Vector3 y = Vector3::Cross(z, x);
    Matrix m;
    m[0] = x.x, m[1] = x.y, m[2] = x.z;
    m[4] = y.x, m[5] = y.y, m[6] = y.z;
    m[8] = z.x, m[9] = z.y, m[10] = z.z;
    m.SetTranslation(position);
    return m;
}

Weapon::Weapon(WeaponCfg* config)
{
    if (!config)
        config = WeaponMgr::GetInstance().FindDefault();
    // The last fallback keeps m_config from being null here, which the getters for damage and
    // splash rely on.
    m_config = config ? config : &BuiltInWeaponCfg();
    m_weaponId = AllocateWeaponId();
    m_keySlotDelay = m_config->seconds_per_round;
    m_impact.weapon = this;
    if (GameMode* mode = GetCurrentGameMode())
        mode->GetMessageSystem().AddListener(this);
}

// Leaves the weapon list first, then takes back what other objects hold on this weapon: the
// effect's parent link, the id and the target's entry.
Weapon::~Weapon()
{
    if (listedIn)
        listedIn->RemoveWeapon(this);
    delete m_weaponAI;
    m_weaponAI = nullptr;
    if (m_muzzleEffect)
    {
        PSystem* effect = m_muzzleEffect;
        // Cleared before Stop, so a death notice for this effect no longer matches. The effect is
        // not deleted here; it is cut loose from its parent and told to stop.
        m_muzzleEffect = nullptr;
        effect->parent = nullptr;
        effect->localOffset = Vector3();
        effect->localDirection = Vector3(0.0f, 1.0f, 0.0f);
        effect->followParent = false;
        effect->Stop();
    }
    delete m_model;
    m_model = nullptr;
    FreeWeaponId(m_weaponId);
    if (target)
        target->RemoveTargetingWeapon(this);
    target = nullptr;
    // The listener's own destructor takes back its registrations (after a running delivery).
    m_pathPoints.Free();
    m_parts.Clear();
}

void Weapon::Enable()
{
    // The flag is set before the hook runs, so an override already sees the new state.
    enabled = 1;
    OnEnabledChanged(true);
}

void Weapon::Disable()
{
    enabled = 0;
    OnEnabledChanged(false);
}

void Weapon::ResetState()
{
    sightedObject = nullptr;
    sightedTimer = 0.0f;
}

void Weapon::GetBaseTransform(Matrix& out)
{
    if (owner)
        out = owner->GetWeaponBaseTransform(this);
    else
        out = Matrix::Identity;
}

// Keeps the matrix as given, roll included. A later SetMountOffset or SetMountDirection goes
// through RebuildMount, which makes a new frame without roll.
void Weapon::SetMountMatrix(const Matrix& matrix)
{
    m_mountMatrix = matrix;
    mountOffset = matrix.GetTranslation();
    mountDirection = matrix.GetColumn3(2) * -1.0f;
    Matrix base;
    GetBaseTransform(base);
    m_worldMatrix = Matrix::Multiply(base, m_mountMatrix);
}

void Weapon::RebuildMount()
{
    m_mountMatrix = MakeWeaponFrame(mountDirection, mountOffset);
    Matrix base;
    GetBaseTransform(base);
    m_worldMatrix = Matrix::Multiply(base, m_mountMatrix);
}

void Weapon::SetMountOffset(const Vector3& offset)
{
    mountOffset = offset;
    RebuildMount();
}

void Weapon::SetMountDirection(const Vector3& direction)
{
    mountDirection = direction;
    RebuildMount();
}

// Drops each pointer this class holds to the object, then lets the AI do the same; an object can
// be both target and sighted object, so the tests are independent.
void Weapon::OnObjectRemoved(GameObject* object)
{
    if (!object)
        return;
    if (object == target)
    {
        target->RemoveTargetingWeapon(this);
        target = nullptr;
    }
    if (object == sightedObject)
    {
        sightedObject = nullptr;
        sightedTimer = 0.0f;
    }
    if (m_weaponAI)
        m_weaponAI->OnObjectRemoved(object);
}

// With an owner the release is left to it, and the weapon does not touch its own target here.
void Weapon::ClearTarget()
{
    if (owner)
        owner->ReleaseWeaponTarget(this);
    else if (target)
    {
        target->RemoveTargetingWeapon(this);
        target = nullptr;
    }
}

// The early return keeps the same target from being taken off its list and added again; null
// simply clears the target.
void Weapon::SetTarget(GameObject* object)
{
    if (object == target)
        return;
    if (target)
        target->RemoveTargetingWeapon(this);
    if (object)
        object->AddTargetingWeapon(this);
    target = object;
}

// Does not touch m_keySlotsInUse; each caller corrects the count itself.
void Weapon::FreeKeySlot(WeaponKeySlot& s)
{
    s.key = 0;
    s.state = 0;
    s.armTimer = -1.0f;
    s.releaseTimer = -1.0f;
}

// A slot goes from free (0) to arming (1), armed (2) and releasing (3). A key already arming or
// armed is left alone, while one that is releasing gets a fresh slot. When no slot is free the
// request is dropped.
void Weapon::OpenKeySlot(int key)
{
    for (const WeaponKeySlot& s : m_keySlots)
        if (s.key == key && (s.state == 1 || s.state == 2))
            return;
    for (int i = 0; i < WEAPON_KEY_SLOTS; ++i)
    {
        WeaponKeySlot& s = m_keySlots[i];
        if (s.state != 0)
            continue;
        s.index = i;
        s.key = key;
        s.armTimer = m_keySlotDelay;
        s.state = 1;
        ++m_keySlotsInUse;
        return;
    }
}

// With no delay the slot is free at once; otherwise it stays in use, and counted, until
// UpdateKeySlots has run the delay down.
void Weapon::CloseKeySlot(int key, float delay)
{
    for (WeaponKeySlot& s : m_keySlots)
    {
        if (s.key != key || s.state == 0)
            continue;
        if (delay == 0.0f)
        {
            FreeKeySlot(s);
            --m_keySlotsInUse;
        }
        else
        {
            s.releaseTimer = delay;
            s.state = 3;
        }
        return;
    }
}

// The arming delay is copied from seconds_per_round at construction, so with 5 s a slot counts as
// armed after 5 s of these calls.
void Weapon::UpdateKeySlots()
{
    for (WeaponKeySlot& s : m_keySlots)
    {
        if (s.state == 1)
        {
            s.armTimer -= FrameTime;
            if (s.armTimer <= 0.0f)
            {
                s.state = 2;
                s.armTimer = 0.0f;
            }
        }
        else if (s.state == 3)
        {
            s.releaseTimer -= FrameTime;
            if (s.releaseTimer <= 0.0f)
            {
                FreeKeySlot(s);
                --m_keySlotsInUse;
            }
        }
    }
}

void Weapon::ResetKeySlots()
{
    for (WeaponKeySlot& s : m_keySlots)
        FreeKeySlot(s);
    m_keySlotsInUse = 0;
}

// Without a second configuration the first serves for both; the one chosen as second is returned.
PConfig* Weapon::SetEffectConfigs(PConfig* config, PConfig* second, float scale)
{
    m_effectConfig = config;
    m_secondEffectConfig = second ? second : config;
    m_effectScale = scale;
    return m_secondEffectConfig;
}

// The old model goes first, so a null resource leaves the weapon with no model.
bool Weapon::AttachModel(Model* resource)
{
    UnloadModel();
    if (!resource)
        return false;
    m_model = new GameObjectModel();
    resource->LoadTextures(FilterDeviceMip, WrapRepeat);
    m_model->Load(resource);
    return true;
}

void Weapon::UnloadModel()
{
    delete m_model;
    m_model = nullptr;
}

// Dispersion is set back to 0.03 on each call, 3 m at 100 m. The boost falls by 1 per second and
// stops at 0, so 0.5 is gone after half a second.
void Weapon::UpdateDispersion()
{
    m_dispersion = kBaseDispersion;
    m_dispersionBoost -= FrameTime;
    if (m_dispersionBoost < 0.0f)
        m_dispersionBoost = 0.0f;
}

// Without an AI nothing is written and the call still succeeds, so the weapon must have an AI at
// loading exactly when it had one at saving.
bool Weapon::SaveAIState(DataBuffer& buffer) { return m_weaponAI ? m_weaponAI->SaveState(buffer) : true; }

bool Weapon::LoadAIState(DataBuffer& buffer) { return m_weaponAI ? m_weaponAI->LoadState(buffer) : true; }

bool Weapon::ValidateAIState() { return m_weaponAI ? m_weaponAI->IsStateValid() : true; }

float Weapon::GetDamage() { return m_config->damage_hp; }

float Weapon::GetSplashRadius() { return m_config->splashRadius_m; }

float Weapon::GetSplashDamage() { return m_config->splashDamage_hp; }

float Weapon::GetTtlBias() { return m_config->ttlBias; }

void Weapon::ClearHitResult() { hitResult.Clear(); }

void Weapon::SetPathPoints(const Vector3* points, int count)
{
    m_pathPoints.Clear();
    if (!points)
        return;
    for (int i = 0; i < count; ++i)
        m_pathPoints.Add(points[i]);
}

// An effect can end before the weapon does; forgetting it here keeps the destructor from using a
// dead pointer.
void Weapon::OnPSystemDeath(PSystem* system)
{
    if (system == m_muzzleEffect)
        m_muzzleEffect = nullptr;
}

void Weapon::OnMessage(Message* message)
{
    // The id is compared first because the static_cast is valid only for this message type.
    if (message && message->GetUniqueId() == Message_ObjectDisabled().GetUniqueId())
        OnObjectRemoved(static_cast<Message_ObjectDisabled*>(message)->object);
}

// Takes ownership of the AI and deletes the previous one. Passing the current AI again must return
// early, or it would be deleted and then kept.
void Weapon::SetWeaponAI(WeaponAI* ai)
{
    if (ai == m_weaponAI)
        return;
    delete m_weaponAI;
    m_weaponAI = ai;
    if (ai)
        ai->SetWeapon(this);
}

void Weapon::UpdateStealthState()
{
    GameObjectStealth* stealth = owner ? owner->GetStealth() : nullptr;
    // The answer is stored here and read by TargetIsStealthed, which therefore follows the
    // hold-off and detection state of the last update.
    m_stealthCheck = stealth && stealth->CanDetect() && !m_stealthHoldOff;
    if (sightedTimer > 0.0f)
    {
        sightedTimer -= FrameTime;
        if (sightedTimer < 0.0f)
            sightedObject = nullptr;
    }
}

bool Weapon::TargetIsStealthed(GameObject* object)
{
    if (!m_stealthCheck || !owner)
        return false;
    // Fetched again, since the stored check may date from before the owner's stealth changed.
    GameObjectStealth* stealth = owner->GetStealth();
    return stealth && object && stealth->HasEntry(object);
}
