#pragma once
// The vertex layouts environment sub-meshes are built in, and the conversion of a model mesh's vertices into
// them: the mesh's world transform baked into position and normal, normals normalised with the fast inverse
// square root, signed-byte packing by truncation, and a sway weight sampled from an animation mask.
#include "SDK/Graphics/VertexPosTex.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

// Layout 16: the environment's own vertex; the normal's fourth byte carries the sway weight.
struct VertexPosNormalTexPacked
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int8_t nx = 0, ny = 0, nz = 0, nw = 0;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(VertexPosNormalTexPacked) == 24);

// Layout 21: four texture floats.
struct VertexPosNormalTex4
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float u = 0.0f, v = 0.0f, tz = 0.0f, tw = 0.0f;
};
static_assert(sizeof(VertexPosNormalTex4) == 40);

// Layout 17: float normal with the sway weight as its w.
struct VertexPosNormal4Tex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f, nw = 0.0f;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(VertexPosNormal4Tex) == 36);

// Layout 30: packed normal and sway weight, four texture floats.
struct VertexPosNormalTex4Packed
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int8_t nx = 0, ny = 0, nz = 0, nw = 0;
    float u = 0.0f, v = 0.0f, tz = 0.0f, tw = 0.0f;
};
static_assert(sizeof(VertexPosNormalTex4Packed) == 32);

// Source layout 22 as the conversion reads it (tangent and the 8 unread bytes skipped).
struct EnvSourceVertexTS
{
    float x, y, z;
    float nx, ny, nz;
    float tx, ty, tz, tw;
    uint8_t unread[8];
    float u, v;
};
static_assert(sizeof(EnvSourceVertexTS) == 56);
static_assert(sizeof(VertexPosNormalTex) == 32);

// One source vertex as the conversion sees it: position, normal (absent for layout 2) and four texture
// floats (z, w only from a layout-21 source).
struct EnvSourceVertex
{
    Vector3 position;
    Vector3 normal;
    bool hasNormal = false;
    float u = 0.0f, v = 0.0f;
    bool hasTex4 = false;
    float tz = 2.0f, tw = 0.0f;
};

// Reads vertex i of a source array of the given layout (2, 3, 21 or 22); false for any other layout.
bool ReadEnvSourceVertex(uint8_t sourceType, const void* vertices, uint32_t i, EnvSourceVertex& out);
// The source layouts a build accepts.
inline bool IsEnvSourceType(uint8_t type) { return type == 2 || type == 3 || type == 21 || type == 22; }

// 1/sqrt(d) with the bit trick and two refinement steps; d = 0 gives a finite value.
float EnvFastInvSqrt(float d);
// c * 127.5 truncated toward zero, clamped to [-127, 127].
int8_t EnvPackSignedByte(float c);
// The mask byte / 255 * 0.15.
float SwayWeight(uint8_t maskByte);
// The weight at (u, v) of a side x side mask; 0 without a mask or for a side below 2.
float SampleSwayWeight(const uint8_t* mask, int side, float u, float v);

// Converts one source vertex under the world matrix; weight is the sway weight (0 without a mask).
void ConvertVertex(const EnvSourceVertex& src, VertexPosNormalTexPacked& dst, float weight, const Matrix& world);
void ConvertVertex(const EnvSourceVertex& src, VertexPosTex& dst, float weight, const Matrix& world);
void ConvertVertex(const EnvSourceVertex& src, VertexPosNormalTex& dst, float weight, const Matrix& world);
void ConvertVertex(const EnvSourceVertex& src, VertexPosNormalTex4& dst, float weight, const Matrix& world);
void ConvertVertex(const EnvSourceVertex& src, VertexPosNormal4Tex& dst, float weight, const Matrix& world);
void ConvertVertex(const EnvSourceVertex& src, VertexPosNormalTex4Packed& dst, float weight, const Matrix& world);
// Positions only (collision meshes).
void ConvertVertex(const EnvSourceVertex& src, Vector3& dst, float weight, const Matrix& world);
