/*
 * Keeps one menu element placed on screen and moves it between named positions. Callers change the
 * base position, directly, through a sprite frame or through the animator, and SetPosition turns
 * it into the final x and y that hit tests read. Update advances the animation and then either
 * repositions the item itself or marks its parent dirty. The slide calls are built from a snap
 * followed by an animation between two reserved targets. Stacking and input priority are passed on
 * to the parent.
 */
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/MenuItem.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <cstdint>
#include <cstring>

MenuItem* FocusedMenuItem = nullptr;

namespace
{
// Counts constructions only; the destructor does not lower it.
int64_t g_itemsMade = 0;
}

int64_t MenuItem::MadeCount() { return g_itemsMade; }

MenuItem::MenuItem(const char* itemName)
{
    ++g_itemsMade;
    const char* source = itemName ? itemName : "MenuItem";
    // The copy stops at 63 characters, and name starts zero-filled, so a longer name is cut but
    // still terminated.
    std::strncpy(name, source, sizeof(name) - 1);
}

MenuItem::~MenuItem()
{
    for (TAnimTargetPos* target : animTargets)
        delete target;
    // A deleted item must not stay the focus or the press of anything: later draws and releases would
    // reach freed memory.
    if (FocusedMenuItem == this)
        FocusedMenuItem = nullptr;
    // Every ancestor is told, not just the direct parent, because a frame higher up can hold this
    // item as its focusedItem.
    for (MenuContainer* p = parent; p; p = p->parent)
        p->ForgetItem(this);
}

void MenuItem::SetPosition(int ox, int oy)
{
    if (anchorMode == MENU_ANCHOR_OFFSET)
    {
        // The base stays relative here and only x and y take the offset, so repeated calls do not
        // add up. In the flow case below, the base is overwritten with the position handed in.
        x = ox + baseX;
        y = oy + baseY;
    }
    else if (anchorMode == MENU_ANCHOR_FIXED)
    {
        x = baseX;
        y = baseY;
    }
    else
    {
        x = ox;
        y = oy;
        baseX = ox;
        baseY = oy;
    }
    // The left bit wins over centre and right, so a centred item must have it cleared. With x at
    // 120 and width 51, centring gives 120 - 25 = 95. The top bit works the same way for y.
    if (!(flags & MENU_ALIGN_LEFT))
    {
        if (flags & MENU_ALIGN_HCENTER)
            x -= width / 2;
        else if (flags & MENU_ALIGN_RIGHT)
            x -= width;
    }
    if (!(flags & MENU_ALIGN_TOP))
    {
        if (flags & MENU_ALIGN_VCENTER)
            y -= height / 2;
        else if (flags & MENU_ALIGN_BOTTOM)
            y -= height;
    }
    if (parent && anchorMode != MENU_ANCHOR_FIXED)
    {
        // Scroll is added last and only to x and y, so the base never absorbs it. The sum is cut
        // toward zero: 95 with a scroll of -10.5 gives 84.
        x = static_cast<int>(static_cast<float>(x) + parent->scrollX);
        y = static_cast<int>(static_cast<float>(y) + parent->scrollY);
    }
}

MenuItem* MenuItem::HitTest(int px, int py) { return Contains(px, py, 0, 0) ? this : nullptr; }

bool MenuItem::Contains(int px, int py, int marginX, int marginY)
{
    const float mx = marginX * UIScaleX, my = marginY * UIScaleX;
    const float fx = static_cast<float>(px), fy = static_cast<float>(py);
    return x - mx <= fx && fx <= x + width + mx && y - my <= fy && fy <= y + height + my;
}

void MenuItem::Update()
{
    // Flow items are left out because SetPosition overwrites their base, which is the value being
    // animated.
    if ((anchorMode == MENU_ANCHOR_OFFSET || anchorMode == MENU_ANCHOR_FIXED) && animating)
    {
        animRemaining -= FrameTime;
        if (animRemaining <= 0.0f)
        {
            // The end lands exactly on the target instead of on an interpolated value. This branch
            // also takes a duration of zero, so the division below is never reached with one.
            baseX = static_cast<int>(animTargetX);
            baseY = static_cast<int>(animTargetY);
            IsAnimDone();
            animating = 0;
        }
        else
        {
            // Linear progress from 0 to 1: with a duration of 2 and 0.5 seconds remaining, t is
            // 0.75, and a move from 100 to 200 stands at 175.
            const float t = 1.0f - animRemaining / animDuration;
            baseX = static_cast<int>(animStartX + (animTargetX - animStartX) * t);
            baseY = static_cast<int>(animStartY + (animTargetY - animStartY) * t);
        }
        dirty = 1;
    }
    if (!dirty)
        return;
    dirty = 0;
    if (anchorMode != MENU_ANCHOR_FIXED && parent)
    {
        // The offset and scroll of such an item come from its parent, so the request goes up one
        // level. Only fixed or parentless items can place themselves from (0, 0).
        parent->dirty = 1;
        return;
    }
    SetPosition(0, 0);
}

MenuItem::TAnimTargetPos* MenuItem::FindAnimTarget(int id)
{
    for (TAnimTargetPos* target : animTargets)
        if (target->id == id)
            return target;
    return nullptr;
}

void MenuItem::SetAnimTarget(int id, float tx, float ty)
{
    if (TAnimTargetPos* target = FindAnimTarget(id))
    {
        target->x = tx;
        target->y = ty;
        return;
    }
    // The item owns its targets and deletes them in its destructor. An id that exists is updated
    // in place above, so ids stay unique.
    animTargets.Add(new TAnimTargetPos{id, tx, ty});
}

Vector2 MenuItem::GetAnimTarget(int id)
{
    const TAnimTargetPos* target = FindAnimTarget(id);
    return target ? Vector2(target->x, target->y) : Vector2(0.0f, 0.0f);
}

void MenuItem::AnimateToTarget(int id, float seconds)
{
    const TAnimTargetPos* target = FindAnimTarget(id);
    // An unknown id leaves any animation already running untouched.
    if (!target)
        return;
    animTargetX = target->x;
    animTargetY = target->y;
    // The start is the current base, so a new call in the middle of a move continues from where
    // the item stands.
    animStartX = static_cast<float>(baseX);
    animStartY = static_cast<float>(baseY);
    animTargetId = static_cast<float>(id);
    animDuration = animRemaining = seconds;
    animating = 1;
}

namespace
{
// The classic fast inverse square root (two Newton steps); the speed-based animation keeps its result.
float MenuFastInvSqrt(float value)
{
    uint32_t bits;
    // The bits are copied with memcpy because reading a float through an integer pointer would
    // break the aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    bits = 0x5F3759DFu - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, sizeof(r));
    const float half = value * 0.5f;
    r = r * (1.5f - half * r * r);
    r = r * (1.5f - half * r * r);
    return r;
}
} // namespace

void MenuItem::AnimateToTargetAtSpeed(int id, float value)
{
    const TAnimTargetPos* target = FindAnimTarget(id);
    if (!target)
        return;
    // Called first to fill in the start and target points that the distance is measured from; its
    // zero duration is replaced below.
    AnimateToTarget(id, 0.0f);
    const float dx = animTargetX - animStartX, dy = animTargetY - animStartY;
    const float squared = dx * dx + dy * dy;
    // Multiplying the square by its inverse root gives the root: 30 across and 40 down make 2500,
    // so about 50. Zero is kept out of the root and the division, and the move then ends at the
    // next Update.
    const float distance = squared > 0.0f ? MenuFastInvSqrt(squared) * squared : 0.0f;
    animDuration = animRemaining = distance > 0.0f ? value / distance : 0.0f;
}

void MenuItem::SnapToTarget(int id)
{
    const TAnimTargetPos* target = FindAnimTarget(id);
    if (!target)
        return;
    baseX = static_cast<int>(target->x);
    baseY = static_cast<int>(target->y);
    // Stops a running animation, which would otherwise overwrite the snapped base at the next
    // Update.
    animating = 0;
    animTargetId = static_cast<float>(id);
    dirty = 1;
}

bool MenuItem::IsAnimDone()
{
    return animRemaining <= 0.0f ||
           (animTargetX == static_cast<float>(baseX) && animTargetY - static_cast<float>(baseY) <= 0.0f);
}

void MenuItem::SetSlideTargets(float hiddenX, float hiddenY)
{
    // The base at the time of the call becomes the shown position, so place the item before
    // calling this.
    SetAnimTarget(MENU_TARGET_SHOWN, static_cast<float>(baseX), static_cast<float>(baseY));
    SetAnimTarget(MENU_TARGET_HIDDEN, hiddenX, hiddenY);
}

void MenuItem::SetSlideTargetsEx(float shownX, float shownY, float hiddenX, float hiddenY)
{
    SetAnimTarget(MENU_TARGET_SHOWN, shownX, shownY);
    SetAnimTarget(MENU_TARGET_HIDDEN, hiddenX, hiddenY);
}

void MenuItem::SlideIn(float seconds)
{
    // The snap must come first, since the animation takes its start from the base.
    SnapToTarget(MENU_TARGET_HIDDEN);
    AnimateToTarget(MENU_TARGET_SHOWN, seconds);
    // Applies the start position at once, so the item is not drawn at its old place before the
    // next Update.
    SetPosition(0, 0);
}

void MenuItem::SlideOut(float seconds)
{
    SnapToTarget(MENU_TARGET_SHOWN);
    AnimateToTarget(MENU_TARGET_HIDDEN, seconds);
    SetPosition(0, 0);
}

bool MenuItem::HasSlideTargets()
{
    return FindAnimTarget(MENU_TARGET_SHOWN) && FindAnimTarget(MENU_TARGET_HIDDEN);
}

void MenuItem::ClearFocusLinks()
{
    // Clears only the links going out of this item; other items may still link to it.
    for (MenuItem*& link : focusLinks)
        link = nullptr;
}

void MenuItem::BringToFront()
{
    if (parent)
        parent->BringChildToFront(this);
}

void MenuItem::SendToBack()
{
    if (parent)
        parent->SendChildToBack(this);
}

void MenuItem::PrioritizeInput()
{
    if (parent)
        parent->PrioritizeChildInput(this);
}

void MenuItem::DeprioritizeInput()
{
    if (parent)
        parent->DeprioritizeChildInput(this);
}

void MenuItem::SetBaseFromSpriteFrame(int spriteId, int frame, int placement)
{
    CSprite* sprite = MenuSprite(spriteId);
    // An absent sprite leaves the base position as it was.
    if (!sprite)
        return;
    sprite->GetFrameModuleOffset(frame, placement, &baseX, &baseY);
}
