#pragma once
// HudWarnings: up to four warning labels about the player's tank in the middle of the screen, each popping in
// when its condition starts: "FIRE" while the tank burns (its critical 4 below 1), "STEALTH" while the owner
// is being detected (yellow above a tenth of the limit, red above nine tenths), "ATTK" while shells land near
// it, and "DROWN" with a shrinking air bar while it is under water. It also starts and stops the looping
// bubbles sound while the tank drowns. The labels are the named pieces of frame 34 of the HUD sheet.
#include "SDK/GameHUD/HudObject.h"

class GameObject;
class SoundSource;

class HudWarnings : public HudObject
{
public:
    static constexpr int LABELS_FRAME = 34;
    static constexpr int FIRE_CRITICAL = 4;
    // Stealth levels: above these shares of the detection limit the label shows in yellow, then red.
    static constexpr float STEALTH_LOW = 0.1f;
    static constexpr float STEALTH_HIGH = 0.9f;

    // The bubbles are the game's shared looping source (none while the sound system is off).
    HudWarnings(CSprite* sprite, CFont* font);
    // Stops the bubbles when they play.
    ~HudWarnings() override;
    void Draw() override;
    // The bubbles play while the owner's tank is enabled, alive and under water, and stop otherwise.
    void Update() override;

    // The label's look t seconds after its warning started: the scale pops from 0 to 2 in 0.1 s, holds to
    // 0.6 s, shrinks to 1 by 1.1 s; the brightness factor grows from 0.5 to 1 over the first 0.5 s.
    static float LabelScale(float t);
    static float LabelBrightness(float t);
    // 0 none, 1 above a tenth of the maximum, 2 above nine tenths; a maximum of 0 or less gives 0.
    static int StealthLevel(float value, float maximum);
    // Air left: (maximum - elapsed) / maximum; a maximum of 0 or less counts as no air left (-1) once under.
    static float DrownRatio(float elapsed, float maximum);

    // Which warnings the tank raises now and how long each has stood, after a step of dt seconds (times of
    // ended warnings back to 0, so that they pop in again); the draw calls it once per frame.
    void StepTimes(GameObject* tank, float dt);
    bool burning = false, underFire = false, drowning = false;

    float fireTime = 0.0f;    // seconds since the fire warning started
    float stealthTime = 0.0f; // seconds since the stealth warning started
    float attackTime = 0.0f;  // seconds since the under-fire warning started
    float drownTime = 0.0f;   // seconds since the tank went under water
    float drownRatio = 0.0f;  // air left
    int stealthLevel = 0;     // the level drawn last
    SoundSource* bubbles = nullptr; // not owned

private:
    // The owner's tank when it is enabled and alive, else null.
    GameObject* GetTank() const;
    // The named piece of frame 34, -1 (reported once) when the sheet lacks it.
    int FindLabel(const char* name) const;
    void DrawLabel(const char* name, float t, const uint8_t colour[4]);
    void DrawFill(float t, float fill, const uint8_t colour[4]);
};
