// The skeleton of a game-object model on the generated sample animal (limbs Bip001 -> Spine2 -> R Hand and
// two legs; clips stand, walk and run, the hip moving one unit along -z per walk loop): root motion, blends,
// overrides, layered states, the limb-tree checks, animation times and the node animation of the sample
// door; and the palette against the model's own on the sample column.
#include "GameObjects/GameObjectModelFixture.h"

#include <string>
#include <vector>

#include "SDK/utils/Debug.h"

namespace
{
constexpr int kStand = 0, kWalk = 1, kRun = 2;

int g_asserts = 0;
int CountAssert(const char*, const char*)
{
    ++g_asserts;
    return ASSERT_ANSWER_CONTINUE;
}
} // namespace

class GameObjectSkeletonTest : public GameObjectModelTest
{
  protected:
    void SetUp() override
    {
        GameObjectModelTest::SetUp();
        if (IsSkipped())
            return;
        animal = Sample("data/models/anims/sample_animal.glm");
        ASSERT_NE(animal, nullptr);
        ASSERT_EQ(animal->limbs.Length(), 5);
        ASSERT_EQ(animal->clips.Length(), 3);
    }
    // A model over the animal with root motion on the hip.
    void Prepare(GameObjectModel& g)
    {
        g.Load(animal);
        ASSERT_TRUE(g.FindRootMotionJoint());
        g.rootMotionOn = true;
    }
    Model* animal = nullptr;
};

TEST_F(GameObjectSkeletonTest, WalkPinsTheRootAndReportsTheDistanceWalked)
{
    GameObjectModel g;
    Prepare(g);
    EXPECT_EQ(g.rootMotionJoint, 0);
    const Vector3 start{0, 1, 0};
    struct Step
    {
        float time;
        int animation;
        bool roll; // RollRootMotion before this pose
        Vector3 delta;
        Vector3 displacement;
    };
    const Step steps[] = {
        {0.0f, kWalk, false, {0, 0, 0}, {0, 0, 0}},         // first sample: no delta yet
        {0.25f, kWalk, false, {0, 0, -0.25f}, {0, 0, -0.25f}},
        {0.75f, kWalk, false, {0, 0, -0.5f}, {0, 0, -0.75f}},
        {0.25f, kWalk, false, {0, 0, -0.5f}, {0, 0, -0.25f}}, // wrapped: (last - previous) + (now - first)
        {0.1f, kRun, true, {0, 0, 0}, {0, 0, -0.2f}},         // a new animation starts without a jump
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.time);
        if (s.roll)
            g.RollRootMotion();
        g.PoseAnimation(s.time, s.animation);
        g.UpdateSkeletonWorld();
        GomExpectNear(g.blendedDelta, s.delta);
        GomExpectNear(g.rootDisplacement, s.displacement);
        GomExpectNear(g.GetJoint(0)->local.GetTranslation(), start);
    }
    // The outgoing walk went on as channel 1.
    EXPECT_EQ(g.rootMotion[1].previousTime, 0.25f);
}

TEST_F(GameObjectSkeletonTest, AClipThatTurnsTheRootHandsTheTurnToTheOwner)
{
    GameObjectModel g;
    Prepare(g);
    AnimTrack* track = g.GetJoint(0)->limb->tracks[kWalk];
    ASSERT_NE(track, nullptr);
    ASSERT_GE(track->keyCount, 2);
    // The walk turns the hip 0.4 radians a second about the up axis (the shared sample is put back after).
    const float rate = 0.4f;
    std::vector<Quaternion> saved;
    for (int i = 0; i < track->keyCount; ++i)
    {
        saved.push_back(track->keys[i].rotation);
        track->keys[i].rotation = Quaternion::FromAngleY(rate * track->keys[i].time);
    }
    const float lastTime = track->keys[track->keyCount - 1].time;
    const struct
    {
        float time;
        float stepTurn;
    } steps[] = {{0.0f, 0.0f}, {0.25f, 0.1f}, {0.75f, 0.2f}, {0.25f, rate * (lastTime - 0.75f) + 0.1f}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.time);
        g.PoseAnimation(s.time, kWalk);
        g.UpdateSkeletonWorld();
        EXPECT_NEAR(g.rootTurn, s.stepTurn, 1e-4f);
        // The turn left the pose: the root keeps the first key's heading.
        const Vector3 forward = g.GetJoint(0)->local.TransformDirection(Vector3{0, 0, 1});
        EXPECT_NEAR(forward.x, 0.0f, 1e-4f);
    }
    for (int i = 0; i < track->keyCount; ++i)
        track->keys[i].rotation = saved[static_cast<size_t>(i)];
}

TEST_F(GameObjectSkeletonTest, BlendAtItsEndsEqualsTheSingleAnimation)
{
    for (const float weight : {0.0f, 1.0f})
    {
        SCOPED_TRACE(weight);
        GameObjectModel blended, single;
        Prepare(blended);
        Prepare(single);
        const int pick = weight == 0.0f ? kWalk : kRun;
        for (const float t : {0.1f, 0.3f})
        {
            const float walkTime = t, runTime = t * 0.5f;
            blended.PoseBlend(walkTime, kWalk, kRun, runTime, weight);
            single.PoseAnimation(pick == kWalk ? walkTime : runTime, pick);
        }
        for (int j = 0; j < single.jointCount; ++j)
            GomExpectNear(blended.GetJoint(j)->local, single.GetJoint(j)->local);
        GomExpectNear(blended.blendedDelta, single.blendedDelta);
        GomExpectNear(blended.rootDisplacement, single.rootDisplacement);
        EXPECT_NE(single.blendedDelta.z, 0.0f);
    }
}

TEST_F(GameObjectSkeletonTest, OverridesBendTracklessLimbsAlongTheirRestAxes)
{
    GameObjectModel g;
    g.Load(animal);
    JointInstance* hand = g.FindRightHandJoint();
    ASSERT_NE(hand, nullptr);
    const Matrix rest = hand->limb->bindLocal;
    Vector3 raise{0, 1, 0};
    hand->positionOverride = &raise;
    g.PoseAnimation(0.5f, kWalk);
    // The hand's rest turns a quarter about z, so its own up is the model's -x.
    GomExpectNear(hand->local.GetTranslation(), rest.GetTranslation() + Vector3{-1, 0, 0});
    GomExpectNear(hand->local.GetColumn3(0), rest.GetColumn3(0));
    hand->positionOverride = nullptr;
    g.PoseAnimation(0.5f, kWalk);
    GomExpectNear(hand->local, rest);
}

TEST_F(GameObjectSkeletonTest, LayeredStatesPoseOnlyTheSubtreesThatHaveOne)
{
    GameObjectModel g;
    g.Load(animal);
    JointInstance* spine = g.FindSpineJoint();
    ASSERT_NE(spine, nullptr);
    EXPECT_STREQ(spine->limb->name, "Bip001 Spine2");
    EXPECT_EQ(g.CollectJointsByPattern("Bip001 *Leg").Length(), 2);
    EXPECT_EQ(g.FindJointByName("Bip001 L Leg"), g.GetJoint(3));

    const Matrix marker = Matrix::MakeScale(7, 7, 7);
    for (int j = 0; j < g.jointCount; ++j)
        g.GetJoint(j)->local = marker;
    JointAnimState sway{kWalk, -1, 0.5f, 0.0f, 0.0f};
    spine->animState = &sway;
    // Without a state at the roots nothing is posed, not even below them.
    g.PoseHierarchy(nullptr, nullptr);
    for (int j = 0; j < g.jointCount; ++j)
        EXPECT_EQ(g.GetJoint(j)->local, marker) << j;
    // From the spine down its own state reaches the hand; the hip and legs stay.
    g.PoseHierarchy(spine, nullptr);
    EXPECT_EQ(g.GetJoint(0)->local, marker);
    EXPECT_EQ(g.GetJoint(3)->local, marker);
    EXPECT_NE(spine->local, marker);
    EXPECT_EQ(g.FindRightHandJoint()->local, g.FindRightHandJoint()->limb->bindLocal);

    // With a default blended state everything is posed; the spine keeps its own.
    JointAnimState run{kStand, kRun, 0.0f, 0.25f, 1.0f};
    g.PoseHierarchy(nullptr, &run);
    GameObjectModel reference;
    reference.Load(animal);
    reference.PoseAnimation(0.25f, kRun);
    GomExpectNear(g.GetJoint(3)->local, reference.GetJoint(3)->local);
    reference.PoseAnimation(0.5f, kWalk);
    GomExpectNear(spine->local, reference.GetJoint(1)->local);
}

TEST_F(GameObjectSkeletonTest, InconsistentLimbsAreReportedAndStillPosed)
{
    // The hand is listed under the spine but names the hip as its parent, and its own index is off the list.
    Limb* hand = animal->limbs[2];
    hand->parent = animal->limbs[0];
    hand->index = 9;
    SetAssertAnswerOverride(CountAssert);
    g_asserts = 0;
    testing::internal::CaptureStderr();
    GameObjectModel g;
    g.Load(animal);
    Vector3 raise{0, 1, 0};
    g.GetJoint(2)->positionOverride = &raise;
    JointAnimState walk{kWalk, -1, 0.5f, 0.0f, 0.0f};
    g.PoseHierarchy(nullptr, &walk);
    const std::string log = testing::internal::GetCapturedStderr();
    SetAssertAnswerOverride(nullptr);
    EXPECT_NE(log.find("INCONSISTENCY, WE NEED THIS TO WORK FASTER!\n"), std::string::npos);
    EXPECT_NE(log.find("Inconsistent limb connection!\n"), std::string::npos);
    EXPECT_EQ(g_asserts, 1);
    EXPECT_NE(g.GetJoint(2)->local, hand->bindLocal);
    // The world update reaches the hand through its own parent and leaves the palette alone past its end.
    g.UpdateSkeletonWorld();
    GomExpectNear(g.GetJoint(2)->world, Matrix::Multiply(g.GetJoint(0)->world, g.GetJoint(2)->local));
    // The hand names a palette entry past the joints: it is not written, and its list slot stays untouched.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(g.palette[2].m[k], 0.0f);
}

TEST_F(GameObjectSkeletonTest, TimesAndIndicesStayInRange)
{
    GameObjectModel g;
    g.Load(animal);
    struct Case
    {
        float time, dt;
        int animation;
        float expected;
        bool wrapped;
    };
    const Case cases[] = {
        {-0.5f, 0.1f, kWalk, 0.1f, false}, // clamped to the start first
        {0.75f, 0.5f, kWalk, 0.25f, true},
        {0.25f, 0.5f, kRun, 0.25f, true},
        {0.2f, 0.1f, 7, 0.3f, true}, // no such animation: start and end are 0
    };
    for (const Case& c : cases)
    {
        float time = c.time;
        EXPECT_EQ(g.AdvanceAnimationTime(c.dt, c.animation, time), c.wrapped) << c.time;
        EXPECT_NEAR(time, c.expected, 1e-6f) << c.time;
    }
    EXPECT_EQ(g.GetAnimationLength(kRun), 0.5f);
    EXPECT_EQ(g.GetAnimationEnd(-1), 0.0f);
    for (const int index : {-1, 5, 1 << 20})
    {
        EXPECT_EQ(g.GetJoint(index), nullptr);
        g.SetRootMotionJoint(index);
        EXPECT_EQ(g.rootMotionJoint, 0);
        g.UpdateJointWorld(index);
    }
    g.SetRootMotionJoint(4);
    EXPECT_EQ(g.rootMotionJoint, 4);
}

TEST_F(GameObjectSkeletonTest, PosesCopyAndApplyByName)
{
    GameObjectModel a, b;
    a.Load(animal);
    b.Load(animal);
    a.PoseAnimation(0.3f, kWalk);
    b.CopyPoseFrom(a);
    for (int j = 0; j < a.jointCount; ++j)
        EXPECT_EQ(b.GetJoint(j)->local, a.GetJoint(j)->local);
    const Matrix lifted = Matrix::MakeScaleTranslation(Vector3{1, 1, 1}, Vector3{0, 3, 0});
    const NamedJointPose pose[] = {{"Bip001 R Leg", lifted}, {"no such limb", Matrix::Identity}};
    b.ApplyNamedPose(pose, 2);
    EXPECT_EQ(b.GetJoint(4)->local, lifted);
    EXPECT_EQ(b.GetJoint(3)->local, a.GetJoint(3)->local);
}

TEST_F(GameObjectModelTest, PaletteMatchesTheModelsOwnForTheSamePose)
{
    Model* column = Sample("data/models/anims/sample_column.glm");
    ASSERT_NE(column, nullptr);
    GameObjectModel g;
    g.Load(column);
    ASSERT_EQ(g.jointCount, column->limbs.Length());
    ASSERT_NE(g.GetRootPart(), nullptr);
    EXPECT_NE(g.GetRootPart()->skinBinding, nullptr);
    EXPECT_EQ(g.GetRootPart()->joint, g.GetJoint(0));
    for (const float t : {0.0f, 0.4f, 1.0f})
    {
        SCOPED_TRACE(t);
        g.PoseAnimation(t, 0);
        g.UpdateSkeletonWorld();
        column->PoseLimbs(t, 0);
        column->UpdateBonePalette();
        for (int i = 0; i < g.jointCount; ++i)
            for (int k = 0; k < 12; ++k)
                EXPECT_NEAR(g.palette[i].m[k], column->bonePalette[i].m[k], 1e-5f) << i << "," << k;
    }
}

TEST_F(GameObjectModelTest, UnloopedNodeAnimationStopsOnItsLastFrame)
{
    Model* door = Sample("data/models/objects/sample_door.POD");
    ASSERT_NE(door, nullptr);
    for (const bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        GameObjectModel g;
        g.Load(door);
        ASSERT_TRUE(g.HasNodeAnimation());
        ModelPart* leaf = GomPartNamed(g, "door");
        ASSERT_NE(leaf, nullptr);
        EXPECT_TRUE(leaf->nodeAnimated);
        g.SetNodeAnimationLoop(loop);
        g.PlayNodeAnimation();
        struct Step
        {
            float dt;
            float x; // the door's model-space x: one unit a second
            bool playing;
        };
        const Step unlooped[] = {{0.5f, 0.5f, true}, {1.0f, 1.0f, false}, {0.5f, 1.0f, false}};
        const Step looped[] = {{0.5f, 0.5f, true}, {0.8f, 0.0f, true}};
        for (const Step& s : loop ? std::vector<Step>(looped, looped + 2) : std::vector<Step>(unlooped, unlooped + 3))
        {
            g.UpdateNodeAnimation(s.dt);
            EXPECT_EQ(g.nodeAnimPlaying, s.playing);
            if (!loop)
            {
                EXPECT_NEAR(leaf->world.m[12], s.x, 1e-4f);
            }
            EXPECT_NEAR(leaf->world.m[13], 1.0f, 1e-4f);
        }
        if (!loop)
        {
            EXPECT_EQ(g.nodeAnimFrame, 30.0f);
        }
    }
}
