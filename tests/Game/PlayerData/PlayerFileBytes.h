#pragma once
// Bytes of the player's files as the tests write and read them back.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The whole file; "" when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A little-endian int32, as graphics.cfg holds its three values.
inline std::string Le32(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
