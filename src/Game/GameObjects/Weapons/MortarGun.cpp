/*
 * Steps an indirect-fire gun: UpdateShots refreshes the reload, the mount, the aim point and the
 * view, then releases the shells of a running salvo through FireShell. SetTrigger only opens a
 * salvo, and shells leave only while mortarMode is on. A player's gun fires at the locked
 * targetPoint, while EngageTarget drives the same path for a computer gunner, whose shells are
 * aimed afresh at the moving target. HandleProjectileContact later steps each shell, passes a hit
 * to the game mode and deletes the shell when it is spent.
 */
#include "Game/GameObjects/Weapons/MortarGun.h"

#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/MortarProjectile.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>

KV_RCLASS_IMPLEMENT(MortarGun, ProjectileGun)

Color MortarGun::readyColour{124, 252, 0, 255};
Color MortarGun::blockedColour{211, 211, 211, 255};
Color MortarGun::reloadingColour{255, 123, 123, 255};
Color MortarGun::salvoColour{255, 165, 0, 255};

namespace
{
// The mortar's shot sound.
constexpr int kMortarShotSound = 1;
// The ring's dash sizes (across the circle, up from the ground) and the drawn part of each dash.
constexpr float kMortarRingThickness = 0.2f;
constexpr float kMortarRingHeight = 0.1f;
constexpr float kMortarRingFill = 0.4f;
// Ground query around the aim point: metres below and above it.
constexpr float kMortarGroundReach = 100.0f;
// Blend rate of the mortar view toward its goal, per second.
constexpr float kMortarViewBlendRate = 10.0f;
} // namespace

// Without an owner, any existing body is accepted.
bool detectObjectTest::Accept(PhysicsBody* body) { return body && (!owner || body->AsGameObject() != owner); }

MortarGun::MortarGun(WeaponCfg* config) : ProjectileGun(config)
{
    firing = 0;
    shotTimer = 0.0f;
    shotsInClip = GetClipSize();
    // The timer counts up to reloadTime, so a new gun starts loaded.
    reloadTimer = m_config->reloadTime;
    lineOfFireClear = true;
    lineOfFireTimer = kMortarSkyCheckInterval;
    ResetAim();
}

void MortarGun::ResetAim()
{
    readyColour = Color(124, 252, 0, 255);
    blockedColour = Color(211, 211, 211, 255);
    reloadingColour = Color(255, 123, 123, 255);
    salvoColour = Color(255, 165, 0, 255);

    targetPoint = Vector3();
    scatterRadius = std::max(m_config->accuracy, 0.0f);
    minRange = kMortarMinRange;
    // The lower bound keeps maxRange from falling below minRange, which std::clamp requires. With
    // a "lockDist_m" of 80 the start range of 100 becomes 80; with 500 it stays 100 and the gun
    // counts as long-range.
    maxRange = std::max(m_config->lockDist_m, kMortarMinRange);
    range = std::clamp(kMortarStartRange, minRange, maxRange);
    longRange = maxRange > kMortarLongRange;
    rangeSpeed = longRange ? kMortarLongRangeSpeed : kMortarRangeSpeed;
    aimPoint = Vector3();
    bearing = Vector3(0.0f, 0.0f, 1.0f);
    aimInput = Vector2();
    mortarMode = false;
    checkLineOfFire = true;
    viewDistance = longRange ? kMortarLongViewDistance : kMortarViewDistance;
    viewPosition = Vector3();
    viewOrientation = Quaternion(-0.70710677f, 0.0f, 0.0f, 0.70710677f);

    marker.radius = scatterRadius;
    marker.thickness = kMortarRingThickness;
    marker.height = kMortarRingHeight;
    marker.segments = RingMarker::IsLowestDetail() ? 8 : 32;
    marker.fill = kMortarRingFill;
    marker.rotation = 0.0f;
    marker.followGround = true;
    marker.colour = readyColour;
    marker.centre = aimPoint;
}

bool MortarGun::IsReady() { return reloadTimer >= m_config->reloadTime; }

bool MortarGun::CheckLineOfFire()
{
    // With the check switched off the answer is yes, and lineOfFireClear keeps its last value.
    if (!checkLineOfFire)
        return true;
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (world)
    {
        const Vector3 from = m_worldMatrix.GetTranslation();
        const Vector3 to = from + Vector3(0.0f, kMortarSkyCheckHeight, 0.0f);
        detectObjectTest notOwner(owner);
        PhysicsCollisionInfo result;
        world->RayTestAccept(from, to, result, kMortarSkyCheckMask, kRayCollisionGroup, &notOwner);
        if (result.bodyB)
        {
            lineOfFireClear = false;
            return false;
        }
    }
    // Without a physics world nothing can block the shot, so the sky counts as clear.
    lineOfFireClear = true;
    return true;
}

void MortarGun::SetTrigger(bool pressed)
{
    // The cheap tests come first, so the ray is cast only for a press that could really start a
    // salvo.
    if (!pressed || firing || reloadTimer < m_config->reloadTime)
        return;
    if (!CheckLineOfFire())
        return;
    firing = 1;
    reloadTimer = 0.0f; // the reload runs from the press
    shotTimer = 0.0f;
    // Locks the point: the aim may wander on during the salvo without moving where a player's
    // shells fall.
    targetPoint = aimPoint;
    SetMarkerColour(salvoColour);
}

void MortarGun::UpdateShots()
{
    const float dt = FrameTime;
    const float reload = m_config->reloadTime;
    OnSalvoStep();

    // The sky check of a loaded gun, for a player's gun only (the marker is only theirs to see).
    if (reloadTimer >= reload && owner && owner->IsPlayerControlled())
    {
        // One ray per second is enough for the marker colour; SetTrigger casts its own ray, so a
        // press does not depend on this older result.
        if (lineOfFireTimer <= 0.0f)
        {
            SetMarkerColour(CheckLineOfFire() ? readyColour : blockedColour);
            lineOfFireTimer = kMortarSkyCheckInterval;
        }
        else
            lineOfFireTimer -= dt;
    }

    if (reloadTimer < reload)
    {
        reloadTimer += dt;
        // Set at each step of the reload, so the colour changes from salvo to reloading as soon as
        // the last shell is out.
        SetMarkerColour(firing ? salvoColour : reloadingColour);
        if (reloadTimer >= reload)
        {
            reloadTimer = reload;
            shotsInClip = GetClipSize();
            SetMarkerColour(readyColour);
        }
    }

    // The mount is set first because the aim point, the view and the shot below all read the gun's
    // world matrix.
    if (owner && !target)
        SetMountMatrix(MakeWeaponFrame(owner->GetWeaponMountDirection(this), owner->GetWeaponMountOffset(this, 0)));
    else if (owner)
        SetMountMatrix(m_mountMatrix); // a gun with a target keeps its mount, but still moves with its owner

    if (!mortarMode)
        return;
    UpdateAimRange();
    UpdateMortarView(false);
    if (!firing)
        return;
    // The salvo ends on a step after the last shell, when the clip is found empty.
    if (shotsInClip <= 0)
        firing = 0;
    else if (shotTimer >= 0.0f)
        shotTimer -= dt;
    else
    {
        // The interval is added, not assigned, so the overshoot below zero is kept. With steps of
        // 0.25 s and 1 s per round, the timer goes from 0 to -0.25, and the next step fires and
        // leaves 0.75. At most one shell leaves per step.
        shotTimer += m_config->seconds_per_round;
        --shotsInClip;
        // The lead is worked out again for each shell, so the salvo follows a target that turns.
        if (target)
            FireShell(target->GetPosition() + target->GetVelocity() * m_config->bulletTTL_s, true);
        else
            FireShell(targetPoint, true);
    }
}

Vector3 MortarGun::PredictImpactPoint(GameObject* object) const
{
    // A target moving at 10 m/s with a "bulletTTL_s" of 3 is led by 30 m. No acceleration is
    // considered.
    return object ? object->GetPosition() + object->GetVelocity() * m_config->bulletTTL_s : targetPoint;
}

bool MortarGun::InReach(GameObject* object) const
{
    if (!object)
        return false;
    Vector3 flat = PredictImpactPoint(object) - m_worldMatrix.GetTranslation();
    // Height is left out, so a target far above or below the gun is judged by its ground distance
    // alone.
    flat.y = 0.0f;
    const float distance = flat.Length();
    return distance >= minRange && distance <= maxRange;
}

void MortarGun::EngageTarget(GameObject* object)
{
    // The gun's own tank and dead or disabled objects count as no target.
    if (object && (object == owner || !object->IsEnabledAndAlive()))
        object = nullptr;
    if (object != target)
    {
        if (object)
            SetTarget(object);
        else
            ClearTarget();
    }
    if (firing)
        return; // the salvo under way keeps its mode
    // Reached only with no salvo running, so this closes the mode left over from the last one.
    if (mortarMode)
        SetMortarMode(false);
    if (!object || !IsReady() || !InReach(object))
        return;
    const Vector3 point = PredictImpactPoint(object);
    // The mode has to be entered before the press, because SetMortarMode clears firing and would
    // cancel a salvo already started.
    SetMortarMode(true);
    SetTrigger(true);
    if (!firing)
    {
        SetMortarMode(false); // a roof over the gun
        return;
    }
    // Should the target leave, the rest of the salvo still comes down where it was heading.
    targetPoint = point;
}

void MortarGun::UpdateAimRange()
{
    const float dt = FrameTime;
    // Full input at 50 m/s and a step of 0.02 s moves the point by 1 m; at either limit it stops.
    range = std::clamp(range + aimInput.x * dt * rangeSpeed, minRange, maxRange);
    // The barrel's forward axis on the ground plane; a vertical barrel keeps the last bearing.
    Vector3 flat = m_worldMatrix.GetColumn3(2) * -1.0f;
    flat.y = 0.0f;
    if (flat.LengthSquared() > 1e-12f)
        bearing = flat.Normalized();
    const Vector3 from = m_worldMatrix.GetTranslation();
    aimPoint = from + bearing * range;
    // The query starts from the gun's height and replaces it with the ground's; without a mode the
    // point stays level with the gun.
    if (GameMode* mode = GetCurrentGameMode())
        aimPoint.y = mode->GetGroundHeight(aimPoint, nullptr, kMortarGroundReach, kMortarGroundReach);
    marker.centre = aimPoint;
}

void MortarGun::UpdateMortarView(bool instant)
{
    // At 0.02 s per step the view covers a fifth of the remaining way; from 0.1 s on it jumps
    // straight to the goal.
    const float blend = instant ? 1.0f : kMortarViewBlendRate * FrameTime;
    const Vector3 gun = m_worldMatrix.GetTranslation();
    Vector3 goal;
    if (longRange)
    {
        // Looks down by about 27 degrees along the bearing. With 100 m of distance the camera sits
        // some 45 m above the aim point and 89 m back.
        const Vector3 look = Vector3(bearing.x, -0.5f, bearing.z).Normalized();
        viewOrientation = Quaternion::FromDirection(look);
        goal = aimPoint - look * viewDistance;
    }
    else
        goal = gun + Vector3(0.0f, 1.0f, 0.0f) * viewDistance;

    if (blend >= 1.0f)
        viewPosition = goal;
    else if (blend > 0.0f)
        viewPosition = viewPosition + (goal - viewPosition) * blend;

    if (!longRange)
    {
        // Taken after the position has moved, since the direction depends on it. The aim point is
        // lowered or raised to the gun's height, so uneven ground does not tilt the view.
        const Vector3 look = Vector3(aimPoint.x, gun.y, aimPoint.z) - viewPosition;
        // Looking from exactly the point itself has no direction: the last orientation stays.
        if (look.LengthSquared() > 1e-12f)
            viewOrientation = Quaternion::FromDirection(look.Normalized());
    }
}

void MortarGun::SetMortarMode(bool on)
{
    mortarMode = on;
    if (on)
    {
        if (reloadTimer >= m_config->reloadTime)
            shotsInClip = GetClipSize();
        shotTimer = 0.0f;
        firing = 0;
        UpdateAimRange();
        // The first view is set at once; otherwise the camera would glide in from wherever it was
        // last left.
        UpdateMortarView(true);
    }
    else if (reloadTimer < m_config->reloadTime)
        shotsInClip = 0;
}

void MortarGun::Render(int pass)
{
    if (pass == 0)
        DrawTargetMarker();
}

void MortarGun::DrawTargetMarker()
{
    // The ring is the gunner's aiming aid; a computer gunner's mortar fires at its target, not at the aim point.
    if (mortarMode && !target)
        marker.Draw();
}

void MortarGun::ResetState()
{
    Weapon::ResetState();
    firing = 0;
    shotTimer = 0.0f;
    shotsInClip = GetClipSize();
    // Full reload time means ready at once. The aim range and mortar mode are left as they are.
    reloadTimer = m_config->reloadTime;
    m_dispersion = 0.0f;
    SetMarkerColour(readyColour);
}

bool MortarGun::FireAt(const Vector3& position, const Vector3& /*velocity*/)
{
    // Passing false keeps a peer's shell from being reported to the listener again. The clip and
    // the reload are not touched either.
    FireShell(position, false);
    return true;
}

void MortarGun::FireShell(const Vector3& point, bool replicate)
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && replicate && mode->GetGameListener())
        mode->GetGameListener()->OnNewMissile(owner, this, point, Vector3(0.0f, -1.0f, 0.0f), GetShotsInClipByte());

    auto* shell = new MortarProjectile(point, m_config);
    shell->SetParams(selectedAmmo);
    shell->SetIgnoreObject(owner);
    // The owner is set before the gun, and both before the shell joins the live list, so no step
    // sees a half-prepared shell.
    shell->SetGun(this);
    AddProjectile(shell);

    const Vector3 at = m_worldMatrix.GetTranslation();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    // Beyond hearing distance the sound is skipped; with no camera to measure from it is played.
    if (!camera || Vector3::DistanceSquared(at, camera->transform.GetTranslation()) <= kGunShotHearingDistanceSq)
        GetSoundServices().PlayWeaponShotAt(kMortarShotSound, at);

    SpawnMuzzleEffect();
    if (owner)
        owner->OnWeaponFired(this);

    // Enemy tanks hear where it will come down; the firing side does not.
    if (!mode)
        return;
    // A gun without an owner counts as team 0, so tanks of that team get no warning.
    const uint8_t ownTeam = owner ? owner->GetTeamId() : 0;
    for (GameActor* actor : mode->GetActors())
    {
        GameObject* object = actor ? actor->GetObject() : nullptr;
        // The warning uses the shell's own impact point, not the point that was asked for.
        if (object && object != owner && object->AsTank() && object->GetTeamId() != ownTeam)
            object->OnNearbyExplosion(shell->impactPoint);
    }
}

void MortarGun::SpawnMuzzleEffect()
{
    // The gun's own position serves when there is no owner to give the muzzle.
    Vector3 at = m_worldMatrix.GetTranslation();
    Vector3 direction;
    if (owner)
        owner->GetWeaponMuzzle(this, at, direction, 0);
    ShowMuzzleFlash(at, m_effectConfig, false);
}

void MortarGun::HandleProjectileContact(Projectile* projectile)
{
    if (!projectile)
        return;
    // Copied before the step, because Update moves the shell and the near-miss check needs both
    // ends of the path.
    const Vector3 before = projectile->position;
    projectile->Update();
    CollisionBody* body = projectile->hit ? projectile->collision.bodyB : nullptr;
    if (body)
    {
        m_impact.Fill(this, projectile->collision);
        m_impact.hitDirection = projectile->impactDirection;
        m_impact.projectile = projectile;
        // Life counts down, so the difference is the time since launch: from 3 s at the start to
        // 0.5 s left is 2.5 s.
        m_impact.timeOfFlight = projectile->lifeAtStart - projectile->life;
        if (GameMode* mode = GetCurrentGameMode())
            mode->OnProjectileImpact(m_impact);
        // The impact may have removed the shooter with its guns and this shell along.
        if (GetLiveProjectiles().Contains(projectile))
        {
            RemoveProjectile(projectile);
            delete projectile;
        }
        return;
    }
    // Reached only without a hit, so a shell that struck something is not also reported as a near
    // miss.
    ReportNearMisses(before, projectile->position, projectile->direction);
    if (projectile->life < 0.0f)
    {
        // It leaves the live list before it is deleted, so the list never holds a dead pointer.
        RemoveProjectile(projectile);
        delete projectile;
    }
}
