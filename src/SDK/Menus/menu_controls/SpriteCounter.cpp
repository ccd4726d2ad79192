/*
 * Shows a vertical drum of numbers behind a window, which can be dragged, flicked or stepped. The
 * constructor fills a table of values and their texts once; after that the position is a row index
 * plus a pixel offset, dragOffset. Pointer moves and flicks change only the offset, and Rest folds
 * it back into the nearest row. Draw places the rows from both and clips them to the window, so
 * Update has to run each frame for a flick to slow down and come to rest. A second, separate item
 * draws a sprite frame that turns at a steady speed.
 */
#include "SDK/Menus/menu_controls/SpriteCounter.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace
{
int CounterPitch(int fontId) { return MenuFontLinePitch(MenuFont(fontId)); }

// The first module of the window frame marks where the window lies inside the drum picture.
// Without a sprite or module the offset is 0.
int CounterFirstModuleX(CSprite* sprite, int frame)
{
    CSprite::Rect r;
    return sprite && sprite->GetFrameModuleRect(frame, 0, &r) ? r.x : 0;
}

int CounterFirstModuleY(CSprite* sprite, int frame)
{
    CSprite::Rect r;
    return sprite && sprite->GetFrameModuleRect(frame, 0, &r) ? r.y : 0;
}
} // namespace

// Pads with zeros to three digits: 7 gives 007, 42 gives 042 and 123 stays as it is. Negative
// numbers and those above 999 are written unpadded. The buffer needs room for kTextUnits units.
void FormatThreeDigits(int value, char16_t* buffer)
{
    const char* format = value >= 0 && value <= 9 ? "00%d" : value >= 10 && value <= 99 ? "0%d" : "%d";
    WStringFormatV(buffer, SpriteCounter::kTextUnits, format, value);
}

SpriteCounter::SpriteCounter(int first, int last, const char16_t* title, MenuContainer* p, int titleFontId, int step)
    : MenuItem("SpriteCounter")
{
    interactive = 1;
    if (last > kMaxValues - 1)
    {
        static bool silenced = false;
        ReportAssert("ASSERT FAILED", "maxV greater than 500\nmaxV < 500", "src/SDK/Menus/menu_controls/SpriteCounter",
                     262, &silenced);
        last = kMaxValues - 1; // the tables end there
    }
    // std::clamp needs a lower bound no higher than the upper one, so a negative last is taken as
    // 0. With first 5 and last 3 the drum starts at index 3.
    firstIndex = std::clamp(first, 0, last < 0 ? 0 : last);
    lastIndex = last < 0 ? 0 : last;
    // Filled from 0 rather than from firstIndex, so SetRange can lower the start later and find
    // its rows ready. A step of 5 gives the values 0, 5, 10 and so on.
    for (int i = 0; i <= lastIndex; ++i)
    {
        values[i] = i * step;
        FormatThreeDigits(values[i], valueTexts[i]);
    }
    currentIndex = firstIndex;
    titleFont = titleFontId;
    CSprite* sprite = MenuSprite(spriteId);
    if (sprite)
        sprite->GetFrameSize(windowFrame, &windowW, &windowH);
    font1Pitch = CounterPitch(1);
    // Rows stand 1.75 line pitches apart: a pitch of 20 gives 35.
    rowPitch = static_cast<int>(1.75f * static_cast<float>(font1Pitch));
    flickDeceleration = 3000.0f * UIScaleY;
    int bgW = 0, bgH = 0;
    if (sprite)
        sprite->GetFrameSize(backgroundFrame, &bgW, &bgH);
    width = bgW;
    height = bgH;
    if (title)
    {
        WStrCopyN(titleText, title, kTitleCapacity);
        PlaceTitle(1.25f);
        height += CounterPitch(titleFont);
    }
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
}

// titleX is the middle of the window, since the title is drawn centred. titleY is the top of the
// drum below the title, not of the title itself, which Draw puts at y.
void SpriteCounter::PlaceTitle(float pitchFactor)
{
    titleX = windowW / 2 + CounterFirstModuleX(MenuSprite(spriteId), windowFrame);
    titleY = static_cast<int>(static_cast<float>(CounterPitch(titleFont)) * pitchFactor);
}

void SpriteCounter::SetTitle(const char16_t* text)
{
    WStrCopyN(titleText, text ? text : u"", kTitleCapacity);
    PlaceTitle(1.25f);
}

void SpriteCounter::SetRange(int first, int last)
{
    // The order matters: each clamp uses the bound fixed just before it. Narrowing to 10..20 with
    // row 25 current moves the drum to row 20.
    lastIndex = std::clamp(last, 0, kMaxValues - 1);
    firstIndex = std::clamp(first, 0, lastIndex);
    currentIndex = std::clamp(currentIndex, firstIndex, lastIndex);
    flicking = false;
}

// Takes the first row that holds the value, then clamps it into the current range. A value that is
// not in the table leaves the row unchanged, but the offset is still cleared.
void SpriteCounter::SelectValue(int value)
{
    for (int i = 0; i <= lastIndex; ++i)
        if (values[i] == value)
        {
            currentIndex = std::clamp(i, firstIndex, lastIndex);
            break;
        }
    dragOffset = 0.0f;
}

void SpriteCounter::SetIndex(int index)
{
    currentIndex = std::clamp(index, firstIndex, lastIndex);
    dragOffset = 0.0f;
}

void SpriteCounter::AnimateToIndex(int index)
{
    SetIndex(index);
    settling = true;
}

bool SpriteCounter::OffsetInRange(float offset) const
{
    if (rowPitch == 0)
        return true; // rows without height cannot leave the range
    // A negative offset shows later rows. With row 5 current, a row pitch of 35 and an offset of
    // -70, row 7 is shown.
    const float shown = currentIndex - offset / static_cast<float>(rowPitch);
    return shown >= firstIndex && shown <= lastIndex;
}

int SpriteCounter::IndexUnderOffset() const
{
    // A drum without row height has only its current row.
    const int rows = rowPitch == 0 ? 0 : static_cast<int>(std::lround(dragOffset / static_cast<float>(rowPitch)));
    // Rounds to the nearest row: an offset of -50 at pitch 35 is -1.43, so rows is -1 and the
    // index rises by one.
    return std::clamp(currentIndex - rows, firstIndex, lastIndex);
}

// The index has to be taken before the offset is cleared, or the distance dragged would be lost.
void SpriteCounter::Rest()
{
    currentIndex = IndexUnderOffset();
    dragOffset = 0.0f;
    flickSpeed = 0.0f;
    lastMove = 0.0f;
    flicking = false;
}

bool SpriteCounter::OnPointerDown(int, int py)
{
    pressY = lastY = py;
    // A touch stops a running flick where it is; the offset stays until the release settles it.
    flicking = false;
    return false;
}

bool SpriteCounter::OnPointerMove(int, int py)
{
    // Positive when the pointer moves up: from 200 to 180 gives 20, which lowers the offset and
    // brings later rows into view.
    const int d = lastY - py;
    lastY = py;
    lastMove = static_cast<float>(d);
    // A move that would pass either end is dropped whole, not shortened.
    if (OffsetInRange(dragOffset - d))
        dragOffset -= static_cast<float>(d);
    return false;
}

bool SpriteCounter::OnPointerUp(int, int)
{
    // The last move decides: more than 10 scaled units starts a flick, anything less rests at
    // once. At scale 1 a last move of 20 gives a speed of 300 units per second.
    if (flickEnabled && std::fabs(lastMove) > 10.0f * UIScaleY)
    {
        flicking = true;
        flickSpeed = lastMove * 15.0f * UIScaleY;
        flickDirection = flickSpeed < 0.0f ? -1 : 1;
    }
    else
        Rest();
    return false;
}

void SpriteCounter::Update()
{
    if (flicking)
    {
        const float next = dragOffset - flickSpeed * FrameTime;
        if (OffsetInRange(next))
            dragOffset = next;
        // flickDirection makes the deceleration work against the movement either way. At scale 1 a
        // speed of -300 and a frame of 0.02 seconds give -240.
        flickSpeed -= flickDirection * flickDeceleration * FrameTime;
        // The second test catches a long frame that carries the speed past zero: 50 less 150 is
        // -100, not slow, but against the starting direction.
        if (std::fabs(flickSpeed) < 45.0f * UIScaleY || flickSpeed * flickDirection < 0.0f)
            Rest();
    }
    if (settling)
    {
        // Brings the offset towards 0 without overshooting. With frames of 0.02 seconds the step
        // is 10, so 25 becomes 15, then 5, then 0.
        const float step = 500.0f * FrameTime;
        if (std::fabs(dragOffset) <= step)
        {
            dragOffset = 0.0f;
            settling = false;
        }
        else
            dragOffset += dragOffset > 0.0f ? -step : step;
    }
    MenuItem::Update();
}

void SpriteCounter::Activate()
{
    // Steps one row forward and wraps from the last row to the first.
    currentIndex = currentIndex + 1 > lastIndex ? firstIndex : currentIndex + 1;
    dragOffset = 0.0f;
    settling = true;
}

void SpriteCounter::DrawRows(int rx, int ry, int current)
{
    CFont* f = MenuFont(digitsFont);
    if (!f)
        return;
    // For a current index inside the table these bounds come out as the whole range, so the clip
    // rectangle set by Draw is what hides rows outside the window.
    const int from = std::max(current - kMaxValues, firstIndex), to = std::min(current + kMaxValues - 1, lastIndex);
    for (int i = from; i <= to; ++i)
        f->DrawString(valueTexts[i], static_cast<float>(rx + windowW / 2),
                      static_cast<float>(ry + (i - current + 1) * rowPitch - font1Pitch / 2), TEXT_CENTER_X);
}

void SpriteCounter::Draw()
{
    // A title given by id is fetched again only when the language changes, and then replaces
    // whatever titleText holds.
    if (MenuLanguage() != measuredLanguage)
    {
        measuredLanguage = MenuLanguage();
        if (titleTextId != -1)
        {
            WStrCopyN(titleText, MenuTextOfId(titleTextId), kTitleCapacity);
            PlaceTitle(2.0f);
        }
    }
    CFont* tf = MenuFont(titleFont);
    if (tf && titleText[0])
        tf->DrawString(titleText, static_cast<float>(x + titleX), static_cast<float>(y), TEXT_CENTER_X);
    CSprite* sprite = MenuSprite(spriteId);
    if (sprite)
        sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y + titleY), backgroundFrame, 0.0f, 0, true, true, true);
    // Worked out on every draw, so the window follows the item when it moves.
    windowX = x + CounterFirstModuleX(sprite, windowFrame);
    windowY = y + titleY + CounterFirstModuleY(sprite, windowFrame);
    CLib2D* lib = CLib2D::GetInstance();
    if (lib)
    {
        lib->PushClip();
        lib->SetClipRect(static_cast<float>(windowX), static_cast<float>(windowY), static_cast<float>(windowW),
                         static_cast<float>(windowH));
    }
    DrawRows(windowX, windowY + static_cast<int>(dragOffset), currentIndex);
    if (lib)
    {
        // Flushed while the window's clip is still in force; PopClip then balances the PushClip
        // above.
        lib->Flush(4);
        lib->PopClip();
    }
    // Drawn after the rows so that the window frame lies over the digits.
    if (sprite)
        sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y + titleY), windowFrame, 0.0f, 0, true, true, true);
}

// --- SpriteRotator ---------------------------------------------------------------------------------------

SpriteRotator::SpriteRotator(int sprite, int f, MenuContainer* p) : MenuItem("SpriteRotator")
{
    spriteId = sprite;
    frame = f;
    UpdateSize();
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
}

// A change to scale or centred reaches the size and offsets only when this runs. Without a usable
// sprite and frame the item is 1 by 1.
void SpriteRotator::UpdateSize()
{
    CSprite* sprite = spriteId != -1 ? MenuSprite(spriteId) : nullptr;
    if (!sprite || frame < 0)
    {
        width = height = 1;
        drawOffsetX = drawOffsetY = 0;
        return;
    }
    int w = 0, h = 0;
    sprite->GetFrameSize(frame, &w, &h);
    width = static_cast<int>(w * scale);
    height = static_cast<int>(h * scale);
    drawOffsetX = centred ? width / 2 : 0;
    drawOffsetY = centred ? height / 2 : 0;
}

void SpriteRotator::SetFrame(int f)
{
    frame = f;
    UpdateSize();
}

void SpriteRotator::SetSprite(int sprite, int f)
{
    spriteId = sprite;
    frame = f;
    UpdateSize();
}

void SpriteRotator::Update()
{
    angle += angularSpeed * FrameTime;
    // One subtraction is enough as long as a single update turns by less than a full turn.
    if (angle > kTurn)
        angle -= kTurn;
    MenuItem::Update();
}

void SpriteRotator::Draw()
{
    CSprite* sprite = spriteId != -1 ? MenuSprite(spriteId) : nullptr;
    if (!sprite || frame < 0)
        return;
    sprite->scaleX = sprite->scaleY = scale;
    // The colour channels, lowest byte first, are multiplied by alpha: 128 at alpha 0.5 becomes
    // 64. The top byte of color is ignored, and alpha must stay within 0 to 1 to fit a byte.
    const uint8_t c[4] = {static_cast<uint8_t>((color & 0xFF) * alpha), static_cast<uint8_t>(((color >> 8) & 0xFF) * alpha),
                          static_cast<uint8_t>(((color >> 16) & 0xFF) * alpha), static_cast<uint8_t>(alpha * 255.0f)};
    sprite->SetColor(c);
    sprite->DrawFrame(static_cast<float>(x + drawOffsetX), static_cast<float>(y + drawOffsetY), frame, angle, 0, true,
                      true, true);
    const uint8_t white[4] = {255, 255, 255, 255};
    sprite->SetColor(white);
    sprite->scaleX = sprite->scaleY = 1.0f;
}
