#pragma once
// A horizontal bar of a value from 0 to 1 with the text "<amount>/<maximum>" under it. It can follow a game
// object's life by itself (tracked) or be set from outside. A loss leaves a trail that shrinks to the new value
// over trailDuration; a loss of more than a tenth of the bar makes it swell for a moment. The tank HUD shows
// the player's life with it ("lifebar").
#include "SDK/GameHUD/HudButton.h"
#include "SDK/math/Vector2.h"

class GameObject;

class HudLifeBar : public HudButton
{
public:
    static constexpr int TEXT_UNITS = 32;
    static constexpr float BIG_LOSS = 0.1f;      // fraction of the bar
    static constexpr float SWELL_GROW = 0.1f;    // seconds
    static constexpr float SWELL_HOLD = 0.7f;    // seconds
    static constexpr float SWELL_SHRINK = 1.0f;  // seconds
    static constexpr float SWELL_SCALE = 1.4f;

    HudLifeBar(CSprite* sprite, CFont* font);

    // Finds the layout's "life_bg" and "life_bar" elements in the current frame (each a frame or a module).
    void Init() override;
    // Follows the tracked object's life, then runs the trail and the swell clock.
    void Update() override;
    // The bar from the layout's pictures when it names them (the trail in dark grey), else a plain fill with
    // its trail; the background picture or an outline; the text.
    void Draw() override;

    // Values below 0 or not finite count as 0; a gain ends the trail at once, a loss starts it. The mirror gets
    // the same value; a chain of mirrors that comes back to a bar stops there (each bar is set once).
    virtual void SetValue(float x);
    virtual void SetMaximum(float amount) { maximum = amount; }
    virtual void SetMirror(HudLifeBar* bar) { mirror = bar; }
    // The tracked object's maximum life, or 0.1 when it has none.
    void RefreshMaximum();
    // The bar's growth factor at the present swell clock (1 when not swelling).
    float SwellFactor() const;
    const char16_t* GetValueText() const { return valueText; }

    HudLifeBar* mirror = nullptr; // not owned
    char16_t valueText[TEXT_UNITS] = {};
    GameObject* tracked = nullptr; // not owned
    float sinceBigLoss = 100000.0f; // seconds
    int textAlignment = 1;
    bool pulse = true;
    float value = 1.0f;
    float shownValue = 1.0f; // where the trail ends
    float trailStart = 1.0f;
    float maximum = 0.0f;
    float trailTime = 0.0f;     // seconds left
    float trailDuration = 2.0f; // seconds
    bool hideWhenEmpty = false;
    int bgFrame = -1, bgModule = -1;
    int barFrame = -1, barModule = -1;
    float barWidth = 0.0f, barHeight = 0.0f; // pixels, of the "life_bar" element
    Vector2 scale{1.0f, 1.0f};               // sprite scale of the bar
    Vector2 textOffset;

private:
    void DrawSpriteBar(float x, float y, float k);
    bool settingValue = false; // stops a mirror chain that comes back to this bar
};
