/*
 * Holds menu items, lays them out as a column, row, stack, grid or pages, and hit-tests and draws
 * them. The same children stand in three lists: one for layout and ownership, one for input order
 * and one for drawing order. AddItem places just the new child after the running content size and
 * may grow the container, while SetPosition lays everything out afresh from its own position. The
 * content size that comes out of this drives the overscroll and the scroll bar. In paged mode the
 * items go to grid pages inside a strip, which is itself a child along with its page indicator.
 */
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>

MenuContainer::MenuContainer(const char* itemName) : MenuItem(itemName)
{
    spacingX = spacingY = static_cast<int>(5.0f * UIScaleY);
    barSprite = MenuSprite(barSpriteId);
    dirty = 0;
}

MenuContainer::MenuContainer(const char* itemName, NoBar) : MenuItem(itemName)
{
    spacingX = spacingY = static_cast<int>(5.0f * UIScaleY);
    dirty = 0;
}

// Children still attached are deleted with the container; one that has to outlive it must be taken
// out first.
MenuContainer::~MenuContainer() { RemoveAllChildren(true); }

// --- lists -------------------------------------------------------------------------------------------------

void MenuContainer::AttachChild(MenuItem* child)
{
    if (!child)
        return;
    // The child joins the end of all three lists, so it is laid out last and drawn on top. The
    // lists must hold the same children, so additions and removals touch all three.
    child->parent = this;
    children.Add(child);
    inputOrder.Add(child);
    drawOrder.Add(child);
}

void MenuContainer::RemoveChild(MenuItem* child)
{
    if (!child || !children.Contains(child))
        return;
    // Only detaches the child; deleting it is left to the caller. The new layout at the end closes
    // the gap it leaves.
    children.Remove(child);
    inputOrder.Remove(child);
    drawOrder.Remove(child);
    if (pressedChild == child)
        pressedChild = nullptr;
    SetPosition(0, 0);
}

MenuItem* MenuContainer::GetChild(int index)
{
    return index >= 0 && index < children.Length() ? children[index] : nullptr;
}

void MenuContainer::RemoveAllChildren(bool deleteThem)
{
    // The input and drawing lists are emptied before the first delete, so neither can hold a
    // pointer to a child that is gone.
    pressedChild = nullptr;
    inputOrder.Clear();
    drawOrder.Clear();
    while (!children.IsEmpty())
    {
        MenuItem* child = children.Pop();
        if (deleteThem)
        {
            // The child must not walk back into this half-emptied container while it goes.
            child->parent = nullptr;
            // Goes up through all the parents, so a container further up that remembers this child
            // lets go of it before the delete.
            ForgetItem(child);
            delete child;
        }
    }
    // A growing container starts from nothing again, since AddItem only ever enlarges it. One with
    // a fixed size keeps the size it was given.
    if (sizeMode == MENU_SIZE_GROW && !fixedSize)
    {
        width = height = 0;
        overflow = 0;
    }
    contentW = contentH = 0;
    scrollX = scrollY = 0.0f;
    flingX = flingY = 0.0f;
}

void MenuContainer::ForgetItem(MenuItem* item)
{
    if (pressedChild == item)
        pressedChild = nullptr;
    if (parent)
        parent->ForgetItem(item);
}

void MenuContainer::PrioritizeChildInput(MenuItem* child)
{
    // An item that is not a child is ignored; without this test the push would add a stranger to
    // the list.
    if (!inputOrder.Contains(child))
        return;
    inputOrder.Remove(child);
    inputOrder.PushFront(child);
}

void MenuContainer::DeprioritizeChildInput(MenuItem* child)
{
    if (!inputOrder.Contains(child))
        return;
    inputOrder.Remove(child);
    inputOrder.Add(child);
}

void MenuContainer::SendChildToBack(MenuItem* child)
{
    if (!drawOrder.Contains(child))
        return;
    // Draw walks this list from the front, so the first entry is painted first and lies under the
    // others.
    drawOrder.Remove(child);
    drawOrder.PushFront(child);
}

void MenuContainer::BringChildToFront(MenuItem* child)
{
    if (!drawOrder.Contains(child))
        return;
    drawOrder.Remove(child);
    drawOrder.Add(child);
}

// --- settings ----------------------------------------------------------------------------------------------

void MenuContainer::SetBackgroundSprite(int spriteId)
{
    bgSpriteId = spriteId;
    bgSprite = spriteId >= 0 ? MenuSprite(spriteId) : nullptr;
    // The size follows the frame only once both sprite and frame are known, so the two can be set
    // in either order.
    if (bgFrame >= 0 && bgSprite)
        bgSprite->GetFrameSize(bgFrame, &width, &height);
}

void MenuContainer::SetBackgroundFrame(int frame)
{
    bgFrame = frame;
    FitToBackground();
}

void MenuContainer::FitToBackground()
{
    if (bgFrame >= 0)
    {
        if (bgSprite)
            bgSprite->GetFrameSize(bgFrame, &width, &height);
    }
    else
    {
        // Without a background frame the container covers the whole screen.
        width = ScreenWidth;
        height = ScreenHeight;
    }
}

void MenuContainer::SetBackgroundSpritePtr(CSprite* sprite)
{
    // The pointer serves for measuring here; Draw picks its sprite by bgSpriteId, which this
    // leaves as it was.
    bgSprite = sprite;
    if (bgFrame >= 0 && bgSprite)
        bgSprite->GetFrameSize(bgFrame, &width, &height);
}

void MenuContainer::SetScrollBar(int frame, float offsetX)
{
    barSprite = MenuSprite(14);
    barFrame = frame;
    // Cleared first so that a missing sprite leaves a size of 0, which UpdateOverscroll tests
    // before it divides by the remaining travel.
    barFrameW = barFrameH = 0;
    if (barSprite)
        barSprite->GetFrameSize(frame, &barFrameW, &barFrameH);
    barOffsetX = offsetX;
    barOffsetY = 0.0f;
    scrollBarEnabled = 1;
    scrollBarDrag = 0;
    barFadeState = MENU_BAR_HIDDEN;
    barAlpha = 0.0f;
    UpdateOverscroll();
}

void MenuContainer::SetAlignmentFlags(uint32_t f)
{
    flags = f;
    // Stores 0 for left or top, 1 for centre and 2 for right or bottom. Left wins if both sides
    // are set, and neither means centre.
    hAlign = (f & MENU_ALIGN_LEFT) ? 0 : (f & MENU_ALIGN_RIGHT) ? 2 : 1;
    vAlign = (f & MENU_ALIGN_TOP) ? 0 : (f & MENU_ALIGN_BOTTOM) ? 2 : 1;
}

void MenuContainer::DistributeHorizontally(int pad)
{
    padX = pad;
    // The gap is shared between count - 1 neighbours: with fewer than two children there is no gap to
    // share (and no division by zero); the spacing stays as it was.
    const int count = children.Length();
    if (count >= 2)
    {
        int sum = 0;
        for (MenuItem* child : children)
            sum += child->width;
        // A width of 400 with three children of 100 and a pad of 20 leaves 80 for two gaps, so 40
        // each. Children wider than the container give a negative gap and overlap.
        spacingX = spacingY = static_cast<int>(static_cast<float>(width - sum - pad) / static_cast<float>(count - 1));
    }
    SetPosition(0, 0);
}

void MenuContainer::UpdateOverscroll()
{
    // Scales the hidden width by the bar's share of its travel: content 760, width 400 and bar 40
    // give 360 * 40 / 360 = 40. The test on the bar's width keeps the divisor from being 0.
    if (barFrameW != 0 && barFrameW != width)
        overscrollX = (contentW - width) * barFrameW / (width - barFrameW);
    else if (width != 0)
        overscrollX = static_cast<int>(static_cast<float>(contentW - width) * SpriteScale * 300.0f / static_cast<float>(width));
    else
        overscrollX = 0; // a container without width has nothing to pull past
    overscrollY = height / 2;
}

// --- layout ------------------------------------------------------------------------------------------------

void MenuContainer::PlaceInColumn(MenuItem* c)
{
    if (c->anchorMode != MENU_ANCHOR_FLOW)
    {
        // A child with its own anchor widens the content but takes no height, so the column runs
        // on as if it were not there.
        c->SetPosition(x, y);
        contentW = std::max(contentW, c->baseX + c->width);
        return;
    }
    c->parent = this;
    const int W = width, cw = c->width;
    // The flags tell which point of the child its x stands for: the left edge, the centre or, with
    // neither flag, the right edge. The cases below shift px to match.
    const bool left = (c->flags & MENU_ALIGN_LEFT) != 0;
    const bool centre = !left && (c->flags & MENU_ALIGN_HCENTER);
    int px = 0;
    switch (hAlign)
    {
    case 0: px = x + padX + (left ? 0 : centre ? cw / 2 : cw); break;
    // With W 400 and cw 100 this gives 150, 200 or 250 by the child's flag, and each of them
    // covers the same span from 150 to 250.
    case 1: px = x + padX + (left ? (W - cw) / 2 : centre ? W / 2 : W - (W - cw) / 2); break;
    case 2: px = x + padX + (left ? W - cw : centre ? W - cw / 2 : W); break;
    default: px = 0; break;
    }
    // contentH is the height already used by the earlier children. With bottom alignment the
    // column grows upwards, so the first child ends up lowest.
    const int py = vAlign == 2 ? y + height - padY - c->height - contentH : y + padY + contentH;
    c->SetPosition(px, py);
    // A hidden child gets a position but uses up no room.
    if (c->visible)
    {
        contentH += spacingY + c->height;
        contentW = std::max(contentW, c->width);
    }
}

void MenuContainer::PlaceInRow(MenuItem* c)
{
    if (c->anchorMode != MENU_ANCHOR_FLOW)
    {
        c->SetPosition(x, y);
        contentH = std::max(contentH, c->baseY + c->height);
        return;
    }
    c->parent = this;
    if (c->visible)
        contentH = std::max(contentH, c->height);
    int py = y + padY;
    // A height of 100 and a child of 40 put the child 30 below the padded top.
    if (vAlign == 1)
        py = y + padY + static_cast<int>(static_cast<float>(height - c->height) * 0.5f);
    else if (vAlign == 2)
        py = y + padY + height - c->height;
    // The row always runs from the left, with contentW as the running offset; hAlign and the
    // child's own flags play no part.
    c->SetPosition(x + padX + contentW, py);
    if (c->visible)
        contentW += spacingX + c->width;
}

void MenuContainer::LayoutGrid()
{
    if (!children.IsEmpty())
    {
        // Centres the columns; a first child without width and without spacing makes no column.
        const int cell = children[0]->width + spacingX;
        // Width 430, spacing 10 and a first child of 90 give (10 + 440 % 100) / 2 = 25, so four
        // columns start at 25, 125, 225 and 325. This overwrites any padX set before.
        if (cell > 0)
            padX = (spacingX + (width + spacingX) % cell) / 2;
    }
    float cx = static_cast<float>(static_cast<int>(padX + scrollX));
    float cy = static_cast<float>(static_cast<int>(spacingY + scrollY + padY));
    float rowStep = 0.0f;
    contentW = 0;
    for (MenuItem* c : children)
    {
        if (c->anchorMode != MENU_ANCHOR_FLOW)
        {
            c->SetPosition(x, y);
            continue;
        }
        // The step comes from the child that opens the new row, and the columns from the first
        // child, so the grid counts on children of equal size.
        rowStep = static_cast<float>(c->height + spacingY);
        if (cx - scrollX + c->width > width)
        {
            contentW = std::max(contentW, static_cast<int>(cx - scrollX));
            cx = padX + scrollX;
            cy += rowStep;
        }
        c->parent = this;
        // The item adds the scroll itself: hand it the unscrolled cell.
        c->SetPosition(static_cast<int>(cx - scrollX) + x, static_cast<int>(cy - scrollY) + y);
        cx += spacingX + c->width;
    }
    // cy is still the top of the last row, so one more step takes in that row's height.
    contentH = static_cast<int>(cy - scrollY + rowStep);
    contentW = std::max(contentW, static_cast<int>(cx - scrollX));
}

void MenuContainer::SetPosition(int ox, int oy)
{
    // Must come first: it settles x and y, from which every child below is placed.
    MenuItem::SetPosition(ox, oy);
    switch (layoutMode)
    {
    case MENU_LAYOUT_COLUMN:
    case MENU_LAYOUT_ROW:
    {
        const bool column = layoutMode == MENU_LAYOUT_COLUMN;
        contentW = contentH = 0;
        for (MenuItem* c : children)
        {
            if (!c->visible || c->anchorMode == MENU_ANCHOR_FIXED)
                continue;
            const int savedW = contentW, savedH = contentH, w = c->width, h = c->height;
            column ? PlaceInColumn(c) : PlaceInRow(c);
            if (c->width != w || c->height != h)
            {
                // The child measured itself while placed: place it again with its new size.
                contentW = savedW;
                contentH = savedH;
                column ? PlaceInColumn(c) : PlaceInRow(c);
            }
        }
        // Remembers what this pass adds beyond the children, so that AddItem can take it off again
        // before it appends another child.
        marginInContentW = marginInContentH = 0;
        if (column)
        {
            contentH += padY;
            marginInContentH = padY;
            if (contentH < height && alwaysScrollable)
            {
                // One unit more than the box makes short content count as scrollable. The bar is
                // hidden, since Draw would otherwise show one for that single unit.
                contentH = height + 1;
                overscrollY = height / 2;
                hideVerticalBar = 1;
            }
            else
                hideVerticalBar = 0;
        }
        else
        {
            // Swaps the gap left behind the last child for the padding; the sum may be negative
            // when the padding is the smaller of the two.
            contentW += padX - spacingX;
            marginInContentW = padX - spacingX;
        }
        break;
    }
    case MENU_LAYOUT_STACKED:
        // All children share one origin and the content size is not touched, so a stack neither
        // grows nor scrolls by what is in it.
        for (MenuItem* c : children)
            c->SetPosition(x + padX, y + padY);
        break;
    case MENU_LAYOUT_GRID:
        LayoutGrid();
        break;
    default:
        break; // paged: the strip lays out its pages
    }
    // The children were placed with the old size, so alignment to the centre or the far edge
    // follows the new one only at the next layout.
    if (sizeToContent)
    {
        width = contentW;
        height = contentH;
    }
}

void MenuContainer::AddItem(MenuItem* c)
{
    if (!c)
        return;
    // An anchored child is attached but never makes the container grow.
    if (c->anchorMode != MENU_ANCHOR_FLOW)
    {
        AttachChild(c);
        c->SetPosition(0, 0);
        return;
    }
    if (sizeMode == MENU_SIZE_GROW)
    {
        // Only what the last layout pass added comes off, once: taking the margins off on every add would
        // shrink the content by a margin per child.
        contentW -= marginInContentW;
        contentH -= marginInContentH;
        marginInContentW = marginInContentH = 0;
    }
    // Only the new child is placed, after the content so far. Grid and stacked containers place
    // nothing here; their children get positions at the next SetPosition.
    if (layoutMode == MENU_LAYOUT_COLUMN)
        PlaceInColumn(c);
    else if (layoutMode == MENU_LAYOUT_ROW)
        PlaceInRow(c);
    else if (layoutMode == MENU_LAYOUT_PAGED)
        PlaceInPage(c);
    if (sizeMode == MENU_SIZE_GROW)
    {
        if (width < contentW + padX)
        {
            if (fixedSize)
                overflow = 1;
            else
                width = contentW + padX;
        }
        // With spacing 5 and padY 10, a first child of 40 makes contentH 45 and the height 55; a
        // second one makes them 90 and 100. A fixed size stays and raises overflow instead, which
        // makes Contains accept every point.
        if (height < contentH + padY)
        {
            if (fixedSize)
                overflow = 1;
            else
                height = contentH + padY;
        }
    }
    else if (sizeToContent)
    {
        width = contentW;
        height = contentH;
    }
    // In paged mode the page already owns the child; attaching it here too would have it deleted
    // twice.
    if (layoutMode != MENU_LAYOUT_PAGED)
        AttachChild(c);
    UpdateOverscroll();
}

// --- paged layout ----------------------------------------------------------------------------------------

namespace
{
void PagedCentreChanged(void* container, int value)
{
    MenuContainer* c = static_cast<MenuContainer*>(container);
    // The value is a page index, checked against the indicator because the two are updated one
    // after the other while pages are added.
    if (c->pageIndicator && value >= 0 && value < c->pageIndicator->pageCount)
        c->pageIndicator->SetCurrentPage(value);
}
void PagedActivate(void*, int) {}
void PagedPrevious(void* strip) { static_cast<HMenuItemsSlider*>(strip)->SelectPrevious(); }
void PagedNext(void* strip) { static_cast<HMenuItemsSlider*>(strip)->SelectNext(); }
} // namespace

MenuPanel* MenuContainer::AddPage(int pageBaseX, int pageX)
{
    MenuPanel* page = new MenuPanel(nullptr, MENU_LAYOUT_GRID, width, height);
    // Together with the growing size mode set below, this keeps the page at the container's size
    // while still noting when its items overflow.
    page->fixedSize = 1;
    page->layoutMode = MENU_LAYOUT_GRID;
    page->anchorMode = MENU_ANCHOR_FLOW;
    page->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    page->hAlign = page->vAlign = 0;
    page->padX = padX;
    page->padY = padY;
    page->spacingX = spacingX;
    page->spacingY = spacingY;
    page->dirty = 1;
    page->baseX = pageBaseX;
    page->baseY = baseY;
    page->x = pageX;
    page->y = y;
    page->scrollX = scrollX;
    page->scrollY = scrollY;
    page->sizeMode = MENU_SIZE_GROW;
    page->width = width;
    page->height = height;
    page->SetPosition(page->baseX, page->baseY);
    // Pages carry their index as value: the strip announces it as the current page.
    pageStrip->AddSliderItem(page, pageStrip->GetChildCount());
    if (!pageStrip->selected)
        pageStrip->SelectNearest(); // the first page is the selected one, so next and previous step from it
    return page;
}

void MenuContainer::PlaceInPage(MenuItem* c)
{
    if (!pageStrip)
    {
        const int cell = spacingX + c->width;
        // Worked out from the first item alone: width 430, spacing 10 and an item of 90 give (10 +
        // 30) / 2 = 20. Every page copies this value when it is made.
        if (cell > 0)
            padX = (spacingX + width % cell) / 2;
        // From here on the container keeps its size; growing would change the page width that the
        // strip is built on.
        sizeMode = MENU_SIZE_FIXED;
        pageStrip = new MenuContainerSlider(static_cast<float>(width), static_cast<float>(height));
        // The strip keeps the container's size (growing it with its pages would move the centre it snaps to).
        pageStrip->sizeMode = MENU_SIZE_FIXED;
        pageStrip->dirty = 1;
        // Pages lie one container width apart: no gap between them along the row.
        pageStrip->spacingX = 0;
        pageStrip->spacingY = static_cast<int>(100.0f * UIScaleX);
        pageStrip->baseX = baseX;
        pageStrip->baseY = baseY;
        pageStrip->tag = -1;
        pageStrip->userData = this;
        pageStrip->onCentreValue = PagedCentreChanged;
        pageStrip->onActivateValue = PagedActivate;
        AttachChild(pageStrip);
        pageIndicator = new SpritePageIndicator(0, 1);
        pageIndicator->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
        pageIndicator->anchorMode = MENU_ANCHOR_FIXED;
        pageIndicator->baseX = ScreenWidth / 2;
        pageIndicator->baseY = static_cast<int>(ScreenHeight - 65.0f * SpriteScale);
        pageIndicator->SetDotFrames(24, 22);
        pageIndicator->SetPosition(0, 0);
        // Attached after the strip, so the dots are drawn over the pages.
        AttachChild(pageIndicator);
        pageIndicator->SetPages(static_cast<int>(16.0f * UIScaleX), 1);
        pageIndicator->userData = pageStrip;
        pageIndicator->onPrevious = PagedPrevious;
        pageIndicator->onNext = PagedNext;
    }
    MenuPanel* page = nullptr;
    if (pageStrip->GetChildCount() == 0)
    {
        page = AddPage(baseX, x);
        pageStrip->contentW = width;
    }
    else
        page = static_cast<MenuPanel*>(pageStrip->children.Last());
    int nx = 0, ny = 0;
    if (page->children.IsEmpty())
    {
        // nx is relative to the page, so that it can be compared with the page's width further
        // down.
        nx = page->x + padX - x;
        ny = static_cast<int>(spacingY + page->y + scrollY + padY);
    }
    else
    {
        MenuItem* last = page->children.Last();
        nx = last->width + spacingX + last->x - page->x;
        ny = last->y;
    }
    // A new page starts only when the row is full and no further row fits. On a page of 400 by 300
    // at y 0, items of 90 with spacing 10 and a last item giving nx 310: at ny 10 the sum is 210
    // and the item wraps to the next row, at ny 110 it is 310 and a page is added.
    if (page->width < c->width + spacingX + nx && page->height < ny + 2 * c->height + 2 * spacingY)
    {
        const int nextBase = page->baseX + width, nextX = page->x + width;
        page = AddPage(nextBase, nextX);
        pageStrip->contentW += width;
        pageIndicator->SetPages(static_cast<int>(16.0f * UIScaleX), pageStrip->GetChildCount());
    }
    c->anchorMode = MENU_ANCHOR_FLOW;
    page->AddItem(c);
    // AddItem places nothing in a grid, so this lays the page out; the next call reads the last
    // child's x and y to find its place.
    page->SetPosition(page->baseX, page->baseY);
}

// --- hit testing -------------------------------------------------------------------------------------------

MenuItem* MenuContainer::HitTest(int px, int py)
{
    const int margin = static_cast<int>(10.0f * UIScaleX);
    // Children are asked in the order they were added, and the first interactive hit wins. A child
    // whose hit is not interactive does not block the ones after it.
    for (MenuItem* child : children)
    {
        if (!child->enabled || !child->Contains(px, py, margin, 0))
            continue;
        MenuItem* hit = child->HitTest(px, py);
        if (hit && hit->IsInteractive())
            return hit;
    }
    return nullptr;
}

bool MenuContainer::Contains(int px, int py, int, int)
{
    // An overflowing container of fixed size takes every point, so its content can also be dragged
    // from outside the box.
    if (catchesAll || (sizeMode == MENU_SIZE_GROW && fixedSize && overflow))
        return true;
    if (px >= x && px <= x + width && py >= y && py <= y + height)
        return true;
    if (scrollBarEnabled && barOffsetX > 0.0f)
    {
        // A bar pushed out past the right edge stays touchable: x 0, width 400, offset 30 and a
        // bar of 20 add the span from 410 to 430.
        const float right = x + width + barOffsetX;
        return px >= right - barFrameW && px <= right && py >= y && py <= y + height;
    }
    return false;
}

// --- drawing -----------------------------------------------------------------------------------------------

void MenuContainer::PushClipRect()
{
    if (CLib2D* lib = CLib2D::GetInstance())
        lib->IntersectClip(x - clipMarginX, y - clipMarginY, width + 2.0f * clipMarginX, height + 2.0f * clipMarginY);
}

void MenuContainer::Draw()
{
    CLib2D* lib = CLib2D::GetInstance();
    // A growing container is not clipped, since its size follows its content.
    const bool clip = sizeMode != MENU_SIZE_GROW && !noClip && lib;
    if (clip)
    {
        lib->PushClip();
        PushClipRect();
    }
    if (bgSpriteId != -1 && bgFrame != -1)
        if (CSprite* sprite = MenuSprite(bgSpriteId))
            sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), bgFrame, 0.0f, 0, true, true, true);
    for (MenuItem* child : drawOrder)
    {
        if (!child->visible)
            continue;
        // Leaves out children that have scrolled away: with x 0 and width 400, a child of 100 is
        // drawn while its x lies between -100 and 400.
        const bool inside = child->x >= x - child->width && child->x <= x + width && child->y >= y - child->height &&
                            child->y <= y + height;
        if (sizeMode == MENU_SIZE_GROW || inside)
            child->Draw();
    }
    if (scrollBarEnabled && barSprite)
    {
        if (barAlwaysShown)
            barAlpha = 1.0f;
        if (barAlwaysShown || barFadeState != MENU_BAR_HIDDEN)
        {
            const uint8_t a = static_cast<uint8_t>(barAlpha * 255.0f);
            const uint8_t faded[4] = {a, a, a, a}, white[4] = {255, 255, 255, 255};
            barSprite->SetColor(faded);
            if (width > 0 && width < contentW)
            {
                // scrollX runs from 0 down to width - contentW, so the quotient goes from 0 to 1.
                // Width 400, content 800, scroll -200 and a bar of 40 give 0.5 * 360 = 180. The
                // test above also keeps the divisor from being 0.
                const int tx = x + static_cast<int>(barOffsetX) +
                               static_cast<int>(scrollX / static_cast<float>(width - contentW) * (width - barFrameW));
                barSprite->DrawFrame(static_cast<float>(tx), y + barOffsetY + height - barFrameH, barFrame, 0.0f, 0,
                                     true, true, true);
            }
            if (height > 0 && height < contentH && !hideVerticalBar)
            {
                const float bx = x + barOffsetX + width - barFrameW;
                if (barTrackFrame != -1)
                    barSprite->DrawFrame(bx, static_cast<float>(y), barTrackFrame, 0.0f, 0, true, true, true);
                const int ty = y + static_cast<int>(scrollY / static_cast<float>(height - contentH) * (height - barFrameH));
                barSprite->DrawFrame(bx, static_cast<float>(ty), barFrame, 0.0f, 0, true, true, true);
            }
            // The colour stays on the sprite, so white is put back for whatever draws with it
            // next.
            barSprite->SetColor(white);
        }
    }
    if (clip)
    {
        // What was drawn inside must go out while the clip still applies, so the flush comes
        // before the pop.
        lib->Flush(4);
        lib->PopClip();
    }
}
