#pragma once
// A tank of the match: its control handler (throttle and steering from the drive keys or the pad's drive
// vector, the fire triggers of its two weapons, the module toggle and the ammunition selection), its
// detection (a stealth component set up from its build's sensing values), the stationary flag that makes it
// blink, and its pointing and outline modules.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include "SDK/DataStructures/Array.h"

#include <string>

// Drive vector: |y| below this keeps the throttle at 0.
constexpr float TANK_DRIVE_VECTOR_THRESHOLD = 0.35f;
// Throttle while the fast-move action is held.
constexpr float TANK_FAST_THROTTLE = 30.0f;
// Above this speed (metres per second) the tank counts as moving; it then stays loud for TANK_QUIET_DELAY.
constexpr float TANK_STILL_SPEED = 0.5f;
constexpr float TANK_QUIET_DELAY = 1.0f; // seconds

class AutoPitch;
class DataBuffer;
class DeathTankDef;
class DeathTankObject;
class PConfig;
class PSystem;
class PhysicsTank;
class SoundSource3D;
class TankAsmConfig;
class TankAsmPart;
class Message;
struct ImpactRecord;
class TankObjectHitsInformation;
class TrackTrail;
class Weapon;
class WeaponCfg;
class StackCfg;
class TankAsmModel;
class TankDef;
class VehicleParams;
struct PhysicsBodyState;

// Side codes of a hit (WeaponHitResult::sideCode).
constexpr int TANK_HIT_NOT_ARMOUR = 0;
constexpr int TANK_HIT_SIDE_RIGHT = 1;
constexpr int TANK_HIT_SIDE_LEFT = 2;
constexpr int TANK_HIT_FRONT = 3;
constexpr int TANK_HIT_REAR = 4;
// Below this |hit direction . surface normal| a shell only grazes the armour: no penetration.
constexpr float TANK_GRAZING_COSINE = 1e-6f;

// The engine sound layers of a build: looping samples each sounding between a low and a high engine speed,
// pitched from a reference speed (engine speed units), at the set's volume.
struct TankEngineSoundLayer
{
    const char* file;
    float low, high, reference;
};
struct TankEngineSoundSet
{
    int count;
    TankEngineSoundLayer layers[3];
    float volume;
};
// The set of a tank class (hover tracks have their own); an unknown class has no layers.
const TankEngineSoundSet& TankEngineSoundsFor(int tankClass, bool hover);

// The class muzzle flash (a particle configuration, none for an unknown class) and its flash scale.
struct TankClassFlash
{
    const char* effect;
    float scale;
};
TankClassFlash TankClassFlashFor(int tankClass);
// The flash a main gun gets: flash, zoom-view flash (its fallback when the zoom effect is missing is the
// caller's) and scale, by whether the primary is a machine gun and whether the tank has an actor id.
struct TankMuzzleEffects
{
    const char* flash;
    const char* zoomFlash;
    float scale;
};
TankMuzzleEffects TankMuzzleEffectsFor(int tankClass, bool machineGun, bool hasActorId);

// The HUD map icon of a tank class; kind 1 is the second icon row. The match's own player asked for kind 1
// gets the player's icon.
int TankMapIcon(int tankClass, int kind, bool isPlayerObject);

// The tank's network records (little-endian through DataBuffer):
// - body state, 76 bytes: linear and angular velocity, accumulated force and torque (3 floats each),
//   position (3 floats) and orientation (x, y, z, w). The position is that of the tank's own origin (the
//   chassis body lies its drop below it), so that both ends agree whatever the build.
// - creation record: uint8 team, the build's binary envelope, float life, the body state at the drawn
//   position and orientation, the name (UTF-16 up to a zero unit), uint8 rank, uint32 language index,
//   uint32 rating, uint64 user id, uint64 group id, uint32 squad id.
// - weapon-state record: uint8 take-over counter, uint8 weapon count, each weapon's full state.
// - movement update: uint8 kind (TANK_UPDATE_FULL or TANK_UPDATE_LIGHT), the body state (full kind
//   only), turret pitch and yaw, aim pitch and yaw, steering and throttle, the main gun's update.
constexpr int TANK_BODY_STATE_BYTES = 76;
constexpr uint8_t TANK_UPDATE_FULL = 1;
constexpr uint8_t TANK_UPDATE_LIGHT = 2;
// Every tenth movement update carries the body state.
constexpr int TANK_FULL_UPDATE_EVERY = 10;
// Name units a record carries, the terminator not counted.
constexpr int TANK_NAME_UNITS = 63;
// A remote tank this fast (m/s) or faster jumps to each correction instead of blending toward it.
constexpr float TANK_BLEND_SNAP_SPEED = 20.0f;

void WriteTankBodyState(DataBuffer& buffer, const PhysicsBodyState& state);
// False (state untouched) for a short buffer or a non-finite value.
bool ReadTankBodyState(DataBuffer& buffer, PhysicsBodyState& state);

// Seconds a dying tank burns before it becomes a wreck.
constexpr float TANK_DYING_TIME = 4.0f;
// A tank lost (upside down, fallen through the ground, far off the navigation mesh) longer than this is
// put back by the match, seconds.
constexpr float TANK_OFF_MAP_LIMIT = 8.0f;
// Below this height a tank is never counted as lost (the match's own fall rules take it), world units.
constexpr float TANK_OFF_MAP_FLOOR = -20.0f;

class TankObject : public GameObject
{
public:
    TankObject() = default;
    explicit TankObject(ObjectDef* def) : GameObject(def) {}
    // A tank of its definition: its build, the body state to restore (when the definition holds one) and
    // whether its tracks leave trails. Nothing else is made before Init.
    explicit TankObject(TankDef* def);
    // Stops the effects; deletes the model, trails, sounds, physics, hits information and own build.
    ~TankObject() override;

    // Takes every action (returns true).
    bool HandleControlEvent(GameAction& action) override;
    TankObject* AsTank() override { return this; }
    // An actor taking a tank keeps a score in the match: its kills and deaths count for it and its team.
    bool KeepsActorScore() override { return true; }
    int GetTrackContact(int index) override;

    // --- lifecycle: Init, then CreateModel, CreatePhysics, CreateWeapons, CreateHitsInformation,
    // CreateStealth and PostCreate (GameObject::Create).
    void Init() override;
    // The assembled model from the build's assembly record, track trails, sounds and effects.
    void CreateModel() override;
    // The tracked body in the match's physics world, placed at the definition (none without a world).
    void CreatePhysics() override;
    // The main gun (slot 0) and the secondary weapon (slot 1) from the build's weapon records.
    void CreateWeapons() override;
    void CreateHitsInformation() override;
    void DeleteHitsInformation() override;
    // Remembers the card states for the respawn; spawn protection when enabled.
    void PostCreate() override;
    // The outline module, once: reset, and in player mode for a tank of a human player ("actor_ID" 0..254).
    void CreateOutlineModule() override;
    // Detection scale detectionVal_percent x f and stealth factor f / stealthVal_percent (when that is
    // above 0), f being 1.1 for a computer tank ("actor_ID" -1) and 1 otherwise; tracks tanks, artillery
    // and buildings.
    void CreateStealth() override;
    // The fire effect, the parts' damage effects, the water-move effect and the part deaths.
    void CreateTankEffects();

    // The fixed step.
    void Update() override;
    void Render(int pass) override;
    bool DrawsOpaqueLayerOne() override;
    // Stores the flag and hides the tank until the next visibility update decides again.
    void SetEnabled(bool on) override;
    void StopSoundsAndEffects() override;

    // 0 alive, 1 dying (the dying timer starts once), 2 wreck (SpawnWreck), 3 removed.
    void SetState(int32_t state) override;
    void Respawn() override;
    // The wreck of a dying tank: a DeathTankDef "<build name>_death" of team 126, not on the HUD, with this
    // tank's build, tagged with this tank's id, at its position and rotation, made through the current
    // mode. The map's registry owns the definition; without one the hull's object does. None without a
    // mode or a definition of the tank.
    GameObject* SpawnWreck();
    // The wreck that shows this tank's model while the tank is dead. The tank owns and deletes the model; one
    // wreck at a time shows it: lending it to another takes it back from the first (which then vanishes),
    // and the tank takes it back before it is deleted.
    void LendModelTo(DeathTankObject* wreck);
    // The wreck no longer shows the model (it vanished, gave it back or is going).
    void ModelReturnedBy(DeathTankObject* wreck);
    DeathTankObject* GetModelBorrower() const { return m_modelBorrower; }

    void ResetOffMapTimer() override;
    bool IsOffMapTooLong() override;
    void CheckOffMap(float dt) override;

    // --- Network state (TankObjectNetwork.cpp) ----------------------------------------------------------
    // The match protocol reaches the records through GameObject's replication hooks:
    //   WriteUpdate (buffer, part): part 1 the creation record, part 0 the weapon-state record;
    //   ReadUpdate (buffer, part): the same records back (ReadCreationRecord, ReadWeaponState);
    //   WriteFullState (buffer, full): a movement update of an enabled, living tank, full says its kind;
    //   ReadFullState (buffer): a movement update (ReadMovementUpdate).
    void WriteUpdate(DataBuffer& buffer, int part) override;
    void ReadUpdate(DataBuffer& buffer, int part) override;
    void WriteFullState(DataBuffer& buffer, bool& full) override;
    void ReadFullState(DataBuffer& buffer) override;
    bool NeedsFullState() override { return true; }
    void WriteCreationRecord(DataBuffer& buffer);
    void WriteWeaponState(DataBuffer& buffer);
    // The readers change nothing and answer false for a record that is short or carries a non-finite value;
    // a weapon-state record for another number of weapons is skipped whole (false).
    bool ReadCreationRecord(DataBuffer& buffer);
    bool ReadWeaponState(DataBuffer& buffer);
    // Updates for a disabled or dead tank are not read (false).
    bool ReadMovementUpdate(DataBuffer& buffer);
    // A new definition (actor id 255, the record's build, life, body state as its stored transform, name
    // and player fields) from which a receiving mode makes the tank; none for a refused record.
    static TankDef* ReadTankDefinition(DataBuffer& buffer);
    // GameObject's snapshot, then the object ridden on and the offset on it.
    bool WriteSnapshot(DataBuffer& buffer) override;
    bool ReadSnapshot(DataBuffer& buffer) override;
    // ownStack becomes a fresh copy of the build (none: no copy); the previous copy is deleted.
    void SetStack(const StackCfg* stack);
    // One step of the drawn position and orientation easing toward a correction (the per-step update's
    // twelfth stage); the world transform follows them.
    void UpdateNetworkBlend(float dt);
    // The body's state at the tank's own origin; without a body the tank's position and orientation.
    void GetNetworkBodyState(PhysicsBodyState& out) const;
    // The body takes the state (converted to the chassis), and the tank's stepped position with it.
    void ApplyNetworkBodyState(const PhysicsBodyState& state);

    // Only a change from a kind above 0: to the local player (0) the outline follows the crosshair and its
    // colours are resolved again; to any other kind it does not.
    void OnActorKindChanged(int32_t newKind, int32_t oldKind) override;
    void SetPointingTarget(Vector3 direction) override;
    // lockDist_m of the build; the base's range without one.
    float GetOutlineRange() override;
    void SetModelOutlineLook(const Color& colour, float width) override;
    void SetModelHighlighted(bool on) override;

    // --- queries
    bool IsGroundUnit() override { return true; }
    bool IsLandVehicle() override { return true; }
    bool IsTankKind() override { return true; }
    // The player's tank shows its killer when it dies.
    bool ShowsKillerOnDeath() override { return true; }
    // The position raised along the up axis, from the current transform (so a tank just placed answers
    // where it stands, before its next step refreshes centrePoint).
    void GetPositionCopy(Vector3& out) override;
    const char* GetConfigName() override;
    const BoundingBox& GetLocalBounds() override { return localBounds; }
    int GetStackValue() override;
    int GetIconFrame(int forMap) override;
    int GetHudIconFrame() override { return GetIconFrame(0); }
    // A tank off screen shows its edge arrow when its definition marks it on the HUD (always without a
    // definition); the engine's flag behind this query stays 0 for tanks.
    bool GetMarkerFlag() override;
    // Stores the controls flag and zeroes the drive and turret inputs.
    void SetInputEnabled(bool on) override;
    void StopMovement() override;
    // A computer driver switched off leaves no drive or turret input behind (the tank would go on driving
    // or turning on the spot by its last command).
    void ReleaseControls() override { StopMovement(); }
    void SetOptions(uint32_t bits) override;
    void OnPSystemDeath(PSystem* system) override;
    float GetLockDistance();
    float GetRadarRange();
    const float* GetPhysicsSphere() const { return physicsSphere; }
    // Every part model's source data released (the models stay drawable).
    void ReleasePartModelData();
    // The negated forward axis of the gun part's world matrix.
    Vector3 GetGunForward();
    bool IsAimValid();
    void AttachTo(GameObject* target, float x, float y, float z);
    // Seconds left of the dying timer.
    float GetDyingTimer() const { return GetDeathDelay(); }

    // --- The tank's state (every field public: the driving, aiming, weapon, camera and network code of the
    // tank reads and writes them directly). Angles in radians, distances in metres, times in seconds.
    TankAsmModel* model = nullptr;       // the assembled render model, owned; none until CreateModel
    PhysicsTank* physicsTank = nullptr;  // the tracked body, owned; also the object's vehicle, body and shape
    VehicleParams* params = nullptr;     // the build's parameter record, borrowed
    TankDef* definition = nullptr;       // the definition that made the tank (also GameObject's)
    StackCfg* ownStack = nullptr;        // a private copy of a build (SetStack), owned; none by default
    int tankClass = 0;                   // the build's tank class (1..7; 0 without a class card)
    TankObjectHitsInformation* hitsInfo = nullptr; // owned; also GameObject's hits information
    Weapon* mainGun = nullptr;           // slot 0, a ProjectileGun
    Weapon* mortarGun = nullptr;         // the secondary when it is a MortarGun
    Weapon* mineLayer = nullptr;         // the secondary when it is a MineLayer (never both)
    WeaponCfg* primaryWeaponCfg = nullptr;
    WeaponCfg* secondaryWeaponCfg = nullptr; // none without a secondary weapon
    // The aim marker is GameObject's pointing module (GetPointingModule), made by Init.

    float steerInput = 0.0f;     // raw drive inputs, -1..1
    float throttleInput = 0.0f;  // -1..1 (TANK_FAST_THROTTLE while boosting)
    float driveSteer = 0.0f;     // effective drive inputs handed to the physics
    float driveThrottle = 0.0f;
    float pitchInput = 0.0f;     // raw turret inputs, -1..1
    float yawInput = 0.0f;
    float aimPitch = 0.0f;       // effective turret inputs (sent over the network)
    float aimYaw = 0.0f;
    float mortarAimPitch = 0.0f; // vertical and negated horizontal aim while the mortar is in use
    float mortarAimYaw = 0.0f;
    float steerOverride = 0.0f;  // non-zero replaces the steering (traverse limit, mortar)
    int traverseSide = 0;        // -1, 0, 1: the side the traverse limit was hit on
    float lastYawError = 0.0f;   // the aim controller's last yaw error
    float autoThrottleTimer = 0.0f; // while positive the throttle is forced to min(timer, 1)
    // Under water the tank counts its time there against the air it holds (seconds); the HUD warns with it.
    static constexpr float MAX_DROWN_TIME = 10.0f;
    float GetMaxDrownTime() override { return maxDrownTime; }
    float GetDrownTime() override { return drownTime; }
    float drownTime = 0.0f;
    float maxDrownTime = MAX_DROWN_TIME;
    Vector3 gunDirection{0.0f, 0.0f, -1.0f}; // unit barrel direction in the world
    Vector2 turretAnglesPrev;    // (gun pitch, turret yaw) before the last physics step
    Vector2 turretAnglesCur;     // after it
    Vector2 turretAnglesRender;  // interpolated for drawing
    bool stabilised = false;     // turret held in world space
    float speedHistory[5] = {};  // the last five speeds (m/s)
    int speedHistoryIndex = 0;
    float averageSpeed = 0.0f;   // signed mean of speedHistory, refreshed every fifth step
    Matrix renderMatrix;         // world transform raised by the track height, for drawing
    Vector3 centrePoint;         // the position raised along the up axis (GetPositionCopy)
    BoundingBox localBounds;     // body and turret bounds together, in the tank's frame
    float physicsSphere[4] = {}; // the physics shape's bounding sphere (centre, radius)
    bool posBlend = false;       // network correction blending
    float posBlendTime = 0.0f;
    float posBlendDuration = 0.0f;
    bool rotBlend = false;
    float rotBlendTime = 0.0f;
    float rotBlendDuration = 0.0f;
    int fullUpdateCounter = 0;   // movement updates; every tenth carries the full body state
    int contactCount = 0;        // tanks touching this one
    float headingDelta = 0.0f;   // heading change of the last interpolation step
    // The recoil and hit rocking of the last step in the hull's own frame, so that the frame's interpolated
    // pose keeps it (the interpolation rebuilds the world transform unrocked).
    Matrix drawnRock;
    float offMapStart = 0.0f;    // off-map timers
    float offMapTime = 0.0f;
    float hitShakeTime = 0.0f;   // hit rocking
    bool lastHitFromRear = false; // the last hit the damage rules applied to this tank came from behind (read at its kill)
    float hitShakeStrength = 0.0f;
    Vector3 hitShakeDir;
    float recoilTime = 0.0f;     // recoil rocking
    float cameraDistanceSq = 1e20f; // squared distance to the camera; 1e20 until measured
    GameObject* attachTarget = nullptr; // what the tank rides on, and the offset in its frame
    Vector3 attachOffset;
    float prevHeight = 1.0f;     // height of the last step (water entry)
    float splashTimer = 0.0f;    // 2 on entering water
    Vector3 statsPrevPos;        // last position for the distance statistics
    bool statsPosValid = false;
    bool inWater = false;        // hover tracks touching water
    float lastGunYaw = 0.0f;     // turret yaw of the last step (turret sound)
    PSystem* fireEffect = nullptr; // effect handles, forgotten when the effect dies
    PSystem* waterMoveEffect = nullptr;
    PSystem* boatTrailEffect = nullptr;
    PSystem* underwaterEffect = nullptr;
    AutoPitch* engineSound = nullptr;     // owned
    SoundSource3D* tracksSound = nullptr; // owned; tanks with an actor id only
    SoundSource3D* turretSound = nullptr; // owned; none on a fixed turret
    SoundSource3D* waterHitSound = nullptr; // owned; made when a hover skirt first meets the water
    TrackTrail* trackTrails[2] = {};      // left, right; owned; none on hover tracks
    float collisionCooldown = 0.0f;       // sound cooldowns
    float missSoundCooldown = 0.0f;
    float forwardSpeedSq = 0.0f;          // squared forward speed of the last step
    bool mortarLocked = false;            // blocks the mortar toggle (the tutorial sets it)
    bool navigationCheck = true;          // CheckOffMap also tests the distance to the navigation mesh
    bool offMapCheck = true;              // CheckOffMap runs at all (the hangar's targets have it off)
    TankAsmConfig* asmRecord = nullptr;   // the build's assembly record the model was made from

    // Control handler state not yet folded into the fields above.
    bool firing[2] = {false, false};
    bool moduleActive = false;
    int ammoSelection = 0;
    // Whether the tracks make their trail effect.
    bool tracksLeaveTrails = true;

    // --- Driving (TankObjectDrive.cpp) -------------------------------------------------------------------
    // Before each physics step: the aim controller, the drive request, the tracks' grip, and the step of the
    // tracked body. With interpolating set only the grip is refreshed.
    void UpdateLate() override;
    void UpdateLate(bool interpolating);
    // After each physics step (false): the state taken back from the body. Once per drawn frame (true): the
    // drawn copies interpolated by the frame's remainder over the fixed step.
    void UpdateMovement() override;
    void UpdateMovement(bool interpolating);
    void PrePhysicsUpdate(float dt) override;
    void PostPhysicsUpdate(float dt) override;
    // UpdateMovement(true), then the model posed at the drawn transform (with the step's rocking).
    void InterpolateMovement() override;
    // The raw inputs, scaled by the critical hits and (for the local player) reversed like a car.
    void PrepareDriveInput();
    // Grip of each track contact and the surface's speed and grip factors, handed to the body.
    void UpdateTraction();
    // The height the tank stands at over a point: the ground under it, raised on slopes, less the tracks'
    // offset.
    float GetHoverHeight(const Vector3& position);
    // The tracks' offset from the model origin to the ground (negative: the ground lies below): from the
    // tracks, else the hull part's half height, else the physics body's; 0 with none of them.
    float GetTrackOffset() const;
    void SetTransform(const Matrix& m) override;
    void SetPosition(const Vector3& p) override;
    // A computer tank's steering, throttle, turret and fire from its controller, navigator and gun AI.
    void UpdateAI() override;
    // Gives the tank's computer actor a navigator and its controller and every weapon its aiming AI.
    void SetupAI() override;

    // --- Aiming (TankObjectAim.cpp) --------------------------------------------------------------------
    // Actions 16, 18 and 19; false for 18 outside the zoom view and the mortar mode.
    bool HandleAimAction(GameAction& action);
    // Turns the player's turret toward the aim marker at the turret's own speed (the hull helps when the
    // traverse is limited); marks the marker invalid beyond the gun's elevation limits.
    void UpdateTurretController();
    void WrapTurretAngles();
    // Ignored for a build with a traverse limit.
    void SetStabilised(bool on);
    bool IsAimStabilised() const;
    void ResetAim();
    // Switching on needs an enabled, living tank (and a clear sky for a mortar); off always works.
    void SetMortarMode(bool on);
    bool IsMortarMode() const;
    Vector3 GetWeaponMountOffset(Weapon* weapon, int index) override;
    Vector3 GetWeaponMountDirection(Weapon* weapon) override;
    void GetWeaponMuzzle(Weapon* weapon, Vector3& outPos, Vector3& outDir, int index) override;
    // The aim marker of the step: from the aim point for the tank the camera follows, else along the barrel.
    void UpdateAimMarker();

    // --- Damage by hit zone, side and angle (TankObjectDamage.cpp) -------------------------------------
    // The damage the weapon's hit does to this tank. Without a result record the hit is applied: parts are
    // destroyed, cards switched off, criticals reported to the match, the hull rocks and the weapon's hitResult keeps
    // the outcome; with one it is only predicted and nothing changes. A null hit stands for the weapon's own.
    float ComputeHitDamage(Weapon* weapon, ImpactRecord* hit, WeaponHitResult* result) override;
    // The splash damage of the weapon's explosion at the hit point; the two nearest parts within reach are
    // struck when applying.
    float ComputeSplashDamage(Weapon* weapon, ImpactRecord* hit, WeaponHitResult* result) override;
    // Twice the damage for a kill, a tenth in a tutorial, and more against a better-levelled tank.
    float GetDamageScore(GameObject* victim, float amount, bool killed) override;
    // Life taken, then the damage meshes follow the new life.
    void ApplyDamage(float amount) override;
    // Hull damage meshes 1..4 shown as life drops (all four at 30 % life), hull and turret damage levels.
    void UpdateDamageMeshes();
    void SetHitShake(float duration, float strength, float x, float z);
    // The outer-part rules of a hit: a first hit starts the part's death, a second destroys it; either way it
    // leaves the physics and its card is switched off.
    void DamageOuterPart(TankAsmPart* part, Weapon* weapon, const Vector3& hitDirection);
    bool damageMeshShown[5] = {};     // hull damage meshes 1..4 (0 unused)

    // --- Sounds and effects (TankObjectEffects.cpp) -----------------------------------------------------
    // Engine set and tracks sound by the camera distance: within 100 m they run, beyond it they pause.
    void UpdateEngineSound();
    // The layered engine sound of the build's class (hover tracks have their own), replacing any earlier.
    void CreateEngineSound();
    // Speed (player's tank only), time in use and distance driven into the build's statistics entry.
    void UpdateBuildStatistics();
    // The water-move and underwater effects, then the recoil and hit rocking of the world transform.
    void UpdateTankEffects();
    // Entering water above 3 m/s splashes once (splashTimer 2); then the height is kept for the next step.
    void UpdateWaterEntry();
    // The turret sound plays while a standing, undriven tank turns its turret slowly.
    void UpdateTurretSound();
    // A one-shot effect of the configuration at the position, handed to the effect manager; none for a
    // null configuration.
    PSystem* SpawnEffectAt(PConfig* config, const Vector3& position) override;
    // Every shot of one of the tank's weapons: recoil and dust (a machine gun one shot in five), the idle
    // timer, the statistics and the stealth exposure.
    void OnWeaponFired(Weapon* weapon) override;
    // A random vehicle death effect and sound at the tank.
    void OnDestroyed();
    // Contacts of the tank's body. Begin tells the match (collision damage); a tank of a player touching
    // another tank starts the one collision rumble (louder the faster either goes) and sparks fly where
    // they touch; a player's or a network tank running into a hard prop bangs, at most once per cooldown.
    // The rumble fades when the tank's last tank contact ends.
    void OnCollisionBegin(PhysicsCollisionInfo& contact) override;
    void OnCollisionContinue(PhysicsCollisionInfo& contact) override;
    void OnCollisionEnd(PhysicsCollisionInfo& contact) override;
    // The brakes sigh when the tank's forward speed drops from above sqrt(2.5) m/s to below it.
    void UpdateStopSound();
    // A hover build trails spray while both skirt contacts of its front or its back stand on the water, dust
    // otherwise; the trail keeps to the surface under the tank. Other builds let any trail die out.
    void UpdateHoverTrail();
    // The trail's configuration by which of the four skirt contacts touch the water.
    static const char* HoverTrailFor(const bool onWater[4]);
    void StartFireEffect(Message* message);
    void StopFireEffect(Message* message);
    // A fire critical of this tank lights its fire effect and its end puts it out.
    void OnMessage(Message* message) override;
    bool engineSoundOn = false;       // the engine set plays

    // Drive and aim state beside the fields above.
    Vector3 prevPosition;               // before the last physics step
    Vector3 prevDirection{0.0f, 0.0f, -1.0f};
    Quaternion prevOrientation;
    Vector3 renderPosition;             // interpolated for drawing
    Vector3 renderDirection{0.0f, 0.0f, -1.0f};
    Quaternion renderOrientation;
    Vector3 lastSetPosition;            // where SetTransform or SetPosition last put the tank
    float trackTraction[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // grip of each track contact
    bool drivenFromOutside = false;     // the inputs come from outside (a script); the computer keeps them
    float outsideSteer = 0.0f;          // the outside driver's steering and throttle, -1..1
    float outsideThrottle = 0.0f;
    bool mortarMode = false;            // the secondary mortar is aimed instead of the gun

    // "actor_ID" of the definition; -1 (a computer tank) without an actor definition.
    int ActorIdOfDefinition() const;
    // "actor_ID" in 0..254: a human player's tank (computer tanks carry -1, network tanks 255).
    bool HasActorId() const;
    // The build's tracks are a hover skirt.
    bool IsHover() const;
    // A hover build's skirt meeting the match's water body (the sea plane) sets inWater with a splash sound;
    // inWater clears once no track contact stands on the water.
    void UpdateHoverWaterContact();

private:
    // A build no tank can be made from (StackCfg::WhyNoTank) is refused with a log line and the definition
    // takes a generated build at its level instead, the fallback a match started without a build uses.
    void RefuseBuildWithoutTank();
    void SelectMainGunAmmo(int index);
    void TakeStateFromPhysics();
    // The drawn copies at fraction t of the way from the last step's start to its end.
    void Interpolate(float t);
    // The centre point from the drawn position and orientation.
    void RefreshCentrePoint();
    // The surface kind under the tank from the match's surface map; -1 without one.
    int SurfaceUnderTank() const;
    void UpdateStationaryFlag();
    void UpdatePointing();
    void UpdateModelPose();
    Weapon* AddWeaponFromConfig(WeaponCfg* config, int slot);
    void DeleteOwnedParts();

    const PhysicsBodyState* m_storedState = nullptr; // the definition's
    bool m_deathSpawned = false;
    DeathTankObject* m_modelBorrower = nullptr; // not owned; see LendModelTo
    bool m_spawnProtection = false;
    uint8_t m_firingSlots[2] = {}; // the triggers last handed to the weapons
    float m_centreLift = 0.0f; // how far centrePoint lies above the position along the up axis
    std::string m_configName;
};
