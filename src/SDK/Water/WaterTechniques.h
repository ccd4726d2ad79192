#pragma once
// The two water surfaces. WaterTechnique (detail 0 and above): two static normal maps on radial discs that
// follow the camera, drawn by the forward water program. WaterTechnique2 (below 0): a 60-frame animated
// normal and height sequence on a square grid placed ahead of the camera, drawn after the deferred lighting.
// Both fade the waves out while the camera moves fast and hand the shading to the renderer's programs.
#include "SDK/Water/Water.h"

struct Mesh;

class WaterTechnique : public Water
{
public:
    WaterTechnique();
    ~WaterTechnique() override;

    void Update(const Vector3& camera, float dt) override;
    void Render() override;
    void BindNormalMap() override;

    Texture2D* oceanNormalMap = nullptr;
    Texture2D* waveNormalMap = nullptr;
    Matrix world;
    int32_t meshIndex = -1; // -1 before the first update
    Vector4 parameters;     // camera x, camera z, amplitude, 0
    int32_t discSegments = 0, discRings = 0;
    WaterMeshData discs[2];        // meshes 1 and 2 as built, for choosing the parts to draw
    std::vector<uint32_t> ranges;  // the last draw's (first index, count) pairs
};

class WaterTechnique2 : public Water
{
public:
    static constexpr int32_t kFrames = 60;

    WaterTechnique2();
    ~WaterTechnique2() override;

    void Update(const Vector3& camera, float dt) override;
    void Render() override;
    void BindNormalMap() override;
    void RenderFarDisc() override;

    // 0..59 normal frames, 60..119 height frames, 120 the micro normal map.
    Texture2D* frames[2 * kFrames + 1] = {};
    Matrix world;
    int32_t meshIndex = -1;
    Vector4 parameters; // grid centre x, grid centre z, amplitude, animation phase
    float phase = 0.0f;
    int32_t frame = 0;
};

// The technique the scene set-up makes for a detail level.
Water* CreateWaterTechnique(int detailLevel);
// The grid centre about 180 units ahead of the camera on the 2-unit grid: 2 (floor(-Z.x 90) + floor(p.x / 2))
// and the same in z, Z the camera's backward axis.
Vector3 WaterGridCentre(const Vector3& camera, const Vector3& backward);
