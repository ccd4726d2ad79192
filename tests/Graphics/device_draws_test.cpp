// The device's own draws with its built-in programs, read back from an off-screen target: indexed batches
// of each vertex type they take land where their object matrix puts them, the coloured textured strip
// shows vertex colour times texture, and the vertex-type check tells layouts that lack what a program reads.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/Graphics/VertexTypes.h"

#include <cstring>

namespace
{
// One triangle around the point (0.5, 0) in a vertex layout, in client memory (type 12 has w = 1).
std::vector<uint8_t> DrawsTriangle(VertexBufferType type)
{
    const float corners[3][2] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.0f, 0.3f}};
    const uint32_t stride = GetVertexLayout(type).stride;
    std::vector<uint8_t> bytes(3 * stride, 0);
    for (int v = 0; v < 3; ++v)
    {
        const float pos[4] = {corners[v][0], corners[v][1], 0.0f, 1.0f};
        std::memcpy(&bytes[v * stride], pos, type == VertexBufferType::Pos4 ? 16 : 12);
    }
    return bytes;
}
} // namespace

using DeviceDrawsTest = GpuDrawTest;

TEST_F(DeviceDrawsTest, IndexedBatchesOfEachTypeLandWhereTheirMatrixPutsThem)
{
    const uint16_t indices[3] = {0, 1, 2};
    const Matrix right = Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0.5f, 0, 0));
    device->SetCurrentBuffer(BufferObject::DefaultVertex);
    device->SetCurrentBuffer(BufferObject::DefaultIndex);
    device->color[0] = 0.0f, device->color[1] = 1.0f, device->color[2] = 0.0f, device->color[3] = 1.0f;
    struct Case
    {
        VertexBufferType type;
        bool draws;
    };
    const Case cases[] = {
        {VertexBufferType::Pos, true},           {VertexBufferType::PosTex, true},
        {VertexBufferType::PosNormalTex, true},  {VertexBufferType::Pos4, true},
        {VertexBufferType::PosNormalTex4, true}, {VertexBufferType::PosNormalTexTS, true},
        {VertexBufferType::PosColor, false},     {VertexBufferType::PosNormalTSTex4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        const std::vector<uint8_t> vertices = DrawsTriangle(c.type);
        Clear();
        const uint32_t before = g_DrawStats.drawCalls;
        device->DrawIndexedWithTransform(c.type, DRAW_TRIANGLES, vertices.data(), indices, 3, right);
        EXPECT_EQ(g_DrawStats.drawCalls, before + (c.draws ? 1u : 0u));
        const std::vector<uint8_t> px = Read();
        // Drawn in the current colour, right of centre only.
        const std::array<uint8_t, 4> green = {0, 255, 0, 255};
        EXPECT_EQ(At(px, 0.5f, 0.0f) == green, c.draws);
        EXPECT_FALSE(Drawn(px, -0.5f, 0.0f));
    }
}

TEST_F(DeviceDrawsTest, ColorTexStripShowsVertexColourTimesTexture)
{
    // Left half of the texture white, right half cyan: red vertices show red, then black.
    std::vector<uint8_t> pixels(256 * 256 * 4, 255);
    for (int y = 0; y < 256; ++y)
        for (int x = 128; x < 256; ++x)
            pixels[size_t(y * 256 + x) * 4] = 0;
    Texture2D* texture = CreateTextureFromRGBA256(pixels.data());
    ASSERT_NE(texture, nullptr);
    // A strip over x in [0, 1], the whole height, u growing with x.
    VertexPosColorTex strip[4];
    const float xs[4] = {0, 0, 1, 1}, ys[4] = {-1, 1, -1, 1};
    for (int i = 0; i < 4; ++i)
    {
        strip[i].x = xs[i], strip[i].y = ys[i];
        strip[i].r = 255, strip[i].a = 255;
        strip[i].u = xs[i], strip[i].v = (ys[i] + 1) * 0.5f;
    }
    device->SetCurrentBuffer(BufferObject::DefaultVertex);
    device->SetPendingTexture(0, texture);
    Clear();
    const uint32_t triangles = g_DrawStats.triangles;
    device->DrawColorTexStrip(strip, 4);
    EXPECT_EQ(g_DrawStats.triangles, triangles + 2);
    const std::vector<uint8_t> px = Read();
    const std::array<uint8_t, 4> red = {255, 0, 0, 255}, black = {0, 0, 0, 255};
    EXPECT_EQ(At(px, 0.25f, 0.5f), red);
    EXPECT_EQ(At(px, 0.75f, -0.5f), black);
    EXPECT_FALSE(Drawn(px, -0.5f, 0.0f));
    device->SetPendingTexture(0, nullptr);
    device->ApplyStates();
    delete texture;
}

// A draw samples the texture it asked for on unit 0, whatever an earlier draw left waiting there: a texture
// bound at once is not replaced by a stale pending one at the program bind, and a texture bound only to
// upload pixels does not become what the next draw waits for.
TEST_F(DeviceDrawsTest, ADrawSamplesItsOwnTextureNotOneAnEarlierDrawLeftPending)
{
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> pixels(256 * 256 * 4, 255);
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b;
        return CreateTextureFromRGBA256(pixels.data());
    };
    Texture2D* red = solid(255, 0, 0);
    Texture2D* green = solid(0, 255, 0);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    VertexPosColorTex strip[4];
    const float xs[4] = {-1, -1, 1, 1}, ys[4] = {-1, 1, -1, 1};
    for (int i = 0; i < 4; ++i)
    {
        strip[i].x = xs[i], strip[i].y = ys[i];
        strip[i].r = strip[i].g = strip[i].b = strip[i].a = 255;
        strip[i].u = (xs[i] + 1) * 0.5f, strip[i].v = (ys[i] + 1) * 0.5f;
    }
    const std::array<uint8_t, 4> wantRed = {255, 0, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    device->SetCurrentBuffer(BufferObject::DefaultVertex);

    // An earlier draw's texture still waits on unit 0; this draw binds its own at once.
    device->SetPendingTexture(0, green);
    device->BindTexture(red, 0);
    Clear();
    device->DrawColorTexStrip(strip, 4);
    EXPECT_EQ(At(Read(), 0.0f, 0.0f), wantRed) << "bound at once";

    // The draw waits for red; another texture is bound for an upload in between.
    device->SetPendingTexture(0, red);
    green->UploadRegion(0, 0, 0, 0, 1, 1, 4, blue);
    EXPECT_EQ(device->GetPendingTexture(0), red);
    Clear();
    device->DrawColorTexStrip(strip, 4);
    EXPECT_EQ(At(Read(), 0.0f, 0.0f), wantRed) << "after an upload";

    device->SetPendingTexture(0, nullptr);
    device->ApplyStates();
    delete red;
    delete green;
}

TEST_F(DeviceDrawsTest, VertexTypeCheckTellsLayoutsThatLackWhatTheProgramReads)
{
    // Attribute bits: 0 position, 1 normal, 2 colour, 3 uv0, 4 uv1.
    struct Case
    {
        VertexBufferType type;
        uint32_t programReads;
        bool fits;
    };
    const Case cases[] = {
        {VertexBufferType::PosNormalTex, 0x0B, true},  {VertexBufferType::PosNormalTex, 0x05, false},
        {VertexBufferType::Pos, 0x01, true},           {VertexBufferType::Pos, 0x03, false},
        {VertexBufferType::PosColorTex, 0x0D, true},   {VertexBufferType::PosColorTex, 0x0B, false},
        {VertexBufferType::PosColorTex4Tex4, 0x1D, true}, {VertexBufferType::PosNormalTSTex4, 0x04, false},
        {VertexBufferType::PosNormalByte, 0x03, true}, {VertexBufferType::PosNormalByte, 0x09, false},
    };
    const float vertices[16] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.type) << " reading " << c.programReads);
        device->SetVertices(c.type, vertices);
        device->SetProgramAttributes(c.programReads, 4);
        device->UpdateVertexAttribArrays();
        EXPECT_EQ(device->DebugCheckVertexType(), c.fits);
    }
}

TEST_F(DeviceDrawsTest, EnvironmentRecordStartsAsTheDefaultAndReplacementsAreOwned)
{
    LightRecord* start = device->GetEnvironment();
    ASSERT_EQ(start, &DefaultLightRecord);
    EXPECT_EQ(start->vectors[0][1], 1.0f);
    EXPECT_EQ(start->vectors[2][0], 1.0f);
    device->ReplaceEnvironment(new LightRecord{{{0, -1, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}});
    EXPECT_EQ(device->GetEnvironment()->vectors[0][1], -1.0f);
    device->ReplaceEnvironment(new LightRecord(DefaultLightRecord)); // frees the first replacement
    device->ReplaceEnvironment(nullptr);
    EXPECT_EQ(device->GetEnvironment(), &DefaultLightRecord);
    EXPECT_EQ(DefaultLightRecord.vectors[0][1], 1.0f);
    // The device frees a replacement it still holds when it goes.
    device->ReplaceEnvironment(new LightRecord(DefaultLightRecord));
}

TEST_F(DeviceDrawsTest, ArraysWithMatrixDrawARangeOfTheBoundBuffer)
{
    // Two triangles around the origin; the second is drawn, moved right by the matrix.
    const float corners[6][3] = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0.0f, 0.2f, 0},
                                 {-0.3f, -0.3f, 0}, {0.3f, -0.3f, 0}, {0.0f, 0.3f, 0}};
    std::unique_ptr<BufferObject> buffer(
        CreateBufferObject(BUFFER_TARGET_VERTEX, "tris", corners, sizeof(corners), false));
    ASSERT_NE(buffer, nullptr);
    const Matrix right = Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0.5f, 0, 0));
    device->color[0] = 1.0f, device->color[1] = 0.0f, device->color[2] = 0.0f, device->color[3] = 1.0f;
    const struct
    {
        const char* name;
        bool bound;
        int first, count;
        bool draws;
    } cases[] = {
        {"second triangle", true, 3, 3, true},
        {"past the end", true, 4, 3, false},
        {"placeholder current", false, 3, 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        device->SetCurrentBuffer(c.bound ? buffer.get() : BufferObject::DefaultVertex);
        Clear();
        device->DrawArraysWithMatrix(DRAW_TRIANGLES, c.first, c.count, right);
        const std::vector<uint8_t> px = Read();
        const std::array<uint8_t, 4> red = {255, 0, 0, 255};
        EXPECT_EQ(At(px, 0.5f, 0.0f) == red, c.draws);
        // The second triangle is the larger: a point it covers and the first does not.
        EXPECT_EQ(Drawn(px, 0.5f, -0.25f), c.draws);
        EXPECT_FALSE(Drawn(px, -0.5f, 0.0f));
    }
    device->SetCurrentBuffer(BufferObject::DefaultVertex);
}
