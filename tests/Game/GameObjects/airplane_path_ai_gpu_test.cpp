// The path brain's target line on a GL device: one line from the vehicle to its target point, red with no
// target speed, green at the cruise speed, read back as pixels.
#include "tests/Graphics/GpuTestDevice.h"

#include "Game/GameObjects/GameAI/PathFollowerAI.h"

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
