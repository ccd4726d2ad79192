#pragma once
// Lists to choose from. TextSelectorList: text items on sprite frames, one selected, a release without a drag
// selects and reports the item's value. VMenuItemsSlider: a vertical strip dragged or flicked that settles
// with one item at its vertical centre (from either side). SpriteTally: a VMenuItemsSlider of numbers from a
// first to a last value, a vertical number picker. Main thread only.
#include "SDK/Menus/MenuContainer.h"

#include <map>

class TextSelectorList : public MenuContainer
{
public:
    using SelectCallback = void (*)(void* userData, int value);

    class TextSelectorItem : public MenuItem
    {
    public:
        TextSelectorItem(TextSelectorList* list, int spriteId, int frame, int selectedFrame, int textId, int value);
        void Draw() override;
        void SetSelected(bool on) { selected = on; }

        int32_t frame = -1;
        int32_t selectedFrame = -1;
        int32_t textId = -1;
        int32_t value = 0;
        bool selected = false;
        int32_t spriteId = -1;
        int32_t font = 0;
    };

    TextSelectorList(int ignored, int spriteId, int frame);
    ~TextSelectorList() override;

    void Draw() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    // Children enter only through AddTextItem.
    void AttachChild(MenuItem*) override {}
    void AddItem(MenuItem*) override {}

    void SetItemLook(int spriteId, int frame, int selectedFrame);
    TextSelectorItem* AddTextItem(int textId, int value);
    void RemoveTextItem(int textId);
    int GetSelectedValue() const { return selectedItem ? selectedItem->value : 0; }
    void SelectValue(int value);

    Array<TextSelectorItem*> items;
    bool moved = false;
    int32_t listSpriteId = -1, listFrame = -1;
    TextSelectorItem* selectedItem = nullptr;
    int32_t selectedIndex = -1;
    int32_t itemSpriteId = -1, itemFrame = -1, itemSelectedFrame = -1;
    void* userData = nullptr;
    SelectCallback callback = nullptr;
    int32_t pressX = 0, pressY = 0;

private:
    void Select(TextSelectorItem* item);
};

class VMenuItemsSlider : public MenuContainer
{
public:
    static constexpr int kSettleStep = 13; // pixels per update

    VMenuItemsSlider();
    explicit VMenuItemsSlider(MenuContainer* parent);

    void Update() override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void AddItem(MenuItem* item) override;

    void AddItemWithValue(MenuItem* item, int value);
    void FindCentredItem();
    // The centred item's distance from the centre line (0 without one).
    int CentredDistance() const;

    MenuItem* centredItem = nullptr;
    std::map<MenuItem*, int32_t> itemValues;
    int32_t settleDirection = 0;
    float lastMoveTime = 0.0f; // seconds
    float flickSpeed = 0.0f;   // pixels per update

private:
    void InitStrip();
    // The content offset's lowest and highest values.
    float LowOffset() const { return static_cast<float>(height - height / 2 - contentH); }
    float HighOffset() const { return static_cast<float>(height / 2); }
};

class SpriteTally : public VMenuItemsSlider
{
public:
    SpriteTally(int firstValue, int lastValue, int titleTextId, MenuContainer* parent);
    void Draw() override;
    int GetSelectedValue() const;
    void SelectValue(int value);

    int32_t titleTextId = 0;
    int32_t titleFont = 1;
    int32_t titleX = 0, titleY = 0;
    int32_t firstValue = 0, lastValue = 0;
};
