#pragma once
// Little-endian numbers in the byte images the tests build and read (file records, packets).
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

inline uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
inline uint32_t Get32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
