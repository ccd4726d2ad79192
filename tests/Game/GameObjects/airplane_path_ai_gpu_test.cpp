// The path brain's target line on a GL device: one line from the vehicle to its target point, red with no
// target speed, green at the cruise speed, drawn by a boat's brain only while the AI layer is shown; read back
// as pixels.
#include "tests/Graphics/GpuTestDevice.h"

#include "PathLayouts.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/BoatAI.h"
#include "Game/GameObjects/GameAI/PathFollowerAI.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/DebugGraphicUtils.h"

namespace
{
// A path brain whose target point and speeds a test sets directly.
class LineProbe : public PathFollowerAI
{
public:
    LineProbe() : PathFollowerAI(1) {}
    void Set(const Vector3& target, float speed, float cruise)
    {
        m_targetPoint = target;
        m_targetSpeed = speed;
        m_cruiseSpeed = cruise;
    }
};
} // namespace

using AirplanePathAIGpuTest = GpuDrawTest;

TEST_F(AirplanePathAIGpuTest, TheTargetLineIsDrawnFromTheVehicleToItsTargetInItsSpeedColour)
{
    // Across the middle row of pixels, through pixel centres.
    const float row = 1.0f / float(kSize);
    struct Case
    {
        float speed, cruise;
        std::array<uint8_t, 4> expected;
    };
    for (const Case& c : {Case{0.0f, 60.0f, {255, 0, 0, 255}}, Case{60.0f, 60.0f, {0, 255, 0, 255}},
                          Case{30.0f, 0.0f, {255, 0, 0, 255}}})
    {
        LineProbe probe;
        probe.Set(Vector3(0.6f, row, 0.0f), c.speed, c.cruise);
        Clear();
        probe.DrawTargetLine(Vector3(-0.6f, row, 0.0f));
        const std::vector<uint8_t> px = Read();
        EXPECT_EQ(At(px, 0.0f, row), c.expected) << c.speed << " / " << c.cruise;
        EXPECT_EQ(At(px, -0.3f, row), c.expected);
        EXPECT_FALSE(Drawn(px, 0.8f, row)) << "the line ends at the target point";
        EXPECT_FALSE(Drawn(px, 0.0f, 0.5f));
    }
    EXPECT_EQ(device->GetCurrentVertexBuffer(), BufferObject::DefaultVertex) << "the device's buffer is put back";
}

// A boat's brain draws through the AI layer's debug pass: nothing while the layer is hidden, its line from the
// boat to its target point (green: on a straight path its target speed is its cruise speed) while it is shown.
TEST_F(AirplanePathAIGpuTest, TheBoatsBrainDrawsItsTargetLineOnlyWhileTheAILayerIsShown)
{
    const float row = 1.0f / float(kSize);
    BoatDef def;
    BoatObject boat(&def);
    boat.Init();
    boat.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(-0.6f, row, 0.0f)));
    MapPathDef path;
    LayPath(path, {Vector3(0.6f, row, 0.0f), Vector3(100.0f, row, 0.0f), Vector3(200.0f, row, 0.0f)}, false);
    BoatAI ai;
    ai.SetObject(&boat);
    ai.SetPath(&path);
    const float savedStep = FrameTime;
    FrameTime = 0.0f; // the target stays on the path's first point, the one nearest the boat
    ai.Update();
    FrameTime = savedStep;
    ASSERT_LT(Vector3::Distance(ai.GetTargetPoint(), Vector3(0.6f, row, 0.0f)), 1e-4f);
    ASSERT_NEAR(ai.GetTargetSpeed(), ai.GetCruiseSpeed(), 0.01f);
    const Color c = PathFollowerAI::TargetLineColor(ai.GetTargetSpeed(), ai.GetCruiseSpeed());
    const std::array<uint8_t, 4> green = {c.r, c.g, c.b, c.a};
    ASSERT_GE(c.g, 250);
    ASSERT_LE(c.r, 5);
    DebugGraphicUtils* layers = DebugGraphicUtils::Instance();
    const bool shown = layers->IsLayerEnabled(DebugGraphicUtils::kLayerAi);
    for (bool on : {false, true})
    {
        layers->SetLayerEnabled(DebugGraphicUtils::kLayerAi, on);
        Clear();
        ai.DebugDraw();
        const std::vector<uint8_t> px = Read();
        if (on)
        {
            EXPECT_EQ(At(px, 0.0f, row), green);
            EXPECT_EQ(At(px, -0.3f, row), green);
        }
        else
        {
            EXPECT_FALSE(Drawn(px, 0.0f, row)) << "the AI layer is hidden";
        }
        EXPECT_FALSE(Drawn(px, 0.8f, row)) << "the line ends at the target point";
    }
    layers->SetLayerEnabled(DebugGraphicUtils::kLayerAi, shown);
    ai.SetObject(nullptr);
}
