#include "SDK/GFX/RingMarker.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Matrix.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr const char* kRingBoxModel = "data/models/others/box.glm";
constexpr float kRingMinDashHeight = 1.0f;   // world units: a dash's middle never sits lower
constexpr float kRingGroundRayDown = 100.0f; // world units of the ground ray below its start
constexpr float kRingGroundRayUp = 10.0f;    // world units above the dash where the ray starts
constexpr float kRingRoofTolerance = 1.0f;   // world units between terrain and ground that still count as one

float RingTerrainHeight(float x, float z)
{
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    if (!terrain)
        return 0.0f;
    const float h = terrain->GetHeight(x, z);
    return h > 0.0f ? h : 0.0f;
}

Vector3 RingNormalized(const Vector3& v)
{
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    if (q <= 0.0f)
        return Vector3();
    const float inv = FastInvSqrt(q);
    return Vector3(v.x * inv, v.y * inv, v.z * inv);
}
} // namespace

RingMarker::RingMarker()
{
    if (IsLowestDetail())
        segments = 4;
}

bool RingMarker::IsLowestDetail() { return g_GraphicsInfo.qualityTier >= 2; }

void RingMarker::SetSegments(int count) { segments = IsLowestDetail() ? count / 4 : count; }

float RingMarker::GroundHeightAt(float x, float z) const { return RingTerrainHeight(x, z); }

void RingMarker::ComputeSegmentMatrix(float a0, float a1, float out[16]) const
{
    Vector3 p0(centre.x + std::cos(a0) * radius, 0.0f, centre.z + std::sin(a0) * radius);
    Vector3 p1(centre.x + std::cos(a1) * radius, 0.0f, centre.z + std::sin(a1) * radius);
    if (fixedHeight)
    {
        p0.y = centre.y;
        p1.y = centre.y;
    }
    else if (followGround)
    {
        const float terrain = GroundHeightAt(p0.x, p0.z);
        float ground = terrain;
        if (GameMode* mode = GetCurrentGameMode())
            ground = mode->GetGroundHeight(Vector3(p0.x, terrain, p0.z), nullptr, kRingGroundRayDown, kRingGroundRayUp);
        // On a roof (centre well above the terrain) the ray's ground holds; elsewhere the terrain does unless
        // the two agree.
        const bool useGround = centre.y > terrain + kRingRoofTolerance || std::fabs(ground - terrain) < kRingRoofTolerance;
        p0.y = useGround ? ground : terrain;
        p1.y = p0.y;
    }
    else
    {
        p0.y = GroundHeightAt(p0.x, p0.z);
        p1.y = GroundHeightAt(p1.x, p1.z);
    }
    Vector3 mid((p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f);
    if (mid.y < kRingMinDashHeight)
        mid.y = kRingMinDashHeight;
    const Vector3 d = RingNormalized(Vector3(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z));
    const Vector3 r = RingNormalized(Vector3(mid.x - centre.x, 0.0f, mid.z - centre.z));
    const Vector3 n(r.y * d.z - r.z * d.y, r.z * d.x - r.x * d.z, r.x * d.y - r.y * d.x);
    const int count = segments > 0 ? segments : 1;
    const float halfLength = MathPi * radius / static_cast<float>(count) * fill;
    const float values[16] = {r.x * thickness, r.y * thickness, r.z * thickness, 0.0f,
                              n.x * height,    n.y * height,    n.z * height,    0.0f,
                              d.x * halfLength, d.y * halfLength, d.z * halfLength, 0.0f,
                              mid.x,           mid.y,           mid.z,           1.0f};
    std::memcpy(out, values, sizeof(values));
}

void RingMarker::Draw()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || segments <= 0)
        return;
    if (!model)
    {
        model = LoadModel(kRingBoxModel);
        if (!model)
            return;
        model->CreateBuffers();
    }
    if (model->meshCount == 0 || !model->meshes)
        return;
    const float step = MathTwoPi / static_cast<float>(segments);
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->color[0] = colour.r * ColorByteToUnit;
    device->color[1] = colour.g * ColorByteToUnit;
    device->color[2] = colour.b * ColorByteToUnit;
    device->color[3] = colour.a * ColorByteToUnit;
    device->blendState = BlendState::Premultiplied;
    device->rasterizerState = RasterizerState::CullBack;
    device->depthState = DepthState::TestLess;
    for (int i = 0; i < segments; ++i)
    {
        const float c = static_cast<float>(i) * step + rotation;
        const float h = fill * step * 0.5f;
        Matrix world;
        ComputeSegmentMatrix(c - h, c + h, world.m);
        // With n = r x d the dash's axes are mirrored (n points down for a dash running counter-clockwise),
        // which turns the box's winding: culling its back faces then kept only the inside of the far walls,
        // thin slivers instead of dashes. A mirrored dash culls the other side.
        const float* m = world.m;
        const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                          m[2] * (m[4] * m[9] - m[5] * m[8]);
        device->rasterizerState = det < 0.0f ? RasterizerState::CullFront : RasterizerState::CullBack;
        model->meshes[0].DrawFlat(world);
    }
    device->RestoreStates(saved);
}
