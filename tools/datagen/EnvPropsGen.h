#pragma once
// The sample environment prop models (EnvPropsGen.cpp).
#include "SDK/Graphics/Model/ModelShapes.h"

#include <cstdint>
#include <string>
#include <vector>

// Their files, under the data root ("data/models/town/models/props/...").
const std::vector<std::string>& SampleEnvPropModels();
// The plain blocks of the materials 1 .. kSampleBlockMaterials - 1 (wood to ice), one file each.
constexpr int kSampleBlockMaterials = 14;
std::string SampleBlockModel(int material);

// Helpers the prop and tree models share. A shape moved to (x, y, z) with its texture name.
ShapeMesh EpShape(ShapeMesh s, float x, float y, float z, const char* texture);
// An 8 x 8 texture of one colour; alpha-tested ones get a see-through checker.
bool EpImage(const std::string& path, uint8_t r, uint8_t g, uint8_t b, bool holes);
// A sway mask of side x side bytes: nothing at the bottom row (the stem), full at the top.
bool EpMask(const std::string& path, int side);
// A flat quad (two triangles) in the xy plane, width w, height h, standing on y = 0, facing +z.
ShapeMesh EpQuad(const char* name, float w, float h);
