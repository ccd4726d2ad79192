#include "sprite/SpriteTestKit.h"

#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> g_allocations{0};
}

// Counts every allocation of this test binary, so a test can show that drawing allocates nothing.
void* operator new(size_t size)
{
    ++g_allocations;
    void* p = malloc(size ? size : 1);
    if (!p)
        abort();
    return p;
}
// Kept out of line: inlined where GoogleTest news a fixture, GCC takes the free() for a mismatch with the
// operator new it also sees (it does not pair a replaced new with its own delete).
[[gnu::noinline]] void operator delete(void* p) noexcept { free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { free(p); }

// The 1,025th quad submits everything recorded and starts a fresh mapping at vertex 0; the picture keeps
// the drawing order (the last of the overlapping quads is on top).
TEST_F(Lib2DTest, FullBufferSubmitsAndKeepsOrder)
{
    lib->Begin2D();
    const uint32_t submitsBefore = lib->GetSubmitCount();
    for (int i = 0; i < 1024; ++i)
        lib->FillRect(10, 10, 20, 20, uint8_t(i % 2 ? 255 : 0), 0, uint8_t(i % 2 ? 0 : 255), 255, true);
    EXPECT_EQ(lib->GetVertCount(), 4096u);
    EXPECT_EQ(lib->GetSubmitCount(), submitsBefore);
    lib->FillRect(10, 10, 20, 20, 0, 255, 0, 255, true);
    EXPECT_EQ(lib->GetSubmitCount(), submitsBefore + 1);
    EXPECT_EQ(lib->GetVertCount(), 4u);
    EXPECT_EQ(lib->GetDrawCmds().Length(), 0);
    lib->Flush(CLib2D::DRAW_COLOR);
    lib->End2D();
    const auto p = TopPixel(20, 20);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
}

// A clip equal to the target needs no scissor; any other gets one with y counted from the bottom, cut to
// the target; one outside the target drops the run.
TEST_F(Lib2DTest, ClipBecomesScissorWithFlippedY)
{
    struct Case
    {
        float clip[4];
        bool recorded;
        bool scissor;
        int rect[4];
    };
    const Case cases[] = {
        {{0, 0, 256, 128}, true, false, {0, 0, 0, 0}},
        {{0, 0, 255, 128}, true, true, {0, 0, 255, 128}},
        {{10, 20, 30, 40}, true, true, {10, 68, 30, 40}},
        {{200, 100, 100, 100}, true, true, {200, 0, 56, 28}},
        {{300, 0, 20, 20}, false, false, {0, 0, 0, 0}},
    };
    lib->Begin2D();
    for (const Case& c : cases)
    {
        lib->SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        lib->FillRect(0, 0, 5, 5, 255, 255, 255, 255, true);
        lib->Flush(CLib2D::DRAW_COLOR);
        const Array<CLib2D::TDrawCmd>& cmds = lib->GetDrawCmds();
        ASSERT_EQ(cmds.Length(), c.recorded ? 1 : 0) << c.clip[0] << "," << c.clip[1];
        if (c.recorded)
        {
            EXPECT_EQ(cmds[0].rasterizer->scissorEnabled, c.scissor);
            for (int i = 0; c.scissor && i < 4; ++i)
                EXPECT_EQ(cmds[0].scissor[i], c.rect[i]) << "clip " << c.clip[0] << " field " << i;
        }
        lib->Submit();
    }
    lib->End2D();
}

TEST_F(Lib2DTest, ClipRectanglesNormalise)
{
    struct Case
    {
        float in[4];
        float out[4];
    };
    const Case cases[] = {
        {{100, 50, -20, 10}, {80, 50, 20, 10}},
        {{-5, 0, 20, 10}, {0, 0, 15, 10}},
        {{10, 10, 20, -30}, {10, 0, 20, 10}},
    };
    lib->Begin2D();
    for (const Case& c : cases)
    {
        lib->SetClipRect(c.in[0], c.in[1], c.in[2], c.in[3]);
        float r[4];
        lib->GetClipRectF(&r[0], &r[1], &r[2], &r[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(r[i], c.out[i]) << c.in[0] << "," << c.in[1] << " field " << i;
    }
    lib->SetClipRect(0, 0, 50, 50);
    lib->IntersectClip(60, 60, 10, 10); // disjoint: nothing drawn until replaced
    int x, y, w, h;
    lib->GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 0);
    lib->SetClipRect(0, 0, 50, 50);
    lib->IntersectClip(20.7f, 10.2f, 100, 100);
    lib->GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
    lib->PopClip(); // empty stack: the whole target
    lib->GetClipRect(&x, &y, &w, &h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
    lib->End2D();
}

// From no texture to a texture keeps the run; between two textures it is cut.
TEST_F(Lib2DTest, TextureChangesCutRuns)
{
    Texture2D* a = Graphics::NullTexture();
    Texture2D second;
    lib->Begin2D();
    lib->SetTexture(nullptr);
    lib->DrawQuad(0, 0, Quad(0, 0, 4, 4, 255, 255, 255), 0, nullptr);
    lib->SetTexture(a);
    lib->DrawQuad(0, 0, Quad(0, 0, 4, 4, 255, 255, 255), 0, nullptr);
    EXPECT_EQ(lib->GetDrawCmds().Length(), 0);
    EXPECT_EQ(lib->GetIndCount(), 12u);
    lib->SetTexture(&second);
    ASSERT_EQ(lib->GetDrawCmds().Length(), 1);
    EXPECT_EQ(lib->GetDrawCmds()[0].indexCount, 12u);
    EXPECT_EQ(lib->GetDrawCmds()[0].texture, a);
    lib->SetTexture(nullptr);
    lib->End2D();
}

TEST_F(Lib2DTest, PieSliceCutsAtCorners)
{
    const CLib2D::TQuad square = Quad(100, 20, 40, 40, 255, 255, 255);
    lib->Begin2D();
    lib->DrawPieSlice(0.0f, 0.25f, square);
    const std::vector<VertexPosColorTex> v = Written();
    ASSERT_EQ(v.size(), 8u); // two segments
    const float expected[4][2] = {{120, 40}, {120, 20}, {140, 20}, {140, 40}}; // centre, 12 o'clock, corner, 3
    EXPECT_FLOAT_EQ(v[0].x, expected[0][0]);
    EXPECT_FLOAT_EQ(v[0].y, expected[0][1]);
    EXPECT_NEAR(v[1].x, expected[1][0], 1e-3);
    EXPECT_FLOAT_EQ(v[1].y, expected[1][1]);
    EXPECT_NEAR(v[2].x, expected[2][0], 1e-3);
    EXPECT_NEAR(v[2].y, expected[2][1], 1e-3);
    EXPECT_NEAR(v[6].x, expected[3][0], 1e-3);
    EXPECT_NEAR(v[6].y, expected[3][1], 1e-3);
    lib->Submit();
    lib->DrawPieSlice(0.5f, 0.5f, square);
    EXPECT_EQ(lib->GetVertCount(), 0u);
    lib->DrawPieSlice(0.0f, 50.0f, square); // far beyond the point lists: cut, never overrun
    EXPECT_LE(lib->GetVertCount(), 30u * 4u);
    EXPECT_GT(lib->GetVertCount(), 0u);
    lib->End2D();
}

TEST_F(Lib2DTest, ColorFactorsScaleAndClampBytes)
{
    struct Case
    {
        float factor;
        uint8_t byte;
    };
    const Case cases[] = {{0.5f, 127}, {1.0f, 255}, {2.0f, 255}, {-1.0f, 0}};
    lib->Begin2D();
    for (const Case& c : cases)
    {
        lib->m_colorMul[0] = c.factor; // callers write the factors directly too
        lib->DrawQuad(0, 0, Quad(0, 0, 4, 4, 255, 255, 255), 0, nullptr);
        EXPECT_EQ(Written().back().r, c.byte) << c.factor;
    }
    lib->SetColorMul(3.0f, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(lib->m_colorMul[0], 1.0f);
    lib->SetColorMulAll(1.0f);
    lib->End2D();
}

TEST_F(Lib2DTest, AddingQuadsDoesNotAllocate)
{
    lib->Begin2D();
    lib->FillRect(0, 0, 1, 1, 1, 1, 1, 255, true); // first mapping
    const long before = g_allocations.load();
    // Within one mapping (a submit hands work to the driver, which allocates as it likes).
    for (int i = 0; i < 1000; ++i)
        lib->DrawQuad(0, 0, Quad(float(i % 200), 5, 3, 3, 255, 0, 0), 0.1f, nullptr);
    EXPECT_EQ(g_allocations.load(), before);
    lib->End2D();
}

// Drawn pixels: a filled rectangle under a clip covers only the clipped part; a gradient runs from one
// colour to the other.
TEST_F(Lib2DTest, ClippedFillAndGradientPixels)
{
    lib->Begin2D();
    lib->PushClip();
    lib->SetClipRect(20, 10, 30, 20);
    lib->FillRect(0, 0, 100, 60, 255, 0, 0, 255, false);
    lib->PopClip();
    const uint8_t black[4] = {0, 0, 0, 255}, white[4] = {255, 255, 255, 255};
    lib->DrawGradientRect(120, 10, 100, 20, black, white, true);
    lib->End2D();
    EXPECT_EQ(TopPixel(30, 20)[0], 255);
    EXPECT_NE(TopPixel(10, 20)[0], 255);
    EXPECT_NE(TopPixel(30, 40)[0], 255);
    EXPECT_LT(TopPixel(122, 20)[0], 30);
    EXPECT_GT(TopPixel(217, 20)[0], 225);
}

// A run under a mask keeps only what lies inside the mask's shape; with the UV skew on, the texture is
// sampled sheared.
TEST_F(Lib2DTest, MaskedRunsUseTheMaskTexture)
{
    lib->Begin2D();
    lib->PushMask();
    lib->SetMaskRect(0, 0, 0, 0); // nothing inside a zero-sized mask rectangle
    ASSERT_EQ(lib->GetDrawCmds().Length(), 0);
    lib->FillRect(0, 0, 10, 10, 255, 255, 255, 255, true);
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    ASSERT_EQ(lib->GetDrawCmds().Length(), 1);
    EXPECT_EQ(lib->GetDrawCmds()[0].mask.kind, 1);
    EXPECT_EQ(lib->GetDrawCmds()[0].mask.texture, Graphics::NullTexture());
    lib->PopMask();
    lib->PopMask(); // empty: reported, nothing changes
    EXPECT_GE(SpriteTestAsserts(), 1);
    lib->End2D();
}

// A scoped pass opens and closes a pass of its own only when none is open; inside the screen's pass it leaves
// that pass open (a second Begin2D would be reported and its End2D would close the screen's pass early).
TEST_F(Lib2DTest, AScopedPassOpensOnlyWhenNoneIsOpen)
{
    {
        Lib2DScope pass(lib);
        EXPECT_TRUE(lib->Is2DMode());
    }
    EXPECT_FALSE(lib->Is2DMode());
    lib->Begin2D();
    {
        Lib2DScope pass(lib);
        lib->FillRect(0, 0, 10, 10, 255, 255, 255, 255, true);
    }
    EXPECT_TRUE(lib->Is2DMode());
    lib->End2D();
    EXPECT_EQ(SpriteTestAsserts(), 0);
}
