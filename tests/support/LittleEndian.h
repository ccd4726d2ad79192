#pragma once
// Little-endian numbers in the byte images the tests build (file records).
#include <cstdint>
#include <string>

// v as its four bytes, low byte first.
inline std::string U32(uint32_t v)
{
    std::string b;
    for (int i = 0; i < 4; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
    return b;
}
