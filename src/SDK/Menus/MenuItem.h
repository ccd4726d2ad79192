#pragma once
// MenuItem: the base of every element of the menu toolkit. An item has a rectangle in screen pixels that
// SetPosition derives from its base position, its anchor mode, its alignment flags and its parent's
// scroll offset; visibility, enable and focus flags; eight focus links for controller navigation; and a
// small animator that moves the base position to named targets (frame slide-ins and slide-outs). The base
// draws nothing and ignores input. A container owns its children; an item does not detach itself when
// deleted (the owner removes it first, or deletes the whole tree from the top). Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector2.h"

#include <cstdint>

class MenuContainer;

// Alignment bits of MenuItem::flags (containers read the same bits).
enum MenuAlignFlags : uint32_t
{
    MENU_ALIGN_LEFT = 0x02,
    MENU_ALIGN_RIGHT = 0x04,
    MENU_ALIGN_TOP = 0x08,
    MENU_ALIGN_BOTTOM = 0x10,
    MENU_ALIGN_VCENTER = 0x20,
    MENU_ALIGN_HCENTER = 0x40,
};

enum MenuAnchorMode : int32_t
{
    MENU_ANCHOR_OFFSET = 0, // offset from the position the parent hands down
    MENU_ANCHOR_FIXED = 1,  // at the base position, never scrolled
    MENU_ANCHOR_FLOW = 2,   // placed by the parent's layout
};

// Focus link directions; odd ones are diagonals that only explicit links set.
enum MenuDirection : int
{
    MENU_DIR_UP = 0,
    MENU_DIR_RIGHT = 2,
    MENU_DIR_DOWN = 4,
    MENU_DIR_LEFT = 6,
};

// Reserved animation targets of the slide animation.
constexpr int MENU_TARGET_SHOWN = 0xFFFD;
constexpr int MENU_TARGET_HIDDEN = 0xFFFE;

class MenuItem
{
public:
    struct TAnimTargetPos
    {
        int32_t id;
        float x, y;
    };

    explicit MenuItem(const char* name = nullptr);
    // Items made since the start (the benchmarks check that paging and entering make none).
    static int64_t MadeCount();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    virtual void SetPosition(int ox, int oy);
    virtual ~MenuItem();
    virtual void Draw() {}
    virtual bool ShowsFocus() { return false; }
    virtual void Update();
    virtual bool IsContainer() { return false; }
    virtual void SetRawPosition(int px, int py)
    {
        x = px;
        y = py;
    }
    virtual bool OnPointerDown(int, int) { return false; }
    virtual bool OnPointerMove(int, int) { return false; }
    virtual bool OnPointerUp(int, int) { return false; }
    virtual void OnPointerCancel() {}
    virtual bool OnInputCancel() { return false; }
    virtual bool OnInput6(float, float) { return false; }
    virtual bool OnInput7(float, float, float, float) { return false; }
    virtual MenuItem* HitTest(int px, int py);
    // Inclusive rectangle test; both margins are scaled by the horizontal UI scale.
    virtual bool Contains(int px, int py, int marginX, int marginY);
    virtual void Hide()
    {
        visible = 0;
        enabled = 0;
    }
    virtual void Show()
    {
        visible = 1;
        enabled = 1;
    }
    virtual void Enable() { enabled = 1; }
    virtual void Disable() { enabled = 0; }
    virtual bool IsInteractive() { return interactive != 0; }
    virtual void Activate() {}
    virtual void SetAnimTarget(int id, float tx, float ty);
    // (0, 0) when no target has that id.
    virtual Vector2 GetAnimTarget(int id);
    virtual void AnimateToTarget(int id, float seconds);
    // The duration is value / distance (0 when the distance is not positive).
    virtual void AnimateToTargetAtSpeed(int id, float value);
    virtual void SnapToTarget(int id);
    virtual bool IsAnimDone();
    virtual int GetAnimTargetId() { return static_cast<int>(animTargetId); }
    virtual void SetSlideTargets(float hiddenX, float hiddenY);
    virtual void SetSlideTargetsEx(float shownX, float shownY, float hiddenX, float hiddenY);
    virtual void SlideIn(float seconds);
    virtual void SlideOut(float seconds);
    virtual bool HasSlideTargets();

    void SetRect(int bx, int by, int w, int h)
    {
        baseX = bx;
        baseY = by;
        width = w;
        height = h;
    }
    void SetParent(MenuContainer* p) { parent = p; }
    void ClearFocusLinks();
    void BringToFront();
    void SendToBack();
    void PrioritizeInput();
    void DeprioritizeInput();
    // Base position = the offset of placement k of a frame of a table sprite.
    void SetBaseFromSpriteFrame(int spriteId, int frame, int placement);
    const char* GetName() const { return name; }

    uint32_t flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    int32_t tag = 0;
    uint8_t focusable = 0;
    int32_t anchorMode = MENU_ANCHOR_FLOW;
    MenuContainer* parent = nullptr;
    uint32_t color = 0xFFFFFFFFu; // r, g, b, a bytes from the low byte up
    uint8_t visible = 1;
    uint8_t enabled = 1;
    uint8_t dirty = 1;
    int32_t x = 0, y = 0;
    float scrollX = 0.0f, scrollY = 0.0f;
    Array<TAnimTargetPos*> animTargets;
    int32_t animating = 0;
    float animStartX = 0.0f, animStartY = 0.0f;
    float animTargetX = 0.0f, animTargetY = 0.0f;
    float animTargetId = 0.0f;
    float animDuration = 1.6f;  // seconds
    float animRemaining = 1.6f; // seconds
    uint8_t activateOnFocus = 0;
    MenuItem* focusLinks[8] = {};
    char name[64] = {};
    int32_t baseX = 0, baseY = 0;
    int32_t width = 0, height = 0;
    uint8_t interactive = 0;

protected:
    TAnimTargetPos* FindAnimTarget(int id);
};

// The item that widgets draw with their focus look (written by frames, the manager and the alert).
extern MenuItem* FocusedMenuItem;
