#pragma once
// HudBlinker: flashes its frame for a given time, fading in at 2 per second while the time lasts and out
// at the same rate afterwards; idle until started.
#include "SDK/GameHUD/HudObject.h"

class HudBlinker : public HudObject
{
  public:
    static constexpr float FADE_PER_SECOND = 2.0f;

    explicit HudBlinker(CSprite* sprite) : HudObject(sprite, nullptr) {}

    void Init() override { active = false; }
    void Update() override;
    void Draw() override;

    // Transparent, active, `seconds` of time.
    void Start(float seconds);
    bool IsActive() const { return active; }

    float timeLeft = 0.0f; // seconds
    float alpha = 0.0f;
    bool active = false;
};
