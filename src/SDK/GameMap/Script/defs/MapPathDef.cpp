#include "SDK/GameMap/Script/defs/MapPathDef.h"

#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/Graphics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

KV_RCLASS_IMPLEMENT(MapPathDef, ObjectDef)

float MapPathDef::s_normalWidth = 4.0f;
float MapPathDef::s_selectedWidth = 6.0f;
int32_t MapPathDef::s_segmentsPerPoint = MapPathDef::kSegmentsPerPoint;

namespace path_def
{
const char* const kPointActions[] = {"Create point", "Reverse order", nullptr};

// Object keys that mean nothing for a path: neither shown nor saved.
const char* const kHiddenKeys[] = {
    "model", "ground", "offset", "spawnAtStart", "startLife", "maxLife", "team", "SpawnGameModeMask", "Parent",
    "navMapID", "showOnHud", "showOnMap", "showOnMapFar", "mapRenderPriority", "rotateOnMap",
    "weapon_shoot_distance", "sighting_sphere_radius", "sighting_cone_height", "sighting_cone_angle"};

// At least 1, so a setting read from a file cannot make a path of no samples per segment.
int SegmentsPerPoint() { return MapPathDef::s_segmentsPerPoint > 0 ? MapPathDef::s_segmentsPerPoint : 1; }
} // namespace path_def

MapPathDef::MapPathDef() { MapPathDef::Clear(); }

MapPathDef::~MapPathDef()
{
    delete m_editorLines;
    m_editorLines = nullptr;
}

void MapPathDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    // The copy has no points of its own.
    if (MapPathDef* to = target ? RCast<MapPathDef>(target) : nullptr)
        to->loop = loop;
}

void MapPathDef::Clear()
{
    ObjectDef::Clear();
    m_points.Clear();
    pointLinks = ScriptLinkList();
    loop = false;
    ground = false;
    delete m_editorLines;
    m_editorLines = nullptr;
}

void MapPathDef::ResetClassSettings()
{
    s_normalWidth = 4.0f;
    s_selectedWidth = 6.0f;
    s_segmentsPerPoint = kSegmentsPerPoint;
}

void MapPathDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    TakeLinkedPoints();
    if (!AddProperty(SVT_BOOL, &loop, "loop"))
        return;
    // The kept definitions print by name; a text read into the list replaces them.
    pointLinks.first = -1;
    pointLinks.count = m_points.Length();
    pointLinks.held = m_points.begin();
    ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &pointLinks, "points");
    if (!v)
        return;
    v->SetActions(path_def::kPointActions);
    for (const char* key : path_def::kHiddenKeys)
        if (ScriptValue* hidden = FindProperty(key))
            hidden->SetShown(false)->SetSaved(false);
}

void MapPathDef::DeclareClassSettings()
{
    ScriptValue* v = AddProperty(SVT_FLOAT, &s_normalWidth, "normal_width");
    if (!v)
        return;
    v->SetRange(1, 10);
    if (!(v = AddProperty(SVT_FLOAT, &s_selectedWidth, "selected_width")))
        return;
    v->SetRange(1, 10);
    if ((v = AddProperty(SVT_INT32, &s_segmentsPerPoint, "segments_per_point")))
        v->SetRange(4, 16);
}

void MapPathDef::OnPropertiesLoaded(ScriptValue* edited, bool /*reload*/)
{
    UpdateTransform();
    m_spline.Clear();
    // After a whole text the links are not resolved yet: the path builds on its first Update.
    if (edited)
        BuildFromPoints();
}

void MapPathDef::OnPropertyEdited(ScriptValue* record, int action)
{
    if (!record || record->member != &pointLinks)
    {
        ObjectDef::OnPropertyEdited(record, action);
        return;
    }
    if (action == 1)
    {
        ReversePoints();
        BuildFromPoints();
    }
}

void MapPathDef::ClearGeometry() { m_spline.Clear(); }

void MapPathDef::Describe(char* text, int capacity)
{
    if (!text || capacity <= 0)
        return;
    const size_t used = strnlen(text, size_t(capacity));
    if (used + 1 >= size_t(capacity))
        return;
    std::snprintf(text + used, size_t(capacity) - used, "Path len: <b>%.2f</b><br>", double(m_spline.GetLength()));
}

void MapPathDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 1 || !m_editorLines || !device || m_sampleCount <= 0)
        return;
    const float green[4] = {173.0f / 255.0f, 1.0f, 47.0f / 255.0f, 1.0f};
    std::memcpy(device->color, green, sizeof(green));
    device->SetLineWidth(s_normalWidth);
    device->SetCurrentBuffer(m_editorLines);
    device->DrawArraysWithMatrix(loop ? DRAW_LINE_LOOP : DRAW_LINE_STRIP, 0, m_sampleCount, Matrix());
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(device->color, white, sizeof(white));
    device->SetLineWidth(1.0f);
}

void MapPathDef::Update()
{
    TakeLinkedPoints();
    const int have = m_spline.GetPointCount();
    const int want = m_points.Length();
    // A spline of two points is rebuilt through their midpoint: three control points match two.
    if (have != want && !(want == 2 && have == 3))
        BuildFromPoints();
}

void MapPathDef::TakeLinkedPoints()
{
    if (pointLinks.held || pointLinks.count <= 0)
        return;
    m_points.Clear();
    for (int i = 0; i < pointLinks.count; ++i)
        if (BaseDef* def = LinkPool::GetListItem(pointLinks, i))
            m_points.Add(def);
    pointLinks.first = -1;
    pointLinks.count = m_points.Length();
    pointLinks.held = m_points.begin();
}

int MapPathDef::GetPointCount()
{
    TakeLinkedPoints();
    return m_points.Length();
}

BaseDef* MapPathDef::GetPointDef(int index)
{
    TakeLinkedPoints();
    return index >= 0 && index < m_points.Length() ? m_points[index] : nullptr;
}

void MapPathDef::AddPoint(BaseDef* point)
{
    TakeLinkedPoints();
    if (point)
        m_points.Add(point);
    pointLinks.count = m_points.Length();
    pointLinks.held = m_points.begin();
}

void MapPathDef::ClearPoints()
{
    m_points.Clear();
    pointLinks = ScriptLinkList();
}

void MapPathDef::ReversePoints()
{
    TakeLinkedPoints();
    for (int i = 0, j = m_points.Length() - 1; i < j; ++i, --j)
    {
        BaseDef* t = m_points[i];
        m_points[i] = m_points[j];
        m_points[j] = t;
    }
}

Vector3 MapPathDef::GetPointPosition(int index)
{
    TakeLinkedPoints();
    if (m_points.IsEmpty())
        return Vector3();
    if (index < 0 || index >= m_points.Length())
        index = 0;
    return m_points[index]->pos;
}

bool MapPathDef::BuildFromPoints()
{
    TakeLinkedPoints();
    const int n = m_points.Length();
    if (n < 2)
    {
        m_pathLength = 0.0f;
        return false;
    }
    m_spline.Clear();
    for (BaseDef* p : m_points)
        m_spline.AddPoint(p->pos, false);
    m_spline.SetFlag(loop); // rebuilds the cubics

    m_segments.Clear();
    for (int i = 0; i + 1 < n; ++i)
    {
        TSegment segment;
        BaseDef* point = m_points[i];
        if (point->IsA(MapPointDef::s_typeId))
            segment.floating = static_cast<MapPointDef*>(point)->floating;
        else
        {
            ObjectDef* object = point->AsObjectDef();
            segment.floating = !(object && object->ground);
        }
        segment.length = m_spline.GetSegmentLength(i);
        m_segments.Add(segment);
    }
    SampleSpline();
    return true;
}

bool MapPathDef::RebuildFromSpline()
{
    const int n = m_spline.GetPointCount();
    if (n < 2)
    {
        m_pathLength = 0.0f;
        return false;
    }
    m_spline.SetFlag(loop);
    m_segments.Clear();
    for (int i = 0; i + 1 < n; ++i)
    {
        TSegment segment;
        segment.floating = true;
        segment.length = m_spline.GetSegmentLength(i);
        m_segments.Add(segment);
    }
    SampleSpline();
    return true;
}

void MapPathDef::SampleSpline()
{
    const int n = m_segments.Length() + 1;
    m_sampleCount = (n - 1) * path_def::SegmentsPerPoint();
    // One sample alone has no spacing to divide by.
    const float divisor = float(loop ? m_sampleCount : (m_sampleCount > 1 ? m_sampleCount - 1 : 1));
    m_samplePositions.SetSize(m_sampleCount);
    m_sampleDistances.SetSize(m_sampleCount);
    const float splineLength = m_spline.GetLength();
    for (int i = 0; i < m_sampleCount; ++i)
    {
        const float f = float(i) / divisor;
        Vector3 p;
        m_spline.GetPointAtFraction(p, f);
        if (!IsSegmentFloating(f * splineLength))
            p.y = GetTerrainHeightClamped(p);
        m_samplePositions[i] = p;
        m_sampleDistances[i] = i == 0 ? 0.0f : m_sampleDistances[i - 1] + Vector3::Distance(p, m_samplePositions[i - 1]);
    }
    // The chord back to the first sample counts for open and closed paths alike.
    m_pathLength = m_sampleDistances[m_sampleCount - 1] +
                   Vector3::Distance(m_samplePositions[m_sampleCount - 1], m_samplePositions[0]);
}

bool MapPathDef::IsSegmentFloating(float d) const
{
    const float length = m_spline.GetLength();
    // A spline of no length (or a distance that is no number) has only its start to ask about: stepping
    // by the length would never end.
    if (!(length > 0.0f) || !std::isfinite(d))
        d = 0.0f;
    else if (m_spline.GetFlag())
    {
        d = std::fmod(d, length);
        if (d < 0.0f)
            d += length;
    }
    else
        d = d < 0.0f ? 0.0f : (d > length ? length : d);
    for (const TSegment& segment : m_segments)
    {
        if (d < segment.length)
            return segment.floating;
        d -= segment.length;
    }
    return true;
}

namespace path_def
{
// The interval of the polyline at arc distance x: samples lo - 1 and lo mod n, and the fraction t between
// them. False for the ends of an open path (end holds the end sample) and an unbuilt path.
struct Span
{
    int lo = 0;
    float t = 0.0f;
};

bool FindSpan(const Array<float>& distances, int n, bool loop, float length, float& x, Span& span, int& end)
{
    end = -1;
    if (n == 0)
        return false;
    if (loop)
    {
        // A looped path of length 0 (coinciding points) has only its first sample.
        if (!(length > 0.0f) || !std::isfinite(x))
        {
            end = 0;
            return false;
        }
        x = std::fmod(x, length);
        if (x < 0.0f)
            x += length;
    }
    else
    {
        if (!(x > 0.0f))
        {
            end = 0;
            return false;
        }
        if (x >= distances[n - 1])
        {
            end = n - 1;
            return false;
        }
    }
    // The smallest lo in 1..n-1 with x < distance[lo]; n in the closing stretch of a loop.
    int lo = 1;
    int hi = n;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (x < distances[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    const float a = distances[lo - 1];
    const float b = lo == n ? length : distances[lo];
    span.lo = lo;
    // Coinciding samples: the interval has no length and gives its first sample.
    span.t = b > a ? (x - a) / (b - a) : 0.0f;
    return true;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;
    return a + (b - a) * t;
}
} // namespace path_def

Vector3 MapPathDef::GetPointAtDistance(float x) const
{
    path_def::Span span;
    int end = -1;
    if (!path_def::FindSpan(m_sampleDistances, m_sampleCount, loop, m_pathLength, x, span, end))
        return end >= 0 ? m_samplePositions[end] : Vector3();
    return path_def::Lerp(m_samplePositions[span.lo - 1], m_samplePositions[span.lo % m_sampleCount], span.t);
}

void MapPathDef::GetPointAndDirection(float x, Vector3& point, Vector3& direction) const
{
    path_def::Span span;
    int end = -1;
    direction = Vector3(0.0f, 0.0f, -1.0f);
    if (!path_def::FindSpan(m_sampleDistances, m_sampleCount, loop, m_pathLength, x, span, end))
    {
        point = end >= 0 ? m_samplePositions[end] : Vector3();
        return;
    }
    const Vector3& a = m_samplePositions[span.lo - 1];
    const Vector3& b = m_samplePositions[span.lo % m_sampleCount];
    point = path_def::Lerp(a, b, span.t);
    const Vector3 ahead = path_def::Lerp(a, b, span.t + 0.1f) - point;
    // Coinciding samples give no way: the direction stays (0, 0, -1).
    if (ahead.LengthSquared() > 0.0f)
        direction = ahead.Normalized();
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
