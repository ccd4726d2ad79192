#pragma once
// CatmullRomPath: a uniform Catmull-Rom curve through a list of points, for drawing a quick path. It can
// measure itself, redistribute its points evenly along its length and turn itself into a coloured line of
// 150 vertices (red at the start to blue at the end).
//
// Positions are asked for by u in [0, 1] over the whole path (one span of 1 / count per point); u is
// clamped into that range. A path without points answers the zero vector and length 0.
// Drawing goes through the draw function installed by the renderer (lines from memory vertices and 16-bit
// indices with a world matrix); without one, Draw does nothing.
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

// out = p0 (2t^2 - t^3 - t)/2 + p1 (3t^3 - 5t^2 + 2)/2 + p2 (4t^2 - 3t^3 + t)/2 + p3 (t^3 - t^2)/2:
// passes p1 at t = 0 and p2 at t = 1.
void CatmullRomPoint(Vector3& out, const Vector3& p0, float t, const Vector3& p1, const Vector3& p2,
                     const Vector3& p3);

class CatmullRomPath
{
public:
    static constexpr int kLineVertexCount = 150;
    static constexpr int kIndexSlots = 302;
    static constexpr int kIndexFillCount = 301;
    static constexpr int kLengthSteps = 100;
    static constexpr int kPrimitiveLines = 1;

    // mode, vertices, indices, index count, world matrix
    using DrawFunction = void (*)(int, const VertexPosColor*, const uint16_t*, int, const Matrix&);
    // The renderer installs its coloured indexed draw here; null removes it.
    static void SetDrawFunction(DrawFunction fn);

    CatmullRomPath();
    // Copies the points, the step and the length; starts without vertices.
    CatmullRomPath(const CatmullRomPath& other);
    CatmullRomPath& operator=(const CatmullRomPath& other);
    ~CatmullRomPath();

    void AddPoint(const Vector3& p);
    int GetPointCount() const { return m_points.count; }
    // Point i, or the last point when i is not below the count (zero without points).
    Vector3 GetPointClamped(int i) const;
    void GetPointAt(float u, Vector3& out) const;
    // Stores and returns the length of the 100-step polyline along the curve.
    float ComputeLength();
    float GetLength() const { return m_length; }
    // Replaces the points by points about length / n apart (first and last kept). Nothing for n <= 0.
    void Resample(int n);

    // Rebuilds the line vertices (the previous array is released), raised by yOffset.
    void BuildLineVertices(float yOffset);
    void Draw() const;

    const VertexPosColor* GetVertices() const { return m_vertices; }
    const uint16_t* GetIndices() const { return m_indices; }

private:
    VertexPosColor* m_vertices = nullptr;
    uint16_t m_indices[kIndexSlots] = {};
    float m_length = 0.0f;
    Array<Vector3> m_points;
    float m_step = 0.0f;
};
