/*
 * Runs a text field that is edited in place and a second field whose text comes back from the
 * shared on-screen keyboard. Typed characters and polled keys meet in OnChar, which changes the
 * text; Enter goes on to OnTextEntered, where the optional name filter runs before the commit
 * callback. The boxes share ActiveEditBox: BeginEdit moves it from one box to the next, and key
 * polling and the drawn caret depend on it. Code that changes the text must also refresh the mask
 * in password mode and call UpdateTextSize, because drawing and the fit test use the stored
 * measurements.
 */
#include "SDK/Menus/menu_controls/SpriteEditBox.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

#include <cmath>

SpriteEditBox* ActiveEditBox = nullptr;

namespace
{
// Characters that collapse when repeated in a name.
constexpr char16_t kEditRepeatSet[] = u"^*.,'";
// Characters that do not count toward the three a name needs.
constexpr char16_t kEditPunctuation[] = u"~`!@#$%^&*()_-+=\\|]}[{'\";:/?.><,";
// The size includes the terminator, hence 33 for 32 characters. The space is not in the set, so it
// counts toward the three.
static_assert(sizeof(kEditPunctuation) / sizeof(char16_t) == 33, "32 punctuation characters");
constexpr int kEditBoxFrame = 109;
float g_editCaretBlink = 0.0f; // seconds

// A null font or an empty text measures 0, so fit tests treat unmeasurable text as having no
// width.
int EditMeasure(CFont* font, const char16_t* s)
{
    int w = 0, h = 0;
    if (font && s && s[0])
        font->MeasureString(s, &w, &h, true);
    return w;
}
} // namespace

bool HasNonSpaceChar(const char16_t* text)
{
    for (const char16_t* s = text; s && *s; ++s)
        if (*s != u' ')
            return true;
    return false;
}

bool ContainsChar(char16_t c, const char16_t* text)
{
    for (const char16_t* s = text; s && *s; ++s)
        if (*s == c)
            return true;
    return false;
}

int CollapseRepeatedChars(const char16_t* text, char16_t* out)
{
    out[0] = 0;
    if (!text || !text[0])
        return 0;
    // Before anything is kept the text's own first character is the one to compare with, so leading
    // spaces and leading repeat characters go.
    char16_t last = text[0];
    int n = 0;
    for (const char16_t* s = text; *s; ++s)
    {
        const char16_t c = *s;
        // A repeat character or a space must differ from the last one kept; other characters pass.
        // In "  Al..Bo" both leading spaces match the starting value and the second dot matches
        // the first, which leaves "Al.Bo". A single leading dot is dropped as well.
        const bool write = ContainsChar(c, kEditRepeatSet) ? c != last : c == u' ' ? last != u' ' : true;
        if (write)
            last = out[n++] = c;
    }
    out[n] = 0;
    return n;
}

void FilterNameText(const char16_t* text, char16_t* out)
{
    const int n = CollapseRepeatedChars(text, out);
    // The collapse has already terminated out, so leaving here still hands back a valid empty
    // text.
    if (n == 0)
        return;
    int outside = 0;
    for (int i = 0; i < n; ++i)
        outside += ContainsChar(out[i], kEditPunctuation) ? 0 : 1;
    // "A.b" has two characters outside the set and is emptied; "a b" has three, counting the
    // space, and stays.
    if (outside < 3)
        out[0] = 0;
}

// --- SpriteEditBox ---------------------------------------------------------------------------------------

SpriteEditBox::SpriteEditBox(const char16_t* t, float boxWidth) : MenuItem("SpriteEditBox")
{
    focusable = 1;
    interactive = 1;
    activateOnFocus = 1;
    CFont* f = MenuFont(font);
    // Height and width must be set before SetText, whose call to UpdateTextSize derives the text
    // and hint offsets from them.
    height = 2 * MenuFontLinePitch(f);
    if (boxWidth > 0.0f)
        width = static_cast<int>(boxWidth);
    else if (t && t[0])
        width = EditMeasure(f, t);
    else
        width = static_cast<int>(100.0f * SpriteScale);
    SetText(t);
}

SpriteEditBox::~SpriteEditBox()
{
    // A box going away must not stay where typed characters or the keyboard's answers are sent.
    if (ActiveEditBox == this)
        ActiveEditBox = nullptr;
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->ForgetKeyboardListener(this);
}

int SpriteEditBox::GetLength() const { return WStrLen(text); }

void SpriteEditBox::RefreshMask()
{
    // The mask keeps the same length as the text. Draw shows it in password mode, so a text change
    // without this call would show the wrong number of stars.
    const int n = GetLength();
    for (int i = 0; i < n; ++i)
        masked[i] = u'*';
    masked[n] = 0;
}

void SpriteEditBox::SetText(const char16_t* t)
{
    WStrCopyN(text, t ? t : u"", kTextCapacity);
    if (password)
        RefreshMask();
    UpdateTextSize();
}

void SpriteEditBox::SetWrappedText(const char16_t* t, float wrapWidth)
{
    text[0] = 0;
    CFont* f = MenuFont(font);
    if (t && f)
        f->WrapText(t, wrapWidth, text, kTextCapacity, false); // never past the box's own 256 units
    else if (t)
        WStrCopyN(text, t, kTextCapacity);
    if (password)
        RefreshMask();
    UpdateTextSize();
}

void SpriteEditBox::SetPassword(bool on)
{
    password = on;
    if (on)
        RefreshMask();
}

void SpriteEditBox::LinkEditBoxes(SpriteEditBox* a, SpriteEditBox* b, SpriteEditBox* c, SpriteEditBox* d)
{
    // Null arguments are skipped and the remaining boxes form a ring: (a, null, c, null) gives a
    // to c and c back to a. A single box keeps the link it had.
    SpriteEditBox* given[4] = {a, b, c, d};
    SpriteEditBox* chain[4] = {};
    int n = 0;
    for (SpriteEditBox* box : given)
        if (box)
            chain[n++] = box;
    for (int i = 0; i + 1 < n; ++i)
        chain[i]->nextEditBox = chain[i + 1];
    if (n >= 2)
        chain[n - 1]->nextEditBox = chain[0];
}

void SpriteEditBox::UpdateTextSize()
{
    CFont* f = MenuFont(font);
    textWidth = textHeight = 0;
    if (f && text[0])
        f->MeasureString(text, &textWidth, &textHeight, true);
    const int P = MenuFontLinePitch(f);
    hintOffsetX = width / 2;
    hintOffsetY = static_cast<int>(-1.5f * static_cast<float>(P));
    textFlags = 0;
    textOffsetX = static_cast<int>(10.0f * SpriteScale);
    // Centres one line in the box. With a line pitch of 20 the constructor makes the box 40 high,
    // and the text starts 10 below its top.
    textOffsetY = (height - P) / 2;
    if (!parent)
        SetPosition(0, 0);
    else if (anchorMode == MENU_ANCHOR_OFFSET)
        SetPosition(parent->x, parent->y);
    else
        SetPosition(x - static_cast<int>(parent->scrollX), y - static_cast<int>(parent->scrollY));
}

void SpriteEditBox::BeginEdit()
{
    // This runs even when the box is already being edited, so a second tap empties it again.
    if (clearOnEdit)
    {
        text[0] = 0;
        masked[0] = 0;
    }
    // The box being left is committed while ActiveEditBox still points at it. A box without a user
    // pointer is left without a callback.
    if (ActiveEditBox && ActiveEditBox != this && ActiveEditBox->userData && ActiveEditBox->commitCallback)
        ActiveEditBox->commitCallback(ActiveEditBox->userData, ActiveEditBox->text);
    ActiveEditBox = this;
    caret = GetLength();
    UpdateTextSize();
    if (MenuFrame* frame = MenuManager::GetInstance()->GetCurrentFrame())
        frame->focusedItem = this;
    editingEnded = false;
}

void SpriteEditBox::EndEdit()
{
    if (!ActiveEditBox)
        return;
    // The commit finds its box through ActiveEditBox, so the pointer is cleared afterwards.
    CommitActive();
    ActiveEditBox = nullptr;
}

void SpriteEditBox::CommitActive()
{
    SpriteEditBox* box = ActiveEditBox;
    if (box && box->commitCallback && box->userData)
        box->commitCallback(box->userData, box->text);
}

void SpriteEditBox::RemoveLast()
{
    if (caret < 1)
        return;
    const int n = GetLength();
    // SetText does not move the caret, so it can lie beyond a shorter new text. With caret 5 and
    // three characters left, at becomes 2 and the last character goes; with an empty text it
    // becomes -1 and nothing happens.
    const int at = caret <= n ? caret - 1 : n - 1;
    if (at < 0)
        return;
    text[at] = 0;
    if (password)
        RefreshMask();
    caret = at;
    UpdateTextSize();
}

void SpriteEditBox::Tab()
{
    if (nextEditBox && nextEditBox->enabled && ActiveEditBox == this)
    {
        // The Tab key may still read as pressed when the next box updates in the same frame. The
        // flag makes that box ignore it once, so the focus does not run on along the ring.
        nextEditBox->enteredByTab = true;
        nextEditBox->BeginEdit();
    }
}

void SpriteEditBox::OnChar(int c)
{
    if (c == 10)
    {
        if (HasNonSpaceChar(text))
        {
            // OnTextEntered writes into text through SetText, so it is given a copy instead of the
            // buffer it overwrites.
            char16_t copy[kTextCapacity];
            WStrCopyN(copy, text, kTextCapacity);
            OnTextEntered(copy);
            UpdateTextSize();
        }
        caret = GetLength();
        return;
    }
    if (c == 8)
    {
        RemoveLast();
        return;
    }
    if (c == 9)
    {
        Tab();
        return;
    }
    const int n = GetLength();
    // One UTF-16 unit is stored per call, so values above 0xFFFF are refused. The capacity test
    // leaves room for the terminator even if maxLength is set higher.
    if (c <= 0 || c > 0xFFFF || n >= maxLength || n >= kTextCapacity - 1)
        return;
    const int at = caret < n ? caret : n;
    text[at] = static_cast<char16_t>(c);
    text[at + 1] = 0;
    // The character is stored first because the fit test needs the width of the whole new text.
    // That is the width of the real text, also in password mode.
    UpdateTextSize();
    const int caretWidth = EditMeasure(MenuFont(font), caretText);
    // Room is kept for the caret. In a box 200 wide with offset 10 and a caret 4 wide, a text of
    // 185 fits and one of 186 is refused.
    if (textWidth + textOffsetX + caretWidth < width)
    {
        caret = at + 1;
        if (password)
            RefreshMask();
    }
    else
    {
        // The refused character is taken out again and the width restored; caret and mask were not
        // touched yet.
        text[at] = 0;
        UpdateTextSize();
    }
}

void SpriteEditBox::Update()
{
    MenuItem::Update();
    if (ActiveEditBox != this)
        return;
    if (KeyPressed(K_Bksp))
        OnChar(8);
    if (KeyPressed(K_Enter))
        OnChar(10);
    // The commit callback run by Enter may have ended the edit or moved it to another box.
    if (ActiveEditBox != this)
        return;
    if (enteredByTab)
        enteredByTab = false;
    else if (KeyPressed(K_Tab))
        Tab();
    // Tab above may have passed the edit on, and Escape must not wipe the box that was just left.
    if (ActiveEditBox == this && KeyPressed(K_Esc))
    {
        caret = 0;
        text[0] = masked[0] = 0;
        ActiveEditBox = nullptr;
        UpdateTextSize();
    }
}

void SpriteEditBox::RestartKeyboardCooldown()
{
    // StartCooldown hides the keyboard's panel for a while, so boxes that do not use the keyboard
    // leave it alone.
    if (usesKeyboard)
        MenuManager::GetInstance()->GetKeyboard()->StartCooldown(SpriteKeyboard::kCooldownSteps);
}

void SpriteEditBox::OnTextEntered(const char16_t* entered)
{
    if (filter)
    {
        char16_t filtered[kTextCapacity];
        char16_t source[kTextCapacity];
        WStrCopyN(source, entered, kTextCapacity); // the out buffer must hold the text: cut it to fit first
        FilterNameText(source, filtered);
        SetText(filtered);
    }
    else
        SetText(entered);
    // The callback gets the stored text, after filtering and cutting. A name the filter rejects
    // arrives as an empty string.
    if (commitCallback && userData)
        commitCallback(userData, text);
    MenuManager::GetInstance()->GetKeyboard()->maxLength = 31;
    RestartKeyboardCooldown();
}

void SpriteEditBox::OnKeyboardClosed(const char16_t* value)
{
    // The edit state is settled before the callback, so a callback that begins a new edit does not
    // have it undone here. Unlike the commit callback, this one runs without a user pointer too.
    ActiveEditBox = nullptr;
    editingEnded = true;
    RestartKeyboardCooldown();
    if (closedCallback)
        closedCallback(userData, value);
}

bool SpriteEditBox::OnPointerDown(int, int)
{
    if (!enabled)
        return false;
    UpdateTextSize();
    return true;
}

bool SpriteEditBox::OnPointerUp(int, int)
{
    if (!enabled)
        return false;
    // Editing starts on release; the press only refreshed the measurements.
    BeginEdit();
    return true;
}

void SpriteEditBox::Draw()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (lib)
    {
        // The clip keeps drawing inside the box and must be matched by the PopClip at the end, so
        // no return may come between them.
        lib->PushClip();
        lib->IntersectClip(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                           static_cast<float>(height));
    }
    if (CSprite* sprite = MenuSprite(14))
        sprite->DrawFrameStretched(kEditBoxFrame, x, y, width, height);
    CFont* f = MenuFont(font);
    if (f)
    {
        if (hintTextId != -1)
            f->DrawString(MenuTextOfId(hintTextId), static_cast<float>(x + hintOffsetX),
                          static_cast<float>(y + hintOffsetY), TEXT_CENTER_X);
        const char16_t* shownText = password ? masked : text;
        f->DrawString(shownText, static_cast<float>(x + textOffsetX), static_cast<float>(y + textOffsetY),
                      static_cast<int>(textFlags));
        if (ActiveEditBox == this)
        {
            // The timer is shared by the boxes and advances while the active one is drawn. The
            // caret shows in the first half of each second: at 3.2 it is visible, at 3.7 hidden.
            g_editCaretBlink += FrameTime;
            if (g_editCaretBlink - std::floor(g_editCaretBlink) < 0.5f)
            {
                // textWidth belongs to the real text, so the mask is measured separately. For
                // centred text half the width reaches from the anchor to its end.
                int w = password ? EditMeasure(f, masked) : textWidth;
                if (textFlags & TEXT_CENTER_X)
                    w /= 2;
                f->DrawString(caretText, static_cast<float>(x + textOffsetX + w), static_cast<float>(y + textOffsetY), 0);
            }
        }
    }
    if (FocusedMenuItem == this && lib)
    {
        const uint8_t p = FocusPulse[1];
        lib->Flush(4);
        lib->FillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                      static_cast<float>(height), p, 0, 0, p, true);
        lib->Flush(1);
    }
    if (lib)
        lib->PopClip();
}

// --- ValueEditBox ----------------------------------------------------------------------------------------

ValueEditBox::ValueEditBox(int fontId, const char16_t* t, MenuContainer* p) : MenuItem("ValueEditBox")
{
    font = fontId;
    interactive = 1;
    CSprite* sprite = bgSpriteId >= 0 ? MenuSprite(bgSpriteId) : nullptr;
    if (sprite && bgFrame >= 0)
        sprite->GetFrameSize(bgFrame, &width, &height);
    else
    {
        // No background is chosen: a fixed field size instead.
        width = static_cast<int>(200.0f * UIScaleX);
        height = static_cast<int>(50.0f * UIScaleY);
    }
    // The limit must be known before SetText trims the shown copy. At a UIScaleX of 1 the 200 wide
    // field gives a limit of 140 and a text centre at 78.
    textLimit = static_cast<int>(static_cast<float>(width) - 60.0f * UIScaleX);
    if (textLimit < 0)
        textLimit = 0;
    textX = static_cast<int>(static_cast<float>(width) / 2.0f - 22.0f * UIScaleX);
    SetText(t);
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
}

ValueEditBox::~ValueEditBox()
{
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->ForgetKeyboardListener(this);
}

void ValueEditBox::SetText(const char16_t* t)
{
    WStrCopyN(text, t ? t : u"", kTextMax + 1);
    WStrCopyN(shown, text, kTextCapacity);
    CFont* f = MenuFont(font);
    int n = WStrLen(shown);
    // Only the shown copy loses characters from its end; text keeps the value that is later handed
    // to the keyboard.
    while (n > 0 && EditMeasure(f, shown) > textLimit)
        shown[--n] = 0;
}

void ValueEditBox::SetValueText(const char16_t* t)
{
    // The pressed look ends even when the entry is empty; the old value then stays and no callback
    // runs.
    pressed = false;
    if (!t || !t[0])
        return;
    SetText(t);
    if (callback)
        callback(userData, t);
}

bool ValueEditBox::OnPointerUp(int, int)
{
    // The field acts as the keyboard's listener, so the new value returns later through
    // OnTextEntered.
    MenuManager::GetInstance()->ShowKeyboard(text, this, text, 1.0f, 0.0f);
    return false;
}

void ValueEditBox::Draw()
{
    if (CSprite* sprite = bgSpriteId >= 0 ? MenuSprite(bgSpriteId) : nullptr)
        if (bgFrame >= 0)
            sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), bgFrame, 0.0f, 0, true, true, true);
    CFont* f = MenuFont(font);
    if (!f)
        return;
    f->DrawString(shown, static_cast<float>(x + textX), static_cast<float>(y + height / 2), TEXT_CENTER_X | TEXT_CENTER_Y);
    if (pressed)
    {
        // The pressed look: the text once more in the highlight colour.
        const uint8_t highlight[4] = {255, 220, 120, 255}, white[4] = {255, 255, 255, 255};
        f->SetColor(highlight);
        f->DrawString(shown, static_cast<float>(x + textX), static_cast<float>(y + height / 2),
                      TEXT_CENTER_X | TEXT_CENTER_Y);
        // The colour is a state of the font object, so it is set back to white or later text drawn
        // with this font would be tinted.
        f->SetColor(white);
    }
}
