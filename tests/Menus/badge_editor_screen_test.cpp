// The badge editor's buttons on the generated sheets under Xvfb (pixels read back, saved as
// build/test_screens/badge_*): a layer button tinted orange when selected, its icon in the layer's colour, and
// a choice button's icon in its colour.
#include "Menus/MenuScreenKit.h"

#include "Menus/BadgeEditFrame.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <gtest/gtest.h>

namespace
{
class BadgeEditorScreenTest : public MenuScreenTest
{
protected:
    std::vector<uint8_t> Draw(MenuItem& item)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        item.Draw();
        lib->End2D();
        return ReadBack();
    }
    // Summed channel c over a box (y from the top).
    long Channel(const std::vector<uint8_t>& rgba, int c, int bx, int by, int bw, int bh)
    {
        long sum = 0;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
                sum += rgba[(size_t(height - 1 - y) * width + x) * 4 + c];
        return sum;
    }
};
} // namespace

TEST_F(BadgeEditorScreenTest, ALayerButtonShowsItsSelectionAndItsLayersColour)
{
    ASSERT_NE(menu, nullptr);
    int frameW = 0, frameH = 0;
    menu->GetFrameSize(414, &frameW, &frameH);
    ASSERT_GT(frameW, 0);
    BadgeLayerCfg layer;
    layer.icon = 3;
    layer.color = BADGE_COLOR_WHITE;
    LayerButton button;
    button.layer = &layer;
    button.x = 100;
    button.y = 100;
    button.width = frameW;
    button.height = frameH;
    const std::vector<uint8_t> plain = Draw(button);
    button.selected = true;
    const std::vector<uint8_t> selected = Draw(button);
    SaveTestScreen(selected, "badge_layer_selected.png");
    // The frame's right part (no icon there): orange keeps red and takes the blue away.
    const int fx = 100 + frameW * 3 / 4, fy = 100 + 2, fw = frameW / 8, fh = frameH - 4;
    EXPECT_GT(Channel(plain, 0, fx, fy, fw, fh), 0) << "the frame is drawn";
    EXPECT_LT(Channel(selected, 2, fx, fy, fw, fh), Channel(plain, 2, fx, fy, fw, fh) / 2 + 1);

    // The icon stands in the sheet's "ICON" box; drawn in black instead of white, that box darkens.
    const int k = menu->FindFrameModuleByName(414, "ICON");
    ASSERT_GE(k, 0);
    CSprite::Rect box{};
    ASSERT_TRUE(menu->GetFrameModuleRect(414, k, &box));
    const int ix = 100 + box.x + box.w / 4, iy = 100 + box.y + box.h / 4, iw = box.w / 2, ih = box.h / 2;
    button.selected = false;
    const long whiteIcon = Channel(plain, 2, ix, iy, iw, ih);
    layer.color = BadgeColorIndex(Color(0, 0, 0, 255));
    const std::vector<uint8_t> dark = Draw(button);
    SaveTestScreen(dark, "badge_layer_dark.png");
    EXPECT_LT(Channel(dark, 2, ix, iy, iw, ih), whiteIcon / 2);
}
