#pragma once
// The Voronoi diagram of 2D sites inside a rectangle: the diagram's edges clipped to the rectangle and a
// de-duplicated list of their end points. Sites closer to each other than minDist produce no edge between
// them, and end points closer than minDist along the sorted order merge into one vertex.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector2.h"

class VoronoiDiagram
{
public:
    struct VoronoiSegment
    {
        float x1 = 0.0f;
        float y1 = 0.0f;
        float x2 = 0.0f;
        float y2 = 0.0f;
    };
    static_assert(sizeof(VoronoiSegment) == 16);

    VoronoiDiagram() = default;
    ~VoronoiDiagram();
    VoronoiDiagram(const VoronoiDiagram&) = delete;
    VoronoiDiagram& operator=(const VoronoiDiagram&) = delete;

    // The corners give the rectangle in any order. With no sites nothing changes but the stored coordinates,
    // which are dropped. Returns false when the generator ran out of memory (the output is what it made).
    bool Generate(float minDist, const Array<Vector2>& sites, const Vector2& corner1, const Vector2& corner2);

    int siteCount = 0;
    float* xValues = nullptr;
    float* yValues = nullptr;
    float minDist = 0.0f;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    Array<VoronoiSegment> segments;
    Array<Vector2> vertices;

private:
    void FreeSites();
    void CollectVertices();
};
