// Sun shadow cascades: fitting and scheduling (no graphics device involved).
#include "SDK/SceneEffects/ShadowCascades.h"

#include "SDK/Graphics/Model/Animation.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace ShadowCascades
{
Vector3 RemapLightDirection(const Vector3& mainLight)
{
    Vector3 l = mainLight;
    l.y = std::max(l.y, 0.0f) * 0.75f + 0.25f;
    return l.Normalized();
}

Matrix MakeLightView(const Vector3& light)
{
    const Vector3 up = std::fabs(light.y) >= 0.99f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 1.0f, 0.0f};
    // Looking down the light, from the sun's side: surfaces nearer the sun are nearer in the maps, so the
    // depth test keeps the casters, and the depth range widened past the slice's largest z reaches toward
    // the sun, where casters outside the slice stand.
    return Matrix::MakeLookAtFromOrigin(-light, up);
}

int32_t FarCascadeInterval(float heightAboveGround)
{
    float a = heightAboveGround;
    if (!std::isfinite(a) || a < 0.0f)
        a = 0.0f;
    a = std::min(a, 100000.0f);
    const int32_t steps = static_cast<int32_t>(std::trunc(a)) / static_cast<int32_t>(kHeightPerExtraFrame);
    return std::min(steps + kMinFarInterval, kMaxFarInterval);
}

bool FarCascadeSchedule::Advance(const Vector3& mainLight, int32_t interval)
{
    ++counter;
    const bool turned = Vector3::Dot(mainLight, lastLight) < kSunTurnCosine;
    if (counter < interval && !turned)
        return false;
    counter = 0;
    lastLight = mainLight;
    return true;
}

CascadePassPlan PlanCascadePass(bool shadowFlag, bool& clearedMarker)
{
    CascadePassPlan plan;
    if (shadowFlag || !clearedMarker)
    {
        plan.clear = true;
        clearedMarker = true;
    }
    if (shadowFlag)
    {
        // Drawn this frame, so it must be cleared again should the flag go off.
        clearedMarker = false;
        plan.drawCasters = true;
    }
    return plan;
}

Matrix MakeShadowBias(bool tier3)
{
    Matrix b;
    b.m[0] = 0.5f;
    b.m[12] = 0.5f;
    b.m[13] = 0.5f;
    if (tier3)
    {
        b.m[5] = -0.5f;
        b.m[10] = 1.0f;
        b.m[14] = 0.0f;
    }
    else
    {
        b.m[5] = 0.5f;
        b.m[10] = 0.5f;
        b.m[14] = 0.5f;
    }
    return b;
}

void MakeCascadeUploadMatrices(const Matrix& bias, const Matrix& projection, const Matrix& view, Matrix3x4& a,
                               Matrix3x4& b)
{
    const Matrix t = Matrix::Multiply(bias, Matrix::Multiply(projection, view));
    Matrix ma = t;
    Matrix mb = t;
    const float pull = std::fabs(t.m[10]);
    for (int c = 0; c < 4; ++c)
    {
        ma.m[4 * c + 2] = t.m[4 * c + 2] * 0.99995f;
        mb.m[4 * c + 2] = t.m[4 * c + 2] * 0.9999f - pull * t.m[4 * c + 3];
    }
    MatrixToMatrix3x4(ma, a);
    MatrixToMatrix3x4(mb, b);
}
} // namespace ShadowCascades

void ComputeCascadeCorners(ShadowCascade& cascade, const Vector3& position, const Vector3& forward,
                           const Vector3& up, const Vector3& right)
{
    const float tanHalf = std::tan(cascade.fov * 0.5f);
    const float distances[2] = {cascade.nearZ, cascade.farZ};
    for (int plane = 0; plane < 2; ++plane)
    {
        const float d = distances[plane];
        const float h = tanHalf * d;
        const float w = h * cascade.aspect;
        const Vector3 centre = position + forward * d;
        Vector3* c = cascade.corners + 4 * plane;
        c[0] = centre - up * h - right * w;
        c[1] = centre + up * h - right * w;
        c[2] = centre + up * h + right * w;
        c[3] = centre - up * h + right * w;
    }
}

float CascadeSpan(const ShadowCascade& cascade)
{
    float longest = 0.0f;
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            longest = std::max(longest, (cascade.corners[i] - cascade.corners[j]).Length());
    return longest;
}

void FitCascadeProjection(const Matrix& lightView, const ShadowCascade& cascade, float extrusion, Matrix& out)
{
    float zMin = 0.0f;
    float zMax = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        const float z = lightView.TransformPoint(cascade.corners[i]).z;
        zMin = i == 0 ? z : std::min(zMin, z);
        zMax = i == 0 ? z : std::max(zMax, z);
    }
    // Only the depth row differs from the identity; x and y stay light-space units for the crop below.
    const Matrix depth = Matrix::MakeOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -(zMax + extrusion), -zMin);
    const Matrix depthView = Matrix::Multiply(depth, lightView);

    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3 p = depthView.TransformPoint(cascade.corners[i]);
        left = i == 0 ? p.x : std::min(left, p.x);
        right = i == 0 ? p.x : std::max(right, p.x);
        bottom = i == 0 ? p.y : std::min(bottom, p.y);
        top = i == 0 ? p.y : std::max(top, p.y);
    }

    // A window of fixed size (the slice's widest span), moved in whole texels: the crop does not change
    // shape as the camera turns and its edges do not crawl as it moves. The near-to-far diagonal alone is
    // shorter than the far plane's diagonal for wide views and would cut off the slice's far corners.
    const float size = CascadeSpan(cascade) + 2.0f;
    float texel = size / static_cast<float>(ShadowCascades::kMapSize);
    KV_ASSERT_MSG(texel != 0.0f, "Expression: val != 0.f");
    if (texel == 0.0f || !std::isfinite(texel))
        texel = 1.0f;
    const float padX = (size - (right - left)) * 0.5f;
    const float padY = (size - (top - bottom)) * 0.5f;
    left = std::floor((left - padX) / texel) * texel;
    right = std::floor((right + padX) / texel) * texel;
    bottom = std::floor((bottom - padY) / texel) * texel;
    top = std::floor((top + padY) / texel) * texel;
    float width = right - left;
    float height = top - bottom;
    KV_ASSERT_MSG(width != 0.0f && height != 0.0f, "Expression: val != 0.f");
    if (width == 0.0f)
        width = 1.0f;
    if (height == 0.0f)
        height = 1.0f;

    Matrix crop;
    crop.m[0] = 2.0f / width;
    crop.m[5] = 2.0f / height;
    crop.m[12] = -(right + left) / width;
    crop.m[13] = -(top + bottom) / height;
    out = Matrix::Multiply(crop, depth);
}
