#pragma once
// PaintScheme: a tank build's paint: five colours, the seed of its camouflage pattern and four metalness
// values. A whole scheme can be generated from one number (CreateRandom), so a seed alone reproduces it.
//
// Text form: "%i#%.3f#%.3f#%.3f#%.3f" (pattern seed, metalness) then five "#R" "c" "G" "c" "B" colours; alpha
// is not written. Binary form, little-endian: uint32 pattern seed, four floats, then red, green, blue bytes
// of five colours (35 bytes). A plain value: stacks, assembly records and texture builders hold copies.
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class DataBuffer;

constexpr int PAINT_COLORS = 5;
constexpr int PAINT_METALNESS = 4;
// Bytes of the binary form.
constexpr int PAINT_BINARY_SIZE = 4 + PAINT_METALNESS * 4 + PAINT_COLORS * 3;
static_assert(PAINT_BINARY_SIZE == 35);
// A text buffer this large holds the text form of values in their usual ranges; huge metalness values
// (from a peer) need more, and ToText then fails.
constexpr int PAINT_TEXT_SIZE = 128;

class PaintScheme
{
public:
    // Seed 0, pattern seed 0, five opaque white colours, metalness (0, 0, 2, 1).
    PaintScheme();

    // A new scheme generated from seed (0 draws the seed from the global Random). Caller owns it.
    static PaintScheme* CreateRandom(int32_t seed);
    // The same generation into out (no allocation).
    static void Generate(int32_t seed, PaintScheme& out);
    // Replaces this scheme with the one generated from seed.
    void SetFromSeed(int32_t seed);
    // Regenerates in place with darker, narrower tones; the seed (0: drawn from the global Random) becomes
    // the pattern seed, and the number of distinct colours becomes the colour count.
    void Randomize(int32_t seed);
    // Seed, pattern seed, metalness and count, then the RGB of each colour (alpha kept).
    void CopyFrom(const PaintScheme& other);
    // Sets one colour's RGB when 0 <= index < colour count.
    void SetColor(int index, uint8_t red, uint8_t green, uint8_t blue);
    // Pattern seed, the first three metalness values and the RGB of the colours in use; seed, the fourth
    // metalness value and alpha are not compared. False for null.
    bool Equals(const PaintScheme* other) const;

    // The text form into buffer (capacity bytes with the terminator). Returns its length, or -1 with an
    // empty buffer when it does not fit.
    int ToText(char* buffer, int capacity) const;
    // Reads the text form; a pattern seed alone regenerates the whole scheme from it. Malformed numbers
    // read as 0, missing colours stay as they were. Null is ignored.
    void FromText(const char* text);
    void WriteBinary(DataBuffer& buffer) const;
    // False, and the scheme unchanged, when the buffer ends before the 35 bytes.
    bool ReadBinary(DataBuffer& buffer);
    // Each colour's RGB in units (channel / 255).
    void GetColorVectors(Vector3 out[PAINT_COLORS]) const;
    // A one-line description into buffer (capacity bytes, cut to fit); returns its length.
    int Dump(char* buffer, int capacity) const;
    // The dump as one diagnostic line.
    void DebugPrint() const;

    int32_t m_seed = 0;
    uint32_t m_patternSeed = 0;
    Color m_colors[PAINT_COLORS];
    float m_metalness[PAINT_METALNESS] = {0.0f, 0.0f, 2.0f, 1.0f};
    int32_t m_colorCount = PAINT_COLORS;
};
