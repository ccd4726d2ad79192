#pragma once
// Building one block-compressed texture out of rectangles of other compressed files, without decoding:
// a block buffer for the target is cleared to one solid block, the sources' block rows are copied to
// their places, and the result is uploaded or written as a file. TexCombinerDDS works on DXT5 (the only
// member this program picks). Positions are in pixels, y counted from the bottom row (texture
// coordinates); every copy is clipped to the target. Also here: the DXT5 mip-chain helpers of the
// environment atlas and the TGA rectangle copy.
#include "SDK/Graphics/Texture/TextureFormat.h"

#include <cstdint>

class File;
class Texture2D;

// One source rectangle, filled by OpenSource.
struct TexSourceInfo
{
    char name[128] = {};
    int32_t width = 0;  // at the chosen level
    int32_t height = 0;
    int32_t level = 0;
};

class TexCombiner
{
public:
    virtual int32_t EncodeSolidBlock(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* out) = 0;
    virtual ~TexCombiner() { delete[] blocks; }
    virtual void Init(int32_t width, int32_t height) = 0;
    virtual void Clear() = 0;
    virtual bool OpenSource(const char* name, int32_t level, TexSourceInfo* info) = 0;
    virtual void CopySourceBlocks(const TexSourceInfo& info, int32_t x, int32_t y) = 0;
    virtual bool SaveToFile(const char* name, const char* ext) = 0;
    virtual Texture2D* CreateTexture() = 0;
    virtual uint8_t* GetData() { return blocks; }
    virtual const char* GetExtension() const = 0;

    int32_t width = 0;
    int32_t height = 0;
    int32_t kind = 1; // 0 PVR, 1 DDS, 2 ETC
    uint8_t* blocks = nullptr;
    size_t blockBytes = 0;
};

class TexCombinerDDS : public TexCombiner
{
public:
    int32_t EncodeSolidBlock(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* out) override;
    // Sizes are truncated to whole blocks (and to 16384).
    void Init(int32_t width, int32_t height) override;
    // Opaque red everywhere.
    void Clear() override;
    // Finds the file among the candidates, checks it is a DXT5 DDS file and reports its size at `level`.
    bool OpenSource(const char* name, int32_t level, TexSourceInfo* info) override;
    void CopySourceBlocks(const TexSourceInfo& info, int32_t x, int32_t y) override;
    // A one-level DXT5 DDS file in the user folder.
    bool SaveToFile(const char* name, const char* ext) override;
    Texture2D* CreateTexture() override;
    const char* GetExtension() const override { return "DDS"; }
};

// One rectangle of the environment atlas (pixels at level 0).
struct AtlasRect
{
    int32_t width;
    int32_t height;
    int32_t targetX;
    int32_t targetY;
    int32_t sourceX;
    int32_t sourceY;
};
static_assert(sizeof(AtlasRect) == 24, "six 32-bit fields");

// The byte offset of the block holding pixel (x, y) in a DXT5 level of that width.
uint32_t Dxt5BlockOffset(int32_t width, int32_t x, int32_t y);
// Makes the scratch buffer exactly the size of a DXT5 chain (levels from the texture skip levels on) and
// fills it with opaque black blocks; `levels` receives the full chain length.
uint8_t* FillDxt5Chain(int32_t width, int32_t height, int32_t* levels);
// Byte size of that chain.
size_t Dxt5ChainBytes(int32_t width, int32_t height);
// Copies one rectangle of blocks from a DXT5 DDS file into the chain, level by level; returns the first
// level not copied. Blocks outside the source or the target are skipped.
int32_t CopyDxt5Region(uint8_t* target, const char* sourceFile, const AtlasRect& rect, int32_t sourceWidth,
                       int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);
// Fills the levels from `firstLevel` on by taking the top-left block of each 2 x 2 group of the level above.
void BuildSmallDxt5Levels(uint8_t* buffer, int32_t firstLevel, int32_t width, int32_t height);
// A mipmapped DXT5 texture over the chain (which already starts at the reduced size).
Texture2D* CreateDxt5Texture(uint8_t* buffer, int32_t width, int32_t height);
// Copies a rectangle of 32-bit pixels between two TGA files (18-byte headers), clipped to both pitches;
// `buffer` holds one row.
void CopyTgaRect(uint8_t* buffer, File* sourceFile, File* targetFile, const AtlasRect& rect, int32_t sourcePitch,
                 int32_t targetPitch);
