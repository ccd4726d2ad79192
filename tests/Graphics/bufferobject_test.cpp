/*
 * Exercises the life of GL buffers: size rounding, first allocation, refilling, reading back and
 * deletion while bound. A test fills a buffer through MapNext or Resize, ends the mapping with
 * Unmap, and then looks at its handle and sizes. Dynamic buffers move on to another GL buffer with
 * each fill, whereas static ones keep a single one. The last test joins these parts by drawing
 * from a ring through the shared quad index buffer and checking the pixels. That index buffer is a
 * global, so the tests that create it also destroy it.
 */
#include "GpuTestDevice.h"
#include "SDK/Graphics/RenderBufferOGL.h"

#include <set>
#include <vector>

namespace
{
struct ColorVertex
{
    float x, y, z;
    uint8_t rgba[4];
};
// The vertices are written straight into mapped memory and drawn as PosColor, so 12 bytes of
// position and 4 of colour must follow each other without padding.
static_assert(sizeof(ColorVertex) == 16);

// A quad covering [x0, x1] x [y0, y1] in clip space, vertices in the quad index buffer's order.
void PutQuad(ColorVertex* v, float x0, float y0, float x1, float y1, const uint8_t rgba[4])
{
    // With indices 0, 1, 2 and 1, 2, 3 the triangles share the diagonal from corner 1 to corner 2.
    // They wind in opposite directions, so face culling would drop one half of the quad.
    const float xy[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int i = 0; i < 4; ++i)
    {
        v[i] = ColorVertex{xy[i][0], xy[i][1], 0.0f, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    }
}
}

class BufferObjectTest : public GpuDeviceTest
{
};

TEST_F(BufferObjectTest, DynamicSizesRoundUpAndStaticOnesStay)
{
    std::unique_ptr<BufferObject> dynamicBuffer(CreateVertexBuffer("d", 100, true));
    std::unique_ptr<BufferObject> staticBuffer(CreateVertexBuffer("s", 100, false));
    EXPECT_EQ(dynamicBuffer->GetSize(), 128u);
    EXPECT_EQ(staticBuffer->GetSize(), 100u);
    EXPECT_STREQ(dynamicBuffer->GetName(), "d");
    // Nothing is allocated before the first fill.
    EXPECT_EQ(dynamicBuffer->GetHandle(), 0u);
    EXPECT_EQ(dynamicBuffer->GetMemorySize(), 0u);
    EXPECT_EQ(dynamicBuffer->MapWrite(0), nullptr); // no GL buffer yet: nothing to write through
}

TEST_F(BufferObjectTest, DynamicRingCyclesThroughThreeBuffers)
{
    std::unique_ptr<BufferObject> ring(CreateIndexBuffer("ring", 100, true));
    std::vector<uint32_t> handles;
    // Three fills visit each entry once; the fourth has to come back to the first.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(ring->MapNext(), nullptr);
        ring->Unmap();
        handles.push_back(ring->GetHandle());
    }
    EXPECT_EQ(std::set<uint32_t>(handles.begin(), handles.begin() + 3).size(), 3u);
    EXPECT_EQ(handles[3], handles[0]);
    EXPECT_EQ(ring->GetMemorySize(), 3u * 128u); // the fourth fill re-specified nothing
    // Read before the static buffer below gets its storage, so the total still equals the ring's
    // own 3 * 128 = 384 bytes.
    EXPECT_EQ(GetTotalBufferMemory(), 3u * 128u);

    // A static buffer re-specifies its one entry when it grows, never when it shrinks.
    std::unique_ptr<BufferObject> single(CreateVertexBuffer("one", 64, false));
    ASSERT_NE(single->MapNext(), nullptr);
    single->Unmap();
    const uint32_t name = single->GetHandle();
    // Resize maps the buffer as MapNext does, so it needs its own Unmap.
    ASSERT_NE(single->Resize(256), nullptr);
    single->Unmap();
    EXPECT_EQ(single->GetMemorySize(), 256u);
    ASSERT_NE(single->Resize(16), nullptr);
    single->Unmap();
    EXPECT_EQ(single->GetMemorySize(), 256u);
    // The size in use and the allocated storage are separate: after Resize(16) the buffer reports
    // 16 bytes but still holds 256.
    EXPECT_EQ(single->GetSize(), 16u);
    EXPECT_EQ(single->GetHandle(), name);
}

TEST_F(BufferObjectTest, InitialDataAndTheQuadIndexBuffer)
{
    const uint16_t data[4] = {7, 8, 9, 10};
    std::unique_ptr<BufferObject> filled(CreateBufferObject(BUFFER_TARGET_INDEX, "f", data, sizeof(data), false));
    const uint16_t* read = static_cast<const uint16_t*>(filled->MapRead());
    ASSERT_NE(read, nullptr);
    // Copied into vectors so that the contents are compared rather than the pointers.
    EXPECT_EQ(std::vector<uint16_t>(read, read + 4), std::vector<uint16_t>(data, data + 4));
    filled->Unmap();

    CreateQuadIndexBuffer();
    ASSERT_NE(g_QuadIndexBuffer, nullptr);
    EXPECT_STREQ(g_QuadIndexBuffer->GetName(), "Quads");
    // 16384 quads * 6 indices * 2 bytes = 196608.
    EXPECT_EQ(g_QuadIndexBuffer->GetSize(), 196608u);
    const uint16_t* quads = static_cast<const uint16_t*>(g_QuadIndexBuffer->MapRead());
    ASSERT_NE(quads, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(quads, quads + 12), (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
    // Quad k uses vertices 4k to 4k + 3, and 4 * 16383 + 3 = 65535.
    EXPECT_EQ(quads[6 * 16383 + 5], 65535); // the last quad ends on the last 16-bit index
    g_QuadIndexBuffer->Unmap();
    DestroyQuadIndexBuffer();
}

TEST_F(BufferObjectTest, DestroyingTheCurrentBufferRestoresThePlaceholders)
{
    // Raw pointers, because the buffers must be deleted in mid-test while the device still has
    // them current.
    BufferObject* vb = CreateVertexBuffer("v", 64, true);
    BufferObject* ib = CreateIndexBuffer("i", 64, false);
    // Filled first because a buffer has no GL name to bind until then.
    ASSERT_NE(vb->MapNext(), nullptr);
    vb->Unmap();
    ASSERT_NE(ib->MapNext(), nullptr);
    ib->Unmap();
    device->SetCurrentBuffer(vb);
    device->SetCurrentBuffer(ib);
    EXPECT_TRUE(device->SetVertices(VertexBufferType::PosColor, nullptr));
    EXPECT_FALSE(device->SetVertices(VertexBufferType::PosColor, nullptr)); // cached
    delete vb;
    delete ib;
    EXPECT_EQ(device->GetCurrentVertexBuffer(), BufferObject::DefaultVertex);
    EXPECT_EQ(device->GetSecondStreamBuffer(), BufferObject::DefaultVertex);
    EXPECT_EQ(device->GetCurrentIndexBuffer(), BufferObject::DefaultIndex);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // The stream cache forgot the deleted buffer: the same pointer and type specify the layout again.
    EXPECT_TRUE(device->SetVertices(VertexBufferType::PosColor, nullptr));
}

// Sixty-four frames, each refilling a dynamic vertex buffer with a quad of its own colour in its own
// cell of an off-screen target while the earlier draws may still be in flight; every cell reads back
// the colour its frame wrote.
TEST_F(BufferObjectTest, DynamicRingSurvivesManyFramesOfWrites)
{
    std::unique_ptr<RenderBufferOGL> target(
        RenderBufferOGL::Create(kSize, kSize, ATTACH_RENDERBUFFER, 0, 0, 0, nullptr, 1, nullptr));
    ASSERT_NE(target, nullptr);
    const float black[4] = {0, 0, 0, 1};
    target->SetClearColor(black, 0);
    target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    device->BeginRenderPass(target.get());
    // Reset once the pass has begun, so that the clear request applies to that one pass and could
    // not wipe cells already drawn.
    target->SetColorLoadAction(0, 0);

    std::unique_ptr<GpuProgram> program(CreateGpuProgram(4, nullptr, nullptr, "#USE_COLOR"));
    ASSERT_NE(program, nullptr);
    CreateQuadIndexBuffer();
    std::unique_ptr<BufferObject> ring(CreateVertexBuffer("ring", 4 * sizeof(ColorVertex), true));
    IdentityCamera();

    // Red rises by 4 per frame, so a cell holding another frame's data shows up. Green stays at 66
    // or above, so no cell can pass for the black background.
    auto cellColor = [](int k) {
        return std::array<uint8_t, 4>{static_cast<uint8_t>(k * 4), static_cast<uint8_t>(255 - k * 3),
                                      static_cast<uint8_t>((k % 3) * 100), 255};
    };
    std::set<uint32_t> names;
    for (int k = 0; k < 64; ++k)
    {
        ColorVertex* v = static_cast<ColorVertex*>(ring->MapNext());
        ASSERT_NE(v, nullptr);
        // Eight cells of 0.25 span the clip range of 2. Frame 10 is column 2, row 1, with its
        // corner at (-0.5, -0.75).
        const float x0 = -1.0f + 0.25f * static_cast<float>(k % 8), y0 = -1.0f + 0.25f * static_cast<float>(k / 8);
        PutQuad(v, x0, y0, x0 + 0.25f, y0 + 0.25f, cellColor(k).data());
        ring->Unmap();
        names.insert(ring->GetHandle());
        // MapNext has switched the ring to another GL buffer, so the buffer and its vertex layout
        // are set again for each draw.
        device->SetCurrentBuffer(ring.get());
        device->SetCurrentBuffer(g_QuadIndexBuffer);
        device->SetObjectMatrix(Matrix(), device->BindProgram(program.get()));
        device->SetVertices(VertexBufferType::PosColor, nullptr);
        device->DrawIndexed16(DRAW_TRIANGLES, nullptr, 6);
    }
    EXPECT_EQ(names.size(), 3u);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    // Read once after all 64 draws, so a refill that overwrote vertices still waiting to be drawn
    // would spoil an earlier cell.
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int k = 0; k < 64; ++k)
    {
        // The centre of the cell, at 8 pixels per cell, which relies on kSize being 64: frame 10
        // is sampled at (20, 12).
        const int x = (k % 8) * 8 + 4, y = (k / 8) * 8 + 4;
        const uint8_t* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
        EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), cellColor(k)) << "cell " << k;
    }
    DestroyQuadIndexBuffer();
}
