#include "SDK/GameObjects/HumanAnimator.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/BasicHumanObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Graphics/RenderStates.h"

#include "SDK/math/FastMath.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kRunSpeed = 0.34f;     // world units per second: above it the run state
constexpr float kFullInput = 0.75f;    // input beyond which a walk or strafe is the fast one
constexpr float kTurnRate = 8.0f;      // per second
} // namespace

HumanAnimator::HumanAnimator(BasicHumanObject* owner) : m_owner(owner) {}

HumanAnimator::~HumanAnimator() { delete m_model; }

bool HumanAnimator::Load()
{
    delete m_model;
    m_model = nullptr;
    StateAnimationCfg* config = FindStateAnimationConfig("human_0");
    if (!config || !config->m_model)
        return false;
    char path[256];
    if (config->m_folderPath && config->m_folderPath[0])
        std::snprintf(path, sizeof(path), "%s/%s", config->m_folderPath, config->m_model);
    else
        std::snprintf(path, sizeof(path), "data/models/anims/%s", config->m_model);
    m_sourceModel = LoadModel(path, true, FilterState::Linear, WrapState::Repeat);
    if (!m_sourceModel)
        return false;
    m_model = new GameObjectModel();
    m_model->Load(m_sourceModel);
    UpdateRenderMatrix();
    return true;
}

int32_t HumanAnimator::ChooseLowerState(float x, float y, float speed, float& turnTarget)
{
    // The body turns towards the input's direction: a quarter turn left at full strafe left, right at right.
    const float sign = y >= 0.0f ? 1.0f : -1.0f;
    turnTarget = sign * (MathPi / 4.0f - (x + 1.0f) / 2.0f * (MathPi / 2.0f));
    if (speed > kRunSpeed)
        return HUMAN_STATE_RUN;
    if (std::fabs(x) > std::fabs(y))
    {
        turnTarget = 0.0f;
        if (x > kFullInput)
            return HUMAN_STATE_STRAFE_RIGHT;
        if (x > 0.0f)
            return HUMAN_STATE_STRAFE_RIGHT_SLOW;
        if (x < -kFullInput)
            return HUMAN_STATE_STRAFE_LEFT;
        return HUMAN_STATE_STRAFE_LEFT_SLOW;
    }
    if (y > kFullInput)
        return HUMAN_STATE_WALK_FAST;
    if (y > 0.0f)
        return HUMAN_STATE_WALK;
    if (y < 0.0f)
        return HUMAN_STATE_BACK;
    return HUMAN_STATE_IDLE;
}

void HumanAnimator::UpdateRenderMatrix()
{
    // The model stands on the capsule's bottom and faces +Z in its file: lower by half the body, half a turn.
    Matrix m = m_owner->GetTransform();
    const float lower = m_owner->GetBodyHeight() * 0.5f;
    m.m[12] -= m.m[4] * lower;
    m.m[13] -= m.m[5] * lower;
    m.m[14] -= m.m[6] * lower;
    m_renderMatrix = Matrix::Multiply(Matrix::MakeRotationY(MathPi + m_turn), m);
}

void HumanAnimator::Update()
{
    m_lowerState = ChooseLowerState(m_owner->GetStrafeInput(), m_owner->GetForwardInput(), m_owner->GetSpeed(),
                                    m_turnTarget);
    m_turn += (m_turnTarget - m_turn) * kTurnRate * FrameTime;
    UpdateRenderMatrix();
}

void HumanAnimator::UpdateFirstPerson() { UpdateRenderMatrix(); }

void HumanAnimator::UpdateFirstPersonLate() { UpdateRenderMatrix(); }
