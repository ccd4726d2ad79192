#pragma once

#include <cstdint>

// Digit rules shared by the text readers, so every text form accepts numbers alike.

// Value of one hexadecimal digit (either case), or -1.
inline int TextHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A whole word of decimal digits, with a leading '-' when allowMinus. Values wrap modulo 2^32 (a negative one
// is stored as its two's complement), so callers reading an int cast the result. False, leaving *bits alone,
// when any other character stands in the word.
inline bool TextParseDecimal(const char* word, bool allowMinus, uint32_t* bits)
{
    const char* p = word;
    bool negative = allowMinus && *p == '-';
    if (negative)
        ++p;
    uint32_t v = 0;
    for (; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10u + static_cast<uint32_t>(*p - '0');
    }
    *bits = negative ? 0u - v : v;
    return true;
}
