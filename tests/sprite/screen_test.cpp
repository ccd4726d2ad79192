// A test screen drawn from the generated sheets and fonts under Xvfb: texts aligned, wrapped, coloured and
// glowing, panels, a bar, a stretched nine-piece frame, a clip and a mask. Read back against the boxes the
// fonts measure and saved as build/test_screens/sprite_screen.png.
#include "sprite/SpriteTestKit.h"

#include <GL/glew.h>
#include <memory>

namespace
{
class SpriteScreenTest : public SpriteTablesDrawTest
{
protected:
    SpriteScreenTest() : SpriteTablesDrawTest(512, 256) {}

    struct Box
    {
        int x, y, w, h;
    };
    // Lit pixels (any channel above 60) inside the box, and in a 3-pixel ring just outside it.
    void CountLit(const std::vector<uint8_t>& rgba, const Box& b, int* inside, int* ring) const
    {
        *inside = *ring = 0;
        for (int y = b.y - 3; y < b.y + b.h + 3; ++y)
            for (int x = b.x - 3; x < b.x + b.w + 3; ++x)
            {
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
                const bool lit = p[0] > 60 || p[1] > 60 || p[2] > 60;
                const bool in = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
                (in ? *inside : *ring) += lit ? 1 : 0;
            }
    }
    // The box a text drawn at (x, y) with these flags covers, from the font's own measure.
    Box TextBox(CFont* font, const char16_t* text, int x, int y, int flags)
    {
        int w = 0, h = 0;
        font->MeasureString(text, &w, &h, false);
        if (flags & TEXT_CENTER_X)
            x -= w / 2;
        return Box{x, y, w, h};
    }

};
} // namespace

TEST_F(SpriteScreenTest, DrawsTheTestScreen)
{
    CFont* small = GetFont(0);
    CFont* big = GetFont(1);
    ASSERT_TRUE(small && small->IsLoaded() && small->GetTexture());
    ASSERT_TRUE(big && big->IsLoaded());
    CSprite* menu = GetSprite(14, false, false);
    ASSERT_TRUE(menu && menu->IsLoaded() && menu->GetTexture());
    EXPECT_FLOAT_EQ(small->GetScale(), 1.0f);

    const char16_t* left = u"Korvane 0123";
    const char16_t* centred = u"Centre";
    const char16_t* coloured = u"\x0003" u"xRed";
    const char16_t* longText = u"The quick brown fox jumps over";
    char16_t wrapped[64];
    const int lines = small->WrapText(longText, 110, wrapped, 64, false);
    EXPECT_GE(lines, 3);

    lib->Begin2D();
    small->DrawString(left, 4, 4, 0);
    small->DrawString(centred, 70, 30, TEXT_CENTER_X);
    small->DrawString(coloured, 4, 56, 0);
    small->DrawString(wrapped, 140, 4, 0);
    big->DrawGlowing(u"Glow", 20, 150, 0);
    menu->DrawFrame(20, 90, 5, 0, 0, false, true, true);
    menu->DrawFrameStretched(109, 70, 90, 60, 40);
    menu->DrawBarTiled(0, 1, 2, 140, 90, 100);
    lib->PushClip();
    lib->SetClipRect(150, 150, 40, 20);
    lib->FillRect(140, 140, 80, 60, 0, 200, 0, 255, false);
    lib->PopClip();
    // A panel stretched over 90 x 90, seen through the glow blob of the effects sheet.
    CSprite* fx = GetSprite(1, false, false);
    ASSERT_TRUE(fx && fx->GetTexture());
    float u0, v0, u1, v1, aspect;
    ASSERT_TRUE(fx->GetModuleUV(0, &u0, &v0, &u1, &v1, &aspect));
    lib->PushMask();
    lib->SetMaskTexture(fx->GetTexture());
    lib->SetMaskRect(260, 90, 64, 64);
    lib->SetMaskTexRect(u0, v0, u1 - u0, v1 - v0);
    menu->DrawModuleEx(250, 80, menu->GetFrameModuleIndex(5, 0), 0, 0, 0, 0, 90, 90 * 2 / 3.0f);
    lib->PopMask();
    lib->End2D();

    const std::vector<uint8_t> rgba = ReadBackAndSave("sprite_screen.png");

    struct Expect
    {
        const char* what;
        Box box;
    };
    const Expect texts[] = {
        {"left", TextBox(small, left, 4, 4, 0)},
        {"centred", TextBox(small, centred, 70, 30, TEXT_CENTER_X)},
        {"coloured", TextBox(small, coloured, 4, 56, 0)},
        {"wrapped", TextBox(small, wrapped, 140, 4, 0)},
    };
    for (const Expect& e : texts)
    {
        int inside = 0, ring = 0;
        CountLit(rgba, e.box, &inside, &ring);
        EXPECT_GT(inside, e.box.w) << e.what; // glyphs drawn in the measured box
        EXPECT_EQ(ring, 0) << e.what;         // and nothing around it
        EXPECT_GT(e.box.h, small->GetLineHeight() * (e.box.h > 40 ? 2 : 0.9f)) << e.what;
    }
    // The colour code makes the coloured text red.
    int red = 0;
    const Box cb = texts[2].box;
    for (int y = cb.y; y < cb.y + cb.h; ++y)
        for (int x = cb.x; x < cb.x + cb.w; ++x)
        {
            const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
            red += (p[0] > 150 && p[1] < 60 && p[2] < 60) ? 1 : 0;
        }
    EXPECT_GT(red, 10);
    // The clip keeps the green fill inside its rectangle.
    EXPECT_EQ(TopPixel(160, 160)[1], 200);
    EXPECT_LT(TopPixel(145, 145)[1], 100);
    // Through the mask: the blob's middle shows the panel, its corners and the outside do not.
    EXPECT_GT(int(TopPixel(292, 122)[0]) + TopPixel(292, 122)[1] + TopPixel(292, 122)[2], 100);
    EXPECT_LT(int(TopPixel(262, 92)[0]) + TopPixel(262, 92)[1] + TopPixel(262, 92)[2], 20);
    EXPECT_LT(int(TopPixel(254, 84)[0]) + TopPixel(254, 84)[1] + TopPixel(254, 84)[2], 20);
    // The panel, the nine-piece frame's border and the bar are there.
    EXPECT_GT(int(TopPixel(30, 95)[0]) + TopPixel(30, 95)[1] + TopPixel(30, 95)[2], 100);
    EXPECT_GT(TopPixel(71, 91)[0], 200);
    EXPECT_GT(TopPixel(100, 110)[2], 80);
    EXPECT_GT(int(TopPixel(190, 95)[0]) + TopPixel(190, 95)[1] + TopPixel(190, 95)[2], 100);
}
