#pragma once
// The renderer on top of the device: it owns every program of the 3D pipeline (material sets for
// forward and deferred drawing, shadow casters, sky, lighting composites, post effects, copies and
// blends) and the uniform blocks those programs share with it. Made once at the end of
// Graphics::CreateDefaultPrograms while the shader cache is open; its creation order is part of the
// cache's format (ProgramRecipes.h). The programs belong to the program pool, not to this object.
#include "SDK/Graphics/GpuProgram/Uniform.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector4.h"

#include <cstdint>

class Graphics;
class GpuProgram;
class RenderBuffer;
struct Mesh;
class BoundingBox;
struct InstanceTransform;

// Slots of a material program set. Pairs (5/7, 6/8, 9/11, 10/12, 13/15, 14/16) hold one program.
enum ProgramSetSlot : int32_t
{
    PS_TERRAIN = 0,
    PS_TERRAIN_LOW = 1,
    PS_WATER = 2,
    PS_MATERIAL = 3,
    PS_BLENDED_MATERIAL = 4,
    PS_INSTANCED = 5,
    PS_INSTANCED_MATERIAL = 6,
    PS_INSTANCED_B = 7,
    PS_INSTANCED_MATERIAL_B = 8,
    PS_INSTANCED_EMISSIVE = 9,
    PS_INSTANCED_EMISSIVE_MATERIAL = 10,
    PS_INSTANCED_EMISSIVE_B = 11,
    PS_INSTANCED_EMISSIVE_MATERIAL_B = 12,
    PS_INSTANCED_METALLIC = 13,
    PS_INSTANCED_METALLIC_MATERIAL = 14,
    PS_INSTANCED_METALLIC_B = 15,
    PS_INSTANCED_METALLIC_MATERIAL_B = 16,
    PS_FLAG = 17,
    PS_TEXTURED_MATERIAL = 18,
    PS_TEXTURED_MATERIAL_NMAP = 19,
    PS_PALETTE = 20,
    PS_PALETTE_NMAP = 21,
    PS_EMISSIVE_MATERIAL = 22,
    PS_METALLIC_MATERIAL = 23,
    PS_SKINNED = 24,
    PS_SKINNED_EMISSIVE = 25,
    PS_CAMO_NMAP = 26,
    PS_GENERIC_BONES_CAMO = 27,
    PS_GRASS = 28,
    PS_FOLIAGE = 29,
    PS_FOLIAGE_FOREST = 30,
    PS_FOLIAGE_UNLIT = 31,
    PS_BILLBOARD_FOREST = 32,
    PS_BILLBOARD = 33,
    PS_BILLBOARD_MATERIAL = 34,
    PS_TRACKS = 35,
    PS_TRACKS_NMAP = 36,
    PS_GENERIC_BONES_TRACKS = 37,
    // The terrain with its light map in the colour map's alpha (one lookup for both); created after all
    // others, so caches written before it was added still read right.
    PS_TERRAIN_PACKED = 38,
    PS_SLOT_COUNT = 39,
};

struct ProgramSet
{
    GpuProgram* slots[PS_SLOT_COUNT] = {};
};
// The second slot of each shared pair and the slot whose program it holds.
constexpr int32_t kProgramSetTwins[6][2] = {{7, 5}, {8, 6}, {11, 9}, {12, 10}, {15, 13}, {16, 14}};

struct RendererUniforms
{
    RendererUniforms(SceneData* scene, FrameData* frame);

    SceneData* scene;
    FrameData* frame;
    UniformData<Matrix3x4> instanceMatrices{64}; // "bones" of the billboard and procedural-instance programs
    UniformData<Vector4> terrainParams{2};
    CSMData csm;           // ordinary programs
    CSMData csmVegetation; // programs whose third define has "#USE_VEGETATION"
};

// The process-wide change detectors of the scene uniforms back to "never seen" (tests).
void ResetSceneUniformDetectors();

// The material detail mode: 0 normally, 2 around tank and object draws (tangent-space variants).
extern int32_t g_MaterialDetailMode;

class GraphicsExtensions
{
public:
    static constexpr int kOpaqueComposites = 48;
    static constexpr int kVegetationComposites = 24;
    static constexpr int kWaterComposites = 24;
    static constexpr int kSkyComposites = 4;
    static constexpr int kDebugComposites = 7;
    static constexpr int kCompositeCount =
        kOpaqueComposites + kVegetationComposites + kWaterComposites + kSkyComposites + kDebugComposites;
    static_assert(kCompositeCount == 107);

    // Creates every program for the device's quality tier, in the cache's order.
    explicit GraphicsExtensions(Graphics* device);
    ~GraphicsExtensions();
    GraphicsExtensions(const GraphicsExtensions&) = delete;
    GraphicsExtensions& operator=(const GraphicsExtensions&) = delete;

    // Index rules of the lighting passes (t tone map in lighting, r rain, s SSR, v shadow variant 0/2/4,
    // L light buffer present).
    static int OpaqueCompositeIndex(int t, int r, int s, int v, int l) { return 24 * t + 12 * r + 6 * s + v + l; }
    static int VegetationCompositeIndex(int t, int r, int v, int l) { return 12 * t + 6 * r + v + l; }
    static int WaterCompositeIndex(int t, int r, int v, int l) { return 12 * t + 6 * r + v + l; }
    static int SkyCompositeIndex(int t, bool sunShadows) { return 2 * t + (sunShadows ? 0 : 1); }
    GpuProgram* OpaqueComposite(int i) const { return Composite(i, 0, kOpaqueComposites); }
    GpuProgram* VegetationComposite(int i) const { return Composite(i, kOpaqueComposites, kVegetationComposites); }
    GpuProgram* WaterComposite(int i) const
    {
        return Composite(i, kOpaqueComposites + kVegetationComposites, kWaterComposites);
    }
    GpuProgram* SkyComposite(int i) const
    {
        return Composite(i, kOpaqueComposites + kVegetationComposites + kWaterComposites, kSkyComposites);
    }
    GpuProgram* DebugComposite(int i) const { return Composite(i, kCompositeCount - kDebugComposites, kDebugComposites); }

    // Commits the camera matrices, applies the requested states and makes the program current. A null
    // program (one that failed to build) is not made current; the passes then draw nothing.
    GpuProgram* UseProgram(GpuProgram* program);

    // One mesh drawn once under one transform: slot 24 + programIndex of the current program set (6 is the
    // forest's foliage program) in its attribute set without instance streams, made current; its uniform 0
    // takes *parameter when one is given; the instance's transform; then `count` 16-bit indices at `indices`
    // (an offset into the current index buffer) as triangles, one instance. The vertex layout is the caller's.
    // Nothing is drawn for an index outside the set or a slot without a program.
    void DrawInstancedMesh(const InstanceTransform& instance, const void* indices, int32_t count,
                           const Vector4* parameter, int programIndex);

    // 2D batches of PosColorTex vertices (a pointer, or an offset into the current vertex buffer), drawn as
    // `count` 16-bit indices of the current index buffer. Textured program A (j = 0) or B (j = 1) gets
    // a, b and (c.x, c.y, 0, 0) as parameters 0..2: the masking programs (mask texture on unit 1).
    void DrawTexturedBatch(const void* vertices, int32_t count, int32_t j, const Vector4& a, const Vector4& b,
                           const Vector4& c);
    // One of the terrain's programs (PS_TERRAIN, PS_TERRAIN_LOW or PS_TERRAIN_PACKED of the current set), the
    // terrain vertex layout at `vertices` and an indexed triangle strip of `count` indices at `indices`
    // (offsets into the current buffers). Any other slot draws nothing.
    void DrawTerrainStrip(const void* vertices, const void* indices, int32_t count, ProgramSetSlot program);
    // The terrain's first program over a model mesh's layout (position, normal, uv; 32 bytes).
    void DrawTerrainMesh(int32_t primitive, const void* vertices, const void* indices, int32_t count);
    // The UV-skew program with the identity object matrix and x as parameter 3.
    void DrawSkewedBatch(const void* vertices, int32_t count, const Vector4& x);
    // --- frame and scene uniforms (GraphicsExtensionsFrame.cpp) ------------------------------------------
    // Recomputes the scene block from the atmosphere for a camera at `cameraPosition`; true when the sun
    // changed (the sky's pre-render then repaints).
    bool UpdateSceneUniforms(const Vector3& cameraPosition);
    // Camera vector C and player vector P of the frame block; null arguments mean "none".
    void SetFrameUniforms(const Vector3* cameraPosition, const Matrix* playerTransform, const BoundingBox* playerBounds,
                          float sceneTime);
    void SetTerrainParams(float p0, float p1, float p2, float p3, float p4, bool flag, float scale);
    void SetSkyDomeParams(const Vector4& a, const Vector4& b);
    // The full-screen triangle's three corner rays in world space, scaled so the largest component is
    // +-1; w holds the view's z axis (elements 2, 6, 10 of the view matrix).
    void ComputeCornerRays(Vector4 rays[3], bool negate) const;
    // Fog transmittance (0..1) over `distance` at height `height` from the scene block's fog terms.
    float FogTransmittance(float distance, float height) const;
    void GetSunRadiance(Vector3& out) const;
    void GetViewAxis(Vector3& out) const;

    // --- lighting composites and draw helpers (GraphicsExtensionsPasses.cpp) ------------------------------
    void LightingPassOpaque();
    void LightingPassVegetation();
    void DrawWaterComposite(const Mesh& mesh, const Vector4& positionScale, const float p[12]);
    void DrawSkyComposite();
    // 0, 1: the sky pre-render programs; 2: the sky's full-screen pass.
    void DrawSky(int index);
    void DrawTrackMesh(const Mesh& mesh, float u, float v, const Matrix& world);
    // With `ranges`, only those (first index, count) pairs of the mesh's strip (see ChooseWaterDiscRanges).
    void DrawForwardWater(const Mesh& mesh, const Vector4& positionScale, const float p[12],
                          const uint32_t* ranges = nullptr, int pairs = 0);
    void DrawMeshVector(const Mesh& mesh, const Vector4& x);
    // Spots are (x, y, r^2, fade); at most four with r^2 > 1e-5 are drawn. Returns how many were.
    int DrawLightSpots(const Vector4* spots, int count);
    void DrawWideUniform(const Vector4 vectors[11]);
    // j: 0 single texture, 1 dual texture, 2 lens dirt; six Quads indices per quad.
    void DrawTextureQuads(const void* vertices, int quads, int j, const Vector4& x);
    // Batches of the mesh indexer (packed layout 32 at vertexOffset in the current vertex buffer, `count`
    // indices at indexOffset in the current index buffer, one palette of bones): the generic-bone colour
    // program of the current set with the parameters as parameter 0; the tracks program with (x, y, 0, 0);
    // the skinned shadow caster (nothing without it); the bones program with the view-projection (times
    // the transform unless it is Matrix::Identity itself) as parameters 0..3 and the colour as parameter 4.
    void DrawBoneBatch(uint32_t vertexOffset, uint32_t indexOffset, int32_t count, const Matrix3x4* bones,
                       int32_t boneCount, const Vector4& parameters);
    void DrawTrackBoneBatch(uint32_t vertexOffset, uint32_t indexOffset, int32_t count, const Matrix3x4* bones,
                            int32_t boneCount, const Vector4& parameters);
    void DrawBoneBatchShadow(uint32_t vertexOffset, uint32_t indexOffset, int32_t count, const Matrix3x4* bones,
                             int32_t boneCount);
    void DrawBoneBatchFlat(uint32_t vertexOffset, uint32_t indexOffset, int32_t count, const Matrix3x4* bones,
                           int32_t boneCount, const Matrix& transform, const Vector4& colour);
    // The light volumes of the light manager, instanced from its instance buffer.
    void DrawLightVolumes(Graphics* device, const void* indices, int indexCount, int instanceCount);
    // Index rules of the passes for the current state: t, r, s, v and L of the composites.
    struct CompositeInputs
    {
        int t, r, s, v, l;
        float rainIntensity;
    };
    CompositeInputs GetCompositeInputs() const;

    // --- post effects (PostEffects.cpp) -----------------------------------------------------------------
    void DepthViewPass();
    void PostBlurPass(const Vector4& a, const Vector4& b);
    void KawasePass(float x, float y);
    void PostPass();
    void DrawCopy(bool flip);
    void DrawCopyMesh(int meshIndex, bool flip);
    void DrawColorQuad(const Vector4& color);
    // The current target's picture mixed towards sepia by amount (0..1): copied aside, then drawn back over
    // the whole target. Nothing at 0 or below, or without the program.
    void DrawSepia(float amount);
    void DrawQuadWithoutColor();
    // Parameter 0 of the final post pass from the depth-of-field range and strength.
    static Vector4 DepthOfFieldParam(float nearDistance, float farDistance, float strength);
    // The depth-derived pass's distance scale, 4500 / b, from the water's scale value (none: 0.01).
    static float WaterDistanceScale(const float* waterScale);

    Graphics* device;
    GpuProgram* skyDome = nullptr;
    GpuProgram* skyDomeStars = nullptr;
    GpuProgram* skyPrograms[3] = {}; // pre-render, pre-render into the second Rayleigh buffer, sky
    GpuProgram* skyPlain = nullptr;
    ProgramSet forwardSet;
    ProgramSet secondSet;
    ProgramSet* currentSet = nullptr;
    GpuProgram* shadowCasters[9] = {};
    GpuProgram* bonesProgram = nullptr;
    GpuProgram* glow[3] = {}; // mask, plain, colour
    GpuProgram* meshVector = nullptr;
    GpuProgram* depthView[4] = {};
    GpuProgram* postBlur = nullptr;
    GpuProgram* blur[5] = {}; // GAUSS 9, BOX 9, GAUSS 5, BOX 5, KAWASE
    GpuProgram* copy = nullptr;
    GpuProgram* copyFlipped = nullptr;
    GpuProgram* solidColor = nullptr;
    GpuProgram* sepia = nullptr;
    RenderBuffer* sepiaCopy = nullptr; // owned: the picture the sepia draw reads, made at the target's size
    GpuProgram* blend[5] = {}; // MIX, MUL, ADD, SCREEN, OVERLAY
    GpuProgram* lightSpot[4] = {}; // 1..4 parameters
    GpuProgram* lightVolume = nullptr;
    GpuProgram* composites[kCompositeCount] = {};
    GpuProgram* finalPost[4] = {}; // plain, DOF, FXAA, FXAA with DOF
    GpuProgram* linearDepth = nullptr;
    GpuProgram* elevenParam = nullptr;
    GpuProgram* quadProgram = nullptr;
    GpuProgram* singleTexture = nullptr;
    GpuProgram* dualTexture = nullptr;
    GpuProgram* lensDirt = nullptr;
    GpuProgram* quadPlain = nullptr;
    GpuProgram* quadAlphaPosW = nullptr;
    GpuProgram* textured[2] = {};
    GpuProgram* uvSkew = nullptr;
    GpuProgram* particleProgram = nullptr; // the particle batch (layout 14)
    GpuProgram* hazeProgram = nullptr;     // the particles' heat haze (layout 26), parameters 4 and 5
    GpuProgram* weatherProgram = nullptr;  // weather instances (layout 10 + att_inst0), six parameters
    RendererUniforms uniforms;
    float postTuning[4] = {0.062f, 0.05f, 0.062f, 0.17f};
    float postTuningScalar = 0.04f;
    int32_t* materialDetailMode = &g_MaterialDetailMode;
    uint8_t toneMapInLighting = 1;
    // The depth-derived pass's saved camera rotation (transposed), set on its first call.
    Matrix savedCameraRotation;
    bool haveSavedCameraRotation = false;
    // Creations asked for and programs that failed (a failed one stays null; the order goes on).
    int32_t createdCount = 0;
    int32_t failedCount = 0;

private:
    // The full-screen lighting pass shared by the opaque and vegetation composites.
    void LightingPass(GpuProgram* program, float lightingValue);
    GpuProgram* Composite(int i, int base, int count) const
    {
        return (i >= 0 && i < count) ? composites[base + i] : nullptr;
    }
};
