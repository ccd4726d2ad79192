#pragma once
// LightPattern: the blink pattern of a light. Update advances its time by FrameTime and sets `value`, the
// light's intensity factor: mode 1 off (0), mode 2 Morse code of `text` (units of 0.15 s), mode 4 a flicker,
// any other mode steady (1). The pattern owns its text only when asked to copy it. Main thread only.

class LightPattern
{
public:
    enum Mode
    {
        MODE_STEADY = 0,
        MODE_OFF = 1,
        MODE_MORSE = 2,
        MODE_FLICKER = 4,
    };
    // Seconds per Morse unit.
    static constexpr float kMorseUnitSeconds = 0.15f;
    // Longest Morse pattern in units (longer texts are cut).
    static constexpr int kMaxMorseUnits = 4095;

    int mode = MODE_STEADY;
    float value = 1.0f;
    float time = 0.0f;
    const char* text = nullptr;
    bool ownsText = false;

    LightPattern() = default;
    LightPattern(const LightPattern& other);
    LightPattern& operator=(const LightPattern& other);
    ~LightPattern() { FreeText(); }

    // Also restarts the pattern's time.
    void SetMode(int newMode);
    // Sets the Morse text; switchMode selects Morse mode, copy makes the pattern keep its own copy.
    void SetMorseText(const char* newText, bool switchMode, bool copy);
    void Update();
    // Drops the text (freeing it when owned).
    void FreeText();

    // 1 when the Morse pattern of text is on at t seconds, else 0; a negative t reads the scene clock.
    static float MorseValue(const char* text, float t);
    // The flicker factor at t seconds; a negative t reads the scene clock.
    static float FlickerValue(float t);
    // Builds the on ('.') / off (' ') units of text; returns the number written (at most kMaxMorseUnits).
    static int BuildMorseUnits(const char* text, char* units);
    // Forgets the flicker table so the next use draws it again (tests).
    static void ResetFlickerTable();
};

// The clock that patterns read for a negative time: the scene's time once the scene sets it,
// GetTimeSeconds until then.
using LightPatternClockFn = float (*)();
void SetLightPatternClock(LightPatternClockFn clock);
