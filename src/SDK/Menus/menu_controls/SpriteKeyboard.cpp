/*
 * Runs the on-screen keyboard's panel, its text buffer and the hand-over of the result to a
 * listener. TypeChar and the polled keys edit the text, and Hide only marks the close: the next
 * Update reports it, with the text or, after a cancel, with the backup. Position is part of the
 * state, since pointer presses count only once y equals targetY. The title and close button are
 * owned and driven by the keyboard itself, which draws them and passes pointer events to the
 * button.
 */
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Clock.h"

#include <cmath>

namespace
{
constexpr int kKeyboardTextBoxFrame = 25;
constexpr int kKeyboardAltPanelFrame = 24;
constexpr int kKeyboardLastKeySizeFrame = 21;
constexpr int kKeyboardCloseIcon = 128;

// Caches the accepted characters for all keyboards, so the string table is read once and not for
// each character.
struct KeyboardAcceptedSet
{
    bool loaded = false;
    int count = 0;
    char16_t chars[SpriteKeyboard::kMaxAccepted + 1] = {};
};
KeyboardAcceptedSet g_keyboardAccepted;

void KeyboardLoadAccepted()
{
    KeyboardAcceptedSet& set = g_keyboardAccepted;
    // Set even when the fallback below is used, so a table filled later is not noticed until
    // ResetAcceptedCharacters clears the cache.
    set.loaded = true;
    const char16_t* entry = StrMgr::GetTextCount() > 0 ? StrMgr::GetTextByIndex(0) : nullptr;
    set.count = WStrCopyN(set.chars, entry && entry[0] ? entry : u"DUMMY", SpriteKeyboard::kMaxAccepted + 1);
}

CSprite* KeyboardSprite(int id) { return MenuSprite(id); }
} // namespace

// Needed after the string table changes; the next IsAccepted call that is not for a space then
// loads the set again.
void SpriteKeyboard::ResetAcceptedCharacters() { g_keyboardAccepted = KeyboardAcceptedSet(); }

bool SpriteKeyboard::IsAccepted(char16_t c)
{
    // The space passes without a look at the table, whether or not the table lists it.
    if (c == u' ')
        return true;
    if (!g_keyboardAccepted.loaded)
        KeyboardLoadAccepted();
    for (int i = 0; i < g_keyboardAccepted.count; ++i)
        if (g_keyboardAccepted.chars[i] == c)
            return true;
    return false;
}

SpriteKeyboard::SpriteKeyboard() : MenuItem("SpriteKeyboard")
{
    anchorMode = MENU_ANCHOR_FIXED;
    if (CSprite* sprite = KeyboardSprite(spriteId))
    {
        int w = 0, h = 0;
        sprite->GetFrameSize(1, &w, &h);
        panelHeight = static_cast<int>(0.9f * static_cast<float>(h));
    }
    // Title and button are deleted in the destructor, so nothing else may take ownership of them.
    title = new SpriteLabel(1, u"PLEASE FILL", nullptr, 0);
    title->anchorMode = MENU_ANCHOR_FIXED;
    title->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    title->baseX = ScreenCenterX;
    title->baseY = static_cast<int>(45.0f * UIScaleY / 2.0f + 122.0f * UIScaleY);
    title->SetPosition(0, 0);
    closeButton = new ResizableButton(u"");
    closeButton->SetStyle(14, 3, 4, 5, 1);
    closeButton->iconFrame = kKeyboardCloseIcon;
    closeButton->anchorMode = MENU_ANCHOR_FIXED;
    closeButton->userData = this;
    closeButton->onClick = OnCloseButton;
    closeButton->clickSound = 0;
    // Layout moves the close button, so it has to run after the button exists.
    Layout();
}

SpriteKeyboard::~SpriteKeyboard()
{
    delete closeButton;
    delete title;
}

int SpriteKeyboard::Length() const { return WStrLen(text); }

void SpriteKeyboard::Layout()
{
    CSprite* sprite = KeyboardSprite(spriteId);
    if (!sprite)
        return;
    int w = 0, h = 0;
    sprite->GetFrameSize(panelFrame + 1, &w, &h);
    // A panel wider than the screen is cut to the screen width, which makes baseX 0 instead of
    // negative.
    width = w < ScreenWidth ? w : ScreenWidth;
    baseX = (ScreenWidth - width) / 2;
    height = h;
    baseY = ScreenHeight - static_cast<int>(200.0f * UIScaleX);
    // The target lies panelHeight above baseY, so after a Layout the first Update moves the panel
    // there.
    targetY = ScreenHeight - panelHeight - static_cast<int>(200.0f * UIScaleX);
    SetPosition(0, 0);
    closeButton->baseY = targetY;
    closeButton->SetPosition(0, 0);
}

void SpriteKeyboard::SetTitle(const char16_t* t)
{
    title->SetText(t ? t : u" ");
    title->SetPosition(0, 0);
}

void SpriteKeyboard::Open(int offset)
{
    cleared = false;
    title->baseX = ScreenWidth / 2; // the screen may have changed size since the keyboard was made
    title->SetPosition(0, 0);
    pressedOnTextBox = pressedOnButton = false;
    cancelled = false;
    visible = 1;
    enabled = 1;
    const float sy = UIScaleY;
    const int H = ScreenHeight, p = panelHeight;
    // Half of the free height goes below the panel. With sy 1, H 768 and p 300, free is 361, and
    // targetY becomes 768 - 180 - 300 = 288, less the offset.
    const int free = static_cast<int>(static_cast<float>(H) - 122.0f * sy - 45.0f * sy - 40.0f * sy - p + 100.0f * sy);
    targetY = H - free / 2 - p - offset;
    // Position and target are set together, so presses are accepted at once instead of after a
    // further Update.
    baseY = y = targetY;
    closeButton->baseY = targetY;
    closeButton->SetPosition(0, 0);
    // Opening ends a running cooldown. A panel hidden without a countdown stays hidden, so this
    // test must come before the countdown is reset.
    if (hideCountdown >= 0)
        hidePanel = false;
    hideCountdown = -1;
    closeRequested = false;
}

void SpriteKeyboard::Hide()
{
    // Twice the screen height puts the panel below the visible area.
    targetY = 2 * ScreenHeight;
    closeButton->baseY = targetY;
    closeButton->SetPosition(0, 0);
    closeRequested = true;
    baseY = y = targetY;
}

void SpriteKeyboard::Dismiss()
{
    dismissed = true;
    Hide();
    // Hide has just requested a close report; taking it back means the listener is not told.
    closeRequested = false;
    visible = 0;
}

void SpriteKeyboard::StartCooldown(int steps)
{
    hidePanel = true;
    // Update shows the panel again when the count drops below zero: 2 steps go 1, 0, -1, which is
    // three updates. A negative value starts no countdown.
    hideCountdown = steps;
}

int SpriteKeyboard::FilterText(char16_t* destination, const char16_t* source)
{
    int n = 0;
    // Characters that are not accepted are skipped, and the result is cut to leave room for the
    // terminator. A null source gives an empty text.
    for (const char16_t* s = source; s && *s && n < kTextCapacity - 1; ++s)
        if (IsAccepted(*s))
            destination[n++] = *s;
    destination[n] = 0;
    return n;
}

void SpriteKeyboard::SetCaret(int n)
{
    caret = n;
    caretOffset = 0;
    if (n == 0)
        return;
    if (CFont* font = MenuFont(caretFont))
    {
        int w = 0, h = 0;
        // The offset is the width of the whole text, so callers must change the text before they
        // set the caret.
        font->MeasureString(text, &w, &h, true);
        caretOffset = w;
    }
}

void SpriteKeyboard::TypeChar(int keyCode, int character)
{
    if (character == 10)
    {
        if (HasNonSpaceChar(text))
        {
            // With Hide the text reaches the listener from the next Update. Otherwise it is
            // delivered right here and the keyboard stays open.
            if (enterHides || !hardwareEnter)
                Hide();
            else if (listener)
                listener->OnTextEntered(text);
        }
        else
        {
            // Enter on a blank text brings the backup back instead of submitting spaces.
            WStrCopyN(text, backup, kTextCapacity);
            SetCaret(Length());
        }
        return;
    }
    int length = Length();
    if (character == 8)
    {
        if (caret > 0 && caret <= length)
        {
            text[caret - 1] = 0;
            SetCaret(caret - 1);
        }
        return;
    }
    if (character <= 0 || character > 0xFFFF || length >= maxLength || length >= kTextCapacity - 1)
        return;
    text[length] = static_cast<char16_t>(character);
    text[length + 1] = 0;
    if (measureFont)
    {
        int w = 0, h = 0;
        // The width is known only with the new character in place, so it is added first and
        // removed again when the text exceeds maxWidth.
        measureFont->MeasureString(text, &w, &h, true);
        if (w > maxWidth)
        {
            text[length] = 0;
            return;
        }
    }
    ++caret;
    if (listener)
        listener->OnKey(keyCode, character);
    // The caret was already advanced; this call brings caretOffset up to date with the longer
    // text.
    SetCaret(caret);
}

void SpriteKeyboard::Update()
{
    if (hidePanel && hideCountdown >= 0)
    {
        --hideCountdown;
        if (hideCountdown < 0)
            hidePanel = false;
    }
    // After a change of target alone, one update is spent on taking the new position. Hide sets
    // both values, so its close report is not delayed.
    if (y != targetY)
    {
        baseY = y = targetY;
        return;
    }
    if (closeRequested)
    {
        closeRequested = false;
        // The listener may show the keyboard again from its callback: the state is settled first.
        IKeyboardListener* told = listener;
        // Kept in a local because the flag is cleared before the callback, which may open the
        // keyboard again.
        const bool wasCancelled = cancelled;
        visible = 0;
        cancelled = false;
        if (told)
        {
            if (!wasCancelled)
                told->OnTextEntered(text);
            else
                told->OnKeyboardClosed(backup);
        }
        // If the callback showed the keyboard again, the text belongs to the new entry and must
        // not be wiped.
        if (!visible)
        {
            text[0] = 0;
            SetCaret(0);
        }
        return;
    }
    if (KeyPressed(K_Bksp))
    {
        const int length = Length();
        if (length > 0)
        {
            text[length - 1] = 0;
            SetCaret(length - 1);
        }
    }
    // Sent through TypeChar so that the hardware key follows the same blank-text and enterHides
    // rules as a typed line feed.
    if (hardwareEnter && KeyPressed(K_Enter))
        TypeChar(enterKeyCode, 10);
}

bool SpriteKeyboard::InTextBox(int px, int py)
{
    CSprite* sprite = KeyboardSprite(spriteId);
    CSprite::Rect r;
    if (!sprite || !sprite->GetFrameModuleRect(panelFrame + 1, 0, &r))
        return false;
    // Module rectangles are relative to the panel, and both edges count as inside. With x 100, r.x
    // 20 and r.w 40, px from 120 to 160 hits.
    return px >= x + r.x && px <= x + r.x + r.w && py >= y + r.y && py <= y + r.y + r.h;
}

int SpriteKeyboard::KeyAt(int px, int py)
{
    CSprite* sprite = KeyboardSprite(spriteId);
    if (!sprite)
        return -1;
    const int keyFrame = panelFrame + 2;
    // Module k of this frame is key k, so surplus modules are ignored and a frame with fewer
    // modules has fewer keys.
    const int count = sprite->GetFrameModuleCount(keyFrame) < kKeyCount ? sprite->GetFrameModuleCount(keyFrame) : kKeyCount;
    for (int k = 0; k < count; ++k)
    {
        CSprite::Rect r;
        if (!sprite->GetFrameModuleRect(keyFrame, k, &r))
            continue;
        // The last key keeps its module's position but takes its size from a separate frame.
        if (k == kKeyCount - 1)
            sprite->GetFrameSize(kKeyboardLastKeySizeFrame, &r.w, &r.h);
        // Both edges are inclusive, so on a border shared by two keys the lower index wins.
        if (px >= x + r.x && px <= x + r.x + r.w && py >= y + r.y && py <= y + r.y + r.h)
            return k;
    }
    return -1;
}

bool SpriteKeyboard::OnPointerDown(int px, int py)
{
    if (y != targetY)
        return false;
    // Keys take precedence where they overlap the text box.
    if (KeyAt(px, py) < 0 && InTextBox(px, py))
        pressedOnTextBox = true;
    if (closeButton->Contains(px, py, 10, 10))
    {
        closeButton->OnPointerDown(px, py);
        pressedOnButton = true;
    }
    pointerDown = true;
    return false;
}

bool SpriteKeyboard::OnPointerMove(int px, int py)
{
    if (pointerDown && KeyAt(px, py) < 0 && pressedOnButton)
        pressedOnTextBox = InTextBox(px, py);
    return false;
}

bool SpriteKeyboard::OnPointerUp(int px, int py)
{
    // A release inside the text box empties the text, wherever the press began.
    if (InTextBox(px, py))
    {
        text[0] = 0;
        SetCaret(0);
        cleared = true;
    }
    pointerDown = false;
    // The button only hears a release it was pressed for.
    if (pressedOnButton)
        closeButton->OnPointerUp(px, py);
    pressedOnTextBox = pressedOnButton = false;
    return false;
}

void SpriteKeyboard::OnCloseButton(void* self)
{
    // The constructor stored the keyboard as the button's user data, which is what makes this cast
    // valid.
    SpriteKeyboard* keyboard = static_cast<SpriteKeyboard*>(self);
    keyboard->cancelled = true;
    if (keyboard->listener)
        keyboard->listener->OnKeyboardClosed(keyboard->backup);
    keyboard->Hide();
}

CSprite::Rect SpriteKeyboard::TextBoxBounds()
{
    // Stays all zero when the sprite is missing or the frame has no modules; VisibleTail then has
    // a limit of 0.
    CSprite::Rect box = {0, 0, 0, 0};
    CSprite* sprite = KeyboardSprite(spriteId);
    const int modules = sprite ? sprite->GetFrameModuleCount(kKeyboardTextBoxFrame) : 0;
    if (modules > 0)
        sprite->GetFrameModulesBounds(kKeyboardTextBoxFrame, 0, modules - 1, &box);
    return box;
}

const char16_t* SpriteKeyboard::VisibleTail(const char16_t* shown)
{
    CFont* font = MenuFont(textFont);
    const int limit = TextBoxBounds().w;
    const char16_t* start = shown;
    int w = 0, h = 0;
    if (font)
        font->MeasureString(start, &w, &h, true);
    // Characters are dropped from the front so that the end, where typing happens, stays visible.
    // With a limit of 100 and 13 characters of 10 each, start moves on by three. The result points
    // into shown and lives no longer than it.
    while (font && *start && w > limit)
    {
        ++start;
        font->MeasureString(start, &w, &h, true);
    }
    return start;
}

void SpriteKeyboard::Draw()
{
    CSprite* sprite = KeyboardSprite(spriteId);
    CFont* font = MenuFont(textFont);
    if (!sprite || !font)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    if (lib)
        lib->SetColorMulAll(alpha);
    title->Draw();
    if (!hidePanel)
    {
        // The alternate panel wins over the pressed look. hidePanel leaves out just this frame;
        // title, text and close button are still drawn.
        const int frame = alternatePanel ? kKeyboardAltPanelFrame : pressedOnTextBox ? 1 : panelFrame + 1;
        sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), frame, 0.0f, 0, true, true, true);
    }
    // The two extra units leave room for the caret bar behind a full text.
    char16_t shown[kTextCapacity + 2];
    const double now = GetTimeSeconds();
    // The bar shows in the second half of each second. It is part of the string, so it is measured
    // and centred with the text.
    WStringFormatV(shown, kTextCapacity + 2, now - std::floor(now) > 0.5 ? "%w|" : "%w", text);
    const CSprite::Rect box = TextBoxBounds();
    const char16_t* start = VisibleTail(shown);
    font->DrawString(start, static_cast<float>(x + box.x + box.w / 2), static_cast<float>(y + box.y + box.h / 2),
                     TEXT_CENTER_X | TEXT_CENTER_Y);
    // The button follows the panel's top right corner. At a UIScaleX of 1 its right edge reaches
    // 17 past the panel, and its middle lies on the panel's top edge.
    closeButton->baseX = x + width - closeButton->width + static_cast<int>(17.0f * UIScaleX);
    closeButton->baseY = y - closeButton->height / 2;
    closeButton->SetPosition(0, 0);
    closeButton->Draw();
    // The multiplier is set on the shared library object, so leaving it would fade whatever is
    // drawn next.
    if (lib)
        lib->SetColorMulAll(1.0f);
}
