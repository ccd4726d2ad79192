#pragma once
// The painting frame's colour slots and the conversions between its six sliders, colours and the paint
// scheme's material values. A colour slot shows one of the scheme's five colours; the material slot stands
// for the reflection, metalness and bump values. At most one slot is selected in the whole program: every
// slot is listed in one registry, and selecting one deselects the others.
//
// Slider values are 0..1 (0 at the left of a horizontal track and the top of a vertical one). Every
// conversion clamps them first, so a slider that overshot (or a value that is not a number) never turns
// into a colour byte out of range.
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/math/Color.h"

class PaintScheme;
class Random;

// The owner's selection handler, given the slot's colour.
using ColorSlotCallback = void (*)(void* owner, Color* colour);

class ColorSlot : public MenuPanel
{
public:
    static constexpr int kSpriteId = 14;
    static constexpr int kColourBaseFrame = 311, kColourFrame = 312, kMaterialBaseFrame = 309;

    ColorSlot(int w, int h, Color colour, int baseFrame, int colourFrame);
    ~ColorSlot() override;

    void Draw() override;
    bool IsContainer() override { return false; }
    // Selects the slot (the others are deselected) and tells the owner; never consumes the press.
    bool OnPointerDown(int px, int py) override;
    void Activate() override { OnPointerDown(x, y); }

    void SetCallback(void* owner, ColorSlotCallback callback)
    {
        callbackOwner = owner;
        onSelected = callback;
    }
    bool IsSelected() const { return selected; }
    // Marks the slot selected without telling the owner or touching the others.
    void MarkSelected() { selected = true; }
    void MarkDeselected() { selected = false; }
    // Calls the owner with the colour, then marks the slot selected.
    void NotifyAndMark();
    bool IsMaterialSlot() const { return colourFrame < 0; }

    // Every slot alive, in construction order.
    static const Array<ColorSlot*>& Registry();
    // Deselects every registered slot but keep (null: all).
    static void DeselectAllBut(const ColorSlot* keep);

    bool selected = false;
    Color colour;
    int32_t baseFrame = -1;
    int32_t colourFrame = -1;
    void* callbackOwner = nullptr;
    ColorSlotCallback onSelected = nullptr;
};

// --- the colour model ---------------------------------------------------------------------------------------

// 0..1; anything else (NaN included) is brought to the nearest end, NaN to 0.
float ClampSliderValue(float value);

// The three colour sliders as (hue in degrees 0..360, saturation, value).
Vector3 PaintSlidersToHsv(float hueSlider, float saturationSlider, float lightSlider);
// Hue in degrees; a saturation below 0.001 is grey; hue 360 is hue 0. Channels clamped and truncated, alpha 255.
Color PaintHsvToColor(float hueDegrees, float saturation, float value);
// The colour the three colour sliders stand for.
Color PaintSlidersToColor(float hueSlider, float saturationSlider, float lightSlider);
// Where the three colour sliders stand for a colour (grey and black: hue 0, saturation 0).
void PaintColorToSliders(const Color& colour, float& hueSlider, float& saturationSlider, float& lightSlider);

// The material sliders into the scheme's reflection, metalness, bump scale and bump value.
void PaintMaterialToScheme(float reflectionSlider, float metalnessSlider, float bumpSlider, PaintScheme& scheme);
// The inverse; a value that is not finite puts its slider at the middle.
void PaintSchemeToMaterial(const PaintScheme& scheme, float& reflectionSlider, float& metalnessSlider,
                           float& bumpSlider);

// The light slider's track tint, and the two ends of the saturation slider's track.
Color PaintLightTrackColor(const Vector3& hsv);
void PaintSaturationTrackColors(const Vector3& hsv, Color& top, Color& bottom);

// A random slot colour of the randomise action: a random hue, then random saturation and value.
Color RandomPaintSlotColor(Random& generator);
