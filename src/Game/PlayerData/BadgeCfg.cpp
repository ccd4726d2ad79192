/*
 * Packs the look of a badge layer into small integers and turns them back into usable values. The
 * setters round and clamp on the way in and the getters undo the scaling, so a value read back is
 * the nearest one the stored form can hold. The badge owns its layers through raw pointers, and
 * their order in the list is the order of drawing.
 */
#include "Game/PlayerData/BadgeCfg.h"

#include <cmath>

namespace badge_cfg
{
constexpr float kFullTurn = 6.2831855f; // radians
constexpr int kAngleSteps = 72;
constexpr int kGreyStep = 28;
constexpr int kColorStep = 84; // red and blue levels
constexpr int kGreenStep = 36;

int32_t StorePosition(int c)
{
    // The division drops the fraction towards zero: 100 is stored as 114 and reads back as 100,
    // while 1 and -1 both become 64 and read back as 0.
    const int stored = c / 2 + 64;
    return stored < 0 ? 0 : (stored > 255 ? 255 : stored);
}
} // namespace badge_cfg

int BadgeColorIndex(const Color& color)
{
    using namespace badge_cfg;
    const int r = color.r, g = color.g, b = color.b;
    // Equal levels from 28 to 224 take the grey entries: 28 gives index 64 and 224 gives 71.
    // White, at 255, falls through to the formula below: 24 + 32 + 7 = 63.
    if (r == g && g == b && r >= kGreyStep && r <= 8 * kGreyStep)
        return r / kGreyStep + 63;
    return ((b / kColorStep) & 3) * 8 + ((r / kColorStep) & 2) * 16 + ((g / kGreenStep) & 7);
}

Color BadgeColorFromIndex(int index)
{
    using namespace badge_cfg;
    if (index >= 64)
    {
        // The grey level would pass 255 from index 73 on, hence the cap.
        const int grey = (index - 63) * kGreyStep;
        const uint8_t level = static_cast<uint8_t>(grey > 255 ? 255 : grey);
        return Color(level, level, level, 255);
    }
    if (index < 0)
        index = 0;
    // Bit 2 counts both in green and in red's low step: index 4 is red 84, green 144, blue 0.
    // Index 63 reads back as 252 in each channel.
    const int red = (((index >> 5) & 1) * 2 + ((index >> 2) & 1)) * kColorStep;
    const int green = (index & 7) * kGreenStep;
    const int blue = ((index >> 3) & 3) * kColorStep;
    return Color(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 255);
}

void BadgeLayerCfg::SetPosition(int px, int py)
{
    x = badge_cfg::StorePosition(px);
    y = badge_cfg::StorePosition(py);
}

void BadgeLayerCfg::SetAngle(float radians)
{
    using namespace badge_cfg;
    // A quarter turn, 1.5708 radians, gives 18 steps; a full turn gives 72, which the remainder
    // below makes 0.
    const float steps = std::round(radians / kFullTurn * static_cast<float>(kAngleSteps));
    // Angles far beyond a turn are not meaningful; bounding them keeps the conversion defined.
    const float bounded = std::isfinite(steps) ? std::fmod(steps, static_cast<float>(kAngleSteps)) : 0.0f;
    angle = static_cast<int32_t>(bounded) % kAngleSteps;
}

float BadgeLayerCfg::GetAngle() const
{
    return static_cast<float>(angle) / static_cast<float>(badge_cfg::kAngleSteps) * badge_cfg::kFullTurn;
}

void BadgeLayerCfg::SetScale(float factor)
{
    const float percent = std::round(factor * 100.0f);
    int r = 0;
    // Bounded before the cast, because converting a float too large for an int is undefined. A NaN
    // fails both tests and leaves 0.
    if (percent >= 1000.0f)
        r = 1000;
    else if (percent > 0.0f)
        r = static_cast<int>(percent);
    // 1.23 is stored as 120, 0.03 rounds down to 0 and is raised to 1, and 3.0 is cut to 255.
    int stored = (r / 5) * 5;
    scale = stored < 1 ? 1 : (stored > 255 ? 255 : stored);
}

void BadgeLayerCfg::SetColor(uint32_t rgb)
{
    color = BadgeColorIndex(Color(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                                  static_cast<uint8_t>((rgb >> 16) & 0xFF), 255));
}

BadgeCfg::~BadgeCfg()
{
    for (BadgeLayerCfg* layer : layers)
        delete layer;
}

BadgeLayerCfg* BadgeCfg::AddLayer()
{
    BadgeLayerCfg* layer = new BadgeLayerCfg();
    layers.Add(layer);
    return layer;
}

void BadgeCfg::DeleteLayerAt(int index)
{
    if (index < 0 || index >= layers.Length())
        return;
    delete layers[index];
    layers.RemoveAt(index);
}

void BadgeCfg::DeleteLayer(BadgeLayerCfg* layer)
{
    // A layer that is not in the list gives a negative index, which DeleteLayerAt refuses.
    DeleteLayerAt(layers.IndexOf(layer));
}

void BadgeCfg::SwapLayers(int a, int b)
{
    if (a < 0 || b < 0 || a >= layers.Length() || b >= layers.Length())
        return;
    BadgeLayerCfg* held = layers[a];
    layers[a] = layers[b];
    layers[b] = held;
}
