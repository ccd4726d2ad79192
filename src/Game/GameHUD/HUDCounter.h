#pragma once
// HUDCounter: the match clock of the tank HUD ("time_small", or "time_big" in the campaign). Seconds are shown
// as minutes and seconds in four digit cells (tens of minutes, minutes, tens of seconds, seconds) whose digits
// roll in from above when they change. The modes set the value; in between the counter counts down by itself.
// A counter at 0 or below draws nothing. Further counters chained through `next` receive every value.
#include "SDK/GameHUD/HudObject.h"

class HUDCounter : public HudObject
{
public:
    static constexpr int CELLS = 4;

    struct Digit
    {
        int element = -1;     // the cell's element in the counter's frame, -1 when the frame has none
        float divisor = 1.0f; // seconds one step of the cell is worth
        int digit = 0;        // 0..9
        float roll = 0.0f;    // 1 just after a change, falling to 0
    };

    HUDCounter(CSprite* sprite, CFont* font);

    // Finds the cells' elements ("H1", "H0", "M1", "M0") in the current frame; the rolls stop.
    void Init() override;
    void Draw() override;
    // Counts down by the frame time (not below 0).
    void Update() override;

    // Shows seconds on this counter and every chained one; a jump larger than threshold changes the digits
    // without rolling (threshold -1: never rolls).
    void SetValue(float seconds, float threshold);
    void Reset() { SetValue(0.0f, -1.0f); }
    float GetValue() const { return value; }
    const Digit& GetDigit(int cell) const { return digits[cell]; }

    Digit digits[CELLS];
    float value = 0.0f;
    HUDCounter* next = nullptr; // not owned

private:
    void RecomputeDigits();
    // The cell's rectangle in screen pixels: its element of the frame, or a quarter of the widget's own box.
    void GetCellRect(int cell, float& x, float& y, float& w, float& h) const;
};
