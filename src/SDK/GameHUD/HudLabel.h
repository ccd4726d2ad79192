#pragma once
// HudLabel: one line of text at the object's position; never takes touches.
#include "SDK/GameHUD/HudObject.h"

class HudLabel : public HudObject
{
  public:
    static constexpr int TEXT_UNITS = 64; // 63 characters and the terminator

    HudLabel(CSprite* sprite, CFont* font) : HudObject(sprite, font) { enabled = false; }

    void Draw() override;
    bool HitTest(float, float) override { return false; }

    // Copies the text up to its terminator, at most 63 characters.
    void SetText(const char16_t* text);
    void SetColor(Color value) { color = value; }
    void SetAlignment(int32_t flags) { alignment = flags; }
    const char16_t* GetText() const { return text; }

    char16_t text[TEXT_UNITS] = {};
    int32_t alignment = 5; // centred on both axes
};
