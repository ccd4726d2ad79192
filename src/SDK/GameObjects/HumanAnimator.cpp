/*
 * Drives a human's skeleton from two playing layers and works out where its model is drawn. Update
 * picks a lower state from the owner's input, steps that layer, steps the upper one, and only then
 * poses the model once from both. The layers reach the skeleton through pointers: the root and
 * spine joints point at m_lowerPose and m_upperPose, which StepLayer refills. Both layers share
 * m_variant, the entry drawn for each state, and m_phase. Load must succeed before anything moves,
 * since until then m_model is null or m_stopped holds Update back.
 */
#include "SDK/GameObjects/HumanAnimator.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/BasicHumanObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The ids tie this table to the HumanLowerState constants, the words do not: id 5 is "SWIM" here
// but HUMAN_STATE_WALK_ALT in code, and id 6 is "JUMP" but HUMAN_STATE_RUN. The array is passed on
// without a count, so the entry with the null name has to stay last; its id 0 is also that of
// "IDLE" and cannot mark the end.
const StateNameEntry kHumanStateNames[] = {
    {0, "IDLE"},      {1, "IDLE_FIGHT"}, {2, "WALKING"},     {3, "RUNNING"},     {4, "DIE"},         {5, "SWIM"},
    {6, "JUMP"},      {7, "CLIMB"},      {8, "WALK_L"},      {9, "WALK_R"},      {10, "RUN_L"},      {11, "RUN_R"},
    {12, "WALK_BACK"}, {13, "VEH_GLIDER"}, {14, "ATTACK_PIERCE"}, {15, "ATTACK_SWING"}, {0, nullptr},
};

namespace human_animator
{
constexpr float kRunSpeed = 0.34f;     // world units per second: above it the run state
constexpr float kFullInput = 0.75f;    // input beyond which a walk or strafe is the fast one
constexpr float kTurnRate = 8.0f;      // per second
constexpr float kSpeedRate = 7.0f;     // per second
constexpr float kTwoPi = 2.0f * MathPi;
constexpr int kMaxIntervalWraps = 64;  // a time far beyond its interval is folded at once after these
constexpr const char* kClothingModel = "data/models/animations/clothing/rad_suit_anim.glm";

// Guards the indexing of m_variant, which has exactly kStateCount elements.
bool IsStateId(int32_t state) { return state >= 0 && state < HumanAnimator::kStateCount; }
} // namespace human_animator

HumanAnimator::HumanAnimator(BasicHumanObject* owner) : m_owner(owner)
{
    // -1 means no second clip to blend with, the same value StepLayer writes when no blend is
    // running.
    m_lowerPose.secondAnimation = -1;
    m_upperPose.secondAnimation = -1;
    m_config = FindStateAnimationConfig("human_0");
    m_lower.time = RandomRange(0.0f, 2.0f);
}

HumanAnimator::~HumanAnimator() { delete m_model; }

bool HumanAnimator::Load()
{
    // A second Load starts afresh. The joint pointers lead into the model deleted here, so they
    // are cleared with it, and m_stopped is set first so that each early return below leaves the
    // controller stopped.
    delete m_model;
    m_model = nullptr;
    m_rootJoint = m_spineJoint = m_handJoint = nullptr;
    m_stopped = true;
    m_config = FindStateAnimationConfig("human_0");
    if (!m_config || !m_config->m_model)
        return false;
    char path[256];
    const int length = m_config->m_folderPath && m_config->m_folderPath[0]
                           ? std::snprintf(path, sizeof(path), "%s/%s", m_config->m_folderPath, m_config->m_model)
                           : std::snprintf(path, sizeof(path), "data/models/anims/%s", m_config->m_model);
    // snprintf returns the length the whole path needs, not what it wrote, so 256 or more means
    // that the path was cut.
    if (length < 0 || length >= static_cast<int>(sizeof(path)))
        return false; // a cut path would name another file
    m_sourceModel = LoadModel(path, true, FilterState::Linear, WrapState::Repeat);
    if (!m_sourceModel)
        return false;
    // The rig's helper boxes are for the animator's tools, not for drawing.
    m_sourceModel->HideMeshesByPrefix("Box");
    m_config->ApplyStateAnimations(m_sourceModel, kHumanStateNames);
    m_model = new GameObjectModel();
    m_model->Load(m_sourceModel);
    m_model->UseStreamedTextures(4, FilterLinear, WrapRepeat);
    m_rootJoint = m_model->FindJointByName("Bip001");
    m_spineJoint = m_model->FindJointByName("Bip001 Spine2");
    m_handJoint = m_model->FindRightHandJoint();
    if (!m_rootJoint || !m_spineJoint)
        return false; // the model stays for drawing, unposed

    // The random offset of up to 2 s keeps humans loaded together from moving in step.
    m_lower.time = AnimationStart(0) + RandomRange(0.0f, 2.0f);
    for (int32_t& v : m_variant)
        v = 0;
    // The joints keep the addresses of this object's own pose members, one reason why the animator
    // cannot be copied.
    m_rootJoint->animState = &m_lowerPose;
    m_spineJoint->animState = &m_upperPose;
    m_stopped = false;
    m_lowerPose.firstTime = m_lower.time;
    m_lowerPose.firstAnimation = m_lower.animation;
    m_upperPose.firstTime = m_upper.time;
    m_upperPose.firstAnimation = m_upper.animation;
    m_model->PoseHierarchy(nullptr, &m_lowerPose);
    m_model->UpdateSkeletonWorld();
    // Made ready now so that dressing a human later does not load in the middle of a match.
    m_clothing = LoadModel(human_animator::kClothingModel, true);
    UpdateRenderMatrix();
    return true;
}

// Works on its arguments alone. The turn is worked out first and kept for running, walking and
// backing; with y >= 0, x = -1 gives pi/4, x = 0 gives 0 and x = 1 gives -pi/4, and a negative y
// flips the sign. Speed is tested before input, so a fast human runs whatever the direction.
int32_t HumanAnimator::ChooseLowerState(float x, float y, float speed, float& turnTarget)
{
    // The body turns towards the input's direction: a quarter turn left at full strafe left, right at right.
    const float sign = y >= 0.0f ? 1.0f : -1.0f;
    turnTarget = sign * (MathPi / 4.0f - (x + 1.0f) / 2.0f * (MathPi / 2.0f));
    if (speed > human_animator::kRunSpeed)
        return HUMAN_STATE_RUN;
    // Only a mostly sideways input strafes. An equal diagonal such as x = y = 0.5 fails this test
    // and walks forward, turned by -pi/8.
    if (std::fabs(x) > std::fabs(y))
    {
        turnTarget = 0.0f;
        if (x > human_animator::kFullInput)
            return HUMAN_STATE_STRAFE_RIGHT;
        if (x > 0.0f)
            return HUMAN_STATE_STRAFE_RIGHT_SLOW;
        if (x < -human_animator::kFullInput)
            return HUMAN_STATE_STRAFE_LEFT;
        // x cannot be 0 here, because its size is greater than that of y, so what is left is a
        // gentle push to the left.
        return HUMAN_STATE_STRAFE_LEFT_SLOW;
    }
    if (y > human_animator::kFullInput)
        return HUMAN_STATE_WALK_FAST;
    if (y > 0.0f)
        return HUMAN_STATE_WALK;
    if (y < 0.0f)
        return HUMAN_STATE_BACK;
    // Reached with y = 0, and then x is 0 too, so the turn target is already 0.
    return HUMAN_STATE_IDLE;
}

PanimStateEntry* HumanAnimator::GetStateEntry(int32_t state) const
{
    if (!m_config || !human_animator::IsStateId(state) || m_config->GetEntryCount(state) <= 0)
        return nullptr;
    // The variant is a valid index because DrawVariant draws it below the entry count of the same
    // state.
    return m_config->GetEntry(state, m_variant[state]);
}

int32_t HumanAnimator::GetStateAnimation(int32_t state) const
{
    if (!m_config || !human_animator::IsStateId(state) || m_config->GetEntryCount(state) <= 0)
        return 0;
    return m_config->GetClipIndex(state, m_variant[state]);
}

float HumanAnimator::AnimationStart(int32_t animation) const
{
    return m_model ? m_model->GetAnimationStart(animation) : 0.0f;
}

float HumanAnimator::AnimationLength(int32_t animation) const
{
    return m_model ? m_model->GetAnimationLength(animation) : 0.0f;
}

int32_t HumanAnimator::DrawVariant(int32_t state) const
{
    const int32_t count = m_config && human_animator::IsStateId(state) ? m_config->GetEntryCount(state) : 0;
    return count > 0 ? static_cast<int32_t>(RandomInt(static_cast<uint32_t>(count))) : 0;
}

// Called when a clip's time jumps back. The -1 lies before any clip time, so the jump is not
// measured against the last sample as root movement.
void HumanAnimator::ForgetMarker(int slot)
{
    if (m_model && (slot == 0 || slot == 1))
        m_model->rootMotion[slot].previousTime = -1.0f;
}

void HumanAnimator::UpdateRenderMatrix()
{
    // The model stands on the capsule's bottom and faces +Z in its file: lower by half the body, half a turn.
    if (!m_owner)
        return;
    // Elements 4 to 6 are the body's own up axis and 12 to 14 its position, so the model is
    // lowered along the body even when it leans: a height of 1.8 moves it down by 0.9. The turn is
    // the left factor and so applies in model space, before the body's transform.
    Matrix m = m_owner->GetTransform();
    const float lower = m_owner->GetBodyHeight() * 0.5f;
    m.m[12] -= m.m[4] * lower;
    m.m[13] -= m.m[5] * lower;
    m.m[14] -= m.m[6] * lower;
    m_renderMatrix = Matrix::Multiply(Matrix::MakeRotationY(MathPi + m_turn), m);
}

// Asking for the state already playing, or already waiting, does nothing, so this can be called
// every step without restarting a clip. During a blend the request is only noted, and a later one
// replaces it: just the last survives.
void HumanAnimator::SwitchLowerState(float blendTime, int32_t state)
{
    if (!human_animator::IsStateId(state) || state == m_lower.state || (m_lower.pending && state == m_lower.pendingState))
        return;
    if (m_lower.blendLeft > 0.0f)
    {
        m_lower.pendingState = state;
        m_lower.pending = true;
        return;
    }
    const int32_t oldVariant = m_variant[state];
    m_lower.previousState = m_lower.state;
    m_lower.state = state;
    // The variant of the state being left stays as it was, so the fading clip can still be found
    // through previousState. Without animation the first entry is taken and the blend lasts 0 s.
    m_variant[state] = m_animated ? DrawVariant(state) : 0;
    m_lower.blendLeft = m_lower.blendDuration = m_animated ? blendTime : 0.0f;
    m_lower.previousTime = m_lower.time;
    m_lower.animation = GetStateAnimation(state);
    m_lower.time = AnimationStart(m_lower.animation);
    // A state that does not repeat arms the action timer with its clip's length; ChooseLowerState
    // counts it down.
    const PanimStateEntry* entry = GetStateEntry(state);
    if (entry && !entry->m_repeatable)
        m_actionTimer = AnimationLength(m_lower.animation);
    if (!m_animated && m_variant[state] != oldVariant && m_model && !m_stopped)
        m_model->PoseAnimation(m_lower.time, m_lower.animation);
}

// Same rules as SwitchLowerState, but with the fixed kUpperBlend and without arming the action
// timer, which belongs to the lower layer.
void HumanAnimator::SwitchUpperState(int32_t state)
{
    if (!human_animator::IsStateId(state) || state == m_upper.state || (m_upper.pending && state == m_upper.pendingState))
        return;
    if (m_upper.blendLeft > 0.0f)
    {
        m_upper.pendingState = state;
        m_upper.pending = true;
        return;
    }
    m_upper.previousState = m_upper.state;
    m_upper.state = state;
    m_variant[state] = m_animated ? DrawVariant(state) : 0;
    m_upper.blendLeft = m_upper.blendDuration = m_animated ? kUpperBlend : 0.0f;
    m_upper.previousTime = m_upper.time;
    m_upper.animation = GetStateAnimation(state);
    m_upper.time = AnimationStart(m_upper.animation);
}

// An entry with both interval bounds at 0 or above plays inside that interval, swinging or
// wrapping; any other runs on through the model's own clip timing. The entry's speed rate scales
// the step in all these cases.
float HumanAnimator::AdvanceTime(float t, int32_t state, int slot)
{
    if (!m_animated)
        return t;
    const PanimStateEntry* entry = GetStateEntry(state);
    const int32_t animation = GetStateAnimation(state);
    const float rate = entry ? entry->m_animationSpeedRate : 1.0f;
    const float dt = FrameTime * rate;
    if (entry && entry->m_intervalStart >= 0.0f && entry->m_intervalEnd >= 0.0f)
    {
        const float a = entry->m_intervalStart;
        const float b = entry->m_intervalEnd;
        // An empty interval is a still frame (and never a division by zero).
        if (b == a || b <= 0.0f)
            return a;
        if (entry->m_periodicRepeat)
        {
            // The phase gains pi over b - a seconds at rate 1, which is one sweep from end to end.
            // With a = 1 and b = 3, phase 0 gives 2, pi/2 gives 3 and 3pi/2 gives 1, each plus the
            // clip's start. fmod keeps the sign, hence the correction for a negative phase.
            float& phase = m_phase[slot == 1 ? 1 : 0];
            phase = std::fmod(phase + MathPi / (b - a) * dt, human_animator::kTwoPi);
            if (phase < 0.0f)
                phase += human_animator::kTwoPi;
            const float result = (std::sin(phase) + 1.0f) * 0.5f * (b - a) + a + AnimationStart(animation);
            // The swing has turned back, so time now runs in reverse.
            if (result < t)
                ForgetMarker(slot);
            return result;
        }
        float result = t + dt;
        // With b = 2 a time of 5 becomes 3, then 1. A time of 201 is still 73 after the 64 rounds,
        // and the fmod below brings it to 1 in one go.
        for (int i = 0; result > b && i < human_animator::kMaxIntervalWraps; ++i)
        {
            result -= b;
            ForgetMarker(slot);
        }
        if (result > b)
            result = std::fmod(result, b);
        return result;
    }
    if (m_model)
        m_model->AdvanceAnimationTime(dt, animation, t);
    else
        t += dt;
    return t;
}

void HumanAnimator::StepLayer(HumanLayer& layer, JointAnimState& pose, bool upper)
{
    if (layer.blendLeft > 0.0f)
    {
        // Both clips keep running while they blend. The weight is the part of the blend still to
        // go and belongs to the old clip: 0.025 s left of 0.1 s gives 0.25.
        layer.blendLeft = std::max(layer.blendLeft - FrameTime, 0.0f);
        layer.time = AdvanceTime(layer.time, layer.state, 0);
        layer.previousTime = AdvanceTime(layer.previousTime, layer.previousState, 1);
        pose.firstAnimation = layer.animation;
        pose.secondAnimation = GetStateAnimation(layer.previousState);
        pose.firstTime = layer.time;
        pose.secondTime = layer.previousTime;
        pose.weight = layer.blendDuration > 0.0f ? layer.blendLeft / layer.blendDuration : 0.0f;
        if (layer.blendLeft <= 0.0f && layer.pending)
        {
            // Cleared before the switch, which would otherwise turn the request down as one
            // already waiting. blendLeft is 0 by now, so the switch starts at once instead of
            // queueing again; the pose shows it from the next step.
            layer.pending = false;
            if (upper)
                SwitchUpperState(layer.pendingState);
            else
                SwitchLowerState(kLowerBlend, layer.pendingState);
        }
        return;
    }
    // Outside a blend the upper layer follows its clip at plain speed; the entry's rate and
    // interval act on it only while blending.
    if (upper && m_model)
        m_model->AdvanceAnimationTime(FrameTime, layer.animation, layer.time);
    else
        layer.time = AdvanceTime(layer.time, layer.state, 0);
    pose.firstAnimation = layer.animation;
    pose.secondAnimation = -1;
    pose.firstTime = layer.time;
    pose.weight = 0.0f;
}

// The order matters: a switch may arm the action timer, the timer may redraw the variant, and the
// clip and speed are read only after both.
void HumanAnimator::ChooseLowerState()
{
    const float dt = FrameTime;
    int32_t state = m_owner ? ChooseLowerState(m_owner->GetStrafeInput(), m_owner->GetForwardInput(),
                                               m_owner->GetSpeed(), m_turnTarget)
                            : m_lower.state;
    // Closes a fixed share of the remaining angle each step, so the body eases into the turn: a
    // step of 0.02 s covers 16% of it.
    m_turn += (m_turnTarget - m_turn) * human_animator::kTurnRate * dt;
    if ((state == HUMAN_STATE_WALK || state == HUMAN_STATE_WALK_FAST) && m_owner && m_owner->IsAltMovement())
        state = HUMAN_STATE_WALK_ALT;
    if (state != m_lower.state)
        SwitchLowerState(kLowerBlend, state);

    if (m_actionTimer > 0.0f)
    {
        m_actionTimer -= dt;
        if (m_actionTimer <= 0.0f)
        {
            m_actionTimer = 0.0f;
            // Returning before StepLayer leaves the last pose in place, and Update then skips the
            // posing as well. Only a new Load clears m_stopped.
            if (m_lower.state == HUMAN_STATE_DIE)
            {
                m_stopped = true;
                return;
            }
            // Any other action starts over with a freshly drawn entry, which arms the timer again
            // if it does not repeat.
            m_variant[m_lower.state] = DrawVariant(m_lower.state);
            m_lower.time = AnimationStart(GetStateAnimation(m_lower.state));
            ForgetMarker(0);
            ForgetMarker(1);
            const PanimStateEntry* entry = GetStateEntry(m_lower.state);
            if (entry && !entry->m_repeatable)
                m_actionTimer = AnimationLength(GetStateAnimation(m_lower.state));
        }
    }
    // Read again every step, since the variant may have been redrawn just above or by the upper
    // layer entering the same state.
    m_lower.animation = GetStateAnimation(m_lower.state);
    const PanimStateEntry* entry = GetStateEntry(m_lower.state);
    const float targetSpeed = entry ? entry->m_speed : 1.0f;
    m_speedFactor += (targetSpeed - m_speedFactor) * human_animator::kSpeedRate * dt;
    StepLayer(m_lower, m_lowerPose, false);
}

void HumanAnimator::UpdateUpperLayer()
{
    // With no pose of its own the spine follows the lower layer. While the layer blends back to
    // state 0 the pose stays attached, so the upper body does not snap; it is let go on the step
    // after the blend ends.
    if (m_spineJoint)
        m_spineJoint->animState = m_upper.state == 0 && m_upper.blendLeft <= 0.0f ? nullptr : &m_upperPose;
    StepLayer(m_upper, m_upperPose, true);
}

void HumanAnimator::Update()
{
    if (m_model)
        m_model->RequestStreamedLevel(0);
    // A stopped controller keeps its pose but is still drawn where the body is.
    UpdateRenderMatrix();
    if (m_stopped)
        return;
    ChooseLowerState();
    if (m_stopped)
        return;
    UpdateUpperLayer();
    // Repeated because ChooseLowerState has just changed m_turn, which the first matrix did not
    // include.
    UpdateRenderMatrix();
    if (m_animated && m_model)
    {
        m_model->PoseHierarchy(nullptr, &m_lowerPose);
        m_rootOffset = m_model->rootDisplacement;
        m_model->UpdateSkeletonWorld();
    }
    else
        m_rootOffset = Vector3(0.0f, 0.0f, m_speedFactor * FrameTime);
}

// Layers, timers and pose stand still here, so the next Update continues from where they were.
void HumanAnimator::UpdateFirstPerson() { UpdateRenderMatrix(); }

void HumanAnimator::UpdateFirstPersonLate() { UpdateRenderMatrix(); }
