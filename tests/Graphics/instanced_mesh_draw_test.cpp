// The single-mesh draw helpers the forest's falling trees and atlas bake go through, read back from an
// off-screen target: the instance transform's rows place and scale the mesh (constant instance attributes
// in the program's set without instance streams), the parameter reaches the program's uniform 0 and is kept
// when none is given, the instance's buffer becomes the second stream, and a program index outside the set
// draws nothing.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/VertexBufferType.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// One triangle around the origin in the forest's mesh layout (position, packed normal, uv; 24 bytes).
std::vector<uint8_t> TriangleVertices()
{
    const float corners[3][2] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.0f, 0.3f}};
    std::vector<uint8_t> bytes(3 * 24, 0);
    for (int v = 0; v < 3; ++v)
    {
        const float pos[3] = {corners[v][0], corners[v][1], 0.0f};
        const int8_t normal[4] = {0, 0, 127, 0};
        const float uv[2] = {0.5f, 0.5f};
        std::memcpy(&bytes[v * 24], pos, 12);
        std::memcpy(&bytes[v * 24 + 12], normal, 4);
        std::memcpy(&bytes[v * 24 + 16], uv, 8);
    }
    return bytes;
}

InstanceTransform Placed(const Vector3& scale, const Vector3& position, BufferObject* buffer = nullptr)
{
    InstanceTransform t;
    t.buffer = buffer;
    t.rows[0] = Vector3(scale.x, 0.0f, 0.0f);
    t.rows[1] = Vector3(0.0f, scale.y, 0.0f);
    t.rows[2] = Vector3(0.0f, 0.0f, scale.z);
    t.rows[3] = position;
    return t;
}

// The forest's program: slot 24 + 6 of the current set.
constexpr int kForestMesh = PS_FOLIAGE_FOREST - PS_SKINNED;
} // namespace

class InstancedMeshDrawTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        GpuDrawTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NE(device->renderer, nullptr);
        ASSERT_NE(device->renderer->currentSet->slots[PS_FOLIAGE_FOREST], nullptr);
        const std::vector<uint8_t> vertices = TriangleVertices();
        const uint16_t indices[3] = {0, 1, 2};
        vertexBuffer.reset(CreateBufferObject(BUFFER_TARGET_VERTEX, "mesh", vertices.data(),
                                              uint32_t(vertices.size()), false));
        indexBuffer.reset(CreateBufferObject(BUFFER_TARGET_INDEX, "mesh", indices, sizeof(indices), false));
        instances.reset(CreateBufferObject(BUFFER_TARGET_VERTEX, "inst", nullptr, 1024, true));
        std::vector<uint8_t> white(256 * 256 * 4, 255);
        texture = CreateTextureFromRGBA256(white.data());
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override
    {
        delete texture;
        vertexBuffer.reset();
        indexBuffer.reset();
        instances.reset();
        GpuDrawTest::TearDown();
    }

    // Clears, draws the triangle once under the transform and reads the target back.
    std::vector<uint8_t> Draw(const InstanceTransform& transform, const Vector4* parameter, int program = kForestMesh)
    {
        Clear();
        device->SetCurrentBuffer(vertexBuffer.get());
        device->SetCurrentBuffer(indexBuffer.get());
        device->BindTexture(texture, 0);
        device->SetVertices(VertexBufferType::PosNormalByteTex, nullptr);
        device->renderer->DrawInstancedMesh(transform, nullptr, 3, parameter, program);
        return Read();
    }

    std::unique_ptr<BufferObject> vertexBuffer;
    std::unique_ptr<BufferObject> indexBuffer;
    std::unique_ptr<BufferObject> instances;
    Texture2D* texture = nullptr;
};

// The rows place the one copy: the position moves it, the first row stretches it along x (the unit triangle
// spans x within +-0.275 at y = -0.25, twice that when stretched).
TEST_F(InstancedMeshDrawTest, TheTransformsRowsPlaceAndScaleTheMesh)
{
    const Vector4 shown(0.0f, 0.0f, 0.0f, 0.0f);
    struct Probe
    {
        float x, y;
    };
    struct Case
    {
        Vector3 scale;
        Vector3 position;
        std::vector<Probe> drawn, blank;
    } cases[] = {
        {Vector3(1, 1, 1), Vector3(0.5f, 0, 0), {{0.5f, 0.0f}}, {{-0.5f, 0.0f}, {0.0f, 0.0f}}},
        {Vector3(1, 1, 1), Vector3(-0.5f, 0, 0), {{-0.5f, 0.0f}}, {{0.5f, 0.0f}, {0.0f, 0.0f}}},
        {Vector3(1, 1, 1), Vector3(0, 0, 0), {{0.0f, 0.0f}}, {{0.45f, -0.25f}, {-0.45f, -0.25f}}},
        {Vector3(2, 1, 1), Vector3(0, 0, 0), {{0.0f, 0.0f}, {0.45f, -0.25f}, {-0.45f, -0.25f}}, {{0.0f, 0.4f}}},
        {Vector3(1, 2, 1), Vector3(0, 0, 0), {{0.0f, 0.4f}}, {{0.45f, -0.25f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.position.x);
        const uint32_t before = g_DrawStats.drawCalls;
        const std::vector<uint8_t> px = Draw(Placed(c.scale, c.position), &shown);
        EXPECT_EQ(g_DrawStats.drawCalls, before + 1);
        for (const Probe& p : c.drawn)
            EXPECT_TRUE(Drawn(px, p.x, p.y)) << p.x << " " << p.y;
        for (const Probe& p : c.blank)
            EXPECT_FALSE(Drawn(px, p.x, p.y)) << p.x << " " << p.y;
    }
}

// Uniform 0 is the program's fade (time, 1/f, offset, 0): an offset of 1 fades the mesh out to nothing. A draw
// without a parameter keeps what the program holds.
TEST_F(InstancedMeshDrawTest, TheParameterReachesUniformZeroAndIsKeptWithoutOne)
{
    const Vector4 shown(0.0f, 0.0f, 0.0f, 0.0f), faded(0.0f, 0.0f, 1.0f, 0.0f);
    const InstanceTransform centre = Placed(Vector3(1, 1, 1), Vector3(0, 0, 0));
    struct Case
    {
        const Vector4* parameter;
        bool drawn;
    } cases[] = {{&shown, true}, {&faded, false}, {nullptr, false}, {&shown, true}, {nullptr, true}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Drawn(Draw(centre, cases[i].parameter), 0.0f, 0.0f), cases[i].drawn);
    }
}

// The instance's buffer becomes the second stream for the draw; a transform without one keeps the current.
TEST_F(InstancedMeshDrawTest, TheInstancesBufferBecomesTheSecondStream)
{
    const Vector4 shown(0.0f, 0.0f, 0.0f, 0.0f);
    device->SetSecondStreamBuffer(vertexBuffer.get());
    Draw(Placed(Vector3(1, 1, 1), Vector3(0, 0, 0)), &shown);
    EXPECT_EQ(device->GetSecondStreamBuffer(), vertexBuffer.get());
    const std::vector<uint8_t> px = Draw(Placed(Vector3(1, 1, 1), Vector3(0.5f, 0, 0), instances.get()), &shown);
    EXPECT_EQ(device->GetSecondStreamBuffer(), instances.get());
    EXPECT_TRUE(Drawn(px, 0.5f, 0.0f)) << "the rows are constants: the stream's contents are not read";

    // SetInstanceTransform alone does the same.
    device->SetInstanceTransform(Placed(Vector3(1, 1, 1), Vector3(0, 0, 0), vertexBuffer.get()));
    EXPECT_EQ(device->GetSecondStreamBuffer(), vertexBuffer.get());
}

// Programs are taken from slots 24 and up of the current set: an index that leaves the set draws nothing.
TEST_F(InstancedMeshDrawTest, AProgramIndexOutsideTheSetDrawsNothing)
{
    const Vector4 shown(0.0f, 0.0f, 0.0f, 0.0f);
    for (int index : {-1, -24, PS_SLOT_COUNT - PS_SKINNED, 100})
    {
        SCOPED_TRACE(index);
        const uint32_t before = g_DrawStats.drawCalls;
        const std::vector<uint8_t> px = Draw(Placed(Vector3(1, 1, 1), Vector3(0, 0, 0)), &shown, index);
        EXPECT_EQ(g_DrawStats.drawCalls, before);
        EXPECT_FALSE(Drawn(px, 0.0f, 0.0f));
    }
}
