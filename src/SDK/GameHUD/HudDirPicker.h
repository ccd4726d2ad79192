#pragma once
// HudDirPicker: picks a direction in the world from a touch: the unit direction of the camera ray through
// the touched point, posted as a GameActionVector (press, move, release). With a second action id, two
// presses within 0.333 s also post that action (a double tap). It draws only its debug panel.
#include "SDK/GameHUD/HudObject.h"
#include "SDK/math/Vector3.h"

class HudDirPicker : public HudObject
{
  public:
    static constexpr float DOUBLE_TAP_SECONDS = 0.333f;

    HudDirPicker(CSprite* sprite, CFont* font);

    void Init() override { direction = Vector3(); }
    void Draw() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    void ResetTouch() override;

    virtual Vector3 GetDirection() { return direction; }

    Vector3 direction;
    int32_t secondActionId = 0;         // 0: none
    float lastTouchDownTime = -1000.0f; // seconds

  private:
    // The camera ray's direction through the point; the old direction without a scene camera.
    void PickAt(int x, int y);
    void Post(int state);
};
