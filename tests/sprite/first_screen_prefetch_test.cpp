// The pictures a start hands to the loading workers before its window exists are the ones its first screens
// then load: every decode is taken, none is left for the drop (a decode done for nothing on a two-core machine).
#include "sprite/SpriteTestKit.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/SplashesScreen.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/sprite/SpriteTables.h"

namespace
{
class FirstScreenPrefetchTest : public SpriteTablesDrawTest
{
protected:
    FirstScreenPrefetchTest() : SpriteTablesDrawTest(256, 128) {}
    void SetUp() override
    {
        SpriteTablesDrawTest::SetUp();
        // Textures an earlier test left in the loader's cache lost their GL names with its context.
        ClearGLNames();
    }
    void TearDown() override
    {
        DropPrefetchedImages();
        MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
        loading->ReleaseBackground();
        GameLoadingScreen::GetInstance()->ReleaseBackground();
        ReleaseLoadingProgressBar(GameLoadingScreen::GetInstance()->progressBar);
        loading->pictureIndex = savedPicture;
        ParticleRenderer::Destroy();
        GetGameLayer().SetStartMap(nullptr);
        ArtScale = savedArt;
        SpriteTablesDrawTest::TearDown();
        // The pictures stay in the loader's cache; their GL names die with this test's context.
        ClearGLNames();
    }
    int savedPicture = MenuLoadingScreen::GetInstance()->pictureIndex;
    float savedArt = ArtScale;
};
} // namespace

TEST_F(FirstScreenPrefetchTest, EveryPictureQueuedBeforeTheWindowIsTakenByTheFirstScreens)
{
    // A match started straight away queues the particle textures and its loading screen's two sheets; a plain
    // start the splash sheet and the loading picture as well, but no texture the loader holds already (the
    // particles', loaded by the first row).
    const struct
    {
        const char* startMap;
        int queued;
    } cases[] = {{"sample_skirmish", 4}, {nullptr, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.startMap ? c.startMap : "plain start");
        DropPrefetchedImages();
        ASSERT_EQ(PrefetchedImageCount(), 0);
        // The art scale a process starts with: nothing has set one before the window.
        ArtScale = 1.0f;
        GetGameLayer().SetStartMap(c.startMap);
        GetGameLayer().PrefetchFirstScreen(720);
        EXPECT_EQ(PrefetchedImageCount(), c.queued);
        // As the start goes on: the game's initialisation makes the sprite tables and loads the particle
        // textures; a match's loading screen enters before the window's size sets the art scale, a plain
        // start's first frame draws the splash, and the menu loading screen enters with its picture.
        CreateSpriteTables();
        ParticleRenderer::LoadTextures();
        if (c.startMap)
            GameLoadingScreen::GetInstance()->OnEnter();
        else
        {
            ArtScale = SpriteResolutionFactorForHeight(720);
            ASSERT_NE(GetSprite(SplashesScreen::kSplashSprite, false, false), nullptr);
            MenuLoadingScreen::GetInstance()->OnEnter();
            EXPECT_NE(MenuLoadingScreen::GetInstance()->background, nullptr);
        }
        EXPECT_EQ(PrefetchedImageCount(), 0) << "a queued picture nobody took";
        ParticleRenderer::Destroy(); // its textures stay in the loader's cache
    }
}

// A match's region picture is handed ahead by the start and taken by the loading screen's picture load.
TEST_F(FirstScreenPrefetchTest, TheMapsPictureQueuedAtTheMatchStartIsTheOneTheLoadingScreenTakes)
{
    for (int region : {0, 1, 2})
    {
        SCOPED_TRACE(region);
        DropPrefetchedImages();
        MapInfoCfg map;
        map.region = region;
        GameLoadingScreen::PrefetchPicture(&map);
        ASSERT_EQ(PrefetchedImageCount(), 1);
        SetLoadingScreenTexture(GameLoadingScreen::GetRegionPicture(region));
        EXPECT_EQ(PrefetchedImageCount(), 0) << "a queued picture nobody took";
        // Loaded now, it is not queued again.
        GameLoadingScreen::PrefetchPicture(&map);
        EXPECT_EQ(PrefetchedImageCount(), 0);
    }
    GameLoadingScreen::PrefetchPicture(nullptr);
    EXPECT_EQ(PrefetchedImageCount(), 0);
}
