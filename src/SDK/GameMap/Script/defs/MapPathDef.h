#pragma once
// The map definition of a path (keyword "mapPath"): an ordered list of point definitions through which a
// spline is laid, sampled into a polyline with cumulative arc lengths. Segments that are not floating are
// laid onto the current scene's terrain (never below height 0). Trains, rails, tunnels, animated objects
// and the traffic follow paths; objects ask for poses with SamplePathPose.
//
// Points: the "points" property is a definition link list. A map text fills it through the link pool; the
// path takes the resolved definitions into its own list on its first use (the pool's slots are reused by
// the next text read). Code builds a path with AddPoint. The point definitions are not owned.
//
// Unbuilt (no samples) after construction, Clear or loading; built by BuildFromPoints (an edit, Update, the
// first SamplePathPose). A path of fewer than two points never builds and answers point queries with the
// zero vector and the direction (0, 0, -1).
#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/math/NCSpline3.h"

class BufferObject;

class MapPathDef : public ObjectDef
{
    KV_RCLASS_DECLARE(MapPathDef, ObjectDef)

    // The default of "segments_per_point": polyline samples per spline segment.
    static constexpr int kSegmentsPerPoint = 12;

    // Class settings shared by every path class ("normal_width" and "selected_width" in pixels of line
    // width, "segments_per_point" in samples).
    static float s_normalWidth;
    static float s_selectedWidth;
    static int32_t s_segmentsPerPoint;

    struct TSegment
    {
        bool floating = false;
        float length = 0.0f; // arc length of the spline segment, world units
    };

    MapPathDef();
    ~MapPathDef() override;

    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void ResetClassSettings() override;
    void DeclareProperties() override;
    void DeclareClassSettings() override;
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    // "points" action 1 reverses the order and rebuilds; action 0 ("Create point") belongs to an editor,
    // which makes the point in its registry and calls AddPoint.
    void OnPropertyEdited(ScriptValue* record, int action) override;
    void ClearGeometry() override;
    void Describe(char* text, int capacity) override;
    const char* GetKeyword() const override { return "mapPath"; }
    void RenderEditor(int pass) override;
    // Builds when the spline's control points no longer match the points.
    void Update() override;
    // A plain path is a route for others to follow: it makes no object of its own.
    GameObject* NewGameObject() override { return nullptr; }

    // The point at an arc distance and the way the path runs there (unit length; (0, 0, -1) beyond either
    // end of an open path and on an unbuilt one).
    virtual void GetPointAndDirection(float distance, Vector3& point, Vector3& direction) const;
    // The polyline point at an arc distance (wrapped on a loop, clamped on an open path); zero unbuilt.
    virtual Vector3 GetPointAtDistance(float distance) const;
    // Rebuilds spline, segments and samples from the points; false (length 0, the rest untouched) with
    // fewer than two points.
    virtual bool BuildFromPoints();
    // The same from the control points a caller put into the spline itself; every segment floats.
    virtual bool RebuildFromSpline();

    // The segment at a spline distance keeps the spline's height.
    bool IsSegmentFloating(float distance) const;
    // The "pos" of point index; the first point for an index outside the list, zero without points.
    Vector3 GetPointPosition(int index);
    float GetPathLength() const { return m_pathLength; }
    bool IsBuilt() const { return m_sampleCount > 0; }
    int GetSampleCount() const { return m_sampleCount; }
    const Vector3& GetSamplePosition(int i) const { return m_samplePositions[i]; }
    float GetSampleDistance(int i) const { return m_sampleDistances[i]; }
    const NCSpline3& GetSpline() const { return m_spline; }
    NCSpline3& GetSpline() { return m_spline; }
    const Array<TSegment>& GetSegments() const { return m_segments; }

    // The point definitions in path order (the linked ones taken first).
    int GetPointCount();
    BaseDef* GetPointDef(int index);
    // Appends a point (not owned); the path rebuilds on its next Update.
    void AddPoint(BaseDef* point);
    void ClearPoints();
    // Reverses the point order ("Reverse order").
    void ReversePoints();

    bool loop = false;          // "loop"
    ScriptLinkList pointLinks;  // "points" as read from a text, until taken
    void TakeLinks() override { TakeLinkedPoints(); }

protected:
    // Moves resolved links of a read text into the point list.
    void TakeLinkedPoints();
    // Samples the built spline (steps shared by both builds); the segment table is filled.
    void SampleSpline();

    Array<BaseDef*> m_points;
    NCSpline3 m_spline;
    Array<TSegment> m_segments;
    Array<Vector3> m_samplePositions;
    Array<float> m_sampleDistances;
    int m_sampleCount = 0;
    float m_pathLength = 0.0f;
    // Lines for editor drawing; nothing here fills it.
    BufferObject* m_editorLines = nullptr;
};

// The pose of a body whose two ends are length apart along the path: position the midpoint of the points at
// distance and at distance - length (forward) or + length (backwards); angles x pitch, y yaw (0 faces -Z),
// z 0, in radians. Builds an unbuilt path first; false (outputs untouched) when the path has no samples.
bool SamplePathPose(MapPathDef* path, float distance, float length, bool forward, Vector3& position,
                    Vector3& angles);
