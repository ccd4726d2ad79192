/*
 * Scrolls a row or column of items in which one is selected and brought to the centre. Selecting
 * sets the item and a snap direction; Update then moves the scroll step by step until the item's
 * offset is 0, and Settle reports it through the callbacks. A drag moves the scroll directly, and
 * its release either starts a fling, which ends by selecting the nearest item, or selects that
 * item at once. Offsets are read from the items' positions, so a change of the scroll has to be
 * followed by Replace before they are used again.
 */
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// As a result, a search finds nothing when every item is at least this far away, and callers must
// handle null.
constexpr int kStripFarOffset = 10000; // offsets this large never count as nearest
// A fling slower than this ends. The fastest one starts at 200 (kStripMaxSpeed times 0.1) and
// loses 100 per second, so it runs for about 1.8 s.
constexpr float kStripFlingStop = 17.0f;
constexpr float kStripFlingDecay = 100.0f; // per second
constexpr float kStripMaxSpeed = 2000.0f;

int StripSign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
} // namespace

HMenuItemsSlider::HMenuItemsSlider(MenuContainer* p) : MenuContainer("HMenuItemsSlider")
{
    layoutMode = MENU_LAYOUT_ROW;
    dirty = 1;
    sizeMode = MENU_SIZE_SCROLLABLE;
    spacingX = static_cast<int>(20.0f * UIScaleX);
    width = ScreenWidth;
    height = ScreenHeight;
    scrollBarEnabled = 0;
    overscrollX = overscrollY = 0;
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
}

// Starts as a strip without a parent, then replaces the screen size set there with the given one.
HMenuItemsSlider::HMenuItemsSlider(int w, int h) : HMenuItemsSlider(nullptr)
{
    baseX = baseY = 0;
    width = w;
    height = h;
}

MenuContainerSlider::MenuContainerSlider(float w, float h)
    : HMenuItemsSlider(static_cast<int>(w), static_cast<int>(h))
{
    // A strip 500 wide gets a margin of 100. Being non-zero, it is kept by Update, which fills in
    // half the width only for 0.
    stripOverscrollX = static_cast<int>(w / 5.0f);
}

// Places the strip again at its own origin after a scroll change: its base position in a flow
// layout, else the parent's corner, else (0, 0).
void HMenuItemsSlider::Replace()
{
    if (anchorMode == MENU_ANCHOR_FLOW)
        SetPosition(baseX, baseY);
    else if (parent)
        SetPosition(parent->x, parent->y);
    else
        SetPosition(0, 0);
}

// 0 also stands for an item that was added without a value, and so the callbacks that take a value
// mostly skip 0.
int HMenuItemsSlider::ValueOf(MenuItem* item) const
{
    auto it = values.find(item);
    return it == values.end() ? 0 : it->second;
}

// Signed distance from the centred place, positive to the right or below. In a strip at x 0 and
// 500 wide, an item 100 wide at x 300 gives 300 - 200 = 100; taking 100 off the scroll centres it.
int HMenuItemsSlider::OffsetOf(MenuItem* item) const
{
    if (IsColumn())
        return item->y - (height / 2 + y - item->height / 2);
    return item->x - (width / 2 + x - item->width / 2);
}

// With centre set, the point is ignored and the strip's middle counts. The comparison is strict,
// so of two equally near items the earlier child wins.
MenuItem* HMenuItemsSlider::NearestTo(int point, bool centre)
{
    MenuItem* best = nullptr;
    int bestOffset = kStripFarOffset;
    for (MenuItem* child : children)
    {
        int offset = OffsetOf(child);
        if (!centre)
            offset = IsColumn() ? child->y - (point - child->height / 2) : child->x - (point - child->width / 2);
        if (std::abs(offset) < std::abs(bestOffset))
        {
            bestOffset = offset;
            best = child;
        }
    }
    return best;
}

MenuItem* HMenuItemsSlider::FindNearestToCentre() { return NearestTo(0, true); }

void HMenuItemsSlider::AddSliderItem(MenuItem* item, int value)
{
    if (!item)
        return;
    // Must be read before the item is stored below, or no item would count as the first.
    const bool first = values.empty();
    // The base method is called directly because this class's AddItem would also change the
    // selection.
    MenuContainer::AddItem(item);
    item->parent = this;
    values[item] = value;
    // The first item starts in the middle: 500 wide with an item of 100 gives a scroll of 200. The
    // item must therefore have its size before it is added.
    if (first)
    {
        if (IsColumn())
            scrollY = static_cast<float>(height / 2 - item->height / 2);
        else
            scrollX = static_cast<float>(width / 2 - item->width / 2);
    }
    Replace();
}

void HMenuItemsSlider::AddItem(MenuItem* item)
{
    if (!item)
        return;
    MenuContainer::AddItem(item);
    item->parent = this;
    overscrollX = overscrollY = 0;
    // Each added item can move the selection, since the one nearest the centre is chosen anew.
    SelectNearest();
}

// Jumps without animation and without callbacks, because a snap direction of 0 keeps Update from
// calling Settle. An item that is already selected is not centred again; CentreOnItem does that.
void HMenuItemsSlider::SelectItem(MenuItem* item)
{
    if (!item || item == selected)
        return;
    selected = item;
    snapDirection = 0;
    Scroll() -= static_cast<float>(OffsetOf(item));
    Replace();
}

void HMenuItemsSlider::SelectIndex(int index)
{
    if (MenuItem* child = GetChild(index))
        SelectItem(child);
}

void HMenuItemsSlider::SelectIndexAnimated(int index)
{
    MenuItem* child = GetChild(index);
    if (!child || child == selected)
        return;
    selected = child;
    // An item to the right gives 1, for which Update lowers the scroll until the item reaches the
    // centre.
    snapDirection = StripSign(OffsetOf(child));
}

void HMenuItemsSlider::SelectNext()
{
    const int i = selected ? children.IndexOf(selected) : -1;
    if (children.IsEmpty())
        return;
    // Past the last item, or with none selected, it goes to the first one. That item lies towards
    // the start of the strip, hence the direction -1.
    if (i < 0 || i + 1 >= children.Length())
    {
        selected = children[0];
        snapDirection = -1;
        return;
    }
    selected = children[i + 1];
    snapDirection = 1;
}

void HMenuItemsSlider::SelectPrevious()
{
    const int i = selected ? children.IndexOf(selected) : -1;
    // Unlike SelectNext this does not wrap, and it does nothing when no item is selected.
    if (i <= 0)
        return;
    selected = children[i - 1];
    snapDirection = -1;
}

void HMenuItemsSlider::SelectNearest()
{
    MenuItem* nearest = FindNearestToCentre();
    if (!nearest)
        return;
    selected = nearest;
    // The direction is not 0 even for an item already centred, so Update still calls Settle and
    // the callbacks run.
    snapDirection = OffsetOf(nearest) < 0 ? -1 : 1;
}

void HMenuItemsSlider::CentreOnItem(MenuItem* item)
{
    if (!item)
        return;
    Scroll() -= static_cast<float>(OffsetOf(item));
    Replace();
}

// selected and values hold pointers to the removed items and must be cleared with them. An empty
// map also makes the next AddSliderItem centre its item again.
void HMenuItemsSlider::RemoveAllSliderItems()
{
    RemoveAllChildren(true);
    selected = nullptr;
    values.clear();
}

void HMenuItemsSlider::Settle()
{
    // Cleared before the callbacks, so a new snap that one of them starts is not wiped out
    // afterwards.
    snapDirection = 0;
    const int value = ValueOf(selected);
    if (onCentreValue)
        onCentreValue(userData, value);
    if (onCentre)
        onCentre(userData, selected);
    if (onSettleValue)
        onSettleValue(userData, value);
    if (onSettle)
        onSettle(userData, selected);
}

// Moves to the child at once and reports it like a finished snap, which SelectItem alone does not
// do.
void HMenuItemsSlider::EnsureChildVisible(MenuItem* child)
{
    if (child == selected)
        return;
    SelectItem(child);
    Settle();
}

void HMenuItemsSlider::Activate()
{
    if (!selected)
        return;
    if (onActivateValue)
        onActivateValue(userData, ValueOf(selected));
    if (onActivate)
        onActivate(userData, selected);
}

// Extra room that lets the end items of a row reach the centre. With width 500, a selected item of
// 100 and a margin of 100 it is 200 - 100 = 100; margin and room together are 200, the scroll that
// centres a first item of that width.
int HMenuItemsSlider::EdgeRoom() const
{
    if (!selected)
        return 0;
    return IsColumn() ? 0 : (width - selected->width) / 2 - stripOverscrollX;
}

// Reports an item passing the centre. It keeps no record of the last one, so the same item is
// reported again at each call. With withZero, items of value 0 reach onCentre too, but not
// onCentreValue.
void HMenuItemsSlider::Announce(MenuItem* item, bool withZero)
{
    if (!item)
        return;
    const int value = ValueOf(item);
    if (value != 0 && onCentreValue)
        onCentreValue(userData, value);
    if ((withZero || value != 0) && onCentre)
        onCentre(userData, item);
}

void HMenuItemsSlider::Update()
{
    // 0 means not set yet. It is filled in here and not in the constructor, so a size given later
    // is taken into account.
    if (stripOverscrollX == 0)
        stripOverscrollX = width / 2;
    if (stripOverscrollY == 0)
        stripOverscrollY = height / 2;
    const bool column = IsColumn();
    float& scroll = Scroll();
    // The strip keeps its own margins: the container's spring-back would pull the selected item away.
    overscrollX = overscrollY = 0;
    if (flingSpeed == 0.0f)
    {
        if (selected)
        {
            const float step = UIScaleX * 33.0f * 20.0f * FrameTime;
            const int d = OffsetOf(selected);
            const float before = scroll;
            if (d == 0 && snapDirection != 0)
                Settle();
            else if (snapDirection > 0 && d != 0)
            {
                scroll -= step;
                // The item has passed the centre, so this step is dropped and the scroll set
                // exactly. With steps of 11 an offset of 25 goes to 14, 3 and -8; the next update
                // then adds 8 and settles.
                if (d < 0)
                {
                    scroll = before - static_cast<float>(d);
                    Replace();
                    Settle();
                }
            }
            else if (snapDirection < 0 && d != 0)
            {
                scroll += step;
                if (d > 0)
                {
                    scroll = before - static_cast<float>(d);
                    Replace();
                    Settle();
                }
            }
        }
        // The bar starts to fade only when no snap is running and no pointer holds the strip.
        if (snapDirection == 0 && !held && barFadeState == MENU_BAR_SHOWN)
            barFadeState = MENU_BAR_FADING_OUT;
        Replace();
        MenuContainer::Update();
        return;
    }
    const float speedScale = column ? UIScaleY : UIScaleX;
    // Moves by whole pixels: speed 50 at scale 1 and a step of 1/60 s gives 16.67, cut to 16.
    scroll += static_cast<float>(static_cast<int>(speedScale * flingSpeed * 20.0f * FrameTime));
    flingSpeed -= (flingSpeed > 0.0f ? 1.0f : -1.0f) * kStripFlingDecay * FrameTime;
    if (std::fabs(flingSpeed) < kStripFlingStop)
        flingSpeed = 0.0f;
    Replace();
    MenuContainer::Update();
    const int g = EdgeRoom();
    // With width 500, content 1100, margin 100 and room 100 the scroll runs from -800 to 200. At
    // -800 the content ends at 300, so a last item 100 wide is centred.
    const float low = column ? static_cast<float>(height - contentH - stripOverscrollY)
                             : static_cast<float>(width - contentW - stripOverscrollX - g);
    const float high = column ? static_cast<float>(stripOverscrollY) : static_cast<float>(g + stripOverscrollX);
    if (scroll < low || scroll > high)
    {
        // std::clamp needs ordered bounds. For short content low can exceed high, and the strip
        // then rests at high.
        scroll = std::clamp(scroll, std::min(low, high), high);
        // Reaching an end stops the fling, so the test below selects the nearest item in the same
        // update.
        flingSpeed = 0.0f;
        Replace();
    }
    if (std::fabs(flingSpeed) < 1.0f)
    {
        flingSpeed = 0.0f;
        SelectNearest();
    }
    MenuItem* nearest = nullptr;
    int bestOffset = kStripFarOffset;
    for (MenuItem* child : children)
    {
        const int offset = column ? child->y - (height / 2 + baseY - child->height / 2)
                                  : child->x - (width / 2 + baseX - child->width / 2);
        if (std::abs(offset) < std::abs(bestOffset))
        {
            bestOffset = offset;
            nearest = child;
        }
    }
    Announce(nearest, false);
}

bool HMenuItemsSlider::OnPointerDown(int px, int py)
{
    flingSpeed = 0.0f;
    pressX = lastX = px;
    pressY = lastY = py;
    prevX = prev2X = px;
    prevY = prev2Y = py;
    pressTime = GetTimeSeconds();
    pressedChild = nullptr;
    axis = 0;
    dragged = 0;
    // The first child that accepts the press ends the search. If none accepts, the last one under
    // the pointer is kept, and it still gets the moves and the release.
    for (MenuItem* child : inputOrder)
    {
        if (!child->enabled || !child->Contains(px, py, 0, 0))
            continue;
        pressedChild = child;
        if (child->OnPointerDown(px, py))
            break;
    }
    held = 1;
    // The strip takes the press even between items, so a drag can start in a gap.
    return true;
}

bool HMenuItemsSlider::OnPointerMove(int px, int py)
{
    // The first move after a press fixes the axis until the next press; equal distances count as
    // horizontal.
    if (axis == 0)
        axis = std::abs(lastX - px) < std::abs(lastY - py) ? 2 : 1;
    // A child that uses the move ends it here. The strip then does not scroll, and this move does
    // not mark a drag.
    if (pressedChild && ((axis == 1 && contentH > 0) || (axis == 2 && contentW > 0)) &&
        pressedChild->OnPointerMove(px, py))
        return true;
    bool moved = false;
    if (held)
    {
        const bool column = IsColumn();
        const bool horizontal = !column && axis == 1 && (contentW > width || freeOverscrollX);
        const bool vertical = column && axis == 2 && (contentH > height || freeOverscrollY);
        if (horizontal || vertical)
        {
            const int g = EdgeRoom();
            const float d = static_cast<float>(horizontal ? lastX - px : lastY - py);
            const float L = static_cast<float>(horizontal ? g + stripOverscrollX : stripOverscrollY);
            const int size = horizontal ? width : height, content = horizontal ? contentW : contentH;
            float& scroll = Scroll();
            // How far the view lies beyond the content's end. Width 500, content 1100 and scroll
            // -650 give 50; with a limit of 200 the pull then moves by 0.75 of the pointer's
            // distance.
            const float over = -(static_cast<float>(content - size) + scroll);
            float step = d;
            // The pull past either end is resisted in proportion to how far it already went (none without a margin).
            if (L != 0.0f && over > 0.0f && d >= 0.0f)
                step = (1.0f - over / L) * d;
            else if (L != 0.0f && over <= 0.0f && scroll > 0.0f && d <= 0.0f)
                step = (1.0f - scroll / L) * d;
            const float before = scroll;
            scroll -= step;
            const float low = static_cast<float>(size - (horizontal ? stripOverscrollX : stripOverscrollY) - content - g);
            scroll = std::clamp(scroll, std::min(low, L), L);
            moved = scroll != before;
        }
        prev2X = prevX;
        prev2Y = prevY;
        prevX = lastX;
        prevY = lastY;
        lastX = px;
        lastY = py;
        Replace();
        // Measured from the press point, not from the last move, and it stays set even if the
        // pointer comes back.
        if (std::fabs(static_cast<float>(pressX - px)) > kTapReach * UIScaleX ||
            std::fabs(static_cast<float>(pressY - py)) > kTapReach * UIScaleY)
            dragged = 1;
    }
    Announce(FindNearestToCentre(), true);
    return moved;
}

// The point is a position along the strip's own axis. The selected item is activated only if the
// point lies within it, for example 200 to 300 for an item 100 wide at 200. Another item is only
// selected, and Update brings it to the centre.
void HMenuItemsSlider::Tap(MenuItem* item, int point)
{
    if (!item)
        return;
    if (item == selected)
    {
        snapDirection = StripSign(OffsetOf(item));
        const int centre = IsColumn() ? item->y + item->height / 2 : item->x + item->width / 2;
        const int half = IsColumn() ? item->height / 2 : item->width / 2;
        if (std::abs(point - centre) <= half)
        {
            if (onActivateValue)
                onActivateValue(userData, ValueOf(item));
            if (onActivate)
                onActivate(userData, item);
        }
        return;
    }
    selected = item;
    snapDirection = StripSign(OffsetOf(item));
    const int value = ValueOf(item);
    if (value != 0 && onSelectValue)
        onSelectValue(userData, value);
}

bool HMenuItemsSlider::OnPointerUp(int px, int py)
{
    if (children.IsEmpty())
        return true;
    held = 0;
    bool childTook = false;
    if (MenuItem* child = pressedChild)
    {
        // After a drag the child gets a cancel, so scrolling the strip does not press the item
        // under the pointer.
        if (dragged)
            child->OnPointerCancel();
        else
            childTook = child->OnPointerUp(px, py);
    }
    pressedChild = nullptr;
    if (dragged)
    {
        releaseTime = GetTimeSeconds();
        const bool column = IsColumn();
        const int travelled = column ? pressY - py : pressX - px;
        float v = 0.0f;
        // Equal times would divide by zero, and a travel of 10 pixels or less is too short to
        // fling.
        if (pressTime != releaseTime && std::abs(travelled) > 10)
        {
            // Average speed over the whole press. From 100 to 300 in 0.25 s is -200 / -0.25 = 800,
            // halved to 400 at scale 1, which starts a fling of 40 to the right.
            v = static_cast<float>(travelled) / (pressTime - releaseTime) / (2.0f * (column ? UIScaleY : UIScaleX));
            v = std::clamp(v, -kStripMaxSpeed, kStripMaxSpeed);
        }
        if (std::fabs(v) > 10.0f)
            flingSpeed = v * 0.1f;
        else
            SelectNearest();
        dragged = 0;
        return true;
    }
    // While a snap runs, a tap selects and activates nothing in the strip.
    if (snapDirection != 0)
        return true;
    const int point = IsColumn() ? py : px;
    MenuItem* item = NearestTo(point, false);
    if (item && item == selected)
    {
        Tap(item, point);
        // For the selected item the result tells whether its child took the release; a tap on
        // another item counts as taken.
        return childTook;
    }
    Tap(item, point);
    return true;
}

void HMenuItemsSlider::OnPointerCancel()
{
    held = 0;
    if (pressedChild)
        pressedChild->OnPointerCancel();
    if (dragged)
    {
        // A cancelled drag starts no fling, but the strip must not stay between two items.
        SelectNearest();
        dragged = 0;
    }
    else
    {
        const int centre = IsColumn() ? y + height / 2 : x + width / 2;
        Tap(FindNearestToCentre(), centre);
    }
    pressedChild = nullptr;
    scrollBarDrag = 0;
}

void HMenuItemsSlider::Draw()
{
    MenuContainer::Draw();
    if (separatorSprite < 0 || separatorFrame < 0 || children.IsEmpty())
        return;
    CSprite* sprite = MenuSprite(separatorSprite);
    if (!sprite)
        return;
    // Separators stand half a spacing before the first item and after each one, so three items get
    // four. With spacing 20 they are 10 from the item's edge.
    const float half = spacingX / 2.0f;
    MenuItem* first = children[0];
    sprite->DrawFrame(first->x - half, static_cast<float>(first->y), separatorFrame, 0.0f, 0, true, true, true);
    for (MenuItem* child : children)
        sprite->DrawFrame(child->x + child->width + half, static_cast<float>(child->y), separatorFrame, 0.0f, 0, true,
                          true, true);
}
