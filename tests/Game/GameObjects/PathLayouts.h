#pragma once
// Paths laid from their splines for the path brains' tests: through given points, or a level square with
// straight sides and short sharp corners.
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/math/Vector3.h"

#include <initializer_list>

// A floating path through the points, looped or open.
inline void LayPath(MapPathDef& path, std::initializer_list<Vector3> points, bool loop)
{
    path.loop = loop;
    path.GetSpline().SetFlag(loop);
    for (const Vector3& p : points)
        path.GetSpline().AddPoint(p, false);
    path.RebuildFromSpline();
}

// A looped square of side 300 round the vertical axis at `height`, a point every 25 along its sides: straight
// sides and short sharp corners.
inline void LaySharpSquare(MapPathDef& path, float height)
{
    path.loop = true;
    path.GetSpline().SetFlag(true);
    const Vector3 corners[4] = {{-150.0f, height, -150.0f}, {150.0f, height, -150.0f}, {150.0f, height, 150.0f},
                                {-150.0f, height, 150.0f}};
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 12; ++k)
            path.GetSpline().AddPoint(corners[side] + (corners[(side + 1) % 4] - corners[side]) * (k / 12.0f), false);
    path.RebuildFromSpline();
}
