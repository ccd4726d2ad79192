#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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

// A decimal float word: an optional '-', digits, an optional '.' and digits (no exponent). Read exactly: the
// float nearest to the decimal value, so that every float written by TextFormatFloat reads back the same.
// A word without any digit reads as 0 (older files hold "-" or "."); a value beyond the float range, or any
// other character, is refused (false, *out left alone).
inline bool TextParseFloat(const char* word, float* out)
{
    const char* p = word;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    bool digits = false;
    bool point = false;
    for (const char* c = p; *c; ++c)
    {
        if (*c >= '0' && *c <= '9')
            digits = true;
        else if (*c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
    {
        *out = negative ? -0.0f : 0.0f;
        return true;
    }
    float value = 0.0f;
    const char* end = word + std::strlen(word);
    const std::from_chars_result r = std::from_chars(word, end, value, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    *out = value;
    return true;
}

// The text form of a float: five decimals (the form every text file has always had) when they read back as
// the same float, else the shortest fixed form that does, so no value is lost (2147483648 and 1e-7 alike).
inline std::string TextFormatFloat(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.5f", static_cast<double>(value));
    float back = 0.0f;
    if (TextParseFloat(text, &back) && std::memcmp(&back, &value, sizeof(float)) == 0)
        return text;
    char exact[128];
    const std::to_chars_result r = std::to_chars(exact, exact + sizeof(exact) - 1, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return text; // not a finite number: written as before
    *r.ptr = 0;
    return exact;
}
