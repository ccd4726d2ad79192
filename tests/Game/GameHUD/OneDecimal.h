#pragma once
// Seconds written as the HUD's timers write them, with one decimal.
#include <cstdio>
#include <string>

inline std::string Format1(float seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(seconds));
    return text;
}
