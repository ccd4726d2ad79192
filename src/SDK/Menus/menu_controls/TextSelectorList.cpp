/*
 * Builds three lists on MenuContainer: a tap selector, a strip that settles with an item on its
 * centre line, and a number picker with a title. The selector separates a tap from a drag by
 * distance and reports the tapped item's value. The strip passes from drag to flick to settling:
 * release sets flickSpeed, Update uses it up, then FindCentredItem picks the item that later
 * updates bring to the centre. A change to scrollY reaches the items through Reposition, so
 * distances must be read after it.
 */
#include "SDK/Menus/menu_controls/TextSelectorList.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Clock.h"

#include <cmath>

namespace
{
constexpr float kListDragUnits = 3.0f; // touch units before a press counts as a drag

} // namespace

// --- TextSelectorList ------------------------------------------------------------------------------------

TextSelectorList::TextSelectorItem::TextSelectorItem(TextSelectorList* list, int sprite, int f, int sf, int id, int v)
    : MenuItem("TextSelectorItem")
{
    parent = list;
    spriteId = sprite;
    frame = f;
    selectedFrame = sf;
    textId = id;
    value = v;
    interactive = 1;
    // Measured from the normal frame; the selected frame is drawn in the same place without
    // changing the size.
    MenuFrameSize(sprite, f, &width, &height);
}

void TextSelectorList::TextSelectorItem::Draw()
{
    CSprite* sprite = spriteId >= 0 ? MenuSprite(spriteId) : nullptr;
    if (sprite && frame != -1)
        sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), selected ? selectedFrame : frame, 0.0f, 0,
                          true, true, true);
    CFont* f = MenuFont(font);
    // A text id of -1 gives an item without caption, as a sprite id below 0 gives one without
    // picture.
    if (f && textId != -1)
        f->DrawString(MenuTextOfId(textId), static_cast<float>(x + width / 2), static_cast<float>(y + height / 2),
                      TEXT_CENTER_X | TEXT_CENTER_Y);
}

TextSelectorList::TextSelectorList(int, int spriteId, int frame) : MenuContainer("TextSelectorList")
{
    spacingX = spacingY = 1;
    padX = padY = 0;
    listSpriteId = spriteId;
    listFrame = frame;
    MenuFrameSize(spriteId, frame, &width, &height);
}

TextSelectorList::~TextSelectorList() { items.Clear(); }

// Applies to items added afterwards; existing ones keep their frames.
void TextSelectorList::SetItemLook(int spriteId, int frame, int selectedFrame)
{
    itemSpriteId = spriteId;
    itemFrame = frame;
    itemSelectedFrame = selectedFrame;
}

TextSelectorList::TextSelectorItem* TextSelectorList::AddTextItem(int textId, int value)
{
    TextSelectorItem* item = new TextSelectorItem(this, itemSpriteId, itemFrame, itemSelectedFrame, textId, value);
    MenuContainer::AddItem(item);
    // The container may already have put the item among its children; the check keeps it from
    // being attached twice.
    if (!children.Contains(item))
        MenuContainer::AttachChild(item);
    items.Add(item);
    // With nothing selected, the new item is selected at once and without a callback.
    if (!selectedItem)
    {
        selectedItem = item;
        selectedIndex = 0;
        item->SetSelected(true);
    }
    return item;
}

// Removes the first item with this text id and leaves later duplicates. The item is taken out of
// items, the container and the selection before it is deleted, so none of them keeps a dead
// pointer.
void TextSelectorList::RemoveTextItem(int textId)
{
    for (int i = 0; i < items.Length(); ++i)
    {
        TextSelectorItem* item = items[i];
        if (item->textId != textId)
            continue;
        items.RemoveAt(i);
        MenuContainer::RemoveChild(item);
        if (item == selectedItem)
        {
            selectedItem = nullptr;
            selectedIndex = -1;
        }
        item->parent = nullptr;
        delete item;
        return;
    }
}

// Makes no callback. The old item is cleared before the new one is set, so choosing the same item
// again leaves it selected. Null clears the selection.
void TextSelectorList::Select(TextSelectorItem* item)
{
    if (selectedItem)
        selectedItem->SetSelected(false);
    selectedItem = item;
    selectedIndex = items.IndexOf(item);
    if (item)
        item->SetSelected(true);
}

void TextSelectorList::SelectValue(int value)
{
    for (TextSelectorItem* item : items)
        if (item->value == value)
        {
            Select(item);
            return;
        }
}

bool TextSelectorList::OnPointerDown(int px, int py)
{
    if (!Contains(px, py, 0, 0))
        return false;
    // Tested before the press is recorded: a press on the bar leaves held and moved alone, and its
    // release returns before an item can be chosen.
    if (scrollBarEnabled && contentH > height && px > x + width - barFrameW)
    {
        scrollBarDrag = 1;
        lastX = px;
        lastY = py;
        return true;
    }
    lastX = pressX = px;
    lastY = pressY = py;
    held = 1;
    moved = false;
    return true;
}

bool TextSelectorList::OnPointerMove(int px, int py)
{
    // Once set, moved stays set until the next press, so returning to the start does not turn a
    // drag back into a tap. At a UI scale of 2 the pointer must travel more than 6 pixels.
    if (held && (std::fabs(static_cast<float>(px - pressX)) > kListDragUnits * UIScaleX ||
                 std::fabs(static_cast<float>(py - pressY)) > kListDragUnits * UIScaleY))
        moved = true;
    return MenuContainer::OnPointerMove(px, py);
}

bool TextSelectorList::OnPointerUp(int px, int py)
{
    if (scrollBarDrag)
    {
        scrollBarDrag = 0;
        return true;
    }
    if (!Contains(px, py, 0, 0))
        return false;
    if (!moved)
        for (MenuItem* child : inputOrder)
            if (child->enabled && child->Contains(px, py, 0, 0))
            {
                // The cast relies on the children being TextSelectorItem objects, so add entries
                // through AddTextItem alone.
                TextSelectorItem* item = static_cast<TextSelectorItem*>(child);
                Select(item);
                if (callback)
                    callback(userData, item->value);
                break;
            }
    held = 0;
    pressedChild = nullptr;
    return false;
}

void TextSelectorList::OnPointerCancel()
{
    held = 0;
    pressedChild = nullptr;
    scrollBarDrag = 0;
}

void TextSelectorList::Draw()
{
    MenuContainer::Draw();
    // Drawn after the children, so the list's own frame lies over the items.
    CSprite* sprite = listSpriteId >= 0 ? MenuSprite(listSpriteId) : nullptr;
    if (sprite && listFrame != -1)
        sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), listFrame, 0.0f, 0, true, true, true);
}

// --- VMenuItemsSlider ------------------------------------------------------------------------------------

void VMenuItemsSlider::InitStrip()
{
    sizeMode = MENU_SIZE_SCROLLABLE;
    layoutMode = MENU_LAYOUT_COLUMN;
    spacingX = spacingY = static_cast<int>(20.0f * UIScaleX);
}

VMenuItemsSlider::VMenuItemsSlider() : MenuContainer("VMenuItemsSlider") { InitStrip(); }

VMenuItemsSlider::VMenuItemsSlider(MenuContainer* p) : MenuContainer("VMenuItemsSlider")
{
    InitStrip();
    width = ScreenWidth;
    height = ScreenHeight;
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
}

void VMenuItemsSlider::AddItem(MenuItem* item)
{
    MenuContainer::AddItem(item);
    FindCentredItem();
}

void VMenuItemsSlider::AddItemWithValue(MenuItem* item, int value)
{
    // Unlike AddItem, this does not look for a new centred item.
    MenuContainer::AddItem(item);
    itemValues[item] = value;
}

int VMenuItemsSlider::CentredDistance() const
{
    // Positive when the item lies below the centre line. In a strip at y 0 with height 400, an
    // item of height 40 at y 220 is 220 - 180 = 40 too low.
    return centredItem ? centredItem->y - (y + height / 2 - centredItem->height / 2) : 0;
}

void VMenuItemsSlider::FindCentredItem()
{
    int best = 10000;
    for (MenuItem* child : children)
    {
        const int d = child->y - (y + height / 2 - child->height / 2);
        // A strict comparison, so of two equally near items the earlier child wins.
        if (std::abs(d) < std::abs(best))
        {
            best = d;
            centredItem = child;
        }
    }
    // The sign tells Update which way to go: -1 for an item above the line, 1 for one below. An
    // item already on the line also gets 1; Update's first step passes it and is taken back at
    // once.
    settleDirection = best < 0 ? -1 : 1;
}

bool VMenuItemsSlider::OnPointerMove(int px, int py)
{
    // A child that takes the move ends it here, without scrolling or refreshing the last position
    // and time.
    if (pressedChild && pressedChild->OnPointerMove(px, py))
        return true;
    bool answer = false;
    if (held && contentH > height)
    {
        scrollY += static_cast<float>(py - lastY);
        scrollY = std::fmin(std::fmax(scrollY, LowOffset()), HighOffset());
        answer = true;
        if (std::abs(py - lastY) > 0)
            dragging = 1;
    }
    lastX = px;
    lastY = py;
    lastMoveTime = GetTimeSeconds();
    Reposition();
    return answer;
}

bool VMenuItemsSlider::OnPointerUp(int px, int py)
{
    // Negative, as is lastY - py for a downward move, so the quotient is positive downward. A
    // release 20 pixels lower after 0.1 seconds gives 200 and a flickSpeed of 2 pixels per update.
    const float elapsed = lastMoveTime - GetTimeSeconds();
    // A release in the same instant as the last move has no speed to measure.
    const float speed = elapsed != 0.0f ? static_cast<float>(lastY - py) / elapsed : 0.0f;
    if (std::fabs(speed) > 10.0f)
        flickSpeed = speed / 100.0f;
    else
        FindCentredItem();
    return MenuContainer::OnPointerUp(px, py);
}

void VMenuItemsSlider::Update()
{
    if (flickSpeed != 0.0f)
    {
        scrollY += static_cast<float>(static_cast<int>(flickSpeed));
        // Loses 1 per update: a flick of 3.5 moves 3, 2, 1 and 0 pixels and then ends. Reaching a
        // scroll limit ends it early.
        flickSpeed = std::fabs(flickSpeed) <= 1.0f ? 0.0f : flickSpeed - (flickSpeed > 0.0f ? 1.0f : -1.0f);
        if (scrollY <= LowOffset())
        {
            scrollY = LowOffset();
            flickSpeed = 0.0f;
        }
        else if (scrollY >= HighOffset())
        {
            scrollY = HighOffset();
            flickSpeed = 0.0f;
        }
        Reposition();
        if (flickSpeed == 0.0f)
            FindCentredItem(); // at rest: settle on the item nearest the centre
    }
    else if (settleDirection != 0 && centredItem)
    {
        // The strip moves toward the centred item from either side and stops with it on the centre line.
        const int before = CentredDistance();
        scrollY += static_cast<float>(settleDirection < 0 ? kSettleStep : -kSettleStep);
        Reposition();
        const int after = CentredDistance();
        // Stops on reaching or passing the line. If a step of 8 takes the distance from 5 to -3,
        // subtracting -3 from scrollY puts the item exactly on it. The Reposition below applies
        // this correction.
        if (after == 0 || (before < 0) != (after < 0) || (settleDirection > 0 && after <= 0) ||
            (settleDirection < 0 && after >= 0))
        {
            scrollY -= static_cast<float>(after);
            settleDirection = 0;
        }
    }
    Reposition();
    // The strip keeps its own limits: the container's spring-back would pull the centred item away.
    overscrollX = overscrollY = 0;
    MenuContainer::Update();
}

// --- SpriteTally -----------------------------------------------------------------------------------------

SpriteTally::SpriteTally(int first, int last, int titleId, MenuContainer* p)
{
    width = static_cast<int>(130.0f * UIScaleX);
    height = static_cast<int>(60.0f * UIScaleY);
    firstValue = first;
    lastValue = last;
    // Both ends are included; a first value above the last one creates no rows.
    for (int v = first; v <= last; ++v)
    {
        SpriteNumber* number = new SpriteNumber(1, v);
        number->enabled = 0;
        MenuContainer::AddItem(number);
        itemValues[number] = v;
    }
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
    titleTextId = titleId;
    if (titleId != 0)
        if (CFont* f = MenuFont(titleFont))
        {
            int w = 0, h = 0;
            f->MeasureString(MenuTextOfId(titleId), &w, &h, true);
            // Negative for a title wider than the strip, which then overhangs both sides evenly:
            // (130 - 150) / 2 = -10. The negative titleY places it just above the strip.
            titleX = (width - w) / 2;
            titleY = -h;
        }
}

// Answers 0 when no item is centred, which looks the same as a row whose value is 0. During a
// flick it still gives the item centred before.
int SpriteTally::GetSelectedValue() const
{
    auto it = centredItem ? itemValues.find(centredItem) : itemValues.end();
    return it == itemValues.end() ? 0 : it->second;
}

void SpriteTally::SelectValue(int value)
{
    for (const auto& [item, v] : itemValues)
        if (v == value)
        {
            centredItem = item;
            // Rows count from the first value, whatever it is.
            const int row = value - firstValue;
            // Assumes rows of equal height in value order. With first value 1, value 4 is row 3;
            // height 60, spacing 20 and item height 30 give 30 - 150 - 15 = -135, which brings
            // that row to the middle.
            scrollY = static_cast<float>(height / 2 - (spacingY + item->height) * row - item->height / 2);
            // Ends a running settle, which would otherwise move the strip on from the position
            // just set.
            settleDirection = 0;
            Reposition();
            return;
        }
}

void SpriteTally::Draw()
{
    if (titleTextId != 0)
        if (CFont* f = MenuFont(titleFont))
            f->DrawString(MenuTextOfId(titleTextId), static_cast<float>(x + titleX), static_cast<float>(y + titleY), 0);
    MenuContainer::Draw();
}
