#pragma once
// StandardConsoleMsg: one line of the HUD message console. It scrolls up to its target height, faster as
// it goes, fades in at 2 per second while its time lasts and then fades out and turns inactive.
#include <cstdint>

class CFont;

class StandardConsoleMsg
{
  public:
    static constexpr int TEXT_UNITS = 128; // 127 characters and the terminator
    static constexpr float FADE_PER_SECOND = 2.0f;

    StandardConsoleMsg() = default;
    virtual ~StandardConsoleMsg() = default;
    virtual void Update();
    virtual void Draw();

    // The text (cut to 127 characters), the time and the measured size; starts transparent and active.
    void Setup(const char16_t* source, float duration, float x, float y, float speed);
    // The font's line height (first glyph box x scales) plus its line spacing; 0 without a font.
    float GetLineHeight() const;

    char16_t text[TEXT_UNITS] = {};
    float timeLeft = 0.0f; // seconds
    bool active = false;
    CFont* font = nullptr; // not owned
    float textScale = 0.0f;
    int32_t style = 0;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float scrollAcceleration = 0.0f;
    float scrollSpeed = 0.0f;
    float targetY = 0.0f;
    float alpha = 0.0f;
};
