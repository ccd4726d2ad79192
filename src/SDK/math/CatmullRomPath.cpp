/*
 * Evaluates a curve through a growing list of points and derives its length, an evenly spaced
 * point list and a coloured line from it. AddPoint keeps the step at 1 / count, and GetPointAt
 * uses that step to pick the four control points; measuring, resampling and vertex building all
 * sample through GetPointAt. Length and vertices are snapshots: after adding points, ComputeLength
 * and BuildLineVertices must run again. Draw hands the vertices to one function pointer shared by
 * all paths.
 */
#include "SDK/math/CatmullRomPath.h"

namespace
{
CatmullRomPath::DrawFunction g_catmullRomDraw = nullptr;

const float kCatmullRomResampleStep = 0.001f; // in u
}

void CatmullRomPoint(Vector3& out, const Vector3& p0, float t, const Vector3& p1, const Vector3& p2,
                     const Vector3& p3)
{
    // The same polynomial written around p1 with differences of the points: equal points give exactly
    // that point, so a path of one point has length 0 rather than a sum of rounding errors.
    float t2 = t * t;
    float t3 = t2 * t;
    Vector3 linear = p2 - p0;
    Vector3 quadratic = (p0 - p1) * 2.0f + (p2 - p1) * 4.0f - (p3 - p1);
    Vector3 cubic = (p1 - p0) - (p2 - p1) * 3.0f + (p3 - p1);
    // Half of linear is the tangent at p1. In one dimension, points 0, 1, 2, 4 at t = 0.5 give
    // linear 2, quadratic -1 and cubic 1, so the result is 1 + (1 - 0.25 + 0.125) * 0.5 = 1.4375.
    out = p1 + (linear * t + quadratic * t2 + cubic * t3) * 0.5f;
}

void CatmullRomPath::SetDrawFunction(DrawFunction fn) { g_catmullRomDraw = fn; }

CatmullRomPath::CatmullRomPath() = default;

CatmullRomPath::CatmullRomPath(const CatmullRomPath& other)
    : m_length(other.m_length), m_points(other.m_points), m_step(other.m_step)
{
}

CatmullRomPath& CatmullRomPath::operator=(const CatmullRomPath& other)
{
    // The guard keeps self-assignment from throwing away the vertices. Otherwise they belong to
    // the old points and are dropped, so Draw does nothing until BuildLineVertices runs.
    if (this != &other)
    {
        m_points = other.m_points;
        m_step = other.m_step;
        m_length = other.m_length;
        delete[] m_vertices;
        m_vertices = nullptr;
    }
    return *this;
}

CatmullRomPath::~CatmullRomPath()
{
    delete[] m_vertices;
    m_points.Free();
}

void CatmullRomPath::AddPoint(const Vector3& p)
{
    m_points.Add(p);
    m_step = 1.0f / static_cast<float>(m_points.count);
}

Vector3 CatmullRomPath::GetPointClamped(int i) const
{
    if (m_points.count == 0)
        return Vector3::Zero;
    if (i < 0)
        i = 0;
    return i < m_points.count ? m_points[i] : m_points.Last();
}

void CatmullRomPath::GetPointAt(float u, Vector3& out) const
{
    if (m_points.count == 0)
    {
        out = Vector3::Zero;
        return;
    }
    if (!(u > 0.0f))
        u = 0.0f; // also NaN
    if (u > 1.0f)
        u = 1.0f;
    int last = m_points.count - 1;
    // With 4 points the step is 0.25, so u = 0.6 gives b = 2 and t = 0.4 and uses points 1, 2, 3
    // and 3 again. At u = 1, b is past the end and clamping makes all four the last point. The
    // step is nonzero here because AddPoint sets it with each point.
    int b = static_cast<int>(u / m_step);
    auto clampIndex = [last](int i) { return i < 0 ? 0 : (i > last ? last : i); };
    float t = (u - static_cast<float>(b) * m_step) / m_step;
    CatmullRomPoint(out, m_points[clampIndex(b - 1)], t, m_points[clampIndex(b)], m_points[clampIndex(b + 1)],
                    m_points[clampIndex(b + 2)]);
}

float CatmullRomPath::ComputeLength()
{
    float length = 0.0f;
    if (m_points.count > 0)
    {
        Vector3 previous, next;
        GetPointAt(0.0f, previous);
        for (int i = 0; i < kLengthSteps; ++i)
        {
            // Using i + 1 makes the last sample land exactly on u = 1. The chords cut across
            // bends, so the sum does not exceed the true curve length.
            GetPointAt(static_cast<float>(i + 1) / kLengthSteps, next);
            length += Vector3::Distance(next, previous);
            previous = next;
        }
    }
    m_length = length;
    return m_length;
}

void CatmullRomPath::Resample(int n)
{
    if (n <= 0 || m_points.count == 0)
        return;
    ComputeLength();
    float spacing = m_length / static_cast<float>(n);
    // The new points are collected apart because GetPointAt still reads m_points during the walk.
    // Length 10 with n = 4 gives a spacing of 2.5 and points near 0, 2.5, 5, 7.5 and 10.
    Array<Vector3> fresh;
    Vector3 at;
    GetPointAt(0.0f, at);
    fresh.Add(at);
    if (m_length > 0.0f)
    {
        float u = 0.0f, travelled = 0.0f, sinceLast = 0.0f;
        Vector3 previous = at;
        // The fine walk may fall a rounding short of the coarse length: it also ends at the path's end.
        while (travelled < m_length && u < 1.0f)
        {
            u += kCatmullRomResampleStep;
            Vector3 next;
            GetPointAt(u, next);
            float d = Vector3::Distance(next, previous);
            previous = next;
            travelled += d;
            sinceLast += d;
            if (sinceLast > spacing && travelled < m_length)
            {
                fresh.Add(next);
                // Subtracting the spacing instead of zeroing carries the overshoot into the next
                // interval, so the error does not build up. At most one point is added per step.
                sinceLast -= spacing;
            }
        }
    }
    fresh.Add(m_points.Last());
    m_points.Clear();
    m_step = 0.0f;
    m_length = 0.0f;
    for (const Vector3& p : fresh)
        AddPoint(p);
    ComputeLength();
}

void CatmullRomPath::BuildLineVertices(float yOffset)
{
    delete[] m_vertices;
    // Draw submits kLineVertexCount indices, so only the first 150 are used and they stay within
    // this array.
    m_vertices = new VertexPosColor[kLineVertexCount];
    for (int i = 0; i < kIndexFillCount; ++i)
        m_indices[i] = static_cast<uint16_t>(i);
    for (int b = 0; b < kLineVertexCount; ++b)
    {
        // Vertex 75 has u = 0.5, and both red and blue become 127 after truncation.
        float u = static_cast<float>(b) / kLineVertexCount;
        Vector3 p;
        GetPointAt(u, p);
        VertexPosColor& v = m_vertices[b];
        v.x = p.x;
        v.y = p.y + yOffset;
        v.z = p.z;
        // From red (255, 0, 0, 255) to blue (0, 0, 255, 255).
        v.r = static_cast<uint8_t>(255.0f + (0.0f - 255.0f) * u);
        v.g = 0;
        v.b = static_cast<uint8_t>(0.0f + (255.0f - 0.0f) * u);
        v.a = 255;
    }
}

void CatmullRomPath::Draw() const
{
    if (!m_vertices || !g_catmullRomDraw)
        return;
    g_catmullRomDraw(kPrimitiveLines, m_vertices, m_indices, kLineVertexCount, Matrix::Identity);
}
