#pragma once
// Picking one value out of a list. SelectorContainer: an always visible scrollable list of items with one
// selection and a frame drawn over it. MenuSelector: a drop-down: a box shows the selected item and an
// optional title; a press opens its list beside the box, which grows to its open height over a few steps;
// a release on an item selects it, closes the list and reports the value. At most one drop-down is open
// at a time. Both map each list item to the item shown as the selection and that item to the caller's
// value. Main thread only.
#include "SDK/Menus/MenuContainer.h"

#include <map>

class CFont;

class SelectorContainer : public MenuContainer
{
public:
    using PickCallback = void (*)(void* context, MenuItem* item);
    using ChangeCallback = void (*)(void* context, int value);

    SelectorContainer(int ignored, int spriteId, int frame);

    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;

    void AddOption(MenuItem* item, int value);
    void AddOptionWithDisplay(MenuItem* listItem, int value, MenuItem* displayItem);
    int GetSelectedValue() const;
    void SelectByValue(int value);
    void Select(MenuItem* listItem);
    void ClearOptions();
    void SetListBackground(int spriteId, int frame);

    void* pickContext = nullptr;
    PickCallback onPick = nullptr;
    uint8_t dragged = 0;
    std::map<MenuItem*, MenuItem*> itemToSelection;
    std::map<MenuItem*, int32_t> selectionToValue;
    int32_t overFrame = -1;
    int32_t selectedIndex = -1;
    MenuItem* selected = nullptr;
    ChangeCallback onChange = nullptr;
    // The height past which the scroll bar is enabled (-1: the list's own height; the drop-down's open height).
    int32_t barThreshold = -1;

protected:
    // The drop-down's list: any scroll counts as a drag and the scroll-bar test ignores the bar's offset.
    explicit SelectorContainer(const char* itemName);
    bool dropDown = false;
    void Join(MenuItem* listItem, MenuItem* displayItem, int value);
    void RepositionList();
};

class MenuSelector : public MenuItem
{
public:
    class SelectorContainer : public ::SelectorContainer
    {
    public:
        SelectorContainer();
    };

    MenuSelector(MenuContainer* parent, int openHeight);
    explicit MenuSelector(MenuContainer* parent);
    ~MenuSelector() override;

    void SetPosition(int ox, int oy) override;
    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    bool Contains(int px, int py, int marginX, int) override { return ContainsPoint(px, py, marginX); }
    virtual bool ContainsPoint(int px, int py, int margin);

    void AddOption(MenuItem* item, int value);
    void AddOptionWithDisplay(MenuItem* listItem, int value, MenuItem* displayItem);
    int GetSelectedValue() const;
    void SelectByValue(int value);
    void SetTitleText(const char16_t* text);
    void SetTitleTextId(int id);
    void SetListBackground(int spriteId, int frame) { list.SetListBackground(spriteId, frame); }
    void ClearOptions();
    void Close();
    static void CloseOpenSelector();
    static MenuSelector* GetOpenSelector();
    bool IsOpen() const { return open != 0; }
    MenuItem* GetSelected() const { return list.selected; }

    SelectorContainer list;
    int32_t spriteId = 14;
    int32_t frame = 0;
    int32_t openHeight = 0;
    uint8_t open = 0;
    uint8_t animating = 0;
    int32_t itemX = 0, itemY = 0;
    int32_t boxWidth = 0;
    void* onChangeContext = nullptr;
    ::SelectorContainer::ChangeCallback onChange = nullptr;
    const char16_t* titleText = nullptr;
    int32_t titleTextId = 0;
    int32_t titleX = 0, titleY = 0;
    int32_t font = 0;

private:
    void Init(MenuContainer* parent, int height, bool listTakesBoxWidth);
    static void OnListPick(void* self, MenuItem* item);
    void PlaceTitle(const char16_t* title);
    void UpdateScrollBar();
};
