// GameObjectModel's skeleton: one JointInstance per limb of the Model, posing from one animation, a blend
// of two or per-joint layered states, world matrices and the skinning palette, root motion of the root limb
// and the node animation of POD models.
//
// Joints are addressed by list position, the limb tree by the limbs' own indices; a model whose two
// disagree is reported and still posed (a joint is then found by its limb, never by an index that runs past
// the joints or the palette).
#include <cmath>
#include <cstring>

#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"

namespace
{
// The joint whose limb is this one: the joint at the limb's own index when that agrees, else a search.
JointInstance* GomsJointOf(JointInstance* joints, int count, const Limb* limb)
{
    // A null limb gives no joint. UpdateWorldSubtree leans on this: a root limb has no parent, so
    // it gets no parent joint.
    if (!limb || !joints)
        return nullptr;
    if (limb->index >= 0 && limb->index < count && joints[limb->index].limb == limb)
        return &joints[limb->index];
    // Reached when the limb's index does not lead to its own joint. A limb with index 7 held at
    // position 3 of a five-joint list fails the range check above and is found here as joints[3].
    for (int i = 0; i < count; ++i)
        if (joints[i].limb == limb)
            return &joints[i];
    return nullptr;
}

// Gives null for an animation number outside the limb's slots, -1 included. GomsSample turns that
// null into a failed sample, which sends the joint to its bind pose.
const AnimTrack* GomsTrack(const Limb* limb, int animation)
{
    if (!limb || animation < 0 || animation >= LIMB_MAX_CLIP_SLOTS)
        return nullptr;
    return limb->tracks[animation];
}

// Samples a track; false for a missing track or an invalid sample.
bool GomsSample(const AnimTrack* track, float time, AnimSample& out)
{
    if (!track)
        return false;
    track->Sample(time, out);
    // A time of -1 in the sample marks it as holding no pose, so callers must not use its
    // position, scale or rotation after a false return.
    return out.time != -1.0f;
}

// The sample with the joint's overrides applied.
void GomsApplyOverrides(const JointInstance& joint, Vector3& position, Vector3& scale, Quaternion& rotation)
{
    // Each override changes the sample in its own way: the position is added, the scale multiplied
    // axis by axis, and the rotation multiplied on the right. A sampled scale of 2 with an
    // override of 1.5 gives 3.
    if (joint.positionOverride)
        position = position + *joint.positionOverride;
    if (joint.scaleOverride)
        scale = Vector3{scale.x * joint.scaleOverride->x, scale.y * joint.scaleOverride->y,
                        scale.z * joint.scaleOverride->z};
    if (joint.rotationOverride)
        rotation = Quaternion::Multiply(rotation, *joint.rotationOverride);
}

// The track must be non-null and hold at least one key; the pose methods test keyCount before they
// call this.
Vector3 GomsFirstKey(const AnimTrack* track)
{
    return track->keys[0].position;
}

// A listed child must name the limb being processed as its parent; otherwise the disagreement is reported
// (the assertion once per run when ignored) and the child is processed all the same.
void GomsCheckLink(const Limb* parentLimb, const Limb* child)
{
    if (child->parent == parentLimb)
        return;
    OutputDebugText("\nInconsistent limb connection!\n");
    static bool s_linkAssertOnce = false;
    if (!s_linkAssertOnce)
        if (ReportAssert("ASSERT FAILED", "Expression: 0 == 1", "src/SDK/GameObjects/GameObjectModel", __LINE__,
                         &s_linkAssertOnce))
            DebugBreakHere();
}

// Calls visit with the joint of each child limb listed under the limb, after the link check.
template <typename Visit> void GomsForEachChildJoint(JointInstance* joints, int count, const Limb* limb, Visit visit)
{
    // Both bounds are needed: a childCount larger than the array must not carry the loop past
    // LIMB_MAX_CHILDREN.
    for (int c = 0; c < limb->childCount && c < LIMB_MAX_CHILDREN; ++c)
    {
        const Limb* child = limb->children[c];
        if (!child)
            continue;
        GomsCheckLink(limb, child);
        // A child limb without a joint is passed over together with everything below it, since the
        // visitors recurse through the joint.
        if (JointInstance* childJoint = GomsJointOf(joints, count, child))
            visit(*childJoint);
    }
}
} // namespace

// Pointers into the joint array die here, including those handed out by GetJoint and the Find
// methods. The parts hold such pointers too, so they are cleared in the same step.
void GameObjectModel::FreeJoints()
{
    delete[] joints;
    joints = nullptr;
    delete[] palette;
    palette = nullptr;
    jointCount = 0;
    for (ModelPart* part : parts)
        part->joint = nullptr;
}

// Can be called again for a changed model, because the old joints go first. With no model or no
// limbs it leaves jointCount at 0, and the loops over joints then do nothing.
void GameObjectModel::BuildJoints()
{
    FreeJoints();
    if (!model || model->limbs.Length() == 0)
        return;
    jointCount = model->limbs.Length();
    joints = new JointInstance[jointCount];
    for (int i = 0; i < jointCount; ++i)
    {
        joints[i].limb = model->limbs[i];
        if (model->limbs[i]->index != i)
            OutputDebugText("\nINCONSISTENCY, WE NEED THIS TO WORK FASTER!");
    }
    // A mesh follows the limb that names it (later limbs win).
    for (int i = 0; i < jointCount; ++i)
        for (ModelPart* part : parts)
            if (part->currentMesh && joints[i].limb->meshIndex >= 0 &&
                uint32_t(joints[i].limb->meshIndex) == part->currentMesh->meshIndex)
                part->joint = &joints[i];
    // The parentheses value-initialise the entries. This matters for an entry whose number no limb
    // carries as its index, because WritePalette does not reach it.
    palette = new Matrix3x4[jointCount]();
}

JointInstance* GameObjectModel::GetJoint(int index)
{
    return index >= 0 && index < jointCount ? &joints[index] : nullptr;
}

// An index out of range keeps the earlier choice. The joints must be built first, since a
// jointCount of 0 refuses every index.
void GameObjectModel::SetRootMotionJoint(int index)
{
    if (index >= 0 && index < jointCount)
        rootMotionJoint = index;
}

// Sets only joint.local, from one track; the world matrix and palette follow when
// UpdateSkeletonWorld or UpdateJointWorld runs. For the root motion joint it also splits the
// travel and heading off the pose and leaves them in the root fields.
void GameObjectModel::PoseJointSingle(JointInstance& joint, float time, int animation)
{
    const Limb* limb = joint.limb;
    const AnimTrack* track = GomsTrack(limb, animation);
    AnimSample s;
    if (!GomsSample(track, time, s))
    {
        // Without a usable sample the joint falls back to its bind pose, still with its overrides.
        // The root motion fields are not touched on this path.
        joint.local =
            ApplyLimbRestOverrides(limb->bindLocal, joint.positionOverride, joint.scaleOverride, joint.rotationOverride);
        return;
    }
    Vector3 position = s.position, scale = s.scale;
    Quaternion rotation = s.rotation;
    GomsApplyOverrides(joint, position, scale, rotation);
    // The key count is tested because the root motion code reads the first key and, after a loop,
    // the last one.
    if (rootMotionOn && limb->index == rootMotionJoint && track->keyCount > 0)
    {
        RootMotionSample(0, position, rotation, track, time);
        blendedDelta = rootMotion[0].stepDelta;
        rootDisplacement = rootMotion[0].displacement;
        rootTurn = rootMotion[0].stepTurn;
        // The root stays at its start; the movement and the turn go to the owner.
        position = GomsFirstKey(track);
        // Only the heading is taken out, by a counter-turn multiplied on the left; the rest of the
        // rotation stays in the pose. If the root has turned 30 degrees since the first key, -30
        // degrees is applied here and the owner receives the turn through rootTurn.
        rotation = Quaternion::Multiply(Quaternion::FromAngleY(-rootMotion[0].turn), rotation);
    }
    joint.local = ComposeLimbLocal(position, rotation, scale);
}

// Three outcomes: with no valid sample the joint takes its bind pose, with one it is posed from
// that animation alone, and with two it is blended by weight. Like PoseJointSingle it writes the
// local matrix and, for the root motion joint, the root fields.
void GameObjectModel::PoseJointBlend(JointInstance& joint, float time1, int animation1, int animation2, float time2,
                                     float weight)
{
    const Limb* limb = joint.limb;
    const AnimTrack* track1 = GomsTrack(limb, animation1);
    const AnimTrack* track2 = GomsTrack(limb, animation2);
    AnimSample a, b;
    const bool valid1 = GomsSample(track1, time1, a);
    const bool valid2 = GomsSample(track2, time2, b);
    const bool isRoot = rootMotionOn && limb->index == rootMotionJoint;
    if (!valid1 && !valid2)
    {
        joint.local =
            ApplyLimbRestOverrides(limb->bindLocal, joint.positionOverride, joint.scaleOverride, joint.rotationOverride);
        return;
    }
    // With just one valid sample the weight is ignored, so the joint takes that animation in full
    // and is not pulled towards the bind pose.
    if (valid1 != valid2)
    {
        const AnimSample& s = valid1 ? a : b;
        const AnimTrack* track = valid1 ? track1 : track2;
        // Channel 0 belongs to the first animation and channel 1 to the second. Mixing them up
        // would measure a step between positions from two different tracks.
        const int channel = valid1 ? 0 : 1;
        Vector3 position = s.position, scale = s.scale;
        Quaternion rotation = s.rotation;
        GomsApplyOverrides(joint, position, scale, rotation);
        if (isRoot && track->keyCount > 0)
        {
            RootMotionSample(channel, position, rotation, track, valid1 ? time1 : time2);
            if (channel == 1)
                blendedDelta = rootMotion[1].stepDelta;
            rootDisplacement = rootMotion[channel].displacement;
            rootTurn = rootMotion[channel].stepTurn;
            position = GomsFirstKey(track);
            rotation = Quaternion::Multiply(Quaternion::FromAngleY(-rootMotion[channel].turn), rotation);
        }
        joint.local = ComposeLimbLocal(position, rotation, scale);
        return;
    }
    Quaternion rotation = Quaternion::Slerp(a.rotation, b.rotation, weight);
    Vector3 position = a.position, scale = a.scale;
    // A weight at or beyond either end takes that end's sample unchanged: 1.2 gives b exactly. In
    // between it is linear, so x values of 0 and 4 at weight 0.25 give 1.
    if (weight >= 1.0f)
        position = b.position, scale = b.scale;
    else if (weight > 0.0f)
        position = Vector3::Lerp(a.position, b.position, weight), scale = Vector3::Lerp(a.scale, b.scale, weight);
    GomsApplyOverrides(joint, position, scale, rotation);
    if (isRoot && track1->keyCount > 0 && track2->keyCount > 0)
    {
        // Each channel gets the raw sample of its own track, because position and rotation already
        // hold the blend and would spoil the per-animation history.
        RootMotionSample(0, a.position, a.rotation, track1, time1);
        RootMotionSample(1, b.position, b.rotation, track2, time2);
        blendedDelta = Vector3::Lerp(rootMotion[0].stepDelta, rootMotion[1].stepDelta, weight);
        // The resting place of the root is blended like the pose itself. First keys at x = 0 and x
        // = 2 with weight 0.5 put it at 1, and only the movement beyond 1 counts as displacement.
        const Vector3 start = Vector3::Lerp(GomsFirstKey(track1), GomsFirstKey(track2), weight);
        rootDisplacement = position - start;
        position = start;
        // The turns below are blended by plain arithmetic, which would run past either animation
        // for a weight outside 0 to 1, hence the clamp.
        const float w = weight < 0.0f ? 0.0f : weight > 1.0f ? 1.0f : weight;
        rootTurn = rootMotion[0].stepTurn + (rootMotion[1].stepTurn - rootMotion[0].stepTurn) * w;
        const float turn = rootMotion[0].turn + (rootMotion[1].turn - rootMotion[0].turn) * w;
        rotation = Quaternion::Multiply(Quaternion::FromAngleY(-turn), rotation);
    }
    joint.local = ComposeLimbLocal(position, rotation, scale);
}

// Local matrices do not depend on the parent, so the joints can be posed in list order. Per-joint
// animation states are ignored here; PoseHierarchy is the way to use them.
void GameObjectModel::PoseAnimation(float time, int animation)
{
    for (int i = 0; i < jointCount; ++i)
        PoseJointSingle(joints[i], time, animation);
}

void GameObjectModel::PoseBlend(float time1, int animation1, int animation2, float time2, float weight)
{
    for (int i = 0; i < jointCount; ++i)
        PoseJointBlend(joints[i], time1, animation1, animation2, time2, weight);
}

// Poses a joint and its descendants from layered states. A joint's own state replaces the
// inherited one and is passed on, so a state on one spine joint drives everything below it until a
// descendant brings its own.
void GameObjectModel::PoseSubtree(JointInstance& joint, JointAnimState* inherited, int depth)
{
    // A limb tree that loops back on itself is cut at the limb count.
    if (depth > jointCount)
        return;
    JointAnimState* state = joint.animState ? joint.animState : inherited;
    // With neither an own nor an inherited state the walk ends. The whole branch keeps its local
    // matrices, even where a deeper joint has a state of its own.
    if (!state)
        return;
    // A second animation of -1 means the state plays a single animation, so its second time and
    // weight are not read.
    if (state->secondAnimation == -1)
        PoseJointSingle(joint, state->firstTime, state->firstAnimation);
    else
        PoseJointBlend(joint, state->firstTime, state->firstAnimation, state->secondAnimation, state->secondTime,
                       state->weight);
    GomsForEachChildJoint(joints, jointCount, joint.limb,
                          [&](JointInstance& child) { PoseSubtree(child, state, depth + 1); });
}

// Poses the branch under the given joint, or each tree of the skeleton when joint is null. The
// default state covers joints with no state on themselves or above them; if it is null as well,
// those joints are left as they are.
void GameObjectModel::PoseHierarchy(JointInstance* joint, JointAnimState* defaultState)
{
    if (!joints)
        return;
    if (joint)
    {
        PoseSubtree(*joint, defaultState, 0);
        return;
    }
    for (int i = 0; i < jointCount; ++i)
        if (!joints[i].limb->parent)
            PoseSubtree(joints[i], defaultState, 0);
}

// The inverse bind matrix takes a vertex from the bind pose into the joint's space, and the world
// matrix carries it to the current pose. The entry is chosen by limb index, not by the joint's
// list position.
void GameObjectModel::WritePalette(const JointInstance& joint)
{
    const int index = joint.limb->index;
    // Only limb indices inside the joint list address the palette.
    if (index >= 0 && index < jointCount)
        MultiplyToMatrix3x4(joint.world, joint.limb->inverseBind, palette[index]);
}

// Works from parent to child, because each world matrix is built on the parent's finished one. The
// depth limit ends a looping tree as in PoseSubtree: with 20 joints the deepest sound depth is 19.
void GameObjectModel::UpdateWorldSubtree(JointInstance& joint, int depth)
{
    if (depth > jointCount)
        return;
    const Limb* limb = joint.limb;
    // The parent is looked up rather than passed down, so the walk can also start in the middle of
    // the tree. A joint without a parent joint uses its local matrix as its world matrix.
    const JointInstance* parentJoint = GomsJointOf(joints, jointCount, limb->parent);
    joint.world = parentJoint ? Matrix::Multiply(parentJoint->world, joint.local) : joint.local;
    WritePalette(joint);
    GomsForEachChildJoint(joints, jointCount, limb, [&](JointInstance& child) { UpdateWorldSubtree(child, depth + 1); });
}

// Run it after the local matrices are set by posing, CopyPoseFrom or ApplyNamedPose, none of which
// touches the world matrices or the palette.
void GameObjectModel::UpdateSkeletonWorld()
{
    for (int i = 0; i < jointCount; ++i)
        if (!joints[i].limb->parent)
            UpdateWorldSubtree(joints[i], 0);
}

// Refreshes one branch, for instance after a change to a single local matrix. It builds on the
// parent's world matrix as it stands, so the joints above must already be up to date. The number
// is used as a list position.
void GameObjectModel::UpdateJointWorld(int limbIndex)
{
    if (limbIndex < 0 || limbIndex >= jointCount)
        return;
    UpdateWorldSubtree(joints[limbIndex], 0);
}

namespace gom_skeleton
{
// The turn about the up axis that takes the first key's rotation to the given one: the heading of the
// forward axis (+z) under the difference.
float TurnFromFirstKey(const Quaternion& rotation, const Quaternion& first)
{
    // Multiplying by the conjugate of the first key's rotation leaves only the change since that
    // key. A clip that starts out facing sideways therefore begins with a turn of 0.
    const Vector3 v = Quaternion::RotateVector(Quaternion::Multiply(rotation, first.Conjugate()), Vector3{0, 0, 1});
    if (v.x == 0.0f && v.z == 0.0f)
        return 0.0f; // facing straight up or down: no heading to take
    // The angle is measured from +z towards +x: a forward axis turned to (1, 0, 0) gives a quarter
    // turn, about 1.57.
    return std::atan2(v.x, v.z);
}

// Brings an angle into -pi to pi, so a step across the seam stays small. From 3.1 to -3.1 the raw
// difference is -6.2, which becomes about 0.083. An infinite or NaN angle gives 0.
float WrapTurn(float a)
{
    a = std::remainder(a, 2.0f * MathPi);
    return std::isfinite(a) ? a : 0.0f;
}
} // namespace gom_skeleton

// Updates one channel from the current sample: displacement and turn are measured from the first
// key, stepDelta and stepTurn from the previous call. A second call with the same time and pose
// therefore yields a zero step.
void GameObjectModel::RootMotionSample(int channel, const Vector3& position, const Quaternion& rotation,
                                       const AnimTrack* track, float time)
{
    if (channel < 0 || channel > 1 || !track || track->keyCount < 1)
        return;
    RootMotionChannel& c = rootMotion[channel];
    const Vector3 first = track->keys[0].position;
    const Quaternion& firstRotation = track->keys[0].rotation;
    c.displacement = position - first;
    c.turn = gom_skeleton::TurnFromFirstKey(rotation, firstRotation);
    // A negative previousTime means the channel has no earlier sample. The step is zero then, so
    // the owner does not jump when an animation starts.
    if (c.previousTime < 0.0f)
    {
        c.stepDelta = Vector3{0.0f, 0.0f, 0.0f};
        c.stepTurn = 0.0f;
    }
    else if (time >= c.previousTime)
    {
        c.stepDelta = position - c.previousPosition;
        c.stepTurn = gom_skeleton::WrapTurn(c.turn - c.previousTurn);
    }
    else // the animation looped: the rest of the way to the last key, then the way from the first
    {
        const AnimKey& last = track->keys[track->keyCount - 1];
        // On a track running from x = 0 to 10, a previous x of 9 and a new x of 1 give (10 - 9) +
        // (1 - 0) = 2, where a plain difference would give -8.
        c.stepDelta = (last.position - c.previousPosition) + (position - first);
        c.stepTurn = gom_skeleton::WrapTurn(gom_skeleton::TurnFromFirstKey(last.rotation, firstRotation) -
                                            c.previousTurn) +
                     c.turn;
    }
    // The history is stored last, since the branches above still need the previous values.
    c.previousTime = time;
    c.previousPosition = position;
    c.previousTurn = c.turn;
}

// Moves the current animation's history to channel 1, where it can go on as the second side of a
// blend, and restarts channel 0. The copy must come first, or channel 1 would lose its history as
// well.
void GameObjectModel::RollRootMotion()
{
    rootMotion[1] = rootMotion[0];
    rootMotion[0].previousTime = -1.0f;
}

// Needs the exact name, and the first match wins. When it returns false, rootMotionJoint keeps its
// earlier value.
bool GameObjectModel::FindRootMotionJoint()
{
    for (int i = 0; i < jointCount; ++i)
        if (joints[i].limb->name && std::strcmp(joints[i].limb->name, "Bip001") == 0)
        {
            rootMotionJoint = i;
            return true;
        }
    return false;
}

JointInstance* GameObjectModel::FindSpineJoint()
{
    for (int i = 0; i < jointCount; ++i)
        if (const char* name = joints[i].limb->name)
            if (const char* at = std::strstr(name, "Spine2"))
                if (at[6] == '\0')
                    return &joints[i];
    return nullptr;
}

// Accepts the text anywhere in the name and returns the first match in list order.
JointInstance* GameObjectModel::FindRightHandJoint()
{
    for (int i = 0; i < jointCount; ++i)
        if (joints[i].limb->name && std::strstr(joints[i].limb->name, "R Hand"))
            return &joints[i];
    return nullptr;
}

JointInstance* GameObjectModel::FindJointByName(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < jointCount; ++i)
        if (joints[i].limb->name && std::strcmp(joints[i].limb->name, name) == 0)
            return &joints[i];
    return nullptr;
}

// The pointers in the result lead into the joint array and are valid until the joints are next
// freed or rebuilt.
Array<JointInstance*> GameObjectModel::CollectJointsByPattern(const char* pattern)
{
    Array<JointInstance*> found;
    for (int i = 0; i < jointCount; ++i)
        if (MatchWildcard(joints[i].limb->name, pattern))
            found.Add(&joints[i]);
    return found;
}

float GameObjectModel::GetAnimationStart(int animation) const
{
    if (!model || animation < 0 || animation >= model->clips.Length())
        return 0.0f;
    return model->clips[animation]->start;
}

// The clip stores a start and a length, so the end is their sum. An unknown animation has start
// and end 0, which also makes its length 0.
float GameObjectModel::GetAnimationEnd(int animation) const
{
    if (!model || animation < 0 || animation >= model->clips.Length())
        return 0.0f;
    return model->clips[animation]->start + model->clips[animation]->length;
}

float GameObjectModel::GetAnimationLength(int animation) const
{
    return GetAnimationEnd(animation) - GetAnimationStart(animation);
}

// Returns true on the step that wraps. With a clip from 2 to 5, a time of 4.8 and dt 0.4 reach
// 5.2, which becomes 2.2; the overshoot is kept so that the loop does not lose time. A time
// exactly at the end does not wrap yet.
bool GameObjectModel::AdvanceAnimationTime(float dt, int animation, float& time)
{
    const float start = GetAnimationStart(animation);
    const float end = GetAnimationEnd(animation);
    // A time before the clip is moved to its start before dt is added.
    if (start > time)
        time = start;
    time += dt;
    if (time > end)
    {
        time = time - end + start;
        return true;
    }
    return false;
}

void GameObjectModel::AdvanceNodeAnimation(float dt)
{
    if (!model || nodeAnimIndex < 0 || nodeAnimIndex >= model->animations.Length())
        return;
    const float duration = model->animations[nodeAnimIndex]->duration;
    nodeAnimTime += nodeAnimSpeed * dt;
    if (nodeAnimTime >= duration)
    {
        // Looping keeps the overshoot: with duration 1, a time of 1.1 goes on at 0.1. A duration
        // of 0 has nothing to loop over and stops the animation.
        if (nodeAnimLoop && duration > 0.0f)
            nodeAnimTime -= duration;
        else
            nodeAnimPlaying = false;
    }
    // The frame is worked out after the time has been wrapped or playback stopped, so the step
    // that ends the animation still sets a frame.
    nodeAnimFrame = model->GetAnimationFrame(nodeAnimTime, nodeAnimIndex, nodeAnimLoop);
    model->SetPodFrame(nodeAnimFrame);
}

void GameObjectModel::UpdateNodeAnimation(float dt)
{
    if (!nodeAnimPlaying || !HasNodeAnimation())
        return;
    // Must run before the loop: it sets the model's frame, and the mesh matrices copied into the
    // parts are read after that.
    AdvanceNodeAnimation(dt);
    for (ModelPart* part : parts)
        if (part->nodeAnimated && part->currentMesh)
        {
            part->currentMesh->GetModelMatrix(part->world);
            part->currentMesh->GetLocalMatrix(part->rest);
        }
}

// Restarts from time 0 with the index, speed and loop setting as they are.
void GameObjectModel::PlayNodeAnimation()
{
    nodeAnimPlaying = true;
    nodeAnimTime = 0.0f;
}

// The time and the part matrices stay put, so the model holds its last pose; PlayNodeAnimation
// begins again from 0.
void GameObjectModel::StopNodeAnimation()
{
    nodeAnimPlaying = false;
}

// The index is stored unchecked; AdvanceNodeAnimation does nothing while it is out of range.
void GameObjectModel::SetNodeAnimationIndex(int index)
{
    nodeAnimIndex = index;
}

void GameObjectModel::SetNodeAnimationSpeed(float speed)
{
    nodeAnimSpeed = speed;
}

void GameObjectModel::SetNodeAnimationLoop(bool on)
{
    nodeAnimLoop = on;
}

// Pairs joints by list position, not by name, up to the shorter of the two lists. Only local
// matrices are copied.
void GameObjectModel::CopyPoseFrom(const GameObjectModel& other)
{
    const int count = jointCount < other.jointCount ? jointCount : other.jointCount;
    for (int i = 0; i < count; ++i)
    {
        // An id of -1 ends the whole copy here, whereas ApplyNamedPose merely skips such a limb.
        if (joints[i].limb->id == -1)
            break;
        joints[i].local = other.joints[i].local;
    }
}

void GameObjectModel::ApplyNamedPose(const NamedJointPose* poses, int count)
{
    if (!poses)
        return;
    for (int i = 0; i < jointCount; ++i)
    {
        const Limb* limb = joints[i].limb;
        if (limb->id == -1 || !limb->name)
            continue;
        // The search goes on after a match, so the last of several poses with the same name wins.
        // Joints that no pose names keep their local matrix.
        for (int p = 0; p < count; ++p)
            if (poses[p].name && std::strcmp(poses[p].name, limb->name) == 0)
                joints[i].local = poses[p].local;
    }
}
