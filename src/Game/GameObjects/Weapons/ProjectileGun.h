#pragma once
// ProjectileGun: the tank's cannon and the base of the tank's other projectile weapons (MortarGun here,
// RocketLauncher, MineLayer). It fires one live projectile per shot from a clip, refills the clip after
// "reloadTime", keeps the build's ammunition entries (borrowed ProjectileParams, one selected) with limited
// or unlimited counts, widens its spread with motion, places its muzzle at the gun part's numbered muzzle
// nodes and shows a muzzle flash and plays a shot sound for every shot.
//
// The engine weapon's operations carry their engine names here: IsReady (may fire now), GetReadyFraction
// (reload progress 0..1), GetTimeToReady, SetTrigger (press / release), UpdateShots (the per-step update),
// ResetState (back to loaded and ready), GetDispersion / UpdateDispersion (spread), SetDispersionBoost (a
// hit's reset of the spread), GetClipRounds (shots left in the clip), GetFireKind (the display kind).
//
// The shots live in the program-wide list of LiveProjectiles.h; the mode's weapon step walks it and hands
// each shot back to its gun (HandleProjectileContact). Deleting a gun deletes its own shots.
//
// Works with any GameObject owner: the mount comes from the owner's GetWeaponMountOffset/Direction and the
// shot's start from its GetWeaponMuzzle. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class CardCfg;
class PConfig;
class Projectile;
class ProjectileParams;
class TankAsmPart;

// Seconds before a reload completes at which the player's tank hears the reload sound.
constexpr float kGunReloadSoundLead = 0.6f;
// Seconds between two "still loading" voice complaints (one clock for the whole program).
constexpr float kGunComplaintInterval = 10.0f;
// The owner must be within this squared distance of the camera (500 m) to be heard firing.
constexpr float kGunShotHearingDistanceSq = 250000.0f;
// Voice-line categories of the gun.
constexpr int kVoiceStillLoading = 20;
constexpr int kVoiceLoadedAP = 42;
constexpr int kVoiceLoadedAPCR = 39;
constexpr int kVoiceLoadedHEAT = 40;
// The weapon-shot sound of machine-gun-like guns (more than 20 shots per clip, automatic).
constexpr int kGunMachineGunSound = 8;
constexpr const char* kGunDefaultMuzzleEffect = "tankmuzzle.psc";

class ProjectileGun : public Weapon
{
    KV_RCLASS_DECLARE(ProjectileGun, Weapon)

public:
    // Loaded and ready, the clip full, nothing selected; the fire-type flags from the configuration.
    explicit ProjectileGun(WeaponCfg* config = nullptr);
    // Deletes this gun's live projectiles; the ammunition entries are borrowed and stay.
    ~ProjectileGun() override;

    // --- engine weapon operations -------------------------------------------------------------------------
    // False while the owner is not alive or a limited entry with nothing left is selected; else loaded.
    bool IsReady() override;
    // reloadTimer / "reloadTime" in 0..1; a reload time of 0 or less is always complete.
    float GetReadyFraction() override;
    float GetTimeToReady() override;
    // Press latches the trigger when the gun may fire; a press that cannot fire makes the player's tank
    // complain. Release unlatches an automatic gun that does not keep firing after release.
    void SetTrigger(bool pressed) override;
    void UpdateShots() override;
    void Render(int /*pass*/) override {}
    // Clears the sighted object, unlatches, and back to a full clip, loaded, with no spread.
    void ResetState() override;
    // The engine's version, then every live projectile of this gun hears of it.
    void OnObjectRemoved(GameObject* object) override;
    WeaponAI* CreateWeaponAI() override;
    // Moves the spread toward its target for the owner's motion (halved limits and doubled settling in the
    // owner's zoom view), then lets the shot bloom decay.
    void UpdateDispersion() override;
    // A hit on the owner: bloom 0, the spread jumps to the wide one ("accuracyMin_mperm").
    void SetDispersionBoost(float /*boost*/) override { ResetSpread(); }
    bool QueryFlag65() override { return true; }
    WeaponMount GetMount() const override { return WeaponMount::Barrel; }
    int GetAmmoKind() override;
    int GetAmmoKind2() override { return GetAmmoKind(); }
    // -1 without a selection or for an unlimited entry.
    int GetAmmoLeft() override;
    int GetClipRounds() override { return shotsInClip; }
    // The shots left as the network carries them: one byte, a late shot's negative count as 0.
    uint8_t GetShotsInClipByte() const
    {
        return static_cast<uint8_t>(shotsInClip < 0 ? 0 : (shotsInClip > 255 ? 255 : shotsInClip));
    }
    void* GetSelectedAmmo() override { return selectedAmmo; }
    // withShots: shotsInClip as one byte first; then aimDirection.
    void WriteUpdate(DataBuffer& buffer, bool withShots) override;
    // The same back; a short buffer changes nothing, the shot count is kept within the clip and a
    // non-finite or zero aim is refused.
    void ReadUpdate(DataBuffer& buffer, bool withShots) override;
    // Nothing when skip; else shotsInClip, the selected index (255 none) as bytes and aimDirection.
    void WriteFullState(DataBuffer& buffer, bool skip) override;
    // As ReadUpdate; an index past the list is ignored.
    void ReadFullState(DataBuffer& buffer, bool skip) override;
    ProjectileGun* AsProjectileGun() override { return this; }
    // 2 for an automatic gun, else 1.
    int GetFireKind() override;

    // --- the gun's own operations -------------------------------------------------------------------------
    // A shot whose start and velocity are known (a peer's shot): FireProjectile without replication.
    virtual bool FireAt(const Vector3& position, const Vector3& velocity);
    // Tells the owner the old entry's card is given up and the new one's chosen; nothing when the same.
    virtual void SelectAmmo(ProjectileParams* entry);
    // Marks every entry's card disabled in the owner's build except the selected one's.
    virtual void UpdateStackAmmo();
    // index < 0: the next entry (wrapping); 0..count-1: that entry; past the list: nothing. A change from
    // one entry to another empties the clip and restarts the reload; replicate tells the match listener.
    virtual void SelectAmmoByIndex(int index, bool replicate);
    // The first entry whose card id is key, ready at once (no reload); nothing when none matches.
    virtual void SelectAmmoByKey(int key);
    virtual int GetSelectedAmmoIndex();
    virtual void AddAmmoType(ProjectileParams* entry);
    virtual void RemoveAmmoType(ProjectileParams* entry);
    virtual void ClearAmmoTypes();
    // The selected entry's remaining count; nothing (0) without a selection.
    virtual void SetAmmoCount(int n);
    virtual int GetAmmoCount();
    // Lowers the selected entry's count (not below 0); at 0 entry 0 is selected. Nothing without one.
    virtual void ConsumeAmmo(int n);
    // One shot. Null position or velocity: from the owner's muzzle with the spread, at "bulletSpeed_mpers".
    // Returns the new projectile (owned by the live list).
    virtual Projectile* FireProjectile(const Vector3* position, const Vector3* velocity, bool replicate);
    virtual void BeginReload();
    // The clip refilled, loaded; a changed entry is announced to the player.
    virtual void Reload();
    virtual void SetGunPart(TankAsmPart* part) { gunPart = part; }
    // One step of a live shot: flight, penetration weights, the impact report, and its end.
    virtual void HandleProjectileContact(Projectile* projectile);
    // Pass 1 draws the shot's model; other passes nothing.
    virtual void DrawProjectile(Projectile* projectile, int pass);
    // A salvo is under way (the mortar's); the other guns have none.
    virtual bool IsSalvoActive() { return false; }

    // Bloom 0 and the spread at "accuracyMin_mperm".
    void ResetSpread();
    // Muzzle flash and shot sound of a shot just fired.
    void PlayShotEffects(Projectile* projectile, int soundIndex);
    // The aim with the gun's random spread added, made unit (straight ahead when nothing is left of it).
    Vector3 SpreadDirection(const Vector3& aim);
    // A muzzle flash of the configuration (the default flash without one; nothing when that is missing too)
    // at the world point, following the weapon from then on and replacing the previous flash; when scaled,
    // sized by the configuration, the gun's effect scale and sizeFactor.
    void ShowMuzzleFlash(const Vector3& at, PConfig* config, bool scaled, float sizeFactor = 1.0f);
    // "magSize_int", at least 1.
    int GetClipSize() const;
    float GetSpreadBloom() const { return m_dispersionBoost; }
    void SetSpreadBloom(float bloom) { m_dispersionBoost = bloom; }

    Array<ProjectileParams*> ammoTypes; // borrowed from the build's weapon parameters
    ProjectileParams* selectedAmmo = nullptr;
    TankAsmPart* gunPart = nullptr; // not owned
    bool ammoSwitched = false;
    bool automatic = false;
    bool fireAfterRelease = false;
    float reloadTimer = 0.0f; // seconds; equal to "reloadTime" when loaded
    float shotTimer = 0.0f;   // seconds until the next shot of the clip may leave
    int32_t shotsInClip = 0;
    Vector3 aimDirection{0.0f, 0.0f, -1.0f}; // unit
    Matrix muzzleMatrix;
    // (The trigger latch is the engine weapon's `firing`.)

    // The program-wide time of the next allowed "still loading" complaint; tests reset it.
    static void ResetComplaintClock();

private:
    // The sound index of the owner's tank class (0 for other owners).
    int ShotSoundIndex();
};
