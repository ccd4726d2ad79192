/*
 * Checks the colour conversions and the bounding-box helper against values worked out by hand,
 * chiefly where rounding, wrapping or clamping decides the result. Hue comes in three units here:
 * degrees, turns and radians, depending on the function.
 */
#include "SDK/Graphics/ColorHelpers.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ColorHelpers, LerpTruncatesTowardZero)
{
    EXPECT_EQ(LerpColorBytes(Color(0, 0, 0, 0), 0.5f, Color(255, 255, 255, 255)), Color(127, 127, 127, 127));
    Color out;
    // 10 + 0.25 * 10 = 12.5 is cut to 12, and the falling channel gives 200 - 25 = 175.
    LerpColorBytesInto(Color(200, 10, 0, 255), Color(100, 20, 0, 255), 0.25f, out);
    EXPECT_EQ(out, Color(175, 12, 0, 255));
}

TEST(ColorHelpers, HsvConversions)
{
    const struct { Vector3 hsv; Vector3 rgb; } cases[] = {
        {{360.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},     // 360 degrees wraps to red
        {{120.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
        {{240.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.5f}},
        {{200.0f, 0.0005f, 0.7f}, {0.7f, 0.7f, 0.7f}}, // below 0.001 saturation: grey
    };
    for (const auto& c : cases)
    {
        const Vector3 rgb = HsvToRgbVector(c.hsv);
        EXPECT_NEAR(rgb.x, c.rgb.x, 1e-6f);
        EXPECT_NEAR(rgb.y, c.rgb.y, 1e-6f);
        EXPECT_NEAR(rgb.z, c.rgb.z, 1e-6f);
    }
    EXPECT_EQ(HsvToColor({60.0f, 1.0f, 2.0f}), Color(255, 255, 0, 255)); // clamped
    const Vector3 blue = RgbToHsv(Color(0, 0, 255, 255));
    // The result is in turns, not in the degrees HsvToRgbVector takes: 2/3 of a turn is 240
    // degrees.
    EXPECT_NEAR(blue.x, 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(blue.y, 1.0f);
    EXPECT_EQ(blue.z, 1.0f);
    EXPECT_EQ(RgbToHsv(Color(0, 0, 0, 255)).z, 0.0f);
    Color c;
    HsvTurnsToColor(1.0f / 3.0f, 1.0f, 1.0f, c);
    EXPECT_EQ(c, Color(0, 255, 0, 255));
    // Without saturation the hue has no effect, and 0.5 * 255 = 127.5 is cut to 127.
    HsvTurnsToColor(0.5f, 0.0f, 0.5f, c);
    EXPECT_EQ(c, Color(127, 127, 127, 255));
}

TEST(ColorHelpers, HueWheel)
{
    const float pi = 3.14159265f;
    // Angles are in radians and negative ones wrap: -pi / 3 is 300 degrees, magenta.
    const struct { float angle; Color color; } cases[] = {
        {0.0f, Color(255, 0, 0, 255)}, {pi, Color(0, 255, 255, 255)}, {-pi / 3.0f, Color(255, 0, 255, 255)},
        {2.0f * pi / 3.0f, Color(0, 255, 0, 255)},
    };
    for (const auto& k : cases)
    {
        Color c;
        HueToColor(k.angle, c);
        EXPECT_EQ(c, k.color) << k.angle;
    }
    // Random hues are fully saturated wheel colours: one channel 255, one 0.
    Random generator(1234);
    for (int i = 0; i < 20; ++i)
    {
        Color c;
        RandomHueColor(c, generator);
        const int maxC = std::max({c.r, c.g, c.b}), minC = std::min({c.r, c.g, c.b});
        EXPECT_EQ(maxC, 255);
        EXPECT_LE(minC, 1);
        EXPECT_EQ(c.a, 255);
    }
}

TEST(ColorHelpers, MaxMinBoxGrows)
{
    float box[6] = {0, 0, 0, 0, 0, 0};
    ExtendMaxMinBox(box, {1.0f, -2.0f, 3.0f});
    ExtendMaxMinBox(box, {-1.0f, 5.0f, 0.5f});
    // Maxima come first, then minima. The box starts at the origin and keeps it, so the least z is
    // 0 and not 0.5.
    const float expected[6] = {1.0f, 5.0f, 3.0f, -1.0f, -2.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], expected[i]) << i;
}
