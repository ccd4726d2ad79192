#pragma once
// The .bspr sprite file: a 24-byte header, then the module, frame-module, frame, animation-frame and
// animation records, the texture file name (zero-terminated, relative to the .bspr's folder) and the pool
// of frame-module names. Little-endian; a block whose count is 0 is absent. A font file appends one u16
// character code per frame.
#include <cstdint>

#pragma pack(push, 1)
struct SpriteFileHeader
{
    uint16_t unused[3]; // carried along, never interpreted
    uint16_t textureWidth;
    uint16_t textureHeight;
    uint16_t numModules;
    uint16_t numFrameModules;
    uint16_t numFrames;
    uint16_t numAnimFrames;
    uint16_t numAnims;
    uint16_t textureNameLength; // bytes, terminator included
    uint16_t namePoolLength;
};

struct SpriteModule
{
    int16_t x, y, width, height; // texture rectangle in pixels
    uint8_t unused[4];
};

// Flags of a frame module.
enum SpritePieceFlags : uint16_t
{
    SPRITE_FLIP_X = 1,
    SPRITE_FLIP_Y = 2,
    SPRITE_NESTED_FRAME = 0x10, // the module index is a frame index
};

struct SpriteFrameModule
{
    int16_t module;         // module index, or frame index with SPRITE_NESTED_FRAME
    int16_t x, y;           // offset from the frame origin in art pixels
    int16_t width, height;  // overrides; 0 or less = the module's size
    uint16_t flags;
    float rotation;         // degrees about the piece's centre; 0 = none
    int16_t name;           // byte offset into the name pool; negative = no name
};

struct SpriteFrame
{
    int16_t first; // first frame module
    int16_t count;
};

struct SpriteAnimFrame
{
    int16_t frame, x, y;
    int16_t duration; // ticks of 1/30 s
    int16_t unused;
};

struct SpriteAnim
{
    int16_t first, count;
};
#pragma pack(pop)

static_assert(sizeof(SpriteFileHeader) == 24);
static_assert(sizeof(SpriteModule) == 12);
static_assert(sizeof(SpriteFrameModule) == 18);
static_assert(sizeof(SpriteFrame) == 4);
static_assert(sizeof(SpriteAnimFrame) == 10);
static_assert(sizeof(SpriteAnim) == 4);

// Bytes of all blocks the header announces (without the header itself).
inline uint32_t SpriteFileBodySize(const SpriteFileHeader& h)
{
    return uint32_t(h.numModules) * sizeof(SpriteModule) + uint32_t(h.numFrameModules) * sizeof(SpriteFrameModule) +
           uint32_t(h.numFrames) * sizeof(SpriteFrame) + uint32_t(h.numAnimFrames) * sizeof(SpriteAnimFrame) +
           uint32_t(h.numAnims) * sizeof(SpriteAnim) + h.textureNameLength + h.namePoolLength;
}

// Nested frames are followed at most this deep (a frame that holds itself would never end).
constexpr int kSpriteMaxNesting = 8;
// Pieces one draw of a frame may visit, nested frames included; a file with a frame beyond it is refused.
constexpr int kSpriteMaxFrameWork = 1 << 16;
// The value of a character map entry without glyph, and the frame drawn for it (nothing).
constexpr uint16_t kNoGlyph = 20000;
