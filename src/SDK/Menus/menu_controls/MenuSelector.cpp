/*
 * Lets the player pick one value from a list that either stays on screen or unfolds beside a box.
 * Options enter through Join, which links each list item to the item shown as the selection and
 * that item to a value. Pointer presses, moves and releases then decide between scrolling,
 * dragging the bar and picking, and a pick reaches the owner through onPick. In the drop-down,
 * OnListPick stores the choice, closes the list and reports the value. A shared pointer to the
 * open drop-down lets the next one that opens close it first.
 */
#include "SDK/Menus/menu_controls/MenuSelector.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>

namespace
{
// Set when a drop-down opens and cleared by its Close and its destructor, so it does not outlive
// the selector it points to.
MenuSelector* g_openSelector = nullptr;
constexpr float kSelectorGrowStep = 8.0f; // pixels per step, times the vertical layout scale
// Movement between two pointer events past which a press becomes a drag, times the layout scale:
// at a scale of 2, more than 6 pixels.
constexpr float kSelectorDragUnits = 3.0f;
} // namespace

// --- SelectorContainer -----------------------------------------------------------------------------------

SelectorContainer::SelectorContainer(const char* itemName) : MenuContainer(itemName) {}

// The first argument is ignored. The size comes from frame f, so without a loaded sheet or with a
// negative f the base class's size stays.
SelectorContainer::SelectorContainer(int, int spriteId, int f) : MenuContainer("SelectorContainer")
{
    hAlign = 0;
    spacingX = spacingY = 1;
    padX = 0;
    bgSpriteId = spriteId;
    bgSprite = spriteId >= 0 ? MenuSprite(spriteId) : nullptr;
    bgFrame = -1;
    overFrame = f;
    if (bgSprite && f >= 0)
        bgSprite->GetFrameSize(f, &width, &height);
    barThreshold = -1;
}

// Both maps are keyed by raw item pointers, and displayItem may be listItem itself, as in
// AddOption. The first option joined becomes the selection without a call to onChange.
void SelectorContainer::Join(MenuItem* listItem, MenuItem* displayItem, int value)
{
    listItem->parent = this;
    AddItem(listItem);
    listItem->Enable();
    itemToSelection[listItem] = displayItem;
    selectionToValue[displayItem] = value;
    if (!selected)
    {
        selected = displayItem;
        selectedIndex = 0;
    }
    // A closed drop-down has a height of 0, so it is compared by its open height instead: with
    // 200, content 240 high turns the bar on and content 150 high does not.
    const int limit = barThreshold >= 0 ? barThreshold : height;
    if (contentH > limit)
        scrollBarEnabled = 1;
}

void SelectorContainer::AddOption(MenuItem* item, int value) { Join(item, item, value); }

void SelectorContainer::AddOptionWithDisplay(MenuItem* listItem, int value, MenuItem* displayItem)
{
    Join(listItem, displayItem, value);
}

// Gives -1 both when nothing is selected and when the selected item has no value, so an option
// with the value -1 cannot be told from these.
int SelectorContainer::GetSelectedValue() const
{
    auto it = selected ? selectionToValue.find(selected) : selectionToValue.end();
    return it == selectionToValue.end() ? -1 : it->second;
}

// Does not call onChange, and keeps the old selection if no option has the value. The map is
// ordered by item address, so among options sharing a value the choice does not follow the order
// of adding.
void SelectorContainer::SelectByValue(int value)
{
    for (const auto& [item, v] : selectionToValue)
        if (v == value)
        {
            selected = item;
            return;
        }
}

void SelectorContainer::Select(MenuItem* listItem)
{
    // Values are stored under display items, so the list item is translated first; an unmapped
    // item is selected as it stands.
    auto it = itemToSelection.find(listItem);
    selected = it == itemToSelection.end() ? listItem : it->second;
    if (onChange)
        onChange(pickContext, GetSelectedValue());
}

void SelectorContainer::ClearOptions()
{
    // The selection and the maps refer to the items by pointer, so they are dropped together with
    // the children.
    selected = nullptr;
    selectedIndex = -1;
    RemoveAllChildren(true);
    itemToSelection.clear();
    selectionToValue.clear();
}

void SelectorContainer::SetListBackground(int spriteId, int f)
{
    bgSpriteId = spriteId;
    bgSprite = MenuSprite(spriteId);
    bgFrame = f;
    int w = 0, h = 0;
    // Frame 0 is measured whatever f is; without the sheet the width is just the 50 scaled units.
    if (bgSprite)
        bgSprite->GetFrameSize(0, &w, &h);
    width = static_cast<int>(w + 50.0f * UIScaleX);
}

void SelectorContainer::RepositionList()
{
    if (anchorMode == MENU_ANCHOR_OFFSET)
        SetPosition(0, 0);
    else
        SetPosition(x, y);
}

bool SelectorContainer::OnPointerDown(int px, int py)
{
    if (!MenuContainer::Contains(px, py, 0, 0))
        return false;
    // Left edge of the scroll bar: with x 100, width 300 and a bar 20 wide it is 380, shifted by
    // barOffsetX in the always visible list. A press beyond it drags the bar and does not set
    // held.
    const float barLeft = dropDown ? static_cast<float>(x + width - barFrameW) : x + width + barOffsetX - barFrameW;
    lastX = px;
    lastY = py;
    if (scrollBarEnabled && contentH > height && px > barLeft)
    {
        scrollBarDrag = 1;
        return true;
    }
    dragged = 0;
    held = 1;
    return true;
}

bool SelectorContainer::OnPointerMove(int px, int py)
{
    if (scrollBarDrag)
    {
        const int dy = py - lastY;
        lastX = px;
        lastY = py;
        const int track = height - barFrameH;
        // scrollY runs from 0 at the top down to height - contentH. With height 200, content 600
        // and a bar piece of 40 the track is 160, so an offset of -100 puts the thumb 40 below y;
        // moving it by 16 adds -400 * 16 / 160 = -40, and the thumb lands at 56.
        const int thumb = y + (contentH != height ? static_cast<int>(scrollY / static_cast<float>(height - contentH) * track) : 0) + dy;
        // A thumb that would leave the track leaves the offset as it is.
        if (track > 0 && thumb >= y && thumb <= y + track)
            scrollY += static_cast<float>(height - contentH) * dy / track;
        // The drop-down's list is placed again by MenuSelector::Draw while something is selected,
        // so only the other kind does it here.
        if (!dropDown)
            RepositionList();
        return true;
    }
    if (!dropDown && pressedChild && pressedChild->OnPointerMove(px, py))
        return true;
    if (!held || sizeMode != MENU_SIZE_SCROLLABLE)
    {
        dragged = 0;
        return false;
    }
    // The distance is taken from the previous event, as lastX and lastY advance with each move.
    // Once set, dragged lasts through the rest of the held press and stops the release from
    // picking.
    if (!dropDown && (std::fabs(static_cast<float>(px - lastX)) > kSelectorDragUnits * UIScaleX ||
                      std::fabs(static_cast<float>(py - lastY)) > kSelectorDragUnits * UIScaleY))
        dragged = 1;
    bool scrolled = false;
    if (width < contentW || (!dropDown && scrollX != 0.0f))
    {
        const float before = scrollX;
        // The inner min keeps the lower bound at or below 0, as clamp needs, when the content is
        // narrower than the list; an old offset then returns to 0.
        scrollX = std::clamp(scrollX - (lastX - px), static_cast<float>(std::min(width - contentW, 0)), 0.0f);
        scrolled |= scrollX != before;
    }
    if (height < contentH)
    {
        const float before = scrollY;
        // With height 200 and content 600 the offset stays within -400 to 0: at -395, a move up by
        // 10 would give -405 and stops at -400.
        scrollY = std::clamp(scrollY - (lastY - py), static_cast<float>(height - contentH), 0.0f);
        scrolled |= scrollY != before;
    }
    else if (scrollY != 0.0f)
    {
        // The content fits, but an offset is left over. It may only shrink towards 0: at -6, a
        // move down by 10 gives 4, which is cut to 0.
        const float d = static_cast<float>(lastY - py);
        const float before = scrollY;
        if (scrollY > 0.0f && d > 0.0f)
            scrollY = std::max(scrollY - d, 0.0f);
        else if (scrollY < 0.0f && d < 0.0f)
            scrollY = std::min(scrollY - d, 0.0f);
        scrolled |= scrollY != before;
    }
    lastX = px;
    lastY = py;
    RepositionList();
    if (dropDown && scrolled)
        dragged = 1; // in the drop-down any scroll, even one pixel, makes the press a drag
    return dragged != 0;
}

bool SelectorContainer::OnPointerUp(int px, int py)
{
    if (scrollBarDrag)
    {
        scrollBarDrag = 0;
        return true;
    }
    if (!MenuContainer::Contains(px, py, 0, 0))
    {
        held = 0;
        return false;
    }
    // A press that became a drag picks nothing. The drop-down leaves selected to onPick, which
    // translates the list item to its display item.
    if (!dragged)
        for (MenuItem* child : inputOrder)
            if (child->enabled && child->Contains(px, py, 0, 0))
            {
                pressedChild = child;
                if (!dropDown)
                    selected = child;
                if (onPick)
                    onPick(pickContext, child);
                // Leaving the loop at once keeps it valid if the callback changed the children.
                // The members are still written below, so the callback must not destroy this list.
                break;
            }
    held = 0;
    pressedChild = nullptr;
    return false;
}

void SelectorContainer::OnPointerCancel()
{
    held = 0;
    pressedChild = nullptr;
    // In the drop-down a bar drag survives a cancel and ends at the next release that reaches the
    // list.
    if (!dropDown)
        scrollBarDrag = 0;
}

void SelectorContainer::Update()
{
    for (int i = 0; i < children.Length(); ++i)
        children[i]->Update();
}

void SelectorContainer::Draw()
{
    MenuContainer::Draw();
    // Drawn after the children so that the frame lies over them.
    if (!dropDown && bgSprite && overFrame != -1)
        bgSprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), overFrame, 0.0f, 0, true, true, true);
}

MenuSelector::SelectorContainer::SelectorContainer() : ::SelectorContainer("MenuSelectorList")
{
    dropDown = true;
    hAlign = 0;
    spacingX = spacingY = 0;
    padX = static_cast<int>(20.0f * UIScaleX);
    width = static_cast<int>(500.0f * UIScaleX);
    bgSpriteId = 14;
    bgSprite = MenuSprite(14);
    bgFrame = 0;
    dirty = 1;
}

// --- MenuSelector ----------------------------------------------------------------------------------------

void MenuSelector::Init(MenuContainer* p, int h, bool listTakesBoxWidth)
{
    interactive = 1;
    openHeight = h;
    itemX = static_cast<int>(20.0f * UIScaleX);
    itemY = static_cast<int>(10.0f * UIScaleY);
    // The box is as large as its sprite frame, and the title, the selected item and the list are
    // placed from that size.
    if (CSprite* sprite = MenuSprite(spriteId))
        sprite->GetFrameSize(frame, &width, &height);
    else
    {
        // Without the menu sheet the box keeps a placeholder size.
        width = static_cast<int>(200.0f * UIScaleX);
        height = static_cast<int>(50.0f * UIScaleY);
    }
    boxWidth = width;
    if (p)
    {
        p->AddItem(this);
        parent = p;
        p->PrioritizeChildInput(this);
    }
    list.layoutMode = MENU_LAYOUT_COLUMN;
    list.sizeMode = MENU_SIZE_SCROLLABLE;
    list.anchorMode = MENU_ANCHOR_FLOW;
    list.flags = (flags & MENU_ALIGN_BOTTOM) ? ((flags & ~MENU_ALIGN_BOTTOM) | MENU_ALIGN_TOP) : flags;
    // With x 100, a box 200 wide and a scale of 1 the list starts at 380. Its height of 0 means
    // closed, and Draw skips it.
    list.baseX = static_cast<int>(x + boxWidth + 80.0f * UIScaleX);
    list.baseY = y;
    list.height = 0;
    list.barThreshold = openHeight;
    list.pickContext = this;
    list.onPick = OnListPick;
    if (listTakesBoxWidth)
        list.width = boxWidth;
    list.SetPosition(list.baseX, list.baseY);
}

MenuSelector::MenuSelector(MenuContainer* p, int h) : MenuItem("MenuSelector") { Init(p, h, false); }

MenuSelector::MenuSelector(MenuContainer* p) : MenuItem("MenuSelector")
{
    Init(p, static_cast<int>(200.0f * UIScaleY), true);
}

MenuSelector::~MenuSelector()
{
    if (g_openSelector == this)
        g_openSelector = nullptr;
}

MenuSelector* MenuSelector::GetOpenSelector() { return g_openSelector; }

void MenuSelector::AddOption(MenuItem* item, int value) { list.AddOption(item, value); }

void MenuSelector::AddOptionWithDisplay(MenuItem* listItem, int value, MenuItem* displayItem)
{
    list.AddOptionWithDisplay(listItem, value, displayItem);
}

int MenuSelector::GetSelectedValue() const { return list.GetSelectedValue(); }

void MenuSelector::SelectByValue(int value) { list.SelectByValue(value); }

void MenuSelector::ClearOptions() { list.ClearOptions(); }

void MenuSelector::PlaceTitle(const char16_t* title)
{
    // Centres the title: a box 200 wide and a text 80 wide give an offset of 60. It is measured
    // only here while Draw uses the current font, so set the font before the title.
    titleY = static_cast<int>(5.0f * UIScaleY);
    int w = 0, h = 0;
    if (CFont* f = MenuFont(font); f && title)
        f->MeasureString(title, &w, &h, true);
    titleX = (width - w) / 2;
}

void MenuSelector::SetTitleText(const char16_t* text)
{
    // Only the pointer is kept, so the text must live as long as it is shown. A nonzero title id
    // takes precedence in Draw.
    titleText = text;
    PlaceTitle(text);
}

void MenuSelector::SetTitleTextId(int id)
{
    titleTextId = id;
    PlaceTitle(MenuTextOfId(id));
}

void MenuSelector::Close()
{
    open = 0;
    animating = 0;
    list.height = 0;
    list.baseY = y;
    list.SetPosition(list.baseX, list.baseY);
    // Another selector may be the open one, and its entry must stay.
    if (g_openSelector == this)
        g_openSelector = nullptr;
}

void MenuSelector::CloseOpenSelector()
{
    if (g_openSelector)
        g_openSelector->Close();
}

void MenuSelector::OnListPick(void* self, MenuItem* item)
{
    MenuSelector* selector = static_cast<MenuSelector*>(self);
    auto it = selector->list.itemToSelection.find(item);
    selector->list.selected = it == selector->list.itemToSelection.end() ? item : it->second;
    // Closing comes before the report, so the callback finds the list shut and may open another
    // selector.
    selector->Close();
    if (selector->onChange)
        selector->onChange(selector->onChangeContext, selector->list.GetSelectedValue());
}

void MenuSelector::SetPosition(int ox, int oy)
{
    MenuItem::SetPosition(ox, oy);
    list.baseY = y;
    list.SetPosition(list.baseX, y);
}

void MenuSelector::Update()
{
    // The shown item need not be a child of the list, so it is updated separately.
    if (MenuItem* selected = list.selected)
        selected->Update();
    if (animating && open)
    {
        list.Update();
        if (list.height < openHeight)
        {
            // At a scale of 1.5 each step adds 12 pixels, so an open height of 200 takes 17 steps,
            // the last going from 192 to 204 and being cut to 200.
            list.height = static_cast<int>(list.height + kSelectorGrowStep * UIScaleY);
            list.SetPosition(list.baseX, list.baseY);
        }
        if (list.height >= openHeight)
        {
            list.height = openHeight;
            animating = 0;
        }
    }
}

void MenuSelector::Draw()
{
    // The list grows by one step per Draw, and by another for each Update called from outside.
    Update();
    if (CSprite* sprite = MenuSprite(spriteId))
        sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), frame, 0.0f, 0, true, true, true);
    if (MenuItem* selected = list.selected)
    {
        const char16_t* title = titleTextId != 0 ? MenuTextOfId(titleTextId) : titleText;
        int iy = (height - selected->height) / 2;
        if (title)
        {
            if (CFont* f = MenuFont(font))
                f->DrawString(title, static_cast<float>(x + titleX), static_cast<float>(y + titleY), 0);
            iy += itemY;
        }
        // The shown item may also be a row of the list. It is moved into the box and drawn, and
        // the list is then positioned again before it is drawn itself.
        selected->SetRawPosition(x + itemX, y + iy);
        selected->Draw();
        list.SetPosition(list.baseX, list.baseY);
    }
    if (list.height > 0)
        list.Draw();
}

bool MenuSelector::ContainsPoint(int px, int py, int margin)
{
    if (px >= x && px <= x + width && py >= y && py <= y + height)
        return true;
    // The list takes hits only at its full height; the margin widens the list, not the box.
    return open && list.height == openHeight && list.MenuContainer::Contains(px, py, margin, 0);
}

bool MenuSelector::OnPointerDown(int px, int py)
{
    if (open)
    {
        // While open, a press inside the box closes it and any other press goes to the list. The
        // result is false in every case.
        if (px > x && px < x + width && py > y && py < y + height)
            Close();
        else
            list.OnPointerDown(px, py);
        return false;
    }
    if (g_openSelector && g_openSelector != this)
        g_openSelector->Close();
    open = animating = 1;
    if (parent)
        parent->PrioritizeChildInput(this);
    g_openSelector = this;
    return false;
}

// A release or a cancel while the list grows does not stop the growth: the tap that opened the list is
// released long before the list reaches its height.
bool MenuSelector::OnPointerMove(int px, int py)
{
    if (open && !animating)
        list.OnPointerMove(px, py);
    return false;
}

bool MenuSelector::OnPointerUp(int px, int py)
{
    // Skipping the release during growth also keeps the opening tap from picking an item beneath
    // it.
    if (open && !animating)
        list.OnPointerUp(px, py);
    return false;
}

void MenuSelector::OnPointerCancel() { list.OnPointerCancel(); }
