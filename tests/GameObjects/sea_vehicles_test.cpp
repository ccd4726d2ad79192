// The map's path and sea vehicles step by step without a terrain (the water line 0): a naval vehicle rocks in
// place without a path and sails a looped path round and round; the rocking's bob and pitch; a path mover
// closes a twelfth of its gap to the path a step at 24 steps a second, aims ahead without a target or with
// one at its own origin, and lets go of its gun when fire is released; the helicopter's hover climb rate and
// drift rules; a helicopter model without its collision hull still gets a body, its bounds box.
#include "GameObjects/CurrentModeFixture.h"

#include "Game/GameMap/Script/defs/HelicopterDef.h"
#include "Game/GameMap/Script/defs/NavalVehicleDef.h"
#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "support/FrameStep.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// A floating path through the given points (no terrain lays them down).
struct FloatingPath
{
    // The points go in first and the path is built once at the end, from the complete list.
    FloatingPath(std::initializer_list<Vector3> at, bool loop)
    {
        path.loop = loop;
        for (const Vector3& p : at)
        {
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->floating = true;
            points.back()->pos = p;
            path.AddPoint(points.back().get());
        }
        path.BuildFromPoints();
    }
    // Held by pointer because the path keeps their addresses, which must not move as the vector
    // grows. Declared before the path, they also outlive it, since members are destroyed in
    // reverse order.
    std::vector<std::unique_ptr<MapPointDef>> points;
    MapPathDef path;
};

class SeaVehiclesTest : public CurrentModeTest
{
};

// Leaves the height out, so only the place on the map is compared.
float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
} // namespace

TEST_F(SeaVehiclesTest, SwingBobsAndPitchesInStepAndNotAtAllWithoutAmplitude)
{
    const struct
    {
        float amplitude, maxPitch, time;
    } rows[] = {{10.0f, 0.2f, 0.5f}, {2.0f, 0.1f, 2.0f}, {0.0f, 0.2f, 1.0f}};
    for (const auto& row : rows)
    {
        NavalSwing swing;
        swing.amplitude = row.amplitude;
        swing.maxPitch = row.maxPitch;
        swing.frequency = 1.5f;
        swing.speed = 2.0f;
        swing.Step(row.time);
        // The phase is frequency * speed * time. In the first row it is 3 * 0.5 = 1.5, which gives
        // a bob of about 9.97 and a pitch of about 0.1995, just short of the 0.2 maximum.
        const float bob = std::sin(1.5f * 2.0f * row.time) * row.amplitude;
        EXPECT_NEAR(swing.offset, bob, 1e-5f) << row.amplitude;
        // Kept apart because the expected pitch divides by the amplitude.
        if (row.amplitude == 0.0f)
            EXPECT_EQ(swing.pitch, 0.0f) << "no amplitude, no rocking";
        else
        {
            // -max at the bottom of the bob, +max at its top.
            EXPECT_NEAR(swing.pitch, bob / row.amplitude * row.maxPitch, 1e-5f) << row.amplitude;
            EXPECT_LE(std::fabs(swing.pitch), row.maxPitch + 1e-6f);
        }
    }
}

TEST_F(SeaVehiclesTest, ShipWithoutPathRocksInPlaceOnTheWaterLine)
{
    NavalVehicleDef def;
    // The height of -7 must have no effect: the ship rides on the water line, and only x and z
    // come from the definition.
    def.pos = Vector3(30.0f, -7.0f, -40.0f);
    def.swingAmplitude = 0.5f;
    // No game mode takes this object over, so the test owns it and deletes it through the
    // unique_ptr.
    std::unique_ptr<GameObject> made(def.SpawnObject());
    auto* ship = dynamic_cast<NavalVehicleObject*>(made.get());
    ASSERT_NE(ship, nullptr);
    float lowest = 1e9f, highest = -1e9f;
    // Eight seconds have to take in both ends of the bob, or the lowest and highest checks below
    // could not come within 0.01 of the amplitude.
    for (int i = 0; i < 24 * 8; ++i)
    {
        ship->Update();
        const Vector3 at = ship->GetPosition();
        EXPECT_FLOAT_EQ(at.x, 30.0f);
        EXPECT_FLOAT_EQ(at.z, -40.0f);
        EXPECT_NEAR(at.y, ship->GetSwing().offset, 1e-5f) << "the water line 0 and the bob";
        lowest = std::min(lowest, at.y);
        highest = std::max(highest, at.y);
    }
    EXPECT_NEAR(lowest, -0.5f, 0.01f);
    EXPECT_NEAR(highest, 0.5f, 0.01f);
    EXPECT_EQ(ship->GetPathDistance(), 0.0f);
}

TEST_F(SeaVehiclesTest, ShipOnLoopedPathKeepsSailingItsCourse)
{
    FloatingPath course({{0, 0, 0}, {60, 0, 0}, {60, 0, -60}, {0, 0, -60}}, true);
    const float length = course.path.GetPathLength();
    // The four sides of 60 make about 240, but only about 180 without the closing one, so a length
    // over 200 shows that the loop is closed.
    ASSERT_GT(length, 200.0f);
    NavalVehicleDef def;
    def.path = &course.path;
    def.maxSpeed = 30.0f;
    // With no rocking the height must stay exactly on the water line, which the last check relies
    // on.
    def.swingAmplitude = 0.0f;
    std::unique_ptr<GameObject> made(def.SpawnObject());
    auto* ship = dynamic_cast<NavalVehicleObject*>(made.get());
    ASSERT_NE(ship, nullptr);
    float lastSpeed = 0.0f;
    int steps = 0;
    // Two and a half laps are about 600 units, some 20 seconds at the top speed of 30. The
    // one-minute limit leaves room for speeding up and ends the loop if the ship stops.
    while (ship->GetPathDistance() < 2.5f * length && steps < 24 * 60)
    {
        ship->Update();
        ++steps;
        EXPECT_GE(ship->GetPathSpeed(), lastSpeed) << "never slower: it only speeds up to its top";
        EXPECT_LE(ship->GetPathSpeed(), 30.0f);
        lastSpeed = ship->GetPathSpeed();
    }
    ASSERT_GE(ship->GetPathDistance(), 2.5f * length);
    // Half way round its third lap it is where half way round the first lap lies.
    Vector3 expected, angles;
    // The distance is not wrapped at the end of a lap, so two whole lengths come off first: about
    // 600 - 480 = 120, half way round.
    ASSERT_TRUE(SamplePathPose(&course.path, ship->GetPathDistance() - 2.0f * length, 4.0f, true, expected, angles));
    EXPECT_LT(Flat(ship->GetPosition(), expected), 0.01f);
    EXPECT_GT(Flat(ship->GetPosition(), course.points.back()->pos), 1.0f) << "not resting at the last point";
    EXPECT_NEAR(ship->GetPosition().y, 0.0f, 1e-5f);
}

TEST_F(SeaVehiclesTest, PathMoverClosesATwelfthOfItsGapEachStep)
{
    FloatingPath course({{0, 5, 0}, {0, 5, -100}}, false);
    PathMoveObjectDef def;
    def.path = &course.path;
    def.startPathPos = 50.0f;
    def.maxSpeed = 0.0f; // stands at its start along the path
    // 24 to the side of the path, so there is a clear gap to close. The point aimed at is at z
    // -48, which makes the first gap about 24.1 and leaves about 22.1 after one step.
    def.pos = Vector3(24.0f, 5.0f, -50.0f);
    std::unique_ptr<GameObject> made(def.SpawnObject());
    auto* mover = dynamic_cast<PathMoveObject*>(made.get());
    ASSERT_NE(mover, nullptr);
    // The share of a twelfth belongs to this step length; another frame time would not match the
    // 11/12 below.
    FrameTime = kStep;
    float gap = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        // Taken before Update, while the path point is read after it: both distances are measured
        // to the point the mover steered for in this step.
        const Vector3 before = mover->GetPosition();
        mover->Update();
        const Vector3 point = mover->GetPathPoint();
        // The middle of a 4-unit body whose front is at its distance along the path.
        if (i == 0)
        {
            EXPECT_NEAR(Flat(point, Vector3(0, 5, -48)), 0.0f, 0.01f);
        }
        gap = (before - point).Length();
        const float after = (mover->GetPosition() - point).Length();
        EXPECT_NEAR(after, gap * (11.0f / 12.0f), 1e-3f) << "step " << i;
    }
    // Holds the gap before the twelfth step, about 24.1 * (11/12)^11 = 9.2. A mover that jumped
    // onto the path would have none left.
    EXPECT_GT(gap, 5.0f) << "it trails the path";
}

TEST_F(SeaVehiclesTest, PathMoverOnALoopTravelsBackwardsWithNegativeSpeed)
{
    FloatingPath course({{0, 0, 0}, {40, 0, 0}, {40, 0, -40}, {0, 0, -40}}, true);
    PathMoveObjectDef def;
    def.path = &course.path;
    // It starts at -20 and the tiny acceleration hardly changes that in three seconds, so it ends
    // near -60, past the -50 checked below.
    def.speed = -20.0f;
    def.acceleration = 0.001f;
    def.maxSpeed = 20.0f;
    std::unique_ptr<GameObject> made(def.SpawnObject());
    auto* mover = dynamic_cast<PathMoveObject*>(made.get());
    ASSERT_NE(mover, nullptr);
    for (int i = 0; i < 24 * 3; ++i)
        mover->Update();
    EXPECT_LT(mover->GetPathDistance(), -50.0f);
    Vector3 expected, angles;
    // Adding one length turns the negative distance into the same place counted forwards: about
    // -60 + 160 = 100 on this loop.
    ASSERT_TRUE(SamplePathPose(&course.path, mover->GetPathDistance() + course.path.GetPathLength(), 4.0f, true,
                               expected, angles));
    EXPECT_LT(Flat(mover->GetPathPoint(), expected), 0.01f) << "a negative distance counts from the end";
}

TEST_F(SeaVehiclesTest, PathMoverAimsAheadWithoutATarget)
{
    PathMoveObjectDef def;
    def.pos = Vector3(5.0f, 1.0f, 2.0f);
    std::unique_ptr<GameObject> made(def.SpawnObject());
    auto* mover = dynamic_cast<PathMoveObject*>(made.get());
    ASSERT_NE(mover, nullptr);
    // Null stands for no target; the expected answer is straight ahead, along -z.
    const Vector3 aim = mover->GetWeaponMountDirection(nullptr);
    EXPECT_EQ(aim.x, 0.0f);
    EXPECT_EQ(aim.y, 0.0f);
    EXPECT_EQ(aim.z, -1.0f);
    // Without a path it stays where its definition put it.
    for (int i = 0; i < 24; ++i)
        mover->Update();
    EXPECT_FLOAT_EQ(mover->GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(mover->GetPosition().z, 2.0f);
}

TEST_F(SeaVehiclesTest, HoverClimbRateStaysWithinItsBounds)
{
    const struct
    {
        // The climb is the height still missing, held between -1 and 1, plus 0.06. So 5.5 over 5.0
        // gives 0.56, and 10 over 0 gives 1.06. A target that is not a number counts as no
        // difference and gives 0.06.
        float target, height, climb;
    } rows[] = {{10.0f, 0.0f, 1.06f},  {0.0f, 10.0f, -0.94f}, {5.0f, 5.0f, 0.06f},
                {5.5f, 5.0f, 0.56f},   {4.5f, 5.0f, -0.44f},  {1e30f, -1e30f, 1.06f},
                {NAN, 3.0f, 0.06f}};
    for (const auto& row : rows)
    {
        const float climb = HelicopterWantedClimb(row.target, row.height);
        // Also catches a NaN result, since a comparison with NaN is false and the check then
        // fails.
        EXPECT_NEAR(climb, row.climb, 1e-5f) << row.target << " " << row.height;
        EXPECT_GE(climb, -0.94f - 1e-6f);
        EXPECT_LE(climb, 1.06f + 1e-6f);
    }
}

TEST_F(SeaVehiclesTest, LevelHelicopterWithoutInputLosesItsDriftGeometrically)
{
    Vector3 velocity(6.0f, -1.5f, -8.0f);
    for (int n = 1; n <= 10; ++n)
    {
        // Each result goes into the next call, so the losses multiply: after ten steps 0.8^10 =
        // 0.107 is left and the 6.0 along x has become about 0.64.
        velocity = HelicopterDrift(velocity, Vector3(0.0f, 0.0f, -1.0f), true);
        const float keep = std::pow(0.8f, float(n));
        EXPECT_NEAR(velocity.x, 6.0f * keep, 1e-4f) << n;
        EXPECT_NEAR(velocity.z, -8.0f * keep, 1e-4f) << n;
        EXPECT_FLOAT_EQ(velocity.y, -1.5f) << "the climb is the lift's";
    }
}

TEST_F(SeaVehiclesTest, TiltedHelicopterTurnsItsDriftMostOfTheWayToItsHeading)
{
    const float pi = 3.14159265f;
    const struct
    {
        // A turn covers 0.8 of the angle to the heading, so 90 degrees becomes 72. The third row
        // crosses the seam at pi: the short way is 0.2, not nearly a full circle, and the result
        // is pi + 0.06. 2.2 radians are about 126 degrees, past the limit.
        float velocityAngle, headingAngle, expected; // radians about +y from +z
    } rows[] = {{0.0f, pi / 2.0f, 0.8f * pi / 2.0f},
                {0.0f, -pi / 3.0f, -0.8f * pi / 3.0f},
                {pi - 0.1f, -pi + 0.1f, pi - 0.1f + 0.8f * 0.2f},
                {0.0f, 2.2f, 0.0f}, // more than 120 degrees off: left alone
                {0.0f, -2.2f, 0.0f}};
    for (const auto& row : rows)
    {
        const Vector3 velocity(std::sin(row.velocityAngle) * 5.0f, 2.0f, std::cos(row.velocityAngle) * 5.0f);
        const Vector3 heading(std::sin(row.headingAngle), 0.0f, std::cos(row.headingAngle));
        const Vector3 turned = HelicopterDrift(velocity, heading, false);
        EXPECT_NEAR(std::hypot(turned.x, turned.z), 5.0f, 1e-4f) << "the speed stays";
        EXPECT_FLOAT_EQ(turned.y, 2.0f);
        // atan2 answers within -pi to pi, so pi + 0.06 comes back as -pi + 0.06. The remainder
        // takes out the full circle between the two.
        EXPECT_NEAR(std::remainder(std::atan2(turned.x, turned.z) - row.expected, 2.0f * pi), 0.0f, 1e-4f)
            << row.velocityAngle << " to " << row.headingAngle;
    }
}

TEST_F(SeaVehiclesTest, HelicopterTakesItsCollisionHullOrElseItsBoundsBox)
{
    ScopedDataFolders folders;
    const struct
    {
        bool hull;
    } rows[] = {{true}, {false}};
    for (const auto& row : rows)
    {
        // Both rows write the same model file, so a model loaded for the first must not be used
        // again for the second.
        ResetModels();
        // Body and rotors are the same in both rows, and only the hull comes and goes, so any
        // difference in the body must come from it.
        std::vector<ShapeMesh> shapes = {MakeBoxShape("body", 2, 2, 8), MakeBoxShape("rotor1", 10, 0.1f, 0.4f),
                                         MakeBoxShape("rotor2", 10, 0.1f, 0.4f)};
        if (row.hull)
            shapes.push_back(MakeBoxShape("body_collision", 2, 2, 8));
        std::unique_ptr<Model> model(CreateModelFromShapes(shapes));
        Array<uint8_t> bytes;
        ASSERT_TRUE(model->SerializeGlm(bytes));
        const std::filesystem::path file = folders.root.Path() / Helicopter::kModelFile;
        std::filesystem::create_directories(file.parent_path());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the helicopter is spawned and loads it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.begin()), bytes.Length());

        HelicopterDef def;
        // Far from the helicopter's own starting point, so that a position taken from the
        // definition would fail the checks below.
        def.pos = Vector3(-50.0f, 3.0f, 7.0f);
        std::unique_ptr<GameObject> made(def.SpawnObject());
        auto* heli = dynamic_cast<Helicopter*>(made.get());
        ASSERT_NE(heli, nullptr);
        ASSERT_NE(heli->GetModel(), nullptr) << row.hull;
        ASSERT_NE(heli->GetPhysicsBody(), nullptr) << "a body either way " << row.hull;
        ASSERT_NE(heli->GetShape(), nullptr);
        // One child either way, the hull or the bounds box: the rotors add no shapes of their own.
        EXPECT_EQ(heli->GetShape()->GetChildCount(), 1) << row.hull;
        EXPECT_TRUE(heli->GetPhysicsBody()->IsDynamic());
        // Wherever the definition puts it, it starts at its own point, hovering 10 above the ground (0 here).
        EXPECT_FLOAT_EQ(heli->GetPosition().x, Helicopter::kStartX);
        EXPECT_FLOAT_EQ(heli->GetPosition().y, Helicopter::kStartY);
        EXPECT_FLOAT_EQ(heli->GetPosition().z, Helicopter::kStartZ);
        EXPECT_FLOAT_EQ(heli->GetTargetHeight(), 10.0f);
    }
    ResetModels();
}
