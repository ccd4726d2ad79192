// A drawn frame between two fixed steps: the match's interpolation pass (StepPhysics(1), FrameTime holding
// the frame's remainder) puts the tank's world transform and its model's root part that share of the way
// from the last step's start to its end, and steps neither the world nor the tank.
#include "TankFixture.h"

#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"

class TankFrameTest : public TankObjectFixture
{
protected:
    void MatchSteps(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            FrameTime = kTankStep;
            mode->StepPhysics(0);
        }
    }
    Vector3 Drawn() const { return object->GetTransform().GetTranslation(); }
    Vector3 ModelRoot() const
    {
        Matrix root;
        TankAsmPart* part = model.GetRoot() ? model.GetRoot() : model.GetBody();
        return part && part->GetMatrix(1, root) ? root.GetTranslation() : Vector3(1e9f, 1e9f, 1e9f);
    }
};

TEST_F(TankFrameTest, FramePassDrawsTheTankBetweenTheLastTwoSteps)
{
    PlaceObject(0.0f, 0.0f, 0.0f);
    mode->AddObject(object);
    MatchSteps(24);
    object->throttleInput = 1.0f;
    MatchSteps(48);

    const Vector3 start = object->prevPosition, end = object->GetPosition();
    ASSERT_GT((end - start).Length(), 0.05f) << "the tank should be rolling";
    const Vector3 body = Position();
    const float turretYaw = object->turretAnglesCur.y;

    struct Case
    {
        float remainder; // share of a fixed step left in the accumulator
        float t;         // expected share of the way from start to end
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{0.0f, 0.0f}, Case{0.25f, 0.25f}, Case{1.5f, 1.0f}})
    {
        FrameTime = c.remainder * kTankStep;
        mode->StepPhysics(1);
        const Vector3 expected = start + (end - start) * c.t;
        EXPECT_LT((Drawn() - expected).Length(), 1e-3f) << c.remainder;
        EXPECT_LT((ModelRoot() - expected).Length(), 1e-3f) << c.remainder;
        // Nothing stepped: the body, the step's state and the turret stay where the step left them.
        EXPECT_EQ(Position(), body);
        EXPECT_EQ(object->GetPosition(), end);
        EXPECT_EQ(object->prevPosition, start);
        EXPECT_EQ(object->turretAnglesCur.y, turretYaw);
    }
}
