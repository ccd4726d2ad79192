/*
 * Turns mesh vertices of several source layouts into the layouts environment sub-meshes use.
 * ReadEnvSourceVertex unpacks one vertex into a common form, and the ConvertVertex overload chosen
 * by the destination type then transforms it and writes what that layout has room for. Normals are
 * rotated and normalised with a fast inverse square root, and packed layouts squeeze them into
 * signed bytes. A sway weight sampled from a mask travels beside the vertex and is kept only by
 * layouts with a fourth normal component.
 */
#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"

#include <cmath>
#include <cstring>

// Halving the float's bit pattern and subtracting it from the constant gives a first estimate,
// which two Newton steps refine. For d = 4 the estimate is about 0.483, then 0.4992, then
// 0.499999. Zero yields a large finite number instead of infinity, and callers rely on that for
// zero-length vectors. Negative input is not handled.
float EnvFastInvSqrt(float d)
{
    int32_t bits;
    std::memcpy(&bits, &d, 4);
    bits = 0x5F3759DF - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, 4);
    const float half = 0.5f * d;
    r = r * (1.5f - (r * half) * r);
    r = r * (1.5f - (r * half) * r);
    return r;
}

// Scales by 127.5 and truncates toward zero: 1 gives 127, 0.5 gives 63 and -1 gives -127. The
// result is never -128, and NaN becomes 0.
int8_t EnvPackSignedByte(float c)
{
    const float scaled = c * 127.5f;
    // Clamp before the conversion: a huge or NaN value must not reach an out-of-range integer conversion.
    if (!(scaled > -127.0f))
        return scaled != scaled ? 0 : -127;
    if (scaled >= 127.0f)
        return 127;
    return static_cast<int8_t>(static_cast<int>(scaled));
}

// Maps 0 to 255 onto 0 to 0.15, so the strongest weight packs to the signed byte 19.
float SwayWeight(uint8_t maskByte) { return static_cast<float>(maskByte) / 255.0f * 0.15f; }

// Takes the nearest texel without blending. The mask must hold side times side bytes, row by row,
// with v choosing the row.
float SampleSwayWeight(const uint8_t* mask, int side, float u, float v)
{
    // A side below 2 has no texel grid to scale into.
    if (!mask || side < 2)
        return 0.0f;
    auto index = [side](float t) {
        // With a side of 64, a coordinate of 0.5 gives 31.5 and rounds to texel 32. Coordinates
        // outside 0 to 1 stick to the edge texels rather than wrapping, and the negated test also
        // sends NaN to 0.
        const float f = std::round(t * static_cast<float>(side - 1));
        if (!(f > 0.0f))
            return 0;
        return f >= static_cast<float>(side - 1) ? side - 1 : static_cast<int>(f);
    };
    return SwayWeight(mask[static_cast<size_t>(index(v)) * static_cast<size_t>(side) + static_cast<size_t>(index(u))]);
}

// The caller keeps i within the vertex array. Fields a layout lacks are left unwritten, so when
// one output is reused across vertices they may hold earlier values, and hasNormal and hasTex4
// must be checked before reading them. An unknown type returns false and leaves the output alone.
bool ReadEnvSourceVertex(uint8_t sourceType, const void* vertices, uint32_t i, EnvSourceVertex& out)
{
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    switch (sourceType)
    {
    case 2: {
        VertexPosTex s;
        // Copying into a local struct avoids any alignment demand on the source bytes.
        std::memcpy(&s, bytes + size_t(i) * sizeof(s), sizeof(s));
        out.position = s.position;
        out.hasNormal = false;
        out.u = s.u;
        out.v = s.v;
        out.hasTex4 = false;
        return true;
    }
    case 3: {
        VertexPosNormalTex s;
        std::memcpy(&s, bytes + size_t(i) * sizeof(s), sizeof(s));
        out.position = Vector3(s.x, s.y, s.z);
        out.normal = Vector3(s.nx, s.ny, s.nz);
        out.hasNormal = true;
        out.u = s.u;
        out.v = s.v;
        out.hasTex4 = false;
        return true;
    }
    case 21: {
        VertexPosNormalTex4 s;
        std::memcpy(&s, bytes + size_t(i) * sizeof(s), sizeof(s));
        out.position = Vector3(s.x, s.y, s.z);
        out.normal = Vector3(s.nx, s.ny, s.nz);
        out.hasNormal = true;
        out.u = s.u;
        out.v = s.v;
        out.hasTex4 = true;
        out.tz = s.tz;
        out.tw = s.tw;
        return true;
    }
    case 22: {
        EnvSourceVertexTS s;
        std::memcpy(&s, bytes + size_t(i) * sizeof(s), sizeof(s));
        out.position = Vector3(s.x, s.y, s.z);
        out.normal = Vector3(s.nx, s.ny, s.nz);
        out.hasNormal = true;
        out.u = s.u;
        out.v = s.v;
        out.hasTex4 = false;
        return true;
    }
    default:
        return false;
    }
}

namespace
{
Vector3 EnvTransformPosition(const Vector3& p, const Matrix& m)
{
    // Positions are row vectors, with the translation in elements 12 to 14.
    const float* M = m.m;
    return Vector3(p.x * M[0] + p.y * M[4] + p.z * M[8] + M[12], p.x * M[1] + p.y * M[5] + p.z * M[9] + M[13],
                   p.x * M[2] + p.y * M[6] + p.z * M[10] + M[14]);
}

// The rotated, normalised normal; the up vector, untransformed, for a source without one.
Vector3 EnvNormal(const EnvSourceVertex& src, const Matrix& m)
{
    if (!src.hasNormal)
        return Vector3(0.0f, 1.0f, 0.0f);
    const float* M = m.m;
    const Vector3& n = src.normal;
    // The translation is left out because a normal is a direction.
    const Vector3 r(n.x * M[0] + n.y * M[4] + n.z * M[8], n.x * M[1] + n.y * M[5] + n.z * M[9],
                    n.x * M[2] + n.y * M[6] + n.z * M[10]);
    // A zero normal stays zero, since the scale is finite even for length 0.
    const float s = EnvFastInvSqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return Vector3(r.x * s, r.y * s, r.z * s);
}

template <typename V> void EnvWritePackedNormal(V& dst, const Vector3& n, float weight)
{
    dst.nx = EnvPackSignedByte(n.x);
    dst.ny = EnvPackSignedByte(n.y);
    dst.nz = EnvPackSignedByte(n.z);
    // The weight goes through the same signed-byte packing as the normal, so small weights lose
    // precision: 0.15 is stored as 19.
    dst.nw = EnvPackSignedByte(weight);
}

template <typename V> void EnvWritePosition(V& dst, const Vector3& p)
{
    dst.x = p.x;
    dst.y = p.y;
    dst.z = p.z;
}
} // namespace

void ConvertVertex(const EnvSourceVertex& src, VertexPosNormalTexPacked& dst, float weight, const Matrix& world)
{
    EnvWritePosition(dst, EnvTransformPosition(src.position, world));
    EnvWritePackedNormal(dst, EnvNormal(src, world), weight);
    dst.u = src.u;
    dst.v = src.v;
}

// This layout has no place for a normal or a weight, so a sway mask has no effect on it.
void ConvertVertex(const EnvSourceVertex& src, VertexPosTex& dst, float, const Matrix& world)
{
    dst.position = EnvTransformPosition(src.position, world);
    dst.u = src.u;
    dst.v = src.v;
}

void ConvertVertex(const EnvSourceVertex& src, VertexPosNormalTex& dst, float, const Matrix& world)
{
    EnvWritePosition(dst, EnvTransformPosition(src.position, world));
    const Vector3 n = EnvNormal(src, world);
    dst.nx = n.x;
    dst.ny = n.y;
    dst.nz = n.z;
    dst.u = src.u;
    dst.v = src.v;
}

void ConvertVertex(const EnvSourceVertex& src, VertexPosNormalTex4& dst, float, const Matrix& world)
{
    EnvWritePosition(dst, EnvTransformPosition(src.position, world));
    const Vector3 n = EnvNormal(src, world);
    dst.nx = n.x;
    dst.ny = n.y;
    dst.nz = n.z;
    dst.u = src.u;
    dst.v = src.v;
    // A source without these two values gets 2 and 0, the same defaults the packed variant below
    // writes.
    dst.tz = src.hasTex4 ? src.tz : 2.0f;
    dst.tw = src.hasTex4 ? src.tw : 0.0f;
}

void ConvertVertex(const EnvSourceVertex& src, VertexPosNormal4Tex& dst, float weight, const Matrix& world)
{
    EnvWritePosition(dst, EnvTransformPosition(src.position, world));
    const Vector3 n = EnvNormal(src, world);
    dst.nx = n.x;
    dst.ny = n.y;
    dst.nz = n.z;
    // The weight is kept here as a full float, unlike in the packed layouts.
    dst.nw = weight;
    dst.u = src.u;
    dst.v = src.v;
}

void ConvertVertex(const EnvSourceVertex& src, VertexPosNormalTex4Packed& dst, float weight, const Matrix& world)
{
    EnvWritePosition(dst, EnvTransformPosition(src.position, world));
    EnvWritePackedNormal(dst, EnvNormal(src, world), weight);
    dst.u = src.u;
    dst.v = src.v;
    dst.tz = src.hasTex4 ? src.tz : 2.0f;
    dst.tw = src.hasTex4 ? src.tw : 0.0f;
}

// Keeps the position alone, so sub-meshes of plain vectors can go through the same build path.
void ConvertVertex(const EnvSourceVertex& src, Vector3& dst, float, const Matrix& world)
{
    dst = EnvTransformPosition(src.position, world);
}
