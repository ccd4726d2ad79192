/*
 * Gives a menu button its caption, size, look and reaction to presses, and adds a variant whose
 * left and right halves act separately. Constructors and setters end in UpdateSize, which stores
 * the size and text offsets that Draw and the hit test use. A pointer press goes through Press and
 * a release through Click, if the button has not moved in between; Activate runs both at once.
 * Callbacks run only with userData set, and may first go through a confirmation alert. Sprites and
 * fonts are shared, so drawing puts their scale, colour and style back.
 */
#include "SDK/Menus/menu_controls/SpriteButton.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/StringTable.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>

namespace
{
// Opacity of a pressed button that has no pressed frame; at alpha 1 it gives 255 * 0.6 = 153.
constexpr float kPressedAlpha = 0.6f;

// Colour products may leave the byte range, and converting such a float directly would be
// undefined.
uint8_t Scaled(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }
} // namespace

// --- construction ------------------------------------------------------------------------------------------

void SpriteButton::Init()
{
    // Runs first in each constructor, so that the default font is in place when UpdateSize
    // measures.
    focusable = 1;
    interactive = 1;
    font = MenuFont(0);
}

void SpriteButton::AddToParent(MenuContainer* p)
{
    // A button without a parent is valid; it can be put into a container later.
    if (!p)
        return;
    p->AddItem(this);
    parent = p;
}

SpriteButton::SpriteButton(const char16_t* text, MenuContainer* p) : MenuItem("SpriteButton")
{
    Init();
    sprite = MenuSprite(14);
    // The text is copied into the button, so the caller's string need not outlive the call.
    if (text)
        WStrCopyN(caption, text, kCaptionCapacity);
    // Inside the constructor this is always the SpriteButton version, even when a derived class is
    // being built; derived classes with their own sizing have to measure again.
    UpdateSize();
    AddToParent(p);
}

SpriteButton::SpriteButton(int spriteId, int f, int fontIndex, const char16_t* text, MenuContainer* p, int fixedW)
    : MenuItem("SpriteButton")
{
    Init();
    // A negative sprite id makes a button of text only, and a negative font index falls back to
    // font 0.
    sprite = spriteId >= 0 ? MenuSprite(spriteId) : nullptr;
    frame = f;
    font = MenuFont(fontIndex < 0 ? 0 : fontIndex);
    if (text)
        WStrCopyN(caption, text, kCaptionCapacity);
    fixedWidth = fixedW;
    UpdateSize();
    AddToParent(p);
}

SpriteButton::SpriteButton(int id, MenuContainer* p) : MenuItem("SpriteButton")
{
    Init();
    sprite = MenuSprite(14);
    // Only the id is kept and the string is looked up on each use, which is how the caption
    // follows a language change.
    textId = id;
    UpdateSize();
    AddToParent(p);
}

SpriteButton::SpriteButton(int spriteId, int f, int fontIndex, int id, MenuContainer* p, int fixedW)
    : MenuItem("SpriteButton")
{
    Init();
    sprite = spriteId >= 0 ? MenuSprite(spriteId) : nullptr;
    frame = f;
    font = MenuFont(fontIndex < 0 ? 0 : fontIndex);
    textId = id;
    fixedWidth = fixedW;
    UpdateSize();
    AddToParent(p);
}

// --- setters -----------------------------------------------------------------------------------------------

void SpriteButton::SetText(const char16_t* text)
{
    // GetShownText prefers a positive id, so an old one would hide the new caption. The caption is
    // emptied before the copy: null text clears it, and text must not point into this button's own
    // caption.
    textId = 0;
    caption[0] = 0;
    if (text)
        WStrCopyN(caption, text, kCaptionCapacity);
    UpdateSize();
}

void SpriteButton::SetTextId(int id)
{
    // The stored caption is kept but hidden while the id is positive; setting an id of 0 or less
    // shows it again.
    textId = id;
    UpdateSize();
}

void SpriteButton::SetWrappedText(const char16_t* text, int wrapWidth, int mode)
{
    // Clears the text id and stores the plain text, which stays as the caption if there is no font
    // to wrap with. Wrapping then reads the caller's original string and writes over that copy.
    SetText(text);
    if (font && text)
    {
        if (mode == 1)
            font->WrapTextByCharacters(text, static_cast<float>(wrapWidth), caption, kCaptionCapacity);
        else
            font->WrapText(text, static_cast<float>(wrapWidth), caption, kCaptionCapacity, false);
    }
    // SetText measured the unwrapped text, so the size is taken again from the wrapped caption.
    UpdateSize();
}

void SpriteButton::SetFont(int fontIndex)
{
    font = MenuFont(fontIndex);
    UpdateSize();
}

void SpriteButton::SetFrame(int f)
{
    frame = f;
    UpdateSize();
}

void SpriteButton::SetSprite(int spriteId, int f)
{
    sprite = spriteId >= 0 ? MenuSprite(spriteId) : nullptr;
    frame = f;
    UpdateSize();
}

void SpriteButton::SetSecondText(int id, int f)
{
    // The second text is drawn in addition to the caption. Its position is worked out only for a
    // button with a sprite frame and a font.
    secondTextId = id;
    frame = f;
    UpdateSize();
}

const char16_t* SpriteButton::LookUp(int id) const
{
    // A button with its own string table gets a visible dummy for an id outside it, instead of
    // reading past the end. Other buttons use the common menu texts.
    if (stringTable)
        return id >= 0 && id < stringTable->GetTextCount() ? stringTable->GetText(id) : u"DUMMY";
    return MenuTextOfId(id);
}

const char16_t* SpriteButton::GetShownText()
{
    // Null means that there is nothing to show, and callers test for it before measuring or
    // drawing.
    if (textId > 0)
        return LookUp(textId);
    return caption[0] ? caption : nullptr;
}

bool SpriteButton::IsFocused() const
{
    // A linked button shares the focus look, so a pair lights up together when either this button
    // or the one it links to is focused.
    return FocusedMenuItem && (FocusedMenuItem == this || (linkedButton && FocusedMenuItem == linkedButton));
}

// --- size --------------------------------------------------------------------------------------------------

void SpriteButton::UpdateSize()
{
    const float ts = TextScaleInUse();
    const int line = font ? static_cast<int>(font->GetLineHeight()) : 0;
    if (sprite && frame != -1)
    {
        int fw = 0, fh = 0;
        // The frame is measured at spriteScale and multiplied by scale afterwards, which matches
        // the product that Draw sets. A frame of 100 with spriteScale 0.5 and scale 1.5 gives 50,
        // then 75.
        sprite->scaleX = sprite->scaleY = spriteScale;
        sprite->GetFrameSize(frame, &fw, &fh);
        sprite->scaleX = sprite->scaleY = 1.0f;
        const int sw = static_cast<int>(fw * scale), sh = static_cast<int>(fh * scale);
        width = sw;
        height = sh;
        if (fixedWidth != 0)
        {
            // A fixed width replaces the sprite's as the button's area, and the sprite is centred
            // in it through scrollX. Fixed 200 at scale 1.5 is 300, so a sprite 75 wide shifts by
            // 225 / 2 = 112. With a centred origin the shift is half the area, 150.
            width = static_cast<int>(fixedWidth * scale);
            scrollX = centredOrigin ? width * 0.5f : static_cast<float>((width - sw) / 2);
        }
        else if (centredOrigin)
            scrollX = sw * 0.5f;
        if (fixedHeight != 0)
        {
            height = static_cast<int>(fixedHeight * scale);
            scrollY = centredOrigin ? height * 0.5f : static_cast<float>((height - sh) / 2);
        }
        else if (centredOrigin)
            scrollY = sh * 0.5f;
        if (secondTextId > 0 && font)
        {
            int tw = 0, th = 0;
            font->MeasureString(LookUp(secondTextId), &tw, &th, true);
            const int s = static_cast<int>(tw * scale), l = static_cast<int>(line * scale);
            // The text is later drawn centred on this point, so it is a midpoint: the middle of
            // the width and, below, the middle of the upper half. A height of 80 with lines of 20
            // gives (40 - 20) / 2 + 10 = 20.
            secondTextX = (width - s) / 2 + s / 2;
            secondTextY = (height / 2 - l) / 2 + l / 2;
        }
    }
    else
    {
        int tw = 0, th = 0;
        const char16_t* text = GetShownText();
        if (text && font)
            font->MeasureString(text, &tw, &th, true);
        // Without a frame the text decides the size, with 20 units of padding and at least 90 by
        // 50, all in UI scale. At UIScaleX 1 a text of 100 gives 120, while one of 40 gives 60 and
        // is raised to 90.
        width = static_cast<int>(20.0f * UIScaleX + static_cast<int>(tw * ts));
        if (90.0f * UIScaleX > width)
            width = static_cast<int>(90.0f * UIScaleX);
        height = static_cast<int>(line * ts);
        if (50.0f * UIScaleY > height)
            height = static_cast<int>(50.0f * UIScaleY);
        // Fixed sizes come last and therefore may go below the minimum.
        if (fixedWidth != 0)
            width = static_cast<int>(fixedWidth * scale);
        if (fixedHeight != 0)
            height = static_cast<int>(fixedHeight * scale);
    }
    if (const char16_t* text = GetShownText(); text && font)
    {
        int tw = 0, th = 0;
        font->MeasureString(text, &tw, &th, true);
        const int scaledH = static_cast<int>(th * ts);
        // These are anchors for the flags chosen in Draw: the left edge, right edge or middle of
        // the button. For bottom alignment the vertical offset is the top of a line that ends at
        // the lower edge.
        textOffsetX = (textAlign & MENU_ALIGN_LEFT) ? 0 : (textAlign & MENU_ALIGN_RIGHT) ? width : width / 2;
        textOffsetY = (textAlign & MENU_ALIGN_TOP) ? scaledH / 2 : (textAlign & MENU_ALIGN_BOTTOM) ? height - line : height / 2;
    }
    languageStamp = MenuLanguage();
}

void SpriteButton::CheckLanguage()
{
    if (MenuLanguage() == languageStamp)
        return;
    // Stamped even when there is no text, so an empty button does not fail the comparison again on
    // the next call.
    languageStamp = MenuLanguage();
    if (GetShownText())
        UpdateSize();
}

void SpriteButton::SetPosition(int ox, int oy)
{
    // Measuring comes first, so the base method finds the size for the current language.
    CheckLanguage();
    MenuItem::SetPosition(ox, oy);
}

// --- drawing -----------------------------------------------------------------------------------------------

void SpriteButton::Draw()
{
    CheckLanguage();
    const float a = alpha;
    // The packed colour holds red in its lowest byte, then green and blue. The top byte is not
    // used; opacity comes from alpha alone.
    const uint8_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    // A held button looks pressed even when no pointer is on it.
    const bool down = pressed || held;
    const bool focused = IsFocused();
    if (sprite && frame != -1)
    {
        sprite->scaleX = sprite->scaleY = scale * spriteScale;
        uint8_t c[4] = {Scaled(r * a), Scaled(g * a), Scaled(b * a), Scaled(255.0f * a)};
        int shown = frame;
        // Without a pressed frame the button turns translucent, and this look wins over focus.
        // With one, the focus colour still applies and the frame number moves by the offset.
        if (down && pressedFrameOffset < 0)
            c[3] = Scaled(255.0f * kPressedAlpha * a);
        else
        {
            if (focused)
            {
                c[0] = Scaled(255.0f * a);
                c[1] = Scaled(FocusPulse[0] * a);
                c[2] = Scaled(FocusPulse[1] * a);
                c[3] = Scaled(255.0f * a);
            }
            if (down)
                shown = frame + pressedFrameOffset;
        }
        sprite->SetColor(c);
        sprite->DrawFrame(x + scrollX, y + scrollY, shown, 0.0f, 0, true, true, true);
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        // The sprite is shared, so colour and scale go back to neutral for whoever draws with it
        // next.
        sprite->SetColor(kWhite);
        sprite->scaleX = sprite->scaleY = 1.0f;
    }
    if (font)
    {
        const float ts = TextScaleInUse();
        const float baseSpacing = font->m_letterSpacing;
        // At a text scale of 1 the formula would give 0, so that case is left alone. Spacing 4 at
        // scale 0.5 becomes 4 - 2 = 2. The old value is kept in baseSpacing and restored after
        // drawing.
        if (ts != 1.0f)
            font->m_letterSpacing = baseSpacing - baseSpacing * ts;
        font->scaleX = font->scaleY = ts;
        uint8_t c[4];
        CaptionColour(c);
        // Caption and sprite change colour together: on a pressed button without a pressed frame,
        // focus is not shown on either.
        if (focused && !(down && pressedFrameOffset < 0))
        {
            c[0] = Scaled(255.0f * a);
            c[1] = Scaled(FocusPulse[0] * a);
            c[2] = Scaled(FocusPulse[1] * a);
            c[3] = Scaled(255.0f * a);
        }
        font->SetColor(c);
        font->m_style = textStyle;
        int textFlags = (textAlign & MENU_ALIGN_LEFT) ? 0 : (textAlign & MENU_ALIGN_RIGHT) ? TEXT_RIGHT : TEXT_CENTER_X;
        // Top-aligned text is centred too, because UpdateSize stored half its height as the
        // offset. Bottom-aligned text gets no flag, since its offset is already the top of the
        // line.
        if (!(textAlign & MENU_ALIGN_BOTTOM))
            textFlags |= TEXT_CENTER_Y;
        if (secondTextId > 0)
            font->DrawStyledString(LookUp(secondTextId), static_cast<float>(x + secondTextX),
                                   static_cast<float>(y + secondTextY), textFlags);
        if (const char16_t* text = GetShownText())
            font->DrawString(text, static_cast<float>(static_cast<int>(x + textOffsetX + extraTextOffsetX * scale)),
                             static_cast<float>(static_cast<int>(y + textOffsetY + extraTextOffsetY * scale)), textFlags);
        font->m_letterSpacing = baseSpacing;
        font->scaleX = font->scaleY = 1.0f;
        font->m_style = 0;
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        font->SetColor(kWhite);
    }
    // A button with no sprite frame, caption or text id is an invisible touch area. It gets a
    // pulsing outline while focused, as otherwise the focus could not be seen.
    const bool showsNothing = (!sprite || frame <= -1) && !caption[0] && textId <= 0;
    if (focused && showsNothing)
    {
        const uint8_t q = Scaled(FocusPulse[0] * a);
        const uint8_t outline[4] = {q, 0, 0, q};
        if (CLib2D* lib = CLib2D::GetInstance())
        {
            lib->Flush(4);
            lib->DrawRectOutline(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                 static_cast<float>(height), outline);
        }
    }
}

void SpriteButton::CaptionColour(uint8_t out[4]) const
{
    if (!customTextColor)
    {
        out[0] = out[1] = out[2] = out[3] = Scaled(255.0f * alpha);
        return;
    }
    // The custom colour's own opacity and the button's alpha are combined and multiplied into each
    // channel. Opacity 255 at alpha 0.5 gives k = 0.5, so a red of 200 becomes 100 and the
    // resulting opacity 127.
    const float k = textColor[3] * alpha / 255.0f;
    out[0] = Scaled(textColor[0] * k);
    out[1] = Scaled(textColor[1] * k);
    out[2] = Scaled(textColor[2] * k);
    out[3] = Scaled(255.0f * k);
}

// --- behaviour ---------------------------------------------------------------------------------------------

void SpriteButton::SetPressed(bool on)
{
    pressed = on;
    // Writes the partner's field directly instead of calling its SetPressed, which would recurse
    // without end if two buttons were linked to each other.
    if (linkedButton)
        linkedButton->pressed = on;
}

bool SpriteButton::RunConfirmed(MenuCallback callback)
{
    MenuManager* manager = MenuManager::GetInstance();
    // Caption ids that are not positive fall back to the standard OK and cancel texts.
    const int ok = okTextId > 0 ? okTextId : MENU_TEXT_OK;
    const int cancel = cancelTextId > 0 ? cancelTextId : MENU_TEXT_CANCEL;
    // With a confirmation text the callback is handed to the alert and not run here; true tells
    // the caller that an alert was opened. An id takes precedence over a text pointer.
    if (confirmTextId > 0)
    {
        manager->ShowAlertByIdWithCaptions(confirmTextId, userData, callback, nullptr, ok, cancel);
        return true;
    }
    if (confirmText)
    {
        manager->ShowAlertTextWithCaptions(confirmText, userData, callback, nullptr, ok, cancel);
        return true;
    }
    // Runs at once when no confirmation is set. The callback must not be null, and no member is
    // touched after it.
    callback(userData);
    return false;
}

void SpriteButton::Press()
{
    // Without userData neither callback runs and only the pressed look changes. With it both may
    // run, the plain one first; only the plain one can ask for confirmation.
    if (userData)
    {
        if (onPress)
            RunConfirmed(onPress);
        if (onPressSender)
            onPressSender(userData, this);
    }
    SetPressed(true);
}

void SpriteButton::Click()
{
    // The callbacks may delete or re-fill this button's frame: keep what is needed afterwards.
    if (onClick && userData)
    {
        if (clickSound)
            PlayMenuClickSound();
        // The flag belongs to the alert that was just opened, so it is set only when RunConfirmed
        // reports one.
        if (RunConfirmed(onClick))
            MenuManager::GetInstance()->GetAlert()->tapOutsideCloses = confirmAlertFlag;
    }
    if (onClickSender && userData)
    {
        if (clickSound)
            PlayMenuClickSound();
        onClickSender(userData, this);
    }
    // Independent of the callbacks above: it needs no userData, and its sound does not depend on
    // clickSound.
    if (targetFrame)
    {
        MenuManager* manager = MenuManager::GetInstance();
        GetSoundServices().PlayMenuSound(MENU_SOUND_CLICK);
        manager->ShowFrame(targetFrame, true);
    }
    SetPressed(false);
}

bool SpriteButton::OnPointerDown(int, int)
{
    Press();
    // The button's own position is stored, not the pointer's, so that the release can tell whether
    // the button has moved, for instance with a scrolled list.
    pressX = x;
    pressY = y;
    return true;
}

bool SpriteButton::OnPointerUp(int px, int py)
{
    // A click needs the button at the same place as on the press and the pointer within 10 units
    // of it. Any other release counts as cancelled, yet is still reported as handled.
    if (x == pressX && y == pressY && Contains(px, py, 10, 10))
    {
        Click();
        return true;
    }
    if (onCancel && userData)
        onCancel(userData);
    SetPressed(false);
    return true;
}

void SpriteButton::OnPointerCancel()
{
    // The pressed look is cleared before the callback, so the callback already sees the button
    // released.
    SetPressed(false);
    if (onCancel && userData)
        onCancel(userData);
}

bool SpriteButton::Contains(int px, int py, int marginX, int marginY)
{
    // The two margins are added and cut to a whole number before scaling: 10 + 2.5 gives 12, which
    // is 24 pixels at UIScaleX 2. A button at x 100 with a width of 50 then accepts 76 to 174,
    // both ends included.
    const float mx = static_cast<int>(marginX + hitMarginX) * UIScaleX;
    const float my = static_cast<int>(marginY + hitMarginY) * UIScaleX;
    return x - mx <= px && px <= x + width + mx && y - my <= py && py <= y + height + my;
}

void SpriteButton::Activate()
{
    // Runs the whole press and release in one go without a pointer, so no position is checked.
    Press();
    Click();
}

// --- LRButton ----------------------------------------------------------------------------------------------

void LRButton::InitHalves(int left, int right)
{
    leftFrame = left;
    rightFrame = right;
    pressed = 0;
    leftSide = 0;
    onLeft = onRight = nullptr;
    // Drops the sheet that the base constructor chose. Until a sprite is set, Draw shows only the
    // text.
    sprite = nullptr;
}

LRButton::LRButton(const char16_t* text, MenuContainer* p, int, int left, int right) : SpriteButton(text, p)
{
    InitHalves(left, right);
}

LRButton::LRButton(int id, MenuContainer* p, int, int left, int right) : SpriteButton(id, p)
{
    InitHalves(left, right);
}

bool LRButton::OnPointerDown(int px, int)
{
    // Sets the field directly instead of calling Press, so the press callbacks do not run for this
    // button.
    pressed = 1;
    pressX = x;
    pressY = y;
    // The half is fixed at the press. For x = 100 and a width of 80, pointer 139 is left and 140
    // is right.
    leftSide = px < x + width / 2;
    return true;
}

bool LRButton::OnPointerUp(int px, int py)
{
    if (x == pressX && y == pressY && Contains(px, py, static_cast<int>(16.0f * UIScaleX), 10) && userData)
    {
        // Uses the half chosen at the press, so sliding over to the other half before letting go
        // does not change which callback runs.
        if (leftSide)
        {
            if (onLeft)
                onLeft(userData);
        }
        else if (onRight)
            onRight(userData);
    }
    pressed = 0;
    return true;
}

void LRButton::Draw()
{
    // The frame shows the idle button or, while pressed, the half that was chosen. No scale or
    // colour is set here, so the drawing relies on earlier users having put the sprite back to
    // neutral.
    if (sprite && frame != -1)
        sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), pressed ? (leftSide ? leftFrame : rightFrame) : frame,
                          0.0f, 0, true, true, true);
    // Caption-built buttons (text id 0) show their caption; any positive id its text.
    if (font)
        if (const char16_t* text = GetShownText())
            font->DrawTextRange(text, static_cast<float>(x + textOffsetX), static_cast<float>(y + textOffsetY), 0,
                                WStrLen(text), 0);
}
