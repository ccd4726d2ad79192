/*
 * Creates off-screen render targets on a real GL context and checks their attachments, the refusal
 * of incomplete ones, the way pixels travel between targets, and occlusion queries. The fixture
 * supplies one vertex-colour program and an identity camera, so quads are given directly in clip
 * coordinates. Drawing, resolving and blitting act on the device's current target, so the order of
 * calls decides what is read or copied.
 */
#include "GpuTestDevice.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureFormat.h"

#include <vector>

namespace
{
// Three floats and four bytes make 16 bytes without padding. The array goes to the device as raw
// memory under the PosColor layout, so the order and sizes of the fields must match it.
struct RbVertex
{
    float x, y, z;
    uint8_t rgba[4];
};

// Draws an axis-aligned quad at depth z through the "#USE_COLOR" program with client-memory vertices.
void RbDrawQuad(Graphics* device, GpuProgram* program, float x0, float y0, float x1, float y1, float z,
                const uint8_t rgba[4])
{
    // The corners are in triangle-strip order: two along y0, then two along y1. A fan order would
    // draw a bow tie.
    const RbVertex v[4] = {{x0, y0, z, {rgba[0], rgba[1], rgba[2], rgba[3]}},
                           {x1, y0, z, {rgba[0], rgba[1], rgba[2], rgba[3]}},
                           {x0, y1, z, {rgba[0], rgba[1], rgba[2], rgba[3]}},
                           {x1, y1, z, {rgba[0], rgba[1], rgba[2], rgba[3]}}};
    // The default buffer has handle 0. With a real buffer bound, GL would take the pointer to v as
    // an offset into it.
    device->SetCurrentBuffer(BufferObject::DefaultVertex);
    device->SetObjectMatrix(Matrix(), device->BindProgram(program));
    device->SetVertices(VertexBufferType::PosColor, v);
    // GL reads client arrays during the draw call, so v may go out of scope afterwards.
    device->DrawArrays(DRAW_TRIANGLE_STRIP, 4);
}

// Reads a size by size square from whatever framebuffer is bound for reading, so the caller must
// bind the right one first. Four bytes a pixel keep each row a multiple of 4, GL's default pack
// alignment, so rows have no padding.
std::vector<uint8_t> RbReadAll(int size)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4));
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
}

class RenderBufferTest : public GpuDeviceTest
{
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        program.reset(CreateGpuProgram(4, nullptr, nullptr, "#USE_COLOR"));
        ASSERT_NE(program, nullptr);
        IdentityCamera();
    }
    void TearDown() override
    {
        // The program is released before the base class tears down the device. After a skip it is
        // empty, and the reset does nothing.
        program.reset();
        GpuDeviceTest::TearDown();
    }
    std::unique_ptr<GpuProgram> program;
};

TEST_F(RenderBufferTest, AttachmentsAndClearMasks)
{
    // Colour texture, depth and stencil in one renderbuffer.
    std::unique_ptr<RenderBufferOGL> full(RenderBufferOGL::Create(32, 16, ATTACH_TEXTURE, 2, 1,
                                                                  static_cast<int32_t>(TextureFormat::RGBA8),
                                                                  FilterState::Linear, 1, nullptr));
    ASSERT_NE(full, nullptr);
    // 0x4500 is the sum of GL's clear bits for colour (0x4000), stencil (0x400) and depth (0x100).
    EXPECT_EQ(full->clearMask, 0x4500u);
    EXPECT_NE(full->color0, nullptr);
    EXPECT_NE(full->depthRenderbuffer, 0u);
    // One packed renderbuffer serves depth and stencil, so both fields hold the same name.
    EXPECT_EQ(full->depthRenderbuffer, full->depthStencilRenderbuffer);
    EXPECT_EQ(full->GetWidth(), 32);
    EXPECT_EQ(full->GetHeight(), 16);
    // A fresh target clears depth and stencil but keeps colour.
    EXPECT_EQ(full->colorLoadActions[0], 0);
    EXPECT_EQ(full->depthLoadAction, RENDER_LOAD_CLEAR);

    // Depth only: a depth texture, no colour buffers.
    std::unique_ptr<RenderBufferOGL> depthOnly(
        RenderBufferOGL::Create(16, 16, ATTACH_NONE, 1, 0, 0, nullptr, 1, nullptr));
    ASSERT_NE(depthOnly, nullptr);
    EXPECT_EQ(depthOnly->clearMask, 0x100u);
    ASSERT_NE(depthOnly->depthTexture, nullptr);
    EXPECT_EQ(depthOnly->depthTexture->format, TextureFormat::DEPTH24);
    GLint drawBuffer = -1;
    // The draw buffer belongs to the framebuffer bound at this moment, so this query has to come
    // before another target is created.
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_NONE);

    // A colour target sharing the first one's depth: destroying it keeps the shared attachment.
    std::unique_ptr<RenderBufferOGL> shareTex(RenderBufferOGL::Create(
        16, 16, ATTACH_TEXTURE, 1, 0, static_cast<int32_t>(TextureFormat::RGBA8), FilterState::Linear, 1,
        depthOnly.get()));
    ASSERT_NE(shareTex, nullptr);
    EXPECT_EQ(shareTex->depthTexture, depthOnly->depthTexture);
    // The GL name is taken before the sharing target goes away, so the texture can be looked up
    // afterwards without going through either target.
    const uint32_t sharedName = depthOnly->depthTexture->GetHandle();
    shareTex.reset();
    EXPECT_TRUE(glIsTexture(sharedName));
}

TEST_F(RenderBufferTest, IncompleteFramebuffersAreRefused)
{
    // A block-compressed colour format cannot be rendered to.
    EXPECT_EQ(RenderBufferOGL::Create(16, 16, ATTACH_TEXTURE, 0, 0, static_cast<int32_t>(TextureFormat::DXT5),
                                      FilterState::Linear, 1, nullptr),
              nullptr);
    // Nothing attached at all.
    EXPECT_EQ(RenderBufferOGL::Create(16, 16, ATTACH_NONE, 0, 0, 0, nullptr, 1, nullptr), nullptr);
    // A refused creation must leave the default framebuffer bound; otherwise later drawing would
    // go to the incomplete one.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(device->TestRenderToTexture(static_cast<int32_t>(TextureFormat::RGBA8)));
    EXPECT_FALSE(device->TestRenderToTexture(static_cast<int32_t>(TextureFormat::DXT1)));
}

// Draw into a 4-sample off-screen target, resolve into a texture target, blit that into a third
// target of another size, and read the pixels back.
TEST_F(RenderBufferTest, OffScreenRoundTripThroughMultisampleResolveAndBlit)
{
    // This target has four samples, and its pixels cannot be read with glReadPixels, which is why
    // they go through a resolve first.
    std::unique_ptr<RenderBufferOGL> msaa(
        RenderBufferOGL::Create(kSize, kSize, ATTACH_RENDERBUFFER, 2, 0, 0, nullptr, 4, nullptr));
    std::unique_ptr<RenderBufferOGL> resolved(RenderBufferOGL::Create(
        kSize, kSize, ATTACH_TEXTURE, 0, 0, static_cast<int32_t>(TextureFormat::RGBA8), FilterState::Nearest, 1, nullptr));
    std::unique_ptr<RenderBufferOGL> half(
        RenderBufferOGL::Create(kSize / 2, kSize / 2, ATTACH_RENDERBUFFER, 0, 0, 0, nullptr, 1, nullptr));
    ASSERT_NE(msaa, nullptr);
    ASSERT_NE(resolved, nullptr);
    ASSERT_NE(half, nullptr);

    const float blue[4] = {0, 0, 1, 1};
    msaa->SetClearColor(blue, 0);
    // A fresh target keeps its old colour, so the blue would not be applied without this load
    // action. It must be set before BeginRenderPass.
    msaa->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    device->BeginRenderPass(msaa.get());
    const uint8_t red[4] = {255, 0, 0, 255};
    RbDrawQuad(device.get(), program.get(), -1.0f, -1.0f, 0.0f, 1.0f, 0.0f, red); // left half

    // The call names no source: it resolves the target that is current, msaa, and then makes
    // `resolved` current.
    resolved->ResolveFrom();
    EXPECT_EQ(device->GetCurrentRenderBuffer(), resolved.get());
    const std::vector<uint8_t> full = RbReadAll(kSize);
    // Gives the pixel at x, y, with rows counted from the bottom as GL returns them.
    auto at = [&full](int x, int y) {
        const uint8_t* p = &full[static_cast<size_t>((y * kSize + x) * 4)];
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    // The target is 64 pixels wide and the red quad ends at column 32, so column 10 is red and
    // column 50 shows the clear colour.
    EXPECT_EQ(at(10, 32), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(50, 32), (std::array<uint8_t, 4>{0, 0, 255, 255}));

    // Copies from the current target, which the resolve left as `resolved`.
    device->BlitToRenderBuffer(half.get(), RENDER_MASK_COLOR);
    // glReadPixels takes its data from the read framebuffer, so the blit's destination has to be
    // bound there.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, half->GetFramebuffer());
    const std::vector<uint8_t> small = RbReadAll(kSize / 2);
    // Row 16 of the 32-pixel-wide copy: column 4 is in the red half and column 28 in the blue, so
    // the picture was scaled, not cropped.
    EXPECT_EQ(small[(16 * 32 + 4) * 4 + 0], 255);
    EXPECT_EQ(small[(16 * 32 + 28) * 4 + 2], 255);
    EXPECT_EQ(small[(16 * 32 + 28) * 4 + 0], 0);
}

// A quad behind a nearer one is hidden; the query reaches the GPU one frame in three and its result is
// read just before it is issued again.
TEST_F(RenderBufferTest, OcclusionQueryReportsAHiddenQuadHidden)
{
    std::unique_ptr<RenderBufferOGL> target(
        RenderBufferOGL::Create(kSize, kSize, ATTACH_RENDERBUFFER, 2, 0, 0, nullptr, 1, nullptr));
    ASSERT_NE(target, nullptr);
    target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    ASSERT_TRUE(g_GraphicsInfo.occlusionQueries);
    std::unique_ptr<OcclusionQuery> hidden(OcclusionQueryOGL::Create());
    std::unique_ptr<OcclusionQuery> visible(OcclusionQueryOGL::Create());
    ASSERT_NE(hidden, nullptr);
    // -1 means the query was never begun; the -2 seen later means it was issued but has no result
    // yet.
    EXPECT_EQ(hidden->GetResult(), -1);
    const uint8_t grey[4] = {128, 128, 128, 255};
    const uint8_t white[4] = {255, 255, 255, 255};
    std::vector<int32_t> hiddenResults, visibleResults;
    for (int frame = 0; frame < 7; ++frame)
    {
        // A fresh target clears depth by default, so each frame starts without the last frame's
        // wall.
        device->BeginRenderPass(target.get());
        device->depthState = DepthState::TestWriteLess;
        RbDrawQuad(device.get(), program.get(), -1, -1, 1, 1, 0.0f, grey); // the wall
        // The wall has to write its depth, while the tested quads only compare with it. With the
        // wall at 0, the quad at 0.5 fails the less test and the one at -0.5 passes.
        device->depthState = DepthState::TestLess;
        hidden->Begin();
        RbDrawQuad(device.get(), program.get(), -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, white); // behind it
        hidden->End();
        visible->Begin();
        RbDrawQuad(device.get(), program.get(), -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, white); // in front
        visible->End();
        // Asked for in every frame: between two reads the query goes on giving its last result,
        // which is why frames 5 and 6 repeat frame 4.
        hiddenResults.push_back(hidden->GetResult());
        visibleResults.push_back(visible->GetResult());
    }
    device->depthState = DepthState::WriteOnly;
    // Issued in frames 1, 4, 7; read in frames 4 and 7.
    EXPECT_EQ(hiddenResults, (std::vector<int32_t>{-2, -2, -2, 0, 0, 0, 0}));
    // The visible quad covers about 32 by 32 pixels yet reports 1, so the result is a yes or no
    // and not a count of samples.
    EXPECT_EQ(visibleResults, (std::vector<int32_t>{-2, -2, -2, 1, 1, 1, 1}));
}
