// FreeType fonts under Xvfb: glyphs rendered from the generated DejaVu faces into a growing atlas, drawn by
// the text engine and read back where MeasureText puts them; the font description read from its text file.
#include "sprite/SpriteTestKit.h"

#include "SDK/sprite/FTFont.h"
#include "SDK/sprite/FTFontCfg.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H


namespace
{
const char* const kMono = "data/fonts/DejaVuSansMono.ttf";
const char* const kSans = "data/fonts/DejaVuSans.ttf";

class FTFontTest : public Lib2DTest
{
protected:
    FTFontTest()
    {
        width = 320;
        height = 96;
    }
    void TearDown() override
    {
        ReleaseOldAtlasTargets();
        Lib2DTest::TearDown();
    }

    // The atlas image, rows from the top.
    std::vector<uint8_t> AtlasImage(CFTFont& font)
    {
        GlyphAtlas& atlas = font.GetAtlas();
        std::vector<uint8_t> rgba(size_t(atlas.GetWidth()) * atlas.GetHeight() * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, atlas.GetTarget()->GetFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, atlas.GetWidth(), atlas.GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        std::vector<uint8_t> top(rgba.size());
        const size_t row = size_t(atlas.GetWidth()) * 4;
        for (int y = 0; y < atlas.GetHeight(); ++y)
            memcpy(&top[y * row], &rgba[(atlas.GetHeight() - 1 - y) * row], row);
        return top;
    }

    // The pixels of a module's rectangle in a top-down atlas image of width w.
    static std::vector<uint8_t> ModulePixels(const std::vector<uint8_t>& image, int w, const CSprite& s, int module)
    {
        std::vector<uint8_t> out;
        for (int y = s.GetModuleY(module); y < s.GetModuleY(module) + s.GetModuleHeight(module); ++y)
            for (int x = s.GetModuleX(module); x < s.GetModuleX(module) + s.GetModuleWidth(module); ++x)
                out.push_back(image[(size_t(y) * w + x) * 4 + 3]);
        return out;
    }

    // The module a character's frame shows.
    static int GlyphModule(CFTFont& font, int c) { return font.GetFrameModuleIndex(font.GetGlyphIndex(c), 0); }
};

TEST_F(FTFontTest, SpaceIsFrameZeroWithTheBoxOfAnA)
{
    CFTFont font;
    ASSERT_TRUE(font.AddFace(kMono, 20));
    EXPECT_EQ(font.GetGlyphIndex(' '), 0);
    EXPECT_EQ(font.GetFrameModuleIndex(0, 0), 0);
    const char16_t* a = u"A";
    font.PrepareGlyphs(a, 0, 1);
    EXPECT_EQ(font.GetModuleWidth(0), font.GetModuleWidth(GlyphModule(font, 'A')));
    EXPECT_EQ(font.GetModuleHeight(0), font.GetModuleHeight(GlyphModule(font, 'A')));
    EXPECT_FLOAT_EQ(font.GetLineHeight(), float(font.GetModuleHeight(0)));
    // The whole-atlas module follows the texture.
    EXPECT_EQ(font.GetModuleWidth(font.GetAtlasModule()), 128);
    // The space's box stays transparent in the atlas; the A's does not.
    const std::vector<uint8_t> image = AtlasImage(font);
    int spaceInk = 0, aInk = 0;
    for (uint8_t v : ModulePixels(image, 128, font, 0))
        spaceInk += v;
    for (uint8_t v : ModulePixels(image, 128, font, GlyphModule(font, 'A')))
        aInk += v;
    EXPECT_EQ(spaceInk, 0);
    EXPECT_GT(aInk, 1000);
}

TEST_F(FTFontTest, MissingCharactersComeFromTheSecondFace)
{
    // A character the generated monospace face lacks and the proportional one has, found by FreeType.
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face mono, sans;
    ASSERT_EQ(FT_New_Face(library, (dataRoot + kMono).c_str(), 0, &mono), 0);
    ASSERT_EQ(FT_New_Face(library, (dataRoot + kSans).c_str(), 0, &sans), 0);
    char16_t onlySans = 0;
    for (int c = 0x100; c < 0xFFFF && !onlySans; ++c)
        if (FT_Get_Char_Index(mono, c) == 0 && FT_Get_Char_Index(sans, c) != 0)
            onlySans = char16_t(c);
    FT_Done_Face(mono);
    FT_Done_Face(sans);
    FT_Done_FreeType(library);
    ASSERT_NE(onlySans, 0);

    CFTFont both, sansOnly, monoOnly;
    ASSERT_TRUE(both.AddFace(kMono, 24) && both.AddFace(kSans, 24));
    ASSERT_TRUE(sansOnly.AddFace(kSans, 24));
    ASSERT_TRUE(monoOnly.AddFace(kMono, 24));
    const char16_t text[] = {u'W', u'i', onlySans, 0};
    for (CFTFont* f : {&both, &sansOnly, &monoOnly})
        f->PrepareGlyphs(text, 0, 3);
    struct Case
    {
        char16_t c;
        CFTFont* from;
    };
    for (const Case& k : {Case{u'W', &monoOnly}, Case{u'i', &monoOnly}, Case{onlySans, &sansOnly}})
    {
        EXPECT_EQ(both.GetModuleWidth(GlyphModule(both, k.c)), k.from->GetModuleWidth(GlyphModule(*k.from, k.c)))
            << int(k.c);
        EXPECT_EQ(both.GetFrameModuleY(both.GetGlyphIndex(k.c), 0),
                  k.from->GetFrameModuleY(k.from->GetGlyphIndex(k.c), 0));
    }
    // Monospace 'i' and 'W' share a width; the proportional face's do not.
    EXPECT_NE(sansOnly.GetModuleWidth(GlyphModule(sansOnly, 'i')), both.GetModuleWidth(GlyphModule(both, 'i')));
}

TEST_F(FTFontTest, DrawsLatinGreekAndCyrillicWhereMeasured)
{
    CFTFont font;
    ASSERT_TRUE(font.AddFace(kMono, 18) && font.AddFace(kSans, 18));
    const char16_t* lines[] = {u"Korvane tank", u"\u0391\u03b8\u03ae\u03bd\u03b1 \u03a9\u03bc\u03ad\u03b3\u03b1",
                               u"\u041c\u043e\u0441\u043a\u0432\u0430 \u0416\u0443\u043a"};
    const int x = 6, ys[3] = {4, 34, 64};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    for (int i = 0; i < 3; ++i)
        font.DrawString(lines[i], x, ys[i], 0);
    lib->End2D();
    EXPECT_EQ(SpriteTestAsserts(), 0); // every character was found

    const std::vector<uint8_t> rgba = ReadBackAndSave("ftfont_text.png");

    std::vector<int> litRows(height, 0);
    for (int i = 0; i < 3; ++i)
    {
        int w = 0, h = 0;
        font.MeasureString(lines[i], &w, &h, true);
        ASSERT_GT(w, 60);
        // The base line lies one line height (an 'A') below the top: ascenders and accents reach a little
        // above it, descenders below.
        const int top = ys[i] - h / 3, bottom = ys[i] + h + h / 3;
        int inside = 0, outside = 0;
        for (int y = std::max(top - 3, 0); y < bottom + 3 && y < height; ++y)
            for (int px = 0; px < width; ++px)
            {
                const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + px) * 4];
                const bool lit = p[0] > 80;
                const bool in = px >= x && px < x + w && y >= top && y < bottom;
                (in ? inside : outside) += lit;
            }
        EXPECT_GT(inside, w) << i;
        EXPECT_EQ(outside, 0) << i;
    }
}

TEST_F(FTFontTest, AtlasDoublesWidthThenHeightAndKeepsEarlierGlyphs)
{
    CFTFont font;
    ASSERT_TRUE(font.AddFace(kSans, 40));
    GlyphAtlas& atlas = font.GetAtlas();
    struct Step
    {
        int w, h;
        int region[4]; // the free region just after growing to this size
    };
    std::vector<std::pair<int, int>> sizes{{atlas.GetWidth(), atlas.GetHeight()}};
    std::vector<std::array<int, 4>> regions;
    const char16_t* first = u"A";
    font.PrepareGlyphs(first, 0, 1);
    const int aModule = GlyphModule(font, 'A');
    const std::vector<uint8_t> aBefore = ModulePixels(AtlasImage(font), atlas.GetWidth(), font, aModule);
    for (char16_t c = u'B'; c <= u'z' && sizes.size() < 3; ++c)
    {
        const char16_t text[] = {c, 0};
        font.PrepareGlyphs(text, 0, 1);
        if (atlas.GetWidth() != sizes.back().first || atlas.GetHeight() != sizes.back().second)
        {
            sizes.push_back({atlas.GetWidth(), atlas.GetHeight()});
            std::array<int, 4> r;
            atlas.GetFreeRegion(r.data());
            regions.push_back(r);
            EXPECT_EQ(font.GetTexture(), atlas.GetTexture());
            // Copied out: the packed header's field may sit at an odd address, where no reference may bind to it.
            EXPECT_EQ(int(font.GetHeader().textureWidth), atlas.GetWidth());
        }
    }
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], std::make_pair(128, 128));
    EXPECT_EQ(sizes[1], std::make_pair(256, 128));
    EXPECT_EQ(sizes[2], std::make_pair(256, 256));
    EXPECT_EQ(regions[0][1], 0);       // the right half: from the used width, every row
    EXPECT_EQ(regions[0][3], 128);
    EXPECT_EQ(regions[0][0] + regions[0][2], 256);
    EXPECT_EQ(regions[1][0], 0);       // then every row from the used height down
    EXPECT_EQ(regions[1][2], 256);
    EXPECT_EQ(regions[1][1] + regions[1][3], 256);
    EXPECT_EQ(GetOldAtlasTargetCount(), 2);
    EXPECT_EQ(ModulePixels(AtlasImage(font), atlas.GetWidth(), font, aModule), aBefore);
    ReleaseOldAtlasTargets();
    EXPECT_EQ(GetOldAtlasTargetCount(), 0);
}

TEST_F(FTFontTest, GlyphLargerThanTheLargestTextureMapsToFrameZero)
{
    const int saved = g_GraphicsInfo.maxTextureSize;
    g_GraphicsInfo.maxTextureSize = 128;
    CFTFont font;
    ASSERT_TRUE(font.AddFace(kSans, 200));
    const char16_t* w = u"W";
    font.PrepareGlyphs(w, 0, 1);
    EXPECT_EQ(font.GetGlyphIndex('W'), 0);
    EXPECT_EQ(font.GetAtlas().GetWidth(), 128);
    g_GraphicsInfo.maxTextureSize = saved;
}

TEST_F(FTFontTest, FacesAreRefusedCleanly)
{
    CFTFont font;
    for (const char* bad : {"data/fonts/missing.ttf", "../etc/passwd", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                            "data/fonts/ftfont.cfg"})
        EXPECT_FALSE(font.AddFace(bad, 16)) << bad;
    EXPECT_EQ(font.GetFaceCount(), 0);
    for (int i = 0; i < CFTFont::MAX_FACES; ++i)
        EXPECT_TRUE(font.AddFace(kSans, 12));
    const int before = SpriteTestAsserts();
    EXPECT_FALSE(font.AddFace(kSans, 12));
    EXPECT_EQ(SpriteTestAsserts(), before + 1);
    // 0xFFFF lies past the map of 65,535 entries: prepared and drawn without a glyph, never read past it.
    const char16_t edge[] = {0xFFFF, u'a', 0};
    font.PrepareGlyphs(edge, 0, 2);
    EXPECT_NE(font.GetGlyphIndex('a'), int(kNoGlyph));
    // FreeData keeps the font as it is.
    const int frames = font.GetFrameCount();
    EXPECT_TRUE(font.FreeData(true));
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.GetFrameCount(), frames);
    EXPECT_NE(font.GetGlyphIndex('a'), int(kNoGlyph));
    EXPECT_NE(font.GetTexture(), nullptr);
}

TEST_F(FTFontTest, DescriptionReadsFromItsTextFile)
{
    FTFontCfg* cfg = FTFontCfg::LoadFromFile("data/fonts/ftfont.cfg");
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->border, 4);
    ASSERT_EQ(cfg->faces.Length(), 2);
    EXPECT_STREQ(cfg->faces.items[0]->path, kMono);
    EXPECT_STREQ(cfg->faces.items[1]->path, kSans);
    EXPECT_FLOAT_EQ(cfg->faces.items[1]->scaleY, 1.0f);
    // The sample description makes a working font: monospace first, so 'i' and 'W' share a width.
    std::unique_ptr<CFTFont> font(CFTFont::CreateFromConfig(*cfg));
    delete cfg;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFaceCount(), 2);
    int wi = 0, ww = 0, h = 0;
    font->MeasureString(u"iiii", &wi, &h, true);
    font->MeasureString(u"WWWW", &ww, &h, true);
    EXPECT_GT(wi, 0);
    EXPECT_LE(wi, ww);

    user.Write("bad.cfg", "FTFontCfg\n{\n\tborder many\n}\n");
    user.Write("defaults.cfg", "FTFontCfg\n{\n\tfaces\n\t{\n\t\tlength 1\n\t\tFTFontFaceCfg\n\t\t{\n\t\t}\n\t}\n}\n");
    EXPECT_EQ(FTFontCfg::LoadFromFile("missing.cfg"), nullptr);
    EXPECT_EQ(FTFontCfg::LoadFromFile("bad.cfg"), nullptr);
    cfg = FTFontCfg::LoadFromFile("defaults.cfg");
    ASSERT_NE(cfg, nullptr);
    ASSERT_EQ(cfg->faces.Length(), 1);
    EXPECT_EQ(cfg->faces.items[0]->size, 16);
    EXPECT_EQ(cfg->faces.items[0]->path, nullptr);
    delete cfg;
}
} // namespace
