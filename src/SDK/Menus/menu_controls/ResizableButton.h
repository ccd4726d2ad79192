#pragma once
// Buttons and labels drawn as a horizontal bar of three sprite frames (left cap, middle, right cap) that
// takes the width its caption needs, or a minimum width: ResizableButton (stretched middle),
// TiledResizableButton (repeated middle), ResizableSpriteButton (with an overlay frame beside or behind
// the caption; frames use one as their back button) and ResizableLabel (a label on a bar, one stretched
// frame or one uniformly scaled frame). The standard look is sprite 14, frames 454/455/456, font 1.
// They keep the input, callbacks, focus and language handling of SpriteButton and SpriteLabel.
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

class CFont;
class CSprite;

// What the two bar buttons share: the three frames, the icon, the sizes and the bar's colour.
class BarButton : public SpriteButton
{
public:
    void SetStretchStyle(int spriteId, int middle, int fontIndex);

    int32_t leftFrame = 454;
    int32_t rightFrame = 456;
    int32_t middleFrame = 455;
    int32_t iconFrame = -1;
    int32_t minWidth = 0;
    uint8_t fixedHeight = 1;
    int32_t padY = 0;
    int32_t padX = 0;

protected:
    using SpriteButton::SpriteButton;
    void SetBarStyle(int spriteId, int left, int middle, int right, int fontIndex);
    // After a language change a button showing text measures again.
    void CheckBarLanguage();
    // The bar's colour: dimmed while pressed without pressed frames, the focus look while focused.
    void BarColour(uint8_t out[4]) const;
    // Cap widths and middle size with the pressed offset (a cap of -1 counts 0).
    void MeasureBar(int o, int* L, int* R, int* Mw, int* Mh);
    // The bar itself at the drawing position, stretched middle or one stretched frame.
    void DrawBar(int o);
};

class ResizableButton : public BarButton
{
public:
    explicit ResizableButton(const char16_t* caption);
    explicit ResizableButton(int textId);

    void Draw() override;
    void UpdateSize() override;
    void SetStyle(int spriteId, int left, int middle, int right, int fontIndex)
    {
        SetBarStyle(spriteId, left, middle, right, fontIndex);
    }

protected:
    void InitBar();
};

class TiledResizableButton : public ResizableButton
{
public:
    TiledResizableButton() : ResizableButton(0) {}
    void Draw() override;
};

class ResizableSpriteButton : public BarButton
{
public:
    ResizableSpriteButton(int overlay, const char16_t* caption);
    ResizableSpriteButton(int overlay, int textId);

    void Draw() override;
    void UpdateSize() override;
    // The sprite is always the menu sheet (14).
    void SetStyle(int, int left, int middle, int right, int fontIndex) { SetBarStyle(14, left, middle, right, fontIndex); }

    uint8_t sideBySide = 0;
    int32_t overlayFrame = -1;
    int32_t overlayHeight = 0, overlayWidth = 0;
    uint8_t overlayColor[4] = {255, 255, 255, 255};
    float overlayOffsetX = 0.0f, overlayOffsetY = 0.0f;
    float overlayScale = 1.0f;
};

class ResizableLabel : public SpriteLabel
{
public:
    explicit ResizableLabel(const char16_t* text);
    explicit ResizableLabel(int textId);

    void Draw() override;
    void UpdateSize() override;
    void SetStyle(int spriteId, int left, int middle, int right, int fontIndex);
    // mode 0 stretches the frame over the rectangle, mode 1 scales it uniformly to the width.
    void SetBackground(int spriteId, int frame, int bx, int by, int w, int h, int mode);

    CSprite* sprite = nullptr;
    CFont* fontPtr = nullptr;
    uint8_t stretched = 0;
    int32_t singleFrame = -1;
    uint8_t scaled = 0;
    int32_t leftFrame = -1, rightFrame = -1, middleFrame = -1;
};

// Width of a frame of the sprite, 0 for frame -1.
int MenuFrameWidth(CSprite* sprite, int frame);
