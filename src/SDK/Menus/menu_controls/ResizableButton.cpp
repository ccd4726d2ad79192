/*
 * Measures and draws captions on bars built from sprite frames. A style setter picks sprite,
 * frames and font and ends in UpdateSize, which stores width, height, text offsets and the
 * language it measured in; Draw then works from those stored values and measures again only after
 * a language change. Sprites and fonts are shared with other controls, so scale is set just before
 * measuring or drawing and put back to 1 afterwards. The buttons share their frame measuring and
 * bar drawing through BarButton, while the label has its own path with two extra background modes.
 */
#include "SDK/Menus/menu_controls/ResizableButton.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>

namespace
{
const uint8_t kWhite[4] = {255, 255, 255, 255};

// Clamping comes first because converting a float outside 0 to 255 to uint8_t is undefined in C++.
// The fraction is dropped, so 127.5 becomes 127.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// Side of the square that a control takes when its sprite or a needed frame is absent. With a
// SpriteScale of 2 it is 10.
int PlaceholderSide() { return static_cast<int>(5.0f * SpriteScale); }

void SetScale(CSprite* s, float v) { s->scaleX = s->scaleY = v; }

// The focus look of the bars: (255, p1, p2, 255).
void FocusColour(uint8_t out[4])
{
    out[0] = 255;
    out[1] = FocusPulse[0];
    out[2] = FocusPulse[1];
    out[3] = 255;
}

// Text flags of a caption alignment, as the bar buttons draw it.
int BarTextFlags(uint32_t align)
{
    // Left wins when both side bits are set, and neither bit means centred. Vertically bottom wins
    // over top; top adds no flag, and neither adds the centring flag.
    int f = (align & MENU_ALIGN_LEFT) ? 0 : (align & MENU_ALIGN_RIGHT) ? TEXT_RIGHT : TEXT_CENTER_X;
    if (align & MENU_ALIGN_BOTTOM)
        f |= TEXT_BOTTOM;
    else if (!(align & MENU_ALIGN_TOP))
        f |= TEXT_CENTER_Y;
    return f;
}
} // namespace

int MenuFrameWidth(CSprite* sprite, int frame)
{
    // Frame -1 means that the part does not exist, so it takes no room and the sprite is not asked
    // about it.
    if (!sprite || frame == -1)
        return 0;
    int w = 0, h = 0;
    sprite->GetFrameSize(frame, &w, &h);
    return w;
}

// --- BarButton -------------------------------------------------------------------------------------------

void BarButton::SetBarStyle(int spriteId, int left, int middle, int right, int fontIndex)
{
    sprite = MenuSprite(spriteId);
    leftFrame = left;
    middleFrame = middle;
    rightFrame = right;
    font = MenuFont(fontIndex);
    // A set fixedHeight makes the bar as high as its middle frame, and DrawBar then stretches it
    // in width only.
    fixedHeight = 1;
    // Must come last, since it measures with the sprite, frames and font set above. The call is
    // virtual, so the sizing rules of the concrete button apply.
    UpdateSize();
}

void BarButton::SetStretchStyle(int spriteId, int middle, int fontIndex)
{
    sprite = MenuSprite(spriteId);
    // The caps become frame 0, not -1, so UpdateSize still counts the width of frame 0 as an inset
    // on both sides of the text, although DrawBar draws only the middle frame in this style.
    leftFrame = rightFrame = 0;
    middleFrame = middle;
    font = MenuFont(fontIndex);
    // Lets the text height decide the button's height, and makes DrawBar stretch the one frame in
    // both directions.
    fixedHeight = 0;
    UpdateSize();
}

void BarButton::CheckBarLanguage()
{
    if (MenuLanguage() == languageStamp)
        return;
    // Stamped here as well as in UpdateSize, because a button with an icon or without text does
    // not get there and would otherwise fail the comparison above on each draw.
    languageStamp = MenuLanguage();
    if (iconFrame == -1 && GetShownText())
        UpdateSize();
}

void BarButton::BarColour(uint8_t out[4]) const
{
    // Focus is tested first, so a focused button keeps the pulsing look even while pressed. The
    // dimmed grey is for buttons without pressed frames: at alpha 1 it is 178 in each colour
    // channel and stays opaque. Otherwise alpha scales all four channels, so 0.5 gives 127 in
    // each.
    if (IsFocused())
        FocusColour(out);
    else if (pressed && pressedFrameOffset < 0)
    {
        out[0] = out[1] = out[2] = static_cast<uint8_t>(0.7f * alpha * 255.0f);
        out[3] = 255;
    }
    else
        out[0] = out[1] = out[2] = out[3] = Byte(255.0f * alpha);
}

// The sprite must exist and middleFrame must not be -1, which the callers check first. Sizes
// follow the sprite's current scale, so that has to be set before the call. An absent cap is
// passed on as -1 without the offset; adding an offset of 4 would turn it into the real frame 3.
void BarButton::MeasureBar(int o, int* L, int* R, int* Mw, int* Mh)
{
    *L = MenuFrameWidth(sprite, leftFrame == -1 ? -1 : leftFrame + o);
    *R = MenuFrameWidth(sprite, rightFrame == -1 ? -1 : rightFrame + o);
    sprite->GetFrameSize(middleFrame + o, Mw, Mh);
}

void BarButton::DrawBar(int o)
{
    // The colour stays set on the sprite after this call, so callers put it between PushAttributes
    // and PopAttributes.
    uint8_t c[4];
    BarColour(c);
    sprite->SetColor(c);
    // The position is cut to whole pixels here, after the scroll offset has been added.
    const int bx = static_cast<int>(x + scrollX), by = static_cast<int>(y + scrollY);
    if (fixedHeight)
        sprite->DrawBarStretched(leftFrame + o, middleFrame + o, rightFrame + o, bx, by, width);
    else
        sprite->DrawFrameStretched(middleFrame + o, bx, by, width, height);
}

// --- ResizableButton ---------------------------------------------------------------------------------------

void ResizableButton::InitBar()
{
    sprite = MenuSprite(14);
    font = MenuFont(1);
    // The pressed bar lies four frames after the normal one: 454, 455 and 456 become 458, 459 and
    // 460. An offset of 0 or more also switches off the dimming in BarColour.
    pressedFrameOffset = 4;
    // A negative value means no text scale of its own; UpdateSize and Draw then leave the font's
    // scale alone.
    textScale = -1.0f;
    textAlign = 0x60;
    hitMarginX = hitMarginY = 0.0f;
    UpdateSize();
}

// While the base constructor runs, its virtual UpdateSize call still resolves to the SpriteButton
// version, so InitBar has to measure again by the bar's rules. The null parent means that the
// button joins no container here; whoever creates it has to add it.
ResizableButton::ResizableButton(const char16_t* text) : BarButton(text, nullptr) { InitBar(); }

ResizableButton::ResizableButton(int id) : BarButton(id, nullptr) { InitBar(); }

void ResizableButton::UpdateSize()
{
    if (!sprite || middleFrame == -1)
    {
        width = height = PlaceholderSide();
        return;
    }
    // Frames and text are measured at the scale they are drawn with, so the scales are set before
    // the first measuring call.
    SetScale(sprite, scale);
    if (font && textScale >= 0.0f)
        SetScale(font, textScale);
    int L = 0, R = 0, Mw = 0, Mh = 0;
    // Offset 0 measures the normal frames, so the size does not depend on whether the button is
    // pressed at that moment.
    MeasureBar(0, &L, &R, &Mw, &Mh);
    int h = Mh, content = 0;
    // An icon button takes the width of the middle frame as its content and leaves the vertical
    // text offset as it was.
    if (iconFrame != -1)
        content = Mw;
    else if (const char16_t* text = GetShownText(); text && font)
    {
        int tw = 0, th = 0;
        font->MeasureString(text, &tw, &th, true);
        content = tw;
        if (!fixedHeight)
            h = th + 2 * padY;
        // This is an anchor, not the top of the text: BarTextFlags gives the matching flag when
        // drawing. With h = 40 the anchor is 0 for top, 40 for bottom and 20 for centred text.
        textOffsetY = (textAlign & MENU_ALIGN_TOP) ? 0 : (textAlign & MENU_ALIGN_BOTTOM) ? h : h / 2;
    }
    // A text 100 wide with padX 10 and caps of 12 and 20 gives 100 + 20 + 32 = 152; a minWidth of
    // 200 would raise that to 200.
    const int w = std::max(minWidth, content + 2 * padX + R + L);
    // Centred text is anchored in the middle of the area between the caps, not of the whole bar.
    // With w = 152, L = 12 and R = 20 the anchor is 120 / 2 + 12 = 72 instead of 76.
    if (textAlign & MENU_ALIGN_HCENTER)
        textOffsetX = (w - R - L) / 2 + L;
    else if (textAlign & MENU_ALIGN_RIGHT)
        textOffsetX = w - R;
    else
        textOffsetX = L;
    width = w;
    height = h;
    languageStamp = MenuLanguage();
    // Other controls use the same sprite and font objects, and a scale left on them would change
    // their sizes.
    SetScale(sprite, 1.0f);
    if (font)
        SetScale(font, 1.0f);
}

void ResizableButton::Draw()
{
    CheckBarLanguage();
    if (!sprite || middleFrame == -1)
        return;
    // A negative pressedFrameOffset means there are no pressed frames; the normal ones are drawn
    // and BarColour dims them instead.
    const int o = pressed && pressedFrameOffset >= 0 ? pressedFrameOffset : 0;
    sprite->PushAttributes();
    SetScale(sprite, scale);
    int L = 0, R = 0, Mw = 0, Mh = 0, Iw = 0, Ih = 0;
    MeasureBar(o, &L, &R, &Mw, &Mh);
    if (iconFrame != -1)
        sprite->GetFrameSize(iconFrame + o, &Iw, &Ih);
    const int inner = width - R - L;
    DrawBar(o);
    SetScale(sprite, 1.0f);
    sprite->PopAttributes();
    if (!font)
        return;
    uint8_t textColour[4];
    CaptionColour(textColour);
    // The focus colour replaces the caption's colour altogether, including a custom one.
    if (IsFocused())
        FocusColour(textColour);
    font->PushAttributes();
    font->SetColor(textColour);
    if (textScale >= 0.0f)
        SetScale(font, textScale);
    // An icon takes the place of the caption. The caption's position is cut to whole pixels before
    // it goes to the font, so 10.7 is drawn at 10.
    if (iconFrame != -1)
        sprite->DrawFrame(x + scrollX + (Mw - inner + L) / 2, y + scrollY + (Mh - Ih) / 2, iconFrame + o, 0.0f, 0, true,
                          true, true);
    else if (const char16_t* text = GetShownText())
        font->DrawString(text, static_cast<float>(static_cast<int>(x + scrollX + textOffsetX + extraTextOffsetX)),
                         static_cast<float>(static_cast<int>(y + scrollY + textOffsetY + extraTextOffsetY)),
                         BarTextFlags(textAlign));
    font->PopAttributes();
    SetScale(font, 1.0f);
    font->SetColor(kWhite);
}

// --- TiledResizableButton ----------------------------------------------------------------------------------

void TiledResizableButton::Draw()
{
    // Has to run before width is used below, since a new language can change it.
    CheckBarLanguage();
    if (!sprite)
        return;
    sprite->PushAttributes();
    int Iw = 0, Ih = 0;
    if (iconFrame != -1)
        sprite->GetFrameSize(iconFrame, &Iw, &Ih);
    uint8_t c[4] = {255, 255, 255, 255};
    // Grey 178 is 0.7 of full brightness, the same dimming that BarColour gives at alpha 1. Unlike
    // there, alpha plays no part in this bar's colour.
    if (pressed && pressedFrameOffset < 0)
        c[0] = c[1] = c[2] = 178;
    // Set after the dimming, so focus wins over it as in BarColour.
    if (IsFocused())
        FocusColour(c);
    sprite->SetColor(c);
    const int o = pressed && pressedFrameOffset >= 0 ? pressedFrameOffset : 0;
    // The width is the one from the inherited ResizableButton::UpdateSize, which measures caps and
    // text without regard to how often the middle repeats.
    sprite->DrawBarTiled(leftFrame + o, middleFrame + o, rightFrame + o, static_cast<int>(x + scrollX),
                         static_cast<int>(y + scrollY), width);
    sprite->PopAttributes();
    if (!font)
        return;
    font->PushAttributes();
    if (iconFrame != -1)
        sprite->DrawFrame(x + scrollX - width / 2, y + scrollY - Ih / 2, iconFrame + o, 0.0f, 0, true, true, true);
    else if (const char16_t* text = GetShownText())
        font->DrawString(text, static_cast<float>(static_cast<int>(x + scrollX + textOffsetX + extraTextOffsetX)),
                         static_cast<float>(static_cast<int>(y + scrollY + textOffsetY + extraTextOffsetY)), TEXT_CENTER_Y);
    font->PopAttributes();
}

// --- ResizableSpriteButton ---------------------------------------------------------------------------------

ResizableSpriteButton::ResizableSpriteButton(int overlay, const char16_t* text) : BarButton(text, nullptr)
{
    // Has to be set before SetStyle, which ends in UpdateSize and there includes the overlay in
    // the button's width.
    overlayFrame = overlay;
    SetStyle(0, 454, 455, 456, 1);
}

ResizableSpriteButton::ResizableSpriteButton(int overlay, int id) : BarButton(id, nullptr)
{
    overlayFrame = overlay;
    SetStyle(0, 454, 455, 456, 1);
}

void ResizableSpriteButton::UpdateSize()
{
    if (!sprite || middleFrame == -1)
    {
        width = height = PlaceholderSide();
        return;
    }
    SetScale(sprite, scale);
    if (font && textScale > 0.0f)
        SetScale(font, textScale);
    int L = 0, R = 0, Mw = 0, Mh = 0;
    MeasureBar(0, &L, &R, &Mw, &Mh);
    int h = Mh;
    // Cleared first, so that a button whose overlay was taken away does not keep room for the old
    // one.
    overlayWidth = overlayHeight = 0;
    if (overlayFrame >= 0)
    {
        // The overlay's scale multiplies the button's: overlayScale 0.5 on a button of scale 2
        // measures the frame at 1. Draw uses the same product.
        SetScale(sprite, overlayScale * scale);
        sprite->GetFrameSize(overlayFrame, &overlayWidth, &overlayHeight);
        SetScale(sprite, scale);
    }
    int content = 0;
    if (iconFrame != -1)
        content = Mw;
    else if (const char16_t* text = GetShownText(); text && font)
    {
        int tw = 0, th = 0;
        font->MeasureString(text, &tw, &th, true);
        content = tw;
        if (!fixedHeight)
            h = th + 2 * padY;
        textOffsetX = L;
        // The text is drawn vertically centred on this offset, so for top alignment it is half the
        // text height rather than 0, and for bottom the same distance up from the lower edge.
        textOffsetY = (textAlign & MENU_ALIGN_TOP) ? th / 2 : (textAlign & MENU_ALIGN_BOTTOM) ? h - th / 2 : h / 2;
    }
    // Side by side the two widths add up; otherwise they overlap and the wider one counts. Caps of
    // 12 each, a text of 80 and an overlay of 30 give 134 or 104.
    int w = sideBySide ? L + R + content + overlayWidth : L + R + std::max(content, overlayWidth);
    w = std::max(w + 2 * padX, minWidth);
    // Unlike in ResizableButton the offset is the left edge of the text, since Draw passes no
    // horizontal flag. For w = 134, content 80 and caps of 12 it is 30 / 2 + 12 = 27.
    if (textAlign & MENU_ALIGN_HCENTER)
        textOffsetX = (w - content - R - L) / 2 + L;
    else if (textAlign & MENU_ALIGN_RIGHT)
        textOffsetX = w - content - R;
    width = w;
    height = h;
    languageStamp = MenuLanguage();
    SetScale(sprite, 1.0f);
    if (font && textScale > 0.0f)
        SetScale(font, 1.0f);
}

void ResizableSpriteButton::Draw()
{
    CheckBarLanguage();
    if (!sprite || middleFrame == -1)
        return;
    const int o = pressed && pressedFrameOffset >= 0 ? pressedFrameOffset : 0;
    SetScale(sprite, scale);
    if (font && textScale > 0.0f)
        SetScale(font, textScale);
    sprite->PushAttributes();
    int L = 0, R = 0, Mw = 0, Mh = 0;
    MeasureBar(o, &L, &R, &Mw, &Mh);
    DrawBar(o);
    sprite->PopAttributes();
    int cw = 0, ch = 0;
    if (font && caption[0])
        font->MeasureString(caption, &cw, &ch, true);
    // The width that is centred on the button: overlay and caption together when side by side,
    // otherwise the overlay alone.
    const int block = sideBySide ? overlayWidth + cw : overlayWidth;
    if (overlayFrame != -1)
    {
        SetScale(sprite, overlayScale * scale);
        sprite->SetColor(overlayColor);
        // With a centred origin the overlay is placed by its middle, otherwise by its top left
        // corner. In the second case a width of 134 and a block of 30 + 80 put the left edge 12
        // pixels into the button.
        float ox = centredOrigin ? x + scrollX + width / 2 : x + scrollX + (width - block) / 2;
        float oy = centredOrigin ? y + scrollY + Mh / 2 : y + scrollY + Mh / 2 - overlayHeight / 2;
        ox += overlayOffsetX;
        // The overlay moves down by three scaled pixels while pressed, so it appears to sink with
        // the bar.
        oy += overlayOffsetY + (pressed ? 3.0f * SpriteScale : 0.0f);
        sprite->DrawFrame(ox, oy, overlayFrame, 0.0f, 0, true, true, true);
        // Colour and scale go back to what the icon below expects: white, at the button's own
        // scale.
        sprite->SetColor(kWhite);
        SetScale(sprite, scale);
    }
    if (font)
    {
        font->PushAttributes();
        int shift = 0;
        if (sideBySide)
        {
            // The caption starts after the overlay plus a gap of four scaled pixels. With
            // SpriteScale 1, an overlay of 30 and a block of 110 on a width of 134, it lies at 12
            // + 34 = 46. The offset from UpdateSize is overwritten here, so side by side the
            // alignment bits do not move the text horizontally.
            shift = static_cast<int>(4.0f * SpriteScale) + overlayWidth;
            textOffsetX = (width - block) / 2;
        }
        if (iconFrame != -1)
            sprite->DrawFrame(x + scrollX + (Mw - cw + L) / 2 + shift, y + scrollY + (Mh - ch) / 2, iconFrame + o, 0.0f,
                              0, true, true, true);
        else if (const char16_t* text = GetShownText())
            font->DrawString(text, static_cast<float>(static_cast<int>(x + scrollX + textOffsetX + extraTextOffsetX + shift)),
                             static_cast<float>(static_cast<int>(y + scrollY + textOffsetY + extraTextOffsetY)),
                             TEXT_CENTER_Y);
        font->PopAttributes();
        font->SetColor(kWhite);
        if (textScale > 0.0f)
            SetScale(font, 1.0f);
    }
    SetScale(sprite, 1.0f);
}

// --- ResizableLabel ----------------------------------------------------------------------------------------

ResizableLabel::ResizableLabel(const char16_t* text) : SpriteLabel(text) {}

ResizableLabel::ResizableLabel(int id) : SpriteLabel(id, nullptr) {}

void ResizableLabel::SetStyle(int spriteId, int left, int middle, int right, int fontIndex)
{
    sprite = MenuSprite(spriteId);
    leftFrame = left;
    middleFrame = middle;
    rightFrame = right;
    font = fontIndex;
    fontPtr = MenuFont(fontIndex);
    // Leaves the background modes; with either flag still set UpdateSize would return at once and
    // Draw would ignore the three frames.
    stretched = scaled = 0;
    UpdateSize();
}

void ResizableLabel::SetBackground(int spriteId, int f, int bx, int by, int w, int h, int mode)
{
    sprite = MenuSprite(spriteId);
    singleFrame = f;
    // A mode other than 0 and 1 clears both flags, and the label is then measured and drawn as a
    // three-frame bar.
    stretched = mode == 0;
    scaled = mode == 1;
    baseX = bx;
    baseY = by;
    width = w;
    height = h;
    font = 1;
    fontPtr = MenuFont(1);
    MenuItem::SetPosition(0, 0);
}

void ResizableLabel::UpdateSize()
{
    if (stretched || scaled)
        return; // the rectangle was given with the background
    // All three frames are required here, while the buttons accept a missing cap and count it as
    // 0.
    if (!sprite || leftFrame == -1 || middleFrame == -1 || rightFrame == -1)
    {
        width = height = PlaceholderSide();
        return;
    }
    const int L = MenuFrameWidth(sprite, leftFrame), R = MenuFrameWidth(sprite, rightFrame);
    int Mw = 0, Mh = 0;
    sprite->GetFrameSize(middleFrame, &Mw, &Mh);
    height = Mh;
    int tw = 0;
    // A positive text id wins over the text pointer, and Draw makes the same choice.
    const char16_t* text = textId > 0 ? MenuTextOfId(textId) : textPtr;
    if (text && fontPtr)
    {
        int th = 0;
        fontPtr->MeasureString(text, &tw, &th, true);
        textOffsetX = L;
        textOffsetY = (alignFlags & MENU_ALIGN_TOP) ? th / 2 : (alignFlags & MENU_ALIGN_BOTTOM) ? height - th / 2 : height / 2;
    }
    // Without text or font tw is still 0, and the label shrinks to its two caps.
    width = tw + R + L;
    measuredLanguage = MenuLanguage();
}

void ResizableLabel::Draw()
{
    const char16_t* text = textId > 0 ? MenuTextOfId(textId) : textPtr;
    if (stretched || scaled)
    {
        if (sprite && singleFrame != -1)
        {
            if (stretched)
                sprite->DrawFrameStretched(singleFrame, x, y, width, height);
            else
            {
                const int fw = MenuFrameWidth(sprite, singleFrame);
                // A frame without width cannot be scaled to the label: it is left out rather than divided by.
                if (fw > 0)
                {
                    // One factor serves both directions: a label 300 wide with a frame of 120
                    // draws it at 2.5, so the drawn height follows the frame and not the label's
                    // height.
                    SetScale(sprite, static_cast<float>(width) / static_cast<float>(fw));
                    sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), singleFrame, 0.0f, 0, true, true, true);
                    SetScale(sprite, 1.0f);
                }
            }
        }
        // In both background modes the text is centred in the given rectangle; the alignment bits
        // are not consulted.
        if (text && fontPtr)
            fontPtr->DrawTextRange(text, static_cast<float>(x + width / 2), static_cast<float>(y + height / 2), 0,
                                   WStrLen(text), TEXT_CENTER_X | TEXT_CENTER_Y);
        return;
    }
    // Only the bar form measures again, because its width depends on the text; the background
    // forms have already returned with their given rectangle.
    if (measuredLanguage != MenuLanguage())
        UpdateSize();
    if (!sprite || leftFrame == -1 || middleFrame == -1 || rightFrame == -1)
        return;
    const int L = MenuFrameWidth(sprite, leftFrame), R = MenuFrameWidth(sprite, rightFrame);
    const int Mw = MenuFrameWidth(sprite, middleFrame);
    sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), leftFrame, 0.0f, 0, true, true, true);
    // The right cap is placed from the right edge, so it ends exactly at x + width.
    sprite->DrawFrame(static_cast<float>(x + width - R), static_cast<float>(y), rightFrame, 0.0f, 0, true, true, true);
    if (Mw > 0)
    {
        // Only the horizontal scale changes, so the middle fills the gap at its own height: a
        // width of 200 with caps of 10 and a middle frame of 45 gives 180 / 45 = 4.
        sprite->scaleX = static_cast<float>(width - R - L) / static_cast<float>(Mw);
        sprite->DrawFrame(static_cast<float>(x + L), static_cast<float>(y), middleFrame, 0.0f, 0, true, true, true);
        sprite->scaleX = 1.0f;
    }
    sprite->SetColor(kWhite);
    if (text && fontPtr)
        fontPtr->DrawString(text, static_cast<float>(x + textOffsetX), static_cast<float>(y + textOffsetY), TEXT_CENTER_Y);
}
