#include "SDK/GameGeneric/ScreenMetrics.h"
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
    void Write(const std::string& name, int frames, bool font = false)
    {
        SpriteSheetData s;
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
