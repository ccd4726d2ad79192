/*
 * Puts together DXT5 pictures from 16-byte blocks and moves them as they are. In TexCombinerDDS,
 * Init sizes the buffer and leaves it unset, Clear fills it, OpenSource describes a file that
 * CopySourceBlocks then opens again by name, and SaveToFile or CreateTexture takes the result. The
 * free functions lay a mip chain in the shared scratch buffer: FillDxt5Chain, CopyDxt5Region,
 * BuildSmallDxt5Levels from a level the copy returned, then CreateDxt5Texture. All of these place
 * levels by TextureSkipLevels, so it must hold the same value throughout. CopyTgaRect works apart
 * from them, on uncompressed rows.
 */
#include "SDK/Graphics/Texture/TexCombiner.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Reads low byte first, one byte at a time, so neither the host's byte order nor the pointer's
// alignment matters.
uint32_t CombLoad32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void CombStore32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A DXT5 block: both alpha end-points a, both colour end-points the 5-6-5 colour, all indices 0.
void CombSolidDxt5(uint8_t* out, uint16_t rgb565, uint8_t a)
{
    memset(out, 0, 16);
    out[0] = out[1] = a;
    out[8] = out[10] = uint8_t(rgb565 & 0xFF);
    out[9] = out[11] = uint8_t(rgb565 >> 8);
}

// Side of a mip level, at least 1: 100 at level 3 gives 12, at level 7 gives 1. The test on level
// avoids a shift by the full width of the integer, which C++ leaves undefined.
int32_t CombSide(int32_t side, int32_t level)
{
    const int32_t s = level < 31 ? side >> level : 0;
    return s > 0 ? s : 1;
}

// The DDS header of a source: level-0 size, or false when it is not a DXT5 DDS file.
bool CombReadDdsHeader(File* file, uint32_t* width, uint32_t* height)
{
    uint8_t header[128];
    file->Seek(0);
    if (file->Read(header, 128) != 128 || memcmp(header, "DDS ", 4) != 0 || memcmp(header + 84, "DXT5", 4) != 0)
        return false;
    *height = CombLoad32(header + 12);
    *width = CombLoad32(header + 16);
    // Both sizes are already written when this range test fails, so callers may use them only
    // after true.
    return *width >= 1 && *height >= 1 && *width <= kMaxTextureSide && *height <= kMaxTextureSide;
}

// Offset of a level of a DXT5 DDS file: 128 plus the larger levels' blocks.
uint64_t CombLevelOffset(uint32_t width, uint32_t height, int32_t level)
{
    // A 256 x 128 file has level 2 at 128 + 64 * 32 * 16 + 32 * 16 * 16 = 41088.
    uint64_t offset = 128;
    for (int32_t i = 0; i < level; ++i)
        offset += uint64_t(CombSide(width, i) / 4) * (CombSide(height, i) / 4) * 16;
    return offset;
}
}

int32_t TexCombinerDDS::EncodeSolidBlock(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint8_t* out)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue: (255, 0, 0) becomes 0xF800. The return
    // value is the block's size in bytes.
    CombSolidDxt5(out, uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)), a);
    return 16;
}

void TexCombinerDDS::Init(int32_t w, int32_t h)
{
    // The limits come first, then the cut to whole blocks: 1023 becomes 1020. A side under 4
    // becomes 0, which leaves blocks null; the methods that need the buffer test for that.
    w = w < 0 ? 0 : (w > int32_t(kMaxTextureSide) ? int32_t(kMaxTextureSide) : w);
    h = h < 0 ? 0 : (h > int32_t(kMaxTextureSide) ? int32_t(kMaxTextureSide) : h);
    width = w & ~3;
    height = h & ~3;
    delete[] blocks;
    blockBytes = size_t(width / 4) * (height / 4) * 16;
    blocks = blockBytes ? new uint8_t[blockBytes] : nullptr;
}

void TexCombinerDDS::Clear()
{
    if (!blocks)
        return;
    EncodeSolidBlock(255, 0, 0, 255, blocks);
    size_t filled = 16;
    while (filled < blockBytes)
    {
        // Copies what is already filled, so the filled part doubles until the rest is shorter: 80
        // bytes grow 16, 32, 64, 80. A step is no longer than the filled part, so source and
        // target do not overlap, as memcpy demands.
        const size_t step = filled < blockBytes - filled ? filled : blockBytes - filled;
        memcpy(blocks + filled, blocks, step);
        filled += step;
    }
}

bool TexCombinerDDS::OpenSource(const char* name, int32_t level, TexSourceInfo* info)
{
    *info = TexSourceInfo();
    char found[sizeof(info->name)];
    File* file = FindTextureFileFor(name, found, sizeof(found)) ? FileSystem::Open(found) : nullptr;
    KV_ASSERT_MSG(file, "Expression: f");
    if (!file)
        return false;
    // Stores the name that was found, not the one asked for, since CopySourceBlocks opens it
    // directly. If the header is then refused, the sizes stay 0.
    snprintf(info->name, sizeof(info->name), "%s", found);
    uint32_t w = 0, h = 0;
    const bool ok = CombReadDdsHeader(file, &w, &h);
    file->Close();
    delete file;
    if (!ok)
        return false;
    level = level < 0 ? 0 : level;
    info->width = CombSide(int32_t(w), level);
    info->height = CombSide(int32_t(h), level);
    info->level = level;
    return true;
}

void TexCombinerDDS::CopySourceBlocks(const TexSourceInfo& info, int32_t x, int32_t y)
{
    if (!blocks || !info.name[0] || x < 0 || y < 0)
        return;
    File* file = FileSystem::Open(info.name);
    KV_ASSERT_MSG(file, "Expression: f");
    if (!file)
        return;
    uint32_t w0 = 0, h0 = 0;
    if (CombReadDdsHeader(file, &w0, &h0))
    {
        const int32_t sourceCols = info.width / 4, sourceRows = info.height / 4;
        const int32_t targetCols = width / 4, targetRows = height / 4;
        // y counts from the bottom while block rows are stored from the top: a source 64 high at y
        // 0 in a target 256 high starts at block row (256 - 64 - 0) / 4 = 48.
        const int32_t firstRow = (height - info.height - y) / 4, firstCol = x / 4;
        const int32_t cols = firstCol >= targetCols ? 0 : (sourceCols < targetCols - firstCol ? sourceCols : targetCols - firstCol);
        std::vector<uint8_t> row(size_t(sourceCols) * 16);
        file->Seek(int(CombLevelOffset(w0, h0, info.level)));
        for (int32_t r = 0; r < sourceRows && cols > 0; ++r)
        {
            if (file->Read(row.data(), int(row.size())) != int(row.size()))
                break; // a short source leaves the cleared blocks
            const int32_t targetRow = firstRow + r;
            // The row has to be read before it is dropped, because the reads run on from one
            // another and the next row starts where this one ended.
            if (targetRow < 0 || targetRow >= targetRows)
                continue;
            memcpy(blocks + (size_t(targetRow) * targetCols + firstCol) * 16, row.data(), size_t(cols) * 16);
        }
    }
    file->Close();
    delete file;
}

bool TexCombinerDDS::SaveToFile(const char* name, const char* ext)
{
    (void)ext;
    if (!name)
        return false;
    // Height, width and the format code go to the offsets CombReadDdsHeader reads. With an empty
    // buffer only these 128 bytes are written.
    uint8_t header[128] = {};
    memcpy(header, "DDS ", 4);
    CombStore32(header + 4, 124);
    CombStore32(header + 8, 528391);
    CombStore32(header + 12, uint32_t(height));
    CombStore32(header + 16, uint32_t(width));
    CombStore32(header + 20, uint32_t(blockBytes));
    CombStore32(header + 76, 32);
    CombStore32(header + 80, 4);
    memcpy(header + 84, "DXT5", 4);
    CombStore32(header + 108, 4096);
    FileSystem::CreateUserFolder(name);
    File* file = FileSystem::CreateUserFile(name);
    if (!file)
        return false;
    bool ok = file->Write(header, 128) == 128;
    if (blockBytes)
        ok = ok && file->Write(blocks, int(blockBytes)) == int(blockBytes);
    file->Close();
    delete file;
    return ok;
}

Texture2D* TexCombinerDDS::CreateTexture()
{
    if (!blocks)
        return nullptr;
    TextureImage image;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = TextureFormat::DXT5;
    // With a single level, UploadImage leaves out nothing for a positive TextureSkipLevels, so the
    // combined picture keeps its full size.
    image.levels = 1;
    image.data = blocks;
    image.dataSize = blockBytes;
    Texture2DOGL* texture = new Texture2DOGL();
    texture->CreateHandle();
    if (!texture->UploadImage(image, FilterState::Linear, WrapState::Clamp, 0))
    {
        delete texture;
        return nullptr;
    }
    return texture;
}

// Pixel (10, 9) at width 256 lies in block row 2, column 2: (2 * 64 + 2) * 16 = 2080.
uint32_t Dxt5BlockOffset(int32_t width, int32_t x, int32_t y) { return uint32_t(((y / 4) * (width / 4) + x / 4) * 16); }

size_t Dxt5ChainBytes(int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        return 0;
    const int32_t levels = int32_t(FullMipChainLength(uint32_t(width), uint32_t(height)));
    size_t total = 0;
    for (int32_t i = TextureSkipLevels; i < levels; ++i)
    {
        const int32_t w = CombSide(width, i), h = CombSide(height, i);
        // A 16-byte block covers 16 pixels, so bytes equal pixels once short sides count as 4.
        // With no skipped levels, 8 x 8 takes 64 + 16 + 16 + 16 = 112.
        total += size_t(w < 4 ? 4 : w) * size_t(h < 4 ? 4 : h);
    }
    return total;
}

uint8_t* FillDxt5Chain(int32_t width, int32_t height, int32_t* levels)
{
    *levels = width >= 1 && height >= 1 ? int32_t(FullMipChainLength(uint32_t(width), uint32_t(height))) : 0;
    const size_t size = Dxt5ChainBytes(width, height);
    // GetScratchBuffer only grows, so a buffer of another size is freed first to make the capacity
    // exact. The memory stays with the scratch buffer: callers must not free it, and a later
    // request or upload may end its life.
    if (GetScratchCapacity() != size)
        FreeScratchBuffer();
    uint8_t* buffer = size ? GetScratchBuffer(size) : nullptr;
    if (!buffer)
        return nullptr;
    for (size_t at = 0; at + 16 <= size; at += 16)
        CombSolidDxt5(buffer + at, 0, 255);
    return buffer;
}

namespace
{
// Offset of level i inside a chain that starts at the texture skip levels.
size_t CombChainOffset(int32_t width, int32_t height, int32_t level)
{
    // Must size levels exactly as Dxt5ChainBytes does, or the last ones would fall outside the
    // buffer.
    size_t offset = 0;
    for (int32_t k = TextureSkipLevels; k < level; ++k)
    {
        const int32_t w = CombSide(width, k), h = CombSide(height, k);
        offset += size_t(w < 4 ? 4 : w) * size_t(h < 4 ? 4 : h);
    }
    return offset;
}
}

namespace
{
// The first step (a multiple of 4, from 0) at which a block index (start + step) / 4 is 0 or more for both starts.
int64_t CombFirstStep(int64_t a, int64_t b)
{
    // Division truncates towards zero, so -3 / 4 is already block 0 and -3 is the lowest start
    // allowed. For a = -10 and b = 0, need is 7 and the step 8: (-10 + 8) / 4 = 0.
    const int64_t need = std::max<int64_t>({0, -3 - a, -3 - b});
    return (need + 3) / 4 * 4;
}
} // namespace

// The DDS header is not read here, so sourceWidth and sourceHeight must be the file's level-0
// size: the level offsets are worked out from them. If the file does not open, the result is
// TextureSkipLevels, as nothing was copied.
int32_t CopyDxt5Region(uint8_t* target, const char* sourceFile, const AtlasRect& rect, int32_t sourceWidth,
                       int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    int32_t level = TextureSkipLevels;
    if (!target || !sourceFile || sourceWidth < 1 || sourceHeight < 1 || targetWidth < 1 || targetHeight < 1)
        return level;
    File* file = FileSystem::Open(sourceFile);
    if (!file)
        return level;
    const int64_t fileSize = file->GetSize();
    for (;; ++level)
    {
        // Keeps the shifts below within 32 bits even when TextureSkipLevels starts this high.
        if (level >= 31)
            break;
        const int32_t slw = sourceWidth >> level, slh = sourceHeight >> level;
        const int32_t tlw = targetWidth >> level, tlh = targetHeight >> level;
        // 64-bit: a rectangle's sides and places are read from data and may be anything.
        const int64_t rw = (int64_t(rect.width) + (int64_t(1) << level) - 1) >> level;
        const int64_t rh = (int64_t(rect.height) + (int64_t(1) << level) - 1) >> level;
        // Stops at the first level where a side is under one block. A rectangle 10 wide rounds up
        // to 5 at level 1 and to 3 at level 2, so level 2 is returned.
        if (slw < 4 || slh < 4 || tlw < 4 || tlh < 4 || rw < 4 || rh < 4)
            break;
        const uint64_t sourceOffset = CombLevelOffset(uint32_t(sourceWidth), uint32_t(sourceHeight), level);
        uint8_t* targetLevel = target + CombChainOffset(targetWidth, targetHeight, level);
        const int64_t sx = int64_t(rect.sourceX) >> level, sy = int64_t(rect.sourceY) >> level;
        const int64_t tx = int64_t(rect.targetX) >> level, ty = int64_t(rect.targetY) >> level;
        // Only the steps that can land inside both the source and the target are taken: a huge rectangle far
        // outside either costs nothing.
        const int64_t rowBegin = CombFirstStep(sy, ty), colBegin = CombFirstStep(sx, tx);
        const int64_t rowEnd = std::min({rh, int64_t(slh) - sy, int64_t(tlh) - ty});
        const int64_t colEnd = std::min({rw, int64_t(slw) - sx, int64_t(tlw) - tx});
        for (int64_t row = rowBegin; row < rowEnd; row += 4)
            for (int64_t col = colBegin; col < colEnd; col += 4)
            {
                const int64_t sbx = (sx + col) / 4, sby = (sy + row) / 4;
                const int64_t tbx = (tx + col) / 4, tby = (ty + row) / 4;
                // The loop ends count pixels, but only whole blocks may be used: a level 6 wide
                // lets column step 4 through, which is block 1 of a single one.
                if (sbx < 0 || sby < 0 || sbx >= slw / 4 || sby >= slh / 4 || tbx < 0 || tby < 0 || tbx >= tlw / 4 ||
                    tby >= tlh / 4)
                    continue;
                const uint64_t at = uint64_t(sby * (slw / 4) + sbx) * 16 + sourceOffset;
                // A block past the end of the file is left out, and the target keeps what it held
                // there.
                if (int64_t(at) + 16 > fileSize)
                    continue;
                file->Seek(int(at));
                file->Read(targetLevel + (size_t(tby) * (tlw / 4) + tbx) * 16, 16);
            }
    }
    file->Close();
    delete file;
    return level;
}

void BuildSmallDxt5Levels(uint8_t* buffer, int32_t firstLevel, int32_t width, int32_t height)
{
    if (!buffer || width < 1 || height < 1)
        return;
    const int32_t levels = int32_t(FullMipChainLength(uint32_t(width), uint32_t(height)));
    // Each level is built from the one above it, and the buffer begins at TextureSkipLevels, so
    // the earliest level that can be built is the next one. Levels must be made from large to
    // small.
    int32_t level = firstLevel > TextureSkipLevels ? firstLevel : TextureSkipLevels + 1;
    for (; level < levels; ++level)
    {
        const int32_t w = CombSide(width, level), h = CombSide(height, level);
        const int32_t pw = CombSide(width, level - 1), ph = CombSide(height, level - 1);
        const int32_t cols = w < 4 ? 1 : w / 4, rows = h < 4 ? 1 : h / 4;
        const int32_t prevCols = pw < 4 ? 1 : pw / 4, prevRows = ph < 4 ? 1 : ph / 4;
        uint8_t* out = buffer + CombChainOffset(width, height, level);
        const uint8_t* prev = buffer + CombChainOffset(width, height, level - 1);
        for (int32_t by = 0; by < rows; ++by)
            for (int32_t bx = 0; bx < cols; ++bx)
            {
                // While both sides are at least 4, block (1, 2) is taken from block (2, 4) above,
                // unchanged and not averaged.
                int32_t sx = (w < 4 || h < 4) ? bx : bx * 2, sy = (w < 4 || h < 4) ? by : by * 2;
                sx = sx < prevCols ? sx : prevCols - 1;
                sy = sy < prevRows ? sy : prevRows - 1;
                memcpy(out + (size_t(by) * cols + bx) * 16, prev + (size_t(sy) * prevCols + sx) * 16, 16);
            }
    }
}

Texture2D* CreateDxt5Texture(uint8_t* buffer, int32_t width, int32_t height)
{
    if (!buffer || width < 1 || height < 1)
        return nullptr;
    const int32_t skip = TextureSkipLevels;
    TextureImage image;
    image.width = uint32_t(CombSide(width, skip));
    image.height = uint32_t(CombSide(height, skip));
    image.format = TextureFormat::DXT5;
    image.levels = int32_t(FullMipChainLength(image.width, image.height));
    image.data = buffer;
    // Has to be worked out before TextureSkipLevels is set to 0 below, as Dxt5ChainBytes counts
    // from it.
    image.dataSize = Dxt5ChainBytes(width, height);
    Texture2DOGL* texture = new Texture2DOGL();
    texture->CreateHandle();
    TextureSkipLevels = 0; // the buffer already starts at the reduced size
    const bool ok = texture->UploadImage(image, FilterState::LinearMipNearestAniso2, WrapState::Clamp, 0);
    // Restored before the result is looked at, so a failed upload leaves the global as it was.
    // UploadImage may have freed the scratch buffer by now, so a chain from FillDxt5Chain must not
    // be used afterwards.
    TextureSkipLevels = skip;
    if (!ok)
    {
        delete texture;
        return nullptr;
    }
    return texture;
}

void CopyTgaRect(uint8_t* buffer, File* sourceFile, File* targetFile, const AtlasRect& rect, int32_t sourcePitch,
                 int32_t targetPitch)
{
    if (!buffer || !sourceFile || !targetFile || rect.sourceX < 0 || rect.targetX < 0 || rect.sourceY < 0 ||
        rect.targetY < 0)
        return;
    // The second clip works on the width the first one left, so the tighter wins: sourceX 1000 and
    // width 64 in a pitch of 1024 leave 24. Height is not clipped; the first short read ends the
    // copy. Both files stay open for the caller.
    int32_t w = rect.width;
    if (rect.sourceX + w > sourcePitch)
        w = sourcePitch - rect.sourceX;
    if (rect.targetX + w > targetPitch)
        w = targetPitch - rect.targetX;
    if (w <= 0)
        return;
    for (int32_t row = 0; row < rect.height; ++row)
    {
        sourceFile->Seek(18 + ((rect.sourceY + row) * sourcePitch + rect.sourceX) * 4);
        if (sourceFile->Read(buffer, w * 4) != w * 4)
            break;
        targetFile->Seek(18 + ((rect.targetY + row) * targetPitch + rect.targetX) * 4);
        targetFile->Write(buffer, w * 4);
    }
}
