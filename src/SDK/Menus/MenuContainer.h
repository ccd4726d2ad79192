#pragma once
// MenuContainer: the item that owns children. It lays them out as a column (0), a row (1), stacked (2),
// paged (3: grid pages of its own size in a sliding strip, with page dots) or a wrapping grid (4), scrolls
// its content by dragging with an elastic overscroll and a fling, draws an optional background frame and
// a fading scroll bar, clips its children, and hands pointer input to them with a tap-versus-drag rule
// in scrollable mode. The three child lists (layout, input and draw order) always hold the same set.
// Main thread only.
#include "SDK/Menus/MenuItem.h"

class CSprite;
class MenuContainerSlider;
class MenuPanel;
class SpritePageIndicator;

enum MenuLayoutMode : int32_t
{
    MENU_LAYOUT_COLUMN = 0,
    MENU_LAYOUT_ROW = 1,
    MENU_LAYOUT_STACKED = 2,
    MENU_LAYOUT_PAGED = 3,
    MENU_LAYOUT_GRID = 4,
};

enum MenuSizeMode : int32_t
{
    MENU_SIZE_FIXED = 0,
    MENU_SIZE_GROW = 1,
    MENU_SIZE_SCROLLABLE = 2,
};

enum MenuBarFade : int32_t
{
    MENU_BAR_HIDDEN = 0,
    MENU_BAR_FADING_IN = 1,
    MENU_BAR_FADING_OUT = 2,
    MENU_BAR_SHOWN = 3,
};

class MenuContainer : public MenuItem
{
public:
    explicit MenuContainer(const char* name = nullptr);
    ~MenuContainer() override;
    // A container that never shows a scroll bar looks up no bar sheet, and so loads none.
    struct NoBar
    {
    };
    MenuContainer(const char* name, NoBar);

    void SetPosition(int ox, int oy) override;
    void Draw() override;
    void Update() override;
    bool IsContainer() override { return true; }
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    MenuItem* HitTest(int px, int py) override;
    bool Contains(int px, int py, int marginX, int marginY) override;
    bool IsInteractive() override { return false; }

    virtual void ScrollToCenterItem(MenuItem* item, bool animated);
    virtual void ScrollItemIntoView(MenuItem* item, bool animated);
    virtual void ResetScroll(bool animated);
    virtual void AttachChild(MenuItem* child);
    virtual void AddItem(MenuItem* child);
    // Takes the child out of the lists without deleting it, then lays out again.
    virtual void RemoveChild(MenuItem* child);
    virtual int GetChildCount() { return children.Length(); }
    // Null outside 0..count-1.
    virtual MenuItem* GetChild(int index);
    virtual void RemoveAllChildren(bool deleteThem);
    virtual void SetBackgroundSprite(int spriteId);
    virtual CSprite* GetBackgroundSprite() { return bgSprite; }
    // Base: passes the request up with this container as the child; panels scroll.
    virtual void EnsureChildVisible(MenuItem* child);
    virtual void PushClipRect();
    // A descendant is being deleted: drop every pointer to it (press, focus).
    virtual void ForgetItem(MenuItem* item);

    void PrioritizeChildInput(MenuItem* child);
    void DeprioritizeChildInput(MenuItem* child);
    void SendChildToBack(MenuItem* child);
    void BringChildToFront(MenuItem* child);
    // Checked as GetChild is: null outside the list.
    MenuItem* GetChildAt(int index) { return GetChild(index); }
    void SetScrollBar(int frame, float offsetX);
    void SetAlignmentFlags(uint32_t f);
    void DistributeHorizontally(int pad);
    void FitToBackground();
    void SetBackgroundFrame(int frame);
    void SetBackgroundSpritePtr(CSprite* sprite);

    int32_t bgSpriteId = -1;
    int32_t bgFrame = -1;
    MenuContainerSlider* pageStrip = nullptr;
    SpritePageIndicator* pageIndicator = nullptr;
    int32_t spacingX = 0, spacingY = 0;
    int32_t layoutMode = MENU_LAYOUT_COLUMN;
    int32_t hAlign = 1;
    int32_t vAlign = 0;
    int32_t sizeMode = MENU_SIZE_SCROLLABLE;
    uint8_t vScrollEnabled = 1;
    uint8_t hScrollEnabled = 1;
    int32_t contentW = 0, contentH = 0;
    uint8_t blocksInput = 0;
    uint8_t catchesAll = 0;
    uint8_t pressImmediately = 0;
    int32_t lastX = 0, lastY = 0;
    uint8_t held = 0;
    MenuItem* pressedChild = nullptr;
    uint8_t alwaysScrollable = 0;
    uint8_t hideVerticalBar = 0;
    uint8_t scrollBarEnabled = 0;
    uint8_t scrollBarDrag = 0;
    uint8_t noClip = 0;
    float barOffsetX = 0.0f, barOffsetY = 0.0f;
    float clipMarginX = 0.0f, clipMarginY = 0.0f;
    int32_t barSpriteId = 14;
    CSprite* barSprite = nullptr;
    int32_t barFrame = 0;
    int32_t barFadeState = MENU_BAR_HIDDEN;
    float barAlpha = 0.0f;
    uint8_t barAlwaysShown = 0;
    Array<MenuItem*> children;
    Array<MenuItem*> inputOrder;
    Array<MenuItem*> drawOrder;
    int32_t padX = 0, padY = 0;
    int32_t barTrackFrame = -1;
    int32_t barFrameW = 0, barFrameH = 0;
    int32_t overscrollX = 0, overscrollY = 0;
    uint8_t dragging = 0;
    uint8_t fixedSize = 0;
    uint8_t overflow = 0;
    CSprite* bgSprite = nullptr;
    uint8_t sizeToContent = 0;
    float flingX = 0.0f, flingY = 0.0f; // pixels per second
    float sampleTime[4] = {}, sampleX[4] = {}, sampleY[4] = {};
    int32_t sampleIndex = 0, sampleCount = 0;
    uint8_t inertia = 0;
    uint8_t animScrollX = 0;
    float scrollTarget = 0.0f;
    uint8_t animScrollY = 0;

protected:
    // The inner margins the last layout pass added to the content size (taken off again by AddItem).
    int32_t marginInContentW = 0, marginInContentH = 0;
    void PlaceInColumn(MenuItem* child);
    void PlaceInRow(MenuItem* child);
    void LayoutGrid();
    // Paged layout: children go into grid pages of the container's size kept in a sliding strip.
    void PlaceInPage(MenuItem* child);
    MenuPanel* AddPage(int pageBaseX, int pageX);
    void UpdateOverscroll();
    // After a drag step: lay out again from the right origin.
    void Reposition();
    // One axis of the drag with the elastic resistance past either end.
    static float DragAxis(float offset, float delta, int limit, int size, int content);
};
