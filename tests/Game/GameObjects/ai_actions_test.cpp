// The path, patrol, defend and roaming actions of the computer controller, who counts as a target (classes,
// the target list, stealth), the queue stepping long runs of finished records in a loop, removals that leave no
// member naming the removed object, and the saved record: it round-trips in the middle of a sequence, and a
// short record changes nothing.
#include "NavigatorFixture.h"

#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class ActionUnit : public NavTestUnit
{
public:
    explicit ActionUnit(ObjectDef* def) : NavTestUnit(def) {}
    void MakeAttackable(bool on) { m_hitDamage = on ? 1 : 0; }
    // The object owns its stealth component.
    void UseStealth(GameObjectStealth* stealth) { m_stealth = stealth; }
};

// A stealth component whose detection of everything the test sets.
class TestStealth : public GameObjectStealth
{
public:
    float GetDetectionTime(GameObject*) override { return time; }
    float time = 0.0f;
};

class AIActionsTest : public NavigatorFixture
{
protected:
    void SetUp() override
    {
        NavigatorFixture::SetUp();
        sighting = new GameObjectSighting();
        mode->SetSighting(sighting);
    }
    NavTestUnit* MakeUnit(TankDef* def) override
    {
        def->defaultAiAction = 1; // halted until the test commands it
        return new ActionUnit(def);
    }
    ActionUnit* Add(int team, float x, float z, bool withController = false)
    {
        auto* unit = static_cast<ActionUnit*>(AddUnit(team, x, z, 0.0f, withController));
        unit->MakeAttackable(true);
        sighting->AddObject(unit);
        sighting->SetSphereRadius(unit, 400.0f);
        if (withController)
        {
            auto* gun = new Weapon();
            unit->AddWeaponEntry(gun);
            gun->SetWeaponAI(new WeaponAI());
        }
        return unit;
    }
    static NavigatorAIController* Ctl(GameObject* unit)
    {
        return static_cast<NavigatorAIController*>(unit->GetActor()->GetController());
    }
    static float Flat(const Vector3& a, const Vector3& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
    // Path points A, B, C along x, radius 10 each.
    static Array<BoundingSphere> ThreePoints()
    {
        Array<BoundingSphere> points;
        points.Add(BoundingSphere(Vector3(40.0f, 0.0f, 0.0f), 10.0f));
        points.Add(BoundingSphere(Vector3(120.0f, 0.0f, 0.0f), 11.0f));
        points.Add(BoundingSphere(Vector3(200.0f, 0.0f, 0.0f), 12.0f));
        return points;
    }
    // Puts the unit on the navigator's destination and tells the controller it arrived.
    void Arrive(ActionUnit* unit)
    {
        const Vector3 at = Ctl(unit)->GetDestination();
        unit->Place(at.x, at.z, 0.0f);
        Ctl(unit)->OnPathFinished();
    }

    GameObjectSighting* sighting = nullptr;
};

int CountReports(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }
} // namespace

TEST_F(AIActionsTest, PathsDriveFromTheSecondPointAndWrapOnlyWhenLooping)
{
    struct Case
    {
        const char* name;
        bool loop;
        std::vector<int> visits; // path indices driven to, in order; -1 marks the action over
    };
    const Case cases[] = {
        {"no loop", false, {1, 2, -1}},
        {"loop", true, {1, 2, 0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ActionUnit* self = Add(0, 0.0f, 0.0f, true);
        NavigatorAIController* controller = Ctl(self);
        controller->SetMaxPathDistance(0.0f); // the exact centres
        const Array<BoundingSphere> points = ThreePoints();
        controller->MovePaths(points, c.loop, -1.0f);
        for (size_t i = 0; i < c.visits.size(); ++i)
        {
            if (c.visits[i] < 0)
            {
                EXPECT_EQ(controller->GetActionKind(), AI_HALT) << "the path ended";
                break;
            }
            ASSERT_EQ(controller->GetActionKind(), AI_MOVE_PATHS) << "visit " << i;
            EXPECT_EQ(controller->GetPathIndex(), c.visits[i]);
            EXPECT_NEAR(Flat(controller->GetDestination(), points[c.visits[i]].centre), 0.0f, 1e-3f);
            EXPECT_FLOAT_EQ(controller->GetArrivalRadius(), points[c.visits[i]].radius);
            Arrive(self);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(AIActionsTest, PathPointEdgeCases)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    NavigatorAIController* controller = Ctl(self);
    Array<BoundingSphere> one;
    one.Add(BoundingSphere(Vector3(60.0f, 0.0f, 30.0f), 8.0f));
    // One point without loop: past the end at the first choice, finished at once.
    controller->MovePaths(one, false, -1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    // With loop: that point again and again.
    controller->SetMaxPathDistance(0.0f);
    controller->MovePaths(one, true, -1.0f);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(controller->GetActionKind(), AI_MOVE_PATHS);
        EXPECT_NEAR(Flat(controller->GetDestination(), one[0].centre), 0.0f, 1e-3f);
        Arrive(self);
    }
    // The spread stays within the maximum path distance.
    controller->SetMaxPathDistance(20.0f);
    controller->MovePaths(ThreePoints(), true, -1.0f);
    Vector3 point;
    float radius = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_TRUE(controller->NextPathPoint(point, radius));
        EXPECT_LE(Flat(point, ThreePoints()[controller->GetPathIndex()].centre), 20.0f + 1e-3f);
    }
    // Backward from index 0: none, the index at -1; the next forward step chooses index 0.
    controller->MovePaths(ThreePoints(), false, -1.0f);
    controller->NextPathPoint(point, radius); // index 2
    controller->PrevPathPoint(point, radius); // index 1
    EXPECT_TRUE(controller->PrevPathPoint(point, radius));
    EXPECT_EQ(controller->GetPathIndex(), 0);
    EXPECT_FALSE(controller->PrevPathPoint(point, radius));
    EXPECT_EQ(controller->GetPathIndex(), -1);
    EXPECT_TRUE(controller->NextPathPoint(point, radius));
    EXPECT_EQ(controller->GetPathIndex(), 0);
}

TEST_F(AIActionsTest, BuildPathPointsTakesEachPathsPointsAndSkipsOtherDefinitions)
{
    SetAssertAnswerOverride(&CountReports);
    MapPathDef path;
    std::vector<std::unique_ptr<MapPointDef>> marks;
    for (int i = 0; i < 3; ++i)
    {
        marks.push_back(std::make_unique<MapPointDef>());
        marks.back()->SetPosition(Vector3(10.0f * i, 0.0f, 5.0f));
        marks.back()->SetScaleVector(Vector3(4.0f + i, 1.0f, 1.0f));
        path.AddPoint(marks.back().get());
    }
    MapPointDef stray;
    Array<BaseDef*> list;
    list.Add(&path);
    list.Add(&stray);
    Array<BoundingSphere> points;
    points.Add(BoundingSphere()); // emptied first
    NavigatorAIController::BuildPathPoints(list, points);
    SetAssertAnswerOverride(nullptr);
    ASSERT_EQ(points.Length(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(points[i].centre.x, 10.0f * i);
        EXPECT_FLOAT_EQ(points[i].radius, 4.0f + i);
    }
}

TEST_F(AIActionsTest, PatrolPointsLieOnTheCircle)
{
    ActionUnit* self = Add(0, 100.0f, 0.0f, true);
    NavigatorAIController* controller = Ctl(self);
    const Vector3 centre(150.0f, 0.0f, 20.0f);
    controller->Patrol(centre, 40.0f, -1.0f);
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_EQ(controller->GetActionKind(), AI_PATROL);
        EXPECT_NEAR(Flat(controller->GetDestination(), centre), 40.0f, 0.5f) << "point " << i;
        Arrive(self);
    }
    EXPECT_EQ(controller->GetTarget(), nullptr);
    // Without a mesh the point is the one drawn, still on the circle.
    mode->SetNavigation(nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(Flat(NavigatorAIController::RandomPointOnCircle(centre, 40.0f), centre), 40.0f, 1e-3f);
}

TEST_F(AIActionsTest, DefenderTurnsWhenInPlaceAndMovesWhenTooNear)
{
    struct Case
    {
        const char* name;
        float distance; // ahead of the defended object, along its facing
        bool turns;
    };
    const Case cases[] = {{"25 ahead: in position", 25.0f, true}, {"14 ahead: too near", 14.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ActionUnit* ward = Add(0, 100.0f, 0.0f);
        ward->Place(100.0f, 0.0f, 0.0f); // faces -z
        ActionUnit* self = Add(0, 100.0f, -c.distance, true);
        NavigatorAIController* controller = Ctl(self);
        controller->Defend(ward, Vector3(), 125.0f, 150.0f, true, false, 20.0f, 30.0f, MathPi / 2.0f, -1.0f);
        ASSERT_EQ(controller->GetActionKind(), AI_DEFEND);
        if (c.turns)
            EXPECT_EQ(Nav(self)->GetMovementState(), NAVIGATOR_STATE_TURN);
        else
        {
            const float d = Flat(controller->GetDestination(), ward->GetPosition());
            EXPECT_GE(d, 20.0f);
            EXPECT_LE(d, 30.0f);
            EXPECT_NE(Nav(self)->GetMovementState(), NAVIGATOR_STATE_TURN);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(AIActionsTest, AggressiveDefenderSearchesAroundItself)
{
    struct Case
    {
        const char* name;
        bool aggressive;
        bool attacks;
    };
    const Case cases[] = {{"Defend", false, false}, {"DefendAggr", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ActionUnit* ward = Add(0, 0.0f, 0.0f);
        ActionUnit* self = Add(0, 40.0f, 0.0f, true);
        ActionUnit* enemy = Add(1, 140.0f, 0.0f); // 140 from the ward, 100 from the unit
        NavigatorAIController* controller = Ctl(self);
        if (c.aggressive)
            controller->DefendAggr(ward, Vector3(), 125.0f, 150.0f, true, false, 20.0f, 30.0f, MathPi / 2.0f, -1.0f);
        else
            controller->Defend(ward, Vector3(), 125.0f, 150.0f, true, false, 20.0f, 30.0f, MathPi / 2.0f, -1.0f);
        EXPECT_EQ(controller->GetTarget(), c.attacks ? enemy : nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(AIActionsTest, DefendingAPlaceDrivesThereAndEndsWithTheDefendedObject)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    NavigatorAIController* controller = Ctl(self);
    const Vector3 place(200.0f, 0.0f, 30.0f);
    controller->Defend(nullptr, place, 125.0f, 150.0f, true, false, 20.0f, 30.0f, MathPi / 2.0f, -1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_DEFEND);
    EXPECT_NEAR(Flat(controller->GetDestination(), place), 0.0f, 1e-3f);
    EXPECT_EQ(Nav(self)->GetMovementState(), NAVIGATOR_STATE_FORWARD);

    ActionUnit* ward = Add(0, 50.0f, 0.0f);
    controller->Defend(ward, Vector3(), 125.0f, 150.0f, true, true, 20.0f, 30.0f, MathPi / 2.0f, -1.0f);
    EXPECT_EQ(Nav(self)->GetTarget(), ward) << "simple follow";
    controller->OnObjectRemoved(ward);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    EXPECT_EQ(controller->GetDefendedObject(), nullptr);
}

TEST_F(AIActionsTest, QueuedAggressiveMoveThenRoamingRoamsOnArrival)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    NavigatorAIController* controller = Ctl(self);
    const Vector3 there(160.0f, 0.0f, 20.0f);
    controller->ClearActionQueue();
    controller->MoveToAggr(there, 400.0f, 500.0f, false, 1e30f);
    controller->Roaming(there, 30.0f, 400.0f, 500.0f, false, 1e30f);
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
    for (int i = 0; i < 24 * 5; ++i)
        controller->Update();
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
    Arrive(self);
    ASSERT_EQ(controller->GetActionKind(), AI_ROAMING);
    EXPECT_NEAR(Flat(controller->GetDestination(), there), 30.0f, 0.5f);
    for (int i = 0; i < 5; ++i)
    {
        Arrive(self);
        EXPECT_EQ(controller->GetActionKind(), AI_ROAMING) << "roaming never ends by itself";
        EXPECT_NEAR(Flat(controller->GetDestination(), there), 30.0f, 0.5f);
    }
}

// An aggressive move finishes within its finish distance of its point, and its path ends no farther out than
// that: a runner that must touch a flag (finish 5) is driven in to 5, not left at the arrival radius of 20,
// where it arrived, was sent again and arrived again without ever coming nearer.
TEST_F(AIActionsTest, AnAggressiveMoveIsDrivenInToItsFinishDistance)
{
    struct Case
    {
        float finish;   // world units
        float standOff; // where the unit stands when the navigator reports the path finished
        float pathRadius;
        bool finished;
    } cases[] = {{5.0f, 12.0f, 5.0f, false}, {5.0f, 4.0f, 5.0f, true}, {20.0f, 12.0f, 20.0f, true},
                 {30.0f, 25.0f, 20.0f, true}, {0.0f, 12.0f, 20.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "finish " << c.finish << ", standing " << c.standOff << " off");
        ActionUnit* self = Add(0, 0.0f, 0.0f, true);
        NavigatorAIController* controller = Ctl(self);
        NavigatorAI* navigator = controller->GetNavigator();
        ASSERT_NE(navigator, nullptr);
        const Vector3 there(160.0f, 0.0f, 0.0f);
        controller->SetDestinationFinishDistance(c.finish);
        controller->MoveToAggr(there, 400.0f, 500.0f, false, -1.0f);
        EXPECT_FLOAT_EQ(navigator->GetArrivalRadius(), c.pathRadius);
        self->Place(there.x - c.standOff, there.z, 0.0f);
        controller->OnPathFinished();
        EXPECT_EQ(controller->GetActionKind(), c.finished ? AI_HALT : AI_MOVE_AGGR);
        if (!c.finished)
        {
            EXPECT_FLOAT_EQ(navigator->GetArrivalRadius(), c.pathRadius) << "sent on with the same radius";
            EXPECT_EQ(controller->GetMoveDestination(), there);
        }
    }
}

TEST_F(AIActionsTest, RoamerAttacksWhatComesNearItsCentre)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    ActionUnit* near = Add(1, 95.0f, 0.0f);
    NavigatorAIController* controller = Ctl(self);
    // Searched round the roam centre: 25 from it is within the attack radius, though 95 from the unit.
    controller->Roaming(Vector3(120.0f, 0.0f, 0.0f), 30.0f, 60.0f, 80.0f, true, -1.0f);
    EXPECT_EQ(controller->GetTarget(), near);
    EXPECT_EQ(controller->GetCircledTarget(), near) << "it drives at it, circling";
    // Round a centre 100 further on it is out of reach.
    controller->Roaming(Vector3(220.0f, 0.0f, 0.0f), 30.0f, 60.0f, 80.0f, true, -1.0f);
    EXPECT_EQ(controller->GetTarget(), nullptr);
    // Its leaving sends the unit back to the circle.
    controller->Roaming(Vector3(120.0f, 0.0f, 0.0f), 30.0f, 60.0f, 80.0f, true, -1.0f);
    near->SetEnabled(false);
    controller->OnObjectRemoved(near);
    EXPECT_EQ(controller->GetTarget(), nullptr);
    EXPECT_EQ(controller->GetActionKind(), AI_ROAMING);
}

TEST_F(AIActionsTest, EvasivePathMoverStopsNearItsDestinationElseReverses)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    NavigatorAIController* controller = Ctl(self);
    controller->SetMaxPathDistance(0.0f);
    controller->MovePathsEvasive(ThreePoints(), 125.0f, 150.0f, -1.0f);
    ASSERT_EQ(controller->GetActionKind(), AI_MOVE_PATHS_EVASIVE);
    // No enemy: back to the previous point (from index 0 there is none, the destination stays).
    EXPECT_EQ(controller->GetPathDirection(), -1);
    EXPECT_EQ(Nav(self)->GetMovementState(), NAVIGATOR_STATE_BACKWARD);
    // Within the finish distance of it, the unit stands.
    const Vector3 at = controller->GetDestination();
    self->Place(at.x + 10.0f, at.z, 0.0f);
    controller->ThinkNow();
    EXPECT_EQ(Nav(self)->GetMovementState(), NAVIGATOR_STATE_IDLE);
}

TEST_F(AIActionsTest, FinishedRecordsAreSteppedInALoop)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    NavigatorAIController* controller = Ctl(self);
    // Thousands of records that finish as they start: one start, no nesting, then the last record runs.
    for (int i = 0; i < 20000; ++i)
        controller->Follow(nullptr, 5.0f);
    controller->MoveTo(Vector3(100.0f, 0.0f, 0.0f), 7.0f);
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE);
    EXPECT_EQ(controller->GetQueuedActionCount(), 0);
    EXPECT_NEAR(controller->GetQueueCountdown(), 7.0f, 1e-4f) << "the record keeps its own duration";
    // A queue of finishing records alone ends in the default action.
    for (int i = 0; i < 1000; ++i)
        controller->AttackTargetOnly(nullptr, 1.0f);
    controller->ClearActionQueue();
    for (int i = 0; i < 1000; ++i)
        controller->AttackTargetOnly(nullptr, 1.0f);
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    EXPECT_TRUE(controller->IsActionQueueIdle());
}

TEST_F(AIActionsTest, AfterARemovalNoMemberNamesTheObject)
{
    const int kinds[] = {AI_FOLLOW, AI_DEFEND, AI_DEFEND_AGGR, AI_ROAMING, AI_ATTACKTARGETONLY, AI_FREEKILL,
                         AI_MOVE_AGGR, AI_ATTACKTARGET_AGGR, AI_GUARD};
    for (int kind : kinds)
    {
        SCOPED_TRACE(NavigatorAIController::GetActionName(kind));
        ActionUnit* self = Add(0, 0.0f, 0.0f, true);
        ActionUnit* enemy = Add(1, 30.0f, 0.0f);
        NavigatorAIController* controller = Ctl(self);
        switch (kind)
        {
        case AI_FOLLOW: controller->Follow(enemy, -1.0f); break;
        case AI_DEFEND: controller->Defend(enemy, Vector3(), 125, 150, true, false, 20, 30, 1.5f, -1.0f); break;
        case AI_DEFEND_AGGR:
            controller->DefendAggr(enemy, Vector3(), 125, 150, true, false, 20, 30, 1.5f, -1.0f);
            break;
        case AI_ROAMING: controller->Roaming(Vector3(), 50.0f, 125.0f, 150.0f, true, -1.0f); break;
        case AI_ATTACKTARGETONLY: controller->AttackTargetOnly(enemy, -1.0f); break;
        case AI_FREEKILL: controller->FreeKill(-1.0f); break;
        case AI_MOVE_AGGR: controller->MoveToAggr(Vector3(200, 0, 0), 125.0f, 150.0f, true, -1.0f); break;
        case AI_ATTACKTARGET_AGGR: controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f); break;
        case AI_GUARD: controller->Guard(-1.0f); break;
        }
        controller->Follow(enemy, 1e30f); // and a queued record naming it
        enemy->SetEnabled(false);         // as an object leaving the match is no longer seen
        controller->OnObjectRemoved(enemy);
        EXPECT_NE(controller->GetTarget(), enemy);
        EXPECT_NE(controller->GetDefendedObject(), enemy);
        EXPECT_NE(controller->GetFollowedObject(), enemy);
        EXPECT_NE(controller->GetCircledTarget(), enemy);
        EXPECT_EQ(controller->GetQueuedActionCount(), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(AIActionsTest, WhoCountsAsATarget)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    ActionUnit* enemy = Add(1, 50.0f, 0.0f);
    ActionUnit* ally = Add(0, 20.0f, 0.0f);
    NavigatorAIController* controller = Ctl(self);
    Array<int> onlyCars;
    onlyCars.Add(GroundVehicleDef::s_typeId);
    Array<ObjectDef*> listed;
    listed.Add(enemy->GetDefinition());
    ActionUnit* unlisted = Add(1, 60.0f, 0.0f);

    EXPECT_TRUE(controller->IsValidTarget(enemy));
    EXPECT_FALSE(controller->IsValidTarget(ally));
    EXPECT_FALSE(controller->IsValidTarget(self));
    EXPECT_FALSE(controller->IsValidTarget(nullptr));
    enemy->MakeAttackable(false);
    EXPECT_FALSE(controller->IsValidTarget(enemy)) << "no AI-target flag";
    enemy->MakeAttackable(true);
    enemy->SetEnabled(false);
    EXPECT_FALSE(controller->IsValidTarget(enemy)) << "disabled";
    enemy->SetEnabled(true);

    // Only the allowed classes (derived classes match; null and empty leave them as they are).
    controller->SetAllowedTargetClasses(&onlyCars);
    EXPECT_FALSE(controller->IsValidTarget(enemy)) << "a tank is no car";
    Array<int> none;
    controller->SetAllowedTargetClasses(&none);
    controller->SetAllowedTargetClasses(nullptr);
    EXPECT_EQ(controller->GetAllowedTargetClasses().Length(), 1);
    Array<int> tanks;
    tanks.Add(ActorDef::s_typeId);
    controller->SetAllowedTargetClasses(&tanks);
    EXPECT_TRUE(controller->IsValidTarget(enemy)) << "a tank is an actor";

    // The active list takes the listed definitions only, whatever their class or flag.
    controller->SetAllowedTargetClasses(&onlyCars);
    controller->SetTargetDefs(listed);
    controller->SetTargetListActive(true, true);
    enemy->MakeAttackable(false);
    EXPECT_TRUE(controller->IsValidTarget(enemy));
    EXPECT_FALSE(controller->IsValidTarget(unlisted));
    EXPECT_FALSE(controller->IsValidTarget(ally)) << "the list never makes an ally a target";
    controller->SetTargetListActive(false, true);
    enemy->MakeAttackable(true);

    // With stealth, only detected or always-sighted enemies.
    controller->SetAllowedTargetClasses(&tanks);
    auto* stealth = new TestStealth();
    self->UseStealth(stealth);
    EXPECT_FALSE(controller->IsValidTarget(enemy)) << "not detected";
    stealth->time = 0.5f;
    EXPECT_TRUE(controller->IsValidTarget(enemy)) << "detected";
    stealth->time = 0.0f;
    enemy->SetAlwaysSighted(true);
    EXPECT_TRUE(controller->IsValidTarget(enemy)) << "always sighted";
}

TEST_F(AIActionsTest, TheRecordRoundTripsMidSequence)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    ActionUnit* enemy = Add(1, 90.0f, 10.0f);
    NavigatorAIController* controller = Ctl(self);
    controller->ClearActionQueue();
    controller->MovePathsAggr(ThreePoints(), 125.0f, 150.0f, true, true, 4.0f);
    controller->AttackTargetAggr(enemy, 100.0f, 120.0f, false, 9.0f);
    controller->Patrol(Vector3(50.0f, 0.0f, 0.0f), 25.0f, 1e30f);
    controller->StartActionQueue();
    for (int i = 0; i < 24; ++i)
        controller->Update();
    ASSERT_EQ(controller->GetActionKind(), AI_MOVE_PATHS_AGGR);
    const float countdown = controller->GetQueueCountdown();

    ObjectLinker::Reset();
    DataBufferExpandable out(256);
    ASSERT_TRUE(controller->WriteState(out));
    const int written = out.GetPos();
    const int selfIndex = ObjectLinker::IndexOf(self);
    const int enemyIndex = ObjectLinker::IndexOf(enemy);

    // Into a fresh controller of a second unit; the links resolve against the table the writer made.
    ActionUnit* other = Add(0, 0.0f, 40.0f, true);
    NavigatorAIController* reader = Ctl(other);
    reader->SetMaxPathDistance(3.5f);
    ObjectLinker::Reset();
    DataBuffer in(out.GetData(), written);
    ASSERT_TRUE(reader->ReadState(in));
    EXPECT_EQ(in.GetPos(), written);
    ObjectLinker::SetObjectAt(selfIndex, self);
    ObjectLinker::SetObjectAt(enemyIndex, enemy);
    ObjectLinker::ResolveLinks();
    EXPECT_EQ(reader->GetActionKind(), AI_MOVE_PATHS_AGGR);
    EXPECT_FLOAT_EQ(reader->GetQueueCountdown(), countdown);
    EXPECT_EQ(reader->GetPathPointCount(), 3);
    EXPECT_FLOAT_EQ(reader->GetMaxPathDistance(), 3.5f) << "not part of the record";
    ASSERT_EQ(reader->GetQueuedActionCount(), 2);
    EXPECT_EQ(reader->GetQueuedAction(0)->object, enemy);
    EXPECT_FLOAT_EQ(reader->GetQueuedAction(0)->duration, 9.0f);
    EXPECT_EQ(reader->GetQueuedAction(1)->kind, AI_PATROL);
    EXPECT_FALSE(reader->IsActionQueueIdle());

    // The sequence resumes: after the countdown the attack starts.
    const int steps = int(std::ceil(countdown * 24.0f)) + 1;
    for (int i = 0; i < steps && reader->GetActionKind() == AI_MOVE_PATHS_AGGR; ++i)
        reader->StepActionQueue();
    EXPECT_EQ(reader->GetActionKind(), AI_ATTACKTARGET_AGGR);

    // Written again, the same bytes' length; every shorter record is refused and changes nothing.
    ObjectLinker::Reset();
    DataBufferExpandable again(256);
    ASSERT_TRUE(controller->WriteState(again));
    EXPECT_EQ(again.GetPos(), written);
    for (int cut : {0, 1, 17, written / 2, written - 1})
    {
        SCOPED_TRACE(cut);
        DataBuffer shortIn(again.GetData(), cut);
        EXPECT_FALSE(reader->ReadState(shortIn));
        EXPECT_EQ(reader->GetActionKind(), AI_ATTACKTARGET_AGGR);
        EXPECT_EQ(reader->GetQueuedActionCount(), 1);
    }
    ObjectLinker::Reset();
}

TEST_F(AIActionsTest, AnEmptyControllerWritesItsCountsAsZero)
{
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    NavigatorAIController* controller = Ctl(self);
    ObjectLinker::Reset();
    DataBufferExpandable out(256);
    ASSERT_TRUE(controller->WriteState(out));
    // Fixed fields plus the class ids of the six default classes: 4 + 3*4 + 2 + ... as laid out; a count
    // that claims more than the bytes left is refused.
    DataBuffer in(out.GetData(), out.GetPos());
    EXPECT_EQ(in.ReadInt32(), 1) << "the controller kind leads";
    std::vector<uint8_t> bad(out.GetData(), out.GetData() + out.GetPos());
    // The path count sits after 4 ints/floats, 1 ref, 1 int, 1 ref, 2 vectors, 1 float, 1 ref, 1 vector, 1 bool,
    // 3 floats and 1 vector.
    const int pathCountAt = 16 + 2 + 4 + 2 + 24 + 4 + 2 + 12 + 1 + 12 + 12;
    ASSERT_LT(pathCountAt + 4, int(bad.size()));
    EXPECT_EQ(bad[pathCountAt], 0);
    bad[pathCountAt] = 0xFF;
    bad[pathCountAt + 1] = 0xFF;
    DataBuffer tooMany(bad.data(), int(bad.size()));
    EXPECT_FALSE(controller->ReadState(tooMany));
    ObjectLinker::Reset();
}

TEST_F(AIActionsTest, DamagedRecordsAreReadWholeOrRefused)
{
    // The fuzz target's check over a few thousand seeded damages of a rich record: a record read whole steps
    // safely and writes one that reads back whole; any other is refused.
    ActionUnit* self = Add(0, 0.0f, 0.0f, true);
    ActionUnit* enemy = Add(1, 90.0f, 10.0f);
    NavigatorAIController* controller = Ctl(self);
    controller->MovePathsAggr(ThreePoints(), 125.0f, 150.0f, true, true, 4.0f);
    controller->Defend(enemy, Vector3(5.0f, 0.0f, 5.0f), 100.0f, 120.0f, false, true, 20.0f, 30.0f, 1.0f, 9.0f);
    controller->Roaming(Vector3(50.0f, 0.0f, 0.0f), 25.0f, 60.0f, 80.0f, true, 1e30f);
    controller->StartActionQueue();
    for (int i = 0; i < 24 * 5; ++i)
        controller->Update();
    ObjectLinker::Reset();
    DataBufferExpandable out(256);
    ASSERT_TRUE(controller->WriteState(out));
    const std::vector<uint8_t> good(out.GetData(), out.GetData() + out.GetPos());
    ObjectLinker::Reset();

    ActionUnit* reader = Add(0, 0.0f, 40.0f, true);
    uint32_t seed = 88u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int taken = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + int(next() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[next() % bytes.size()] = uint8_t(next());
        if (round % 7 == 0)
            bytes.resize(next() % bytes.size());
        auto* fresh = new NavigatorAIController();
        reader->GetActor()->SetAIAndController(new NavigatorAI(2), fresh);
        DataBuffer in(bytes.data(), int(bytes.size()));
        const bool read = fresh->ReadState(in);
        ObjectLinker::Reset();
        if (!read)
            continue;
        ++taken;
        for (int i = 0; i < 4; ++i)
        {
            fresh->Update();
            Nav(reader)->Update();
            RequestQueue::UpdateAll();
        }
        fresh->ThinkNow();
        fresh->OnPathFinished();
        DataBufferExpandable again(256);
        ASSERT_TRUE(fresh->WriteState(again)) << "round " << round;
        NavigatorAIController check;
        DataBuffer back(again.GetData(), again.GetPos());
        ASSERT_TRUE(check.ReadState(back)) << "round " << round;
        EXPECT_EQ(back.GetPos(), again.GetPos()) << "round " << round;
        ObjectLinker::Reset();
    }
    EXPECT_GT(taken, 100) << "most single-byte damages keep a readable record";
}
