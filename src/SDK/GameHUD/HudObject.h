#pragma once
// HudObject: one element of the in-match HUD. A rectangle placed relative to its parent (an anchor point on
// the parent plus a user offset), optionally drawn as one frame of a sprite sheet, optionally holding child
// objects, able to take touches. Widgets derive from it and override the virtual operations below.
//
// Ownership: an object owns its children and deletes them (last first) when it is destroyed; the sprite
// sheet, the font and the owning HUD are never owned. Layout: SetAnchor, SetPosition and SetRect lay the
// object and its subtree out again. The layout of a HUD comes from sprite files: a layout frame holds named
// placements of nested frames, and SetFrameByName takes such a placement's frame, offset and bounding box.
// Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Color.h"

#include <cstdint>

class CFont;
class CSprite;
class GameHUD;

// Anchor kinds: a point of the parent's rectangle (or of the screen without a parent).
enum HudAnchor : int32_t
{
    HUD_ANCHOR_TOP_RIGHT = 0,
    HUD_ANCHOR_RIGHT_MIDDLE = 1,
    HUD_ANCHOR_BOTTOM_RIGHT = 2,
    HUD_ANCHOR_TOP_MIDDLE = 3,
    HUD_ANCHOR_CENTER = 4,
    HUD_ANCHOR_BOTTOM_MIDDLE = 5,
    HUD_ANCHOR_TOP_LEFT = 6,
    HUD_ANCHOR_LEFT_MIDDLE = 7,
    HUD_ANCHOR_BOTTOM_LEFT = 8,
    HUD_ANCHOR_NONE = 9, // and any larger value: the point given by SetPosition stays
};

// Layer-flag bit that keeps a child drawn on the largest screens and into a secondary target.
constexpr uint32_t HUD_LAYER_ALWAYS = 4;
// Placement flag of a nested frame in a sprite's frame.
constexpr int HUD_PLACEMENT_NESTED_FRAME = 0x10;
// "No extra value" of the action extra field; above it, touch widgets post a GameActionFloat.
constexpr int32_t HUD_ACTION_NO_EXTRA = -1000;

class HudObject
{
public:
    static constexpr int NAME_SIZE = 32; // bytes with the terminator

    HudObject(CSprite* sprite, CFont* font);
    // Removes and deletes every child, last first.
    virtual ~HudObject();
    HudObject(const HudObject&) = delete;
    HudObject& operator=(const HudObject&) = delete;

    // Builds sub-elements after creation and layout; empty here.
    virtual void Init() {}
    virtual void Draw();
    // The debug panel: the rectangle widened by the touch margin in the panel colour, and the name.
    virtual void DrawPanel();
    // The second pass the game HUD runs on chosen widgets; empty here.
    virtual void DrawOverlay() {}
    // Updates every child in order while shown.
    virtual void Update();
    // Touch operations answer whether the event was handled. A plain object keeps a touch that starts
    // inside it and answers false.
    virtual bool OnTouchDown(int touchId, int x, int y);
    virtual bool OnTouchUp(int touchId, int x, int y);
    virtual bool OnTouchMove(int touchId, int x, int y);
    // Ends a held touch (touch up at (0, 0)), then cancels the children until one answers true.
    virtual bool CancelTouch();
    // Inclusive test against the rectangle widened by the touch margin, after truncating the point.
    virtual bool HitTest(float x, float y);
    virtual int GetTouchId() { return touchId; }
    // Touch id -1 and touch value 0. Widgets that honour keepTouch override it to clear only the flag.
    virtual void ResetTouch();
    virtual void SetTouchValue(int value) { touchValue = value; }
    // The child's parent becomes this object, it is laid out, appended (or put first) and given this
    // object's owning HUD. A null child is ignored.
    virtual void AddChild(HudObject* child, bool append);
    // Detaches the child (not deleted) and cancels its touch.
    virtual void RemoveChild(HudObject* child);
    // Deletes every child, last first.
    virtual void RemoveAllChildren();
    // Stores the anchor point and lays out again; sticks only for anchor kinds 9 and above.
    virtual void SetPosition(float x, float y);
    // Anchor point, absolute position = parent's + anchor point + user offset, then the children.
    virtual void UpdateLayout();
    virtual bool IsGroup() const { return false; }
    virtual void OnUserHook() {}
    // Hide clears shown and visible; Show sets both. Only this object changes.
    virtual void Hide();
    virtual void Show();
    virtual void SetOwningHud(GameHUD* hud) { owningHud = hud; }
    virtual void SetRect(int x, int y, int width, int height);
    // The rectangle around the enabled children (touch margins included); unchanged with none.
    virtual void FitToChildren();
    // With a sprite and a frame of at least 1: the frame's bounding box measured at (0, 0).
    virtual void SetRectFromFrame(int frame);
    // Takes the named nested-frame placement of the parent's layout frame (see the header comment).
    virtual void SetFrameByName(int parentFrame, const char* name);
    // Layout frame and current frame, then SetRectFromFrame.
    virtual void SetFrame(int frame);
    virtual void SetOwningHudRecursive(GameHUD* hud);
    virtual void ComputeAnchorPoint();
    virtual void SetAnchor(int32_t kind);
    // shown = (visibility mask & new mask) != 0, then the children.
    virtual void ApplyVisibilityMask(uint32_t oldMask, uint32_t newMask);
    virtual HudObject* FindChild(const char* /*name*/) { return nullptr; }
    virtual void SetChildShown(const char* /*name*/, bool /*shown*/) {}
    virtual void SetScale(float value) { scale = value; }
    virtual float GetScale() const { return scale; }
    virtual bool HasLayerBit1(uint32_t flags) const { return (flags & 2) != 0; }
    // True for layer bit 4, or while the screen's size class is not 4 and no secondary target is active.
    virtual bool IsLayerDrawable(uint32_t flags) const;
    virtual void SetOrder(int32_t value) { order = value; }
    // Ascending order: lower orders end up drawn last (on top) and see touches first.
    virtual void SortChildren();
    // A widget answering true ends the touch-down pass of its group.
    virtual bool CapturesInput() const { return false; }
    virtual void SetCurrentFrame(int frame) { currentFrame = frame; }
    virtual void SetDebugPanelRecursive(bool on);

    // Moves the user offset so the object lies inside the screen, then lays out again. The minimap
    // widgets of the running HUDs are left where the player put them.
    void KeepOnScreen();
    // The name cut to 31 characters; null gives an empty name.
    void SetName(const char* text);
    const char* GetName() const { return name; }
    HudObject* GetParent() const { return parent; }
    int GetChildCount() const { return children.Length(); }
    HudObject* GetChild(int index) const;

    // The stamp on the current scene time (0 without a scene).
    void StartTimer();
    bool IsTimerStarted() const { return timerStarted != 0; }
    void SetTimer(float start);
    float GetTimeElapsed() const;

    // The scene time the timers read; a game without a scene answers 0.
    static float GetSceneTime();

    int32_t anchorKind = HUD_ANCHOR_NONE;
    CFont* font = nullptr;     // not owned
    CSprite* sprite = nullptr; // not owned
    Color color = {255, 255, 255, 255};
    char name[NAME_SIZE] = {};
    int32_t layoutFrame = 0;
    int32_t currentFrame = 0; // 0 draws nothing
    HudObject* parent = nullptr;
    float absX = 0.0f, absY = 0.0f;       // screen pixels
    float anchorX = 0.0f, anchorY = 0.0f; // relative to the parent's absolute position
    float offsetX = 0.0f, offsetY = 0.0f; // user offset
    int32_t actionId = 0;                 // GameActionId posted by touch widgets, 0 none
    int32_t actionExtra = HUD_ACTION_NO_EXTRA;
    GameHUD* owningHud = nullptr; // receives the actions; not owned
    uint32_t visibilityMask = 0xFFFFFFFFu;
    bool enabled = true;
    bool shown = true;
    bool visible = true;
    int32_t touchId = -1;
    int32_t touchValue = 0;
    int32_t rectX = 0, rectY = 0, rectW = 0, rectH = 0; // relative to the absolute position
    Array<HudObject*> children;                         // owned, in drawing and touch order
    bool debugPanel = false;
    Color panelColor = {150, 0, 0, 30};
    float marginX = 0.0f, marginY = 0.0f; // touch margin on every side
    int32_t order = 10;
    bool keepTouch = false;
    bool drawnByOwner = false;
    float scale = 1.0f;
    uint32_t layerFlags = 6;
    int32_t timerStarted = 0;
    float timerStart = 0.0f; // seconds of scene time
};

// A HUD object whose job is to hold and lay out its children; the HUD root and its sub-panels are groups.
class HudObjectGroup : public HudObject
{
public:
    HudObjectGroup(CSprite* sprite, CFont* font);
    ~HudObjectGroup() override;

    // Own frame (unless frameOnTop), panel, then the children from last to first through the layer filter.
    void Draw() override;
    // Passes the overlay pass to the children, only while the group itself is not shown.
    void DrawOverlay() override;
    // Each child in order gets the event; a sub-group that handled it (or, on touch down, a capturing
    // widget) ends the pass. Needs the group enabled and shown, and for touch down its own hit.
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    // Inside the own rectangle and inside at least one child.
    bool HitTest(float x, float y) override;
    // Every child, not the group.
    void ResetTouch() override;
    void AddChild(HudObject* child, bool append) override;
    void RemoveChild(HudObject* child) override;
    bool IsGroup() const override { return true; }
    // Depth-first in child order.
    HudObject* FindChild(const char* text) override;
    // When the named object's shown flag differs: ResetTouch on it and set the flag.
    void SetChildShown(const char* text, bool value) override;
    // The first direct child with that non-empty name, without descending.
    HudObject* FindDirectChild(const char* text) const;

    bool frameOnTop = false;

private:
    enum class TouchKind
    {
        Down,
        Up,
        Move
    };
    bool PassTouch(TouchKind kind, int id, int x, int y);
};

// Which objects KeepOnScreen leaves alone (the minimap widgets of the running HUDs). The game layer
// installs it; none means every object is kept on screen.
using HudKeepOnScreenExempt = bool (*)(const HudObject* object);
void SetHudKeepOnScreenExempt(HudKeepOnScreenExempt test);
// Forgets that the bad-layout report was shown this run (tests).
void ResetHudObjectReports();
