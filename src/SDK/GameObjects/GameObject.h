#pragma once
// The root of every object of a match. A definition (ObjectDef) spawns it and runs Create; the game mode
// keeps it in its lists, steps it (Update) and prepares frames with it (UpdateVisibility, Render); the HUD
// reads it as an IHudEntity, the physics wrapper reports contacts to it as a CollisionListener and names
// it in hits as a CollisionObject.
//
// Object ids: one process-wide table of MAX_GAMEOBJECT_ID in-use flags; every object takes the lowest free
// id at Init unless its definition says it takes none (-1). Main thread only, no locking.
//
// Ownership: the object owns its light, hits information, stealth, outline module, physics shapes and
// bodies, and its name; the definition, model, actor, linked object, attacker and children are not owned.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/GameObjectSavedState.h"
#include "SDK/GameObjects/IHudEntity.h"
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/BoundingSphere.h"
#include "SDK/math/Color.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class AirplaneObject;
class BoatObject;
class BasicHumanObject;
class DataBuffer;
class GameAction;
class GameActor;
class GameMode;
class GameObjectModel;
class GameObjectStealth;
class Light;
class Model;
class ObjectDef;
class ObjectHitsInformation;
class ObjectPointingModule;
class OutlineObjectModule;
class PhysicsBody;
class PhysicsShape;
class PhysicsVehicle;
class PhysicsWorld;
class CardCfg;
class StackCfg;
class GameTeam;
class GameAI;
struct HitInfo;
class Texture2D;
class PConfig;
class PSystem;
class Weapon;
struct ImpactRecord;
struct WeaponHitResult;
class TankObject;
class TunnelStaticObject;
class WayPointObject;

// Object ids name objects in match messages (16 bits on the wire); they stay below this.
constexpr int MAX_GAMEOBJECT_ID = 1024;

// The lowest free id, marked used; -1 (after an assertion report) when all are in use.
int AllocateObjectId();
// Ids outside 0..MAX_GAMEOBJECT_ID-1 are ignored, so an object without an id never touches the table.
void FreeObjectId(int id);
void MarkObjectIdUsed(int id);
bool IsObjectIdUsed(int id);
void ClearObjectIds();
// Swaps the whole used-id table with the caller's copy: two matches run side by side in one process each
// keep their own ids.
void ExchangeObjectIds(uint8_t (&table)[MAX_GAMEOBJECT_ID]);

enum GameObjectState : int32_t
{
    GAMEOBJECT_ALIVE = 0,
    GAMEOBJECT_DESTROYED = 1,
    GAMEOBJECT_WRECK = 2,   // destroyed, the wreck stays
    GAMEOBJECT_REMOVED = 3, // taken out of the match
};

enum LodLevel : int32_t
{
    LOD_NEAR = 1,
    LOD_MIDDLE = 2,
    LOD_FAR = 3,
    LOD_HIDDEN = 4,
};


// A position and rotation record kept for subclasses.
struct GameObjectPose
{
    Vector3 a;
    Vector3 b;
    Quaternion rotation;
};

// The camera visibility tests measure against: its frustum, position and vertical field of view.
struct GameObjectView
{
    Frustum frustum;
    Vector3 cameraPosition;
    float fov = 1.0f; // radians

    // From a view and a projection matrix: the camera sits at the view's inverse translation and the field of
    // view is the projection's (2 atan(1 / m[5])).
    static GameObjectView FromMatrices(const Matrix& view, const Matrix& projection);
    // Whether a sphere reaches inside every plane of the frustum but the far one (objects are culled by the
    // sides and the near plane; how far off they still show is each object's own rule).
    bool SphereWithinSides(const Vector3& centre, float radius) const;
};

// The part through which terrain queries find the object they are made for.
class TerrainInfoObject
{
public:
    virtual ~TerrainInfoObject() = default;
    virtual int GetTerrainKind(int /*arg*/) { return 0; }
    virtual int IsOnTerrain() { return 0; }
    virtual void GetTerrainQueryPoint(Vector3& out) { out = Vector3(); }

    TerrainInfoObject* terrainOwner = this;
};

class GameObject : public CollisionListener,
                   public CollisionObject,
                   public IHudEntity,
                   public PSystemParent,
                   public MessageSystemListener,
                   public TerrainInfoObject
{
public:
    GameObject();
    explicit GameObject(ObjectDef* def);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // --- the primary operations, in their order --------------------------------------------------------
    virtual void UpdateVisibility();
    virtual bool IsKindFlagA() { return false; }
    Vector3 GetPosition() override { return m_position; }
    Vector3 GetDirection() override { return m_direction; }
    virtual Vector3 GetAimDirection() { return m_aimDirection; }
    virtual Vector3 GetVelocity() { return m_velocity; }
    // How fast the object turns (radians per second about each axis): its physics body's, zero without one.
    virtual Vector3 GetAngularVelocity();
    virtual const Matrix& GetTransform() { return m_transform; }
    virtual const Matrix& GetInverseTransform() { return m_inverseTransform; }
    virtual const Quaternion& GetOrientation() { return m_orientation; }
    virtual Vector3 GetDirectionAlt() { return GetDirection(); }
    virtual const Matrix& GetTransformAlt() { return GetTransform(); }
    virtual const Matrix& GetInverseTransformAlt() { return GetInverseTransform(); }
    virtual const Quaternion& GetOrientationAlt() { return GetOrientation(); }
    virtual void SetSpeed(float v) { m_speed = v; }
    virtual void SetMaxSpeed(float v) { m_maxSpeed = v; }
    virtual int32_t GetState() { return m_state; }
    virtual void SetState(int32_t state);
    virtual const char16_t* GetName() { return m_name; }
    virtual const char16_t* GetNameAlt() { return m_name; }
    virtual void SetLinkedObject(GameObject* object) { m_linkedObject = object; }
    virtual void UnlinkDependents();
    virtual int GetLodIndex();
    virtual void ResetOffMapTimer() {}
    virtual bool IsOffMapTooLong() { return false; }
    virtual void CheckOffMap(float /*dt*/) {}
    virtual bool IsKindFlagB() { return false; }
    virtual void Update();
    virtual void UpdateLate() {}
    virtual void UpdateMovement() {}
    virtual void Render(int pass);
    // True when the object's layer-1 drawing is, this frame, opaque and depth-written and leaves the stencil
    // alone: such a drawing may come before the ground's, which then skips the pixels it covers.
    virtual bool DrawsOpaqueLayerOne() { return false; }
    virtual void RenderCulled() {}
    virtual void UpdateLight();
    virtual void SetLightEnabled(bool on);
    virtual void SetLightConeAngle(float angle);
    virtual void SetLightRadius(float radius);
    virtual void SetLightColor(uint32_t packed);
    virtual void SetLightColorRGB(float r, float g, float b);
    virtual void OnDestroyed(int /*arg*/) {}
    virtual void Reset();
    virtual void UpdateDamageMeshes() {}
    virtual void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    virtual float GetAutoAimRange() { return 300.0f; }
    virtual float GetMapShowRange() { return 600.0f; }
    virtual float GetRangeB() { return 300.0f; }
    virtual bool IsKindFlagC() { return true; }
    virtual float GetDistanceSqToCamera();
    virtual bool IsVisible() { return m_lodLevel != LOD_HIDDEN; }
    virtual bool IsKindFlagD() { return false; }
    virtual bool SendsEnabledMessage() { return true; }
    virtual float GetValueA() { return 0.0f; }
    virtual void StopSoundsAndEffects() {}
    virtual Vector3 GetScale() { return m_scale; }
    // Stores the actor, hands it this object when it drives another, and tells of the kind change.
    virtual void SetActor(GameActor* actor);
    // The driver's kind changed (-1: none before).
    virtual void OnActorKindChanged(int32_t /*newKind*/, int32_t /*oldKind*/) {}
    // The player's actions; true when handled. The base takes every action.
    virtual bool HandleControlEvent(GameAction& /*action*/) { return true; }
    virtual void Respawn();
    virtual AirplaneObject* AsAirplane() { return nullptr; }
    virtual BoatObject* AsBoat() { return nullptr; }
    // The object as a walking human, or null for every other kind.
    virtual BasicHumanObject* AsBasicHuman() { return nullptr; }
    virtual WayPointObject* AsWayPoint() { return nullptr; }
    // The object as a tunnel piece, or null for every other kind.
    virtual TunnelStaticObject* AsTunnelStatic() { return nullptr; }
    virtual void ForgetObject(GameObject* other);
    virtual void OnWeaponFired(Weapon* /*weapon*/) {}
    // Init, CreateModel, ApplyDefTransform, CreatePhysics, CreateWeapons, CreateHitsInformation,
    // CreateStealth, PostCreate, each through the virtual table.
    virtual void Create();
    // Registers the bodies and the vehicle; world none means the game mode's world.
    virtual void AddToPhysicsWorld(PhysicsWorld* world);
    virtual void RemoveFromPhysicsWorld(PhysicsWorld* world);
    // SetTeam with the team of the participant's object; 255 (no team) without a participant or object.
    virtual void SetTeamFromPlayer(GameActor* player);
    // Through the mode's team list (which stores the id); nothing without a list.
    virtual void SetTeam(int team);
    // The team from the mode's list; none without a list or team.
    virtual GameTeam* GetTeam();
    virtual void SetTarget(GameObject* /*target*/) {}
    // Installs the object's own AI on its computer-controlled actor (the map factory of the game asks).
    virtual void SetupAI() {}
    // Removes the child from this object's children and clears its parent pointer.
    virtual void DetachFromOwner(GameObject* child);
    // Removes (and deletes) the last weapon until none is left.
    virtual void ClearWeapons();
    // Every weapon drops its target.
    virtual void ResetWeapons();
    // Empties the slot, then mounts a new weapon of the id made by the game mode; none when it makes none.
    virtual Weapon* AddWeapon(int weaponId, int slot);
    // Out of the mode and this object's list, then deleted.
    virtual void RemoveWeapon(Weapon* weapon);
    virtual void RemoveWeaponsInSlot(int slot);
    virtual Weapon* FindWeaponInSlot(int slot);
    virtual void SetFiringInSlot(bool on, int slot);
    virtual void StopFiring();
    virtual bool IsFiring();
    virtual void EnableWeapons();
    virtual void DisableWeapons();
    // Each weapon of the slot links to every other weapon of the slot.
    virtual void LinkWeaponGroup(int slot);
    // A group shares n rounds out in list order; single weapons get n each (negative: unlimited).
    virtual void SetAmmoInSlot(int n, int slot);
    virtual Vector3 GetWeaponMountOffset(Weapon* /*weapon*/, int /*index*/) { return Vector3(); }
    virtual Vector3 GetWeaponMountDirection(Weapon* /*weapon*/) { return Vector3(0.0f, 0.0f, -1.0f); }
    virtual Matrix GetWeaponBaseTransform(Weapon* /*weapon*/) { return GetTransform(); }
    // The weapon step's per-weapon aiming turn: the match calls it once a step for each of the object's
    // weapons that steps, just before the weapon fires and moves its shots. Nothing in the base; an owner
    // that aims a weapon from its own step (the ground cannons, the armed cars) leaves it empty.
    virtual void UpdateWeaponAim(Weapon* /*weapon*/) {}
    virtual void GetWeaponMuzzle(Weapon* weapon, Vector3& outPos, Vector3& outDir, int index);
    virtual void SetFlagA(uint8_t v) { m_flagA = v; }
    // The physics transform: rows 0..2 normalised, translation moved to the scaled model box centre.
    virtual void NormalizeTransform(const Matrix& in, Matrix& out);
    bool IsPlayerControlled() override;
    virtual bool IsRemoteControlled();
    virtual void UpdateAI() {}
    // The definition's class test; false (reported) without a definition.
    virtual bool IsDefKindOf(int classId);
    virtual bool IsShownOnMap() { return m_showOnMap && IsEnabledAndAlive(); }
    // The two display flags a mission script sets: drawn on the HUD, shown on the map.
    void SetDisplayFlags(bool onHud, bool onMap)
    {
        m_showOnHud = onHud ? 1 : 0;
        m_showOnMap = onMap ? 1 : 0;
    }
    bool IsShownOnHudFlag() const { return m_showOnHud != 0; }
    virtual bool IsGroundUnit() { return false; }
    virtual int GetHudIconFrame() { return m_iconFrame; }
    virtual void SetTransform(const Matrix& m);
    virtual void SetOrientation(const Quaternion& q) { m_orientation = q; }
    virtual void SetPosition(const Vector3& p) { m_position = p; }
    // Position, orientation and transform, then SetState with the saved state; a state above 3 is refused.
    virtual void RestoreSavedState(const GameObjectSavedState& saved);
    virtual void GetBoundsCenter(Vector3& out);
    virtual void AlignToGround() {}
    virtual bool AcceptsValue(int /*a*/) { return true; }
    virtual int AddChild(GameObject* child);
    virtual void RemoveChild(GameObject* child);
    void GetPositionCopy(Vector3& out) override { out = m_position; }
    virtual void ReleaseControls() {}
    virtual const char* GetConfigName() { return "none"; }
    virtual float GetMass();
    virtual float GetFactorA() { return 1.0f; }
    virtual void ResetFactors();
    virtual void UpdateFactorTimer();
    virtual void CreateOutlineModule() {}
    virtual bool IsEnabledAndAlive() { return m_enabled && m_state == GAMEOBJECT_ALIVE; }
    // A unit (tank, vehicle, soldier) as opposed to a building, prop or marker; the unit kinds answer true.
    virtual bool IsUnit() { return false; }
    virtual float GetArmorFactor() { return 1.0f; }
    virtual float GetFactorZero() { return 0.0f; }
    virtual float GetDamageFactor() { return 1.0f; }
    virtual bool TakesHitDamage() { return m_hitDamage != 0; }
    // Whether computer units take the object as a target (missions clear it for units they protect).
    void SetTakesHitDamage(bool on) { m_hitDamage = on ? 1 : 0; }
    virtual Vector3 GetEyeOffset() { return m_eyeOffset; }
    virtual const BoundingBox& GetLocalBounds();
    virtual const BoundingSphere& GetBoundingSphere();
    virtual float GetRadius();
    virtual bool KeepsActorScore() { return false; }
    virtual void SetInputEnabled(bool on) { m_inputEnabled = on ? 1 : 0; }
    bool IsInputEnabled() const { return m_inputEnabled != 0; }
    // A mission script drives the object: the control vector (steering, throttle) replaces its driving while
    // the override flag is set. A plain object keeps the vector, the flag and the fire flag.
    virtual void SetControlOverride(const Vector2& control, bool overrideOn, bool fire, bool /*overrideFire*/)
    {
        m_scriptControl = control;
        m_scriptControlOn = overrideOn;
        m_scriptFire = fire;
    }
    const Vector2& GetScriptControl() const { return m_scriptControl; }
    bool IsScriptControlled() const { return m_scriptControlOn; }
    bool GetScriptFire() const { return m_scriptFire; }
    virtual void StopMovement() { m_speed = 0.0f; }
    // The object as a tank, or null for every other kind.
    virtual TankObject* AsTank() { return nullptr; }
    // A one-shot effect the object places itself (a tank's contact debris and sparks); none by default.
    virtual PSystem* SpawnEffectAt(PConfig* /*config*/, const Vector3& /*position*/) { return nullptr; }
    // Whether ground-contact point `index` (0..3; 0 and 1 the left track, 2 and 3 the right) touches the
    // ground: 1 or 0 for a tank with tank physics, -1 for every object without them.
    virtual int GetTrackContact(int /*index*/) { return -1; }
    // The half extent of the model's bounds; false when the object has no bounds.
    virtual bool GetModelBounds(Vector3& /*extent*/) const { return false; }
    // Chase-camera offsets: y the height above the object, z the distance behind it (world units).
    virtual Vector3 GetCameraOffsets() const { return Vector3(0.0f, 4.0f, 12.0f); }
    virtual bool IsBelowZeroHeight();
    // Seconds the unit lasts under water before its air is used up; 0 for objects that do not drown.
    virtual float GetMaxDrownTime() { return 0.0f; }
    // Seconds the unit has been under water this time; 0 above it.
    virtual float GetDrownTime() { return 0.0f; }
    virtual void SetNetworkInfo(const uint8_t id[8], uint8_t slot, uint8_t index, int extra);
    virtual bool IsLandVehicle() { return false; }
    virtual bool IsTankKind() { return false; }
    virtual bool ShowsKillerOnDeath() { return false; }
    // Seconds the object may stay below height zero before the mode's fall-out rule destroys it.
    virtual float GetValueB() { return m_valueB; }
    void SetValueB(float seconds) { m_valueB = seconds; }
    virtual bool CanSleep() { return false; }
    virtual void OnSleep() {}
    virtual void OnWake() {}
    virtual void ForceVisibility(bool visible);
    virtual void ClearForcedVisibility() { m_visibilityForced = 0; }
    virtual bool IsVisibilityForced() { return m_visibilityForced != 0; }
    virtual ObjectHitsInformation* GetHitsInformation() { return m_hitsInformation; }
    // Detaches (none) or puts back the hit record, e.g. around a change of life that shows no damage text.
    void SetHitsInformation(ObjectHitsInformation* information) { m_hitsInformation = information; }
    virtual void Init();
    virtual void CreateModel();
    virtual void CreatePhysics();
    virtual void CreateWeapons() { ClearWeapons(); }
    virtual void PostCreate() {}
    virtual void ApplyDefTransform();
    virtual void CreateHitsInformation() { m_hitsInformation = nullptr; }
    virtual void DeleteHitsInformation();
    virtual void CreateStealth() { m_stealth = nullptr; }
    virtual GameObjectStealth* GetStealth() { return m_stealth; }
    // The direction the object points along (a tank hands it to its pointing module); no effect in the base.
    virtual void SetPointingTarget(Vector3 /*direction*/) {}
    // How far the outline module of the player's object looks for objects to highlight (world units).
    virtual float GetOutlineRange() { return 600.0f; }
    // The outline the object's model draws (a tank's model); no effect in the base.
    virtual void SetModelOutlineLook(const Color& /*colour*/, float /*width*/) {}
    virtual void SetModelHighlighted(bool /*on*/) {}
    virtual void ClearDetectorLinks();
    virtual GameObject* GetDetectedBy();
    virtual StackCfg* GetStackCfg() { return m_stack; }
    virtual void SetStackCfg(StackCfg* stack) { m_stack = stack; }
    // A card of the object's build was chosen (selected 1) or given up (0), e.g. a gun's ammunition; notify
    // passes it on to the match. No effect in the base.
    virtual void OnStackEvent(CardCfg* /*card*/, int /*selected*/, bool /*notify*/) {}
    virtual int GetStackValue() { return 0; }
    virtual void SetActorValue(int32_t v) { m_actorValue = v; }
    virtual bool IsPlayerInSpecialMode();

    // --- life, damage and kills ---------------------------------------------------------------------------
    virtual void SetLife(float v) { m_life = v; }
    virtual void AddLife(float v) { m_life += v; } // no clamp
    // Up to max life; the hits information hears a change of -amount with no attacker.
    virtual void Heal(float amount);
    // Takes amount off the life and credits min(amount, life before) to the attacker, the spotter and this
    // object's actor. While invulnerable only the hits information hears of it; a non-finite amount is
    // ignored.
    virtual void ApplyDamage(float amount);
    // amount x2 for a kill, then x0.1 when the mode reduces damage scores.
    virtual float GetDamageScore(GameObject* victim, float amount, bool killed);
    // The damage this object reports as received; subclasses scale it.
    virtual float FilterDamage(GameObject* /*attacker*/, float amount) { return amount; }
    // Sets the state; state 1 or 2 on a living object is a kill, credited through the hit record.
    virtual void SetStateFromHit(int32_t state, const HitInfo* hit);
    // Explosion state 1 (when idle) and a 5 s timer for an explosion within 16 units.
    virtual void OnNearbyExplosion(const Vector3& point);
    // The damage a weapon's hit on this object does (GameObjectHitDamage.cpp): the weapon's damage times
    // its owner's damage factor over this object's armour factor, 0 when this object takes no hit damage.
    // Added to the result's direct damage: the weapon's own record when result is null. The record of the
    // hit is not consulted here; derived objects read it.
    virtual float ComputeHitDamage(Weapon* weapon, ImpactRecord* record, WeaponHitResult* result);
    // The splash damage reaching this object from the weapon's impact point: the weapon's splash damage times
    // (1 - d / (S + R)), d the distance, S the splash radius, R this object's radius; 0 beyond
    // sqrt(S^2 + R^2). Added to the result's splash damage (the weapon's own record when result is null).
    virtual float ComputeSplashDamage(Weapon* weapon, ImpactRecord* record, WeaponHitResult* result);
    // The object's reaction to a shot's hit at the point (a rocking hull, a flinch): nothing in the base.
    virtual void OnHitReaction(const Vector3& /*point*/, Weapon* /*weapon*/, GameObject* /*attacker*/) {}
    // Collision damage: whether collisions hurt this object (the factor flag), and the cooldown that keeps
    // one blow from counting on every step of the contact (the factor timer, seconds; restarted to 1 s, and
    // run down by UpdateFactorTimer).
    bool TakesCollisionDamage() const { return m_factorFlag != 0; }
    void SetCollisionDamage(bool on) { m_factorFlag = on ? 1 : 0; }
    float GetCollisionCooldown() const { return m_factorTimer; }
    void RestartCollisionCooldown() { m_factorTimer = kCollisionCooldownSeconds; }
    static constexpr float kCollisionCooldownSeconds = 1.0f;
    // Horizontal angle of the point around the box centre; side 4 the +z end, 1 the +x side, 2 the -x side,
    // 3 the -z end (where the object faces).
    virtual float GetAimAngles(const Vector3& point, int& side);
    virtual void SetInvulnerable(bool on) { m_invulnerable = on ? 1 : 0; }
    virtual bool IsInvulnerable() { return m_invulnerable != 0; }
    virtual void SetInvulnerableFor(float seconds);
    virtual void ClearInvulnerableTimer();
    // Counts the timer down by the frame step; invulnerability ends at 0. Not called by the base Update.
    virtual void UpdateInvulnerability();

    // --- state snapshot and replication hooks ---------------------------------------------------------------
    // The snapshot layout is in GameObjectSnapshot.h. Both stop with false at the first failing AI,
    // controller or weapon block (what was written or read before stays).
    virtual bool WriteSnapshot(DataBuffer& buffer);
    // Read into an object set up like the writer; a malformed stream (flag bytes other than 0 and 1, a state
    // outside 0..3, a non-finite light radius, cone or position, a short buffer) fails the read.
    virtual bool ReadSnapshot(DataBuffer& buffer);
    // After every object was read and the links resolved: the AI, the controller and the weapons find their
    // actors again. False at the first failure.
    virtual bool RelinkAfterRead();
    // Incremental network updates; the vehicles implement them, the base does nothing.
    virtual void WriteUpdate(DataBuffer& /*buffer*/, int /*flags*/) {}
    virtual void WriteFullState(DataBuffer& /*buffer*/, bool& written) { written = false; }
    virtual bool NeedsFullState() { return false; }
    virtual void ReadFullState(DataBuffer& /*buffer*/) {}
    virtual void ReadUpdate(DataBuffer& /*buffer*/, int /*flags*/) {}
    virtual bool HasPendingFlag() { return false; }
    virtual void ClearPendingFlag() {}

    // --- CollisionObject --------------------------------------------------------------------------------
    GameObject* AsGameObject() override { return this; }

    // --- IHudEntity -------------------------------------------------------------------------------------
    // The name in one shared buffer of 64 UTF-16 units, overwritten by the next call; cut at 63 units.
    const char16_t* GetDisplayName() override;
    bool IsEnabled() override { return m_enabled != 0; }
    float GetLife() override { return m_life; }
    float GetMaxLife() override { return m_maxLife; }
    void SetMaxLife(float value) { m_maxLife = value; }
    float GetArmor() override { return 0.0f; }
    uint8_t GetTeamId() override { return m_team; }
    // The definition's class id; -1 (reported) without a definition.
    int GetDefClassId() override;
    bool ShowsMarker(bool force) override;
    bool GetMarkerFlag() override { return m_markerFlag != 0; }
    bool ShowsOnMap(bool force) override;
    bool ShowsOnMapFar() override { return m_showOnMapFar && m_enabled && m_state == GAMEOBJECT_ALIVE; }
    bool IsBlinking() override { return m_blinkFlag && m_blinkTimer <= 0.0f; }
    bool HasMapPriority() override { return m_hasMapPriority != 0; }
    void SetMapPriority(bool on) { m_hasMapPriority = on ? 1 : 0; }
    bool GetHudFlagB() override { return m_hudFlagB != 0; }
    int GetIconFrame(int /*forMap*/) override { return m_iconFrame; }
    bool RotatesOnMap() override { return m_rotateOnMap != 0; }
    bool IsObjectiveTarget() override { return m_objectiveMark != 0; }
    // Set by the objectives naming the object's definition while one of them is active.
    void SetObjectiveMark(bool on) { m_objectiveMark = on ? 1 : 0; }
    bool GetHudFlagA() override { return m_hudFlagA != 0; }

    // --- PSystemParent, MessageSystemListener --------------------------------------------------------------
    void GetParentTransform(Matrix& out, PSystem* /*key*/) override { out = m_transform; }
    // Acts on Message_ObjectDisabled only.
    void OnMessage(Message* message) override;

    // --- TerrainInfoObject --------------------------------------------------------------------------------
    void GetTerrainQueryPoint(Vector3& out) override { out = m_position; }

    // --- non-virtual ----------------------------------------------------------------------------------------
    // Stores an owned copy (none clears the name).
    void SetName(const char16_t* name);
    // None when the index is past the list.
    Weapon* GetWeaponAt(int index) const;
    const Array<Weapon*>& GetWeapons() const { return m_weapons; }
    void AddWeaponEntry(Weapon* weapon); // appends (not owned), sets the weapon's owner and index
    // Each weapon's own sounds follow who drives the object: released while a computer drives it, made
    // otherwise. Called when a weapon joins the object and when its actor or the actor's kind changes.
    void UpdateWeaponSounds();
    // The weapons whose target this object is (not owned): they are released when the object goes away.
    void AddTargetingWeapon(Weapon* weapon);
    void RemoveTargetingWeapon(Weapon* weapon);
    const Array<Weapon*>& GetTargetingWeapons() const { return m_targetingWeapons; }
    // The weapon leaves its target's list and its target becomes none.
    virtual void ReleaseWeaponTarget(Weapon* weapon);
    GameActor* GetActor() const { return m_actor; }
    void SetAttackerMode(int32_t mode) { m_attackerMode = mode; }
    // The mark a scripted hit test reads: set when something struck the object (a projectile, a blast, a
    // train), cleared by the game mode early in every step.
    bool GetHitMark() const { return m_hitMark != 0; }
    void SetHitMark(bool on) { m_hitMark = on ? 1 : 0; }
    // Whether contacts with trains count for this object (on by default).
    bool GetContactFlag() const { return m_contactFlag != 0; }
    void SetContactFlag(bool on) { m_contactFlag = on ? 1 : 0; }
    // The object's weight in contacts: how hard it is pushed and how much a collision hurts (1 after
    // ResetFactors).
    float GetDefFactor() const { return m_factor; }
    void SetDefFactor(float factor) { m_factor = factor; }
    int32_t GetAttackerMode() const { return m_attackerMode; }
    GameObject* GetAttacker() const { return m_attacker; }
    void SetAttacker(GameObject* attacker) { m_attacker = attacker; }
    GameObject* GetLinkedObject() const { return m_linkedObject; }
    float GetDistanceSqTo(const GameObject* other) const;
    float GetDistanceTo(const GameObject* other) const;
    bool IsEnabledOrSpareSet() const { return m_enabled || m_spareFloat2 > 0.0f || m_spareFloat2 == -1.0f; }
    bool HasForeignTerrainOwner() const { return terrainOwner != this; }

    // State 3 written directly: the game mode takes the object out of the match, without SetState's effects.
    void MarkRemoved() { m_state = GAMEOBJECT_REMOVED; }
    int GetId() const { return m_objectId; }
    // Sets the id as it stands (the table is not touched; the network layer moves ids with the helpers).
    void SetId(int id) { m_objectId = id; }
    ObjectDef* GetDefinition() const { return m_def; }
    // Called by the definition when it dies before the object.
    void ForgetDefinition() { m_def = nullptr; }
    Model* GetModel() const { return m_model; }
    void SetModel(Model* model) { m_model = model; }
    GameObjectModel* GetObjectModel() const { return m_objectModel; }
    void SetObjectModel(GameObjectModel* model) { m_objectModel = model; } // not owned
    int32_t GetLodLevel() const { return m_lodLevel; }
    float GetScreenSize() const { return m_screenSize; }
    Light* GetLight() const { return m_light; }
    bool IsLightWanted() const { return m_lightOn != 0; }
    // The actor's new AI (and no controller); every weapon's aiming AI is deleted. Nothing without an actor.
    void SetActorAI(GameAI* ai);
    // The team list's record of the object's team; only the list calls it.
    void StoreTeamId(uint8_t team) { m_team = team; }
    // Relation of this object's team towards the other's is enemy (2) / allied (1); false without a list.
    bool IsEnemy(GameObject* other);
    bool IsAlly(GameObject* other);
    // The actor (none: the player actor) controls an object of this object's team, and this object is a
    // primary actor.
    bool IsMarkedForTeamOf(GameActor* actor);
    // The actor's object (none: the player's) is allied with this one, when the mode accepts the actor.
    bool IsAllyOfPlayer(GameActor* actor);
    // The name as chat lines show it, coloured by the player team's relation; in the rotating temporary
    // wide-text buffer, cut at 511 units.
    const char16_t* GetChatName();
    // Seen by every enemy's sighting at any distance (mission objects); Init clears it.
    bool IsAlwaysSighted() const { return m_alwaysSighted != 0; }
    void SetAlwaysSighted(bool on) { m_alwaysSighted = on ? 1 : 0; }
    // The per-object modules (owned; a tank makes them); none in the base.
    OutlineObjectModule* GetOutlineModule() const { return m_module; }
    ObjectPointingModule* GetPointingModule() const { return m_pointingModule; }
    bool IsInExplosionState() const { return m_explosionState != 0 || m_explosionTimer > 0.0f; }
    void AdvanceExplosionState()
    {
        if (m_explosionState == 1)
            m_explosionState = 2;
    }
    float GetInvulnerabilityTimer() const { return m_invulnerabilityTimer; }
    bool GetKillVoice() const { return m_killVoice != 0; }
    void SetKillVoice(bool on) { m_killVoice = on ? 1 : 0; }
    int32_t GetExplosionState() const { return m_explosionState; }
    float GetExplosionTimer() const { return m_explosionTimer; }
    void SetExplosion(int32_t state, float timer) { m_explosionState = state; m_explosionTimer = timer; }
    float GetBlinkTimer() const { return m_blinkTimer; }
    void SetBlinkTimer(float seconds) { m_blinkTimer = seconds; }
    const BoundingBox& GetBounds() const { return m_bounds; }
    bool IsInPhysicsWorld() const { return m_inPhysicsWorld != 0; }
    GameObject* GetParent() const { return m_parent; }
    int GetChildCount() const { return m_children.Length(); }
    int32_t GetActorValue() const { return m_actorValue; }
    bool IsPrimaryActor() const { return m_primaryActor != 0; }
    float GetDeathDelay() const { return m_deathDelay; }
    void SetDeathDelay(float seconds) { m_deathDelay = seconds; }
    int32_t GetDisplayValueA() const { return m_displayValueA; }
    // Shows the object as a marker on the map and the far map, with map priority, not turning with the
    // object, with the given marker value (the HUD flag stays as the definition set it).
    void ShowAsMapMarker(int32_t value)
    {
        m_showOnMap = m_showOnMapFar = m_hasMapPriority = 1;
        m_rotateOnMap = 0;
        m_displayValueA = value;
    }
    float GetSpeed() const { return m_speed; }
    float GetMaxSpeed() const { return m_maxSpeed; }
    Texture2D* GetTexture() const { return m_texture; }

    // The main body and its shape (owned: deleted with the object). Setting a body does not delete the old one.
    PhysicsBody* GetPhysicsBody() const { return m_body; }
    void SetPhysicsBody(PhysicsBody* body) { m_body = body; }
    PhysicsShape* GetShape() const { return m_shape; }
    void SetShape(PhysicsShape* shape) { m_shape = shape; }
    PhysicsVehicle* GetVehicle() const { return m_vehicle; }
    void SetVehicle(PhysicsVehicle* vehicle) { m_vehicle = vehicle; }
    PhysicsBody* GetSecondBody() const { return m_secondBody; }
    void SetSecondBody(PhysicsBody* body) { m_secondBody = body; }
    Array<PhysicsBody*>& GetExtraBodies() { return m_extraBodies; }

    // --- what the game mode keeps of an object in a match ----------------------------------------------------
    // Environment objects are enabled but never enter the mode's updated list.
    bool IsEnvironmentObject() const { return m_environmentObject != 0; }
    void SetEnvironmentObject(bool on) { m_environmentObject = on ? 1 : 0; }
    // An object with this flag stays disabled when its respawn is delayed.
    bool GetNoRespawn() const { return m_noRespawn != 0; }
    void SetNoRespawn(bool on) { m_noRespawn = on ? 1 : 0; }
    // Seconds left before a queued respawn.
    float GetRespawnTimer() const { return m_respawnTimer; }
    void SetRespawnTimer(float seconds) { m_respawnTimer = seconds; }
    const Matrix& GetPendingStartTransform() const { return m_pendingStart; }
    void SetPendingStartTransform(const Matrix& m) { m_pendingStart = m; }
    // The orientation a respawn at a given position uses when it is given none.
    const Quaternion& GetSpawnOrientation() const { return m_spawnOrientation; }
    void SetSpawnOrientation(const Quaternion& q) { m_spawnOrientation = q; }
    // Seconds the object has spent under water (the mode's sinking rule keeps it).
    float GetSinkTimer() const { return m_sinkTimer; }
    void SetSinkTimer(float seconds) { m_sinkTimer = seconds; }
    // The byte the network layer keeps beside the object id.
    uint8_t GetIdFlag() const { return m_idFlag; }
    void SetIdFlag(uint8_t flag) { m_idFlag = flag; }
    float GetRespawnCounter() const { return m_respawnCounter; }
    void CountRespawn() { m_respawnCounter += 1.0f; }
    bool GetStepFlag() const { return m_stepFlag != 0; }
    void SetStepFlag(bool on) { m_stepFlag = on ? 1 : 0; }
    // Around the physics world's step; kinds that drive bodies fill them.
    virtual void PrePhysicsUpdate(float /*dt*/) {}
    virtual void PostPhysicsUpdate(float /*dt*/) {}
    // Once per drawn frame after the fixed steps, FrameTime holding the accumulator's remainder: moves the
    // drawn copies only (world transform, model pose) between the last two physics states. Nothing here.
    virtual void InterpolateMovement() {}
    // Steering and firing input dropped (the player paused); nothing in the base.
    virtual void ResetControlInput() {}
    // The player's option bits; the base keeps them.
    virtual void SetOptions(uint32_t bits) { m_options = bits; }
    uint32_t GetOptions() const { return m_options; }

    // The view visibility tests use. Until a view is set, the graphics device's current view and projection.
    static void SetVisibilityView(const GameObjectView* view);
    static bool GetVisibilityView(GameObjectView& out);

protected:
    // Deletes the outline and pointing modules (destruction, and Init running again).
    void DeleteModules();
    // The player's object came back to life: a camera still watching the killer (mode 9) and the HUD
    // return to the player's object.
    static void ReturnViewToPlayer(GameMode& mode);

    GameObject* m_linkedObject = nullptr;
    float m_life = 1.0f;
    Light* m_light = nullptr;
    Vector3 m_lightAnchor{0.0f, 2.0f, 0.0f};
    uint8_t m_lightOn = 0;
    uint8_t m_lightExtra = 0;
    Array<Weapon*> m_weapons;
    Array<Weapon*> m_targetingWeapons;
    GameActor* m_actor = nullptr;
    uint8_t m_team = 255;
    uint8_t m_inputEnabled = 1;
    Vector2 m_scriptControl;       // steering, throttle
    bool m_scriptControlOn = false;
    bool m_scriptFire = false;
    uint8_t m_networkId[8] = {};
    uint8_t m_networkSlot = 0;
    uint8_t m_networkIndex[2] = {};
    ObjectHitsInformation* m_hitsInformation = nullptr;
    StackCfg* m_stack = nullptr;
    GameObjectPose m_poseA;
    GameObjectPose m_poseB;
    float m_explosionTimer = 0.0f;
    int32_t m_explosionState = 0;
    int32_t m_objectId = -1;
    uint8_t m_idFlag = 0;
    Vector3 m_position;
    Vector3 m_direction{0.0f, 0.0f, -1.0f};
    Matrix m_transform;
    Matrix m_inverseTransform;
    Quaternion m_orientation;
    float m_speed = 0.0f;
    float m_maxSpeed = 30.0f;
    Vector3 m_aimDirection{0.0f, 0.0f, -1.0f};
    Vector3 m_velocity;
    float m_maxLife = 1.0f;
    float m_spareFloat = 0.0f;
    char16_t* m_name = nullptr;
    Model* m_model = nullptr;
    Texture2D* m_texture = nullptr;
    int32_t m_state = GAMEOBJECT_ALIVE;
    uint8_t m_enabled = 0;
    float m_spareFloat2 = 0.0f;
    uint8_t m_spareByte = 0;
    BoundingBox m_bounds;
    GameObject* m_attacker = nullptr;
    int32_t m_attackerMode = 1;
    uint8_t m_spareByte2 = 0;
    uint8_t m_killVoice = 0;
    float m_spareFloat3 = 1.0f;
    uint8_t m_forcedVisibility = 0;
    uint8_t m_visibilityForced = 0;
    int32_t m_actorValue = 0;
    ObjectDef* m_def = nullptr;
    int32_t m_spareInt = 0;
    int32_t m_lodLevel = LOD_HIDDEN;
    float m_screenSize = 1.0f;
    PhysicsShape* m_shape = nullptr;
    PhysicsBody* m_body = nullptr;
    PhysicsVehicle* m_vehicle = nullptr;
    PhysicsBody* m_secondBody = nullptr;
    Array<PhysicsBody*> m_extraBodies;
    GameObjectModel* m_objectModel = nullptr;
    uint8_t m_markerFlag = 0;
    uint8_t m_showOnHud = 0;
    uint8_t m_hudFlagA = 1;
    uint8_t m_showOnMap = 0;
    uint8_t m_showOnMapFar = 0;
    uint8_t m_hasMapPriority = 0;
    uint8_t m_rotateOnMap = 0;
    uint8_t m_hudFlagB = 1;
    uint8_t m_blinkFlag = 0;
    float m_blinkTimer = 0.0f;
    int32_t m_displayValueA = -1;
    int32_t m_iconFrame = -1;
    uint8_t m_objectiveMark = 0;
    float m_spareFloat4 = 0.0f;
    uint8_t m_spareByte3 = 0;
    float m_respawnCounter = 0.0f;
    float m_valueB = 3.0f;
    float m_deathDelay = 4.0f;
    float m_deathDelayDefault = 4.0f;
    float m_invulnerabilityTimer = 0.0f;
    uint8_t m_invulnerable = 0;
    uint8_t m_spareByte4 = 0;
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    uint8_t m_inPhysicsWorld = 0;
    uint8_t m_flagA = 0;
    Array<GameObject*> m_children;
    GameObject* m_parent = nullptr;
    uint8_t m_factorFlag = 0;
    uint8_t m_factorFlagSaved = 0;
    float m_factorTimer = 0.0f;
    float m_factor = 1.0f;
    float m_farDistance = 1e37f;
    OutlineObjectModule* m_module = nullptr;
    ObjectPointingModule* m_pointingModule = nullptr;
    uint8_t m_primaryActor = 0;
    uint8_t m_hitDamage = 0;
    uint8_t m_hitMark = 0;
    uint8_t m_contactFlag = 1;
    Vector3 m_eyeOffset;
    uint8_t m_noId = 0;
    GameObjectStealth* m_stealth = nullptr;
    uint8_t m_alwaysSighted = 0;

    // The game mode's match bookkeeping.
    uint8_t m_environmentObject = 0;
    uint8_t m_noRespawn = 0;
    uint8_t m_stepFlag = 0;
    float m_respawnTimer = 0.0f;
    float m_sinkTimer = 0.0f; // seconds
    Matrix m_pendingStart;
    Quaternion m_spawnOrientation;
    uint32_t m_options = 0;

private:
    // What GetLocalBounds and GetBoundingSphere answer with a model (refreshed by each call).
    BoundingBox m_localBounds;
    BoundingSphere m_boundingSphere;
};

// Installs the game-object layer's answers to the sound layer's questions about objects (the "actor_ID" of
// an object's definition for impact sounds); the game's start-up calls it.
void InstallObjectSoundQueries();
