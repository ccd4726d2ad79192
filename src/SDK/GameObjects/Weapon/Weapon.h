#pragma once
// A weapon as its owner object sees it: the owner, the slot and index in the owner's list, the current
// target, and the per-step call the owner makes. Firing, reloading and shot movement run once per step from
// the game mode's weapon update, never from the owner's UpdateReload, so shots are not stepped twice.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class DataBuffer;
class GameObject;
class WeaponAI;

class Weapon
{
public:
    Weapon() = default;
    // Deletes its aiming AI.
    virtual ~Weapon();
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    // The owner's per-step call: nothing in the base (see above).
    virtual void UpdateReload() {}
    // Drops the current target.
    virtual void ClearTarget() { target = nullptr; }
    void SetOwner(GameObject* object) { owner = object; }
    GameObject* GetOwner() const { return owner; }

    // The trigger; firing itself belongs to the weapon kinds.
    virtual void SetTrigger(bool pressed) { firing = pressed ? 1 : 0; }
    virtual bool IsFiring() { return firing != 0; }
    virtual void Enable() { enabled = 1; }
    virtual void Disable() { enabled = 0; }
    void SetMountOffset(const Vector3& v) { mountOffset = v; }
    void SetMountDirection(const Vector3& v) { mountDirection = v; }
    void SetUnlimitedAmmo(bool on) { unlimitedAmmo = on ? 1 : 0; }
    // A negative count means unlimited ammunition.
    void SetAmmo(int n)
    {
        unlimitedAmmo = n < 0 ? 1 : 0;
        ammo = n < 0 ? 0 : n;
    }
    // Nothing for a weapon with unlimited ammunition.
    void AddAmmo(int n)
    {
        if (!unlimitedAmmo)
            ammo += n;
    }
    // The owner's stealth saw the object along this gun: it stays sighted for 1 s.
    void SetSightedObject(GameObject* object)
    {
        sightedObject = object;
        sightedTimer = 1.0f;
    }

    // Put away by its holder (hidden), and drawn again (shown); the weapon kinds animate or sound them.
    virtual void OnPutAway() {}
    virtual void OnDrawn() {}
    // The weapon's block of its owner's snapshot: the aiming AI's state; true (nothing written or read)
    // without an AI. Validate runs once every object was read.
    bool SaveAIState(DataBuffer& buffer);
    bool LoadAIState(DataBuffer& buffer);
    bool ValidateAIState();
    WeaponAI* GetWeaponAI() const { return m_weaponAI; }
    // The configuration's direct damage.
    virtual float GetDamage() { return 0.0f; }
    // A shot of this weapon moved from `from` to `to` along unit `direction` and hit nothing: every enemy
    // unit (or player-controlled object) it passed within four times its radius, moving away, gets a
    // Message_ProjectileMiss (WeaponNearMisses.cpp).
    virtual void ReportNearMisses(const Vector3& from, const Vector3& to, const Vector3& direction);
    // Owned from here; the previous AI is deleted.
    void SetWeaponAI(WeaponAI* ai);

    GameObject* owner = nullptr;  // not owned
    GameObject* target = nullptr; // not owned
    int32_t slot = 0;
    uint8_t index = 0;    // position in the owner's list
    uint8_t grouped = 0;  // fires with the slot's other grouped weapons and shares their ammunition
    uint8_t spare = 1;
    uint8_t firing = 0;
    uint8_t enabled = 1;
    uint8_t unlimitedAmmo = 0;
    uint8_t visible = 1;  // drawn with its holder
    int32_t ammo = 0;
    Vector3 mountOffset;
    Vector3 mountDirection{0.0f, 0.0f, -1.0f};
    Array<Weapon*> linked; // the slot's other weapons of a group (not owned)
    GameObject* sightedObject = nullptr; // not owned
    float sightedTimer = 0.0f;           // seconds

private:
    WeaponAI* m_weaponAI = nullptr;
};
