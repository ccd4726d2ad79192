#pragma once
// HudPad: a drag pad (one finger drags the view, posted as GameActionVector2 moves) with a second finger
// for pinching (the camera zoom, posted as GameActionFloat 35). A second quick release within the gesture
// time posts a release (a double tap). It draws only its debug panel.
#include "SDK/GameHUD/HudObject.h"

class HudPad : public HudObject
{
  public:
    static constexpr float GESTURE_CLOCK_MAX = 2.0f;    // seconds
    static constexpr float SECOND_FINGER_WINDOW = 0.5f; // seconds after the first touch
    static constexpr float TAP_WINDOW = 1.0f;           // seconds
    static constexpr int ZOOM_ACTION = 35;

    HudPad(CSprite* sprite, CFont* font);

    void Draw() override;
    void Update() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    void ResetTouch() override;

    int32_t secondTouchId = -1;
    int32_t tapCount = 0;
    float pinchDistance = 0.0f;
    float gestureClock = 0.0f; // seconds
    float previousX = 0.0f, previousY = 0.0f;
    float currentX = 0.0f, currentY = 0.0f;
    float secondX = 0.0f, secondY = 0.0f;
    bool dragging = false;

  private:
    void Pinch();
    void DropTouches();
    void PostVector(int state, float x, float y);
};
