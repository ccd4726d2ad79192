#pragma once
// BasicHumanObject: a person on foot. A capsule body (radius 0.4, cylinder 1.0: 1.8 tall) walks over the
// terrain with its body and head turned by their own yaws, carries one hand weapon at a time, and is steered
// by the player's actions or sent by script commands to follow an object or walk to a point; near points are
// walked to directly, far ones through the navigator (INavigatorAI) and an AIController of its actor.
//
// Ownership: the human owns its capsule shape and body, its animator and its looping sound, and its
// navigator until SetActorAI hands the navigator (with a new controller) to its actor, which owns both from
// then on. The definition, the weapons' owner list entries and the followed object are not owned.
//
// Angles are radians; a heading is atan2(-forward.x, -forward.z), positive turning left.
#include "SDK/GameObjects/GameObject.h"

#include <cstdint>

class AIController;
class BasicHumanDef;
class GameAI;
class HumanAnimator;
class INavigatorAI;
class SoundSource3D;

// Game actions a human takes (phase 0 pressed, 1 held or moved, 2 released; two values each).
enum HumanAction : int
{
    HUMAN_ACTION_FORWARD = 1,
    HUMAN_ACTION_BACKWARD = 2,
    HUMAN_ACTION_STRAFE_LEFT = 3,
    HUMAN_ACTION_STRAFE_RIGHT = 4,
    HUMAN_ACTION_FIRE = 7,
    HUMAN_ACTION_SPRINT = 13,
    HUMAN_ACTION_POINTER_LOOK = 14,
    HUMAN_ACTION_STICK_MOVE = 15,
    HUMAN_ACTION_STICK_LOOK = 16,
    HUMAN_ACTION_PAD_MOVE = 17,
    HUMAN_ACTION_TOUCH_LOOK = 19,
    HUMAN_ACTION_STOP = 28,
    HUMAN_ACTION_JUMP = 55,
};

class BasicHumanObject : public GameObject
{
public:
    explicit BasicHumanObject(BasicHumanDef* def);
    // Releases the animator, the sound, the navigator unless its actor took it over, and the capsule.
    ~BasicHumanObject() override;

    // --- overridden operations ---------------------------------------------------------------------------
    void Init() override;
    void CreateModel() override;
    void CreatePhysics() override;
    // No weapon is mounted: the held weapon comes from SelectWeapon.
    void CreateWeapons() override {}
    void SetState(int32_t state) override;
    void Update() override;
    // The movement step with the current mode's pause.
    void UpdateMovement() override;
    void Render(int pass) override;
    // Only while input is enabled; always true.
    bool HandleControlEvent(GameAction& action) override;
    void Respawn() override;
    void Reset() override;
    void ReleaseControls() override;
    void ForgetObject(GameObject* other) override;
    void OnActorKindChanged(int32_t newKind, int32_t oldKind) override;
    void UpdateAI() override;
    void SetPosition(const Vector3& p) override;
    // The body collides with the terrain only while the terrain under it reaches to half the body's height
    // above its centre.
    void AlignToGround() override;
    void GetPositionCopy(Vector3& out) override;
    Vector3 GetDirectionAlt() override { return m_direction; }
    Vector3 GetWeaponMountDirection(Weapon* /*weapon*/) override { return Vector3(0.0f, 0.0f, -1.0f); }
    Matrix GetWeaponBaseTransform(Weapon* /*weapon*/) override { return m_transform; }
    const BoundingBox& GetLocalBounds() override { return m_extentsBox; }
    float GetRadius() override { return m_capsuleRadius; }
    void StopMovement() override { ClearInputs(); }
    bool IsKindFlagA() override { return false; }
    BasicHumanObject* AsBasicHuman() override { return this; }
    bool IsGroundUnit() override { return true; }
    void SetMaxSpeed(float v) override { m_maxSpeed = v; }
    void OnDestroyed(int /*arg*/) override {}
    // The base snapshot; a read also places the body at the transform it brought.
    bool ReadSnapshot(DataBuffer& buffer) override;
    void OnCollisionBegin(PhysicsCollisionInfo& info) override;
    void OnCollisionEnd(PhysicsCollisionInfo& info) override;
    void OnCollisionContinue(PhysicsCollisionInfo& /*info*/) override {}

    // --- added operations, in their order ------------------------------------------------------------------
    virtual void HookA() {}
    // Paused beyond 100 units from the camera, else playing at the human's place and heading.
    virtual void UpdateSound();
    // Ends a command that has arrived: a direct walk within 3 units (horizontally) of its point, a
    // navigator walk once the navigator has stopped.
    virtual void CheckArrival();
    virtual void HookB() {}
    virtual void GetWeaponOffset(Vector3& out) { out = m_weaponOffset; }
    // Starts switching to the weapon (1.01 s with none held, 2 s with one); returns the current weapon.
    virtual Weapon* SelectWeapon(Weapon* weapon);
    virtual void FollowObject(GameObject* target);
    virtual void MoveToPoint(const Vector3& point);
    virtual void GetLookRotation(Quaternion& out) { out = m_lookRotation; }
    virtual void CancelCommand();
    virtual bool IsInDeepWater() { return m_deepWater != 0; }
    virtual bool IsInWater() { return m_inWater != 0; }
    virtual void OnPlayerJump() {}
    // Asks for a jump at the next movement step; refused unless alive (a request left over from a dead
    // human would fire after its respawn).
    virtual void Jump();
    // Places the body at the transform times m; then yaw, smoothed yaw and look yaw all become the smoothed
    // yaw plus the heading m adds to the transform as it was before the change (heading of transform x m
    // minus heading of the transform); returns that yaw.
    virtual float ApplyYaw(const Matrix& m);
    virtual void SetTransformDirect(const Matrix& m);
    virtual void AddYaw(float angle);
    virtual void SetMoveInput(float strafe, float forward);
    virtual void SetLookRates(float pitch, float yaw);
    virtual void SetYaw(float yaw);
    virtual float GetSwitchTimer() { return m_switchTimer; }
    virtual void HookC() {}
    virtual void OnLanding(float /*verticalSpeed*/) {}
    virtual void OnWeaponSwitched() {}
    virtual void OnJump() {}

    // --- non-virtual ---------------------------------------------------------------------------------------
    // 2 x capsule radius + capsule height (1.8).
    float GetBodyHeight() const { return 2.0f * m_capsuleRadius + m_capsuleHeight; }
    Weapon* GetPrimaryWeapon() { return FindWeaponInSlot(0); }
    // SelectWeapon unless the weapon is already held.
    void RequestWeapon(Weapon* weapon);
    void PlaceBodyAtTransform();
    // Walks to the point: directly within 10 units, through the navigator farther away.
    void NavigateToPoint(const Vector3& point);
    // The movement step (nothing while paused).
    void UpdateMovement(bool paused);
    // Hands the navigator and a new controller to the actor (nothing without an actor) and sets the
    // navigator's corner rule.
    using GameObject::SetActorAI;
    void SetActorAI();

    BasicHumanDef* GetHumanDefinition() const { return m_humanDef; }
    // The alternate way of walking (the animator plays its own walk for it); off unless set.
    bool IsAltMovement() const { return m_altMovement; }
    void SetAltMovement(bool on) { m_altMovement = on; }
    float GetStrafeInput() const { return m_strafeInput; }
    float GetForwardInput() const { return m_forwardInput; }
    float GetPitchRate() const { return m_pitchRate; }
    float GetYawRate() const { return m_yawRate; }
    float GetTurnOffsetRate() const { return m_turnOffsetRate; }
    // The head-turn rate: while commanded the head offset grows by rate x 40 radians per second.
    void SetTurnOffsetRate(float rate) { m_turnOffsetRate = rate; }
    float GetYaw() const { return m_yaw; }
    float GetSmoothedYaw() const { return m_smoothedYaw; }
    float GetLookYaw() const { return m_lookYaw; }
    float GetPitch() const { return m_pitch; }
    float GetHeadOffset() const { return m_headOffset; }
    float GetJumpTimer() const { return m_jumpTimer; }
    bool IsJumpRequested() const { return m_jumpRequest != 0; }
    bool IsCommanded() const { return m_commanded != 0; }
    bool IsFollowMode() const { return m_followMode != 0; }
    const Vector3& GetTargetPoint() const { return m_targetPoint; }
    GameObject* GetFollowTarget() const { return m_followTarget; }
    Weapon* GetCurrentWeapon() const { return m_currentWeapon; }
    Weapon* GetNextWeapon() const { return m_nextWeapon; }
    // The navigator while the human or its actor still holds it; none once the actor dropped it.
    INavigatorAI* GetNavigator() const;
    HumanAnimator* GetAnimator() const { return m_animator; }
    SoundSource3D* GetSound() const { return m_sound; }
    const Matrix& GetRenderTransform() const { return m_renderTransform; }
    float GetAcceleration() const { return m_acceleration; }
    int32_t GetWeaponId() const { return m_weaponId; }

private:
    void ClearInputs();
    void ClearCommandState();
    void EnsureController();
    void UpdateWeaponSwitch(float dt);
    void HandleJumpAction();
    void HandleStickLook(int phase, float x, float y);
    void WakeBody();
    float TerrainHeightAt(float x, float z) const;
    // A movement request from an action: kept to [-1, 1]; false for a value that is not finite.
    static bool MovementValue(float v, float& out);

    BasicHumanDef* m_humanDef;
    Vector3 m_upAxis;
    Vector3 m_extents;
    BoundingBox m_extentsBox;
    float m_acceleration = 3.0f; // world units per second squared
    int32_t m_weaponId = 0;
    float m_strafeInput = 0.0f;
    float m_forwardInput = 0.0f;
    bool m_altMovement = false;
    float m_pitchRate = 0.0f;
    float m_yawRate = 0.0f;
    float m_lookRefX = 0.0f;
    float m_lookRefY = 0.0f;
    float m_turnOffsetRate = 0.0f;
    int32_t m_jumpRequest = 0;
    float m_speedFactor = 1.0f;
    float m_headOffset = 0.0f;
    float m_smoothedPitch = 0.0f;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_smoothedYaw = 0.0f;
    float m_lookYaw = 0.0f;
    Quaternion m_lookRotation;
    Weapon* m_currentWeapon = nullptr;
    Weapon* m_nextWeapon = nullptr;
    float m_switchTimer = 0.0f; // seconds
    uint8_t m_commanded = 0;
    uint8_t m_followMode = 0;
    Vector3 m_targetPoint;
    GameObject* m_followTarget = nullptr;
    INavigatorAI* m_navigator = nullptr;
    GameAI* m_navigatorAI = nullptr; // the navigator's GameAI face, compared with the actor's AI
    bool m_navigatorHandedOver = false;
    AIController* m_controller = nullptr; // owned by the actor
    Vector3 m_weaponOffset;
    float m_capsuleRadius = 0.4f;   // world units
    float m_capsuleHeight = 1.0f;   // world units
    float m_forwardSpeed = 7.7f;    // world units per second
    float m_otherSpeed = 3.0f;      // world units per second
    float m_jumpTimer = 0.0f;       // seconds
    uint8_t m_hasBody = 0;
    HumanAnimator* m_animator = nullptr;
    uint8_t m_deepWater = 0;
    uint8_t m_inWater = 0;
    float m_verticalSpeed = 0.0f;
    SoundSource3D* m_sound = nullptr;
    Matrix m_renderTransform;
};
