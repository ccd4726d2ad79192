// The navigator on a flat ground with its mesh: commands and states, drive values, the corner rule and
// arrival, the shared planning turns, urgency, right of way and detours among team-mates, the record.
#include "NavigatorFixture.h"

#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <algorithm>

namespace
{
// The smallest horizontal distance from a point to the path's segments.
float PathClearance(const NavPath& path, const Vector3& p)
{
    float best = 1e30f;
    for (const Vector3* a = path.first; a < path.last; ++a)
    {
        const Vector3 d = a[1] - a[0];
        const float len2 = d.x * d.x + d.z * d.z;
        float t = len2 > 0.0f ? ((p.x - a->x) * d.x + (p.z - a->z) * d.z) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, std::hypot(a->x + d.x * t - p.x, a->z + d.z * t - p.z));
    }
    return best;
}

std::vector<uint8_t> Record(NavigatorAI* navigator)
{
    DataBufferExpandable out(256);
    EXPECT_TRUE(navigator->WriteState(out));
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetPos());
}
} // namespace

TEST_F(NavigatorFixture, MoveToWhileMovingKeepsThePathAndBackwardStatesStartAfresh)
{
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f);
    NavigatorAI* nav = Nav(unit);
    nav->MoveTo(Vector3(200.0f, 5.0f, 0.0f), 20.0f);
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_FORWARD);
    EXPECT_NEAR(nav->GetDestination().y, 0.0f, 0.5f) << "projected onto the mesh";
    ASSERT_TRUE(StepUntilPlanned(unit));
    NavPath* path = nav->GetPath();
    nav->MoveTo(Vector3(250.0f, 5.0f, 10.0f), 25.0f);
    EXPECT_EQ(nav->GetPath(), path) << "the path in hand is kept";
    EXPECT_EQ(nav->GetDestination().x, 250.0f);
    EXPECT_EQ(nav->GetDestination().y, 5.0f) << "only the point is swapped";
    EXPECT_EQ(nav->GetArrivalRadius(), 25.0f);
    Step();
    Step();
    Step();
    EXPECT_NE(nav->GetPath(), path) << "planned again towards the new point";

    // Backward from forward starts afresh; forward from backward does too.
    nav->MoveBackwardTo(Vector3(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_BACKWARD);
    EXPECT_EQ(nav->GetPath(), nullptr);
    nav->MoveTo(Vector3(250.0f, 0.0f, 10.0f), 20.0f);
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_FORWARD);
    EXPECT_EQ(nav->GetPath(), nullptr);

    // Turning towards its own position gives no steering; a second turn command only moves the point.
    nav->TurnTowards(unit->GetPosition());
    Step();
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_TURN);
    float steer, distance, limit;
    nav->GetDriveInput(steer, distance, limit, false);
    EXPECT_EQ(steer, 0.0f);
    EXPECT_EQ(distance, 0.0f);
    nav->TurnTowards(Vector3(0.0f, 0.0f, 50.0f)); // behind it (it faces +x), to its right
    Step();
    nav->GetDriveInput(steer, distance, limit, false);
    EXPECT_NEAR(steer, -MathPi / 2.0f, 1e-3f);
}

TEST_F(NavigatorFixture, BackingOutDrivesStraightBackAtFullThrottleForTwoToThreeSeconds)
{
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, 0.0f);
    NavigatorAI* nav = Nav(unit);
    nav->MoveTo(Vector3(150.0f, 0.0f, 0.0f), 20.0f);
    nav->SetState(NAVIGATOR_STATE_FORWARD_RECOVERY);
    EXPECT_GE(nav->GetStateDuration(), 2.0f);
    EXPECT_LE(nav->GetStateDuration(), 3.0f);
    int steps = 0;
    while (nav->GetMovementState() == NAVIGATOR_STATE_FORWARD_RECOVERY && steps < 24 * 5)
    {
        Step();
        ++steps;
        float steer, distance, limit;
        nav->GetDriveInput(steer, distance, limit, false);
        EXPECT_EQ(steer, 0.0f);
        EXPECT_EQ(distance, -1e30f);
    }
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_FORWARD);
    EXPECT_GE(steps * kStep, 2.0f);
    EXPECT_LE(steps * kStep, 3.0f + 2.0f * kStep);

    // Switching recovery off leaves backing out at once.
    nav->SetState(NAVIGATOR_STATE_FORWARD_RECOVERY);
    nav->SetRecoveryAllowed(false);
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_FORWARD);
}

TEST_F(NavigatorFixture, TheCornerRulePassesStraightPointsWideAndSharpOnesClose)
{
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, 0.0f);
    NavigatorAI* nav = Nav(unit);
    const struct
    {
        float turn, speed, maxSpeed, radius;
    } cases[] = {
        {MathPi, 0.0f, 10.0f, 7.0f},          // standing, straight through
        {MathPi / 2.0f, 0.0f, 10.0f, 2.0f},   // standing, right angle: the minimum
        {MathPi, 10.0f, 10.0f, 2.0f},         // full speed: the minimum
        {MathPi, 5.0f, 0.0f, 7.0f},           // no top speed: no speed term
    };
    for (const auto& c : cases)
        EXPECT_NEAR(nav->CornerPassRadius(c.turn, c.speed, c.maxSpeed), c.radius, 1e-4f) << c.turn << " " << c.speed;
    nav->SetExtraMatchRadius(1.5f);
    EXPECT_NEAR(nav->CornerPassRadius(MathPi / 2.0f, 0.0f, 10.0f), 3.5f, 1e-4f);
}

TEST_F(NavigatorFixture, ArrivalCountsStrictlyInsideTheRadius)
{
    // A controller that halts does nothing when told the path ended: only arrival stops the navigator.
    for (const float gap : {20.0f, 19.9f})
    {
        NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f, true);
        NavigatorAI* nav = Nav(unit);
        nav->MoveTo(Vector3(100.0f, 0.0f, 0.0f), 20.0f);
        const Vector3 goal = nav->GetDestination();
        unit->Place(goal.x - gap, goal.z, -MathPi / 2.0f);
        unit->SetPosition(Vector3(goal.x - gap, goal.y, goal.z));
        for (int i = 0; i < 6; ++i) // its planning turn comes on the third
            Step();
        EXPECT_EQ(nav->GetMovementState(), gap < 20.0f ? NAVIGATOR_STATE_IDLE : NAVIGATOR_STATE_FORWARD) << gap;
        units.back()->SetEnabled(false);
    }
}

TEST_F(NavigatorFixture, PlanningTurnsAreOneAStepInTicketOrderWithABubble)
{
    std::vector<std::unique_ptr<NavigatorAI>> navigators;
    for (int i = 0; i < 8; ++i)
        navigators.push_back(std::make_unique<NavigatorAI>(2));
    std::vector<int> grantedAt(8, -1);
    int idleAfterAll = 0;
    for (int step = 0; step < 16; ++step)
    {
        int grants = 0;
        for (int i = 0; i < 8; ++i)
            if (grantedAt[i] < 0 && navigators[i]->RequestPlanningTurn())
            {
                grantedAt[i] = step;
                ++grants;
            }
        EXPECT_LE(grants, 1) << "step " << step;
        if (step > 11 && grants == 0)
            ++idleAfterAll;
        RequestQueue::UpdateAll();
    }
    // The first asker waits two steps; tickets 2, 3, 4, 6, 7, 8, 9, 11 leave steps 5 and 10 idle.
    EXPECT_EQ(grantedAt, (std::vector<int>{2, 3, 4, 6, 7, 8, 9, 11}));
    EXPECT_EQ(idleAfterAll, 4);
    navigators.clear();
    EXPECT_EQ(NavigatorAI::GetPlanningQueue(), nullptr) << "the last navigator deletes the shared queue";
}

TEST_F(NavigatorFixture, UrgencyHalvesInAbout177RoundsAndAHugeStepEnds)
{
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, 0.0f);
    NavigatorAI* nav = Nav(unit);
    nav->AddUrgency(256.0f);
    FrameTime = 1.0f / 33.0f;
    for (int i = 0; i < 177; ++i)
        nav->TickTimers();
    EXPECT_NEAR(nav->GetUrgency(), 128.0f, 1.0f);
    FrameTime = 1e9f;
    nav->TickTimers(); // at most 4096 rounds
    EXPECT_GT(nav->GetUrgency(), 0.0f);
    EXPECT_LT(nav->GetUrgency(), 1e-3f);
    FrameTime = kStep;
}

TEST_F(NavigatorFixture, TiedTeamMatesResolveOneWayAndTheOneThatYieldsStandsButSteers)
{
    // Two team-mates drive at each other along x; their urgencies tie, so the later object leads.
    NavTestUnit* a = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f + 0.4f); // a little off its course
    NavTestUnit* b = AddUnit(0, 40.0f, 0.0f, MathPi / 2.0f);
    a->velocity = Vector3(5.0f, 0.0f, 0.0f);
    b->velocity = Vector3(-5.0f, 0.0f, 0.0f);
    ASSERT_LT(a->GetId(), b->GetId());
    Nav(a)->MoveTo(Vector3(120.0f, 0.0f, 0.0f), 20.0f);
    ASSERT_TRUE(StepUntilPlanned(a));
    EXPECT_TRUE(Nav(a)->IsYielding());
    EXPECT_NEAR(Nav(b)->GetUrgency(), 20.0f, 0.5f) << "the one that yields raises the leader's urgency";
    float steer, distance, limit;
    Nav(a)->GetDriveInput(steer, distance, limit, false);
    EXPECT_EQ(distance, 0.0f) << "it waits";
    EXPECT_NEAR(steer, -0.4f, 0.05f) << "facing along its path";

    // Seen from the other one the pair resolves the same way: it keeps right of way.
    Nav(b)->ResetUrgency();
    Nav(b)->MoveTo(Vector3(-30.0f, 0.0f, 0.0f), 20.0f);
    ASSERT_TRUE(StepUntilPlanned(b));
    EXPECT_FALSE(Nav(b)->IsYielding());
    EXPECT_NEAR(Nav(b)->GetUrgency(), 20.0f, 0.5f);
}

TEST_F(NavigatorFixture, ASameWayTeamMateIsPassedOnlyWhenClearlySlower)
{
    // The unit drives along +x at 10; a team-mate 40 ahead goes the same way at 80 % or 70 % of that.
    for (const float share : {0.8f, 0.7f})
    {
        SCOPED_TRACE(share);
        NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f);
        NavTestUnit* mate = AddUnit(0, 40.0f, 0.0f, -MathPi / 2.0f);
        unit->velocity = Vector3(10.0f, 0.0f, 0.0f);
        mate->velocity = Vector3(10.0f * share, 0.0f, 0.0f);
        Nav(unit)->AddUrgency(100.0f); // it has right of way
        Nav(unit)->MoveTo(Vector3(150.0f, 0.0f, 0.0f), 20.0f);
        ASSERT_TRUE(StepUntilPlanned(unit));
        EXPECT_FALSE(Nav(unit)->IsYielding());
        const float clearance = PathClearance(*Nav(unit)->GetPath(), mate->GetPosition());
        if (share > 0.75f)
            EXPECT_LT(clearance, 1.0f) << "kept on its straight path";
        else
            EXPECT_GT(clearance, 0.5f + NavigatorAI::kOutlineMargin - 0.5f) << "routed round the team-mate";
        unit->SetEnabled(false);
        mate->SetEnabled(false);
    }
}

TEST_F(NavigatorFixture, AParkedTeamMateIsPassedOutsideItsOutline)
{
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f);
    NavTestUnit* parked = AddUnit(0, 50.0f, 1.0f, 0.0f);
    unit->velocity = Vector3(8.0f, 0.0f, 0.0f);
    Nav(unit)->MoveTo(Vector3(150.0f, 0.0f, 0.0f), 20.0f);
    ASSERT_TRUE(StepUntilPlanned(unit));
    EXPECT_FALSE(Nav(unit)->IsYielding()) << "a standing team-mate never takes right of way";
    const NavPath& path = *Nav(unit)->GetPath();
    EXPECT_GT(path.GetCount(), 2);
    EXPECT_GE(PathClearance(path, parked->GetPosition()), NavigatorAI::kOutlineMargin);
    EXPECT_NEAR(path.last->x, 150.0f, 1.0f) << "and goes on to its destination";
}

TEST_F(NavigatorFixture, TheRecordRoundTripsMidDriveAndADamagedOneFails)
{
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f);
    NavigatorAI* nav = Nav(unit);
    nav->MoveTo(Vector3(150.0f, 0.0f, 30.0f), 20.0f);
    ASSERT_TRUE(StepUntilPlanned(unit));
    nav->AddUrgency(3.0f);
    for (int i = 0; i < 10; ++i)
    {
        unit->Place(2.0f * i, 0.0f, -MathPi / 2.0f);
        Step();
    }
    const std::vector<uint8_t> bytes = Record(nav);
    NavigatorAI copy(2);
    DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(copy.ReadState(in));
    EXPECT_EQ(in.GetPos(), static_cast<int>(bytes.size()));
    // The copy has no actor yet (its unit's link is resolved later): the bytes after GameAI's block match.
    const std::vector<uint8_t> again = Record(&copy);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin() + GAME_AI_STATE_BYTES, bytes.end(), again.begin() + GAME_AI_STATE_BYTES));
    EXPECT_EQ(copy.GetPlanningTicket(), -1);
    ASSERT_NE(copy.GetPath(), nullptr);
    EXPECT_EQ(copy.GetPath()->current - copy.GetPath()->first, nav->GetPath()->current - nav->GetPath()->first);

    // Cut short anywhere: the read fails instead of reading past the end.
    for (size_t cut : {size_t(5), bytes.size() / 2, bytes.size() - 1})
    {
        NavigatorAI reader(2);
        DataBuffer part(bytes.data(), static_cast<int>(cut));
        EXPECT_FALSE(reader.ReadState(part)) << cut;
    }
    ObjectLinker::Reset(); // the readers' pending links go with them
}

TEST_F(NavigatorFixture, WithoutANavigationMeshNothingHappens)
{
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f);
    NavigatorAI* nav = Nav(unit);
    mode->SetNavigation(nullptr);
    EXPECT_FALSE(NavigatorAI::HasNavigation());
    nav->MoveTo(Vector3(100.0f, 0.0f, 0.0f), 20.0f);
    for (int i = 0; i < 24; ++i)
        Step();
    EXPECT_EQ(nav->GetPath(), nullptr);
    float steer, distance, limit;
    nav->GetDriveInput(steer, distance, limit, false);
    EXPECT_EQ(distance, 0.0f);
}

TEST_F(NavigatorFixture, SwitchingBetweenFollowingAndMovingForwardKeepsThePathUntilTheNextPlanning)
{
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f);
    NavTestUnit* other = AddUnit(1, 150.0f, 0.0f, 0.0f);
    NavigatorAI* nav = Nav(unit);
    Nav(other)->SetEnabled(false);
    nav->MoveTo(Vector3(200.0f, 0.0f, 0.0f), 20.0f);
    ASSERT_TRUE(StepUntilPlanned(unit));
    NavPath* path = nav->GetPath();

    // Move, then follow: the path stays, the goal is the followed object's, and the next step plans again.
    nav->Follow(other);
    EXPECT_EQ(nav->GetPath(), path);
    EXPECT_EQ(nav->GetTarget(), other);
    EXPECT_FALSE(nav->HasDestination());
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_FORWARD);
    Vector3 goal;
    nav->GetGoalPoint(goal);
    EXPECT_EQ(goal.x, 150.0f);

    // Follow, then move: the same.
    nav->MoveTo(Vector3(180.0f, 0.0f, 30.0f), 20.0f);
    EXPECT_EQ(nav->GetPath(), path);
    EXPECT_EQ(nav->GetTarget(), nullptr);
    EXPECT_TRUE(nav->HasDestination());

    // Repeating the order for the same point keeps the planning rhythm: no planning is asked for at once.
    for (int i = 0; i < 6; ++i)
        Step();
    path = nav->GetPath();
    ASSERT_NE(path, nullptr);
    nav->MoveTo(nav->GetDestination(), 20.0f);
    Step();
    Step();
    Step();
    EXPECT_EQ(nav->GetPath(), path) << "the same goal again is no new planning";

    // Following backwards, or after standing, still starts afresh.
    nav->FollowBackward(other);
    EXPECT_EQ(nav->GetPath(), nullptr);
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_BACKWARD);
}

TEST_F(NavigatorFixture, BackingToAPointSteersByTheRearAndGoesTheWholeWay)
{
    // Facing +x, sent 20 back: the point lies straight behind, which is no steering at all, and the unit backs
    // until within 4 of it. (With a controller: a unit without one stops where its path ends.)
    NavTestUnit* unit = AddUnit(0, 0.0f, 0.0f, -MathPi / 2.0f, true);
    NavigatorAI* nav = Nav(unit);
    nav->MoveTo(Vector3(100.0f, 0.0f, 0.0f), 20.0f);
    nav->MoveBackwardTo(Vector3(-20.0f, 0.0f, 0.0f));
    ASSERT_TRUE(StepUntilPlanned(unit));
    Step();
    float steer, distance, limit;
    nav->GetDriveInput(steer, distance, limit, false);
    EXPECT_NEAR(steer, 0.0f, 1e-3f);
    EXPECT_LT(distance, -15.0f);
    // Turned 0.3 to the left, the rear is 0.3 off the point the other way.
    unit->Place(0.0f, 0.0f, -MathPi / 2.0f + 0.3f);
    Step();
    nav->GetDriveInput(steer, distance, limit, false);
    EXPECT_NEAR(steer, -0.3f, 0.05f);
    // 10 short of the point the path has ended, and the unit backs on towards the point itself.
    unit->Place(-10.0f, 0.0f, -MathPi / 2.0f);
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_BACKWARD);
    nav->GetDriveInput(steer, distance, limit, false);
    EXPECT_NEAR(distance, -10.0f, 0.5f);
    unit->Place(-17.0f, 0.0f, -MathPi / 2.0f);
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(nav->GetMovementState(), NAVIGATOR_STATE_IDLE) << "within 4 of the point it has arrived";
}
