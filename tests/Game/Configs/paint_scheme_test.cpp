/*
 * Checks how a paint scheme is generated from a seed, written as text and bytes, read back,
 * compared and copied. A seed enters through CreateRandom, SetFromSeed or Randomize and becomes
 * metalness values and five colour slots; ToText and WriteBinary carry that state out, FromText
 * and ReadBinary bring it back. Equals judges the round trips, and because it skips the seed,
 * alpha and the fourth metalness, those are compared field by field where they matter.
 */
#include "Game/Configs/PaintScheme.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DataBuffer.h"

#include <gtest/gtest.h>
#include <memory>
#include <cstring>
#include <string>

namespace
{
// A negative length from ToText becomes a marker string, so a failed write shows up as a mismatch
// and not as an empty or cut text.
std::string Text(const PaintScheme& scheme)
{
    char text[PAINT_TEXT_SIZE];
    return scheme.ToText(text, sizeof(text)) >= 0 ? std::string(text) : std::string("<failed>");
}

// The first seed from start whose generator's first draw gives that many distinct colours.
int32_t SeedWithDistinct(int distinct, int32_t start)
{
    // The draw modulo 5 plus 1 lies in 1 to 5, so the loop would find nothing for a count outside
    // that range. The cast through int64_t sign-extends a negative seed before it turns unsigned.
    for (int32_t seed = start;; ++seed)
        if (Random(static_cast<uint64_t>(static_cast<int64_t>(seed))).NextU64() % 5 + 1 == static_cast<uint64_t>(distinct))
            return seed;
}
} // namespace

// Components are scaled by 255, held to 0 to 255 and truncated, not rounded: 0.5 gives 127.5 and
// so 127, 0.999 gives 254.7 and so 254, -3 ends at 0 and 7 at 255.
TEST(PaintScheme, ColorFromVectorScalesClampsAndTruncates)
{
    struct Case
    {
        Vector3 v;
        Color expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0, 255}},          {{1, 1, 1}, {255, 255, 255, 255}},
        {{0.5f, 0.999f, -3}, {127, 254, 0, 255}}, {{7, 0.003921569f, 0.2f}, {255, 1, 51, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color::FromVector3(c.v), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(PaintScheme, DefaultsAndTheDefaultTextOfSeven)
{
    PaintScheme scheme;
    EXPECT_EQ(scheme.m_colorCount, 5);
    EXPECT_EQ(scheme.m_colors[4], Color(255, 255, 255, 255));
    scheme.m_patternSeed = 7;
    // The pattern seed comes first, then four numbers with three decimals, then the five colours
    // with their components joined by c. Alpha has no place in the text.
    EXPECT_EQ(Text(scheme), "7#0.000#0.000#2.000#1.000#255c255c255#255c255c255#255c255c255#255c255c255#255c255c255");
}

TEST(PaintScheme, OneSeedGivesOneSchemeEveryRun)
{
    std::unique_ptr<PaintScheme> a(PaintScheme::CreateRandom(12345));
    std::unique_ptr<PaintScheme> b(PaintScheme::CreateRandom(12345));
    EXPECT_TRUE(a->Equals(b.get()));
    // The argument stays in m_seed, while the pattern seed is another value, 1690098611 here. The
    // golden text holds three distinct colours spread over five slots, 26c35c44 filling three of
    // them.
    EXPECT_EQ(a->m_seed, 12345);
    // Golden values: a change here changes every tank painted from a stored seed.
    EXPECT_EQ(Text(*a), "1690098611#0.000#0.000#2.000#1.000#27c45c41#26c35c44#41c29c25#26c35c44#26c35c44");
    EXPECT_EQ(a->m_patternSeed, 1690098611u);
    std::unique_ptr<PaintScheme> other(PaintScheme::CreateRandom(-7));
    EXPECT_FALSE(a->Equals(other.get()));
    for (const Color& c : a->m_colors)
        EXPECT_EQ(c.a, 255);
}

TEST(PaintScheme, OneDistinctColourPaintsAllFiveAlike)
{
    for (int32_t seed = 1, found = 0; found < 3; ++found, ++seed)
    {
        // Moving the loop variable to the seed just found lets the header's increment start the
        // next search behind it, so three different seeds are tried.
        seed = SeedWithDistinct(1, seed);
        PaintScheme scheme;
        scheme.SetFromSeed(seed);
        for (int i = 1; i < PAINT_COLORS; ++i)
            EXPECT_EQ(scheme.m_colors[i], scheme.m_colors[0]) << "seed " << seed << " colour " << i;
    }
}

TEST(PaintScheme, RandomizeKeepsTheSeedAsPatternAndCountsItsColours)
{
    const int32_t seed = SeedWithDistinct(2, 100);
    PaintScheme scheme;
    scheme.m_seed = 99;
    // Unlike CreateRandom, Randomize uses its argument as the pattern seed itself and leaves
    // m_seed alone, which is why the 99 survives.
    scheme.Randomize(seed);
    EXPECT_EQ(scheme.m_patternSeed, static_cast<uint32_t>(seed));
    EXPECT_EQ(scheme.m_seed, 99);
    EXPECT_EQ(scheme.m_colorCount, 2);
    PaintScheme again;
    again.Randomize(seed);
    EXPECT_TRUE(scheme.Equals(&again));
    // A scheme with fewer colours in use still writes all five in its binary form.
    uint8_t bytes[64] = {};
    DataBuffer out(bytes, sizeof(bytes));
    scheme.WriteBinary(out);
    EXPECT_EQ(out.GetPos(), PAINT_BINARY_SIZE);
}

// An absent field keeps its default, so the third metalness stays 2 in "x#1#2", but a field that
// is present and not a number reads as 0. Colour components wrap to a byte, 300 to 44 and -1 to
// 255, and a missing last component repeats the one before: 10c20 gives 10, 20, 20.
TEST(PaintScheme, TextReading)
{
    std::unique_ptr<PaintScheme> generated(PaintScheme::CreateRandom(12345));
    struct Case
    {
        const char* text;
        uint32_t pattern;
        float metal2;
        Color color0, color1;
    } cases[] = {
        {"3#0.5#0.25#1.5#4#10c20#1c2c3", 3, 1.5f, {10, 20, 20, 255}, {1, 2, 3, 255}},
        {"-1#0#0#0#0#300c-1c7", 0xFFFFFFFFu, 0.0f, {44, 255, 7, 255}, {255, 255, 255, 255}},
        {"x#1#2", 0, 2.0f, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {"12#a#b#c#d#99999999999999999999999999999999999999999999999999999999999999999999999c1", 12, 0.0f,
         {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        PaintScheme scheme;
        scheme.FromText(c.text);
        EXPECT_EQ(scheme.m_patternSeed, c.pattern) << c.text;
        EXPECT_EQ(scheme.m_metalness[2], c.metal2) << c.text;
        EXPECT_EQ(scheme.m_colors[1], c.color1) << c.text;
        // The row starting with 12# has a first colour number too large for any integer type, so
        // its colour 0 is left unchecked; the row only shows that the other fields are still read.
        if (std::string(c.text).rfind("12#", 0) != 0)
        {
            EXPECT_EQ(scheme.m_colors[0], c.color0) << c.text;
        }
    }
    // A pattern seed alone is the whole generated scheme.
    PaintScheme bare;
    bare.FromText("12345");
    EXPECT_EQ(bare.m_patternSeed, 12345u);
    // CreateRandom(12345) gave this scheme a different pattern seed. Once that is aligned,
    // equality shows that the bare number produced the same metalness and colours.
    generated->m_patternSeed = 12345;
    EXPECT_TRUE(bare.Equals(generated.get()));
    bare.FromText(nullptr);
    EXPECT_EQ(bare.m_patternSeed, 12345u);
}

TEST(PaintScheme, TextAndBinaryRoundTrips)
{
    std::unique_ptr<PaintScheme> original(PaintScheme::CreateRandom(424242));
    original->m_metalness[0] = 0.125f;
    // Text keeps three decimals, so only values such as 0.125 and 0.3 come back equal; 2.0001
    // would be written as 2.000 and fail the comparison.
    original->m_metalness[1] = 0.3f;
    PaintScheme fromText;
    fromText.FromText(Text(*original).c_str());
    EXPECT_TRUE(fromText.Equals(original.get()));

    uint8_t bytes[PAINT_BINARY_SIZE];
    DataBuffer out(bytes, sizeof(bytes));
    original->WriteBinary(out);
    ASSERT_FALSE(out.Failed());
    ASSERT_EQ(out.GetPos(), PAINT_BINARY_SIZE);
    PaintScheme fromBinary;
    DataBuffer in(static_cast<const void*>(bytes), sizeof(bytes));
    EXPECT_TRUE(fromBinary.ReadBinary(in));
    EXPECT_TRUE(fromBinary.Equals(original.get()));
    // Equals ignores the fourth metalness, so its passage through the binary form needs a check of
    // its own.
    EXPECT_EQ(fromBinary.m_metalness[3], original->m_metalness[3]);

    // A cut binary form leaves the scheme as it was.
    PaintScheme untouched;
    DataBuffer shortIn(static_cast<const void*>(bytes), PAINT_BINARY_SIZE - 1);
    EXPECT_FALSE(untouched.ReadBinary(shortIn));
    EXPECT_TRUE(untouched.Equals(std::unique_ptr<PaintScheme>(new PaintScheme()).get()));
}

TEST(PaintScheme, TextWritingRefusesWhatDoesNotFit)
{
    PaintScheme scheme;
    char small[20];
    EXPECT_EQ(scheme.ToText(small, sizeof(small)), -1);
    EXPECT_STREQ(small, "");
    // Each such value takes 43 characters or more with its decimals, where a default takes 5, and
    // three of them push the text past PAINT_TEXT_SIZE. The 512-byte buffer then shows that only
    // the size was the obstacle.
    scheme.m_metalness[0] = 3.0e38f; // a peer's float prints 39 digits before the point
    scheme.m_metalness[1] = -3.0e38f;
    scheme.m_metalness[2] = 3.0e38f;
    char text[PAINT_TEXT_SIZE];
    EXPECT_EQ(scheme.ToText(text, sizeof(text)), -1);
    char large[512];
    EXPECT_GT(scheme.ToText(large, sizeof(large)), PAINT_TEXT_SIZE);
}

TEST(PaintScheme, EqualityIgnoresSeedAlphaAndTheFourthMetalness)
{
    PaintScheme a, b;
    EXPECT_FALSE(a.Equals(nullptr));
    b.m_seed = 5;
    b.m_colors[2].a = 0;
    b.m_metalness[3] = 4.0f;
    EXPECT_TRUE(a.Equals(&b));
    b.m_metalness[2] = 2.0001f;
    EXPECT_FALSE(a.Equals(&b));
    b = PaintScheme();
    b.SetColor(4, 1, 2, 3);
    EXPECT_FALSE(a.Equals(&b));
    // Indexes 5 and -1 lie outside the five slots and must change nothing. The final equality
    // proves it, as a receives only the valid write to slot 4.
    b.SetColor(5, 9, 9, 9);
    b.SetColor(-1, 9, 9, 9);
    a.SetColor(4, 1, 2, 3);
    EXPECT_TRUE(a.Equals(&b));
}

TEST(PaintScheme, CopyKeepsAlphaAndDumpNamesEveryColour)
{
    std::unique_ptr<PaintScheme> source(PaintScheme::CreateRandom(77));
    source->m_colors[0].a = 10;
    PaintScheme copy;
    copy.m_colors[0].a = 200;
    // The copy takes the seed and the red, green and blue values, but the target keeps its own
    // alpha, 200 and not 10.
    copy.CopyFrom(*source);
    EXPECT_EQ(copy.m_seed, 77);
    EXPECT_EQ(copy.m_colors[0].a, 200);
    EXPECT_TRUE(copy.Equals(source.get()));
    Vector3 units[PAINT_COLORS];
    copy.GetColorVectors(units);
    EXPECT_FLOAT_EQ(units[1].y, copy.m_colors[1].g * 0.003921569f);

    char dump[512];
    const int length = copy.Dump(dump, sizeof(dump));
    EXPECT_EQ(length, static_cast<int>(strlen(dump)));
    EXPECT_EQ(std::string(dump).rfind("m_patternSeed: ", 0), 0u);
    EXPECT_NE(std::string(dump).find("m_colors[4]: "), std::string::npos);
    char tiny[16];
    // Dump cuts its text to the buffer and returns the characters stored, 15 plus the terminator,
    // whereas ToText refuses with -1.
    EXPECT_EQ(copy.Dump(tiny, sizeof(tiny)), 15);
}
