#pragma once
// A player badge: stacked layers (BadgeCfg owns them, drawn first to last), each an icon placed, turned,
// scaled and tinted, every value quantised to fit a byte:
// - x, y: c / 2 + 64 clamped to 0..255, read back as stored x 2 - 128 (even values from -128 to 382);
// - angle: 72 steps of 5 degrees, a full turn is 0 (negative angles keep their sign);
// - scale: percent in steps of 5, 1 to 255 (0.01 to 2.55);
// - colour: an index into the 72-colour badge palette (64 levels of red, green and blue, 8 greys).
// Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Color.h"

#include <cstdint>

// The palette index of white.
constexpr int BADGE_COLOR_WHITE = 63;
constexpr int BADGE_COLOR_COUNT = 72;

// The palette index nearest the colour's r, g, b (alpha ignored).
int BadgeColorIndex(const Color& color);
// The palette colour of an index (alpha 255).
Color BadgeColorFromIndex(int index);

class BadgeLayerCfg
{
public:
    void SetPosition(int x, int y);
    int GetX() const { return x * 2 - 128; }
    int GetY() const { return y * 2 - 128; }
    void SetAngle(float radians);
    float GetAngle() const;
    void SetScale(float factor);
    float GetScale() const { return static_cast<float>(scale) / 100.0f; }
    // A packed RGB colour: r in the lowest byte, then g, then b (a Color's bytes read as a little-endian word).
    void SetColor(uint32_t rgb);
    Color GetColor() const { return BadgeColorFromIndex(color); }

    // Stored forms.
    int32_t icon = -1; // none
    int32_t x = 64;
    int32_t y = 64;
    int32_t angle = 0;  // steps of 5 degrees, -71 to 71
    int32_t scale = 100; // percent
    int32_t color = BADGE_COLOR_WHITE;
};

class BadgeCfg
{
public:
    BadgeCfg() = default;
    virtual ~BadgeCfg();
    BadgeCfg(const BadgeCfg&) = delete;
    BadgeCfg& operator=(const BadgeCfg&) = delete;

    // A new layer with the defaults, appended; the badge owns it.
    BadgeLayerCfg* AddLayer();
    // Deletes the layer and closes the gap; an index outside the list or an unknown layer changes nothing.
    void DeleteLayerAt(int index);
    void DeleteLayer(BadgeLayerCfg* layer);
    // Exchanges two layers; nothing when either index is outside the list.
    void SwapLayers(int a, int b);
    int GetLayerCount() const { return layers.Length(); }
    BadgeLayerCfg* GetLayer(int index) const
    {
        return index >= 0 && index < layers.Length() ? layers[index] : nullptr;
    }

    Array<BadgeLayerCfg*> layers;
};
