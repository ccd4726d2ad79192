#pragma once
// Machinegun: a rapid-fire gun with a fixed pool of Bullet records. Holding the trigger drains a fire
// budget ("reloadTime" seconds) and fires one bullet every "seconds_per_round" at most once per step, with
// random spread; releasing refills the budget at 1 s per second. Bullets are stepped once per fixed step;
// hits go to the game mode as impacts, clean passes as near misses; flying bullets are handed to the bullets
// drawer (every second one a tracer). With auto-target on, the mount turns towards the target's lead point,
// and a target not set again is released after 0.5 s. A gun whose owner a player drives (not a computer)
// loops its firing sound, a 2D source of "data/sounds/weapons/machinegun.wav" at volume 0.5, while it fires.
//
// Firing and stepping allocate nothing: the pool (trunc(bulletTTL_s / seconds_per_round + 1), clamped to
// 1..256) is made with the gun.
#include "SDK/GameObjects/Weapon/Bullet.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/math/Color.h"

constexpr int MACHINEGUN_MAX_POOL = 256;
constexpr const char* MACHINEGUN_MUZZLE_EFFECT = "mgun_muzzle.psc";
constexpr const char* MACHINEGUN_FIRING_SOUND = "data/sounds/weapons/machinegun.wav";
constexpr float MACHINEGUN_FIRING_VOLUME = 0.5f;

class SoundSource2D;

class Machinegun : public Weapon
{
    KV_RCLASS_DECLARE(Machinegun, Weapon)

public:
    // Null: as Weapon. No muzzle effect when "mgun_muzzle.psc" is missing; no model when "file" is empty
    // or does not load.
    explicit Machinegun(WeaponCfg* config = nullptr);
    ~Machinegun() override;

    bool IsReady() override { return m_budget > 0.0f; }
    float GetReadyTimer() override { return m_budget; }
    float GetReadyFraction() override;
    float GetTimeToReady() override;
    // A press while the budget is below 0 does not fire.
    void SetTrigger(bool pressed) override;
    int GetLiveShotCount() override { return m_liveCount; }
    WeaponMount GetMount() const override { return WeaponMount::Barrel; }
    void UpdateShots() override;
    void Render(int /*pass*/) override {}
    bool IsFiring() override { return firing != 0; }
    // Every bullet free, budget full, key-slot delay 0.
    void ResetState() override;
    void UpdateAutoTarget() override;
    WeaponAI* CreateWeaponAI() override;
    // Stops the firing loop and the muzzle effect.
    void StopFiring() override;
    // Makes the firing loop once, unless the owner's actor is a computer. A sample that does not load (or no
    // sound layer) leaves the gun silent for good: it is not asked for again.
    void CreateSounds() override;
    // Stops and deletes the firing loop; CreateSounds may make it again.
    void ReleaseSounds() override;
    // Plays the loop while firing and stops it when firing ends.
    void UpdateFiringSound();
    void StopFiringSound();
    // A gun that stops being updated (its owner or itself disabled) must not leave its loop playing.
    void OnEnabledChanged(bool enabled) override;
    bool AreSoundsCreated() const { return m_soundsCreated; }
    SoundSource2D* GetFiringSound() const { return m_firingSound; }

    // As Weapon::SetTarget; the key-slot delay is 0 with a target, "seconds_per_round" without.
    void SetTarget(GameObject* object);

    uint32_t GetPoolSize() const { return m_poolSize; }
    const Bullet& GetBullet(int i) const { return m_pool[i]; }
    int GetShotCount() const { return m_shotCount; }
    float GetBudget() const { return m_budget; }
    const Color& GetGlowColour() const { return m_glowColour; }
    // The pool size of a configuration: trunc(ttl / interval + 1), within 1..MACHINEGUN_MAX_POOL.
    static uint32_t PoolSizeFor(const WeaponCfg& config);
    // Orange for fire intervals below 0.15 s, red-orange otherwise.
    static Color GlowColourFor(float secondsPerRound);

private:
    // One bullet from the muzzle along the shot matrix; false when every bullet flies.
    bool FireBullet();
    void StepBullets();
    void SetMuzzleEmission(bool on);

    uint32_t m_poolSize = 1;
    Bullet* m_pool = nullptr;       // owned, m_poolSize records
    Bullet** m_live = nullptr;      // owned, m_poolSize + 1 entries, null-terminated
    int32_t m_shotCount = 0;
    float m_budget = 0.0f;          // seconds
    float m_shotTimer = 0.0f;       // seconds
    int32_t m_liveCount = 0;
    int32_t m_nextIndex = 0;
    Matrix m_shotMatrix;
    float m_shotSpeed = 0.0f;       // metres per second
    Color m_glowColour;
    float m_releaseCountdown = 0.0f; // seconds
    float m_releasePeriod = 0.5f;    // seconds
    bool m_soundsCreated = false;
    SoundSource2D* m_firingSound = nullptr; // owned; null without a sound layer or sample
};
