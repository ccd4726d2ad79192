// The renderer's per-frame uniforms: the scene block derived from the atmosphere (sun, fog, sky
// gradient), the frame block (camera and player), terrain and sky-dome parameters, and the small
// geometric helpers the passes share (corner rays, fog transmittance).
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace
{
// Tolerances of the change detection.
constexpr float kSunTolerance = 0.001f;
// Also used for the ambient group. Both tolerances are strict limits: a difference of exactly the
// tolerance does not count as a change.
constexpr float kCoarseTolerance = 0.01f;
// Inputs compared with the fine tolerance: the nine scattering values, the elevation, the six sky values.
constexpr int kSunDetectorIndices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, ENV_SUN_ELEVATION, 15, 16, 17, 18, 19, 20};
// Compared with the coarse tolerance: the two strengths, and the exposure pair, which the colours also
// read (a change there must repaint too).
constexpr int kSunCoarseIndices[] = {ENV_THIRD_STRENGTH, ENV_VECTOR_STRENGTH, ENV_EXPOSURE_A, ENV_EXPOSURE_B};
// A change here alone refreshes the sky programs' parameters but leaves the sun colours and the
// device's light record as they are.
constexpr int kAmbientIndices[] = {32, 33, 34, 35, ENV_SUN_SCALE};
// The far distance the sky and fog terms are evaluated at (world units).
constexpr float kFrameFarDistance = 4500.0f;
// The player vector's w without a player (1 / 0.001 world units).
constexpr float kFrameNoPlayerScale = 1000.0f;

// The settings as they stood at the last detected change, not at the last frame, so a slow drift
// adds up until it shows. An elevation creeping by 0.0004 a frame stays unnoticed at 0.0004 and
// 0.0008 and triggers at 0.0012. Each array takes its length from its index table, which lets the
// helpers below match the two at compile time.
struct SceneUniformDetectors
{
    float sun[std::size(kSunDetectorIndices)];
    float coarse[std::size(kSunCoarseIndices)];
    float ambient[std::size(kAmbientIndices)];
    SceneUniformDetectors() { Reset(); }
    void Reset()
    {
        // A value far outside real settings, so the first comparison after a reset reports a
        // change.
        std::fill(std::begin(sun), std::end(sun), 1e37f);
        std::fill(std::begin(coarse), std::end(coarse), 1e37f);
        std::fill(std::begin(ambient), std::end(ambient), 1e37f);
    }
};
SceneUniformDetectors g_sceneDetectors;

// A NaN setting compares as unchanged, because the test for a larger difference is false for it.
template <size_t N> bool FrameDiffers(const float (&seen)[N], const int (&indices)[N], const EnvSettings& s, float tolerance)
{
    for (size_t i = 0; i < N; ++i)
        if (std::fabs(s[indices[i]] - seen[i]) > tolerance)
            return true;
    return false;
}

template <size_t N> void FrameStore(float (&seen)[N], const int (&indices)[N], const EnvSettings& s)
{
    for (size_t i = 0; i < N; ++i)
        seen[i] = s[indices[i]];
}

float FrameClamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}

// Sends the next UpdateSceneUniforms through its sun branch, so the colours, the light record and
// the sky parameters are all written again even if no setting moved.
void ResetSceneUniformDetectors() { g_sceneDetectors.Reset(); }

// Returns true when a watched setting changed, and false also when there is no atmosphere or scene
// block. The scene block is rewritten on each successful call because the fog depends on the
// camera height; the light record and the sky programs' parameters are touched only after a
// change.
bool GraphicsExtensions::UpdateSceneUniforms(const Vector3& cameraPosition)
{
    AtmosphereState* atmosphere = AtmosphereState::Get();
    KV_ASSERT_MSG(atmosphere, "Expression: atmosphere");
    if (!atmosphere || !uniforms.scene)
        return false;
    AtmosphereState& a = *atmosphere;
    const EnvSettings& s = a.current;
    a.deferred = g_GraphicsInfo.qualityTier <= -1 ? 1 : 0;

    SceneUniformDetectors& det = g_sceneDetectors;
    const bool sunChanged = FrameDiffers(det.sun, kSunDetectorIndices, s, kSunTolerance) ||
                            FrameDiffers(det.coarse, kSunCoarseIndices, s, kCoarseTolerance);
    // Skipped when the sun already changed, since the combined flag is then true anyway.
    const bool ambientChanged = !sunChanged && FrameDiffers(det.ambient, kAmbientIndices, s, kCoarseTolerance);
    const bool changed = sunChanged || ambientChanged;

    if (sunChanged)
    {
        FrameStore(det.sun, kSunDetectorIndices, s);
        FrameStore(det.coarse, kSunCoarseIndices, s);
        // Maps elevation 0..1 to -90..+90 degrees: 0.5 gives angle 0 and the overhead vector (0,
        // 1, 0), while 0 and 1 put the sun on the horizon at opposite sides. The squared length
        // stays at about 0.55 or more, so the normalisation never meets a zero vector.
        const float angle = s[ENV_SUN_ELEVATION] * MathPi - MathHalfPi;
        Vector3 v(0.333f * std::sin(angle), std::cos(angle), 0.666f * std::sin(angle));
        const Vector3 d = v * FastInvSqrt(v.LengthSquared());
        // Has to come before the record is filled, because rows 1 to 3 take sunColor from the
        // atmosphere.
        a.ComputeColors(d.y);
        LightRecord* record = new LightRecord;
        const Vector3 rows[4] = {d, a.sunColor, a.sunColor, a.sunColor};
        for (int r = 0; r < 4; ++r)
        {
            record->vectors[r][0] = rows[r].x;
            record->vectors[r][1] = rows[r].y;
            record->vectors[r][2] = rows[r].z;
        }
        // The new record is handed over to the device here; this method does not delete it.
        device->ReplaceEnvironment(record);
    }
    // Stored after a sun change as well; otherwise ambient values already used in this call would
    // report a second change on the next one.
    if (changed)
        FrameStore(det.ambient, kAmbientIndices, s);

    // Fog: density, height falloff and the two coefficients of the height-integrated fog.
    const double density = s[ENV_FOG_DENSITY] / 100000.0;
    const float heightScale = s[ENV_FOG_HEIGHT_SCALE];
    KV_ASSERT_MSG(heightScale != 0.0f, "Expression: fog height scale != 0.f");
    // A zero height scale has no falloff to speak of: the fog is then uniform in height.
    const double h = heightScale != 0.0f ? 1.0 / static_cast<double>(heightScale) : 0.0;
    const double y = cameraPosition.y;
    const double e = std::exp2(-h * y);
    // Equals density * (y - height scale), so it adds fog only for a camera above the height
    // scale. With density 0.001, scale 200 and y 300 it is 0.1, and coefA becomes -0.001 * 2^-1.5
    // * 1.1, about -0.00039.
    const double above = h != 0.0 ? std::max(0.0, density * y - density / h) : 0.0;
    const double coefA = -density * e * (above + 1.0);
    // Makes coefA * distance + coefB equal to coefA * (distance - offset): the offset is the
    // distance at which the fog exponent crosses zero.
    const double coefB = -coefA * s[ENV_FOG_HEIGHT_OFFSET];

    // Read back from the device because the direction computed above exists only in calls where
    // the sun changed.
    const LightRecord* env = device->GetEnvironment();
    // Unit length here, once, as every lit program used to make it at every pixel (straight up without a
    // sun), so that they read it as it is.
    const Vector3 raw(env->vectors[0][0], env->vectors[0][1], env->vectors[0][2]);
    const float length = std::sqrt(raw.x * raw.x + raw.y * raw.y + raw.z * raw.z);
    const Vector3 dir = length > 0.0f && std::isfinite(length) ? Vector3(raw.x / length, raw.y / length, raw.z / length)
                                                               : Vector3(0.0f, 1.0f, 0.0f);
    // The w falls linearly from 0.9 at a sun height of 0.1 or more to 0.35 at -0.2 or less; a
    // height of -0.05 gives 0.625.
    uniforms.scene->sunDir.Set(0, Vector4(dir, 0.9f - 0.55f * FrameClamp01((0.1f - dir.y) / 0.3f)));

    const float t = a.blend;
    const float c0 = s[21], c1 = s[22], c2 = s[23], c3 = s[24], c4 = s[25], c5 = s[26];
    const float p1 = c0 + (c1 - c0) * t, p2 = c2 + (c3 - c2) * t, p3 = c4 + (c5 - c4) * t;
    const float k = s[ENV_SKY_OFFSET] * t;

    UniformData<Vector4>& S = uniforms.scene->asParam;
    Vector3 radiance;
    GetSunRadiance(radiance);
    // This w belongs to SetTerrainParams, so it is carried over when slot 0 is rewritten.
    const float w0 = S.Data()[0].w;
    if (a.sunLight)
    {
        S.Set(0, Vector4(a.sunColor, w0));
        S.Set(1, Vector4(radiance, radiance.z - k));
        S.Set(2, Vector4(k, static_cast<float>(h), static_cast<float>(coefA), static_cast<float>(coefB)));
    }
    else
    {
        // Without sunlight the colour is white and slots 1 and 2 are zero; a zero slot 2 makes
        // FogTransmittance return 1, meaning no fog.
        S.Set(0, Vector4(1.0f, 1.0f, 1.0f, w0));
        S.Set(1, Vector4());
        S.Set(2, Vector4());
    }
    // Coefficients of the bilinear form w + y*u + z*v + x*u*v, which gives c0, c2, p1 and p2 at
    // the four corners. With c0 = 1, c2 = 3, p1 = 2 and p2 = 5 the slot is (1, 2, 1, 1), and u = v
    // = 1 sums to 5.
    S.Set(3, Vector4(p2 - p1 - (c2 - c0), c2 - c0, p1 - c0, c0));
    // Must follow the write of slot 2, which FogTransmittance reads back.
    const float horizon = -2.5f * FogTransmittance(kFrameFarDistance, 1.0f);
    S.Set(5, Vector4(p3 - c4, c4, horizon, 0.8f * radiance.z));
    const float fogStart = s[ENV_FOG_RANGE], fogEnd = s[ENV_FOG_RANGE + 1];
    const float span = fogEnd - fogStart;
    // Slope and offset of a ramp from 0 at the start to 1 at the end: 500 to 1500 gives 0.001 and
    // -0.5, so distance 1000 yields 0.5. An empty or reversed range becomes a constant 1 and
    // avoids the division.
    if (span > 0.0f)
        S.Set(4, Vector4(1.0f / span, -fogStart / span, s[ENV_FOG_RANGE + 2], s[ENV_FOG_RANGE + 3]));
    else
        S.Set(4, Vector4(0.0f, 1.0f, s[ENV_FOG_RANGE + 2], s[ENV_FOG_RANGE + 3]));

    if (changed)
    {
        const Vector3 ambient = s.Vec3(ENV_AMBIENT) * s[ENV_AMBIENT + 3];
        for (int i = 0; i < 2; ++i)
        {
            // Only the first two sky programs are fed here; DrawSky fills the third itself. A
            // program with fewer than six slots is skipped whole.
            UniformData<Vector4>* params = skyPrograms[i] ? skyPrograms[i]->GetParams() : nullptr;
            if (!params || params->GetCapacity() < 6)
                continue;
            params->Set(0, Vector4(dir, 0.8f * radiance.z));
            params->Set(1, Vector4(a.scratchA, 0.0f));
            params->Set(2, Vector4(a.scratchB, a.scratchScalar));
            params->Set(3, Vector4(ambient, 1.0f - s[ENV_AMBIENT + 3]));
            params->Set(4, Vector4(radiance, horizon));
            params->Set(5, Vector4(a.sunColor * 0.25f, 0.0f));
        }
    }

    // Post tuning from the exposure pair.
    const double x = s[ENV_EXPOSURE_A], yb = s[ENV_EXPOSURE_B];
    postTuning[0] = static_cast<float>(0.062 * x * x * yb);
    postTuning[1] = static_cast<float>(0.05 * x * yb);
    postTuning[2] = static_cast<float>(0.062 * x * x);
    postTuning[3] = static_cast<float>(0.17 * x);
    KV_ASSERT_MSG(x != 0.0, "Expression: exposure != 0.f");
    // With zero exposure the scalar keeps its previous value. An exposure of 2 gives 0.02.
    if (x != 0.0)
        postTuningScalar = static_cast<float>(0.04 / x);
    return changed;
}

// Missing inputs get neutral values instead of leaving the last frame's data in the block. The
// player vector needs both the transform and the bounds.
void GraphicsExtensions::SetFrameUniforms(const Vector3* cameraPosition, const Matrix* playerTransform,
                                          const BoundingBox* playerBounds, float sceneTime)
{
    if (!uniforms.frame)
        return;
    if (playerTransform && playerBounds)
    {
        const Vector3 e = playerBounds->GetBox().half;
        // The length of the half diagonal, as squared length times inverse length. Half extents
        // (1, 2, 2) give 9 / 3 = 3, hence a scale of 1 / 4.5. The test below also sends a NaN to
        // the fallback.
        const float r = e.LengthSquared() * FastInvSqrt(e.LengthSquared());
        const Matrix& m = *playerTransform;
        // A point-sized player has no extent to scale by: the vector keeps the "far away" value.
        const float inv = r > 0.0f ? 1.0f / (1.5f * r) : kFrameNoPlayerScale;
        uniforms.frame->playerBB.Set(0, Vector4(m[12], m[13], m[14], inv));
    }
    else
        uniforms.frame->playerBB.Set(0, Vector4(0.0f, 0.0f, 0.0f, kFrameNoPlayerScale));
    // The w is a clock that wraps each minute (125 s becomes 5), and the water draws read it from
    // here. Their rates are built on fractions of 60 seconds, so a changed period would have to be
    // changed there too.
    if (cameraPosition)
        uniforms.frame->camPos.Set(0, Vector4(*cameraPosition, std::fmod(sceneTime, 60.0f)));
    else
        uniforms.frame->camPos.Set(0, Vector4());
}

void GraphicsExtensions::SetTerrainParams(float p0, float p1, float p2, float p3, float p4, bool flag, float scale)
{
    uniforms.terrainParams.Set(0, Vector4(p0, p1, p2, p3));
    uniforms.terrainParams.Set(1, Vector4(p4, flag ? 1.0f : 0.0f, 0.0f, 0.0f));
    if (!uniforms.scene)
        return;
    KV_ASSERT_MSG(scale != 0.0f, "Expression: val != 0.f");
    // The terrain slots are already written at this point; only the inverse scale keeps its
    // earlier value.
    if (scale == 0.0f)
        return;
    // Only w may change here, since xyz holds the sun colour written by UpdateSceneUniforms.
    Vector4 s0 = uniforms.scene->asParam.Data()[0];
    s0.w = 1.0f / scale;
    uniforms.scene->asParam.Set(0, s0);
}

void GraphicsExtensions::SetSkyDomeParams(const Vector4& a, const Vector4& b)
{
    for (GpuProgram* program : {skyDomeStars, skyDome})
    {
        UniformData<Vector4>* params = program ? program->GetParams() : nullptr;
        if (!params || params->GetCapacity() < 2)
            continue;
        params->Set(0, a);
        params->Set(1, b);
    }
}

// Unprojects the corners of one screen-covering triangle and turns them into world space, for
// interpolation across the screen. Each ray's w carries one component of the view axis that
// GetViewAxis returns.
void GraphicsExtensions::ComputeCornerRays(Vector4 rays[3], bool negate) const
{
    // The triangle reaches to 3 so that the whole -1..1 square lies inside it: (1, -1) and (-1, 1)
    // are edge midpoints and (1, 1) lies on the long edge.
    const float corners[3][2] = {{-1.0f, -1.0f}, {3.0f, -1.0f}, {-1.0f, 3.0f}};
    Matrix inverse;
    if (!Matrix::GetInverse(device->GetProjectionMatrix(), inverse))
        inverse = Matrix::Identity;
    const Matrix& view = device->GetViewMatrix();
    float largest = -1e37f;
    Vector3 r[3];
    for (int i = 0; i < 3; ++i)
    {
        Vector4 p = inverse.TransformVector4(Vector4(corners[i][0], corners[i][1], 0.0f, 1.0f));
        // A degenerate projection: reported, and the ray is left undivided.
        KV_ASSERT_MSG(p.w != 0.0f, "Expression: val != 0.f");
        if (p.w != 0.0f)
            p = Vector4(p.x / p.w, p.y / p.w, p.z / p.w, 1.0f);
        const Vector3 q = p.XYZ();
        // Multiplies by the transpose of the view's rotation, which is its inverse only while the
        // view matrix carries no scale.
        r[i] = Vector3(Vector3::Dot(q, Vector3(view[0], view[1], view[2])),
                       Vector3::Dot(q, Vector3(view[4], view[5], view[6])),
                       Vector3::Dot(q, Vector3(view[8], view[9], view[10])));
        if (negate)
            r[i] = -r[i];
        largest = std::max({largest, std::fabs(r[i].x), std::fabs(r[i].y), std::fabs(r[i].z)});
    }
    const float axis[3] = {view[2], view[6], view[10]};
    for (int i = 0; i < 3; ++i)
    {
        // All three rays share one divisor, the largest component of any of them. Normalising each
        // by itself would bend the directions interpolated between them.
        if (largest != 0.0f)
            r[i] = r[i] * (1.0f / largest);
        rays[i] = Vector4(r[i], axis[i]);
    }
}

// Evaluates the fog from slot 2 of the scene block, so the result belongs to the last
// UpdateSceneUniforms. Without a scene block nothing is fogged.
float GraphicsExtensions::FogTransmittance(float distance, float height) const
{
    if (!uniforms.scene)
        return 1.0f;
    const Vector4& fog = uniforms.scene->asParam.Data()[2];
    // The 2^-10 bias keeps k away from zero when the fog is uniform in height. Then the ratio is
    // about 0.693, and fog.z = -0.001 with fog.w = 0 at distance 1000 gives 2^-0.693, about 0.62.
    const float k = -fog.y * height * distance + std::exp2(-10.0f);
    // (2^k - 1) / k tends to ln 2 as k goes to 0.
    const float ratio = k != 0.0f ? (std::exp2(k) - 1.0f) / k : 0.6931472f;
    const float transmittance = std::exp2(ratio * (fog.z * distance + fog.w));
    // Distances short of the fog offset give a positive exponent and a value above 1, which the
    // clamp brings back to 1.
    return FrameClamp01(transmittance);
}

void GraphicsExtensions::GetSunRadiance(Vector3& out) const
{
    const AtmosphereState* a = AtmosphereState::Get();
    out = a ? a->sunVector * a->current[ENV_SUN_SCALE] : Vector3::Zero;
}

void GraphicsExtensions::GetViewAxis(Vector3& out) const
{
    const Matrix& view = device->GetViewMatrix();
    // The third row of the view's rotation, the camera's z axis in world space.
    out = Vector3(view[2], view[6], view[10]);
}
