#pragma once
// SpriteLabel: one UTF-16 text (an own copy or a localized text by id) in a font of the font table, with a
// text scale, an optional colour, the font's alignment flags and an optional maximum width past which the
// text is clipped. SpriteNumber: a non-negative whole number drawn with a font's digit glyphs at a fixed
// advance. Both are display items: constructed disabled, they take no pointer input.
#include "SDK/Menus/MenuItem.h"

class MenuContainer;

class SpriteLabel : public MenuItem
{
public:
    static constexpr int kTextCapacity = 1024; // UTF-16 units with the terminator
    static constexpr int kSetTextMax = 511;    // units SetText keeps

    SpriteLabel(int fontId, const char16_t* text, MenuContainer* parent, int wrapWidth);
    SpriteLabel(int fontId, int textId, MenuContainer* parent, int wrapWidth);
    explicit SpriteLabel(const char16_t* text);
    SpriteLabel(int textId, MenuContainer* parent);
    ~SpriteLabel() override = default;

    void Draw() override;
    virtual void SetHeight(int h);
    virtual void UpdateSize();
    virtual bool ContainsText(int px, int py, int margin);

    void SetText(const char16_t* text);
    void SetTextId(int id);
    void SetWrappedText(const char16_t* text, int wrapWidth);
    void SetWrappedTextById(int id, int wrapWidth);
    void SetColor(const uint8_t rgba[4]);
    void SetMaxWidth(int w);
    const char16_t* GetText() const;

    int32_t textOffsetX = 0, textOffsetY = 0;
    int32_t font = 0;
    const char16_t* textPtr = nullptr;
    int32_t textId = -1;
    int32_t measuredLanguage = -1;
    char16_t textBuffer[kTextCapacity] = {};
    uint8_t textColor[4] = {255, 255, 255, 255};
    bool coloured = false;
    float textScale = 1.0f;
    int32_t maxWidth = 0;
    bool clipped = false;
    uint32_t alignFlags = 0;

protected:
    void Init(int fontId);
    void AddToParent(MenuContainer* parent);
    void Measure(bool measureHeight, int givenHeight);
};

class SpriteNumber : public MenuItem
{
public:
    static constexpr int kDigitAdvance = 40;
    static constexpr int kMaxDigits = 10; // every int32

    explicit SpriteNumber(int value);
    SpriteNumber(int fontId, int value);
    ~SpriteNumber() override = default;

    void Draw() override;
    // A negative value shows nothing.
    void SetValue(int value);
    void Relayout();

    int32_t font = 1;
    int32_t drawOffsetX = 0, drawOffsetY = 0;
    int32_t value = 0;
    int32_t digitAdvance = kDigitAdvance;
    int32_t digitHeight = 0;
    int8_t digits[kMaxDigits] = {}; // least significant first
    int32_t digitCount = 0;
};
