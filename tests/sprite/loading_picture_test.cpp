// The loading screens' picture between loads: its GPU copy is dropped once a loading is over and comes back,
// at full size and with the same pixels, when a loading screen draws it again, whatever the texture quality.
#include "sprite/SpriteTestKit.h"

#include "Game/Screens/GameLoadingScreen.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"

namespace
{
class LoadingPictureTest : public SpriteTablesDrawTest
{
protected:
    LoadingPictureTest() : SpriteTablesDrawTest(256, 128) {}
    void TearDown() override
    {
        TextureSkipLevels = savedSkip;
        SpriteTablesDrawTest::TearDown();
        // The picture stays in the loader's cache; its GL name dies with this test's context.
        ClearGLNames();
    }
    std::vector<uint8_t> DrawPicture(const char* fileName)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        EXPECT_TRUE(DrawLoadingPicture());
        lib->End2D();
        return ReadBackAndSave(fileName);
    }
    int32_t savedSkip = TextureSkipLevels;
};
} // namespace

TEST_F(LoadingPictureTest, ADroppedPictureComesBackAtFullSizeWithTheSamePixels)
{
    // As the match's loading screen enters: its sheet, then the picture.
    ASSERT_NE(GetSprite(2, false, false), nullptr);
    SetLoadingScreenTexture("data/sprites/loadingScreen_2_2x");
    Texture2D* picture = GetLoadingScreenTexture();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetHandle(), 0u);
    const int w = picture->width, h = picture->height;
    ASSERT_GT(w, 0);
    const std::vector<uint8_t> before = DrawPicture("loading_picture_before.png");
    int lit = 0;
    for (size_t i = 0; i < before.size(); i += 4)
        lit += before[i] + before[i + 1] + before[i + 2] > 30;
    EXPECT_GT(lit, int(before.size() / 4 / 2)) << "the picture covers the screen";

    DropLoadingScreenTexture();
    EXPECT_EQ(picture->GetHandle(), 0u) << "no GPU copy between loadings";
    EXPECT_EQ(GetSprite(2, false, false)->GetTexture(), picture) << "the sprite keeps the picture";
    DropLoadingScreenTexture(); // twice is harmless

    // A lower texture quality halves what the loader reads; the picture still comes back whole.
    TextureSkipLevels = 1;
    const std::vector<uint8_t> after = DrawPicture("loading_picture_after.png");
    EXPECT_NE(picture->GetHandle(), 0u);
    EXPECT_EQ(picture->width, w);
    EXPECT_EQ(picture->height, h);
    EXPECT_EQ(after, before);
}
