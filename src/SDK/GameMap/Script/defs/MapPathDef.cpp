#include "SDK/GameMap/Script/defs/MapPathDef.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"

#include <cmath>

KV_RCLASS_IMPLEMENT(MapPathDef, ObjectDef)

namespace
{
float GroundHeightAt(float x, float z)
{
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    if (!terrain)
        return 0.0f;
    const float h = terrain->GetHeight(x, z);
    return h < 0.0f ? 0.0f : h;
}
} // namespace

bool MapPathDef::BuildFromPoints()
{
    const int n = points.Length();
    if (n < 2)
    {
        m_pathLength = 0.0f;
        return false;
    }
    m_spline.Clear();
    for (const MapPathPoint& p : points)
        m_spline.AddPoint(p.pos, false);
    m_spline.SetFlag(loop); // rebuilds the cubics

    m_segments.Clear();
    for (int i = 0; i + 1 < n; ++i)
    {
        TSegment segment;
        segment.floating = points[i].floating;
        segment.length = m_spline.GetSegmentLength(i);
        m_segments.Add(segment);
    }

    m_sampleCount = (n - 1) * kSegmentsPerPoint;
    const float divisor = float(loop ? m_sampleCount : m_sampleCount - 1);
    m_samplePositions.Clear();
    m_sampleDistances.Clear();
    const float splineLength = m_spline.GetLength();
    for (int i = 0; i < m_sampleCount; ++i)
    {
        const float f = float(i) / divisor;
        Vector3 p;
        m_spline.GetPointAtFraction(p, f);
        if (!IsSegmentFloating(f * splineLength))
            p.y = GroundHeightAt(p.x, p.z);
        m_samplePositions.Add(p);
        m_sampleDistances.Add(i == 0 ? 0.0f : m_sampleDistances[i - 1] + Vector3::Distance(p, m_samplePositions[i - 1]));
    }
    // The chord back to the first sample counts for open and closed paths alike.
    m_pathLength = m_sampleDistances[m_sampleCount - 1] +
                   Vector3::Distance(m_samplePositions[m_sampleCount - 1], m_samplePositions[0]);
    return true;
}

void MapPathDef::Update()
{
    const int have = m_spline.GetPointCount();
    const int want = points.Length();
    // A spline of two points is rebuilt through their midpoint: three control points match two.
    if (have != want && !(want == 2 && have == 3))
        BuildFromPoints();
}

bool MapPathDef::IsSegmentFloating(float d) const
{
    const float length = m_spline.GetLength();
    if (length > 0.0f)
    {
        if (m_spline.GetFlag())
        {
            d = std::fmod(d, length);
            if (d < 0.0f)
                d += length;
        }
        else
            d = d < 0.0f ? 0.0f : (d > length ? length : d);
    }
    for (const TSegment& segment : m_segments)
    {
        if (d < segment.length)
            return segment.floating;
        d -= segment.length;
    }
    return true;
}

Vector3 MapPathDef::GetPointAtDistance(float x) const
{
    const int n = m_sampleCount;
    if (n == 0)
        return Vector3();
    if (loop)
    {
        if (m_pathLength <= 0.0f)
            return m_samplePositions[0];
        x = std::fmod(x, m_pathLength);
        if (x < 0.0f)
            x += m_pathLength;
    }
    else
    {
        if (x <= 0.0f)
            return m_samplePositions[0];
        if (x >= m_sampleDistances[n - 1])
            return m_samplePositions[n - 1];
    }
    // The smallest lo in 1..n-1 with x < distance[lo]; n in the closing stretch of a loop.
    int lo = 1;
    int hi = n;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (x < m_sampleDistances[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    const float a = m_sampleDistances[lo - 1];
    const float b = lo == n ? m_pathLength : m_sampleDistances[lo];
    const float t = b > a ? (x - a) / (b - a) : 0.0f;
    const Vector3& p0 = m_samplePositions[lo - 1];
    const Vector3& p1 = m_samplePositions[lo % n];
    if (t <= 0.0f)
        return p0;
    if (t >= 1.0f)
        return p1;
    return p0 + (p1 - p0) * t;
}

bool SamplePathPose(MapPathDef* path, float distance, float length, bool forward, Vector3& position,
                    Vector3& angles)
{
    if (!path)
        return false;
    if (!path->IsBuilt())
        path->Update();
    if (!path->IsBuilt())
        return false;
    const Vector3 p1 = path->GetPointAtDistance(distance);
    const Vector3 p2 = path->GetPointAtDistance(forward ? distance - length : distance + length);
    position = (p1 + p2) * 0.5f;
    const Vector3 d = p1 - p2;
    // Two equal points give no direction: the angles stay as they were.
    if (d.LengthSquared() > 0.0f)
    {
        const Vector3 dir = d.Normalized();
        angles = Vector3(std::atan2(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z)), std::atan2(-dir.x, -dir.z),
                         0.0f);
    }
    return true;
}
