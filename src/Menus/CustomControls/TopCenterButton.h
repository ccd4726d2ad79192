#pragma once
// TopCenterButton: a button of frame 1 of the menu sheet with two centred lines: the caption (in a colour of
// its own, white by default) and a second line below it, a localized text or a short wide text. The lines sit
// where frame 1's modules "LABEL_TOP" and "LABEL_BOTTOM" are, or at 15 and 47 pixels (scaled) without them.
#include "SDK/Menus/menu_controls/SpriteButton.h"

class TopCenterButton : public SpriteButton
{
public:
    static constexpr int kSprite = 14;
    static constexpr int kFrame = 1;
    static constexpr int kSecondLineCapacity = 64; // UTF-16 units with the terminator

    TopCenterButton(int captionTextId, MenuContainer* parent);

    void UpdateSize() override;
    void Draw() override;
    virtual void SetCaptionId(int id);
    // At most 63 characters are kept; the caption's text id is cleared.
    virtual void SetCaptionText(const char16_t* text);
    // -1 for none.
    void SetSecondLineId(int id);
    // At most 63 characters are kept; the second line's text id is cleared.
    void SetSecondLineText(const char16_t* text);
    // The second line's text as drawn, null for none.
    const char16_t* GetSecondLine() const;

    uint8_t captionColour[4] = {255, 255, 255, 255};
    int32_t lineTextId = -1;
    char16_t lineText[kSecondLineCapacity] = {};
    int32_t topLineX = 0, topLineY = 0;
    int32_t bottomLineX = 0, bottomLineY = 0;
    float lineOffsetX = 0.0f, lineOffsetY = 0.0f; // multiplied by the button's scale

private:
    // A line's position from the named module of frame 1, else the fallback.
    void PlaceLine(const char* module, float fallbackY, int32_t* lx, int32_t* ly);
};
