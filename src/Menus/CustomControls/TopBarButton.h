#pragma once
// TopBarButton: the tall tab button of the menus' top bars (sprite 14, 80 high at scale 1): background frame
// 461, or 462 while pressed, the caption, an icon above the middle and an optional badge at the top right.
// The icon and the badge take the focus pulse while the button or its linked partner has the focus.
#include "SDK/Menus/menu_controls/SpriteButton.h"

class TopBarButton : public SpriteButton
{
public:
    static constexpr int kSprite = 14;
    static constexpr int kNormalFrame = 461;
    static constexpr int kPressedFrame = 462;
    static constexpr int kHeight = 80; // pixels at scale 1

    TopBarButton(int captionTextId, int buttonWidth, int icon);

    void UpdateSize() override;
    void Draw() override;

    int32_t iconFrame = -1;
    int32_t iconX = 0, iconY = 0; // inside the button
    bool badgeVisible = false;
    int32_t badgeFrame = -1;
    int32_t buttonWidth = 0;
    // The background frames of the sheet, idle and pressed (a settings page marks its own tab with another).
    int32_t normalFrame = kNormalFrame;
    int32_t pressedFrame = kPressedFrame;
};
