#include "SDK/utils/Misc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(MatchWildcard, Table)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"abcdef", "*", true},
        {"x", "***", true},
        {"", "*", false},
        {"abc", "", false},
        {"abcdef", "abc", true}, // no '*': a prefix test
        {"ab", "abc", false},
        {"abcdef", "a*f", true},
        {"abcdef", "a*x", false},
        {"abc", "*b*b*", true}, // both segments found at the same place
        {"abc", "*c", true},
        {"abc", "*b", false},
        {"ab", "ab*b", false}, // the tail may not reuse the prefix
        {"tank_desert_01.pod", "tank_*_01.pod", true},
        {"tank_desert_01.pod", "tank_*_02.pod", false},
        {"data/sounds/engine.wav", "*sounds*.wav", true},
        {"data/sounds/engine.wav", "*maps*", false},
        {"aXbYc", "a*b*c", true},
        {"aXcYb", "a*b*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
    EXPECT_FALSE(MatchWildcard(nullptr, "*"));
    EXPECT_FALSE(MatchWildcard("a", nullptr));

    // No length limit on either side.
    std::string longText(1000, 'q');
    longText += "end";
    EXPECT_TRUE(MatchWildcard(longText.c_str(), "q*qend"));
}

TEST(HashBytes, MurmurHash2KnownValues)
{
    // Published MurmurHash2 values with seed 0.
    EXPECT_EQ(MurmurHash2("", 0, 0), 0u);
    EXPECT_EQ(MurmurHash2("hello", 5, 0), 0xE56129CBu);

    // The engine's seed: zero bytes give the seed ^ 0 through the final mix.
    uint32_t h = kHashBytesSeed;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    EXPECT_EQ(HashBytes("", 0), h);
    EXPECT_EQ(HashBytes(nullptr, 0), h);

    struct Case
    {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0x8F0187B0u},   {"a", 0x55A0CD10u},    {"ab", 0x7A0F69EFu},
        {"abc", 0xE9E92710u}, {"abcd", 0x2E124B9Du}, {"data/maps/map01.glm", 0x2432B9C3u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashBytes(c.text, static_cast<int>(strlen(c.text))), c.hash) << c.text;
}
