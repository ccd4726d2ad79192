/*
 * Copies the sites into arrays the object owns, runs a short-lived generator over them and copies
 * out its clipped segments. The segments' end points are then sorted and merged into the vertex
 * list, so the segments must be complete before the vertices are collected.
 */
#include "SDK/math/VoronoiDiagram.h"
#include "SDK/math/VoronoiGenerator.h"

#include <algorithm>
#include <vector>

VoronoiDiagram::~VoronoiDiagram() { FreeSites(); }

void VoronoiDiagram::FreeSites()
{
    delete[] xValues;
    delete[] yValues;
    xValues = nullptr;
    yValues = nullptr;
    siteCount = 0;
}

bool VoronoiDiagram::Generate(float minDistance, const Array<Vector2>& sites, const Vector2& corner1,
                              const Vector2& corner2)
{
    FreeSites();
    if (sites.count <= 0)
        return true;
    minX = std::min(corner1.x, corner2.x);
    maxX = std::max(corner1.x, corner2.x);
    minY = std::min(corner1.y, corner2.y);
    maxY = std::max(corner1.y, corner2.y);
    minDist = minDistance;
    siteCount = sites.count;
    xValues = new float[static_cast<size_t>(siteCount)];
    yValues = new float[static_cast<size_t>(siteCount)];
    for (int i = 0; i < siteCount; ++i)
    {
        xValues[i] = sites[i].x;
        yValues[i] = sites[i].y;
    }

    segments.Clear();
    bool ok;
    {
        // The inner scope frees the generator's nodes before the vertices are collected. Segments
        // are taken over even when ok is false.
        VoronoiGenerator generator;
        ok = generator.GenerateVoronoi(xValues, yValues, siteCount, minX, maxX, minY, maxY, minDist);
        generator.ResetIterator();
        VoronoiSegment s;
        while (generator.GetNext(s.x1, s.y1, s.x2, s.y2))
            segments.Add(s);
    }
    CollectVertices();
    return ok;
}

void VoronoiDiagram::CollectVertices()
{
    vertices.Clear();
    std::vector<Vector2> ends;
    ends.reserve(static_cast<size_t>(segments.count) * 2);
    for (const VoronoiSegment& s : segments)
    {
        ends.emplace_back(s.x1, s.y1);
        ends.emplace_back(s.x2, s.y2);
    }
    // By distance from the origin, so that coincident points end up next to each other.
    std::stable_sort(ends.begin(), ends.end(),
                     [](const Vector2& l, const Vector2& r) { return l.LengthSquared() < r.LengthSquared(); });
    size_t start = 0;
    // Each point is compared with its predecessor, not with the start of its run. The extra pass
    // at i == ends.size() closes the last run.
    for (size_t i = 1; i <= ends.size(); ++i)
    {
        if (i < ends.size() && Vector2::Distance(ends[i], ends[i - 1]) < minDist)
            continue;
        // A run yields its lower middle point: indices 4 to 7 give 4 + 3 / 2 = 5.
        vertices.Add(ends[start + (i - 1 - start) / 2]);
        start = i;
    }
}
