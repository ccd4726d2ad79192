/*
 * Lets the base panel scroll freely, then corrects the result on every Update. The order matters:
 * WrapChildren first swaps an end child and adjusts the scroll, the base update moves the content,
 * and only then is the nearest child measured and pulled to the centre. SetPosition keeps the
 * origin it was given, so that Relayout can repeat the layout after a swap.
 */
#include "Menus/CustomControls/SnapScroller.h"

#include <cmath>
#include <cstdlib>

SnapScroller::SnapScroller(int spriteId, int frame, int unused, int layout, int w, int h)
    : MenuPanel(spriteId, frame, unused, layout, w, h)
{
    const bool row = layout == MENU_LAYOUT_ROW;
    hScrollEnabled = row ? 1 : 0;
    vScrollEnabled = row ? 0 : 1;
    sizeMode = MENU_SIZE_SCROLLABLE;
}

void SnapScroller::SetPosition(int ox, int oy)
{
    m_originX = ox;
    m_originY = oy;
    MenuPanel::SetPosition(ox, oy);
}

bool SnapScroller::WrapChildren()
{
    const int count = children.Length();
    if (!wrapAround || count <= 2)
        return false;
    const bool row = layoutMode == MENU_LAYOUT_ROW;
    MenuItem* first = children[0];
    MenuItem* last = children[count - 1];
    const int start = row ? x : y, end = row ? x + width : y + height;
    const auto startOf = [row](MenuItem* c) { return row ? c->x : c->y; };
    const auto endOf = [row](MenuItem* c) { return row ? c->x + c->width : c->y + c->height; };
    MenuItem* reference = nullptr;
    // The last child's start is inside the panel, so the first child goes behind it; otherwise the
    // opposite end is tested. At most one child moves per call.
    if (end > startOf(last))
    {
        children.RemoveAt(0);
        children.Add(first);
        reference = last;
    }
    else if (endOf(first) > start)
    {
        children.RemoveAt(count - 1);
        children.PushFront(last);
        reference = first;
    }
    if (!reference)
        return false;
    // The reference child stays where it was on screen: the scroll takes back what the layout moved it.
    const int before = startOf(reference);
    Relayout();
    // If moving a 100 pixel child shifts the reference from 450 to 350, moved is -100 and the
    // scroll grows by 100.
    const int moved = startOf(reference) - before;
    (row ? scrollX : scrollY) -= float(moved);
    Relayout();
    return true;
}

MenuItem* SnapScroller::FindNearestToCentre(int* distance)
{
    const bool row = layoutMode == MENU_LAYOUT_ROW;
    const int centre = row ? x + width / 2 : y + height / 2;
    MenuItem* nearest = nullptr;
    int best = kFarAway;
    for (MenuItem* c : children)
    {
        const int d = (row ? c->x + c->width / 2 : c->y + c->height / 2) - centre;
        if (std::abs(d) < best)
        {
            best = std::abs(d);
            nearest = c;
        }
    }
    if (distance)
        *distance = nearest ? best : kFarAway;
    return nearest;
}

void SnapScroller::Update()
{
    WrapChildren();
    // Saved after the wrap, so the restore below keeps the wrap's correction.
    const float savedX = scrollX, savedY = scrollY;
    MenuPanel::Update();
    // While the panel itself slides to a target, its content holds still inside it.
    if (animating)
    {
        scrollX = float(int(savedX));
        scrollY = float(int(savedY));
    }
    const bool row = layoutMode == MENU_LAYOUT_ROW;
    int distance = kFarAway;
    MenuItem* nearest = FindNearestToCentre(&distance);
    const float fling = row ? flingX : flingY;
    // A zero distance starts no new scroll, so a centred strip stays at rest.
    if (nearest && !dragging && fling == 0.0f && distance != 0)
        ScrollToCenterItem(nearest, true);
}
