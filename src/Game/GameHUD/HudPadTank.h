#pragma once
// HudPadTank: the invisible touch area over the whole game view ("camera_control"). One finger dragged over
// it turns the camera (action 34, state 1 with the drag), a second finger put down soon after the first
// pinches to zoom (action 35 with the zoom value 0..1), two quick taps send a double tap (action 34, state
// 2). The actions go to the owning HUD's queue, which owns them from then on.
#include "SDK/GameHUD/HudObject.h"
#include "SDK/math/Vector2.h"

class HudPadTank : public HudObject
{
public:
    static constexpr int ACTION_LOOK = 34;
    static constexpr int ACTION_ZOOM = 35;
    static constexpr float TIMER_LIMIT = 2.0f;        // seconds: the tap window stops growing here
    static constexpr float SECOND_FINGER_TIME = 0.5f; // seconds: a later second finger is refused
    static constexpr float TAP_TIME = 1.0f;           // seconds: releases within this count as taps
    static constexpr float DRAG_FACTOR = 3.5f;
    static constexpr float PINCH_FACTOR = 0.02f;

    HudPadTank(CSprite* sprite, CFont* font);
    // Only the debug panel, when asked for.
    void Draw() override;
    void Update() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    void ResetTouch() override;

    // The drag's camera turn for a finger moved from `from` to (x, y): the field of view f, the aspect a and
    // the target's size (rw, rh) give dx = (from.x - x) f a 3.5 / rw and dy = (from.y - y) f 3.5 / rh.
    static Vector2 DragAmount(const Vector2& from, float x, float y, float fov, float aspect, float rw, float rh);
    // The zoom after a pinch step: the fingers' distance went from `before` to `after` on a pad whose
    // smaller side is `side` (1 when 0 or less), clamped to [0, 1].
    static float PinchZoom(float zoom, float before, float after, float side, float dt);

    int secondTouch = -1;
    int taps = 0;
    float pinchDistance = 0.0f; // pixels
    float timer = 0.0f;         // seconds since the tap window began
    Vector2 last;
    Vector2 first;
    Vector2 second;

private:
    bool Usable() const { return enabled && visible; }
    void Raise(class GameAction* action);
    // The pinch step after a move of either finger.
    bool PinchStep();
};
