// Player badges: the quantised layer values and the palette, and the layer list's edits.
#include "Game/PlayerData/BadgeCfg.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Red goes into the low byte, green into the second and blue into the third, so (0, 0, 255) packs
// to 0xFF0000. The top byte stays 0, and each channel must lie in 0..255 or it spills into its
// neighbour.
uint32_t Packed(int r, int g, int b) { return static_cast<uint32_t>(r | (g << 8) | (b << 16)); }
} // namespace

TEST(Badges, ColoursMapToThePaletteAndBack)
{
    struct Case
    {
        int r, g, b;
        int index;
        Color back;
    };
    // The way back gives the palette's colour, not the input: (0, 255, 0) becomes index 7, which
    // reads as (84, 252, 0). The greys here sit on multiples of 28: 28 is index 64, 112 is 67 and
    // 224 is 71.
    const Case cases[] = {
        {255, 255, 255, 63, Color(252, 252, 252)},
        {112, 112, 112, 67, Color(112, 112, 112)},
        {0, 255, 0, 7, Color(84, 252, 0)},
        {255, 0, 0, 32, Color(168, 0, 0)},
        {0, 0, 255, 24, Color(0, 0, 252)},
        {28, 28, 28, 64, Color(28, 28, 28)},
        {224, 224, 224, 71, Color(224, 224, 224)},
        {27, 27, 27, 0, Color(0, 0, 0)}, // too dark for a grey
        {0, 0, 0, 0, Color(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // The fourth component, 9, must not influence the index; the packed form below leaves that
        // byte at 0 and has to reach the same entry.
        EXPECT_EQ(BadgeColorIndex(Color(c.r, c.g, c.b, 9)), c.index) << c.r << "," << c.g << "," << c.b;
        BadgeLayerCfg layer;
        layer.SetColor(Packed(c.r, c.g, c.b));
        EXPECT_EQ(layer.color, c.index);
        EXPECT_EQ(layer.GetColor(), c.back) << c.index;
    }
    // Every index reads back as a colour that maps to itself.
    for (int index = 0; index < BADGE_COLOR_COUNT; ++index)
        EXPECT_EQ(BadgeColorIndex(BadgeColorFromIndex(index)), index) << index;
}

TEST(Badges, PlaceTurnAndScaleAreQuantised)
{
    struct PositionCase
    {
        int in, stored, back;
    };
    // Stored is in / 2 + 64, held to 0..255, and reading gives (stored - 64) * 2. So 500 becomes
    // 314, is held at 255 and reads 382. Halving truncates toward zero: -7 gives -3, stored 61,
    // read as -6.
    const PositionCase positions[] = {{-200, 0, -128}, {500, 255, 382}, {0, 64, 0}, {7, 67, 6}, {-7, 61, -6}};
    for (const PositionCase& c : positions)
    {
        BadgeLayerCfg layer;
        layer.SetPosition(c.in, 10);
        EXPECT_EQ(layer.x, c.stored) << c.in;
        EXPECT_EQ(layer.GetX(), c.back) << c.in;
        EXPECT_EQ(layer.GetY(), 10);
    }
    struct ScaleCase
    {
        float in;
        int stored;
        float back;
    };
    // Hundredths, held to 1..255, so a scale never reaches zero or turns negative. 0.58 lands on
    // 55, neither 58 nor the nearer 60.
    const ScaleCase scales[] = {{0.01f, 1, 0.01f}, {3.0f, 255, 2.55f}, {1.0f, 100, 1.0f}, {0.58f, 55, 0.55f},
                                {-2.0f, 1, 0.01f}};
    for (const ScaleCase& c : scales)
    {
        BadgeLayerCfg layer;
        layer.SetScale(c.in);
        EXPECT_EQ(layer.scale, c.stored) << c.in;
        EXPECT_FLOAT_EQ(layer.GetScale(), c.back) << c.in;
    }
    const float turn = 6.2831855f;
    struct AngleCase
    {
        float in;
        int stored;
    };
    // A quarter turn is 18 steps, so one step is a 72nd of a turn. Whole turns drop out (1.25
    // turns is also 18), the sign stays (-18, not 54), and 0.04 is less than half a step and gives
    // 0.
    const AngleCase angles[] = {{turn, 0}, {turn / 4, 18}, {-turn / 4, -18}, {turn * 1.25f, 18}, {0.04f, 0}};
    for (const AngleCase& c : angles)
    {
        BadgeLayerCfg layer;
        layer.SetAngle(c.in);
        EXPECT_EQ(layer.angle, c.stored) << c.in;
    }
    BadgeLayerCfg layer;
    layer.SetAngle(turn / 4);
    EXPECT_FLOAT_EQ(layer.GetAngle(), turn / 4);
}

TEST(Badges, LayerEditsKeepOrderAndIgnoreBadIndices)
{
    BadgeCfg badge;
    std::vector<BadgeLayerCfg*> made;
    for (int i = 0; i < 4; ++i)
    {
        made.push_back(badge.AddLayer());
        // The icon doubles as the layer's identity, so the later checks can read the order from
        // the icons alone.
        made.back()->icon = i;
    }
    EXPECT_EQ(made[0]->x, 64);
    EXPECT_EQ(made[0]->scale, 100);
    EXPECT_EQ(made[0]->color, BADGE_COLOR_WHITE);
    auto icons = [&badge] {
        std::vector<int> out;
        for (const BadgeLayerCfg* layer : badge.layers)
            out.push_back(layer->icon);
        return out;
    };
    badge.SwapLayers(0, 3);
    badge.SwapLayers(-1, 2);
    badge.SwapLayers(1, 4);
    EXPECT_EQ(icons(), (std::vector<int>{3, 1, 2, 0}));
    // Removing index 1 leaves three layers, so index 3 is now past the end and must change
    // nothing, just like -1.
    badge.DeleteLayerAt(1);
    badge.DeleteLayerAt(3);
    badge.DeleteLayerAt(-1);
    EXPECT_EQ(icons(), (std::vector<int>{3, 2, 0}));
    // Layers are matched by address: this one was never added, so deleting it must leave the list
    // alone. made[3] carries icon 3, which the swap moved to the front.
    BadgeLayerCfg stranger;
    badge.DeleteLayer(&stranger);
    badge.DeleteLayer(made[3]);
    EXPECT_EQ(icons(), (std::vector<int>{2, 0}));
}
