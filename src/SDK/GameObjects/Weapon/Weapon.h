#pragma once
// Weapon: the base of everything that fires. A weapon is mounted on an owner object at a mount offset and
// direction; its world matrix is the mount matrix followed by the owner's weapon base transform, whose
// translation is the muzzle and whose negated Z axis the firing direction. It carries its configuration
// (WeaponCfg, never null, not owned), an ammunition counter, an optional aiming AI and model (owned), an
// optional muzzle effect (owned by the effect manager, only stopped and detached here) and a target.
//
// The game mode keeps every live weapon in its weapon list: it calls UpdateShots once per fixed step while
// the weapon is enabled and its owner exists and is enabled, and Render once per frame. Firing, reloading
// and shot movement run there, never from the owner's UpdateReload, so shots are not stepped twice.
//
// Weapon ids: one process-wide table of MAX_WEAPONS_ID in-use flags; a weapon takes the lowest free id and
// frees it when deleted. The game screen clears the table while a match loads. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/WeaponHitResult.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/Reflection/RObject.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class DataBuffer;
class GameObject;
class GameObjectModel;
class Message;
class Model;
class ObjectDef;
class PConfig;
class ProjectileGun;
class TankAsmPart;
class WeaponAI;
class WeaponCfg;

constexpr int MAX_WEAPONS_ID = 4096;

// The lowest free weapon id, marked used; -1 (after an assertion report) when all are in use.
int AllocateWeaponId();
// Ids outside the table (a weapon made with a full table) are ignored.
void FreeWeaponId(int id);
bool IsWeaponIdUsed(int id);
// Every id free again (the game screen's loading steps, tests).
void ClearWeaponIds();

// One timed key slot (OpenKeySlot / CloseKeySlot): state 0 free, 1 arming, 2 armed, 3 closing.
struct WeaponKeySlot
{
    int32_t key = 0;
    int32_t state = 0;
    float armTimer = -1.0f;     // seconds
    float releaseTimer = -1.0f; // seconds
    int32_t index = -1;
};
constexpr int WEAPON_KEY_SLOTS = 4;

// The game layer's parts bookkeeping of a weapon; the engine only creates, clears and copies it.
struct WeaponPartsRecord
{
    int32_t values[4] = {};
    Array<TankAsmPart*> parts; // not owned
    int32_t extra[2] = {};

    void Clear();
    void CopyFrom(const WeaponPartsRecord& other);
};

class GameMode;

// Where a vehicle fires a weapon from, fixed by the weapon's kind: the owner's own muzzle, along its gun
// barrel (guns and machine guns), or from its secondary weapon part (the mortar).
enum class WeaponMount : uint8_t
{
    Owner,
    Barrel,
    SecondaryPart
};

class Weapon : public RObject, public PSystemParent, public MessageSystemListener
{
    KV_RCLASS_DECLARE(Weapon, RObject)

public:
    // Null: the first configuration of the weapon manager whose id is 0, or the built-in defaults when
    // there is none, so that a weapon always has a configuration. Takes a weapon id and listens to every
    // message of the current game mode.
    explicit Weapon(WeaponCfg* config = nullptr);
    // AI, muzzle effect (stopped and detached), model, id, target, listener; then the effects parented to it.
    ~Weapon() override;
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    // --- the weapon operations ----------------------------------------------------------------------------
    // The base answers the way a weapon that never fires does; the weapon kinds override them.
    virtual bool IsReady() { return false; }
    virtual bool IsUsable() { return true; }
    // Whether a hit of this weapon can hurt an environment prop of the material (ENVTYPE_*); every
    // material by default.
    virtual bool CanHitMaterial(int /*material*/) { return true; }
    virtual float GetReadyTimer() { return 0.0f; }
    virtual float GetReadyFraction() { return 1.0f; }
    virtual float GetTimeToReady() { return 0.0f; }
    // The trigger; firing itself belongs to the weapon kinds.
    virtual void SetTrigger(bool pressed) { firing = pressed ? 1 : 0; }
    virtual int GetLiveShotCount() { return 0; }
    // Once per fixed step from the game mode's weapon pass: firing and shot movement.
    virtual void UpdateShots() {}
    virtual void Render(int /*pass*/) {}
    virtual bool IsFiring() { return firing != 0; }
    virtual void Enable();
    virtual void Disable();
    // Clears the sighted object.
    virtual void ResetState();
    // Mount = matrix; offset and direction from it; world matrix rebuilt.
    virtual void SetMountMatrix(const Matrix& matrix);
    virtual void SetMountOffset(const Vector3& offset);
    virtual void SetMountDirection(const Vector3& direction);
    // The owner's weapon base transform for this weapon; identity without owner.
    virtual void GetBaseTransform(Matrix& out);
    virtual void SetOwner(GameObject* object) { owner = object; }
    // The target or sighted object leaves; the AI hears of it.
    virtual void OnObjectRemoved(GameObject* object);
    virtual void SetAutoTarget(bool on) { m_autoTarget = on; }
    virtual void UpdateAutoTarget() {}
    // Drops the target (through the owner when there is one).
    virtual void ClearTarget();
    virtual void OpenKeySlot(int key);
    virtual void CloseKeySlot(int key, float delay);
    virtual void ResetKeySlots();
    virtual void UpdateKeySlots();
    // Returns the second configuration (the first when none is given).
    virtual PConfig* SetEffectConfigs(PConfig* config, PConfig* second, float scale);
    virtual void SetAuxFlag(bool on) { m_auxFlag = on; }
    virtual WeaponAI* CreateWeaponAI() { return nullptr; }
    // The previous model unloaded, a new one loaded from the resource with its textures; false when the
    // resource does not load (no model then).
    virtual bool AttachModel(Model* resource);
    virtual void UnloadModel();
    virtual float GetDispersion() { return m_dispersion + m_dispersionBoost; }
    // Dispersion 0.03; the boost decays by the step down to 0.
    virtual void UpdateDispersion();
    virtual void SetUnlimitedAmmo(bool on) { unlimitedAmmo = on ? 1 : 0; }
    // A negative count means unlimited ammunition.
    virtual void SetAmmo(int n)
    {
        unlimitedAmmo = n < 0 ? 1 : 0;
        ammo = n < 0 ? 0 : n;
    }
    virtual bool HasAmmo() { return unlimitedAmmo || ammo > 0; }
    // Nothing for a weapon with unlimited ammunition.
    virtual void AddAmmo(int n)
    {
        if (!unlimitedAmmo)
            ammo += n;
    }
    // The weapon's block of its owner's snapshot: the aiming AI's state; true (nothing written or read)
    // without an AI. Validate runs once every object was read.
    virtual bool SaveAIState(DataBuffer& buffer);
    virtual bool LoadAIState(DataBuffer& buffer);
    virtual bool ValidateAIState();
    virtual void StopFiring() {}
    virtual bool IsAllowed(ObjectDef* /*definition*/) { return true; }
    virtual float GetDamage();
    virtual void OnAddedToGameMode() {}
    virtual void OnRemovedFromGameMode() {}
    virtual void CreateSounds() {}
    virtual void ReleaseSounds() {}
    virtual float GetFactorA() { return 1.0f; }
    virtual float GetSplashRadius();
    virtual float GetSplashDamage();
    virtual float GetFactorB() { return 1.0f; }
    virtual float GetTtlBias();
    // The kind of damage this weapon's hits record on their victim (the last-damage record's type): 0, an
    // untyped hit, in the base; weapon kinds with a kill icon of their own answer theirs.
    virtual int GetDamageType() { return 0; }
    // The results of the current contact other than the damage total (the two further damage values and
    // what the damage computations recorded) back to their first values; the damage total stays.
    virtual void ClearHitResult();
    virtual bool QueryFlag65() { return false; }
    // Asked for every muzzle and aim of every step, so a virtual answer instead of a chain of casts.
    virtual WeaponMount GetMount() const { return WeaponMount::Owner; }
    // Copies count points; 0 empties the list.
    virtual void SetPathPoints(const Vector3* points, int count);
    virtual int GetAmmoKind() { return 0; }
    virtual int GetAmmoKind2() { return 0; }
    // -1: unlimited.
    virtual int GetAmmoLeft() { return -1; }
    virtual int GetClipRounds() { return 1; }
    virtual void* GetSelectedAmmo() { return nullptr; }
    virtual void WriteUpdate(DataBuffer& /*buffer*/, bool /*flag*/) {}
    virtual void ReadUpdate(DataBuffer& /*buffer*/, bool /*flag*/) {}
    virtual void WriteFullState(DataBuffer& /*buffer*/, bool /*flag*/) {}
    virtual void ReadFullState(DataBuffer& /*buffer*/, bool /*flag*/) {}
    virtual ProjectileGun* AsProjectileGun() { return nullptr; }
    virtual int GetFireKind() { return 0; }
    virtual void SetDispersionBoost(float boost) { m_dispersionBoost = boost; }
    virtual void OnEnabledChanged(bool /*enabled*/) {}
    // A shot of this weapon moved from `from` to `to` along unit `direction` and hit nothing: every enemy
    // unit (or player-controlled object) it passed within four times its radius, moving away, gets a
    // Message_ProjectileMiss (WeaponNearMisses.cpp).
    virtual void ReportNearMisses(const Vector3& from, const Vector3& to, const Vector3& direction);

    // The owner's per-step call: nothing in the base (see above).
    virtual void UpdateReload() {}
    // Put away by its holder (hidden), and drawn again (shown); the weapon kinds animate or sound them.
    virtual void OnPutAway() {}
    virtual void OnDrawn() {}

    // --- PSystemParent, MessageSystemListener -------------------------------------------------------------
    void OnPSystemDeath(PSystem* system) override;
    void GetParentTransform(Matrix& out, PSystem* /*key*/) override { out = m_worldMatrix; }
    // Message_ObjectDisabled: OnObjectRemoved with its object.
    void OnMessage(Message* message) override;

    // --- non-virtual --------------------------------------------------------------------------------------
    // Leaves the old target's list of targeting weapons and enters the new one's.
    void SetTarget(GameObject* object);
    // Owned from here; the previous AI is deleted; the AI learns its weapon.
    void SetWeaponAI(WeaponAI* ai);
    // The owner's stealth saw the object along this gun: it stays sighted for 1 s.
    void SetSightedObject(GameObject* object)
    {
        sightedObject = object;
        sightedTimer = 1.0f;
    }
    // Stealth check from the owner's stealth component (off while held off); the sighted object's timer
    // runs down by the step.
    void UpdateStealthState();
    bool TargetIsStealthed(GameObject* object);
    // Mount and world matrices from the mount offset and direction.
    void RebuildMount();

    WeaponAI* GetWeaponAI() const { return m_weaponAI; }
    WeaponCfg* GetConfig() const { return m_config; }
    GameObject* GetOwner() const { return owner; }
    GameObject* GetTarget() const { return target; }
    const Matrix& GetWorldMatrix() const { return m_worldMatrix; }
    const Matrix& GetMountMatrix() const { return m_mountMatrix; }
    int GetWeaponId() const { return m_weaponId; }
    bool IsEnabled() const { return enabled != 0; }
    bool GetAutoTarget() const { return m_autoTarget; }
    bool GetAuxFlag() const { return m_auxFlag; }
    const Array<Vector3>& GetPathPoints() const { return m_pathPoints; }
    PSystem* GetMuzzleEffect() const { return m_muzzleEffect; }
    GameObjectModel* GetModel() const { return m_model; }
    const WeaponKeySlot& GetKeySlot(int i) const { return m_keySlots[i]; }
    int GetKeySlotsInUse() const { return m_keySlotsInUse; }
    float GetKeySlotDelay() const { return m_keySlotDelay; }
    void SetKeySlotDelay(float seconds) { m_keySlotDelay = seconds; }
    bool GetStealthCheck() const { return m_stealthCheck; }
    void SetStealthHoldOff(bool on) { m_stealthHoldOff = on; }
    WeaponPartsRecord& GetPartsRecord() { return m_parts; }
    ImpactRecord& GetImpactRecord() { return m_impact; }
    PConfig* GetEffectConfig() const { return m_effectConfig; }
    PConfig* GetSecondEffectConfig() const { return m_secondEffectConfig; }
    float GetEffectScale() const { return m_effectScale; }

    // What the current contact did. The gun clears the damage total when it fills its impact record for a
    // new contact; the game mode adds what it applies, and listeners of the weapon-hit message read it.
    float damageTotal = 0.0f;
    // The damage computations' record for the applied hit (WeaponHitResult.h).
    WeaponHitResult hitResult;

    // Fields the owner objects read and set directly.
    GameObject* owner = nullptr;  // not owned
    GameObject* target = nullptr; // not owned
    // The match whose weapon list holds this weapon (set and cleared by the match): a weapon deleted with its
    // owner leaves that list, whichever match is current then.
    GameMode* listedIn = nullptr;
    int32_t slot = 0;             // the owner addresses its weapons by slot; 0 is the primary
    uint8_t index = 0;            // position in the owner's list
    uint8_t grouped = 0;          // fires with the slot's other grouped weapons and shares their ammunition
    uint8_t spare = 1;
    uint8_t firing = 0;
    uint8_t enabled = 1;
    uint8_t unlimitedAmmo = 1;
    uint8_t visible = 1; // drawn with its holder
    uint8_t noAI = 0;    // owners give the weapon no AI
    // Where on its owner the weapon sits among the slot's weapons: 0 the slot's leading weapon, which the
    // others follow. Owners with several mount points (an airplane's guns) choose the point by it.
    int8_t mountIndex = 0;
    uint8_t ownerDriven = 0; // the owner aims and fires it: it gets no aiming AI of its own
    uint8_t trackTarget = 0; // keeps following its target (owners clear it when a player takes over)
    int32_t ammo = 0;
    Vector3 mountOffset;
    Vector3 mountDirection{0.0f, 0.0f, -1.0f};
    Array<Weapon*> linked; // the slot's other weapons (not owned)
    GameObject* sightedObject = nullptr; // not owned
    float sightedTimer = 0.0f;           // seconds

protected:
    PSystem* m_muzzleEffect = nullptr;
    PConfig* m_effectConfig = nullptr;
    PConfig* m_secondEffectConfig = nullptr;
    float m_effectScale = 1.0f;
    WeaponAI* m_weaponAI = nullptr;
    bool m_auxFlag = false;
    Array<Vector3> m_pathPoints;
    Matrix m_mountMatrix;
    WeaponCfg* m_config = nullptr;
    int32_t m_weaponId = -1;
    Matrix m_worldMatrix;
    float m_keySlotDelay = 0.0f; // seconds
    bool m_autoTarget = false;
    GameObjectModel* m_model = nullptr;
    float m_dispersion = 0.0f;
    float m_dispersionBoost = 0.0f;
    bool m_stealthHoldOff = false;
    bool m_stealthCheck = false;
    // Refilled for every impact of this weapon's own shots (its weapon is this weapon).
    ImpactRecord m_impact;
    WeaponPartsRecord m_parts;
    WeaponKeySlot m_keySlots[WEAPON_KEY_SLOTS];
    int32_t m_keySlotsInUse = 0;

private:
    void FreeKeySlot(WeaponKeySlot& slot);
};

// The frame whose forward axis (-Z) is the direction, with a horizontal X axis (no roll), at the position.
// A vertical or zero direction keeps X along world X, so the result is never undefined.
Matrix MakeWeaponFrame(const Vector3& direction, const Vector3& position);
