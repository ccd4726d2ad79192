// Two computer tanks of the medium sample build on one team, on the hills plateau: one halted, the other told
// to follow it from behind. The follower closes up and stands behind the halted tank instead of shoving it on.
#include "SampleTanksFixture.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/utils/RequestQueue.h"

#include <algorithm>
#include <cmath>

namespace
{
class TankFollowTest : public SampleTanksFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(nullptr);
        UseHillsNavigation();
    }
    // A computer tank of the sample build at (x, z) on team 0, facing -z.
    TankObject* MakeComputerTank(float x, float z)
    {
        TankDef* def = NewSampleDef("sample_medium", 0, x, z);
        if (!def)
            return nullptr;
        def->aiDifficulty = 1.0f;
        TankObject* tank = AddSampleTank(def);
        auto* actor = new GameActor();
        actor->SetObject(tank);
        tank->SetActor(actor);
        tank->SetupAI();
        mode->AddActor(actor);
        return tank;
    }
    static NavigatorAIController* ControllerOf(TankObject* tank)
    {
        return dynamic_cast<NavigatorAIController*>(tank->GetActor()->GetController());
    }
    void Step()
    {
        FrameTime = kTankStep;
        RequestQueue::UpdateAll();
        mode->Update();
        mode->StepPhysics(0);
    }
};

float Gap(GameObject* a, GameObject* b)
{
    return std::hypot(a->GetPosition().x - b->GetPosition().x, a->GetPosition().z - b->GetPosition().z);
}
} // namespace

TEST_F(TankFollowTest, AFollowerStandsBehindAHaltedTankWithoutShovingIt)
{
    TankObject* halted = MakeComputerTank(0.0f, -20.0f);
    TankObject* follower = MakeComputerTank(0.0f, 20.0f);
    ASSERT_NE(halted, nullptr);
    ASSERT_NE(follower, nullptr);
    ASSERT_NE(ControllerOf(halted), nullptr);
    ASSERT_NE(ControllerOf(follower), nullptr);
    ControllerOf(halted)->Halt(-1.0f);
    ControllerOf(follower)->Follow(halted, -1.0f);
    NavigatorAI* navigator = ControllerOf(follower)->GetNavigator();
    ASSERT_NE(navigator, nullptr);
    // The command's own end (5 of the followed tank's centre) lies inside the two hulls; the path's end is
    // matched where they would touch end to end, and a little before.
    const float touching =
        0.5f * (std::max(halted->GetLocalBounds().GetSize().x, halted->GetLocalBounds().GetSize().z) +
                std::max(follower->GetLocalBounds().GetSize().x, follower->GetLocalBounds().GetSize().z));
    ASSERT_GT(touching, navigator->GetPathEndRadius()) << "the sample hulls are longer than the follow distance";
    EXPECT_FLOAT_EQ(navigator->FollowedPathEndRadius(), touching + 2.0f);

    const Vector3 stood = halted->GetPosition();
    const float start = Gap(halted, follower);
    float closest = start;
    for (int i = 0; i < 24 * 25; ++i)
    {
        Step();
        closest = std::min(closest, Gap(halted, follower));
    }
    EXPECT_LT(closest, start - 20.0f) << "the follower closes up";
    EXPECT_LT(Gap(halted, follower), touching + 6.0f) << "and stands right behind";
    const Vector3 moved = halted->GetPosition() - stood;
    EXPECT_LT(std::hypot(moved.x, moved.z), 2.0f) << "the halted tank stays where it stood";
    EXPECT_LT(std::fabs(follower->GetSpeed()), 0.5f) << "the follower stands";
}
