#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/sprite/SpriteWriter.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Sheets without a texture name: the tables' file search needs no device.
class SpriteTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDataRoot(root.Folder().c_str());
        SetUserFolder("");
        FileSystem::Reset();
        StrMgr::Reset();
        CreateSpriteTables();
        savedW = ScreenWidth, savedH = ScreenHeight;
    }
    void TearDown() override
    {
        DestroySpriteTables();
        ArtScale = 1.0f;
        ScreenWidth = savedW, ScreenHeight = savedH;
        StrMgr::Reset();
        SetDataRoot("../");
        FileSystem::Reset();
    }
    // A sheet of `frames` one-module frames; fonts get a character per frame.
    void Write(const std::string& name, int frames, bool font = false, const std::string& textureName = "")
    {
        SpriteSheetData s;
        s.textureName = textureName;
        s.textureWidth = s.textureHeight = 64;
        for (int i = 0; i < frames; ++i)
            s.AddModuleFrame(s.AddModule(i, 0, 1, 10), 0, -10);
        if (font)
            for (int i = 0; i < frames; ++i)
                s.charCodes.push_back(uint16_t(32 + i));
        const std::vector<uint8_t> bytes = WriteSpriteFile(s);
        root.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    void Screen(int w, int h, float art)
    {
        ScreenWidth = w, ScreenHeight = h;
        ArtScale = art;
    }

    TempDir root;
    int savedW = 0, savedH = 0;
};
} // namespace

TEST_F(SpriteTablesTest, SheetsFollowTheArtScale)
{
    struct Case
    {
        const char* base;
        const char* suffix;
        int frames;
        float art;
        bool low;
        float scale;
    };
    // Each case writes only its own file for its own sheet, so the search can only find that one.
    const Case cases[] = {
        {"data/sprites/hud", "_2x.bspr", 3, 4.0f, false, 0.703125f}, // 1080 / 1536
        {"data/sprites/keyboard", ".bspr", 4, 4.0f, false, 2.0f},    // no "_2x": the normal file at 2
        {"data/sprites/ranks", "_low.bspr", 5, 1.0f, true, 4.0f},    // low quarter-size art at art scale 1
        {"data/sprites/cards", "_2x.bspr", 6, 1.0f, false, 0.25f},   // no "_05x": the double file at a / 4
    };
    for (const Case& c : cases)
    {
        Write(std::string(c.base) + c.suffix, c.frames);
        Screen(1920, 1080, c.art);
        const int id = FindSpriteIdByName(c.base);
        ASSERT_GE(id, 0) << c.base;
        CSprite* sprite = GetSprite(id, false, c.low);
        ASSERT_TRUE(sprite && sprite->IsLoaded()) << c.base;
        EXPECT_EQ(sprite->GetFrameCount(), c.frames) << c.base;
        EXPECT_FLOAT_EQ(sprite->GetScale(), c.scale) << c.base;
    }
}

TEST_F(SpriteTablesTest, LoadedEntriesAreNotSearchedAgain)
{
    Write("data/sprites/hud.bspr", 2);
    Screen(1280, 720, 2.0f);
    CSprite* first = GetSprite(5, false, false);
    ASSERT_TRUE(first->IsLoaded());
    std::filesystem::remove(root.Path() / "data/sprites/hud.bspr");
    CSprite* second = GetSprite(5, false, false);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_EQ(GetSprite(26, false, false), nullptr);
    EXPECT_EQ(GetSprite(-1, false, false), nullptr);
    EXPECT_EQ(GetFont(6), nullptr);
    EXPECT_FALSE(LoadFont(-2));
    EXPECT_EQ(FindSpriteIdByName(nullptr), -1);
    EXPECT_EQ(FindSpriteIdByName("data/sprites/menu"), 14);
}

// Fonts: the language's file first, then the plain one; metrics by art scale, times a / 2.
TEST_F(SpriteTablesTest, FontsPreferTheLanguageFile)
{
    Write("data/fonts/font_small_2x_EN.bspr", 3, true);
    Write("data/fonts/font_small_2x.bspr", 4, true);
    Write("data/fonts/font_big.bspr", 5, true);
    StrMgr::SetLanguage(LANG_EN);
    Screen(1920, 1080, 4.0f);
    CFont* small = GetFont(0);
    ASSERT_TRUE(small && small->IsLoaded());
    EXPECT_EQ(small->GetFrameCount(), 3);
    EXPECT_FLOAT_EQ(small->GetScale(), 0.703125f);
    EXPECT_FLOAT_EQ(small->m_letterSpacing, -2.0f); // -1 x 4 / 2
    EXPECT_FLOAT_EQ(small->m_lineSpacing, 4.0f);
    CFont* big = GetFont(1); // no "_2x": the normal file at a / 2
    ASSERT_TRUE(big && big->IsLoaded());
    EXPECT_EQ(big->GetFrameCount(), 5);
    EXPECT_FLOAT_EQ(big->GetScale(), 2.0f);
    StrMgr::Reset();
    EXPECT_STREQ(GetLanguageCode(), "XX");
}

// A font fetched before the first sheet is asked for stays the same live font: asking for a sheet into
// empty tables must not rebuild them (that freed the fonts and reset the art scale).
TEST_F(SpriteTablesTest, FirstSheetIntoEmptyTablesKeepsFetchedFonts)
{
    DestroySpriteTables();
    Write("data/fonts/font_big.bspr", 5, true);
    Write("data/sprites/hud.bspr", 2);
    Screen(1280, 720, 2.0f);
    CFont* big = GetFont(1);
    ASSERT_TRUE(big && big->IsLoaded());
    CSprite* hud = GetSprite(5, false, false);
    ASSERT_TRUE(hud && hud->IsLoaded());
    EXPECT_EQ(GetFont(1), big);
    EXPECT_TRUE(big->IsLoaded());
    EXPECT_EQ(big->GetFrameCount(), 5);
    EXPECT_FLOAT_EQ(ArtScale, 2.0f);
}

// The sheets decoded ahead are the files the loads will read: the same search by art scale and language, the
// texture the sheet names beside it, only sheets not loaded yet, and nothing for a sheet without a file.
TEST_F(SpriteTablesTest, SheetsAreDecodedAheadUnderTheNamesTheirLoadsRead)
{
    const std::string png = "\x89PNG\r\n\x1a\n"; // a header is enough: the decode's result is not looked at
    Write("data/sprites/hud_2x.bspr", 2, false, "hud_2x.png");
    root.Write("data/sprites/hud_2x.png", png);
    Write("data/sprites/hud.bspr", 2, false, "hud.png"); // the other art scale's file is not the one read
    root.Write("data/sprites/hud.png", png);
    Write("data/sprites/keyboard_2x.bspr", 2, false, "keyboard_2x.png");
    root.Write("data/sprites/keyboard_2x.png", png);
    Write("data/sprites/menu_2x.bspr", 2, false, "atlas.tga"); // a named texture of another kind
    root.Write("data/sprites/atlas.tga", png);
    Write("data/fonts/font_small_2x_EN.bspr", 3, true, "small_en.png");
    root.Write("data/fonts/small_en.png", png);
    Write("data/fonts/font_small_2x.bspr", 3, true, "small.png");
    root.Write("data/fonts/small.png", png);
    StrMgr::SetLanguage(LANG_EN);
    Screen(1920, 1080, 4.0f);
    ASSERT_TRUE(GetSprite(0, false, false)->IsLoaded()); // the keyboard is loaded already
    ASSERT_EQ(PrefetchedImageCount(), 0);

    const int sheets[] = {5, 0, 14, 12, 99}; // 12 has no file, 99 is no sheet
    PrefetchSpriteSheets(sheets, 5, kEveryFontMask);
    EXPECT_EQ(PrefetchedImageCount(), 3) << "hud, menu and the small font; the keyboard is loaded, others absent";
    PrefetchSpriteSheets(sheets, 5, kEveryFontMask);
    EXPECT_EQ(PrefetchedImageCount(), 3) << "a name already queued is not queued twice";
    TextureImage image;
    EXPECT_TRUE(TakePrefetchedImage("data/sprites/hud_2x.png", &image));
    image.Free();
    EXPECT_TRUE(TakePrefetchedImage("data/sprites/atlas.tga", &image));
    image.Free();
    EXPECT_TRUE(TakePrefetchedImage("data/fonts/small_en.png", &image)) << "the language's font file";
    image.Free();
    EXPECT_FALSE(TakePrefetchedImage("data/sprites/hud.png", &image));
    EXPECT_FALSE(TakePrefetchedImage("data/sprites/keyboard_2x.png", &image));
    EXPECT_EQ(PrefetchedImageCount(), 0);
    PrefetchSpriteSheets(sheets, 5, kEveryFontMask & ~1u);
    EXPECT_EQ(PrefetchedImageCount(), 2) << "hud and menu: the mask leaves out the small font, the only one here";
    EXPECT_FALSE(TakePrefetchedImage("data/fonts/small_en.png", &image));
    DropPrefetchedImages();
    PrefetchSpriteSheets(sheets, 1, 0);
    DropPrefetchedImages();
    EXPECT_EQ(PrefetchedImageCount(), 0) << "what nobody took is dropped";
}
