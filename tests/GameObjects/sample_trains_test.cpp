// The sample match's train with the generated data, run by the game mode in its physics world: the engine
// laps its loop and its train pushes the box off the track; shot to 0 life, it derails every car onto the
// terrain.
#include "GameObjects/SampleMatchFixture.h"

#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The loop's centre and radius as the generator lays them (world units).
constexpr float kLoopX = 180.0f;
constexpr float kLoopZ = 0.0f;
// The three constants serve OffTrack alone, which measures cars and box against this circle. If
// the generator lays the loop elsewhere, they must follow, or cars that are still on the rails
// fail the track checks.
constexpr float kLoopRadius = 70.0f;

class SampleTrainsTest : public SampleMatchWorldTest
{
protected:
    void SetUp() override
    {
        SampleMatchWorldTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // spawning below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // At 1/30 a step, Run(30) stands for one second and the 3600-step limit of the lap test
        // for two minutes.
        FrameTime = 1.0f / 30.0f;
        // The mode owns what it is given and steps it.
        for (const char* name : {"rail_001", "train_engine", "train_cart_001", "train_cart_002", "rail_box"})
        {
            ObjectDef* def = Def(name);
            ASSERT_NE(def, nullptr) << name;
            GameObject* object = def->SpawnObject();
            ASSERT_NE(object, nullptr) << name;
            mode->AddObject(object);
        }
        // static_cast checks nothing at run time, so these three names have to stay train
        // definitions.
        engine = static_cast<TrainObject*>(Def("train_engine")->GetObject());
        carts[0] = static_cast<TrainObject*>(Def("train_cart_001")->GetObject());
        carts[1] = static_cast<TrainObject*>(Def("train_cart_002")->GetObject());
        box = Def("rail_box")->GetObject();
    }
    // Objects update before the physics step, so the world steps with the poses they have just
    // taken.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            mode->UpdateObjects();
            mode->GetPhysicsWorld()->Step(false);
        }
    }
    // Height is left out. A point at x 180, z 73 lies 73 from the centre and so 3 off the track; a
    // point 3 inside the circle gives 3 as well.
    static float OffTrack(const Vector3& p) { return std::fabs(std::hypot(p.x - kLoopX, p.z - kLoopZ) - kLoopRadius); }

    TrainObject* engine = nullptr;
    TrainObject* carts[2] = {};
    GameObject* box = nullptr;
};
} // namespace

TEST_F(SampleTrainsTest, TheTrainLapsItsLoopAndPushesTheBoxOff)
{
    ASSERT_NE(box->GetPhysicsBody(), nullptr) << "the box is a loose prop";
    const Vector3 boxStart = box->GetPosition();
    ASSERT_LT(OffTrack(boxStart), 1.0f) << "the box starts on the track";
    int laps = 0;
    float last = engine->GetDistance();
    for (int i = 0; i < 3600 && laps < 1; ++i)
    {
        Run(1);
        // The distance along the loop falls back to its start when a lap closes. The circle is
        // about 440 long (2 * pi * 70), so a drop of over 100 marks a lap and a small step back
        // does not.
        if (engine->GetDistance() < last - 100.0f)
            ++laps;
        last = engine->GetDistance();
        for (TrainObject* car : {engine, carts[0], carts[1]})
        {
            const Vector3 p = car->GetPosition();
            ASSERT_LT(OffTrack(p), 2.0f) << "a car on the rails stays on the track";
            // All the way round, the closing stretch of the loop included.
            ASSERT_LT(std::fabs(p.y - terrain->GetHeight(p.x, p.z)), 3.0f) << "the track lies on the ground";
        }
    }
    EXPECT_EQ(laps, 1);
    EXPECT_FALSE(engine->IsDerailed());
    const Vector3 boxEnd = box->GetPosition();
    // 3 is beyond both the 1 allowed to the box at the start and the 2 allowed to a car, so the
    // box has really left the rails.
    EXPECT_GT(OffTrack(boxEnd), 3.0f) << "pushed off: " << boxEnd.x << ", " << boxEnd.z;
}

TEST_F(SampleTrainsTest, AnEngineShotToZeroLifeDerailsEveryCarOntoTheTerrain)
{
    Run(30);
    engine->ApplyDamage(engine->GetLife());
    EXPECT_LE(engine->GetLife(), 0.0f);
    // Ten seconds for the cars to leave the rails, fall and come to lie.
    Run(300);
    for (TrainObject* car : {engine, carts[0], carts[1]})
    {
        EXPECT_TRUE(car->IsDerailed());
        const Vector3 p = car->GetPosition();
        const float ground = terrain->GetHeight(p.x, p.z);
        EXPECT_GT(p.y, ground - 1.0f) << "not through the ground";
        EXPECT_LT(p.y, ground + 6.0f) << "lying on it";
        ASSERT_NE(car->GetPhysicsBody(), nullptr);
        EXPECT_TRUE(car->GetPhysicsBody()->IsDynamic());
    }
}

TEST_F(SampleTrainsTest, TheEngineSmokesByItsSpeedAndOnlyInView)
{
    ASSERT_NE(engine->GetTrailSmoke(), nullptr);
    ASSERT_NE(engine->GetStandingSmoke(), nullptr);
    EXPECT_EQ(carts[0]->GetTrailSmoke(), nullptr) << "carts have no chimney";
    const struct
    {
        // The rows put the change between 5 and 12: speed 5 still gives standing smoke, 12 gives
        // trail smoke. Out of view neither is given off, even at 12.
        bool visible;
        float speed;
        bool trail, standing;
    } rows[] = {{true, 12.0f, true, false}, {true, 3.0f, false, true}, {false, 12.0f, false, false},
                {true, 5.0f, false, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.speed);
        engine->ForceVisibility(row.visible);
        engine->UpdateVisibility();
        engine->SetSpeed(row.speed);
        engine->UpdateSmoke();
        EXPECT_EQ(engine->GetTrailSmoke()->emitting, row.trail);
        EXPECT_EQ(engine->GetStandingSmoke()->emitting, row.standing);
    }
}
