#pragma once
// HMenuItemsSlider: a scrollable strip of items (a row, or a column with layout mode 0) with one selected
// item; the strip always comes to rest with the selected item centred, moving toward it at 660 x UIScaleX
// pixels a second. The user drags it, flings it, or taps an item to select and centre it; tapping the
// selected item activates it. Items carry an integer value; seven callbacks tell the owner which item is at
// the centre, selected, activated or settled on (value-0 items are not announced while moving or on a tap
// selection). MenuContainerSlider: the same strip with an explicit size and no parent; the paged container
// layout keeps its pages in one. Main thread only.
#include "SDK/Menus/MenuContainer.h"

#include <map>

class HMenuItemsSlider : public MenuContainer
{
public:
    using ValueCallback = void (*)(void* userData, int value);
    using ItemCallback = void (*)(void* userData, MenuItem* item);

    static constexpr float kSnapSpeed = 660.0f; // pixels per second, times UIScaleX
    static constexpr float kTapReach = 16.0f;   // layout units a press may move and stay a tap

    explicit HMenuItemsSlider(MenuContainer* parent);
    ~HMenuItemsSlider() override = default;

    void Update() override;
    void Draw() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    void AddItem(MenuItem* item) override;
    void EnsureChildVisible(MenuItem* child) override;
    void Activate() override;

    void AddSliderItem(MenuItem* item, int value);
    void SelectItem(MenuItem* item);
    void SelectIndex(int index);
    void SelectIndexAnimated(int index);
    void SelectNext();
    void SelectPrevious();
    void SelectNearest();
    MenuItem* FindNearestToCentre();
    void CentreOnItem(MenuItem* item);
    void RemoveAllSliderItems();
    void Settle();
    int ValueOf(MenuItem* item) const;
    // The item's offset from the place where it is centred (along the strip's axis).
    int OffsetOf(MenuItem* item) const;
    bool IsColumn() const { return layoutMode == MENU_LAYOUT_COLUMN; }
    // Re-applies the position: base position in flow mode, else the parent's, else the origin.
    void Replace();

    void* userData = nullptr;
    ValueCallback onActivateValue = nullptr;
    ItemCallback onActivate = nullptr;
    ValueCallback onCentreValue = nullptr;
    ItemCallback onCentre = nullptr;
    ValueCallback onSelectValue = nullptr;
    ValueCallback onSettleValue = nullptr;
    ItemCallback onSettle = nullptr;
    MenuItem* selected = nullptr;
    std::map<MenuItem*, int32_t> values;
    int32_t snapDirection = 0;
    float pressTime = 0.0f, releaseTime = 0.0f; // seconds
    float flingSpeed = 0.0f;
    uint8_t dragged = 0;
    int32_t axis = 0; // 0 undecided, 1 horizontal, 2 vertical
    int32_t stripOverscrollX = 0, stripOverscrollY = 0;
    int32_t prevX = 0, prevY = 0, prev2X = 0, prev2Y = 0;
    int32_t pressX = 0, pressY = 0;
    int32_t separatorSprite = -1, separatorFrame = -1;
    uint8_t freeOverscrollX = 0, freeOverscrollY = 0;

protected:
    HMenuItemsSlider(int w, int h);
    float& Scroll() { return IsColumn() ? scrollY : scrollX; }
    // The child nearest a point along the axis (the strip's centre when centre is true).
    MenuItem* NearestTo(int point, bool centre);
    // Half the free room beside the selected item minus the overscroll margin (0 without a selection).
    int EdgeRoom() const;
    void Announce(MenuItem* item, bool withZero);
    void Tap(MenuItem* item, int point);
};

class MenuContainerSlider : public HMenuItemsSlider
{
public:
    MenuContainerSlider(float w, float h);
    ~MenuContainerSlider() override = default;
    void Draw() override { HMenuItemsSlider::Draw(); }
};
