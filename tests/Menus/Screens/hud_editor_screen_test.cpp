// The HUD layout editor under Xvfb on the generated sheets and background (build/test_screens/hud_editor.png):
// the tiled background repeats at its size over the art tier, and a moved control shows twice, dimmed at its
// default place and at full strength where it now stands.
#include "Menus/MenuScreenKit.h"

#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomizeUIMenuFrame.h"

#include <cstdlib>

namespace
{
class HudEditorScreenTest : public MenuScreenTest
{
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        GetSettings().SetDefaults();
    }
    void TearDown() override
    {
        MenuScreenTest::TearDown();
        GetSettings().SetDefaults();
    }
    std::vector<uint8_t> DrawMenus()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        MenuManager::GetInstance()->Draw();
        lib->End2D();
        return ReadBack();
    }
    // Summed channel differences of two read-backs over a box (y from the top), the second box moved by dx.
    long Difference(const std::vector<uint8_t>& a, int ax, const std::vector<uint8_t>& b, int bx, int y0, int w, int h)
    {
        long sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* p = &a[(size_t(height - 1 - y) * width + ax + x) * 4];
                const uint8_t* q = &b[(size_t(height - 1 - y) * width + bx + x) * 4];
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(int(p[c]) - int(q[c]));
            }
        return sum;
    }
};
} // namespace

TEST_F(HudEditorScreenTest, DimmedDefaultAndCurrentControlsOverTheTiledBackground)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr) << "the generated texts";
    MenuManager* m = MenuManager::GetInstance();
    CustomizeUIMenuFrame* editor = CustomizeUIMenuFrame::GetInstance();
    ASSERT_NE(editor->background, nullptr) << "data/sprites/bg_customize_2x.png";
    m->ShowFrame(editor, false);
    for (int i = 0; i < 24; ++i)
        m->Update();
    ASSERT_NE(editor->GetHud(), nullptr);
    HudObject* life = editor->GetHud()->lifeBar;
    ASSERT_EQ(editor->GetMovableControls().Length(), 6);
    const int lx = int(life->absX) + life->rectX, ly = int(life->absY) + life->rectY;
    const int lw = life->rectW, lh = life->rectH;
    ASSERT_GT(lw, 0);
    ASSERT_GT(lh, 0);
    // The tile is 128 pixels of the 2x art: on screen it repeats every 64 pixels. A move by three repeats
    // puts the control over the same background as at its default place.
    const int tile = editor->background->width / int(ArtScale);
    ASSERT_EQ(tile, 64);
    const int shift = 3 * tile;
    ASSERT_LT(lx + shift + lw, width);

    const std::vector<uint8_t> atDefault = DrawMenus();
    life->offsetX = float(shift);
    life->UpdateLayout();
    const std::vector<uint8_t> moved = DrawMenus();
    EXPECT_TRUE(SaveTestScreen(moved, "hud_editor.png"));

    // The background: the generated blue-grey checker, not the grey fill, repeating at 64 pixels.
    const int by = height - 100;
    int blueish = 0;
    for (int x = 200; x < 264; ++x)
    {
        const uint8_t* p = &moved[(size_t(height - 1 - by) * width + x) * 4];
        blueish += p[2] > p[0] + 15 ? 1 : 0;
    }
    EXPECT_GT(blueish, 48) << "the tile's colours";
    EXPECT_EQ(Difference(moved, 200, moved, 200 + tile, by - 20, 64, 20), 0) << "the picture repeats";
    EXPECT_GT(Difference(moved, 200, moved, 200 + tile / 2, by - 20, 64, 20), 0) << "and is not flat";

    // The control where it stands now, at full strength, against the background there before the move.
    const long full = Difference(moved, lx + shift, atDefault, lx + shift, ly, lw, lh);
    // At its default place, dimmed: against the same background (three tiles further).
    const long dimmed = Difference(moved, lx, atDefault, lx + shift, ly, lw, lh);
    EXPECT_GT(full, long(lw) * lh * 20) << "the moved life bar is drawn";
    EXPECT_GT(dimmed, full / 5) << "the default place shows the life bar dimmed";
    EXPECT_LT(dimmed, full * 4 / 5) << "dimmer than the moved one";
}
