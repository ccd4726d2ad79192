#pragma once
// HudMessageTimer: one text with a count-down number in it (the respawn message "respawnText"), drawn
// centred at the widget's place while its time is above 0. The text is a format with one floating-point
// conversion that takes the seconds left; a text with any other conversions is drawn as it stands.
#include "SDK/GameHUD/HudObject.h"

class HudMessageTimer : public HudObject
{
public:
    static constexpr int FORMAT_CAPACITY = 256; // units with the terminator
    static constexpr int DEFAULT_TEXT = 914;    // the strings table's respawn count-down

    // The format is the strings table's text 914 with its doubled percent signs made single.
    HudMessageTimer(CSprite* sprite, CFont* font);
    void Draw() override;
    // Counts the time down by the step while visible, never below 0.
    void Update() override;

    // Copies at most 255 units of the text as the format.
    void SetText(const char16_t* text);
    // Time left and duration both become seconds.
    void SetTime(float seconds);
    void SetTimes(float timeLeft, float duration);
    void GetTimes(float* timeLeft, float* duration) const;
    const char16_t* GetFormat() const { return m_format; }
    // The text as drawn now: the format with the seconds left, or the format itself when it does not take
    // exactly one floating-point number.
    void FormatText(char16_t* out, int capacity) const;

private:
    float m_timeLeft = 0.0f; // seconds
    float m_duration = 0.0f; // seconds
    char16_t m_format[FORMAT_CAPACITY] = {};
};
