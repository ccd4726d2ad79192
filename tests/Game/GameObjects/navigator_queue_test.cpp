// The computer controller's action queue: commands with a delay are queued, not run; a started queue runs
// its records one after another, each for its duration or until its action finishes; a direct command
// empties it; removed objects take their records with them.
#include "NavigatorFixture.h"
#include "support/FrameStep.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class NavigatorQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameTime = kStep;
        MakeFlatNavigationMode(); // the ground the navigator plans over
        object = std::make_unique<GameObject>();
        object->SetEnabled(true);
        actor = std::make_unique<GameActor>();
        actor->SetObject(object.get());
        object->SetActor(actor.get());
        navigator = new NavigatorAI(2);
        controller = new NavigatorAIController();
        actor->SetAIAndController(navigator, controller); // the actor owns both
    }
    void TearDown() override
    {
        actor.reset();
        object.reset();
        SetCurrentGameMode(nullptr);
    }
    // The unit stands at the point; its navigator plans from there (its turn comes within a few steps) and
    // finds its path ended, which ends the controller's action.
    void ArriveAt(const Vector3& point)
    {
        object->SetPosition(point);
        const int32_t kind = controller->GetActionKind();
        for (int i = 0; i < 8 && controller->GetActionKind() == kind &&
                        navigator->GetMovementState() != NAVIGATOR_STATE_IDLE;
             ++i)
        {
            navigator->Update();
            RequestQueue::UpdateAll();
        }
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            controller->Update();
    }

    std::unique_ptr<GameObject> object;
    std::unique_ptr<GameActor> actor;
    NavigatorAI* navigator = nullptr;
    NavigatorAIController* controller = nullptr;
    const Vector3 far{300.0f, 0.0f, 0.0f};
};
} // namespace

TEST_F(NavigatorQueueTest, DelayedCommandsAreQueuedNotRun)
{
    // A delay of 0 or more queues; SetDelay queues the next command whatever delay it is given.
    controller->MoveTo(far, 0.0f);
    controller->SetDelay(5.0f);
    controller->Wander(-1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    EXPECT_EQ(navigator->GetMovementState(), NAVIGATOR_STATE_IDLE);
    ASSERT_EQ(controller->GetQueuedActionCount(), 2);
    EXPECT_EQ(controller->GetQueuedAction(0)->kind, AI_MOVE);
    EXPECT_FLOAT_EQ(controller->GetQueuedAction(0)->location.x, far.x);
    EXPECT_FLOAT_EQ(controller->GetQueuedAction(0)->duration, 0.0f);
    EXPECT_EQ(controller->GetQueuedAction(1)->kind, AI_WANDER);
    EXPECT_FLOAT_EQ(controller->GetQueuedAction(1)->duration, 5.0f);
    EXPECT_TRUE(controller->IsActionQueueIdle());

    // A direct command empties the queue and runs; so does one given while the queue runs.
    controller->MoveTo(far, -1.0f);
    controller->Halt(-1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    EXPECT_EQ(controller->GetQueuedActionCount(), 0);
    controller->Wander(1e30f);
    controller->Guard(1e30f);
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_WANDER);
    controller->MoveTo(far, -1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE);
    EXPECT_TRUE(controller->IsActionQueueIdle());
    EXPECT_EQ(controller->GetQueuedActionCount(), 0);
}

TEST_F(NavigatorQueueTest, ZeroDurationsRunOneStepEachThenTheDefault)
{
    controller->MoveTo(far, 0.0f);
    controller->Wander(0.0f);
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE);
    EXPECT_FALSE(controller->IsActionQueueIdle());
    Steps(1);
    EXPECT_EQ(controller->GetActionKind(), AI_WANDER);
    Steps(1);
    // No definition: the default action is to halt.
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    EXPECT_TRUE(controller->IsActionQueueIdle());
    // Starting twice does not restart a running queue.
    controller->Wander(2.0f);
    controller->StartActionQueue();
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_WANDER);
    EXPECT_NEAR(controller->GetQueueCountdown(), 2.0f, 1e-5f);
}

TEST_F(NavigatorQueueTest, ArrivalStartsTheNextRecordWhichRunsUntilReplaced)
{
    // Drive to a point, attacking on the way, then move on from there: a duration of 1e30 lasts until the
    // action finishes.
    const Vector3 there(120.0f, 0.0f, 40.0f);
    controller->ClearActionQueue();
    controller->MoveToAggr(there, 400.0f, 500.0f, false, 1e30f);
    controller->Wander(1e30f);
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
    EXPECT_EQ(navigator->GetMovementState(), NAVIGATOR_STATE_FORWARD);
    Steps(24 * 10);
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR) << "runs until it arrives";
    ArriveAt(there);
    EXPECT_EQ(controller->GetActionKind(), AI_WANDER);
    EXPECT_EQ(controller->GetQueuedActionCount(), 0);
    Steps(24 * 10);
    EXPECT_EQ(controller->GetActionKind(), AI_WANDER) << "wandering never finishes by itself";

    // Without a queue, a move that arrives ends in the default action.
    controller->MoveTo(there + Vector3(50.0f, 0.0f, 0.0f), -1.0f);
    ArriveAt(there + Vector3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
}

TEST_F(NavigatorQueueTest, ANullTargetFinishesAtOnceAndTheNextKeepsItsOwnDuration)
{
    // Outside a queue the unit takes its default action.
    controller->MoveTo(far, -1.0f);
    controller->AttackTargetAggr(nullptr, 100.0f, 50.0f, true, -1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);

    // In a queue the next record starts at once, and runs for its own duration, not the finished one's.
    controller->AttackTargetAggr(nullptr, 100.0f, 50.0f, true, 5.0f);
    controller->MoveTo(far, 1e30f);
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE);
    EXPECT_GT(controller->GetQueueCountdown(), 1e29f);
    Steps(24 * 6);
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE);
}

TEST_F(NavigatorQueueTest, RemovedObjectsTakeTheirRecords)
{
    GameObject target, other;
    controller->AttackTargetAggr(&target, 100.0f, 50.0f, true, 1e30f);
    controller->MoveTo(far, 1e30f);
    controller->AttackTargetAggr(&other, 100.0f, 50.0f, true, 1e30f);
    controller->AttackTargetAggr(&target, 100.0f, 50.0f, true, 1e30f);
    controller->OnObjectRemoved(&target);
    ASSERT_EQ(controller->GetQueuedActionCount(), 2);
    EXPECT_EQ(controller->GetQueuedAction(0)->kind, AI_MOVE);
    EXPECT_EQ(controller->GetQueuedAction(1)->object, &other);

    // The attacked target leaving ends the attack: a running queue moves on.
    controller->StartActionQueue();
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE);
    controller->ActionFinished();
    EXPECT_EQ(controller->GetActionKind(), AI_ATTACKTARGET_AGGR);
    controller->MoveTo(far, 1e30f);
    controller->OnObjectRemoved(&other);
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE);
    EXPECT_EQ(controller->GetTarget(), nullptr);

    // The unit's own object leaving empties the queue and resets it.
    controller->Wander(1e30f);
    controller->OnObjectRemoved(object.get());
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    EXPECT_EQ(controller->GetQueuedActionCount(), 0);
    EXPECT_TRUE(controller->IsActionQueueIdle());
}

TEST_F(NavigatorQueueTest, AnAggressiveMoveEndsWhereTheNavigatorCountsItArrived)
{
    // Arrival is measured over the ground, and the move's path ends at its finish distance (20) when the arrival
    // radius is wider: the unit is driven in to where the move ends, and is never sent to the same point again
    // at every step.
    const Vector3 there(100.0f, 0.0f, 0.0f);
    const struct
    {
        float radius;
        Vector3 at;
        bool ends;
    } cases[] = {
        {20.0f, there + Vector3(0.0f, 15.0f, 19.0f), true}, // 19 away over the ground, well above the point
        {30.0f, there + Vector3(25.0f, 0.0f, 0.0f), false}, // within the arrival radius, not the finish distance
        {30.0f, there + Vector3(19.0f, 0.0f, 0.0f), true},
    };
    for (const auto& c : cases)
    {
        controller->SetArrivalRadius(c.radius);
        controller->MoveToAggr(there, 400.0f, 500.0f, false, -1.0f);
        EXPECT_FLOAT_EQ(navigator->GetArrivalRadius(), 20.0f) << c.radius;
        ArriveAt(c.at);
        EXPECT_EQ(controller->GetActionKind(), c.ends ? AI_HALT : AI_MOVE_AGGR) << c.radius;
        EXPECT_EQ(navigator->GetMovementState(), c.ends ? NAVIGATOR_STATE_IDLE : NAVIGATOR_STATE_FORWARD) << c.radius;
    }
}
