/*
 * Sizes and draws a tab whose background, icon and badge come from one sprite sheet, while the
 * SpriteButton base draws the caption between them. UpdateSize works out the geometry that Draw
 * reads, and Draw retints the sheet as it goes.
 */
#include "Menus/CustomControls/TopBarButton.h"

#include "Menus/CustomControls/CentredFrame.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"

namespace top_bar_detail
{
constexpr float kBackgroundRaise = 5.0f; // pixels above the middle, at scale 1
constexpr float kIconRaise = 7.0f;
constexpr float kBadgeOffsetX = 15.0f;

// Clamps before the cast, since converting an out-of-range float to uint8_t is undefined: 300
// gives 255, -5 gives 0.
uint8_t Byte(float v) { return static_cast<uint8_t>(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v); }
} // namespace top_bar_detail

TopBarButton::TopBarButton(int captionTextId, int widthAtScale1, int icon)
    : SpriteButton(kSprite, -1, 0, captionTextId, nullptr, 0), iconFrame(icon), buttonWidth(widthAtScale1)
{
    // The base constructor cannot reach this override through a virtual call, so the size is set
    // here.
    UpdateSize();
}

void TopBarButton::UpdateSize()
{
    SpriteButton::UpdateSize();
    width = buttonWidth;
    height = static_cast<int>(kHeight * SpriteScale);
    iconX = width / 2;
    // At scale 1 the icon's centre is at 80 / 2 - 7 = 33.
    iconY = static_cast<int>(float(height) / 2.0f - top_bar_detail::kIconRaise * SpriteScale);
    // The caption keeps the place the toolkit measured, now inside the tab's own size.
    textOffsetX = width / 2;
    textOffsetY = height / 2;
}

void TopBarButton::Draw()
{
    using namespace top_bar_detail;
    CSprite* sheet = MenuSprite(kSprite);
    const uint8_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    // The fade scales the colour channels as well as the alpha: red 255 at alpha 0.5 becomes 127.
    const uint8_t itemColour[4] = {Byte(r * alpha), Byte(g * alpha), Byte(b * alpha), Byte(255.0f * alpha)};
    if (sheet)
    {
        sheet->SetColor(itemColour);
        DrawFrameCentred(sheet, pressed || held ? pressedFrame : normalFrame, float(x) + float(width) / 2.0f,
                         float(y) + float(height) / 2.0f - kBackgroundRaise * SpriteScale);
    }
    SpriteButton::Draw();
    if (!sheet)
        return;
    if (IsFocused())
    {
        const uint8_t pulse[4] = {Byte(255.0f * alpha), Byte(FocusPulse[0] * alpha), Byte(FocusPulse[1] * alpha),
                                  Byte(255.0f * alpha)};
        sheet->SetColor(pulse);
    }
    if (iconFrame > 0)
        DrawFrameCentred(sheet, iconFrame, float(x + iconX), float(y + iconY));
    if (badgeVisible && badgeFrame != -1)
        sheet->DrawFrame(float(x) + float(width) / 2.0f + kBadgeOffsetX * SpriteScale, float(y), badgeFrame, 0.0f, 0,
                         true, true, true);
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    // Leaves the sheet untinted for its next user.
    sheet->SetColor(kWhite);
}
