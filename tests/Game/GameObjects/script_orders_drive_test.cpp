// Computer tanks of the sample build on the hills plateau, driven by the orders of mission-script actions
// (the actions run as a trigger's script runs them, with their lists filled by code): a patrolling tank keeps
// to its circle, a path tank passes every point of its path, a defender settles near its charge.
#include "SampleTanksFixture.h"
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_Defend.h"
#include "Game/GameMap/Script/actions/SAAI_Navigator_Halt.h"
#include "Game/GameMap/Script/actions/SAAI_Navigator_MovePath.h"
#include "Game/GameMap/Script/actions/SAAI_Navigator_Patrol.h"
#include "Game/GameMap/Script/actions/SASetControl.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/math/Random.h"
#include "SDK/utils/RequestQueue.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
class ScriptOrdersDriveTest : public SampleTanksFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GlobalRandom().Seed(2024);
        LoadSampleTanks(nullptr);
        UseHillsNavigation();
    }
    // A computer tank spawned from its definition at (x, z) on team 0, halted; its definition is returned.
    TankDef* SpawnComputerTank(float x, float z)
    {
        TankDef* def = NewSampleDef("sample_medium", 0, x, z);
        if (!def)
            return nullptr;
        def->aiDifficulty = 1.0f;
        auto* tank = static_cast<TankObject*>(def->SpawnObject());
        if (!tank)
            return nullptr;
        mode->AddObject(tank);
        tank->AddToPhysicsWorld(nullptr);
        mode->GetTeamList()->SetObjectTeam(tank, def->team);
        mode->EnableObject(tank);
        auto* actor = new GameActor();
        actor->SetObject(tank);
        tank->SetActor(actor);
        tank->SetupAI();
        mode->AddActor(actor);
        return def;
    }
    MapPointDef* Point(float x, float z, float size)
    {
        points.push_back(std::make_unique<MapPointDef>());
        points.back()->SetPosition(Vector3(x, kPlateauHeight, z));
        points.back()->SetScaleVector(Vector3(size, size, size));
        return points.back().get();
    }
    void Step()
    {
        FrameTime = kTankStep;
        RequestQueue::UpdateAll();
        mode->Update();
        mode->StepPhysics(0);
    }
    static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

    std::vector<std::unique_ptr<MapPointDef>> points;
};
} // namespace

TEST_F(ScriptOrdersDriveTest, UnitsFollowTheirScriptOrders)
{
    TankDef* runner = SpawnComputerTank(20.0f, -36.0f);
    TankDef* patroller = SpawnComputerTank(-30.0f, -30.0f);
    TankDef* charge = SpawnComputerTank(0.0f, 0.0f);
    TankDef* defender = SpawnComputerTank(30.0f, 40.0f);
    for (TankDef* def : {patroller, runner, charge, defender})
    {
        ASSERT_NE(def, nullptr);
        ASSERT_NE(def->GetObject(), nullptr);
        ASSERT_NE(def->GetObject()->GetActor(), nullptr);
    }
    // The circle is wider than the distance at which a move counts as arrived, so each point is a drive.
    MapPointDef* circle = Point(-30.0f, -30.0f, 40.0f);
    MapPathDef road;
    const std::vector<MapPointDef*> marks = {Point(20.0f, -30.0f, 6.0f), Point(45.0f, -15.0f, 6.0f),
                                             Point(45.0f, 15.0f, 6.0f)};
    for (MapPointDef* mark : marks)
        road.AddPoint(mark);

    SAAI_Navigator_Patrol patrol;
    patrol.object.Add(patroller);
    patrol.location = circle; // radius -1: the location's size
    SAAI_Navigator_MovePath movePath;
    movePath.object.Add(runner);
    movePath.path.Add(&road);
    SAAI_Navigator_Halt halt;
    halt.object.Add(charge);
    SAAI_ArmedNavigator_Defend defend;
    defend.object.Add(defender);
    defend.target = charge;
    for (ScriptAction* action : std::initializer_list<ScriptAction*>{&patrol, &movePath, &halt, &defend})
        EXPECT_EQ(action->Execute(nullptr), ActionResult::CONTINUE);

    auto controllerOf = [](TankDef* def) {
        return dynamic_cast<NavigatorAIController*>(def->GetObject()->GetActor()->GetController());
    };
    ASSERT_EQ(controllerOf(patroller)->GetActionKind(), AI_PATROL);
    EXPECT_FLOAT_EQ(controllerOf(patroller)->GetRoamRadius(), 40.0f);
    ASSERT_EQ(controllerOf(runner)->GetActionKind(), AI_MOVE_PATHS);
    ASSERT_EQ(controllerOf(defender)->GetActionKind(), AI_DEFEND);

    GameObject* patrolTank = patroller->GetObject();
    GameObject* runTank = runner->GetObject();
    const Vector3 patrolStart = patrolTank->GetPosition();
    float farthestFromCircle = 0.0f;
    float patrolTravel = 0.0f;
    std::vector<float> closestToMark(marks.size(), 1e30f);
    for (int i = 0; i < 24 * 30; ++i)
    {
        Step();
        farthestFromCircle = std::max(farthestFromCircle, Flat(patrolTank->GetPosition(), circle->GetPosition()));
        patrolTravel = std::max(patrolTravel, Flat(patrolTank->GetPosition(), patrolStart));
        for (size_t m = 0; m < marks.size(); ++m)
            closestToMark[m] = std::min(closestToMark[m], Flat(runTank->GetPosition(), marks[m]->GetPosition()));
    }
    EXPECT_GT(patrolTravel, 8.0f) << "the patrolling tank drives";
    EXPECT_LT(farthestFromCircle, 40.0f + 10.0f) << "and keeps to its circle";
    for (size_t m = 0; m < marks.size(); ++m)
        EXPECT_LT(closestToMark[m], 6.0f + 6.0f) << "the path tank passes point " << m;
    const float defenderGap = Flat(defender->GetObject()->GetPosition(), charge->GetObject()->GetPosition());
    EXPECT_LT(defenderGap, 20.0f + 10.0f) << "the defender settles near its charge";
    EXPECT_LT(Flat(charge->GetObject()->GetPosition(), Vector3(0.0f, 0.0f, 0.0f)), 3.0f) << "the charge halts";
}

TEST_F(ScriptOrdersDriveTest, AScriptDrivenTankMovesAlongItsControlVector)
{
    // A computer tank told to halt would stand; the script's control vector drives it forward instead.
    TankDef* driven = SpawnComputerTank(0.0f, 20.0f);
    ASSERT_NE(driven, nullptr);
    SAAI_Navigator_Halt halt;
    halt.object.Add(driven);
    halt.Execute(nullptr);
    SASetControl drive;
    drive.obj.Add(driven);
    drive.control = Vector2(0.0f, 1.0f);
    drive.Execute(nullptr);
    GameObject* tank = driven->GetObject();
    const Vector3 start = tank->GetPosition();
    for (int i = 0; i < 24 * 5; ++i)
        Step();
    EXPECT_GT(Flat(tank->GetPosition(), start), 5.0f) << "driven by the script";
    // Without the override the halted tank comes to a stop.
    drive.overrideControl = false;
    drive.Execute(nullptr);
    for (int i = 0; i < 24 * 5; ++i)
        Step();
    const Vector3 stopped = tank->GetPosition();
    for (int i = 0; i < 24 * 2; ++i)
        Step();
    EXPECT_LT(Flat(tank->GetPosition(), stopped), 1.0f) << "and stands once the script lets go";
}
