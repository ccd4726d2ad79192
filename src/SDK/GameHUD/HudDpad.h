#pragma once
// HudDpad: a floating thumbstick drawn where the finger goes down. Moving the thumb up to half the travel
// from the start point gives an output in -1..1 on each axis (up positive), 0 inside the dead zone, posted
// as GameActionVector2 (press, move, release). A press released within 0.333 s also posts the tap action.
#include "SDK/GameHUD/HudObject.h"

class HudDpad : public HudObject
{
  public:
    static constexpr float TAP_SECONDS = 0.333f;
    static constexpr float TRAVEL = 180.0f; // layout pixels, times the UI scale

    HudDpad(CSprite* sprite, CFont* font);

    // Reads "dpad_bg" and "dpad_thumb" from the current frame (or sets defaults without one).
    void Init() override;
    void Draw() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    // With keepTouch set only clears it; otherwise releases a held touch (posting the release) and clears.
    void ResetTouch() override;

    virtual void GetOutput(float& x, float& y)
    {
        x = outputX;
        y = outputY;
    }

    int32_t startX = 0, startY = 0;
    int32_t travelW = 0, travelH = 0;
    float deadZoneX = 0.0f, deadZoneY = 0.0f;
    float thumbX = 0.0f, thumbY = 0.0f;
    int32_t thumbW = 0, thumbH = 0;
    bool pressed = false;
    bool consume = true; // what the touch operations return
    int32_t backgroundFrame = -1, backgroundModule = -1;
    int32_t thumbFrame = -1, thumbModule = -1;
    float lastX = 0.0f, lastY = 0.0f;
    float outputX = 0.0f, outputY = 0.0f;
    int32_t tapActionId = 0; // 0: none
    float touchDownTime = 0.0f;

  private:
    void Post(int state);
};
