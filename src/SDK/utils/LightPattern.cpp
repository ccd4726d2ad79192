/*
 * Computes the brightness of a light over time: dark, blinking a text in Morse code, flickering,
 * or steadily lit for any other mode. Update advances the pattern's own time by the frame time and
 * stores the result in value. MorseValue and FlickerValue depend on the time passed in, and a
 * negative time makes them read the shared clock, which SetLightPatternClock can replace. All
 * patterns share one random flicker table, built on first use.
 */
#include "SDK/utils/LightPattern.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Misc.h"

#include <cmath>

namespace
{
// International Morse code of a..z.
const char* const kMorseLetters[26] = {
    ".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",   ".---", "-.-",  ".-..", "--",
    "-.",   "---",  ".--.", "--.-", ".-.", "...",  "-",    "..-",  "...-", ".--",  "-..-", "-.--", "--..",
};
static_assert(sizeof(kMorseLetters) / sizeof(kMorseLetters[0]) == 26, "one code per letter");

constexpr int kFlickerEntries = 64;
float g_flickerTable[kFlickerEntries];
bool g_flickerReady = false;
LightPatternClockFn g_lightPatternClock = nullptr;

float LightPatternClock()
{
    return g_lightPatternClock ? g_lightPatternClock() : GetTimeSeconds();
}

const char* MorseCodeOf(char c)
{
    if (c >= 'a' && c <= 'z')
        return kMorseLetters[c - 'a'];
    if (c >= 'A' && c <= 'Z')
        return kMorseLetters[c - 'A'];
    if (c >= '0' && c <= '9')
        return kMorseLetters[c - '0']; // 0 blinks as a, 1 as b, ...
    return nullptr;
}

// Drops units beyond kMaxMorseUnits, so a long text is cut off rather than written past the
// buffer.
void MorsePut(char* units, int& n, char unit, int times)
{
    for (int i = 0; i < times && n < LightPattern::kMaxMorseUnits; ++i)
        units[n++] = unit;
}

void EnsureFlickerTable()
{
    if (g_flickerReady)
        return;
    for (int i = 0; i < kFlickerEntries; ++i)
    {
        // u in [0, 1): even entries in [0.5, 1.0), odd entries in (0, 0.5].
        float u = static_cast<float>(GlobalRandom().NextU32() * (1.0 / 4294967296.0));
        // Rounding to float can turn a value just below 1 into 1.0, which would break the ranges
        // above.
        if (u >= 1.0f)
            u = 0.99999994f;
        // Alternating upper and lower halves makes neighbouring entries swing between bright and
        // dim.
        g_flickerTable[i] = (i % 2 == 0) ? 0.5f + 0.5f * u : 0.5f - 0.5f * u;
    }
    g_flickerReady = true;
}
}

void SetLightPatternClock(LightPatternClockFn clock)
{
    g_lightPatternClock = clock;
}

LightPattern::LightPattern(const LightPattern& other)
{
    *this = other;
}

LightPattern& LightPattern::operator=(const LightPattern& other)
{
    // Without this check FreeText would release the very text that is about to be copied.
    if (this == &other)
        return *this;
    FreeText();
    mode = other.mode;
    value = other.value;
    time = other.time;
    ownsText = other.ownsText;
    // Owned text is duplicated so each pattern frees its own; borrowed text is shared and must
    // outlive both patterns.
    text = other.ownsText ? StrDup(other.text) : other.text;
    return *this;
}

void LightPattern::SetMode(int newMode)
{
    mode = newMode;
    time = 0.0f;
}

// Without copy the pattern only borrows the text, and the caller must keep it alive. The time
// restarts only when switchMode is set.
void LightPattern::SetMorseText(const char* newText, bool switchMode, bool copy)
{
    FreeText();
    text = copy ? StrDup(newText) : newText;
    ownsText = copy && newText;
    if (switchMode)
        SetMode(MODE_MORSE);
}

void LightPattern::FreeText()
{
    if (ownsText)
        delete[] text;
    text = nullptr;
    ownsText = false;
}

void LightPattern::Update()
{
    time += FrameTime;
    switch (mode)
    {
    case MODE_OFF:
        value = 0.0f;
        break;
    case MODE_MORSE:
        value = MorseValue(text, time);
        break;
    case MODE_FLICKER:
        value = FlickerValue(time);
        break;
    default:
        value = 1.0f;
        break;
    }
}

// Writes one character per time unit, '.' for lit and ' ' for dark, without a terminating zero;
// units must hold kMaxMorseUnits characters. "a e" gives 5 units for a, 7 dark, 1 for e, 3 dark
// and the closing 21, 37 in all.
int LightPattern::BuildMorseUnits(const char* source, char* units)
{
    int n = 0;
    if (source)
    {
        for (const char* c = source; *c; ++c)
        {
            if (*c == ' ')
            {
                MorsePut(units, n, ' ', 7);
                continue;
            }
            const char* code = MorseCodeOf(*c);
            if (!code)
                continue;
            for (const char* s = code; *s; ++s)
            {
                if (s != code)
                    MorsePut(units, n, ' ', 1);
                MorsePut(units, n, '.', *s == '-' ? 3 : 1);
            }
            // Before a space the letter gap is left out, so the gap between words is exactly 7
            // units.
            if (c[1] != ' ')
                MorsePut(units, n, ' ', 3);
        }
    }
    // The closing pause separates repetitions and leaves a null or empty text dark.
    MorsePut(units, n, ' ', 21);
    return n;
}

float LightPattern::MorseValue(const char* source, float t)
{
    if (t < 0.0f)
        t = LightPatternClock();
    char units[kMaxMorseUnits];
    int n = BuildMorseUnits(source, units);
    if (n <= 0)
        return 0.0f;
    long unit = static_cast<long>(std::floor(t / kMorseUnitSeconds));
    // The pattern repeats after n units: with the 37 units of "a e", unit 40 is unit 3, inside the
    // dash of a, and so lit. A negative remainder is moved back into range.
    unit %= n;
    if (unit < 0)
        unit += n;
    return units[unit] == '.' ? 1.0f : 0.0f;
}

float LightPattern::FlickerValue(float t)
{
    EnsureFlickerTable();
    if (t < 0.0f)
        t = LightPatternClock();
    // Six table entries pass per second, blended linearly: t = 0.25 gives the mean of entries 1
    // and 2. The table repeats after about 10.7 s.
    float b = 6.0f * t;
    float whole = std::floor(b);
    float f = b - whole;
    // Reduced while still a float, since a large value might not fit an int.
    int i = static_cast<int>(std::fmod(whole, static_cast<float>(kFlickerEntries)));
    if (i < 0)
        i += kFlickerEntries;
    float blend = (1.0f - f) * g_flickerTable[i] + f * g_flickerTable[(i + 1) % kFlickerEntries];
    // The sine part contributes 0.65 to 0.8 and the table up to 0.2, so the light never goes dark.
    return (std::fabs(std::sin(1.75f * t)) * 0.5f + 0.5f) * 0.3f + 0.5f + 0.2f * blend;
}

void LightPattern::ResetFlickerTable()
{
    // The next FlickerValue then draws 64 new numbers from the global random generator.
    g_flickerReady = false;
}
