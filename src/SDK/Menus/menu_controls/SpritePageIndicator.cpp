/*
 * Draws page dots and a progress bar from sprite frames. The indicator computes its size from page
 * count, gap and dot frame, and the drawing and hit tests reuse those numbers, so a change to them
 * has to go through LayoutDots. A tap or activation on it leaves the current page alone and calls
 * the owner's callbacks, while the page setters change the page without a callback. The bar turns
 * progress values into pixel widths when they are set, and drawing clips the full fill frame to
 * those widths.
 */
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const uint8_t kPageWhite[4] = {255, 255, 255, 255};
const uint8_t kBarPulseLow[4] = {177, 245, 181, 255};
// Within this many scaled pixels a point counts as on a dot or on the indicator.
constexpr int kPageDotReach = 20;
} // namespace

// --- SpritePageIndicator ---------------------------------------------------------------------------------------

SpritePageIndicator::SpritePageIndicator(int gap, int pages) : MenuItem("SpritePageIndicator")
{
    pageCount = pages;
    spacing = gap;
    sprite = MenuSprite(14);
    LayoutDots();
}

// Gaps lie between dots, not after the last one: three pages of width 10 with a gap of 5 give 2 *
// 5 + 3 * 10 = 40. A page count of zero or less gives length 0. Only the dot size along the
// current direction is stored, so call this again after changing vertical.
void SpritePageIndicator::LayoutDots()
{
    int w = 0, h = 0;
    if (sprite)
        sprite->GetFrameSize(dotFrame, &w, &h);
    const int pages = std::max(pageCount, 0);
    const int gaps = std::max(pages - 1, 0) * spacing;
    if (vertical)
    {
        dotHeight = h;
        height = gaps + pages * h;
        width = w;
    }
    else
    {
        dotWidth = w;
        width = gaps + pages * w;
        height = h;
    }
}

void SpritePageIndicator::SetPages(int gap, int pages)
{
    // Dot states belong to the old set of pages, so they are cleared, and the current page returns
    // to 0 below.
    FillDots(0);
    spacing = gap;
    pageCount = pages;
    LayoutDots();
    currentPage = 0;
}

// An index outside the page range is ignored and the current page stays as it was.
void SpritePageIndicator::SetCurrentPage(int page)
{
    if (page >= 0 && page < pageCount)
        currentPage = page;
}

// Wraps at the end: with four pages, page 3 is followed by page 0. PreviousPage wraps the other
// way, from 0 to 3.
void SpritePageIndicator::NextPage()
{
    if (pageCount > 0)
        currentPage = currentPage + 1 >= pageCount ? 0 : currentPage + 1;
}

void SpritePageIndicator::PreviousPage()
{
    if (pageCount > 0)
        currentPage = currentPage - 1 < 0 ? pageCount - 1 : currentPage - 1;
}

// The dots are not measured again here. If the new sprite's frames differ in size, follow with
// SetDotFrames or SetPages, which both run LayoutDots.
void SpritePageIndicator::SetSprite(int spriteId) { sprite = MenuSprite(spriteId); }

void SpritePageIndicator::SetDotFrames(int current, int dot)
{
    currentFrame = current;
    dotFrame = dot;
    LayoutDots();
}

void SpritePageIndicator::SetDot(int index, uint8_t state)
{
    if (index >= 0 && index < kMaxDots)
        dotStates[index] = state;
}

void SpritePageIndicator::FillDots(uint8_t state) { std::memset(dotStates, state, sizeof(dotStates)); }

// Returns the first dot whose placement point is closer than the reach, or -1. Squared distances
// avoid a root, and the limit itself is outside: with a reach of 20, a point off by 12 and 16
// gives 400 and misses.
int SpritePageIndicator::DotAt(int px, int py) const
{
    const int reach = static_cast<int>(kPageDotReach * UIScaleX);
    for (int i = 0; i < pageCount; ++i)
    {
        const int dx = vertical ? x : x + i * (dotWidth + spacing);
        const int dy = vertical ? y + i * (dotHeight + spacing) : y;
        const int ex = dx - px, ey = dy - py;
        if (ex * ex + ey * ey < reach * reach)
            return i;
    }
    return -1;
}

int SpritePageIndicator::FrameOfDot(int i) const
{
    // A state of 1 or 2 takes frame 0 even on the current page. Pages from kMaxDots on have no
    // state, so they use the plain current or dot frame.
    if (i >= 0 && i < kMaxDots && (dotStates[i] == 1 || dotStates[i] == 2))
        return 0;
    return i == currentPage ? currentFrame : dotFrame;
}

void SpritePageIndicator::Draw()
{
    // A single page needs no indicator, so nothing is drawn below two pages.
    if (pageCount < 2 || !sprite)
        return;
    int px = x, py = y;
    for (int i = 0; i < pageCount; ++i)
    {
        if (i == currentPage && FocusedMenuItem == this)
        {
            const uint8_t tint[4] = {255, FocusPulse[0], FocusPulse[1], 255};
            sprite->SetColor(tint);
        }
        sprite->DrawFrame(static_cast<float>(px), static_cast<float>(py), FrameOfDot(i), 0.0f, 0, true, true, true);
        // White is restored after each dot, so the focus tint stays on the current one.
        sprite->SetColor(kPageWhite);
        if (vertical)
            py += dotHeight + spacing;
        else
            px += dotWidth + spacing;
    }
}

// The half of the indicator that was hit picks the direction: with x 100 and width 40, px 119
// calls onPrevious and 120 calls onNext. Without userData no callback runs, yet the release still
// counts as handled.
bool SpritePageIndicator::OnPointerUp(int px, int py)
{
    bool next;
    if (!vertical)
        next = px >= x + width / 2;
    else
    {
        next = py >= y + height / 2;
        if (dotHeight >= static_cast<int>(30.0f * UIScaleY))
        {
            if (py > y + height)
                next = true;
            else if (py < y)
                next = false;
        }
    }
    MenuCallback callback = next ? onNext : onPrevious;
    if (userData && callback)
        callback(userData);
    return true;
}

void SpritePageIndicator::Activate()
{
    if (userData && onNext)
        onNext(userData);
}

// Widens the bounds by the scaled reach on each side. A vertical indicator checks just the
// horizontal range, so any py is accepted there.
bool SpritePageIndicator::ContainsDots(int px, int py)
{
    const int m = static_cast<int>(kPageDotReach * UIScaleX);
    if (px < x - m || px > x + width + m)
        return false;
    return vertical || (py >= y - m && py <= y + height + m);
}

// --- SpriteProgressBar ----------------------------------------------------------------------------------------

SpriteProgressBar::SpriteProgressBar() : SpriteButton(14, 160, 0, static_cast<const char16_t*>(nullptr), nullptr, 0)
{
    MeasureFill();
    textOffsetY = height / 2;
}

SpriteProgressBar::SpriteProgressBar(int spriteId, int backgroundFrame, int fillFrameId, int fontIndex,
                                     const char16_t* text, MenuContainer* parent)
    : SpriteButton(spriteId, backgroundFrame, fontIndex, text, parent, 0)
{
    // Both fills start with the same frame. SetFillFrame later changes the first one alone.
    fillFrame = secondFillFrame = fillFrameId;
    MeasureFill();
    textOffsetY = height / 2;
}

// Sizes come from the first fill's frame and serve both fills. The visible widths are not updated
// here, so set the progress values again after a frame change.
void SpriteProgressBar::MeasureFill()
{
    fillWidth = fillHeight = 0;
    if (sprite)
        sprite->GetFrameSize(fillFrame, &fillWidth, &fillHeight);
}

// Clamps to 0..1 and drops the fraction of a pixel: a fill 250 wide at 0.33 shows 82 pixels.
void SpriteProgressBar::SetProgress(float p)
{
    progress = std::clamp(p, 0.0f, 1.0f);
    fillVisibleWidth = static_cast<int>(fillWidth * progress);
}

void SpriteProgressBar::SetSecondProgress(float p)
{
    secondProgress = std::clamp(p, 0.0f, 1.0f);
    secondVisibleWidth = static_cast<int>(fillWidth * secondProgress);
}

void SpriteProgressBar::SetCaption(const char16_t* text)
{
    SetText(text);
    // Centres the caption's vertical offset again, so a custom one from SetCaptionLayout must be
    // set after the caption.
    textOffsetY = height / 2;
}

void SpriteProgressBar::SetCaptionLayout(int cx, int cy, uint32_t flags)
{
    textOffsetX = cx;
    textOffsetY = cy;
    captionFlags = flags;
}

void SpriteProgressBar::SetFillFrame(int f)
{
    fillFrame = f;
    MeasureFill();
}

void SpriteProgressBar::SetFrameOffset(int dx, int dy)
{
    frameOffsetX = dx;
    frameOffsetY = dy;
    width += dx;
    height += dy;
}

void SpriteProgressBar::SetPulse(bool on)
{
    pulse = on;
    // Restarting the phase makes each pulse begin near the low colour.
    pulseTime = 0.0f;
}

void SpriteProgressBar::Draw()
{
    std::memcpy(pulseColour, kPageWhite, sizeof(pulseColour));
    if (pulse)
    {
        pulseTime += 5.0f * FrameTime;
        // The absolute sine swings between 0 and 1, so each channel moves between the low colour
        // and 255; at 0.5 red is 177 + 39 = 216. One swing lasts until FrameTime has added up to
        // about 0.63, which is pi / 5.
        const float t = std::fabs(std::sin(pulseTime));
        for (int i = 0; i < 4; ++i)
            pulseColour[i] = static_cast<uint8_t>(kBarPulseLow[i] + (255 - kBarPulseLow[i]) * t);
        if (sprite)
            sprite->SetColor(pulseColour);
        if (font)
            font->SetColor(pulseColour);
    }
    const int bx = x + frameOffsetX, by = y + frameOffsetY;
    if (sprite && frame != -1)
        sprite->DrawFrame(static_cast<float>(bx), static_cast<float>(by), frame, 0.0f, 0, true, true, true);
    CLib2D* lib = CLib2D::GetInstance();
    if (sprite && lib)
    {
        float cx = 0, cy = 0, cw = 0, ch = 0;
        // The caller's clip is saved because each fill narrows it. It is put back after each fill,
        // so the caption and later items are not cut to the fill's width.
        lib->GetClipRectF(&cx, &cy, &cw, &ch);
        const int fx = bx + fillOffsetX, fy = by + fillOffsetY;
        // The second fill shows only where it is ahead of the first, which is drawn over it.
        if (secondProgress != 0.0f && secondProgress > progress)
        {
            // With a fill 200 wide, progress 0.25 and second progress 0.75, this draws 150 pixels.
            // The first fill then covers the left 50, leaving 50 to 150 of the second in view.
            lib->IntersectClip(float(fx), float(fy), float(secondVisibleWidth), float(fillHeight));
            sprite->DrawFrame(float(fx), float(fy), secondFillFrame, 0.0f, 0, true, true, true);
            lib->SetClipRect(cx, cy, cw, ch);
        }
        lib->IntersectClip(float(fx), float(fy), float(fillVisibleWidth), float(fillHeight));
        sprite->DrawFrame(float(fx), float(fy), fillFrame, 0.0f, 0, true, true, true);
        lib->SetClipRect(cx, cy, cw, ch);
    }
    if (font)
    {
        // A positive text id takes precedence over the stored caption, and an empty caption draws
        // nothing. The caption is placed from x and y, without the frame offset.
        const char16_t* text = textId > 0 ? GetShownText() : (caption[0] ? caption : nullptr);
        if (text)
            font->DrawString(text, float(x + textOffsetX), float(y + textOffsetY), static_cast<int>(captionFlags));
    }
    // The pulse colour was set on the sprite and the font themselves, so both return to white
    // before anything else draws with them.
    if (pulse)
    {
        if (sprite)
            sprite->SetColor(kPageWhite);
        if (font)
            font->SetColor(kPageWhite);
    }
}
