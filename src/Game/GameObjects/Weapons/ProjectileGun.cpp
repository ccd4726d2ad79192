/*
 * Runs a clip-fed gun from trigger to reload. SetTrigger only latches the request; UpdateShots,
 * called once per step, advances the spread and the reload, refreshes mount and aim, and then
 * fires if the latch and timers allow. FireProjectile takes a round, creates the shot and calls
 * BeginReload when the clip is empty, and Reload refills it once reloadTimer has run its course.
 * The latch, both timers and the shot count depend on each other, so BeginReload, Reload and
 * ResetState set them together. Network reads write the same shot count and aim, and FireAt feeds
 * known shots into the same firing path.
 */
#include "Game/GameObjects/Weapons/ProjectileGun.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <cmath>

KV_RCLASS_IMPLEMENT(ProjectileGun, Weapon)

namespace
{
// One clock for every gun: the player hears "still loading" at most once per interval.
float g_gunNextComplaint = 0.0f; // seconds (GetTimeSeconds)

// Motion (metres per second, bloom included) above which the spread is at its widest.
constexpr float kGunWideMotion = 8.0f;
// Motion below which the spread is at its narrowest.
constexpr float kGunStillMotion = 1.0f;

// An entry whose amount is 0 or less is unlimited, and its count then does not hold back firing.
bool GunIsLimited(const ProjectileParams* entry) { return entry && entry->amount > 0.0f; }

int GunEntryKey(const ProjectileParams* entry) { return entry && entry->card ? entry->card->cardId : -1; }

// A finite, non-zero direction made unit; false (nothing written) otherwise. Exact square root in double:
// the aim goes over the network, and tiny or huge components must neither overflow nor come back long.
bool GunUnitDirection(const Vector3& v, Vector3& out)
{
    // A component of 1e30 squares to 1e60, which is beyond float but well within double.
    const double x = v.x, y = v.y, z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!std::isfinite(length) || !(length > 0.0))
        return false;
    out = Vector3(static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length));
    return true;
}

// The forward axis of a weapon's world matrix (its negated Z column).
Vector3 GunBarrelAxis(const Matrix& world) { return world.GetColumn3(2) * -1.0f; }
} // namespace

void ProjectileGun::ResetComplaintClock() { g_gunNextComplaint = 0.0f; }

ProjectileGun::ProjectileGun(WeaponCfg* config) : Weapon(config)
{
    automatic = m_config->IsFireType2Or4();
    fireAfterRelease = m_config->IsFireType3Or4();
    reloadTimer = m_config->reloadTime;
    shotsInClip = GetClipSize();
}

ProjectileGun::~ProjectileGun()
{
    DebugLog("\nCLEANING PROJECTILE GUN %p FOR %p", static_cast<void*>(this), static_cast<void*>(owner));
    // Live shots point back to their gun, so they must go before it does.
    DeleteOwnProjectiles(this);
    ammoTypes.Clear();
}

int ProjectileGun::GetClipSize() const
{
    // A clip of no shots would reload forever without firing.
    return m_config->magSize_int < 1 ? 1 : m_config->magSize_int;
}

bool ProjectileGun::IsReady()
{
    if (owner && owner->GetState() != GAMEOBJECT_ALIVE)
        return false;
    if (GunIsLimited(selectedAmmo) && selectedAmmo->count <= 0)
        return false;
    // Says nothing about the clip or the interval between shots; UpdateShots checks shotsInClip
    // and shotTimer itself.
    return reloadTimer >= m_config->reloadTime;
}

float ProjectileGun::GetReadyFraction()
{
    const float reload = m_config->reloadTime;
    // No reload time: nothing to wait for (and no division by it).
    if (!(reload > 0.0f))
        return 1.0f;
    // With a reload time of 8 s and the timer at 6 s this gives 0.75.
    const float f = reloadTimer / reload;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

float ProjectileGun::GetTimeToReady() { return m_config->reloadTime - reloadTimer; }

void ProjectileGun::SetTrigger(bool pressed)
{
    if (!pressed)
    {
        // Only an automatic gun without fireAfterRelease stops on release. The other kinds keep
        // the latch until UpdateShots or BeginReload clears it.
        if (automatic && !fireAfterRelease)
            firing = 0;
        return;
    }
    const bool ready = IsReady();
    // Firing itself waits for UpdateShots; a press made while the gun is not ready is not
    // remembered.
    if (!firing && ready)
        firing = 1;
    if (ready)
        return;
    GameMode* mode = GetCurrentGameMode();
    // The last tenth of a reload passes without complaint: with a 10 s reload, a press after 9 s
    // is silent. A loaded gun whose limited entry has run out is silent too, because its fraction
    // is already 1.
    if (!mode || !owner || owner != mode->GetPlayerObject() || owner->GetState() != GAMEOBJECT_ALIVE ||
        GetReadyFraction() >= 0.9f)
        return;
    const float now = GetTimeSeconds();
    SoundServices& sounds = GetSoundServices();
    // Between two voice lines a refused press gives the empty-gun sound instead, and not while
    // that sound is still playing.
    if (now > g_gunNextComplaint)
    {
        g_gunNextComplaint = now + kGunComplaintInterval;
        sounds.PlayVoiceLine(kVoiceStillLoading, owner, 0.0f);
    }
    else if (!sounds.IsEventSoundPlaying(EVENT_SOUND_GUN_EMPTY))
        sounds.PlayEventSound(EVENT_SOUND_GUN_EMPTY);
}

void ProjectileGun::UpdateShots()
{
    const float dt = FrameTime;
    // 1. Spread and the engine's upkeep.
    UpdateDispersion();
    UpdateStealthState();

    // 2. Reload.
    const float reload = m_config->reloadTime;
    if (reloadTimer < reload)
    {
        // The remaining time before and after the step are compared so that the sound plays once,
        // in the step that crosses the lead. For example, 0.61 s left and a 0.02 s step give 0.59
        // s and trigger it. A reload shorter than the lead never crosses it and stays silent.
        const float leftBefore = reload - reloadTimer;
        reloadTimer += dt;
        const float leftAfter = reload - reloadTimer;
        GameMode* mode = GetCurrentGameMode();
        if (leftBefore >= kGunReloadSoundLead && leftAfter < kGunReloadSoundLead && owner && mode &&
            owner == mode->GetPlayerObject())
            GetSoundServices().PlayEventSound(EVENT_SOUND_RELOAD);
        // Reaching the reload time exactly completes it too, or the clip would stay empty for good.
        if (reloadTimer >= reload)
            Reload();
    }
    else if (!(reload > 0.0f) && shotsInClip < 1)
        Reload(); // no reload time: the clip refills at once

    // 3. A limited entry that ran out gives way to the first entry.
    if (GunIsLimited(selectedAmmo) && selectedAmmo->count < 1 && ammoTypes.Length() > 0)
        SelectAmmo(ammoTypes[0]);

    // 4. Mount, muzzle and aim.
    if (owner)
    {
        // The mount is refreshed before the muzzle and aim below are worked out, so that a shot
        // later in this step uses the current pose.
        SetMountMatrix(MakeWeaponFrame(owner->GetWeaponMountDirection(this), owner->GetWeaponMountOffset(this, 0)));
        if (gunPart)
            if (const Matrix* muzzle = gunPart->GetMuzzleTransform(shotsInClip))
            {
                // The number of shots left picks the muzzle node, so a part with several barrels
                // can fire from them in turn.
                Matrix base;
                GetBaseTransform(base);
                muzzleMatrix = Matrix::Multiply(base, *muzzle);
            }
        GameMode* mode = GetCurrentGameMode();
        // In a network match only a client whose owner is player-controlled takes the aim from its
        // own barrel. Elsewhere aimDirection keeps what ReadUpdate or ReadFullState stored, which
        // this step would otherwise overwrite.
        const bool ownAim = !mode || !mode->IsNetworkMatch() || (mode->IsNetworkClient() && owner->IsPlayerControlled());
        Vector3 axis;
        // If the barrel axis cannot be made unit, the previous aim stays, so aimDirection remains
        // a unit vector.
        if (ownAim && GunUnitDirection(GunBarrelAxis(m_worldMatrix), axis))
            aimDirection = axis;
        if (DebugGraphicUtils* debug = DebugGraphicUtils::Instance())
        {
            const Color yellow(255, 255, 0, 255);
            const Vector3 from = m_worldMatrix.GetTranslation();
            debug->AddLineFromPoints(from, from + GunBarrelAxis(m_worldMatrix) * 100.0f, DebugGraphicUtils::kLayerDefault,
                                     &yellow, 1);
        }
    }

    // 5. The interval between shots of a clip.
    if (shotTimer >= 0.0f)
        shotTimer -= dt;

    // 6. Fire.
    if (firing && IsReady())
    {
        // Reached when the timer is full but the clip is not, for instance after ReadUpdate took
        // over a count of 0.
        if (shotsInClip < 1)
            BeginReload();
        else if (shotTimer <= 0.0f)
        {
            // Adding the interval instead of assigning it keeps the overshoot: with 0.1 s between
            // rounds and the timer at -0.004, the next wait is 0.096 s. The timer stops falling
            // once it is negative, so an idle gun saves up no more than one step. This must
            // precede FireProjectile, which may start a reload and zero the timer.
            shotTimer += m_config->seconds_per_round;
            FireProjectile(nullptr, nullptr, true);
            // A plain gun needs a new press for each shot. With fireAfterRelease alone, one press
            // empties the clip, and BeginReload then drops the latch.
            if (!automatic && !fireAfterRelease)
                firing = 0;
        }
    }
}

void ProjectileGun::ResetState()
{
    // The base class goes first, so that the values set below are the ones that remain. The
    // selected entry and its count are left as they are.
    Weapon::ResetState();
    firing = 0;
    shotTimer = 0.0f;
    shotsInClip = GetClipSize();
    reloadTimer = m_config->reloadTime;
    // The next UpdateDispersion lifts this to the narrow limit.
    m_dispersion = 0.0f;
}

void ProjectileGun::OnObjectRemoved(GameObject* object)
{
    Weapon::OnObjectRemoved(object);
    // Walked from the end, so that a shot leaving the list during its call would not make the loop
    // skip another.
    const Array<Projectile*>& live = GetLiveProjectiles();
    for (int i = live.Length() - 1; i >= 0; --i)
        if (live[i]->gun == static_cast<Weapon*>(this))
            live[i]->OnObjectRemoved(object);
}

WeaponAI* ProjectileGun::CreateWeaponAI() { return new ProjectileWeaponAI(); }

void ProjectileGun::UpdateDispersion()
{
    const float dt = FrameTime;
    // The names run opposite to the numbers: the best accuracy is the smallest spread, so
    // accuracyMax_mperm is the lower limit.
    float narrow = m_config->accuracyMax_mperm;
    float wide = m_config->accuracyMin_mperm;
    float settle = m_config->aiming_s;
    if (owner && owner->IsPlayerInSpecialMode())
    {
        // Half the range over twice the settling time makes the spread move at a quarter of its
        // usual rate.
        narrow *= 0.5f;
        wide *= 0.5f;
        settle *= 2.0f;
    }
    // The absolute value makes reversing widen the spread as much as driving forward. Each unit of
    // bloom counts as 5 m/s.
    const float motion = std::fabs(owner ? owner->GetSpeed() : 0.0f) + 5.0f * m_dispersionBoost;
    // Between the two thresholds the target grows in proportion to motion, measured from 0 and not
    // from kGunStillMotion. With limits 0.1 and 0.5, a motion of 4 gives 0.1 + 0.4 * 4 / 8 = 0.3,
    // while just above 1 the target steps from 0.1 to about 0.15.
    float target = narrow;
    if (motion > kGunWideMotion)
        target = wide;
    else if (motion > kGunStillMotion)
        target = narrow + (wide - narrow) * motion / kGunWideMotion;
    if (settle > 0.0f)
    {
        // The full range takes settle seconds: a range of 0.4 over 2 s with a 0.05 s step moves
        // the spread by 0.01. The branches below stop at the target, so it does not swing around
        // it.
        const float rate = (wide - narrow) / settle * dt;
        if (target > m_dispersion)
            m_dispersion = m_dispersion + rate < target ? m_dispersion + rate : target;
        else if (target < m_dispersion)
            m_dispersion = m_dispersion - rate > target ? m_dispersion - rate : target;
    }
    else
        m_dispersion = target;
    // The limits change when the zoom view is entered or left, and this pulls the old value inside
    // the new ones at once.
    m_dispersion = m_dispersion > narrow ? (m_dispersion > wide ? wide : m_dispersion) : narrow;
    // Bloom fades by one unit per second, after this step has used it.
    m_dispersionBoost -= dt;
    if (m_dispersionBoost < 0.0f)
        m_dispersionBoost = 0.0f;
}

void ProjectileGun::ResetSpread()
{
    m_dispersionBoost = 0.0f;
    // This is the full wide limit even in the zoom view; the next UpdateDispersion cuts it to the
    // halved one.
    m_dispersion = m_config->accuracyMin_mperm;
}

int ProjectileGun::GetAmmoKind() { return selectedAmmo ? selectedAmmo->kindCode : 0; }

int ProjectileGun::GetAmmoLeft()
{
    if (!GunIsLimited(selectedAmmo))
        return -1;
    return selectedAmmo->count;
}

int ProjectileGun::GetFireKind() { return automatic ? 2 : 1; }

void ProjectileGun::WriteUpdate(DataBuffer& buffer, bool withShots)
{
    // The shot count is optional and carries no marker, so writer and reader must pass the same
    // withShots.
    if (withShots)
        buffer.WriteUInt8(GetShotsInClipByte());
    buffer.WriteVector3(aimDirection);
}

void ProjectileGun::ReadUpdate(DataBuffer& buffer, bool withShots)
{
    // Everything is read into locals first, because Failed can only be judged once the last field
    // has been taken.
    const int shots = withShots ? buffer.ReadUInt8() : shotsInClip;
    const Vector3 aim = buffer.ReadVector3();
    if (buffer.Failed())
        return;
    const int clip = GetClipSize();
    shotsInClip = shots > clip ? clip : shots;
    Vector3 unit;
    if (GunUnitDirection(aim, unit))
        aimDirection = unit;
}

void ProjectileGun::WriteFullState(DataBuffer& buffer, bool skip)
{
    if (skip)
        return;
    const int index = GetSelectedAmmoIndex();
    buffer.WriteUInt8(GetShotsInClipByte());
    // One byte with 255 reserved leaves 254 as the highest index that can be sent; an index of 300
    // goes out as "none".
    buffer.WriteUInt8(static_cast<uint8_t>(index < 0 || index > 254 ? 255 : index));
    buffer.WriteVector3(aimDirection);
}

void ProjectileGun::ReadFullState(DataBuffer& buffer, bool skip)
{
    if (skip)
        return;
    const int shots = buffer.ReadUInt8();
    const int index = buffer.ReadUInt8();
    const Vector3 aim = buffer.ReadVector3();
    if (buffer.Failed())
        return;
    // 255 is "none"; an index past this gun's list names nothing here. The entry is chosen first so that
    // the sender's shot count stands (a switch empties the clip).
    if (index != 255 && index < ammoTypes.Length())
        SelectAmmoByIndex(index, false);
    const int clip = GetClipSize();
    // If the selection above replaced an earlier entry, its reload has just begun, so these shots
    // cannot be fired until that reload completes.
    shotsInClip = shots > clip ? clip : shots;
    Vector3 unit;
    if (GunUnitDirection(aim, unit))
        aimDirection = unit;
}

bool ProjectileGun::FireAt(const Vector3& position, const Vector3& velocity)
{
    // The velocity is used as given, without a second spread. The shot still takes a round from
    // the clip and from a limited entry.
    FireProjectile(&position, &velocity, false);
    return true;
}

void ProjectileGun::SelectAmmo(ProjectileParams* entry)
{
    // This changes the selection only. Emptying the clip and restarting the reload is up to
    // SelectAmmoByIndex.
    if (entry == selectedAmmo)
        return;
    if (owner)
    {
        if (selectedAmmo && selectedAmmo->card)
            owner->OnStackEvent(selectedAmmo->card, 0, true);
        if (entry && entry->card)
            owner->OnStackEvent(entry->card, 1, true);
    }
    // Stored last, so that during both card events the gun still reports the old entry.
    selectedAmmo = entry;
}

void ProjectileGun::UpdateStackAmmo()
{
    // Without a selection the loop below disables the card of each entry that has one.
    StackCfg* stack = owner ? owner->GetStackCfg() : nullptr;
    if (!stack)
        return;
    // SetCardEnabled rebuilds the build's parameters only when a mark changes; the entries are found again
    // by card there, so the borrowed pointers stay valid.
    for (ProjectileParams* entry : ammoTypes)
        if (entry && entry->card)
            stack->SetCardEnabled(entry->card, entry == selectedAmmo);
}

void ProjectileGun::SelectAmmoByIndex(int index, bool replicate)
{
    const int count = ammoTypes.Length();
    // An index past the list names nothing: no switch, nothing to tell the peers.
    if (index >= count)
        return;
    ProjectileParams* previous = selectedAmmo;
    // A first selection, made from nothing, sets no flag and starts no reload, so a freshly built
    // gun stays loaded.
    if (previous)
        ammoSwitched = true;
    int reported = 0;
    if (index < 0)
    {
        // With three entries, index 2 is followed by (2 + 1) % 3 = 0. A previous entry that is
        // found proves the list is not empty, so the remainder never divides by 0. Without a
        // previous entry nothing is selected.
        const int p = previous ? ammoTypes.IndexOf(previous) : -1;
        if (p >= 0)
        {
            reported = (p + 1) % count;
            SelectAmmo(ammoTypes[reported]);
        }
    }
    else
    {
        reported = index;
        SelectAmmo(ammoTypes[index]);
    }
    // Judged by the result and not by the request: stepping through a list of one entry comes back
    // to the same one, which costs no reload and sends no message.
    const bool changed = selectedAmmo != previous;
    // Switching ammunition empties the clip and restarts the reload.
    if (previous && changed)
        BeginReload();
    // ReadFullState passes replicate as false, so a selection that came from the network is not
    // reported again.
    GameMode* mode = GetCurrentGameMode();
    if (replicate && changed && mode && mode->GetGameListener())
        mode->GetGameListener()->OnAmmoSelected(owner, this, reported, true);
}

void ProjectileGun::SelectAmmoByKey(int key)
{
    // Goes through SelectAmmo directly, so the clip is not emptied as it is in SelectAmmoByIndex.
    for (ProjectileParams* entry : ammoTypes)
        if (entry && GunEntryKey(entry) == key)
        {
            SelectAmmo(entry);
            break;
        }
    reloadTimer = m_config->reloadTime;
}

int ProjectileGun::GetSelectedAmmoIndex() { return selectedAmmo ? ammoTypes.IndexOf(selectedAmmo) : -1; }

void ProjectileGun::AddAmmoType(ProjectileParams* entry)
{
    if (entry && !ammoTypes.Contains(entry))
        ammoTypes.Add(entry);
}

void ProjectileGun::RemoveAmmoType(ProjectileParams* entry)
{
    ammoTypes.Remove(entry);
    // The selection is an element of the list or nothing.
    if (entry && entry == selectedAmmo)
        selectedAmmo = nullptr;
}

void ProjectileGun::ClearAmmoTypes()
{
    ammoTypes.Clear();
    // Cleared directly and not through SelectAmmo, so the owner gets no card event. RemoveAmmoType
    // does the same.
    selectedAmmo = nullptr;
}

void ProjectileGun::SetAmmoCount(int n)
{
    if (selectedAmmo)
        selectedAmmo->count = n;
}

int ProjectileGun::GetAmmoCount() { return selectedAmmo ? selectedAmmo->count : 0; }

void ProjectileGun::ConsumeAmmo(int n)
{
    if (!selectedAmmo)
        return;
    // Whether the entry is limited is not checked here; FireProjectile does that before calling.
    selectedAmmo->count -= n;
    if (selectedAmmo->count < 0)
        selectedAmmo->count = 0;
    // The clip keeps its remaining rounds, which now fire as entry 0. If entry 0 is itself the one
    // used up, SelectAmmo does nothing and IsReady holds a limited entry back.
    if (selectedAmmo->count == 0 && ammoTypes.Length() > 0)
        SelectAmmo(ammoTypes[0]);
}

int ProjectileGun::ShotSoundIndex()
{
    StackCfg* stack = owner && owner->AsTank() ? owner->GetStackCfg() : nullptr;
    if (!stack)
        return 0;
    // The sounds are not numbered in class order, so the index cannot be computed from the class:
    // class 4 gives 5, while class 5 gives 2.
    switch (stack->GetTankClass())
    {
    case 2: return 1;
    case 3: return 3;
    case 4: return 5;
    case 5: return 2;
    case 6: return 4;
    case 7: return 6;
    default: return 0;
    }
}

Projectile* ProjectileGun::FireProjectile(const Vector3* position, const Vector3* velocity, bool replicate)
{
    // Taken off first, so that the network message and the muzzle choice both see the count after
    // the shot. A shot through FireAt on an empty clip makes it negative, which GetShotsInClipByte
    // sends as 0.
    --shotsInClip;
    Vector3 start;
    Vector3 speed;
    // Both pointers are needed; with only one of them the gun's own muzzle and spread are used.
    if (position && velocity)
    {
        start = *position;
        speed = *velocity;
    }
    else
    {
        Vector3 direction;
        if (owner)
            owner->GetWeaponMuzzle(this, start, direction, 0);
        else
        {
            start = m_worldMatrix.GetTranslation();
            direction = GunBarrelAxis(m_worldMatrix);
        }
        // SpreadDirection returns a unit vector, so scatter changes the heading but not the speed.
        speed = SpreadDirection(direction) * m_config->bulletSpeed_mpers;
    }

    GameMode* mode = GetCurrentGameMode();
    // The start and velocity sent already include the spread, so a receiver can repeat this flight
    // without drawing its own random numbers.
    if (replicate && mode && mode->GetGameListener())
        mode->GetGameListener()->OnNewMissile(owner, this, start, speed, GetShotsInClipByte());

    auto* projectile = new Projectile(start, speed);
    projectile->SetParams(selectedAmmo);
    // The shot starts at its owner's muzzle and must not strike the owner on the way out.
    projectile->SetIgnoreObject(owner);
    projectile->SetGun(this);
    AddProjectile(projectile);

    // Must follow SetParams: using the last round may select entry 0, and this shot has to keep
    // the entry it was fired with.
    if (GunIsLimited(selectedAmmo))
        ConsumeAmmo(1);

    const int soundIndex = ShotSoundIndex();
    PlayShotEffects(projectile, soundIndex);
    if (owner)
        owner->OnWeaponFired(this);
    if (mode)
        mode->OnTutorialEvent(owner, soundIndex);

    // Left until after the effects, so that the gun part gets OnShot before StartReload.
    if (shotsInClip < 1)
        BeginReload();
    return projectile;
}

void ProjectileGun::PlayShotEffects(Projectile* projectile, int soundIndex)
{
    // 1. The muzzle and the flash's size.
    Matrix base;
    GetBaseTransform(base);
    // The weapon's own matrix stands unless the gun part supplies a muzzle node.
    Matrix muzzle = m_worldMatrix;
    float sizeFactor = 1.0f;
    if (gunPart)
    {
        if (const Matrix* local = gunPart->GetMuzzleTransform(shotsInClip))
            muzzle = Matrix::Multiply(base, *local);
        // A part of scale 2 gives a flash factor of 1.5; without a part the factor stays 1.
        sizeFactor = 0.75f * gunPart->GetScale();
        gunPart->OnShot(1.0f, shotsInClip);
    }
    else if (!owner || owner->AsTank())
        KV_ERROR_MSG(false, "Proj Weapon with no partgun");
    // Any other owner (a ground cannon, an artillery piece's "gun2") places the weapon at its own muzzle.
    muzzleMatrix = muzzle;

    // 2. The flash: the zoom view's own effect while the owner looks through the sight.
    const bool zoomed = owner && owner->IsPlayerInSpecialMode();
    // A missing zoom effect falls back to the ordinary one, and ShowMuzzleFlash replaces that with
    // the default if it is missing as well.
    PConfig* config = zoomed ? m_secondEffectConfig : m_effectConfig;
    if (!config)
        config = m_effectConfig;
    ShowMuzzleFlash(muzzle.GetTranslation(), config, true, sizeFactor);

    // 3. The sound, for owners within hearing of the camera.
    if (owner && projectile && owner->GetDistanceSqToCamera() <= kGunShotHearingDistanceSq)
        GetSoundServices().PlayWeaponShotAt(m_config->IsBigMagazine() ? kGunMachineGunSound : soundIndex,
                                            projectile->launchPosition);
}

Vector3 ProjectileGun::SpreadDirection(const Vector3& aim)
{
    Vector3 direction = aim;
    const float spread = GetDispersion();
    // Each axis draws its own size and sign, so shots scatter to both sides of the aim. An offset
    // of 0.01 across a unit aim is about 1 m at 100 m. Making the result unit again removes the
    // change in length.
    direction.x += RandomSkewed(2.5f) * spread * RandomSign();
    direction.y += RandomSkewed(2.5f) * spread * RandomSign();
    direction.z += RandomSkewed(2.5f) * spread * RandomSign();
    Vector3 unit;
    if (!GunUnitDirection(direction, unit))
        unit = Vector3(0.0f, 0.0f, -1.0f);
    return unit;
}

void ProjectileGun::ShowMuzzleFlash(const Vector3& at, PConfig* config, bool scaled, float sizeFactor)
{
    if (!config)
        config = PCfgMgr::GetConfig(kGunDefaultMuzzleEffect);
    if (!config)
        return;
    auto* flash = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    flash->SetPosition(at.x, at.y, at.z);
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    flash->distanceSq = camera ? Vector3::DistanceSquared(at, camera->transform.GetTranslation()) : 0.0f;
    if (scaled)
        flash->SetSizeScale(config->sizeScale * m_effectScale * sizeFactor);
    // The muzzle in the weapon's own frame, which the flash follows from now on.
    const Vector3 d = at - m_worldMatrix.GetTranslation();
    // The dot products with the axis columns turn the world offset into local coordinates, which
    // holds while those columns are unit and perpendicular. A muzzle 3 m ahead of the weapon comes
    // out as (0, 0, -3), since forward is the negated Z column.
    const Vector3 local(Vector3::Dot(d, m_worldMatrix.GetColumn3(0)), Vector3::Dot(d, m_worldMatrix.GetColumn3(1)),
                        Vector3::Dot(d, m_worldMatrix.GetColumn3(2)));
    flash->SetEmitter(this, local, Vector3(0.0f, 0.0f, -1.0f), false);
    // The previous flash finishes where it stands.
    if (PSystem* previous = m_muzzleEffect)
    {
        // The old flash is detached and not deleted. Left attached, it would go on moving with the
        // gun.
        previous->parent = nullptr;
        previous->followParent = false;
    }
    m_muzzleEffect = flash;
    AddEffect(flash);
}

void ProjectileGun::BeginReload()
{
    reloadTimer = 0.0f;
    shotTimer = 0.0f;
    // The latch is dropped, so even an automatic gun needs another SetTrigger(true) after the
    // reload.
    firing = 0;
    shotsInClip = 0;
    if (gunPart)
        gunPart->StartReload(m_config->reloadTime);
}

void ProjectileGun::Reload()
{
    shotsInClip = GetClipSize();
    // Set to the exact reload time, so any overshoot of the last step is dropped and
    // GetTimeToReady returns 0.
    reloadTimer = m_config->reloadTime;
    shotTimer = 0.0f;
    if (ammoSwitched)
    {
        // Only the three kinds listed have a voice line; any other kind, or no selection, gives -1
        // and stays silent.
        const int kind = selectedAmmo ? selectedAmmo->kindIndex : -1;
        const int category = kind == PROJECTILE_INDEX_AP     ? kVoiceLoadedAP
                             : kind == PROJECTILE_INDEX_APCR ? kVoiceLoadedAPCR
                             : kind == PROJECTILE_INDEX_HEAT ? kVoiceLoadedHEAT
                                                             : -1;
        if (category >= 0 && owner)
            GetSoundServices().PlayVoiceLine(category, owner, 0.0f);
        // Cleared even when no line was played, so a later reload does not announce an old switch.
        ammoSwitched = false;
    }
    if (gunPart)
        gunPart->FinishReload();
}
