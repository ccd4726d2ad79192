#pragma once
// Vertex records in memory, one per VertexBufferType layout that CPU code builds by hand. Each record's size
// is the layout's stride, so arrays of them can be handed to the device as they are.
#include <cstdint>

// Layout 1 (PosColor): position and a four-byte RGBA colour.
struct VertexPosColor
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};
static_assert(sizeof(VertexPosColor) == 16);

// Layout 3 (PosNormalTex): position, normal, texture coordinates.
struct VertexPosNormalTex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(VertexPosNormalTex) == 32);

// Layout 11 (Pos2DColorTex): 2D position, four-byte RGBA colour, texture coordinates; smooth lines' vertex.
struct VertexPos2DColorTex
{
    float x = 0.0f;
    float y = 0.0f;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(VertexPos2DColorTex) == 20);

// Layout 4 (PosColorTex): position, four-byte RGBA colour, texture coordinates; the 2D batch's vertex.
struct VertexPosColorTex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(VertexPosColorTex) == 24);
