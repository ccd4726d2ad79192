// The pictures a start hands to the loading workers before its window exists are the ones its first screens
// then load: every decode is taken, none is left for the drop (a decode done for nothing on a two-core machine).
#include "sprite/SpriteTestKit.h"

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
    // A match started straight away queues the particle textures only; a plain start the splash sheet and the
    // loading picture as well, but no texture the loader holds already (the particles', loaded by the first row).
    const struct
    {
        const char* startMap;
        int queued;
    } cases[] = {{"sample_skirmish", 2}, {nullptr, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.startMap ? c.startMap : "plain start");
        DropPrefetchedImages();
        ASSERT_EQ(PrefetchedImageCount(), 0);
        GetGameLayer().SetStartMap(c.startMap);
        GetGameLayer().PrefetchFirstScreen(720);
        EXPECT_EQ(PrefetchedImageCount(), c.queued);
        // As the start goes on: the game's initialisation loads the particle textures; a plain start's first
        // frame draws the splash, and the menu loading screen enters with its picture.
        ParticleRenderer::LoadTextures();
        if (!c.startMap)
        {
            ASSERT_NE(GetSprite(SplashesScreen::kSplashSprite, false, false), nullptr);
            MenuLoadingScreen::GetInstance()->OnEnter();
            EXPECT_NE(MenuLoadingScreen::GetInstance()->background, nullptr);
        }
        EXPECT_EQ(PrefetchedImageCount(), 0) << "a queued picture nobody took";
        ParticleRenderer::Destroy(); // its textures stay in the loader's cache
    }
}
