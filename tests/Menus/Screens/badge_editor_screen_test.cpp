// The badge editor's buttons on the generated sheets under Xvfb (pixels read back, saved as
// build/test_screens/badge_*): a layer button tinted orange when selected, its icon in the layer's colour, and
// a choice button's icon in its colour.
#include "Menus/MenuScreenKit.h"

#include "Menus/BadgeEditFrame.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// The layer's figures in the sheet's "INFO_X".."INFO_S" boxes and its colour in the "COLOR" swatch.
TEST_F(BadgeEditorScreenTest, ALayerButtonWritesItsFiguresAndShowsItsColour)
{
    ASSERT_NE(menu, nullptr);
    BadgeLayerCfg layer;
    layer.icon = 2;
    layer.color = BadgeColorIndex(Color(255, 0, 0, 255));
    LayerButton button;
    button.x = 100;
    button.y = 100;
    menu->GetFrameSize(414, &button.width, &button.height);
    const std::vector<uint8_t> empty = Draw(button);
    button.layer = &layer;
    const std::vector<uint8_t> filled = Draw(button);
    SaveTestScreen(filled, "badge_layer_figures.png");
    for (const char* name : {"INFO_X", "INFO_Y", "INFO_A", "INFO_S"})
    {
        CSprite::Rect box{};
        ASSERT_TRUE(menu->GetFrameModuleRectByName(414, name, &box)) << name;
        // The text's strokes differ from the bare frame inside the box.
        long changed = 0;
        for (int c = 0; c < 3; ++c)
            changed += std::labs(Channel(filled, c, 100 + box.x, 100 + box.y, box.w, box.h) -
                                 Channel(empty, c, 100 + box.x, 100 + box.y, box.w, box.h));
        EXPECT_GT(changed, 255 * 10) << name << ": its figure is written";
    }
    CSprite::Rect swatch{};
    ASSERT_TRUE(menu->GetFrameModuleRectByName(414, "COLOR", &swatch));
    const int sx = 100 + swatch.x + swatch.w / 4, sy = 100 + swatch.y + swatch.h / 4, sw = swatch.w / 2,
              sh = swatch.h / 2;
    EXPECT_GT(Channel(filled, 0, sx, sy, sw, sh), 2 * Channel(filled, 2, sx, sy, sw, sh) + 1) << "a red swatch";
}

// The badge drawn into its texture and shown in the zoomed view and at actual size: each layer's icon in its
// colour where its x and y put it, later layers over earlier ones, a layer without an icon not drawn.
TEST_F(BadgeEditorScreenTest, TheBadgeImageShowsItsLayersWhereTheyLie)
{
    ASSERT_NE(menu, nullptr);
    BadgeCfg badge;
    BadgeLayerCfg* red = badge.AddLayer();
    red->icon = 5;
    red->x = red->y = 96; // the texture's middle (64, 64)
    red->scale = 150;
    red->color = BadgeColorIndex(Color(255, 0, 0, 255));
    BadgeLayerCfg* blue = badge.AddLayer();
    blue->icon = 6;
    blue->x = 120; // (112, 40): right of the middle, above it
    blue->y = 84;
    blue->color = BadgeColorIndex(Color(0, 0, 255, 255));
    BadgeLayerCfg* none = badge.AddLayer();
    none->icon = -1;
    none->x = 72; // (16, 112): the lower left corner, left empty
    none->y = 120;

    BadgeImage image;
    image.SetBadge(&badge);
    image.x = 40;
    image.y = 20;
    EXPECT_EQ(image.renderer.GetTexture(), nullptr) << "made on first use";
    image.renderer.Render(badge);
    ASSERT_NE(image.renderer.GetTexture(), nullptr);
    const std::vector<uint8_t> shown = Draw(image);
    SaveTestScreen(shown, "badge_image.png");

    // A point of the texture (0..128) inside the zoomed view.
    int zl = 0, zt = 0, zw = 0, zh = 0;
    image.GetZoomArea(&zl, &zt, &zw, &zh);
    ASSERT_GT(zw, 64);
    auto zx = [&](int tx) { return image.x + zl + tx * zw / 128; };
    auto zy = [&](int ty) { return image.y + zt + ty * zh / 128; };
    const int box = zw / 32;
    auto redOver = [&](int tx, int ty) {
        return Channel(shown, 0, zx(tx) - box / 2, zy(ty) - box / 2, box, box) >
               2 * Channel(shown, 2, zx(tx) - box / 2, zy(ty) - box / 2, box, box) + 255;
    };
    auto blueOver = [&](int tx, int ty) {
        return Channel(shown, 2, zx(tx) - box / 2, zy(ty) - box / 2, box, box) >
               2 * Channel(shown, 0, zx(tx) - box / 2, zy(ty) - box / 2, box, box) + 255;
    };
    EXPECT_TRUE(redOver(64, 64)) << "the red layer in the middle";
    EXPECT_TRUE(blueOver(112, 40)) << "the blue layer right of it and above";
    EXPECT_FALSE(redOver(16, 112) || blueOver(16, 112)) << "the layer without an icon is not drawn";

    // Moved onto the red one, the later blue layer covers it.
    blue->x = red->x;
    blue->y = red->y;
    image.renderer.Render(badge);
    const std::vector<uint8_t> covered = Draw(image);
    SaveTestScreen(covered, "badge_image_covered.png");
    const int cx = zx(64) - box / 2, cy = zy(64) - box / 2;
    EXPECT_GT(Channel(covered, 2, cx, cy, box, box), 2 * Channel(covered, 0, cx, cy, box, box) + 255)
        << "later layers over earlier ones";

    // The actual size: the sheet's "AREA" box shows the same badge small.
    CSprite::Rect area{};
    ASSERT_TRUE(menu->GetFrameModuleRectByName(415, "AREA", &area));
    const int ax = image.x + area.x + area.w / 2 - 2, ay = image.y + area.y + area.h / 2 - 2;
    EXPECT_GT(Channel(covered, 2, ax, ay, 4, 4), 2 * Channel(covered, 0, ax, ay, 4, 4) + 64);
}
