// A computer tank on the flat plateau of the hills map, driven only by its actor's navigator controller and
// navigator through the tank's own computer driving, drive request and state taken back from the body:
// sent to a point it turns toward it, drives there and stops within the arrival radius; sent after an
// object it stops short of it; free to kill, it goes for the nearest enemy combat object it sees. The run goes
// into test-output/tank_computer_drive.csv.
#include "TankFixture.h"

#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/SpawnPointObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"

#include <memory>
#include <vector>

namespace
{
// An object that computer units may fight (its AI-target flag set, as a vehicle's initialisation sets it).
class CombatDummy : public GameObject
{
public:
    bool TakesHitDamage() override { return true; }
};
} // namespace

class TankComputerDriveTest : public TankObjectFixture
{
protected:
    void SetUp() override
    {
        TankObjectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        csv = OpenDriveTrace(root, "tank_computer_drive.csv", "phase,step,x,z,heading,steer,throttle,distance");
    }
    void TearDown() override
    {
        if (csv)
            std::fclose(csv);
        TankObjectFixture::TearDown();
    }
    void MatchStep(const char* phase, const Vector3& goal)
    {
        TankObjectFixture::MatchStep();
        const Vector3 p = object->GetPosition();
        if (csv)
            std::fprintf(csv, "%s,%d,%.3f,%.3f,%.4f,%.3f,%.3f,%.2f\n", phase, ++steps, p.x, p.z,
                         std::atan2(-object->GetDirection().x, -object->GetDirection().z), object->driveSteer,
                         object->driveThrottle, DistanceTo(goal));
    }
    void PlaceObject(float x, float z, float heading)
    {
        TankObjectFixture::PlaceObject(x, z, heading);
        for (int i = 0; i < 48; ++i)
            MatchStep("settle", Vector3());
    }

    std::FILE* csv = nullptr;
    int steps = 0;
};

TEST_F(TankComputerDriveTest, DrivesToTheGoalAndStops)
{
    // Facing -Z, the goal 90 m off to the right (+X): it has to turn before it can go.
    PlaceObject(-45.0f, 0.0f, 0.0f);
    const Vector3 goal(45.0f, kPlateauHeight, 0.0f);
    ASSERT_GT(DistanceTo(goal), 85.0f);
    controller->MoveTo(goal, -1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE);

    float closest = DistanceTo(goal);
    int arrivedAt = -1;
    for (int i = 0; i < 24 * 60 && arrivedAt < 0; ++i)
    {
        MatchStep("drive", goal);
        closest = std::min(closest, DistanceTo(goal));
        if (i == 24)
        {
            EXPECT_GT(object->driveSteer, 0.0f) << "turns right toward the goal";
        }
        if (navigator->GetMovementState() == NAVIGATOR_STATE_IDLE)
            arrivedAt = i;
    }
    ASSERT_GE(arrivedAt, 0) << "never arrived; closest " << closest;
    // The path's last point is passed within the last-point radius plus the arrival radius; the move ends.
    const float pathEnd = navigator->GetLastPointRadius() + AI_MOVE_ARRIVAL_RADIUS;
    EXPECT_LE(DistanceTo(goal), pathEnd + 1.0f);
    // Arrived: no drive request any more, and the tank comes to rest near the goal.
    for (int i = 0; i < 24 * 5; ++i)
        MatchStep("stop", goal);
    EXPECT_EQ(object->throttleInput, 0.0f);
    EXPECT_LT(std::fabs(tank->GetForwardSpeed()), 0.5f);
    EXPECT_LT(DistanceTo(goal), pathEnd + 6.0f);
    // The drawn copies follow the body.
    EXPECT_LT((object->prevPosition - object->GetPosition()).Length(), 0.5f);
}

TEST_F(TankComputerDriveTest, AttackingStopsShortOfTheTarget)
{
    PlaceObject(-50.0f, 0.0f, -MathPi / 2.0f); // facing +X
    GameObject target;
    target.SetEnabled(true);
    target.SetPosition(Vector3(50.0f, kPlateauHeight, 0.0f));
    // The stand is measured without circling (which keeps the tank moving 20 to 40 from its target).
    controller->SetKillTargetManeuvers(false, 0.87266463f, 20.0f, 40.0f, 12.0f, 6.0f, 20.0f, 0.03f);
    controller->AttackTargetAggr(&target, 100.0f, 50.0f, true, -1.0f);
    EXPECT_EQ(controller->GetTarget(), &target);
    for (int i = 0; i < 24 * 40; ++i)
        MatchStep("attack", target.GetPosition());
    // A followed object is driven at until the path's end is within the last-point radius plus the arrival
    // radius; the tank waits there and plans again.
    const float distance = DistanceTo(target.GetPosition());
    EXPECT_GT(distance, navigator->GetPathEndRadius() - 8.0f);
    EXPECT_LT(distance, navigator->GetPathEndRadius() + 8.0f);
    EXPECT_LT(std::fabs(tank->GetForwardSpeed()), 0.5f);
    // The target leaving the match ends the attack.
    actor->GetController()->OnObjectRemoved(&target);
    EXPECT_EQ(controller->GetTarget(), nullptr);
    EXPECT_EQ(navigator->GetTarget(), nullptr);
}

TEST_F(TankComputerDriveTest, FreeKillGoesForTheNearestSightedEnemy)
{
    mode->CreateTeams();
    auto* sighting = new GameObjectSighting();
    mode->SetSighting(sighting); // owned by the mode
    PlaceObject(0.0f, 0.0f, 0.0f);
    mode->AddObject(object);
    mode->GetTeamList()->SetObjectTeam(object, 0);
    mode->EnableObject(object);
    // Two enemies ahead, the nearer one off to the left; a friend and the enemy's base marker nearer still.
    // The marker's definition outlives the objects made from it.
    SpawnPointDef markerDef;
    std::vector<std::unique_ptr<GameObject>> others;
    auto place = [&](int team, float x, float z, bool marker = false) {
        if (marker)
            others.push_back(std::make_unique<SpawnPointObject>(&markerDef));
        else
            others.push_back(std::make_unique<CombatDummy>());
        GameObject* o = others.back().get();
        o->SetPosition(Vector3(x, kPlateauHeight, z));
        mode->AddObject(o);
        mode->GetTeamList()->SetObjectTeam(o, team);
        mode->EnableObject(o);
        return o;
    };
    place(0, 0.0f, -30.0f);
    place(1, 20.0f, -20.0f, true)->ShowAsMapMarker(1);
    GameObject* nearer = place(1, -60.0f, -60.0f);
    place(1, 0.0f, -150.0f);
    ASSERT_EQ(mode->GetTeamList()->GetRelation(0, 1), TEAM_RELATION_ENEMY);

    // A target is chosen for a weapon to shoot: the tank gets a gun whose aim takes any target.
    auto* gun = new Weapon();
    object->AddWeaponEntry(gun);
    gun->SetWeaponAI(new WeaponAI());
    // Straight at the enemy, not circling it: the test follows the approach to the navigator's path end.
    controller->SetKillTargetManeuvers(false, 0.87266463f, 20.0f, 40.0f, 12.0f, 6.0f, 20.0f, 0.03f);
    controller->FreeKill(-1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_FREEKILL);
    for (int i = 0; i < 24 * 30; ++i)
    {
        sighting->Update();
        MatchStep("freekill", nearer->GetPosition());
    }
    EXPECT_EQ(controller->GetTarget(), nearer);
    EXPECT_EQ(navigator->GetTarget(), nearer);
    EXPECT_NEAR(DistanceTo(nearer->GetPosition()), navigator->GetPathEndRadius(), 8.0f);
    // The mode would delete what it still holds; these are the test's.
    for (auto& o : others)
        mode->RemoveObjectEntry(o.get());
    mode->RemoveObjectEntry(object);
}
