/*
 * Fires, steps and draws the bullets of one gun out of a fixed pool of records, where a timeToLive
 * below 0 marks a free one. UpdateShots runs each step in a set order: aim, sound, fire budget,
 * flying bullets, mount and muzzle, then at most one new shot, then drawing. StepBullets rebuilds
 * the null-terminated m_live list that the drawing walks; FireBullet only raises m_liveCount, so a
 * new bullet is first stepped and drawn in the next step. SetTrigger sets the firing flag that the
 * sound and the shots follow.
 */
#include "SDK/GameObjects/Weapon/Machinegun.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

KV_RCLASS_IMPLEMENT(Machinegun, Weapon)

namespace
{
constexpr float kMgTrailScale = 0.15f; // metres: half width of a trail and the step back from the muzzle
} // namespace

uint32_t Machinegun::PoolSizeFor(const WeaponCfg& config)
{
    // The quotient in float, as the records hold it: 3 s / 0.1 s gives 31 bullets, not 30.
    const float quotient = config.bulletTTL_s / config.seconds_per_round;
    const double n = static_cast<double>(quotient) + 1.0;
    // A zero interval or a huge life would ask for an endless pool; a NaN for none at all.
    if (!(n >= 1.0))
        return 1;
    // With a positive life, a zero interval makes the quotient infinite; it must end here, because
    // converting it to an integer below would be undefined.
    if (n >= MACHINEGUN_MAX_POOL)
        return MACHINEGUN_MAX_POOL;
    return static_cast<uint32_t>(n);
}

Color Machinegun::GlowColourFor(float secondsPerRound)
{
    // 0.12 s gives 0.2 and orange; 0.2 s gives 1.0 and red-orange.
    return (secondsPerRound - 0.1f) / 0.1f < 0.5f ? Color(255, 165, 0, 255) : Color(255, 69, 0, 255);
}

Machinegun::Machinegun(WeaponCfg* config) : Weapon(config)
{
    m_poolSize = PoolSizeFor(*m_config);
    m_pool = new Bullet[m_poolSize];
    for (uint32_t i = 0; i < m_poolSize; ++i)
        m_pool[i].timeToLive = -1.0f;
    // The extra entry holds the terminator when the whole pool flies. Zeroed, so the list reads as
    // empty before the first step.
    m_live = new Bullet*[m_poolSize + 1]();
    m_budget = m_config->reloadTime;
    m_glowColour = GlowColourFor(m_config->seconds_per_round);

    m_effectConfig = PCfgMgr::GetConfig(MACHINEGUN_MUZZLE_EFFECT);
    if (m_effectConfig)
    {
        m_muzzleEffect = new PSystem(m_effectConfig, Vector3(0.0f, 1.0f, 0.0f));
        m_muzzleEffect->SetEmitter(this, Vector3(), Vector3(0.0f, 0.0f, -1.0f), false);
        AddEffect(m_muzzleEffect);
        m_muzzleEffect->SetEmitting(false);
    }

    if (m_config->file && m_config->file[0])
    {
        char path[128];
        // A name too long for the buffer makes n reach 128 or more, and the gun then goes without
        // a model rather than loading a cut-off path.
        const int n = snprintf(path, sizeof(path), "data/models/airplanes/modules/weapons/%s.POD", m_config->file);
        Model* resource = n > 0 && n < static_cast<int>(sizeof(path)) ? LoadModel(path, false, FilterDeviceMip, WrapRepeat)
                                                                      : nullptr;
        if (resource)
            AttachModel(resource);
    }
    m_autoTarget = false;
}

Machinegun::~Machinegun()
{
    // Runs while the arrays still exist, since it marks their records free.
    Machinegun::ResetState();
    delete[] m_pool;
    m_pool = nullptr;
    delete[] m_live;
    m_live = nullptr;
    Machinegun::ReleaseSounds();
    if (m_muzzleEffect)
        m_muzzleEffect->Stop();
}

float Machinegun::GetReadyFraction()
{
    // The budget can end a burst slightly below 0, hence the clamp. With a reload of 4 s and a
    // budget of 1 s the result is 0.25.
    const float reload = m_config->reloadTime;
    return reload > 0.0f ? std::clamp(m_budget / reload, 0.0f, 1.0f) : 1.0f;
}

// Seconds until the budget is full, not until IsReady: reload 4 s and budget 1 s give 3 s although
// the gun can already fire.
float Machinegun::GetTimeToReady() { return m_config->reloadTime - m_budget; }

void Machinegun::SetMuzzleEmission(bool on)
{
    if (m_muzzleEffect)
        m_muzzleEffect->SetEmitting(on);
}

void Machinegun::SetTrigger(bool pressed)
{
    firing = pressed && m_budget >= 0.0f ? 1 : 0;
    if (!firing)
        SetMuzzleEmission(false);
}

void Machinegun::ResetState()
{
    Weapon::ResetState();
    for (uint32_t i = 0; m_pool && i < m_poolSize; ++i)
        m_pool[i].timeToLive = -1.0f;
    // Empties the draw list too, or the drawing would still find the bullets just freed.
    if (m_live)
        m_live[0] = nullptr;
    m_liveCount = 0;
    m_budget = m_config->reloadTime;
    m_keySlotDelay = 0.0f;
}

WeaponAI* Machinegun::CreateWeaponAI() { return new ProjectileWeaponAI(); }

void Machinegun::StopFiring()
{
    StopFiringSound();
    SetMuzzleEmission(false);
}

void Machinegun::CreateSounds()
{
    if (m_soundsCreated)
        return;
    // A gun without an owner or actor counts as a player's. The return for a computer leaves
    // m_soundsCreated false, so a later call looks at the actor again.
    GameActor* actor = owner ? owner->GetActor() : nullptr;
    if (actor && actor->GetKind() == ACTOR_KIND_AI)
        return;
    m_firingSound = GetSoundServices().CreateSoundSource2D(MACHINEGUN_FIRING_SOUND, true);
    if (m_firingSound)
        m_firingSound->SetVolume(MACHINEGUN_FIRING_VOLUME);
    m_soundsCreated = true;
}

void Machinegun::ReleaseSounds()
{
    if (!m_soundsCreated)
        return;
    if (m_firingSound)
    {
        m_firingSound->StopChannel();
        delete m_firingSound;
        m_firingSound = nullptr;
    }
    m_soundsCreated = false;
}

void Machinegun::UpdateFiringSound()
{
    if (!m_soundsCreated || !m_firingSound)
        return;
    const bool playing = m_firingSound->IsPlaying();
    if (firing && !playing)
        m_firingSound->Play();
    else if (!firing && playing)
        m_firingSound->StopChannel();
}

void Machinegun::OnEnabledChanged(bool enabled)
{
    if (!enabled)
        StopFiringSound();
}

void Machinegun::StopFiringSound()
{
    if (m_soundsCreated && m_firingSound && m_firingSound->IsPlaying())
        m_firingSound->StopChannel();
}

void Machinegun::SetTarget(GameObject* object)
{
    Weapon::SetTarget(object);
    m_keySlotDelay = object ? 0.0f : m_config->seconds_per_round;
}

void Machinegun::UpdateAutoTarget()
{
    if (!m_autoTarget)
        return;
    // Runs on its own 0.5 s cycle, which SetTarget does not restart, so a target may be dropped
    // sooner than 0.5 s after it was set.
    if (m_releaseCountdown <= 0.0f)
    {
        m_releaseCountdown = m_releasePeriod;
        ClearTarget();
    }
    else
        m_releaseCountdown -= FrameTime;
    GameMode* mode = GetCurrentGameMode();
    if (!target || !owner || !mode)
        return;
    // Still the muzzle of the previous step: UpdateShots rebuilds m_worldMatrix after this call.
    const Vector3 muzzle = m_worldMatrix.GetTranslation();
    Vector3 lead;
    mode->GetAimPoint(lead, muzzle, target, m_config->bulletSpeed_mpers);
    Vector3 d = lead - muzzle;
    const float length = d.Length();
    if (!(length > 0.0f))
        return;
    d = d * (1.0f / length);
    // Into the owner's frame: the transpose of its rotation.
    const Matrix& t = owner->GetTransform();
    const Vector3 local(Vector3::Dot(d, t.GetColumn3(0)), Vector3::Dot(d, t.GetColumn3(1)),
                        Vector3::Dot(d, t.GetColumn3(2)));
    mountDirection = local;
    RebuildMount();
}

void Machinegun::StepBullets()
{
    GameMode* mode = GetCurrentGameMode();
    int listed = 0;
    // FireBullet raises the count, so a pool with nothing in flight is not scanned.
    if (m_liveCount > 0)
    {
        for (uint32_t i = 0; i < m_poolSize; ++i)
        {
            Bullet& bullet = m_pool[i];
            if (bullet.timeToLive < 0.0f)
                continue;
            const Vector3 before = bullet.position;
            CollisionObject* hit = bullet.Step();
            // A hit on the gun's own owner is neither an impact nor a near miss; the bullet stays
            // in flight.
            if (hit && hit != static_cast<CollisionObject*>(owner))
            {
                m_impact.Fill(this, bullet.collision);
                damageTotal = 0.0f;
                // Set after Fill, which would clear it. A life of 3 s with 2.2 s left gives 0.8 s
                // of flight.
                m_impact.timeOfFlight = m_config->bulletTTL_s - bullet.timeToLive;
                m_impact.surfaceNormal = bullet.velocity;
                if (mode)
                    mode->OnProjectileImpact(m_impact);
                bullet.timeToLive = -1.0f;
                continue;
            }
            if (!hit)
                ReportNearMisses(before, bullet.position, bullet.direction);
            // A bullet whose life ran out in this step is free from now on.
            if (bullet.timeToLive < 0.0f)
            {
                bullet.timeToLive = -1.0f;
                continue;
            }
            m_live[listed++] = &bullet;
        }
    }
    m_live[listed] = nullptr;
    m_liveCount = listed;
}

bool Machinegun::FireBullet()
{
    const int start = m_nextIndex;
    int index = start;
    // Searches the ring from the slot after the last shot; back at the start, all bullets are
    // flying and the shot is dropped.
    while (m_pool[index].timeToLive >= 0.0f)
    {
        index = (index + 1) % static_cast<int>(m_poolSize);
        if (index == start)
            return false;
    }
    Bullet& b = m_pool[index];
    b.position = b.launchPosition = m_worldMatrix.GetTranslation();
    // A unit direction for now; the lines below use it as a 1 m step, and it becomes metres per
    // second only once the corners are set.
    b.velocity = m_shotMatrix.GetColumn3(2) * -1.0f;
    b.position = b.position + b.velocity;
    b.direction = b.velocity;
    const Vector3 x = m_shotMatrix.GetColumn3(0) * kMgTrailScale;
    const Vector3 y = m_shotMatrix.GetColumn3(1) * kMgTrailScale;
    const Vector3 z = m_shotMatrix.GetColumn3(2) * kMgTrailScale;
    b.inUse = true;
    // The first shot has count 0 and is plain, the second is a tracer, and so on.
    b.tracer = (m_shotCount & 1) != 0;
    b.trailCorners[0] = b.position - x;
    b.trailCorners[1] = b.position + x;
    b.trailCorners[2] = b.position - y;
    b.trailCorners[3] = b.position + y;
    // Entries 0 to 3 are fixed points around the head, 4 to 7 offsets without a position.
    b.trailCorners[4] = x * -1.0f;
    b.trailCorners[5] = x;
    b.trailCorners[6] = y * -1.0f;
    b.trailCorners[7] = y;
    // The matrix's z axis points backwards, so the bullet starts 1 - 0.15 = 0.85 m ahead of the
    // muzzle, while the corners stay at 1 m.
    b.position = b.position + z;
    b.velocity = b.velocity * m_shotSpeed;
    b.timeToLive = m_config->bulletTTL_s;
    b.collisionMask = kCollisionEverything;
    ++m_liveCount;
    ++m_shotCount;
    m_nextIndex = (index + 1) % static_cast<int>(m_poolSize);
    return true;
}

void Machinegun::UpdateShots()
{
    UpdateDispersion();
    UpdateAutoTarget();
    UpdateFiringSound();

    const float reload = m_config->reloadTime;
    if (firing)
    {
        m_budget -= FrameTime;
        if (m_budget < 0.0f || !owner || !owner->IsEnabledAndAlive())
        {
            firing = 0;
            // UpdateFiringSound has already run in this step, so the loop would otherwise play on
            // until the next one.
            StopFiring();
        }
    }
    else if (m_budget < reload)
        m_budget = std::min(m_budget + FrameTime, reload);

    StepBullets();

    // While auto-target holds a target, the mount it has just turned must stay; otherwise the
    // owner's mount direction and offset apply.
    if (owner && (!m_autoTarget || !target))
        SetMountMatrix(MakeWeaponFrame(owner->GetWeaponMountDirection(this), owner->GetWeaponMountOffset(this, 0)));
    Matrix base;
    GetBaseTransform(base);
    m_worldMatrix = Matrix::Multiply(base, m_mountMatrix);

    // The step that fires takes nothing off the timer, and what is below 0 carries over: with an
    // interval of 0.1 s, a shot at -0.01 s sets it to 0.09 s.
    if (m_shotTimer >= 0.0f)
        m_shotTimer -= FrameTime;
    else if (firing)
    {
        SetMuzzleEmission(true);
        m_shotTimer += m_config->seconds_per_round;
        const float a = m_config->accuracyMax_mperm;
        Random& random = GlobalRandom();
        Vector3 d = m_worldMatrix.GetColumn3(2) * -1.0f;
        // Spread is a random offset of up to a on each axis, added to the unit direction and then
        // normalised; a sum of zero length falls back to world -Z.
        d = d + Vector3(random.Range(-a, a), random.Range(-a, a), random.Range(-a, a));
        const float length = d.Length();
        d = length > 0.0f ? d * (1.0f / length) : Vector3(0.0f, 0.0f, -1.0f);
        m_shotMatrix = MakeWeaponFrame(d, Vector3());
        m_shotSpeed = m_config->bulletSpeed_mpers + (owner ? owner->GetSpeed() : 0.0f);
        FireBullet();
    }

    BulletsDrawer& drawer = BulletsDrawer::Instance();
    // The list ends at its null entry, which StepBullets has written earlier in this step.
    for (int i = 0; m_live[i] && m_live[i]->inUse; ++i)
        drawer.AddBullet(m_config->bulletTTL_s, *m_live[i], m_glowColour);
}
