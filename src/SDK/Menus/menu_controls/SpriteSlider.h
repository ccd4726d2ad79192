#pragma once
// Value pickers. SpriteHorizontalSelector steps through entries (own texts or text ids, each with a value)
// with two arrows: a release on the right half moves on, on the left half back, stopping at the ends;
// activation wraps. SpriteSlider: a thumb on a horizontal track gives a value 0..1; the thumb glides to where
// the pointer holds it. VerticalSlider: a knob on a vertical track, with optional fill and marker frames and
// an optional second knob for a range; it reports a value only when it changes. A slider without travel
// gives 0 instead of dividing by zero. Main thread only.
#include "SDK/Menus/MenuItem.h"

class CFont;
class CSprite;

using SliderCallback = void (*)(void* userData, float value);

class SpriteHorizontalSelector : public MenuItem
{
public:
    using ChangeCallback = void (*)(void* userData, int value);

    SpriteHorizontalSelector(int ignored, int w, int h, MenuContainer* parent, bool usesTexts);
    SpriteHorizontalSelector(int spriteId, int leftFrame, int rightFrame, int fontId, int w, int h,
                             MenuContainer* parent, bool usesTexts);
    ~SpriteHorizontalSelector() override;

    void Draw() override;
    bool ShowsFocus() override { return true; }
    void Update() override {}
    bool OnPointerDown(int, int) override { return true; }
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override {}
    void Activate() override;

    void AddText(const char16_t* text, int value);
    void AddTextId(int id, int value);
    void SelectValue(int value);
    bool HasText(const char16_t* text) const;
    int EntryCount() const { return values.Length(); }
    int GetValue() const { return currentIndex >= 0 && currentIndex < values.Length() ? values[currentIndex] : 0; }
    // The colour an arrow is drawn in: grey when it cannot move further, else the focus tint or white.
    void ArrowColour(bool canMove, uint8_t out[4]) const;

    Array<int> textIds;
    Array<int> values;
    Array<char16_t*> texts; // owned copies
    CSprite* arrowSprite = nullptr;
    CFont* font = nullptr;
    int32_t leftFrame = -1, rightFrame = -1;
    int32_t leftW = 0, leftH = 0, rightW = 0, rightH = 0;
    int32_t currentIndex = 0;
    bool usesTexts = false;
    void* userData = nullptr;
    ChangeCallback callback = nullptr;

private:
    void Join(MenuContainer* parent, int w, int h);
    void Report();
};

class SpriteSlider : public MenuItem
{
public:
    explicit SpriteSlider(MenuContainer* parent);
    SpriteSlider(MenuContainer* parent, bool pattern, int trackFrame, int thumbFrame);
    SpriteSlider(MenuContainer* parent, int, int, int, int, int);
    SpriteSlider(int ignored, int trackFrame, int ignored2);

    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override { dragging = false; }
    void Activate() override;

    void UpdateSize();
    void SetValue(float v);
    float GetValue() const { return value; }
    void OnValueChanged();

    int32_t verticalInset = 0;
    void* userData = nullptr;
    SliderCallback callback = nullptr;
    bool startAfterHalfThumb = false;
    int32_t spriteId = 14;
    int32_t trackFrame = 158;
    int32_t fillFrame = 157;
    int32_t thumbFrame = 161;
    int32_t disabledFrame = 158;
    float value = 0.0f;
    int32_t thumbPos = 0;
    int32_t target = 0;
    bool dragging = false;
    int32_t halfThumb = 0;
    int32_t trackHeight = 0;
    int32_t margin = 0;
    int32_t travel = 0;
    bool active = true;
    bool pattern = false;
    bool clipFill = true;

private:
    void Init(MenuContainer* parent);
    // Keeps the thumb on the travel; true when it had to be moved back.
    bool Clamp(int low);
    int Low() const { return startAfterHalfThumb ? margin + halfThumb : margin; }
};

class VerticalSlider : public MenuItem
{
public:
    VerticalSlider(int ignored, int trackFrame, int knobFrame);

    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    void Activate() override;
    virtual bool ContainsPoint(int px, int py, int margin);

    void UpdateSize();
    void SetValue(float v);
    float GetValue();
    void SetFillColor(const uint8_t c[4]);
    void SetMarkerColor(const uint8_t c[4]);
    void EnableRange();
    bool HitLowerKnob(int px, int py) const;
    bool HitUpperKnob(int px, int py) const;
    void DragKnob(int dy);
    void UpdateValue();

    void* userData = nullptr;
    SliderCallback callback = nullptr;
    int32_t spriteId = 14;
    int32_t trackFrame = 0;
    int32_t fillFrame = -1;
    int32_t markerFrame = -1;
    int32_t knobFrame = 0;
    int32_t frameOffsetX = 0, frameOffsetY = 0;
    bool rangeMode = false;
    bool fillTinted = false, markerTinted = false;
    uint8_t fillColor[4] = {255, 255, 255, 255};
    uint8_t markerColor[4] = {255, 255, 255, 255};
    float value = 0.0f, secondValue = 0.0f;
    int32_t knobPos = 0, secondKnobPos = 0;
    int32_t draggedKnob = -1;
    int32_t lastY = 0;
    bool dragging = false;
    int32_t halfKnob = 0;
    int32_t trackWidth = 0;
    int32_t topMargin = 0;
    int32_t bottomLimit = 0;
    int32_t extraMarginX = 0;
    bool pattern = false;

private:
    float ComputeValue() const;
};
