#pragma once
// HudButton: a touch button of the HUD. A press inside it posts its action with state 0, the release state
// 2 (3 when release-outside reports are on and the finger left the button). With a text it draws a filled
// background and the centred text; otherwise its frame, grown about its centre while pressed and flashing
// red while blinking. The game's own buttons (fire, mortar, score widgets) derive from it.
//
// Posting rules shared by the touch widgets: nothing is posted without an action id or an owning HUD; a
// held touch ignores other touch ids; touches count only while enabled and shown (a button also needs
// visible).
#include "SDK/GameHUD/HudObject.h"

#include <cstdint>

// The states touch widgets post with their actions.
enum HudActionState : int
{
    HUD_ACTION_PRESS = 0,
    HUD_ACTION_MOVE = 1,
    HUD_ACTION_RELEASE = 2,
    HUD_ACTION_RELEASE_OUTSIDE = 3,
};

// Posts (id, state) into the widget's owning HUD: a plain GameAction while the extra is -1000 or below,
// otherwise a GameActionFloat (value 0) carrying the extra. Nothing without an id or owning HUD.
void HudPostButtonAction(HudObject& widget, int state);

class HudButton : public HudObject
{
  public:
    static constexpr int TEXT_UNITS = 64; // 63 characters and the terminator
    static constexpr float BLINK_TOP = 0.3f;

    HudButton(CSprite* sprite, CFont* font);

    void Draw() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;

    // Copies at most 63 characters, then LayoutText.
    virtual void SetText(const char16_t* text);
    // With a text: the rectangle becomes 1.5 times the measured text, and the object is laid out again.
    virtual void LayoutText();
    virtual void DrawButtonBackground();

    void StartBlinking();
    void StopBlinking() { blinking = false; }
    // One frame of the blink, when blinking: the phase swings between 0 and BLINK_TOP; true while the button
    // is in its red half.
    bool StepBlink();
    const char16_t* GetText() const { return text; }

    float pressedScale = 1.0f;
    float blinkPhase = 0.0f;
    int32_t blinkDirection = 1;
    bool blinking = false;
    bool releaseOutsideReports = false;
    char16_t text[TEXT_UNITS] = {};
};
