#pragma once
// HumanAnimator: the two-layer animation controller of a walking human. The lower layer plays a whole-body
// state (idle, walking or strafing, running, an action) chosen every step from the human's movement input;
// the upper layer plays its own state from the spine up (state 0: it follows the lower layer). States and
// their clips come from the state-animation configuration "human_0" (16 states, ids 0 to 15); each state
// may list several entries, one of which (its variant) is drawn when the state starts. A state change
// blends over 0.1 s (0.5 s above); a change asked for during a blend waits as the pending state.
//
// Without the configuration, its model, or the limbs "Bip001" and "Bip001 Spine2", the controller stays
// stopped; it also stops for good when an action runs out in state 4 (dying).
//
// Ownership: the animator owns its object model; the human (not owned) owns the animator.
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class BasicHumanObject;
class Model;
class PanimStateEntry;
class StateAnimationCfg;
struct StateNameEntry;

// Whole-body states of the lower layer (ids of the "human_0" configuration).
enum HumanLowerState : int32_t
{
    HUMAN_STATE_IDLE = 0,
    HUMAN_STATE_WALK = 2,
    HUMAN_STATE_WALK_FAST = 3,
    HUMAN_STATE_DIE = 4,
    HUMAN_STATE_WALK_ALT = 5,
    HUMAN_STATE_RUN = 6,
    HUMAN_STATE_STRAFE_LEFT_SLOW = 8,
    HUMAN_STATE_STRAFE_RIGHT_SLOW = 9,
    HUMAN_STATE_STRAFE_LEFT = 10,
    HUMAN_STATE_STRAFE_RIGHT = 11,
    HUMAN_STATE_BACK = 12,
};

// The state names of "human_0" by id (0 to 15).
extern const StateNameEntry kHumanStateNames[];

// One layer's playing state.
struct HumanLayer
{
    int32_t animation = 0;
    int32_t state = 0;
    int32_t previousState = 0;
    int32_t pendingState = 0;
    bool pending = false;
    float blendLeft = 0.0f;     // seconds
    float blendDuration = 0.0f; // seconds
    float time = 0.0f;          // seconds
    float previousTime = 0.0f;  // seconds
};

class HumanAnimator
{
public:
    static constexpr int kStateCount = 16;
    static constexpr float kLowerBlend = 0.1f; // seconds
    static constexpr float kUpperBlend = 0.5f; // seconds

    explicit HumanAnimator(BasicHumanObject* owner);
    ~HumanAnimator();
    HumanAnimator(const HumanAnimator&) = delete;
    HumanAnimator& operator=(const HumanAnimator&) = delete;

    // The model of "human_0" ("%s/%s" with its folder, else "data/models/anims/%s"; a path of 256
    // characters or more is refused), its clips by state, the layers on their limbs, one pose, and the
    // radiation-suit clothing model made ready. False, leaving the controller stopped, when anything is
    // missing.
    bool Load();
    // The normal step, once per update of the human.
    void Update();
    // The two steps of the player's own human in a first-person view: only the render matrix follows.
    void UpdateFirstPerson();
    void UpdateFirstPersonLate();

    // The state a movement input (x sideways, y forward) at a speed (world units per second) asks for, and
    // the body turn it wants (radians).
    static int32_t ChooseLowerState(float x, float y, float speed, float& turnTarget);
    // The lower layer's step from the owner's input: state, turn, action timer, speed factor and pose.
    void ChooseLowerState();
    void UpdateUpperLayer();
    // Ids outside 0..15 are ignored.
    void SwitchLowerState(float blendTime, int32_t state);
    void SwitchUpperState(int32_t state);
    // t advanced by one step in the state's current entry (slot 0 the current animation, 1 the previous).
    float AdvanceTime(float t, int32_t state, int slot);

    // The entry and clip of a state's current variant; none / 0 without entries or configuration.
    PanimStateEntry* GetStateEntry(int32_t state) const;
    int32_t GetStateAnimation(int32_t state) const;
    // The configuration the controller reads (tests may give one before Load or instead of it).
    void SetConfig(StateAnimationCfg* config) { m_config = config; }
    void SetAnimated(bool on) { m_animated = on; }

    GameObjectModel* GetModel() const { return m_model; }
    const Matrix& GetRenderMatrix() const { return m_renderMatrix; }
    int32_t GetLowerState() const { return m_lower.state; }
    int32_t GetUpperState() const { return m_upper.state; }
    const HumanLayer& GetLower() const { return m_lower; }
    const HumanLayer& GetUpper() const { return m_upper; }
    const JointAnimState& GetLowerPose() const { return m_lowerPose; }
    const JointAnimState& GetUpperPose() const { return m_upperPose; }
    int32_t GetVariant(int32_t state) const { return state >= 0 && state < kStateCount ? m_variant[state] : 0; }
    float GetTurn() const { return m_turn; }
    float GetTurnTarget() const { return m_turnTarget; }
    float GetSpeedFactor() const { return m_speedFactor; }
    float GetActionTimer() const { return m_actionTimer; }
    const Vector3& GetRootOffset() const { return m_rootOffset; }
    bool IsStopped() const { return m_stopped; }
    JointInstance* GetHandJoint() const { return m_handJoint; }

private:
    void UpdateRenderMatrix();
    // Step 7 of a layer: the blend runs down (then a pending state starts) or the time runs on alone.
    void StepLayer(HumanLayer& layer, JointAnimState& pose, bool upper);
    float AnimationStart(int32_t animation) const;
    float AnimationLength(int32_t animation) const;
    int32_t DrawVariant(int32_t state) const;
    void ForgetMarker(int slot);

    BasicHumanObject* m_owner;
    GameObjectModel* m_model = nullptr; // owned
    Model* m_sourceModel = nullptr;     // shared through the model cache
    Model* m_clothing = nullptr;        // shared through the model cache
    StateAnimationCfg* m_config = nullptr;
    JointInstance* m_rootJoint = nullptr;
    JointInstance* m_spineJoint = nullptr;
    JointInstance* m_handJoint = nullptr;
    Matrix m_renderMatrix;
    Vector3 m_rootOffset;
    JointAnimState m_lowerPose;
    JointAnimState m_upperPose;
    HumanLayer m_lower;
    HumanLayer m_upper;
    float m_actionTimer = 0.0f; // seconds
    float m_phase[2] = {};      // radians
    float m_speedFactor = 0.0f;
    float m_turn = 0.0f;       // radians
    float m_turnTarget = 0.0f; // radians
    int32_t m_variant[kStateCount] = {};
    bool m_stopped = false;
    bool m_animated = true;
};
