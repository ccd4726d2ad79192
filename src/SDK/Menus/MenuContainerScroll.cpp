// The container's pointer dispatch, drag scrolling with elastic overscroll, fling, spring-back, animated
// scrolling to an item and the fading scroll bar.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDragThreshold = 3.0f;     // touch units, scaled by the UI scales
constexpr float kOverscrollResist = 1.2f;  // content stops following at 1/1.2 of the limit
constexpr float kFlingDecay = 600.0f;      // pixels per second, each second
constexpr float kFlingStop = 17.0f;        // pixels per second
constexpr float kFlingEdgeDamping = 0.6f;  // per update that ends past either end
constexpr float kSpringSpeed = 700.0f;     // pixels per second, plus as much again per limit of overshoot
constexpr float kScrollAnimStep = 20.0f;   // pixels per update, times the sprite scale
} // namespace

// Offsets run from 0 at the start of the content down to size - content at its end, and delta is
// the last pointer position minus the new one, so subtracting it makes the content follow the
// finger. Past either end only part of the delta counts: with a limit of 120 and 60 pixels of
// overshoot the factor is 1 - 60 / 120 * 1.2 = 0.4, so a 10 pixel drag moves 4. A limit of 0
// switches the resistance off and leaves the clamp as a hard stop.
float MenuContainer::DragAxis(float offset, float delta, int limit, int size, int content)
{
    const float over = -(static_cast<float>(content - size) + offset);
    const double m = limit;
    if (limit != 0 && over > 0.0f)
        offset -= static_cast<float>((1.0 - over / m * kOverscrollResist) * delta);
    else if (limit != 0 && offset > 0.0f)
        offset -= static_cast<float>((1.0 - offset / m * kOverscrollResist) * delta);
    else
        offset -= delta;
    // std::clamp is undefined when its low bound exceeds the high one, which happens here if the
    // content is shorter than the view by more than twice the limit. The offset is then returned
    // unclamped.
    const float low = static_cast<float>(size - limit - content), high = static_cast<float>(limit);
    return low <= high ? std::clamp(offset, low, high) : offset;
}

void MenuContainer::Reposition()
{
    if (parent && anchorMode == MENU_ANCHOR_OFFSET)
        SetPosition(parent->x, parent->y);
    else if (anchorMode == MENU_ANCHOR_FIXED || !parent)
        SetPosition(0, 0);
    else
        parent->SetPosition(0, 0);
}

bool MenuContainer::OnPointerMove(int px, int py)
{
    if (inertia)
    {
        // The samples form a ring of four slots. OnPointerDown fills slot 0 and each move
        // overwrites the oldest one, while sampleCount keeps growing and is capped only where
        // OnPointerUp reads it.
        sampleIndex = (sampleIndex + 1) % 4;
        sampleX[sampleIndex] = static_cast<float>(px);
        sampleY[sampleIndex] = static_cast<float>(py);
        sampleTime[sampleIndex] = GetTimeSeconds();
        ++sampleCount;
    }
    if (scrollBarEnabled && scrollBarDrag && height < contentH && vScrollEnabled && px > x + width - barFrameW)
    {
        const int dy = py - lastY;
        lastX = px;
        lastY = py;
        if (dy == 0)
            return true;
        // The thumb travels height - barFrameH pixels while scrollY goes from 0 to height -
        // contentH, so thumb movement is scaled by their ratio. With height 400, contentH 1000 and
        // a 100 pixel thumb, moving it 30 pixels adds -600 * 30 / 300 = -60 to scrollY.
        const int track = height - barFrameH;
        const int thumb = y + static_cast<int>(scrollY / static_cast<float>(height - contentH) * track) + dy;
        if (thumb >= y && thumb <= y + track && track != 0)
            scrollY += static_cast<float>(height - contentH) * dy / track;
        else if (thumb < y)
            scrollY = 0.0f;
        Reposition();
        return true;
    }
    // The pressed child sees the move first. If it claims the move, as a nested scroller can, this
    // container does not drag as well unless alwaysScrollable is set.
    bool moved = pressedChild ? pressedChild->OnPointerMove(px, py) : false;
    const bool larger = width < contentW || height < contentH;
    if (alwaysScrollable || (!moved && held && sizeMode == MENU_SIZE_SCROLLABLE && larger))
    {
        // The threshold decides only whether the gesture still counts as a tap; the scrolling
        // below starts without waiting for it. Once set, dragging lasts until the next press or
        // ResetScroll, and OnPointerUp then withholds the tap from the child and may start a
        // fling.
        if (std::fabs(static_cast<float>(lastX - px)) > kDragThreshold * UIScaleX ||
            std::fabs(static_cast<float>(lastY - py)) > kDragThreshold * UIScaleY)
            dragging = 1;
        if ((width < contentW && hScrollEnabled) || scrollX != 0.0f)
        {
            scrollX = DragAxis(scrollX, static_cast<float>(lastX - px), overscrollX, width, contentW);
            moved = true;
        }
        if (height < contentH && vScrollEnabled)
        {
            scrollY = DragAxis(scrollY, static_cast<float>(lastY - py), overscrollY, height, contentH);
            moved = true;
        }
        else if (scrollY != 0.0f)
        {
            const float d = static_cast<float>(lastY - py);
            if (scrollY > 0.0f && d > 0.0f)
                scrollY = std::max(scrollY - d, static_cast<float>(-overscrollY));
            else if (scrollY < 0.0f && d < 0.0f)
                scrollY = std::min(scrollY - d, static_cast<float>(overscrollY));
        }
        lastX = px;
        lastY = py;
    }
    if (moved)
        Reposition();
    return blocksInput || moved;
}

bool MenuContainer::OnPointerDown(int px, int py)
{
    // A container in grow mode also takes presses outside its own box, so its children can be
    // reached there.
    if (!Contains(px, py, 0, 0) && sizeMode != MENU_SIZE_GROW)
        return false;
    if (inertia)
    {
        // The press itself becomes sample 0, which gives even a short drag a starting point for
        // its speed, and touching the content stops a running fling.
        sampleX[0] = static_cast<float>(px);
        sampleY[0] = static_cast<float>(py);
        sampleTime[0] = GetTimeSeconds();
        sampleIndex = sampleCount = 0;
        flingX = flingY = 0.0f;
    }
    if (scrollBarEnabled)
        barFadeState = MENU_BAR_FADING_IN;
    pressedChild = nullptr;
    dragging = 0;
    bool taken = false;
    // In scrollable mode without pressImmediately the child is only remembered, because the
    // gesture may still become a drag. The loop ends early only when a child takes the press;
    // otherwise pressedChild ends up as the last enabled child under the pointer in inputOrder.
    for (MenuItem* child : inputOrder)
    {
        if (!child->enabled || !child->Contains(px, py, 0, 0))
            continue;
        pressedChild = child;
        if (sizeMode != MENU_SIZE_SCROLLABLE || pressImmediately)
            taken = child->OnPointerDown(px, py);
        if (taken)
            break;
    }
    // held is set only when no child took the press. It allows OnPointerMove to drag and stops
    // Update from running the fling or the spring-back under the finger.
    if (!taken)
    {
        lastX = px;
        lastY = py;
        held = 1;
    }
    return (pressedChild && sizeMode == MENU_SIZE_SCROLLABLE) || blocksInput || taken;
}

bool MenuContainer::OnPointerUp(int px, int py)
{
    if (inertia && dragging)
    {
        // The speed is measured over at most the last three moves, so a slow start does not weaken
        // a quick flick. After six moves sampleIndex is 2 and back is 3, so oldest is (2 - 3 + 4)
        // % 4 = 3, the slot written by the third move.
        const int back = std::min(sampleCount, 3);
        const int oldest = (sampleIndex - back + 4) % 4;
        const float now = GetTimeSeconds();
        // Equal times would divide by zero below, so such a release starts no fling.
        if (now != sampleTime[oldest])
        {
            const float dt = now - sampleTime[oldest];
            if (width < contentW && hScrollEnabled)
                flingX = (px - sampleX[oldest]) / dt;
            if (height < contentH && vScrollEnabled)
                flingY = (py - sampleY[oldest]) / dt;
        }
    }
    // When a fling has started, the bar stays visible and the fade-out is left to FlingAxis or
    // SpringAxis once the content settles.
    if (flingX == 0.0f && flingY == 0.0f)
        barFadeState = MENU_BAR_FADING_OUT;
    if (scrollBarDrag)
    {
        scrollBarDrag = 0;
        pressedChild = nullptr;
        return true;
    }
    bool answer = false;
    if (MenuItem* child = pressedChild)
    {
        if (sizeMode != MENU_SIZE_SCROLLABLE || pressImmediately)
            answer = child->OnPointerUp(px, py);
        else if (!dragging)
        {
            // A tap in a scrollable list: the press and the release arrive together.
            child->OnPointerDown(px, py);
            // The press can run code that clears pressedChild, for example through ResetScroll or
            // ForgetItem when the child is deleted. Comparing the pointers first keeps the release
            // from reaching a child that is gone.
            if (pressedChild == child)
                answer = child->OnPointerUp(px, py);
        }
    }
    held = 0;
    pressedChild = nullptr;
    return blocksInput || answer;
}

void MenuContainer::OnPointerCancel()
{
    held = 0;
    if (pressedChild)
        pressedChild->OnPointerCancel();
    scrollBarDrag = 0;
    pressedChild = nullptr;
}

namespace
{
// One axis of the fling: decay, damping past either end, stop at the overscroll limit.
void FlingAxis(float& v, float& offset, int size, int content, int limit, int32_t& barFadeState)
{
    // Update calls this for both axes when either one moves. Without this return the decay step
    // would give a resting axis a speed of its own.
    if (v == 0.0f)
        return;
    v -= (v > 0.0f ? 1.0f : -1.0f) * FrameTime * kFlingDecay;
    if (std::fabs(v) < kFlingStop)
    {
        v = 0.0f;
        barFadeState = MENU_BAR_FADING_OUT;
    }
    offset += FrameTime * v;
    const float end = static_cast<float>(size - content);
    if (offset >= 0.0f || offset <= end)
    {
        v *= kFlingEdgeDamping;
        // At the limit the speed drops to zero, which is what lets the spring-back in Update take
        // over and pull the content to its end.
        if (offset >= limit)
        {
            offset = static_cast<float>(limit);
            v = 0.0f;
        }
        else if (offset <= end - limit)
        {
            offset = end - limit;
            v = 0.0f;
        }
    }
}

// One axis of the spring-back of over-pulled content.
void SpringAxis(float& offset, int size, int content, int limit, int32_t& barFadeState)
{
    // The caller guarantees content > size and a nonzero limit, so end is negative, the two
    // branches exclude each other and the division is valid. The pull is 1400 pixels per second at
    // the full limit, 1050 at half of it and close to 700 near the end, where the offset is set
    // exactly so that the spring stops.
    const float end = static_cast<float>(size - content);
    if (offset < end)
    {
        const float over = end - offset;
        offset += FrameTime * (kSpringSpeed + kSpringSpeed * over / limit);
        if (offset >= end)
        {
            offset = end;
            barFadeState = MENU_BAR_FADING_OUT;
        }
    }
    else if (offset > 0.0f)
    {
        offset -= FrameTime * (kSpringSpeed + kSpringSpeed * offset / limit);
        if (offset <= 0.0f)
        {
            offset = 0.0f;
            barFadeState = MENU_BAR_FADING_OUT;
        }
    }
}
} // namespace

void MenuContainer::Update()
{
    if (inertia && !held && (flingX != 0.0f || flingY != 0.0f))
    {
        FlingAxis(flingX, scrollX, width, contentW, overscrollX, barFadeState);
        FlingAxis(flingY, scrollY, height, contentH, overscrollY, barFadeState);
        dirty = 1;
    }
    if (sizeMode == MENU_SIZE_SCROLLABLE && !held)
    {
        const float beforeX = scrollX, beforeY = scrollY;
        // The spring waits until the fling on its axis has ended; otherwise the two would push the
        // same offset in opposite directions.
        if (contentW > width && overscrollX != 0 && flingX == 0.0f)
            SpringAxis(scrollX, width, contentW, overscrollX, barFadeState);
        if (contentH > height && overscrollY != 0 && flingY == 0.0f)
            SpringAxis(scrollY, height, contentH, overscrollY, barFadeState);
        if (beforeX != scrollX || beforeY != scrollY)
            dirty = 1;
    }
    if (animScrollX)
    {
        // The horizontal animation moves by a fixed step per update, whatever the frame time, and
        // ends early if it reaches either end of the content.
        const float step = kScrollAnimStep * SpriteScale;
        if (scrollX == scrollTarget)
            animScrollX = 0;
        else if (std::fabs(scrollTarget - scrollX) > step)
        {
            scrollX += scrollTarget > scrollX ? step : -step;
            if (scrollX > 0.0f)
            {
                scrollX = 0.0f;
                animScrollX = 0;
            }
            else if (scrollX < static_cast<float>(width - contentW))
            {
                scrollX = static_cast<float>(width - contentW);
                animScrollX = 0;
            }
            dirty = 1;
        }
        else
        {
            scrollX = scrollTarget;
            animScrollX = 0;
            dirty = 1;
        }
    }
    if (animScrollY)
    {
        if (scrollY == scrollTarget)
            animScrollY = 0;
        else if (std::fabs(scrollTarget - scrollY) > kScrollAnimStep * SpriteScale)
        {
            // The vertical animation covers half of the remaining distance each update and snaps
            // when one step or less is left. At a sprite scale of 1, a distance of 320 shrinks to
            // 160, 80, 40 and 20, and the next update lands on the target.
            scrollY += (scrollTarget - scrollY) * 0.5f;
            dirty = 1;
        }
        else
        {
            scrollY = scrollTarget;
            animScrollY = 0;
            dirty = 1;
        }
    }
    MenuItem::Update();
    for (int i = 0; i < children.Length(); ++i)
        children[i]->Update();
    if (barFadeState == MENU_BAR_FADING_IN)
    {
        // Alpha changes by the frame time, so a full fade takes one second, and a fade that is
        // reversed halfway continues from the current alpha.
        barAlpha += FrameTime;
        if (barAlpha >= 1.0f)
        {
            barAlpha = 1.0f;
            barFadeState = MENU_BAR_SHOWN;
        }
    }
    else if (barFadeState == MENU_BAR_FADING_OUT)
    {
        barAlpha -= FrameTime;
        if (barAlpha <= 0.0f)
        {
            barAlpha = 0.0f;
            barFadeState = MENU_BAR_HIDDEN;
        }
    }
}

namespace
{
// The immediate path also clears the animation flag, or an animation still running would pull the
// offset away again on the next update.
void StartScroll(float& offset, float target, bool animated, float& scrollTarget, uint8_t& anim)
{
    if (animated)
    {
        scrollTarget = target;
        anim = 1;
    }
    else
    {
        offset = target;
        anim = 0;
    }
}
} // namespace

void MenuContainer::ScrollToCenterItem(MenuItem* item, bool animated)
{
    if (!item)
        return;
    if (width < contentW)
    {
        // d is how far the item's centre lies from the view's centre. With x 0, width 400,
        // contentW 1000 and scrollX 0, an item at 500 that is 100 wide gives d = 350 and a target
        // of -350, while one at 900 gives -750, which is clamped to -600 so the view stays within
        // the content.
        const int d = item->width / 2 + item->x - x - width / 2;
        if (d != 0)
            StartScroll(scrollX, std::clamp(scrollX - d, static_cast<float>(width - contentW), 0.0f), animated,
                        scrollTarget, animScrollX);
    }
    if (height < contentH)
    {
        const int d = item->height / 2 + item->y - y - height / 2;
        if (d != 0)
            StartScroll(scrollY, std::clamp(scrollY - d, static_cast<float>(height - contentH), 0.0f), animated,
                        scrollTarget, animScrollY);
    }
    dirty = 1;
}

void MenuContainer::ScrollItemIntoView(MenuItem* item, bool animated)
{
    if (!item)
        return;
    if ((width < contentW && hScrollEnabled) || scrollX != 0.0f)
    {
        // Only the smallest shift that reveals the item is made, and none if it is already inside.
        // For a view from 0 to 300, an item from 280 to 330 gives d = 30. The leading edge is
        // tested first, so it decides for an item that sticks out on both sides.
        int d = 0;
        if (item->x < x)
            d = item->x - x;
        else if (item->x + item->width > x + width)
            d = item->x + item->width - (x + width);
        if (d != 0)
            StartScroll(scrollX, scrollX - d, animated, scrollTarget, animScrollX);
    }
    if ((height < contentH && vScrollEnabled) || scrollY != 0.0f)
    {
        int d = 0;
        if (item->y < y)
            d = item->y - y;
        else if (item->y + item->height > y + height)
            d = item->y + item->height - (y + height);
        if (d != 0)
            StartScroll(scrollY, scrollY - d, animated, scrollTarget, animScrollY);
    }
    dirty = 1;
}

void MenuContainer::ResetScroll(bool animated)
{
    // Dropping the pressed child means that a release still to come does not activate it.
    pressedChild = nullptr;
    dragging = 0;
    if (animated)
    {
        scrollTarget = 0.0f;
        animScrollX = scrollX != 0.0f;
        animScrollY = scrollY != 0.0f;
    }
    else
    {
        scrollX = scrollY = 0.0f;
        animScrollX = animScrollY = 0;
    }
    flingX = flingY = 0.0f;
    if (scrollBarEnabled && sizeMode == MENU_SIZE_SCROLLABLE && (contentW > width || contentH > height))
    {
        // The bar jumps to full alpha and fades out at once, a short hint that there is more
        // content than fits.
        barAlpha = 1.0f;
        barFadeState = MENU_BAR_FADING_OUT;
    }
    dirty = 1;
}

void MenuContainer::EnsureChildVisible(MenuItem*)
{
    if (parent)
        parent->EnsureChildVisible(this);
}
