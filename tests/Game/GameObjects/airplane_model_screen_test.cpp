// The sample airplane's model drawn by a real device (Xvfb, Mesa) and read back, neutral against posed: looking
// along the airplane, full controls turn the elevator, the rudder and each aileron, only where the surface lies;
// from the front, at a speed of 10 the spinning rotor disc stands where the propeller's bar left the view empty;
// broken up, the wreck is drawn where its body falls. The frames go to test-output/airplane_model_*.png.
#include "ModelScreenFixture.h"

#include "Game/GameObjects/AirplaneModel.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Physics/PhysicsBody.h"

#include <string>
#include <vector>

namespace
{
// A view of model space into the clip square at `scale` per metre around a centre: from above (x right, -z up
// the screen) or from the front (x right, y up; the nose toward the viewer).
Matrix TopView(float scale, float cx, float cz)
{
    Matrix m;
    m.m[0] = scale, m.m[1] = 0.0f, m.m[2] = 0.0f;
    m.m[4] = 0.0f, m.m[5] = 0.0f, m.m[6] = scale * 0.01f;
    m.m[8] = 0.0f, m.m[9] = -scale, m.m[10] = 0.0f;
    m.m[12] = -cx * scale, m.m[13] = cz * scale;
    return m;
}
Matrix FrontView(float scale, float cx = 0.0f, float cy = 0.0f)
{
    Matrix m;
    m.m[0] = scale, m.m[1] = 0.0f, m.m[2] = 0.0f;
    m.m[4] = 0.0f, m.m[5] = scale, m.m[6] = 0.0f;
    m.m[8] = 0.0f, m.m[9] = 0.0f, m.m[10] = scale * 0.01f;
    m.m[12] = -cx * scale, m.m[13] = -cy * scale;
    return m;
}

// A box of the clip square, (x0, y0) to (x1, y1).
struct ClipBox
{
    float x0, y0, x1, y1;
    bool Holds(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
} // namespace

class AirplaneModelScreenTest : public ModelScreenTest
{
protected:
    void SetUp() override
    {
        ModelScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!Prepare(model, "data/models/airplanes/trainer_0/trainer_0.POD"))
            GTEST_SKIP() << "no sample airplane in the build's data";
    }
    // The model posed for the speed, controls and throttle, its opaque then its see-through parts drawn through the
    // view (unlit, without a depth test), read back and saved.
    std::vector<uint8_t> Shoot(float speed, const Vector3& control, float throttle, const Matrix& view,
                               const std::string& png)
    {
        model.SetFlightState(speed, control, throttle);
        model.UpdatePose(Matrix(), 0.0f);
        Clear();
        model.Render(view, PART_KIND_OPAQUE);
        model.Render(view, PART_KIND_ALPHA); // the rotor disc
        std::vector<uint8_t> px = Read();
        Save(px, png);
        return px;
    }
    static bool DrawnAt(const std::vector<uint8_t>& px, int i)
    {
        const uint8_t* p = &px[size_t(i) * 4];
        return !(p[0] < 8 && p[1] < 8 && p[2] > 247);
    }
    // The pixels drawn in one frame and not the other, and how many of those lie outside the box.
    static void Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const ClipBox& box,
                        int& differing, int& outside)
    {
        differing = outside = 0;
        for (int i = 0; i < kSize * kSize; ++i)
            if (DrawnAt(a, i) != DrawnAt(b, i))
            {
                ++differing;
                const float x = ((i % kSize) + 0.5f) * 2.0f / kSize - 1.0f;
                const float y = ((i / kSize) + 0.5f) * 2.0f / kSize - 1.0f;
                outside += !box.Holds(x, y);
            }
    }

    AirplaneModel model;
};

TEST_F(AirplaneModelScreenTest, FullControlsMoveEachSurfaceOnlyWhereItLies)
{
    // At 0.8 of the clip square per metre round each surface, looking along the airplane: the elevator and the
    // ailerons turn up and down out of their thin edge-on line, the fin's rudder sideways out of its own; below a
    // speed of 10, so that no rotor disc stands in the way.
    const float s = 0.8f;
    struct Case
    {
        const char* surface;
        Vector3 control;
        bool fromAbove;
        float cx, cy;         // where the view looks: x and y along the airplane, x and z from above
        float x0, y0, x1, y1; // where the surface may move to, in the same axes
    };
    const Case cases[] = {
        {"elevator", Vector3(1.0f, 0.0f, 0.0f), false, 0.0f, 0.2f, -1.3f, -0.15f, 1.3f, 0.55f},
        {"rudder", Vector3(0.0f, 1.0f, 0.0f), false, 0.0f, 0.9f, -0.4f, 0.1f, 0.4f, 1.7f},
        {"right_aileron", Vector3(0.0f, 0.0f, 1.0f), false, 3.6f, 0.0f, 2.7f, -0.3f, 4.5f, 0.3f},
        {"left_aileron", Vector3(0.0f, 0.0f, 1.0f), false, -3.6f, 0.0f, -4.5f, -0.3f, -2.7f, 0.3f},
    };
    for (const Case& c : cases)
    {
        const Matrix view = c.fromAbove ? TopView(s, c.cx, c.cy) : FrontView(s, c.cx, c.cy);
        const std::vector<uint8_t> neutral =
            Shoot(9.0f, Vector3(), 0.0f, view, std::string("airplane_model_") + c.surface + "_neutral.png");
        const std::vector<uint8_t> posed =
            Shoot(9.0f, c.control, 0.0f, view, std::string("airplane_model_") + c.surface + ".png");
        // From above -z is up the screen.
        const ClipBox where = c.fromAbove ? ClipBox{(c.x0 - c.cx) * s, -(c.y1 - c.cy) * s, (c.x1 - c.cx) * s,
                                                    -(c.y0 - c.cy) * s}
                                          : ClipBox{(c.x0 - c.cx) * s, (c.y0 - c.cy) * s, (c.x1 - c.cx) * s,
                                                    (c.y1 - c.cy) * s};
        int differing = 0, outside = 0;
        Compare(neutral, posed, where, differing, outside);
        EXPECT_GT(differing, 10) << c.surface << " drawn deflected";
        EXPECT_EQ(outside, 0) << c.surface << ": nothing else moves";
    }
}

TEST_F(AirplaneModelScreenTest, AtASpeedOfTenTheRotorDiscTakesThePropellersPlace)
{
    // From the front at 0.4 of the clip square per metre: the disc (1 m round the nose) is wider than the
    // propeller's 2 x 0.2 m bar and the 0.8 m body behind it.
    const float s = 0.4f;
    const std::vector<uint8_t> still = Shoot(9.9f, Vector3(), 0.0f, FrontView(s), "airplane_model_propeller.png");
    const std::vector<uint8_t> spinning = Shoot(10.0f, Vector3(), 0.0f, FrontView(s), "airplane_model_rotor_disc.png");
    int differing = 0, outside = 0;
    Compare(still, spinning, ClipBox{-1.1f * s, -1.1f * s, 1.1f * s, 1.1f * s}, differing, outside);
    EXPECT_GT(differing, 20) << "the disc is drawn round the nose";
    EXPECT_EQ(outside, 0);
    // Up and to the side of the nose, off the bar, the body and the wings: empty with the propeller, the disc's.
    const int i = int((0.5f * s + 1.0f) * 0.5f * kSize) * kSize + int((0.5f * s + 1.0f) * 0.5f * kSize);
    EXPECT_FALSE(DrawnAt(still, i));
    EXPECT_TRUE(DrawnAt(spinning, i));
}

// Broken up 20 m over the ground, the airplane falls with its body's physics: after a second and a half it is
// drawn lower by as much as the body has fallen, its other parts with it (the wreck is drawn in the world's
// frame, the airplane's world matrix following the body, as the dying airplane does).
TEST_F(AirplaneModelScreenTest, BrokenUpItIsDrawnWhereItsBodyFalls)
{
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    mode->CreatePhysicsWorld(nullptr);
    ASSERT_NE(mode->GetPhysicsWorld(), nullptr);
    const float s = 0.08f;
    const Matrix view = FrontView(s, 0.0f, 10.0f);
    const Matrix at = MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(0.0f, 20.0f, 0.0f));
    auto meanY = [](const std::vector<uint8_t>& px) {
        double sum = 0.0;
        int n = 0;
        for (int i = 0; i < kSize * kSize; ++i)
            if (DrawnAt(px, i))
                sum += ((i / kSize) + 0.5) * 2.0 / kSize - 1.0, ++n;
        return n ? sum / n : -2.0;
    };
    model.SetFlightState(0.0f, Vector3(), 0.0f);
    model.UpdatePose(at, 0.0f);
    Clear();
    model.Render(Matrix::Multiply(view, at), PART_KIND_OPAQUE);
    const std::vector<uint8_t> whole = Read();
    Save(whole, "airplane_model_whole.png");

    model.CreatePartBodies(at, Vector3(), 0.0f);
    ASSERT_TRUE(model.IsBroken());
    ModelPart* root = model.GetRootPart();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->body, nullptr) << "the body breaks off with a body of its own";
    for (int i = 0; i < 36; ++i)
        mode->StepPhysicsWorld(1.0f / 24.0f);
    const Matrix fallen = root->body->GetTransform();
    model.UpdatePose(fallen, 1.5f);
    Clear();
    model.Render(view, PART_KIND_OPAQUE);
    const std::vector<uint8_t> wreck = Read();
    Save(wreck, "airplane_model_wreck.png");
    const float drop = 20.0f - fallen.m[13];
    // Slower than a free fall's 11 m: the wreck's body is damped.
    EXPECT_GT(drop, 3.0f) << "a second and a half of falling";
    EXPECT_LT(drop, 0.5f * 9.8f * 1.5f * 1.5f);
    const double before = meanY(whole), after = meanY(wreck);
    EXPECT_GT(before, -2.0) << "drawn whole";
    EXPECT_GT(after, -2.0) << "drawn broken";
    EXPECT_NEAR(before - after, drop * s, 0.05) << "drawn where its body fell";
    model.Clear(); // the bodies leave the world before it goes
    SetCurrentGameMode(nullptr);
}
