#pragma once
// The map definition of a path: an ordered list of points through which a spline is laid, sampled into a
// polyline with cumulative arc lengths. Segments that are not floating are laid onto the current scene's
// terrain (never below height 0). Objects that follow a path ask for poses with SamplePathPose.
//
// Unbuilt (no samples) until BuildFromPoints succeeds; a path of fewer than two points never builds and
// answers point queries with the zero vector.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/math/NCSpline3.h"

struct MapPathPoint
{
    Vector3 pos;
    // The segment that starts here keeps the spline's height instead of lying on the ground.
    bool floating = false;
};

class MapPathDef : public ObjectDef
{
    KV_RCLASS_DECLARE(MapPathDef, ObjectDef)

    // Polyline samples per spline segment ("segments_per_point").
    static constexpr int kSegmentsPerPoint = 12;

    struct TSegment
    {
        bool floating = false;
        float length = 0.0f; // arc length of the spline segment, world units
    };

    // Rebuilds spline, segments and samples from the points; false (length 0, the rest untouched) with
    // fewer than two points.
    virtual bool BuildFromPoints();
    // Builds when the spline's control points no longer match the points.
    virtual void Update();
    // A plain path is a route for others to follow: it makes no object of its own.
    GameObject* NewGameObject() override { return nullptr; }
    // The polyline point at an arc distance (wrapped on a loop, clamped on an open path); zero unbuilt.
    Vector3 GetPointAtDistance(float distance) const;
    // The segment at a spline distance keeps the spline's height.
    bool IsSegmentFloating(float distance) const;
    float GetPathLength() const { return m_pathLength; }
    bool IsBuilt() const { return m_sampleCount > 0; }
    int GetSampleCount() const { return m_sampleCount; }
    const NCSpline3& GetSpline() const { return m_spline; }

    Array<MapPathPoint> points; // "points", in path order
    bool loop = false;           // "loop"

private:
    NCSpline3 m_spline;
    Array<TSegment> m_segments;
    Array<Vector3> m_samplePositions;
    Array<float> m_sampleDistances;
    int m_sampleCount = 0;
    float m_pathLength = 0.0f;
};

// The pose of a body whose two ends are length apart along the path: position the midpoint of the points at
// distance and at distance - length (forward) or + length (backwards); angles x pitch, y yaw (0 faces -Z),
// z 0, in radians. Builds an unbuilt path first; false (outputs untouched) when the path has no samples.
bool SamplePathPose(MapPathDef* path, float distance, float length, bool forward, Vector3& position,
                    Vector3& angles);
