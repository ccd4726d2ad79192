#pragma once
// Sun shadow cascades: the geometry and scheduling half. Two overlapping slices of the camera frustum
// (1.5 to 40 and 1.5 to 200 units) are fitted, seen from the sun, into square depth maps. The near slice is
// refitted and redrawn every frame; the far one only when the camera's height above ground or a turning sun
// asks for it. Everything here is free of the graphics device so the rules can be checked on their own.
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

struct ShadowCascade
{
    float nearZ = 0.0f;
    float farZ = 0.0f;
    float fov = 0.0f; // vertical, radians
    float aspect = 1.0f;
    // 0..3 on the near plane, 4..7 the same four on the far plane: (-U,-R), (+U,-R), (+U,+R), (-U,+R).
    // Corners 0 and 6 end the slice's long diagonal.
    Vector3 corners[8] = {};
};

namespace ShadowCascades
{
constexpr int32_t kCascadeCount = 2;
constexpr int32_t kMapSize = 2048;
constexpr float kNearCascadeFar = 40.0f;
constexpr float kFarCascadeFar = 200.0f;
constexpr float kCascadeNear = 1.5f;
constexpr float kExtrusion = 150.0f;       // units behind the slice (towards the sun) still casting
constexpr float kFovMargin = 0.0349f;      // 2 degrees wider than the camera
constexpr float kSunTurnCosine = 0.99f;    // a turn beyond this forces the far cascade
constexpr float kHeightPerExtraFrame = 25.0f;
constexpr int32_t kMinFarInterval = 2;
constexpr int32_t kMaxFarInterval = 6;

// The sun never lights from below and never flatter than a quarter up: y -> max(y, 0) * 0.75 + 0.25, then
// normalised.
Vector3 RemapLightDirection(const Vector3& mainLight);

// View of an eye at the origin looking along the light, away from the sun (its z axis is `light`, which
// points toward the sun); the up axis is x instead of y when the light is within about 8 degrees of vertical.
Matrix MakeLightView(const Vector3& light);

// Frames between far-cascade redraws for a camera this far above the ground: 2 near the ground, one more
// per 25 units, at most 6. Negative or non-finite heights count as 0.
int32_t FarCascadeInterval(float heightAboveGround);

// When the far cascade is redrawn: the frame counter reaching the interval, or the sun turning away from
// the direction of the last redraw.
struct FarCascadeSchedule
{
    int32_t counter = 0;
    Vector3 lastLight = {0.0f, 0.0f, 0.0f};

    // Counts one frame; true (and restarts the count, keeps the light) when the far cascade is due.
    bool Advance(const Vector3& mainLight, int32_t interval);
};

// The per-cascade clear/draw rule of the depth passes. With the environment's shadow flag set each frame
// clears and draws; with it clear the map is cleared once and then left alone.
struct CascadePassPlan
{
    bool clear = false;
    bool drawCasters = false;
};
CascadePassPlan PlanCascadePass(bool shadowFlag, bool& clearedMarker);

// Death-visual pieces (gibs) are drawn into the near cascade only.
constexpr bool CascadeDrawsGibs(int32_t cascade) { return cascade == 0; }

// Clip space to texture space (x, y, z scale 0.5 and offset 0.5); on GPU tier 3 y is flipped and depth is
// kept.
Matrix MakeShadowBias(bool tier3);

// The two uploaded forms of a cascade's texture-space matrix T = bias * projection * view:
// a = depth squeezed by 0.99995, b = depth squeezed by 0.9999 and pulled towards the light by |T[10]|.
void MakeCascadeUploadMatrices(const Matrix& bias, const Matrix& projection, const Matrix& view, Matrix3x4& a,
                               Matrix3x4& b);
} // namespace ShadowCascades

// Fills the 8 corners of the cascade's slice from the camera position and its forward, up and right axes.
void ComputeCascadeCorners(ShadowCascade& cascade, const Vector3& position, const Vector3& forward,
                           const Vector3& up, const Vector3& right);

// The largest distance between two of the slice's corners: the long diagonal (corner 0 to 6) for narrow
// views, the far plane's diagonal for wide ones.
float CascadeSpan(const ShadowCascade& cascade);

// The light projection of one slice: depth range of the slice widened by `extrusion` towards the sun, x/y
// window of the slice's span + 2 units, moved in whole texels of the map so edges do not crawl.
void FitCascadeProjection(const Matrix& lightView, const ShadowCascade& cascade, float extrusion, Matrix& out);

// --- the depth maps on the device (ShadowMaps.cpp) -------------------------------------------------------
class Frustum;
class RenderBuffer;

// The cascades' process-wide state: fitted slices, their light matrices, the depth maps and the schedule.
struct ShadowMapState
{
    int32_t count = 0;   // 2 once created
    int32_t mapSize = 0; // texels per side
    ShadowCascade cascades[4];
    Matrix projections[4];
    Matrix views[4];
    RenderBuffer* maps[3] = {}; // owned, depth only
    bool cleared[3] = {};
    ShadowCascades::FarCascadeSchedule schedule;
    int32_t casterPasses[3] = {}; // caster passes drawn per cascade since creation (for the frame checks)
};
ShadowMapState& GetShadowMapState();

// Game start with the renderer's shadows on: two square depth maps and fresh cascades.
void CreateShadowMaps();
// Drops the maps (before the device goes).
void ReleaseShadowMaps();
// The depth texture of cascade i on texture unit 9 + i, for every existing map.
void BindShadowMaps();
// Once per frame before the opaque passes: fits the cascades to the camera, uploads the light matrices and
// redraws the near map (and the far one when due). Leaves the camera's matrices current.
void RenderShadowMaps();
// Drops the cascades' environment views (with ReleaseShadowMaps, before the device goes).
void ReleaseShadowPropViews();
// One cascade's depth pass: holed props, the scene's forest, the game mode's objects, the gibs (near cascade
// only).
void RenderShadowCasters(int32_t cascade, const Frustum& frustum);
// The forest view of cascade 0..2, once a pass with a forest has made it (tests).
class ProcForestRenderer;
const ProcForestRenderer* GetShadowForestView(int32_t cascade);
