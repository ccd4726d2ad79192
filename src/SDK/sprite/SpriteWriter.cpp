/*
 * Serializes a sheet description into one contiguous byte buffer. The Add methods append records
 * and return their index or offset, which the caller passes on: a module index goes into a piece,
 * a piece index into a frame. WriteSpriteFile then copies the header and the arrays out as raw
 * memory, so the in-memory layout of the record structs is the file layout.
 */
#include "SDK/sprite/SpriteWriter.h"

#include <cstring>

namespace
{
// Copies the records byte for byte, so T must be a plain type without pointers. An empty vector
// gives a count of 0 and appends nothing.
template <typename T> void SpriteWriterAppend(std::vector<uint8_t>& out, const T* records, size_t count)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(records);
    out.insert(out.end(), p, p + count * sizeof(T));
}
}

int SpriteSheetData::AddModule(int x, int y, int w, int h)
{
    SpriteModule m = {};
    m.x = static_cast<int16_t>(x), m.y = static_cast<int16_t>(y);
    m.width = static_cast<int16_t>(w), m.height = static_cast<int16_t>(h);
    modules.push_back(m);
    return static_cast<int>(modules.size()) - 1;
}

int SpriteSheetData::AddPiece(int module, int x, int y, uint16_t flags, float rotation, int width, int height)
{
    SpriteFrameModule p = {};
    p.module = static_cast<int16_t>(module);
    p.x = static_cast<int16_t>(x), p.y = static_cast<int16_t>(y);
    p.width = static_cast<int16_t>(width), p.height = static_cast<int16_t>(height);
    p.flags = flags;
    p.rotation = rotation;
    p.name = -1;
    frameModules.push_back(p);
    return static_cast<int>(frameModules.size()) - 1;
}

int SpriteSheetData::AddFrame(int first, int count)
{
    frames.push_back(SpriteFrame{static_cast<int16_t>(first), static_cast<int16_t>(count)});
    return static_cast<int>(frames.size()) - 1;
}

// The piece is added first because its index becomes the frame's first: with 5 pieces present, the
// new one gets index 5 and the frame covers {5, 1}.
int SpriteSheetData::AddModuleFrame(int module, int x, int y) { return AddFrame(AddPiece(module, x, y), 1); }

// The offset is taken before appending. Adding "ab" and then "c" to an empty pool returns 0 and 3,
// since the terminator counts too; a repeated name gets a second entry.
int SpriteSheetData::AddName(const std::string& name)
{
    const int offset = static_cast<int>(namePool.size());
    namePool += name;
    namePool.push_back('\0');
    return offset;
}

std::vector<uint8_t> WriteSpriteFile(const SpriteSheetData& sheet)
{
    SpriteFileHeader h = {};
    h.textureWidth = sheet.textureWidth;
    h.textureHeight = sheet.textureHeight;
    h.numModules = static_cast<uint16_t>(sheet.modules.size());
    h.numFrameModules = static_cast<uint16_t>(sheet.frameModules.size());
    h.numFrames = static_cast<uint16_t>(sheet.frames.size());
    h.numAnimFrames = static_cast<uint16_t>(sheet.animFrames.size());
    h.numAnims = static_cast<uint16_t>(sheet.anims.size());
    // Counts the terminator, so "abc" gives 4. An empty name gives 0 and its bytes are left out
    // below; the two conditions must agree or what follows shifts.
    h.textureNameLength = static_cast<uint16_t>(sheet.textureName.empty() ? 0 : sheet.textureName.size() + 1);
    h.namePoolLength = static_cast<uint16_t>(sheet.namePool.size());
    std::vector<uint8_t> out;
    SpriteWriterAppend(out, &h, 1);
    SpriteWriterAppend(out, sheet.modules.data(), sheet.modules.size());
    SpriteWriterAppend(out, sheet.frameModules.data(), sheet.frameModules.size());
    SpriteWriterAppend(out, sheet.frames.data(), sheet.frames.size());
    SpriteWriterAppend(out, sheet.animFrames.data(), sheet.animFrames.size());
    SpriteWriterAppend(out, sheet.anims.data(), sheet.anims.size());
    if (!sheet.textureName.empty())
        SpriteWriterAppend(out, sheet.textureName.c_str(), sheet.textureName.size() + 1);
    SpriteWriterAppend(out, sheet.namePool.data(), sheet.namePool.size());
    // No header field is filled with a count for these, so they go last.
    SpriteWriterAppend(out, sheet.charCodes.data(), sheet.charCodes.size());
    return out;
}
