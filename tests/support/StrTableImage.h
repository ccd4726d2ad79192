#pragma once
// A localization table file (".str") written independently of the reader, for tests that give the engine
// texts of their own: "STRB", width, count, offsets, length, then the block scrambled byte by byte.
#include "SDK/utils/ObfuscationKeys.h"

#include <cstdint>
#include <string>
#include <vector>

inline void StrTestPut(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline char StrTestScramble(uint8_t plain)
{
    return static_cast<char>(static_cast<uint8_t>(plain - ObfuscationKeys::kStrScrambleAdd) ^
                             ObfuscationKeys::kStrScrambleXor);
}

// The file's bytes for the texts, each stored in width bytes a character (1 for identifier files).
inline std::string StrTestEncode(const std::vector<std::u16string>& strings, int width)
{
    std::string out = "STRB";
    StrTestPut(out, '0' + width, 2);
    StrTestPut(out, static_cast<uint32_t>(strings.size()), 2);
    uint32_t offset = 0;
    for (const auto& s : strings)
    {
        StrTestPut(out, offset, 4);
        offset += static_cast<uint32_t>(s.size() + 1);
    }
    StrTestPut(out, offset, 4);
    for (const auto& s : strings)
        for (size_t i = 0; i <= s.size(); ++i)
        {
            const char16_t unit = i < s.size() ? s[i] : 0;
            for (int b = 0; b < width; ++b)
                out += StrTestScramble(b < 2 ? static_cast<uint8_t>(unit >> (8 * b)) : 0);
        }
    return out;
}
