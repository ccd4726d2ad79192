#include "SDK/GameGeneric/Game.h"
#include "SDK/Physics/Verlet.h"
#include "SDK/math/Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// An antenna whip as the tank's antenna part builds it: two points pinned to the base, one free tip.
struct Antenna
{
    VerletSystem system{1.0f};

    Antenna()
    {
        system.AddPoint(Vector3(0, -1, 0), 0.0f);
        system.AddPoint(Vector3(0, 0, 0), 0.0f);
        system.AddPoint(Vector3(0, 2, 0), 1.0f);
        system.AddConstraint(0, 1, 1.0f);
        system.AddConstraint(1, 2, 1.0f);
        system.AddConstraint(0, 2, 1.0f);
    }
    // One update of the part at the given base position, with the part's teleport rule.
    void Update(const Vector3& base)
    {
        const Matrix m = MakeTranslationMatrix(base);
        const bool teleport = Vector3::Distance(system.points[0]->position, base) > 25.0f;
        system.PlacePinnedPoints(m, teleport);
        system.Step();
    }
    const VerletPoint& Point(int i) const { return *system.points[i]; }
};

class VerletTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedFrameTime = FrameTime;
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override { FrameTime = m_savedFrameTime; }

private:
    float m_savedFrameTime = 0.0f;
};
} // namespace

TEST_F(VerletTest, StillAntennaKeepsItsTipAboveTheBase)
{
    Antenna antenna;
    for (int step = 0; step < 100; ++step)
    {
        antenna.Update(Vector3(0, 0, 0));
        // Pinned points fall with gravity inside each step until the next placement; the tip keeps its
        // place above the base, which is what the whip is drawn from.
        const Vector3 tip = antenna.Point(2).position - antenna.Point(1).position;
        ASSERT_NEAR(tip.x, 0.0f, 1e-4f) << step;
        ASSERT_NEAR(tip.y, 2.0f, 1e-4f) << step;
        ASSERT_NEAR(tip.z, 0.0f, 1e-4f) << step;
    }
    antenna.system.PlacePinnedPoints(Matrix(), false);
    EXPECT_EQ(antenna.Point(1).position, Vector3(0, 0, 0));
    EXPECT_NEAR(antenna.Point(2).position.y, 2.0f - 9.81f / 576.0f, 1e-4f);
}

TEST_F(VerletTest, MovingAntennaLagsAndATeleportResetsIt)
{
    Antenna antenna;
    Vector3 base;
    // Driven sideways at 12 units a second, the whip first trails behind its base...
    for (int step = 0; step < 6; ++step)
    {
        base.x += 0.5f;
        antenna.Update(base);
        const Vector3 tip = antenna.Point(2).position - antenna.Point(1).position;
        EXPECT_LT(tip.x, -0.1f) << step;
        EXPECT_NEAR(tip.Length(), 2.0f, 0.05f) << step;
    }
    // ...and when the base stops, it swings on past it.
    float ahead = 0.0f;
    for (int step = 0; step < 12; ++step)
    {
        antenna.Update(base);
        ahead = std::max(ahead, antenna.Point(2).position.x - base.x);
    }
    EXPECT_GT(ahead, 0.3f);

    // 26 units away in one update: every point goes to its rest pose, velocities cleared.
    base.x += 26.0f;
    antenna.system.PlacePinnedPoints(MakeTranslationMatrix(base),
                                     Vector3::Distance(antenna.Point(0).position, base) > 25.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(antenna.Point(i).position, antenna.Point(i).restPosition + base) << i;
        EXPECT_EQ(antenna.Point(i).previousPosition, antenna.Point(i).position) << i;
    }
}

TEST_F(VerletTest, ConstraintRelaxationSharesTheCorrectionByWeight)
{
    const struct
    {
        float wa, wb;
        Vector3 a, b;     // positions when solving; the rest length is |b - a| at (0,0,0)-(1,0,0)
        float stiffness;
        Vector3 expectA, expectB;
    } cases[] = {
        {1, 1, Vector3(0, 0, 0), Vector3(3, 0, 0), 1.0f, Vector3(1, 0, 0), Vector3(2, 0, 0)},
        {0, 1, Vector3(0, 0, 0), Vector3(3, 0, 0), 1.0f, Vector3(0, 0, 0), Vector3(1, 0, 0)},
        {1, 3, Vector3(0, 0, 0), Vector3(0, 0, 5), 0.5f, Vector3(0, 0, 0.5f), Vector3(0, 0, 3.5f)},
        {0, 0, Vector3(0, 0, 0), Vector3(3, 0, 0), 1.0f, Vector3(0, 0, 0), Vector3(3, 0, 0)}, // both pinned
        {1, 1, Vector3(2, 2, 2), Vector3(2, 2, 2), 1.0f, Vector3(2, 2, 2), Vector3(2, 2, 2)}, // coincident
    };
    for (const auto& c : cases)
    {
        VerletPoint a(Vector3(0, 0, 0), c.wa, 1.0f);
        VerletPoint b(Vector3(1, 0, 0), c.wb, 1.0f);
        VerletConstraint constraint(&a, &b, c.stiffness);
        // Lengths go through the fast square root: equal to a few parts per million.
        EXPECT_NEAR(constraint.restLength, 1.0f, 1e-5f);
        constraint.restLength = 1.0f;
        a.position = c.a;
        b.position = c.b;
        constraint.Solve();
        for (const auto& [got, want] : {std::pair{a.position, c.expectA}, {b.position, c.expectB}})
        {
            EXPECT_NEAR(got.x, want.x, 1e-4f);
            EXPECT_NEAR(got.y, want.y, 1e-4f);
            EXPECT_NEAR(got.z, want.z, 1e-4f);
        }
    }
    // Rest length 0 between distinct points pulls them together in proportion to their weights.
    VerletPoint a(Vector3(0, 0, 0), 1.0f, 1.0f);
    VerletPoint b(Vector3(0, 0, 0), 3.0f, 1.0f);
    VerletConstraint zero(&a, &b, 1.0f);
    EXPECT_EQ(zero.restLength, 0.0f);
    zero.Solve();
    EXPECT_EQ(a.position, Vector3(0, 0, 0)) << "coincident points are skipped";
    b.SetAllPositions(Vector3(4, 0, 0));
    zero.Solve();
    EXPECT_NEAR(a.position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(b.position.x, 1.0f, 1e-4f);
}

TEST_F(VerletTest, IntegrationAloneWithoutIterations)
{
    VerletSystem system(0.5f);
    system.iterations = 0;
    system.AddPoint(Vector3(0, 10, 0), 1.0f);
    system.AddPoint(Vector3(1, 10, 0), 1.0f);
    EXPECT_TRUE(system.AddConstraint(0, 1, 1.0f));
    EXPECT_FALSE(system.AddConstraint(0, 2, 1.0f));
    system.points[0]->previousPosition = Vector3(-1, 10, 0); // moving +x at one unit a step
    system.Step();
    const float fall = 9.81f / 576.0f * 0.5f;
    EXPECT_FLOAT_EQ(system.points[0]->position.x, 0.5f);
    EXPECT_FLOAT_EQ(system.points[0]->position.y, 10.0f - fall);
    EXPECT_FLOAT_EQ(system.points[1]->position.y, 10.0f - fall) << "no constraint pass pulls them together";
    EXPECT_EQ(system.points[0]->previousPosition, Vector3(0, 10, 0));
}
