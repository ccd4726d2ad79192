#pragma once
// SpriteCounter: a vertical number drum. A window in a sprite frame shows a column of pre-formatted values
// that the player drags or flicks; the drum comes to rest on one value. The tables hold 500 values (a larger
// last index is reported and cut to 499). SpriteRotator: one sprite frame spinning about its centre at one
// turn a second, a busy indicator. Main thread only.
#include "SDK/Menus/MenuItem.h"

// "00%d" for 0..9, "0%d" for 10..99, "%d" otherwise (negative values included); buffer of 30 units or more.
void FormatThreeDigits(int value, char16_t* buffer);

class SpriteCounter : public MenuItem
{
public:
    static constexpr int kMaxValues = 500;
    static constexpr int kTextUnits = 30;
    static constexpr int kTitleCapacity = 128;

    SpriteCounter(int firstIndex, int lastIndex, const char16_t* title, MenuContainer* parent, int titleFontId, int step);

    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override {}
    bool OnInputCancel() override
    {
        flicking = false;
        return true;
    }
    bool OnInput6(float, float) override { return false; }
    bool OnInput7(float, float, float, float) override { return false; }
    void Activate() override;

    void SetTitle(const char16_t* text);
    void SetRange(int first, int last);
    int GetValue() const { return values[currentIndex]; }
    void SelectValue(int value);
    void SetIndex(int index);
    void AnimateToIndex(int index);
    void DrawRows(int rx, int ry, int current);
    // The index the drag offset points at, rounded and clamped to the range.
    int IndexUnderOffset() const;

    int32_t titleTextId = -1;
    int32_t titleFont = 1;
    int32_t titleX = 0, titleY = 0;
    int32_t font1Pitch = 0;
    char16_t titleText[kTitleCapacity] = {};
    int32_t digitsFont = 1;
    int32_t firstIndex = 0, lastIndex = 0;
    int32_t currentIndex = 0;
    int32_t measuredLanguage = -1;
    int32_t windowX = 0, windowY = 0;
    int32_t windowW = 0, windowH = 0;
    int32_t spriteId = 14;
    float dragOffset = 0.0f;
    int32_t rowPitch = 0;
    int32_t pressY = 0, lastY = 0;
    int32_t values[kMaxValues] = {};
    char16_t valueTexts[kMaxValues][kTextUnits] = {};
    int32_t windowFrame = 0, backgroundFrame = 0;
    bool flickEnabled = true;
    bool flicking = false;
    float flickSpeed = 0.0f;        // units per second
    float flickDeceleration = 0.0f; // units per second, each second
    float lastMove = 0.0f;
    int32_t flickDirection = 1;
    bool settling = false;

private:
    void PlaceTitle(float pitchFactor);
    // Whether the rows at this drag offset stay within the range.
    bool OffsetInRange(float offset) const;
    void Rest();
};

class SpriteRotator : public MenuItem
{
public:
    static constexpr float kTurn = 6.2831855f; // radians

    SpriteRotator(int spriteId, int frame, MenuContainer* parent);
    void Draw() override;
    void Update() override;
    virtual void UpdateSize();
    void SetFrame(int f);
    void SetSprite(int spriteId, int f);

    float angle = 0.0f;       // radians
    float angularSpeed = kTurn; // radians per second
    float scale = 1.0f;
    float alpha = 1.0f;
    int32_t spriteId = -1;
    int32_t frame = -1;
    bool centred = true;
    int32_t drawOffsetX = 0, drawOffsetY = 0;
};
