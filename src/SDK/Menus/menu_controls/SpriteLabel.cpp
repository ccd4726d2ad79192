/*
 * Draws a text label and a row of digit glyphs as menu items. Each change of text, size limit or
 * value first updates the stored content, then measures it with the item's font, then calls
 * SetPosition again, so the drawn position follows the new size. The label reads its text through
 * GetText, which picks between the id and its own buffer, for both measuring and drawing. Fonts
 * come from the font table by index, so the scale and colour set on one for a label are put back
 * before the method returns.
 */
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"

#include <algorithm>

namespace
{
constexpr int kDigitFrameZero = 161; // the font's glyph of "0"; the other digits follow

// Text is scaled equally on both axes. Callers pair a call with textScale and a later one with
// 1.0f, so the next user of the font does not inherit this label's scale.
void SetFontScale(CFont* font, float s)
{
    font->scaleX = s;
    font->scaleY = s;
}
} // namespace

// --- SpriteLabel -------------------------------------------------------------------------------------------

void SpriteLabel::Init(int fontId)
{
    font = fontId;
    enabled = 0;
}

// A null container is accepted and leaves the label without a parent. The constructors call this
// last, so the text is already measured when the container receives the item.
void SpriteLabel::AddToParent(MenuContainer* p)
{
    if (!p)
        return;
    p->AddItem(this);
    parent = p;
}

SpriteLabel::SpriteLabel(int fontId, const char16_t* text, MenuContainer* p, int wrapWidth) : MenuItem("SpriteLabel")
{
    // The font index has to be stored before any text is set, because setting text measures it at
    // once with that font.
    Init(fontId);
    if (wrapWidth != 0)
        SetWrappedText(text, wrapWidth);
    else
        SetText(text);
    AddToParent(p);
}

SpriteLabel::SpriteLabel(int fontId, int id, MenuContainer* p, int wrapWidth) : MenuItem("SpriteLabel")
{
    Init(fontId);
    if (wrapWidth != 0)
        SetWrappedTextById(id, wrapWidth);
    else
        SetTextId(id);
    AddToParent(p);
}

SpriteLabel::SpriteLabel(const char16_t* text) : MenuItem("SpriteLabel")
{
    Init(0);
    SetText(text);
}

SpriteLabel::SpriteLabel(int id, MenuContainer* p) : MenuItem("SpriteLabel")
{
    Init(0);
    SetTextId(id);
    AddToParent(p);
}

// An id of zero or more wins over the buffer and is looked up on each call. Setters that fill the
// buffer must therefore also set textId to -1, or their text would not show.
const char16_t* SpriteLabel::GetText() const { return textId >= 0 ? MenuTextOfId(textId) : textPtr; }

void SpriteLabel::SetText(const char16_t* text)
{
    // Null text becomes an empty string, and anything past 511 units is cut, which leaves room for
    // the terminator.
    const int n = text ? std::min(WStrLen(text), kSetTextMax) : 0;
    std::copy(text, text + n, textBuffer);
    textBuffer[n] = 0;
    textPtr = textBuffer;
    textId = -1;
    UpdateSize();
}

void SpriteLabel::SetTextId(int id)
{
    textId = id;
    UpdateSize();
}

// The text must not point into this label's own buffer, since the buffer is emptied before the
// wrap reads its source. With no font the text is copied unwrapped.
void SpriteLabel::SetWrappedText(const char16_t* text, int wrapWidth)
{
    textId = -1;
    textBuffer[0] = 0;
    CFont* f = MenuFont(font);
    // The wrap writes at most the buffer's capacity: a long text is cut, never written past the end.
    if (text && f)
        f->WrapText(text, static_cast<float>(wrapWidth), textBuffer, kTextCapacity, false);
    else if (text)
        WStrCopyN(textBuffer, text, kTextCapacity);
    textPtr = textBuffer;
    UpdateSize();
}

void SpriteLabel::SetWrappedTextById(int id, int wrapWidth)
{
    textBuffer[0] = 0;
    if (CFont* f = MenuFont(font))
    {
        // The wrap width is compared with scaled glyphs, so the scale must be set before wrapping.
        SetFontScale(f, textScale);
        f->WrapText(MenuTextOfId(id), static_cast<float>(wrapWidth), textBuffer, kTextCapacity, false);
        SetFontScale(f, 1.0f);
    }
    else
        WStrCopyN(textBuffer, MenuTextOfId(id), kTextCapacity);
    textPtr = textBuffer;
    // After wrapping, the label keeps the finished copy and no longer looks up the id, because a
    // fresh lookup would lose the line breaks.
    textId = -1;
    UpdateSize();
}

void SpriteLabel::SetColor(const uint8_t rgba[4])
{
    std::copy(rgba, rgba + 4, textColor);
    coloured = true;
}

void SpriteLabel::SetMaxWidth(int w)
{
    maxWidth = w;
    UpdateSize();
}

void SpriteLabel::Measure(bool measureHeight, int givenHeight)
{
    int w = 0, h = 0;
    CFont* f = MenuFont(font);
    const char16_t* text = GetText();
    if (f && text)
    {
        SetFontScale(f, textScale);
        int mw = 0, mh = 0;
        f->MeasureString(text, &mw, &mh, true);
        const int line = static_cast<int>(f->GetLineHeight());
        // Text without a line feed (unit 10) gets exactly one line height, whatever its glyphs
        // measure. With a feed the measured height counts, but not less than one line.
        bool feed = false;
        for (const char16_t* c = text; *c; ++c)
            feed = feed || *c == 10;
        w = mw;
        h = feed ? std::max(mh, line) : line;
        SetFontScale(f, 1.0f);
    }
    // Each measurement clears the text offsets, so a custom offset has to be set after the text,
    // the maximum width or the height.
    textOffsetX = textOffsetY = 0;
    width = w;
    height = measureHeight ? h : givenHeight;
    // A maxWidth of 0 means no limit. With a limit of 100, a text 140 wide is clipped and reports
    // width 100, while one exactly 100 wide is not clipped.
    clipped = maxWidth > 0 && maxWidth < w;
    if (clipped)
        width = maxWidth;
    if (!parent)
        SetPosition(0, 0);
    else if (anchorMode == MENU_ANCHOR_OFFSET)
        SetPosition(parent->x, parent->y);
    else
        // The base is the point the parent placed the label at: re-placing from it keeps an aligned label
        // where it was (its drawn position already holds the alignment and the scroll).
        SetPosition(baseX, baseY);
}

void SpriteLabel::UpdateSize() { Measure(true, 0); }

// The given height lasts until the next UpdateSize, which a later text or maximum width change
// triggers.
void SpriteLabel::SetHeight(int h) { Measure(false, h); }

bool SpriteLabel::ContainsText(int px, int py, int margin)
{
    const float m = margin * UIScaleX;
    // For right-aligned text x is the right edge. With x 200, width 80 and a scaled margin of 10,
    // the hit range runs from 110 to 210.
    const float left = (alignFlags & TEXT_RIGHT) ? x - width - m : x - m;
    const float right = (alignFlags & TEXT_RIGHT) ? x + m : x + width + m;
    return px >= left && px <= right && py >= y - m && py <= y + height + m;
}

void SpriteLabel::Draw()
{
    CFont* f = MenuFont(font);
    if (!f)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    SetFontScale(f, textScale);
    if (coloured)
    {
        if (lib)
            lib->Flush(4);
        f->SetColor(textColor);
    }
    if (clipped && lib)
    {
        lib->PushClip();
        // The clip is exact in width but loose in height: for y 100 and height 20 it spans 90 to
        // 130, leaving half a line above and below the text.
        lib->IntersectClip(static_cast<float>(x), static_cast<float>(y - height / 2), static_cast<float>(width),
                           static_cast<float>(2 * height));
    }
    if (const char16_t* text = GetText())
        f->DrawTextRange(text, static_cast<float>(x + textOffsetX), static_cast<float>(y + textOffsetY), 0, WStrLen(text),
                         static_cast<int>(alignFlags));
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    if (coloured)
    {
        if (lib)
            lib->Flush(4);
        f->SetColor(kWhite);
    }
    if (clipped && lib)
        lib->PopClip();
    SetFontScale(f, 1.0f);
    f->SetColor(kWhite);
}

// --- SpriteNumber ------------------------------------------------------------------------------------------

SpriteNumber::SpriteNumber(int v) : SpriteNumber(1, v) {}

SpriteNumber::SpriteNumber(int fontId, int v) : MenuItem("SpriteNumber")
{
    font = fontId;
    enabled = 0;
    SetValue(v);
}

void SpriteNumber::SetValue(int v)
{
    value = v;
    digitCount = 0;
    // Zero needs its own digit because the loop below stops at once for it. A negative value also
    // skips the loop and ends with no digits and width 0.
    if (v == 0)
        digits[digitCount++] = 0;
    // Ten places hold every int32, so no value writes past the digit array.
    for (int rest = v; rest > 0 && digitCount < kMaxDigits; rest /= 10)
        digits[digitCount++] = static_cast<int8_t>(rest % 10);
    Relayout();
}

// Width follows the digit count at the fixed advance, so three digits take 120. The final
// SetPosition starts from the base point, so repeated calls do not shift the number.
void SpriteNumber::Relayout()
{
    digitHeight = 0;
    if (CFont* f = MenuFont(font))
    {
        int w = 0;
        f->MeasureText(u"0", 0, 1, &w, &digitHeight, true);
    }
    digitAdvance = kDigitAdvance;
    drawOffsetX = drawOffsetY = 0;
    width = digitCount * kDigitAdvance;
    height = 2 * digitHeight;
    SetPosition(baseX, baseY);
}

void SpriteNumber::Draw()
{
    CFont* f = MenuFont(font);
    if (!f)
        return;
    // Digits are stored lowest first, so they are read backwards. 507 is stored as 7, 0, 5 and
    // drawn with frames 166, 161 and 168 at x, x + 40 and x + 80.
    for (int i = 0; i < digitCount; ++i)
        f->DrawFrame(static_cast<float>(x + drawOffsetX + i * kDigitAdvance),
                     static_cast<float>(y + drawOffsetY + 2 * digitHeight), kDigitFrameZero + digits[digitCount - 1 - i],
                     0.0f, 0, true, true, true);
}
