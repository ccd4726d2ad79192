// The full-screen sepia draw of the mission scripts' screen effect: the finished picture mixed towards its sepia
// tone by the scene's screen-effect level, read back from a real target.
#include "GpuTestDevice.h"

#include <cstdlib>

namespace
{
class SepiaDrawTest : public GpuDrawTest
{
};
} // namespace

TEST_F(SepiaDrawTest, ThePictureTurnsToSepiaByTheLevel)
{
    GraphicsExtensions* r = device->renderer;
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->sepia, nullptr) << "the sepia program is built at every tier";
    const struct
    {
        Vector4 colour;
        float level;
        std::array<int, 3> expected;
    } rows[] = {
        {{1, 0, 0, 1}, 0.0f, {255, 0, 0}},      // level 0: nothing drawn
        {{1, 0, 0, 1}, 1.0f, {102, 67, 33}},    // grey 0.299 toned brown
        {{1, 0, 0, 1}, 0.5f, {178, 33, 16}},    // half way
        {{0, 0, 1, 1}, 1.0f, {52, 32, 12}},     // grey 0.114
        {{1, 1, 1, 1}, 1.0f, {255, 199, 110}},  // white: the brightest sepia, red capped at 1
        {{1, 1, 1, 1}, 7.0f, {255, 199, 110}},  // above 1 counts as 1
        {{0, 1, 0, 1}, -1.0f, {0, 255, 0}},     // below 0: nothing
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.colour.x << " " << row.colour.y << " " << row.colour.z << " at "
                                        << row.level);
        Clear();
        device->blendState = BlendOpaque;
        r->DrawColorQuad(row.colour);
        r->DrawSepia(row.level);
        EXPECT_EQ(device->GetCurrentRenderBuffer(), target.get()) << "the draw goes back into the picture's target";
        const std::vector<uint8_t> px = Read();
        for (float x : {-0.8f, 0.0f, 0.7f})
        {
            const std::array<uint8_t, 4> p = At(px, x, x * 0.5f);
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(int(p[c]) - row.expected[c]), 3) << "channel " << c << " at " << x;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
