#pragma once
// RingMarker: a dashed circle lying on the ground around a point, drawn as short boxes of the model
// "data/models/others/box.glm" placed along the circle. Owners (game bases, trigger zones, the mortar's aim)
// embed one as a plain value, set its fields directly and call Draw in their render pass 0. The ring does
// not turn by itself: the owner advances `rotation`. Main thread only.
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class Model;

class RingMarker
{
public:
    // Defaults: radius 10, thickness 1, height 1, 16 dashes (4 at the lowest detail level), fill 0.1,
    // rotation 0, colour (210, 105, 30, 64), no ground following, no fixed height, centre at the origin.
    RingMarker();

    // segments := count, or count / 4 at the lowest detail level.
    void SetSegments(int count);
    // Draws the ring with the current fields; nothing while the box model cannot be loaded (the load is
    // tried again on the next draw) or without a graphics device.
    void Draw();

    // The dash a0..a1 (radians): its box matrix, placed at the terrain height (or the centre's height
    // when fixedHeight), its middle never below height 1. Exposed for tests of the placement.
    void ComputeSegmentMatrix(float a0, float a1, float out[16]) const;

    // True at the graphics quality tier that counts as the lowest detail (2 and above).
    static bool IsLowestDetail();

    float radius = 10.0f;    // world units
    float thickness = 1.0f;  // box scale across the circle
    float height = 1.0f;     // box scale perpendicular to the circle and the dash
    int32_t segments = 16;   // number of dashes
    float fill = 0.1f;       // fraction of each dash's angular step that the dash covers
    float rotation = 0.0f;   // radians, added to every dash
    Color colour{210, 105, 30, 64};
    bool followGround = false; // heights from the ground query rather than the terrain alone
    bool fixedHeight = false;  // every dash at the centre's height
    Vector3 centre;
    Model* model = nullptr;    // the box model, loaded on the first draw (shared through the model cache)

private:
    float GroundHeightAt(float x, float z) const;
};
