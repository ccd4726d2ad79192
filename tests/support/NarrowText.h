#pragma once
// A UI text the tests compare with plain strings: each UTF-16 unit cut to a char (the texts checked are ASCII).
#include <string>

inline std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}
