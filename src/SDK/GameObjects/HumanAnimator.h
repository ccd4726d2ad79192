#pragma once
// HumanAnimator: the animation record of a walking human. It keeps the matrix the human's skeleton model is
// drawn at and the whole-body state chosen from the human's movement input each step; the model comes from
// the state-animation configuration "human_0". Posing the two layers (lower body and from the spine up),
// blends, variants and action timers grow here with the animation work; so far the model is drawn in its
// bind pose.
//
// Ownership: the animator owns its object model; the human (not owned) owns the animator.
#include "SDK/math/Matrix.h"

#include <cstdint>

class BasicHumanObject;
class GameObjectModel;
class Model;

// Whole-body states of the lower layer.
enum HumanLowerState : int32_t
{
    HUMAN_STATE_IDLE = 0,
    HUMAN_STATE_WALK = 2,
    HUMAN_STATE_WALK_FAST = 3,
    HUMAN_STATE_RUN = 6,
    HUMAN_STATE_STRAFE_LEFT_SLOW = 8,
    HUMAN_STATE_STRAFE_RIGHT_SLOW = 9,
    HUMAN_STATE_STRAFE_LEFT = 10,
    HUMAN_STATE_STRAFE_RIGHT = 11,
    HUMAN_STATE_BACK = 12,
};

class HumanAnimator
{
public:
    explicit HumanAnimator(BasicHumanObject* owner);
    ~HumanAnimator();
    HumanAnimator(const HumanAnimator&) = delete;
    HumanAnimator& operator=(const HumanAnimator&) = delete;

    // The model of the "human_0" configuration ("%s/%s" with its folder, else "data/models/anims/%s"); false,
    // leaving no model, without the configuration or its model file.
    bool Load();
    // The normal step, once per update of the human: the render matrix and the lower state.
    void Update();
    // The two steps of the player's own human in a first-person view: only the render matrix follows.
    void UpdateFirstPerson();
    void UpdateFirstPersonLate();

    // The state a movement input (x sideways, y forward) at a speed (world units per second) asks for, and
    // the body turn it wants (radians).
    static int32_t ChooseLowerState(float x, float y, float speed, float& turnTarget);

    GameObjectModel* GetModel() const { return m_model; }
    const Matrix& GetRenderMatrix() const { return m_renderMatrix; }
    int32_t GetLowerState() const { return m_lowerState; }
    float GetTurn() const { return m_turn; }

private:
    void UpdateRenderMatrix();

    BasicHumanObject* m_owner;
    GameObjectModel* m_model = nullptr;
    Model* m_sourceModel = nullptr; // shared through the model cache
    Matrix m_renderMatrix;
    int32_t m_lowerState = HUMAN_STATE_IDLE;
    float m_turn = 0.0f;       // radians
    float m_turnTarget = 0.0f; // radians
};
