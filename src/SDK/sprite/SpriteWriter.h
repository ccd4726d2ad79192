#pragma once
// Builds .bspr files in memory: the sample-data generator and the tests describe a sheet with this and
// write the bytes. Counts come from the vectors; the texture name and the name pool are terminated here.
#include "SDK/sprite/SpriteFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct SpriteSheetData
{
    uint16_t textureWidth = 0;
    uint16_t textureHeight = 0;
    std::vector<SpriteModule> modules;
    std::vector<SpriteFrameModule> frameModules;
    std::vector<SpriteFrame> frames;
    std::vector<SpriteAnimFrame> animFrames;
    std::vector<SpriteAnim> anims;
    std::string textureName;
    std::string namePool;           // names separated by '\0' (the last terminator is added)
    std::vector<uint16_t> charCodes; // a font's character per frame; empty for a plain sprite

    int AddModule(int x, int y, int w, int h);
    // A piece of the current last frame-module list (flags and rotation optional).
    int AddPiece(int module, int x, int y, uint16_t flags = 0, float rotation = 0.0f, int width = 0, int height = 0);
    // A frame over the pieces [first, first + count).
    int AddFrame(int first, int count);
    // A frame of one piece showing the module at (x, y).
    int AddModuleFrame(int module, int x = 0, int y = 0);
    // Adds a name to the pool and returns its offset.
    int AddName(const std::string& name);
};

std::vector<uint8_t> WriteSpriteFile(const SpriteSheetData& sheet);
