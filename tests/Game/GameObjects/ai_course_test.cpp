// Computer tanks of the medium sample build on the AI course (its flat ground, its wall boxes as static bodies
// and the navigation the generator builds from the same layout), driven only by their controllers and
// navigators: through the gate, into a box put in the way after planning (stuck, backing out, driving on),
// past a parked team-mate, four meeting four in the corridor, the pond's clearance, and two seeded runs
// that trace alike. Each run traces state, drive values and urgency per step into build/test-output/.
#include "SampleTanksFixture.h"

#include "SDK/GameNavigation/NavPath.h"
#include "SDK/GameObjects/GroundObject.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/Random.h"
#include "tools/datagen/AiCourseLayout.h"

#include <sstream>

namespace
{
class AiCourseTest : public SampleTanksFixture
{
protected:
    GeoTerrain* MakeTerrain() override { return BuildTerrainFromHeightMap(AiCourse::TerrainParams()); }
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(nullptr);
        ground = terrain->GetHeight(0.0f, 0.0f);
        for (const AiCourse::Box& b : AiCourse::kWalls)
            AddBox(b.x0, b.z0, b.x1, b.z1);
        static Array<uint8_t> file;
        if (file.IsEmpty())
        {
            NavGeometrySoup soup;
            NavBuildSettings settings;
            AiCourse::AddNavigationGeometry(*terrain, ground, soup, settings);
            ASSERT_TRUE(BuildNavigationFile(soup, settings, file));
        }
        auto* navigation = new GameNavigation();
        ASSERT_TRUE(navigation->Load(file.Length(), &file[0]));
        mode->SetNavigation(navigation);
    }
    void TearDown() override
    {
        for (PhysicsBody* body : bodies)
        {
            if (mode && World())
                World()->RemoveBody(body);
            delete body;
        }
        bodies.clear();
        for (PhysicsShape* shape : shapes)
            delete shape;
        shapes.clear();
        if (trace)
            std::fclose(trace);
        trace = nullptr;
        SampleTanksFixture::TearDown();
    }
    // A static box on the ground, as tall as the walls.
    void AddBox(float x0, float z0, float x1, float z1)
    {
        const float h = AiCourse::kWallHeight;
        shapes.push_back(PhysicsShape::CreateBox((x1 - x0) / 2, h / 2, (z1 - z0) / 2));
        PhysicsBody* body = new PhysicsBody(0.0f, At((x0 + x1) / 2, ground + h / 2, (z0 + z1) / 2, 0.0f), shapes.back(),
                                            GroundObject::kBodyGroup, GroundObject::kBodyMask, false);
        World()->AddBody(body);
        bodies.push_back(body);
    }
    // A computer tank of the team at (x, z) facing the heading, at full skill, halting until told.
    TankObject* AddComputerTank(int team, float x, float z, float heading)
    {
        TankDef* def = NewSampleDef("sample_medium", team, x, z);
        if (!def)
            return nullptr;
        def->aiDifficulty = 1.0f;
        def->defaultAiAction = 1; // halt
        TankObject* tank = AddSampleTank(def);
        tank->SetTransform(At(x, ground + 1.0f, z, heading));
        auto* actor = new GameActor();
        actor->SetObject(tank);
        tank->SetActor(actor);
        tank->SetupAI();
        mode->AddActor(actor); // owned by the mode
        tanks.push_back(tank);
        return tank;
    }
    static NavigatorAI* Nav(TankObject* tank) { return static_cast<NavigatorAI*>(tank->GetActor()->GetAI()); }
    static NavigatorAIController* Controller(TankObject* tank)
    {
        return static_cast<NavigatorAIController*>(tank->GetActor()->GetController());
    }
    void Trace(const char* name)
    {
        trace = OpenDriveTrace(root, name, "step,tank,x,z,state,steer,distance,limit,urgency");
        csv.str("");
    }
    // A match step; every tank's line goes into the trace.
    void Step()
    {
        FrameTime = kTankStep;
        mode->Update();
        RequestQueue::UpdateAll();
        mode->StepPhysics(0);
        ++steps;
        for (size_t i = 0; i < tanks.size(); ++i)
        {
            NavigatorAI* nav = Nav(tanks[i]);
            float steer, distance, limit;
            nav->GetDriveInput(steer, distance, limit, false);
            const Vector3 p = tanks[i]->GetPosition();
            char line[200];
            std::snprintf(line, sizeof(line), "%d,%zu,%.3f,%.3f,%d,%.4f,%.3g,%.3g,%.3f\n", steps, i, p.x, p.z,
                          nav->GetMovementState(), steer, distance, limit, nav->GetUrgency());
            csv << line;
            if (trace)
                std::fputs(line, trace);
        }
    }
    static float Gap(GameObject* a, const Vector3& b)
    {
        return std::hypot(a->GetPosition().x - b.x, a->GetPosition().z - b.z);
    }
    // Steps until the controller's move ended (the navigator idle), at most the seconds given; the steps
    // taken, or -1 when it did not.
    int DriveUntilArrived(TankObject* tank, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 24.0f); ++i)
        {
            Step();
            if (Nav(tank)->GetMovementState() == NAVIGATOR_STATE_IDLE)
                return i + 1;
        }
        return -1;
    }
    // The gate run: one tank from the corridor's east end through the gate; the trace as text.
    std::string GateRun(const char* traceName, int* arrivedAt)
    {
        Trace(traceName);
        TankObject* tank = AddComputerTank(0, 40.0f, 0.0f, -MathPi / 2.0f);
        EXPECT_NE(tank, nullptr);
        if (!tank)
            return "";
        const Vector3 goal(155.0f, ground, 0.0f);
        Controller(tank)->MoveTo(goal, -1.0f);
        *arrivedAt = DriveUntilArrived(tank, 60.0f);
        EXPECT_GT(tank->GetPosition().x, AiCourse::kWalls[4].x1) << "went through the gate";
        EXPECT_LT(Gap(tank, goal), Nav(tank)->GetLastPointRadius() + AI_MOVE_ARRIVAL_RADIUS + 2.0f);
        return csv.str();
    }

    float ground = 0.0f;
    std::vector<PhysicsShape*> shapes;
    std::vector<PhysicsBody*> bodies;
    std::vector<TankObject*> tanks; // the mode's
    std::FILE* trace = nullptr;
    std::ostringstream csv;
    int steps = 0;
};
} // namespace

TEST_F(AiCourseTest, ATankSentThroughTheGateArrivesWithinAMinute)
{
    int arrivedAt = -1;
    GateRun("ai_course_gate.csv", &arrivedAt);
    EXPECT_GT(arrivedAt, 0) << "arrived within 60 s";
}

TEST_F(AiCourseTest, TwoSeededRunsTraceAlike)
{
    // Each run sets the match up afresh after seeding the one generator.
    auto run = [&](const char* name, int* arrivedAt) {
        TearDown();
        tanks.clear();
        steps = 0;
        SeedGlobalRandom(87);
        SetUp();
        return GateRun(name, arrivedAt);
    };
    int first = -1, second = -1;
    const std::string a = run("ai_course_seeded_a.csv", &first);
    const std::string b = run("ai_course_seeded_b.csv", &second);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the two traces differ";
}

TEST_F(AiCourseTest, ABoxInTheWayMakesItBackOutAndDriveOn)
{
    Trace("ai_course_box.csv");
    TankObject* tank = AddComputerTank(0, -40.0f, 0.0f, -MathPi / 2.0f);
    ASSERT_NE(tank, nullptr);
    Controller(tank)->MoveTo(Vector3(50.0f, ground, 0.0f), -1.0f);
    for (int i = 0; i < 24 && !Nav(tank)->GetPath(); ++i)
        Step();
    ASSERT_NE(Nav(tank)->GetPath(), nullptr);
    // The path knows nothing of the box put across the corridor now.
    const float boxX = -20.0f;
    AddBox(boxX, -AiCourse::kCorridorHalfWidth, boxX + 4.0f, AiCourse::kCorridorHalfWidth);
    int contact = -1, stuck = -1, backedOut = -1;
    for (int i = 0; i < 24 * 30 && backedOut < 0; ++i)
    {
        Step();
        const int state = Nav(tank)->GetMovementState();
        if (contact < 0 && tank->GetPosition().x > boxX - 5.0f)
            contact = i;
        if (stuck < 0 && state == NAVIGATOR_STATE_FORWARD_RECOVERY)
            stuck = i;
        // The step that enters the state leaves the drive values as they were; from the next one it backs.
        if (stuck >= 0 && stuck < i && state == NAVIGATOR_STATE_FORWARD_RECOVERY)
        {
            float steer, distance, limit;
            Nav(tank)->GetDriveInput(steer, distance, limit, false);
            EXPECT_EQ(distance, -1e30f);
        }
        if (stuck >= 0 && backedOut < 0 && state != NAVIGATOR_STATE_FORWARD_RECOVERY)
        {
            backedOut = i;
            EXPECT_EQ(state, NAVIGATOR_STATE_FORWARD);
        }
    }
    ASSERT_GE(contact, 0) << "never reached the box";
    ASSERT_GE(stuck, 0) << "never stuck";
    EXPECT_LE(stuck - contact, static_cast<int>(5.5f * 24.0f)) << "stuck within 5.5 s of contact";
    ASSERT_GE(backedOut, 0);
    EXPECT_GE(backedOut - stuck, 2 * 24 - 1) << "backs out for 2 s or more";
    EXPECT_LE(backedOut - stuck, 3 * 24 + 2) << "and for 3 s at most";
    EXPECT_LT(tank->GetPosition().x, boxX) << "never through the box";
}

TEST_F(AiCourseTest, AParkedTeamMateIsPassedOutsideItsOutline)
{
    Trace("ai_course_parked.csv");
    TankObject* parked = AddComputerTank(0, 0.0f, 2.0f, -MathPi / 2.0f);
    TankObject* tank = AddComputerTank(0, -50.0f, 0.0f, -MathPi / 2.0f);
    ASSERT_NE(parked, nullptr);
    ASSERT_NE(tank, nullptr);
    const Vector3 goal(40.0f, ground, 0.0f);
    Controller(tank)->MoveTo(goal, -1.0f);
    float closest = 1e30f;
    bool detoured = false;
    int arrivedAt = -1;
    for (int i = 0; i < 24 * 60 && arrivedAt < 0; ++i)
    {
        Step();
        closest = std::min(closest, Gap(tank, parked->GetPosition()));
        if (const NavPath* path = Nav(tank)->GetPath())
            detoured = detoured || path->GetCount() > 2;
        if (Nav(tank)->GetMovementState() == NAVIGATOR_STATE_IDLE)
            arrivedAt = i;
    }
    EXPECT_TRUE(detoured) << "its path went round the parked tank";
    EXPECT_GE(arrivedAt, 0) << "arrived within 60 s";
    // The outline is the parked tank's bounds grown by 3.5: its centre stays at least that far off.
    const BoundingBox& bounds = parked->GetLocalBounds();
    EXPECT_GT(closest, NavigatorAI::kOutlineMargin + 0.5f * std::min(bounds.GetSize().x, bounds.GetSize().z));
}

TEST_F(AiCourseTest, FourMeetingFourInTheCorridorAllArrive)
{
    Trace("ai_course_corridor.csv");
    std::vector<TankObject*> west, east;
    // Two rows of four facing each other across the corridor; each tank's goal lies beyond the far mouth,
    // the goals far enough apart that the first to arrive do not wall in the others' goals.
    std::vector<Vector3> goals;
    for (int k = 0; k < 4; ++k)
    {
        const float z = -15.0f + 10.0f * k, goalZ = -45.0f + 30.0f * k;
        west.push_back(AddComputerTank(0, -80.0f, z, -MathPi / 2.0f));
        goals.push_back(Vector3(105.0f, ground, goalZ));
        east.push_back(AddComputerTank(0, 80.0f, z, MathPi / 2.0f));
        goals.push_back(Vector3(-105.0f, ground, goalZ));
        ASSERT_NE(west[k], nullptr);
        ASSERT_NE(east[k], nullptr);
    }
    for (size_t t = 0; t < tanks.size(); ++t)
        Controller(tanks[t])->MoveTo(goals[t], -1.0f);
    // A move ends when its path ends; one that ended short of its goal (its path cut where team-mates stood
    // round the goal) is sent again, as a commander would. Arrived: the move ended at the path's end radius.
    const float arrival = Nav(tanks[0])->GetLastPointRadius() + AI_MOVE_ARRIVAL_RADIUS + 5.0f;
    int arrived = 0;
    std::vector<bool> done(tanks.size(), false);
    for (int i = 0; i < 24 * 120 && arrived < 8; ++i)
    {
        Step();
        for (size_t t = 0; t < tanks.size(); ++t)
        {
            if (done[t] || Nav(tanks[t])->GetMovementState() != NAVIGATOR_STATE_IDLE)
                continue;
            if (Gap(tanks[t], goals[t]) < arrival)
            {
                done[t] = true;
                ++arrived;
            }
            else
                Controller(tanks[t])->MoveTo(goals[t], -1.0f);
        }
    }
    EXPECT_EQ(arrived, 8) << "all arrived within 120 s";
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_GT(west[k]->GetPosition().x, 40.0f) << "west tank " << k << " came through";
        EXPECT_LT(east[k]->GetPosition().x, -40.0f) << "east tank " << k << " came through";
    }
}

TEST_F(AiCourseTest, ThePondsClearanceIsMeasuredBesideItAndNoneFarAway)
{
    const AiCourse::Area& pond = AiCourse::kPond;
    TankObject* beside = AddComputerTank(0, (pond.x0 + pond.x1) / 2, pond.z0 - 12.0f, 0.0f);
    TankObject* far = AddComputerTank(0, 100.0f, -100.0f, 0.0f);
    ASSERT_NE(beside, nullptr);
    ASSERT_NE(far, nullptr);
    for (int i = 0; i < 24; ++i)
        Step();
    EXPECT_LT(Nav(beside)->GetHazardClearance(), 50.0f);
    EXPECT_GT(Nav(beside)->GetHazardClearance(), 8.0f);
    EXPECT_EQ(Nav(far)->GetHazardClearance(), 1e30f);
    // Destinations are projected onto ground, never into the pond.
    Controller(beside)->MoveTo(Vector3((pond.x0 + pond.x1) / 2, ground, (pond.z0 + pond.z1) / 2), -1.0f);
    const Vector3 goal = Nav(beside)->GetDestination();
    EXPECT_FALSE(goal.x > pond.x0 + 1.0f && goal.x < pond.x1 - 1.0f && goal.z > pond.z0 + 1.0f && goal.z < pond.z1 - 1.0f)
        << goal.x << ", " << goal.z;
}
