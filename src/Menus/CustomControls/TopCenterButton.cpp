/*
 * Draws a two-line button: the base class draws the caption as the top line, and Draw adds the
 * second line in white with the same font. UpdateSize places both lines, and the second line's
 * source is picked at each draw.
 */
#include "Menus/CustomControls/TopCenterButton.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"

namespace top_centre_detail
{
constexpr float kTopLineY = 15.0f;    // pixels at scale 1, without the "LABEL_TOP" module
constexpr float kBottomLineY = 47.0f; // without "LABEL_BOTTOM"
constexpr int kCentred = TEXT_CENTER_X | TEXT_CENTER_Y;
} // namespace top_centre_detail

TopCenterButton::TopCenterButton(int captionTextId, MenuContainer* parentPanel)
    : SpriteButton(kSprite, kFrame, 0, captionTextId, parentPanel, 0)
{
    textAlign = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    UpdateSize();
}

// Gives the centre of the named module's rectangle: x 10 and width 100 give 60. If the sprite, the
// module or its rectangle is missing, the line is centred on the button's width at the scaled
// fallback height.
void TopCenterButton::PlaceLine(const char* module, float fallbackY, int32_t* lx, int32_t* ly)
{
    CSprite::Rect r{};
    if (sprite && sprite->FindFrameModuleByName(kFrame, module) >= 0 && sprite->GetFrameModuleRectByName(kFrame, module, &r))
    {
        *lx = r.x + r.w / 2;
        *ly = r.y + r.h / 2;
        return;
    }
    *lx = width / 2;
    *ly = static_cast<int32_t>(fallbackY * SpriteScale);
}

void TopCenterButton::UpdateSize()
{
    // Runs first, because PlaceLine reads the sprite and the width.
    SpriteButton::UpdateSize();
    PlaceLine("LABEL_TOP", top_centre_detail::kTopLineY, &topLineX, &topLineY);
    PlaceLine("LABEL_BOTTOM", top_centre_detail::kBottomLineY, &bottomLineX, &bottomLineY);
    // The caption is the top line.
    textOffsetX = topLineX;
    textOffsetY = topLineY;
}

void TopCenterButton::SetCaptionId(int id) { SetTextId(id); }

void TopCenterButton::SetCaptionText(const char16_t* text)
{
    // Null text leaves this buffer empty, so the caption becomes an empty string.
    char16_t cut[kSecondLineCapacity] = {};
    if (text)
        WStrCopyN(cut, text, kSecondLineCapacity);
    SetText(cut);
}

void TopCenterButton::SetSecondLineId(int id) { lineTextId = id; }

void TopCenterButton::SetSecondLineText(const char16_t* text)
{
    // A leftover id would win over the new text in GetSecondLine.
    lineTextId = -1;
    lineText[0] = 0;
    if (text)
        WStrCopyN(lineText, text, kSecondLineCapacity);
}

const char16_t* TopCenterButton::GetSecondLine() const
{
    // Ids of 0 and below fall through to lineText.
    if (lineTextId > 0)
        return MenuTextOfId(lineTextId);
    return lineText[0] ? lineText : nullptr;
}

void TopCenterButton::Draw()
{
    // Copied at each draw, so a change to captionColour shows without another call.
    customTextColor = 1;
    for (int i = 0; i < 4; ++i)
        textColor[i] = captionColour[i];
    SpriteButton::Draw();
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    CFont* f = font;
    if (!f)
        return;
    f->SetColor(kWhite);
    if (const char16_t* line = GetSecondLine())
        f->DrawString(line, float(x + bottomLineX) + lineOffsetX * scale, float(y + bottomLineY) + lineOffsetY * scale,
                      top_centre_detail::kCentred);
}
