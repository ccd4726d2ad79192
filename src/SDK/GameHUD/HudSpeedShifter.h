#pragma once
// HudSpeedShifter: a gearbox with up and down buttons and a gear label ("R", "N", "D1".."D3"). A press above
// the widget's origin shifts up, below it down, within [minimum, maximum]; the gear is posted as a
// GameActionInt (press and release).
#include "SDK/GameHUD/HudObject.h"

class HudSpeedShifter : public HudObject
{
  public:
    HudSpeedShifter(CSprite* sprite, CFont* font);

    // Reads "speedUp", "speedDown" and "speedLabel" from the current frame.
    void Init() override;
    void Draw() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    void ResetTouch() override;

    virtual int GetGear() { return gear; }
    virtual void SetGearRange(int minimum, int maximum);

    // The label of a gear: "R" at the minimum, then "N", "D1", "D2", anything higher "D3".
    const char16_t* GetGearLabel() const;

    int32_t upModule = 0, downModule = 0;
    int32_t upOffsetX = 0, upOffsetY = 0;
    int32_t downOffsetX = 0, downOffsetY = 0;
    int32_t labelOffsetX = 0, labelOffsetY = 0;
    int32_t upFlags = 0, downFlags = 0;
    int32_t gear = 0;
    int32_t maximumGear = 2;
    int32_t minimumGear = -1;

  private:
    void Post(int state);
};
