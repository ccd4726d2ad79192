// The airplane's path brain: how its target point runs along the path, the target speed in bends, the
// control inputs toward the point, the formation offset, the debug line's colour and the broken inputs
// (empty and zero-length paths, a vehicle on its own target point, a lost path distance).
#include "AirplaneFlyer.h"
#include "PathLayouts.h"
#include "support/FrameStep.h"
#include "TankFixture.h"
#include "math/MathTestHelpers.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The square loop 70 to 90 up that the flight test flies too (a spline through four corners runs round).
void LaySquare(MapPathDef& path)
{
    LayPath(path,
            {Vector3(-150.0f, 80.0f, -150.0f), Vector3(150.0f, 90.0f, -150.0f), Vector3(150.0f, 80.0f, 150.0f),
             Vector3(-150.0f, 70.0f, 150.0f)},
            true);
}

// Puts the airplane at `at` flying along the orientation's forward: its flight direction settles over some
// steps of straight flight.
void Face(Flyer& f, const Quaternion& facing, const Vector3& at)
{
    f.plane.SetTransform(MakeRotationTranslationMatrix(facing, at));
    f.plane.SyncAnglesFromOrientation();
    f.plane.control = Vector3::Zero;
    f.Steps(80);
    f.plane.SetTransform(MakeRotationTranslationMatrix(facing, at));
    ASSERT_GT(Vector3::Dot(f.plane.GetDirection(), facing.GetForward()), 0.99999f);
}

// Over the hills of the tank tests, high above them; FrameTime is the fixed step there.
class AirplanePathAITest : public HillsFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        FrameTime = kStep;
    }
};
} // namespace

TEST_F(AirplanePathAITest, BindingTakesTheTopSpeedAsCruiseAndStartsAtThreeQuartersOfIt)
{
    Flyer f(ACTOR_KIND_AI);
    auto* ai = new AirplaneAI();
    f.actor.SetAI(ai);
    EXPECT_EQ(ai->GetAirplane(), &f.plane);
    EXPECT_EQ(ai->AsAirplaneAI(), ai);
    EXPECT_FLOAT_EQ(ai->GetCruiseSpeed(), 60.0f);
    EXPECT_FLOAT_EQ(ai->GetTargetSpeed(), 45.0f);
    EXPECT_FLOAT_EQ(ai->GetPathDistance(), 0.0f);
}

// The target point's run along a straight open path, for an airplane flying along it (forward . tangent 1)
// or across it (0), at several distances from the point: 50 / d clamped to 0.1..50, plus 25 within 100 when
// aligned, times cruise x dt.
TEST_F(AirplanePathAITest, TheTargetRunsAheadFasterWhenCloseAndAligned)
{
    MapPathDef path;
    LayPath(path, {Vector3(0.0f, 80.0f, 0.0f), Vector3(0.0f, 80.0f, -2000.0f), Vector3(0.0f, 80.0f, -4000.0f)},
            false);
    struct Case
    {
        float off;       // sideways from the path point at distance 200
        bool aligned;    // flying along the path
        float expected;  // advance in units of cruise x dt
    };
    const Case cases[] = {
        {500.0f, true, 0.1f},   // far off: crawls, no boost
        {500.0f, false, 0.1f},
        {250.0f, true, 0.2f},
        {101.0f, true, 50.0f / 101.0f}, // just not near: no boost
        {50.0f, true, 26.0f},   // near and aligned: 1 + 25
        {50.0f, false, 1.0f},   // near across the path: no boost
        {0.5f, false, 50.0f},   // very near: the clamp's top
    };
    for (const Case& c : cases)
    {
        Flyer f(ACTOR_KIND_AI);
        auto* ai = new AirplaneAI();
        f.actor.SetAI(ai);
        ai->SetPath(&path);
        ai->SetPathDistance(200.0f);
        const Vector3 at = path.GetPointAtDistance(200.0f) + Vector3(c.off, 0.0f, 0.0f);
        const Quaternion facing = c.aligned ? Quaternion::Identity : Quaternion::FromDirection(Vector3(1, 0, 0));
        Face(f, facing, at);
        ai->Update();
        const float cruiseStep = 60.0f * kStep;
        EXPECT_NEAR(ai->GetPathDistance() - 200.0f, c.expected * cruiseStep, 1e-3f * (1.0f + c.expected) * cruiseStep)
            << c.off << " aligned " << c.aligned;
    }
}

TEST_F(AirplanePathAITest, AfterRestartAndAfterALostDistanceTheTargetStartsAtTheNearestSample)
{
    MapPathDef path;
    LaySquare(path);
    const Vector3 at(140.0f, 85.0f, 40.0f); // near the third side
    const float nearest = path.GetSpline().GetDistanceOfNearestSample(at);
    ASSERT_GT(nearest, 300.0f);
    for (float lost : {-1.0f, NAN, INFINITY})
    {
        Flyer f(ACTOR_KIND_AI, at);
        auto* ai = new AirplaneAI();
        f.actor.SetAI(ai);
        ai->SetPath(&path);
        ai->SetPathDistance(5.0f);
        if (lost == -1.0f)
            ai->ResetAI();
        else
            ai->SetPathDistance(lost);
        FrameTime = 0.0f; // no advance: the target stays where it was located
        ai->Update();
        EXPECT_FLOAT_EQ(ai->GetPathDistance(), nearest) << lost;
        Vector3 expected;
        path.GetSpline().GetPointAtDistance(expected, nearest);
        EXPECT_LT(Vector3::Distance(ai->GetTargetPoint(), expected), 1e-3f) << lost;
    }
}

// Along the whole square: where the tangents 20 and 30 ahead are more than about 25 degrees apart the target
// speed is half cruise (never below the stall speed), where they agree it is (nearly) full cruise.
TEST_F(AirplanePathAITest, TheTargetSpeedHalvesInSharpBendsButNeverFallsBelowTheStallSpeed)
{
    MapPathDef path;
    LaySharpSquare(path, 80.0f);
    for (float stall : {0.0f, 40.0f})
    {
        Flyer f(ACTOR_KIND_AI, Vector3(0.0f, 300.0f, 0.0f));
        f.config.pStallSpeed = stall;
        auto* ai = new AirplaneAI();
        f.actor.SetAI(ai);
        ai->SetPath(&path);
        FrameTime = 0.0f;
        int bends = 0, straights = 0;
        for (float d = 0.0f; d < path.GetSpline().GetLength(); d += 2.0f)
        {
            ai->SetPathDistance(d);
            ai->Update();
            Vector3 near, far;
            path.GetSpline().GetTangentAtDistance(near, d + 20.0f);
            path.GetSpline().GetTangentAtDistance(far, d + 30.0f);
            const float cosine = Vector3::Dot(near, far);
            if (cosine < std::cos(25.0f * 3.14159265f / 180.0f))
            {
                ++bends;
                EXPECT_FLOAT_EQ(ai->GetTargetSpeed(), std::max(30.0f, stall)) << d;
            }
            else if (cosine > 0.99999f)
            {
                ++straights;
                EXPECT_NEAR(ai->GetTargetSpeed(), 60.0f, 0.02f) << d;
            }
            EXPECT_GE(ai->GetTargetSpeed(), stall);
            EXPECT_LE(ai->GetTargetSpeed(), 60.0f);
        }
        EXPECT_GT(bends, 0) << "the square's corners are sharp";
        EXPECT_GT(straights, 0);
    }
}

// The inputs toward a unit direction for a level airplane heading -z (no bank unless given).
TEST(AirplanePathAIControl, InputsTowardTheTargetInTheAirplanesOwnFrame)
{
    struct Case
    {
        const char* name;
        Vector3 to;
        float bank;
        bool pitchDown, yawRight, rollRight, noYaw, zero;
    };
    const Vector3 right = Vector3(0.6f, 0.0f, -0.8f), rightUp = Vector3(0.6f, 0.3f, -0.74f).Normalized();
    const Vector3 behindRight = Vector3(0.5f, 0.2f, 0.84f).Normalized();
    for (const Case& c : std::initializer_list<Case>{
             {"right and up ahead", rightUp, 0.0f, false, true, true, false, false},
             {"behind to the right", behindRight, 0.0f, false, false, true, true, false},
             {"straight ahead", Vector3(0.0f, 0.0f, -1.0f), 0.5f, false, false, false, false, true},
         })
    {
        const Vector3 control = AirplaneAI::ControlToward(c.to, Quaternion::Identity, Vector3(0, 0, -1), c.bank);
        if (c.zero)
        {
            EXPECT_EQ(control, Vector3::Zero) << c.name;
            continue;
        }
        // A point above pitches up: a negative x input; to the right a positive z (bank) input.
        EXPECT_LT(control.x, 0.0f) << c.name;
        EXPECT_EQ(control.z > 0.0f, c.rollRight) << c.name;
        if (c.noYaw)
            EXPECT_EQ(control.y, 0.0f) << c.name;
        else
            EXPECT_EQ(control.y > 0.0f, c.yawRight) << c.name;
        for (float v : {control.x, control.y, control.z})
            EXPECT_LE(std::fabs(v), 1.0f) << c.name;
    }

    // The bank input: -2.5 x local x below 0.945 of alignment, the wing levelling -bank / pi above it.
    const Vector3 wide = Vector3(0.4f, 0.0f, -std::sqrt(1.0f - 0.16f)); // alignment 0.917
    EXPECT_NEAR(AirplaneAI::ControlToward(wide, Quaternion::Identity, Vector3(0, 0, -1), 0.3f).z, 1.0f, 1e-6f);
    const Vector3 close = Vector3(0.2f, 0.0f, -std::sqrt(1.0f - 0.04f)); // alignment 0.980
    EXPECT_NEAR(AirplaneAI::ControlToward(close, Quaternion::Identity, Vector3(0, 0, -1), 0.3f).z,
                0.3f / 3.14159265f, 1e-5f);
    EXPECT_NEAR(AirplaneAI::ControlToward(close, Quaternion::Identity, Vector3(0, 0, -1), -0.6f).z,
                -0.6f / 3.14159265f, 1e-5f);

    // Turned a quarter to the left (heading -x), the same world point to the right of -z lies behind-right
    // of the airplane: the inputs come from its own frame.
    const Quaternion left = Quaternion::FromDirection(Vector3(-1, 0, 0));
    const Vector3 turned = AirplaneAI::ControlToward(right, left, left.GetForward(), 0.0f);
    EXPECT_EQ(turned.y, 0.0f) << "behind: no yaw";
    EXPECT_GT(turned.z, 0.0f) << "to its right";
}

TEST_F(AirplanePathAITest, TheComputerAirplaneTurnsTowardItsTargetAndSetsItsSpeed)
{
    MapPathDef path;
    LayPath(path, {Vector3(200.0f, 80.0f, 0.0f), Vector3(200.0f, 80.0f, -1000.0f), Vector3(200.0f, 80.0f, -2000.0f)},
            false);
    Flyer f(ACTOR_KIND_AI);
    auto* ai = new AirplaneAI();
    f.actor.SetAI(ai);
    ai->SetPath(&path);
    ai->ResetAI();
    ai->Update();
    // The path runs 200 to the right: bank right, yaw right, and the throttle toward 60 from 40.
    EXPECT_GT(f.plane.control.z, 0.0f);
    EXPECT_GT(f.plane.control.y, 0.0f);
    EXPECT_GT(f.plane.throttle, 0.0f);
    EXPECT_LT(ai->GetAlignment(), 1.0f);
    for (int i = 0; i < 24 * 10; ++i)
    {
        ai->Update();
        f.plane.Update();
    }
    EXPECT_GT(f.plane.GetPosition().x, 150.0f) << "it reached the path";
}

// Two minutes round the sharp square with a formation offset: after the first lap the airplane keeps within 50
// of the path and of the path moved by its offset (the chased point itself runs some 100 ahead), and it flies
// slower where the path bends than where it runs straight.
TEST_F(AirplanePathAITest, AnOffsetAirplaneLapsTheSquareNearItsTargetAndSlowerInTheBends)
{
    MapPathDef path;
    LaySharpSquare(path, 80.0f);
    Flyer f(ACTOR_KIND_AI, path.GetPointAtDistance(0.0f) + Vector3(0.0f, 20.0f, 0.0f));
    f.config.pStallSpeed = 0.0f;
    auto* ai = new AirplaneAI();
    f.actor.SetAI(ai);
    ai->SetPath(&path);
    ai->SetOffset(Vector3(10.0f, 5.0f, -10.0f));
    ai->ResetAI();
    const float lap = path.GetSpline().GetLength();
    float bendSpeed = 0.0f, straightSpeed = 0.0f, worst = 0.0f, worstOffset = 0.0f, travelled = 0.0f, last = 0.0f;
    int bends = 0, straights = 0;
    for (int i = 0; i < 24 * 120; ++i)
    {
        ai->Update();
        f.plane.Update();
        const float along = ai->GetPathDistance();
        travelled += along >= last ? along - last : along + lap - last;
        last = along;
        if (travelled < lap)
            continue;
        const Vector3 at = f.plane.GetPosition();
        worst = std::max(worst, Vector3::Distance(at, path.GetPointAtDistance(AirplaneAI::NearestPathDistance(path, at))));
        const Vector3 unshifted = at - ai->GetOffset();
        const Vector3 onOffsetPath =
            path.GetPointAtDistance(AirplaneAI::NearestPathDistance(path, unshifted)) + ai->GetOffset();
        worstOffset = std::max(worstOffset, Vector3::Distance(at, onOffsetPath));
        Vector3 near, far;
        path.GetSpline().GetTangentAtDistance(near, along + 20.0f);
        path.GetSpline().GetTangentAtDistance(far, along + 30.0f);
        if (Vector3::Dot(near, far) < 0.95f)
        {
            bendSpeed += f.plane.GetSpeed();
            ++bends;
        }
        else if (Vector3::Dot(near, far) > 0.9999f)
        {
            straightSpeed += f.plane.GetSpeed();
            ++straights;
        }
    }
    EXPECT_GT(travelled, 3.0f * lap) << "round the loop";
    EXPECT_LT(worst, 50.0f) << "off the path";
    EXPECT_LT(worstOffset, 50.0f) << "off the path moved by the offset";
    ASSERT_GT(bends, 0);
    ASSERT_GT(straights, 0);
    EXPECT_LT(bendSpeed / bends, straightSpeed / straights);
}

// The broken inputs: no steering without a path of two points; a path of length 0 keeps the distance at 0;
// the airplane on its target point gets one report and no inputs; disabled or frozen does nothing.
TEST_F(AirplanePathAITest, BrokenPathsAndAVehicleOnItsTargetPointSteerNothing)
{
    AssertRecorder reports;
    const Vector3 sentinel(0.25f, 0.5f, 0.75f);
    {
        MapPathDef onePoint;
        LayPath(onePoint, {Vector3(0.0f, 80.0f, -100.0f)}, true);
        Flyer f(ACTOR_KIND_AI);
        auto* ai = new AirplaneAI();
        f.actor.SetAI(ai);
        ai->Update(); // no path at all
        ai->SetPath(&onePoint);
        f.plane.control = sentinel;
        ai->Update();
        EXPECT_EQ(f.plane.control, sentinel) << "one point: not steered";
        EXPECT_EQ(ai->GetPathDistance(), 0.0f);
    }
    {
        MapPathDef stuck;
        LayPath(stuck, {Vector3(0.0f, 80.0f, -100.0f), Vector3(0.0f, 80.0f, -100.0f)}, true);
        ASSERT_EQ(stuck.GetSpline().GetLength(), 0.0f);
        Flyer f(ACTOR_KIND_AI);
        auto* ai = new AirplaneAI();
        f.actor.SetAI(ai);
        ai->SetPath(&stuck);
        for (int i = 0; i < 50; ++i)
            ai->Update();
        EXPECT_EQ(ai->GetPathDistance(), 0.0f) << "a path of length 0 has one place only";
    }
    EXPECT_EQ(reports.Count(), 0u) << "nothing to report without a path to divide by";
    {
        MapPathDef path;
        LayPath(path, {Vector3(0.0f, 80.0f, 0.0f), Vector3(0.0f, 80.0f, -500.0f), Vector3(0.0f, 80.0f, -1000.0f)},
                false);
        Vector3 onPath;
        path.GetSpline().GetPointAtDistance(onPath, 300.0f);
        Flyer f(ACTOR_KIND_AI, onPath);
        auto* ai = new AirplaneAI();
        f.actor.SetAI(ai);
        ai->SetPath(&path);
        ai->SetPathDistance(300.0f);
        FrameTime = 0.0f; // the point stays under the airplane
        f.plane.control = sentinel;
        ai->Update();
        EXPECT_EQ(reports.Count(), 1u) << "one report for the step on the point";
        EXPECT_TRUE(reports.Saw("Expression: val != 0.f"));
        EXPECT_EQ(f.plane.control, Vector3::Zero);
        for (float v : {f.plane.control.x, f.plane.control.y, f.plane.control.z})
            EXPECT_TRUE(std::isfinite(v));

        FrameTime = kStep;
        f.plane.control = sentinel;
        ai->SetEnabled(false);
        ai->Update();
        EXPECT_EQ(f.plane.control, sentinel) << "disabled";
        ai->SetEnabled(true);
        f.plane.SetFrozen(true);
        ai->Update();
        EXPECT_EQ(f.plane.control, sentinel) << "frozen";
        EXPECT_FLOAT_EQ(ai->GetPathDistance(), 300.0f);
    }
}

TEST(AirplanePathAIDebug, TheTargetLineRunsFromRedAtNoSpeedToGreenAtCruise)
{
    struct Case
    {
        float speed, cruise;
        Color expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0.0f, 60.0f, Color(255, 0, 0, 255)},
             {60.0f, 60.0f, Color(0, 255, 0, 255)},
             {30.0f, 60.0f, Color(127, 127, 0, 255)},
             {40.0f, 0.0f, Color(255, 0, 0, 255)},  // no cruise speed: red, no division
             {80.0f, 60.0f, Color(0, 255, 0, 255)}, // a stall floor above cruise stays green
         })
    {
        const Color got = PathFollowerAI::TargetLineColor(c.speed, c.cruise);
        EXPECT_EQ(got.r, c.expected.r) << c.speed << " / " << c.cruise;
        EXPECT_EQ(got.g, c.expected.g) << c.speed << " / " << c.cruise;
        EXPECT_EQ(got.b, c.expected.b);
        EXPECT_EQ(got.a, c.expected.a);
    }
}

// "randomOffset" scales each axis of "maxOffset" by a draw in [-1, 1) from the top 24 bits, z first; without
// it the offset is "maxOffset" itself.
TEST(AirplanePathAIOffset, TheFormationOffsetIsDrawnZYXWithinTheMaximum)
{
    for (uint32_t seed : {1u, 7u, 1234u})
    {
        AirplaneDef def;
        def.Clear();
        def.randomOffset = true;
        def.maxOffset = Vector3(40.0f, 10.0f, 40.0f);
        AirplaneObject plane(&def);
        SeedGlobalRandom(seed);
        Random hand = GlobalRandom();
        AirplaneAI ai;
        ai.SetObject(&plane);
        const float z = float(hand.NextU32() >> 8) / 8388608.0f - 1.0f;
        const float y = float(hand.NextU32() >> 8) / 8388608.0f - 1.0f;
        const float x = float(hand.NextU32() >> 8) / 8388608.0f - 1.0f;
        EXPECT_FLOAT_EQ(ai.GetOffset().x, 40.0f * x) << seed;
        EXPECT_FLOAT_EQ(ai.GetOffset().y, 10.0f * y) << seed;
        EXPECT_FLOAT_EQ(ai.GetOffset().z, 40.0f * z) << seed;
        EXPECT_LE(std::fabs(ai.GetOffset().x), 40.0f);
        EXPECT_LE(std::fabs(ai.GetOffset().y), 10.0f);
        EXPECT_LE(std::fabs(ai.GetOffset().z), 40.0f);
        ai.SetObject(nullptr);
    }
    for (int i = 0; i < 2000; ++i)
    {
        const float share = AirplaneAI::DrawOffsetShare();
        EXPECT_GE(share, -1.0f);
        EXPECT_LT(share, 1.0f);
    }
    AirplaneDef fixed;
    fixed.Clear();
    fixed.randomOffset = false;
    fixed.maxOffset = Vector3(40.0f, 10.0f, -40.0f);
    AirplaneObject plane(&fixed);
    AirplaneAI ai;
    ai.SetObject(&plane);
    EXPECT_EQ(ai.GetOffset(), Vector3(40.0f, 10.0f, -40.0f));
    ai.SetObject(nullptr);
}
