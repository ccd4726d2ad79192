/*
 * Builds a five-colour paint from a seeded random sequence and carries it to and from text, bytes
 * and log output. Generate and Randomize each run their own Random through a fixed order of draws,
 * then share FinishColors to fill the remaining slots and convert to Color. A seed stands for a
 * paint only through that order, so adding, dropping or swapping a draw changes what existing
 * seeds produce. The text and binary forms carry m_patternSeed but neither m_seed nor
 * m_colorCount. That count limits SetColor, Equals and FromText, while the writers put out five
 * colours whatever it is.
 */
#include "Game/Configs/PaintScheme.h"

#include "SDK/Graphics/ColorHelpers.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace paint_scheme
{
// Dividing a Draw by this gives a fraction from 0 to 1. The top end can be reached, because the
// largest 64-bit values round up to 2^64 as floats.
constexpr float kTwoTo64 = 18446744073709551616.0f;
// Dividing by half the range gives 0 to 2 instead, which becomes a symmetric offset once the
// spread is subtracted.
constexpr float kTwoTo63 = 9223372036854775808.0f;
// Tokens of the text form longer than this are read from their first characters only.
constexpr int kTokenSize = 64;

// The next 64-bit value as a float (through double), the unit of every tone draw.
float Draw(Random& random)
{
    // The value is rounded twice, to double and then to float. A direct conversion can differ in
    // the last bit and so shift the tones of a seed.
    return static_cast<float>(static_cast<double>(random.NextU64()));
}

float ClampUnit(float v)
{
    // Written as a negated comparison so that a NaN also lands on 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// Decimal integer at text: optional sign, then digits up to the first other character; wraps modulo 2^32
// rather than overflowing (a seed written as a negative number reads back as the same 32 bits).
uint32_t ReadInteger(const char* text)
{
    bool negative = false;
    // Either sign is stepped over, but only '-' sets the flag. Blanks are not skipped, so a token
    // starting with one reads as 0.
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10u + static_cast<uint32_t>(*text++ - '0');
    // Unsigned subtraction gives the two's complement bits: "-1" becomes 4294967295, which casts
    // back to the int32 value -1.
    return negative ? 0u - value : value;
}

// The text split at '#': at most count tokens, each cut to kTokenSize - 1 characters. Returns the number
// of tokens found.
int SplitTokens(const char* text, char (*tokens)[kTokenSize], int count)
{
    int found = 0;
    const char* p = text;
    // Text after the last wanted token is ignored. A trailing '#' yields one more, empty token, so
    // "7#" counts as two and FromText does not take it for a bare number.
    while (found < count)
    {
        const char* end = strchr(p, '#');
        const size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
        const size_t kept = length < kTokenSize - 1 ? length : kTokenSize - 1;
        memcpy(tokens[found], p, kept);
        tokens[found][kept] = 0;
        ++found;
        if (!end)
            break;
        p = end + 1;
    }
    return found;
}

// Draws the tones and colours shared by both generators; see CreateRandom and Randomize for the orders.
void FinishColors(Random& random, Vector3 (&rgb)[PAINT_COLORS], int distinct, PaintScheme& out)
{
    // Slots past the distinct ones copy a random earlier colour: with distinct 2, slots 2 to 4
    // each take slot 0 or 1. The modulo needs distinct to be at least 1, which both callers ensure
    // by adding 1 to their draw.
    for (int i = distinct; i < PAINT_COLORS; ++i)
        rgb[i] = rgb[random.NextU64() % static_cast<uint64_t>(distinct)];
    for (int i = 0; i < PAINT_COLORS; ++i)
        out.m_colors[i] = Color::FromVector3(rgb[i]);
}

// The same values as the member initialisers. Randomize needs this because it works in place on a
// scheme whose metalness may have been changed.
void ResetMetalness(PaintScheme& scheme)
{
    scheme.m_metalness[0] = 0.0f;
    scheme.m_metalness[1] = 0.0f;
    scheme.m_metalness[2] = 2.0f;
    scheme.m_metalness[3] = 1.0f;
}
} // namespace paint_scheme

PaintScheme::PaintScheme()
{
    for (Color& c : m_colors)
        c = Color(255, 255, 255, 255);
}

PaintScheme* PaintScheme::CreateRandom(int32_t seed)
{
    PaintScheme* scheme = new PaintScheme();
    Generate(seed, *scheme);
    return scheme;
}

void PaintScheme::Generate(int32_t seed, PaintScheme& out)
{
    using namespace paint_scheme;
    // Starting from a fresh scheme discards whatever out held, alpha included, and leaves the
    // colour count at five even when fewer colours are distinct.
    out = PaintScheme();
    if (seed == 0)
        seed = static_cast<int32_t>(GlobalRandom().NextU32());
    out.m_seed = seed;
    // The seed is sign-extended, so -1 seeds the generator with all 64 bits set. Widening it as
    // unsigned would give negative seeds a different sequence.
    Random random(static_cast<uint64_t>(static_cast<int64_t>(seed)));
    const int distinct = static_cast<int>(random.NextU64() % 5u) + 1;
    const float sCentre = Draw(random) * (0.75f - 0.1f) / kTwoTo64 + 0.1f;
    const float vBase = Draw(random) * (0.5f - 0.1f) / kTwoTo64 + 0.1f;
    const float sSpread = Draw(random) * 0.25f / kTwoTo64;
    const float vSpread = Draw(random) * 0.2f / kTwoTo64;
    Vector3 rgb[PAINT_COLORS];
    // All five colours are drawn even if FinishColors then overwrites some. These 15 draws do not
    // depend on distinct; cutting them short would change the copies and the pattern seed that
    // follow.
    for (Vector3& colour : rgb)
    {
        const float hue = Draw(random) * 250.0f / kTwoTo64;
        // Saturation lies within sSpread on either side of sCentre: centre 0.3 and spread 0.2 give
        // 0.1 to 0.5. A centre of 0.1 with spread 0.25 could reach -0.15, hence the clamp. Value
        // only moves upwards from vBase.
        const float saturation = ClampUnit(Draw(random) * sSpread / kTwoTo63 - sSpread + sCentre);
        const float value = ClampUnit(Draw(random) * vSpread / kTwoTo64 + vBase);
        colour = HsvToRgbVector(Vector3{hue, saturation, value});
    }
    FinishColors(random, rgb, distinct, out);
    // Drawn last, after the colour copies, so it depends on every draw before it.
    out.m_patternSeed = random.NextU32();
    ResetMetalness(out);
}

void PaintScheme::SetFromSeed(int32_t seed)
{
    // Generating into a temporary and copying keeps this scheme's alpha, which passing *this to
    // Generate would reset to 255.
    PaintScheme generated;
    Generate(seed, generated);
    CopyFrom(generated);
}

void PaintScheme::Randomize(int32_t seed)
{
    using namespace paint_scheme;
    if (seed == 0)
        seed = static_cast<int32_t>(GlobalRandom().NextU32());
    // m_seed is left alone here, so after Randomize it does not describe the colours.
    m_patternSeed = static_cast<uint32_t>(seed);
    Random random;
    random.Seed(static_cast<uint64_t>(static_cast<int64_t>(seed)));
    const int distinct = static_cast<int>(random.NextU64() % 5u) + 1;
    m_colorCount = distinct;
    const float sCentre = Draw(random) * (0.5f - 0.1f) / kTwoTo64 + 0.1f;
    const float vBase = Draw(random) * (0.35f - 0.1f) / kTwoTo64 + 0.1f;
    const float sSpread = Draw(random) * 0.15f / kTwoTo64;
    const float vSpread = Draw(random) * 0.1f / kTwoTo64;
    Vector3 rgb[PAINT_COLORS];
    // Unlike Generate, only the distinct colours are drawn, and in the order value, saturation,
    // hue. With distinct 2 that is six tone draws, then three picks in FinishColors.
    for (int i = 0; i < distinct; ++i)
    {
        const float value = ClampUnit(Draw(random) * vSpread / kTwoTo64 + vBase);
        const float saturation = ClampUnit(Draw(random) * sSpread / kTwoTo63 - sSpread + sCentre);
        const float hue = Draw(random) * 250.0f / kTwoTo64;
        rgb[i] = HsvToRgbVector(Vector3{hue, saturation, value});
    }
    FinishColors(random, rgb, distinct, *this);
    ResetMetalness(*this);
}

void PaintScheme::CopyFrom(const PaintScheme& other)
{
    m_seed = other.m_seed;
    m_patternSeed = other.m_patternSeed;
    memcpy(m_metalness, other.m_metalness, sizeof(m_metalness));
    m_colorCount = other.m_colorCount;
    for (int i = 0; i < PAINT_COLORS; ++i)
    {
        m_colors[i].r = other.m_colors[i].r;
        m_colors[i].g = other.m_colors[i].g;
        m_colors[i].b = other.m_colors[i].b;
    }
}

void PaintScheme::SetColor(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    // Both upper bounds are checked because m_colorCount is a public field and could exceed the
    // array.
    if (index < 0 || index >= m_colorCount || index >= PAINT_COLORS)
        return;
    m_colors[index].r = red;
    m_colors[index].g = green;
    m_colors[index].b = blue;
}

bool PaintScheme::Equals(const PaintScheme* other) const
{
    if (!other)
        return false;
    if (m_patternSeed != other->m_patternSeed)
        return false;
    for (int i = 0; i < 3; ++i)
        if (m_metalness[i] != other->m_metalness[i])
            return false;
    // The count is this scheme's own; the other scheme's count is not consulted.
    const int count = m_colorCount < PAINT_COLORS ? m_colorCount : PAINT_COLORS;
    for (int i = 0; i < count; ++i)
    {
        const Color& a = m_colors[i];
        const Color& b = other->m_colors[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b)
            return false;
    }
    return true;
}

int PaintScheme::ToText(char* buffer, int capacity) const
{
    if (!buffer || capacity <= 0)
        return -1;
    const Color* c = m_colors;
    // The pattern seed is printed as signed, so 4294967295 is written as -1, and ReadInteger
    // restores the same bits. snprintf returns the length the whole text needs, so n equal to
    // capacity already means the last character was cut.
    const int n = snprintf(buffer, static_cast<size_t>(capacity),
                           "%i#%.3f#%.3f#%.3f#%.3f#%uc%uc%u#%uc%uc%u#%uc%uc%u#%uc%uc%u#%uc%uc%u",
                           static_cast<int>(m_patternSeed), static_cast<double>(m_metalness[0]),
                           static_cast<double>(m_metalness[1]), static_cast<double>(m_metalness[2]),
                           static_cast<double>(m_metalness[3]), c[0].r, c[0].g, c[0].b, c[1].r, c[1].g, c[1].b,
                           c[2].r, c[2].g, c[2].b, c[3].r, c[3].g, c[3].b, c[4].r, c[4].g, c[4].b);
    // A huge metalness value prints hundreds of digits: refuse a cut text rather than send half a scheme.
    if (n < 0 || n >= capacity)
    {
        buffer[0] = 0;
        return -1;
    }
    return n;
}

void PaintScheme::FromText(const char* text)
{
    using namespace paint_scheme;
    if (!text)
        return;
    char tokens[1 + PAINT_METALNESS + PAINT_COLORS][kTokenSize];
    const int found = SplitTokens(text, tokens, 1 + PAINT_METALNESS + PAINT_COLORS);
    m_patternSeed = ReadInteger(tokens[0]);
    // Metalness is taken only when all four values are present; a shorter text leaves all four
    // unchanged.
    const bool hasMetalness = found >= 1 + PAINT_METALNESS;
    if (hasMetalness)
        for (int i = 0; i < PAINT_METALNESS; ++i)
            m_metalness[i] = strtof(tokens[1 + i], nullptr);
    const int count = m_colorCount < PAINT_COLORS ? m_colorCount : PAINT_COLORS;
    for (int i = 0; i < count && 1 + PAINT_METALNESS + i < found; ++i)
    {
        const char* p = tokens[1 + PAINT_METALNESS + i];
        // "255c128c0" reads as 255, 128, 0, each number ending at the 'c'. The cast keeps the low
        // eight bits, so 300 becomes 44. Without a 'c' the pointer stays put and the same number
        // fills all the channels: "12" gives 12, 12, 12.
        const uint8_t red = static_cast<uint8_t>(ReadInteger(p));
        if (const char* c = strchr(p, 'c'))
            p = c + 1;
        const uint8_t green = static_cast<uint8_t>(ReadInteger(p));
        if (const char* c = strchr(p, 'c'))
            p = c + 1;
        const uint8_t blue = static_cast<uint8_t>(ReadInteger(p));
        m_colors[i].r = red;
        m_colors[i].g = green;
        m_colors[i].b = blue;
    }
    if (found == 1)
    {
        // A bare number is a whole scheme: the scheme generated from it, keeping it as the pattern seed.
        const uint32_t pattern = m_patternSeed;
        // SetFromSeed replaces m_patternSeed with a drawn one, so the number is saved first and
        // put back afterwards. For 0 the seed comes from the global Random, so the colours vary
        // while the pattern seed stays 0.
        SetFromSeed(static_cast<int32_t>(pattern));
        m_patternSeed = pattern;
    }
}

void PaintScheme::WriteBinary(DataBuffer& buffer) const
{
    buffer.WriteUInt32(m_patternSeed);
    for (float m : m_metalness)
        buffer.WriteFloat(m);
    // Always five colours: a scheme with fewer distinct colours holds copies in the rest, and a reader
    // cannot know the writer's count, so a shorter form would shift every field after it.
    for (const Color& c : m_colors)
    {
        buffer.WriteUInt8(c.r);
        buffer.WriteUInt8(c.g);
        buffer.WriteUInt8(c.b);
    }
}

bool PaintScheme::ReadBinary(DataBuffer& buffer)
{
    // Reads go into a copy that reaches this scheme only after the failure check. Starting the
    // copy from *this carries m_seed and m_colorCount, which the bytes lack, through the final
    // CopyFrom.
    PaintScheme read;
    read.CopyFrom(*this);
    read.m_patternSeed = buffer.ReadUInt32();
    for (float& m : read.m_metalness)
        m = buffer.ReadFloat();
    for (Color& c : read.m_colors)
    {
        c.r = buffer.ReadUInt8();
        c.g = buffer.ReadUInt8();
        c.b = buffer.ReadUInt8();
    }
    if (buffer.Failed())
        return false;
    CopyFrom(read);
    return true;
}

void PaintScheme::GetColorVectors(Vector3 out[PAINT_COLORS]) const
{
    for (int i = 0; i < PAINT_COLORS; ++i)
        out[i] = Color::ToVector3(m_colors[i]);
}

int PaintScheme::Dump(char* buffer, int capacity) const
{
    if (!buffer || capacity <= 0)
        return 0;
    int length = snprintf(buffer, static_cast<size_t>(capacity), "m_patternSeed: %um_metalness: %f.3 %f.3 %f.3",
                          m_patternSeed, static_cast<double>(m_metalness[0]), static_cast<double>(m_metalness[1]),
                          static_cast<double>(m_metalness[2]));
    // length adds up what the full text would need, so it can pass capacity. The loop condition
    // then stops before buffer + length leaves the buffer, and the return value is cut back to the
    // characters held.
    for (int i = 0; i < PAINT_COLORS && length >= 0 && length < capacity; ++i)
        length += snprintf(buffer + length, static_cast<size_t>(capacity - length), "m_colors[%d]: %d %d %d", i,
                           m_colors[i].r, m_colors[i].g, m_colors[i].b);
    if (length < 0)
        return 0;
    return length < capacity ? length : capacity - 1;
}

void PaintScheme::DebugPrint() const
{
    char text[512];
    Dump(text, sizeof(text));
    DebugLog("\n%s", text);
}
