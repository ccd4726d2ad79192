#pragma once
// The renderer on top of the device: it owns every program of the 3D pipeline (material sets for
// forward and deferred drawing, shadow casters, sky, lighting composites, post effects, copies and
// blends) and the uniform blocks those programs share with it. Made once at the end of
// Graphics::CreateDefaultPrograms while the shader cache is open; its creation order is part of the
// cache's format (ProgramRecipes.h). The programs belong to the program pool, not to this object.
#include "SDK/Graphics/GpuProgram/Uniform.h"
#include "SDK/math/Vector4.h"

#include <cstdint>

class Graphics;
class GpuProgram;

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
    PS_SLOT_COUNT = 38,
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
    ~GraphicsExtensions() = default;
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

    // Commits the camera matrices, applies the requested states and makes the program current.
    GpuProgram* UseProgram(GpuProgram* program);

    // 2D batches of PosColorTex vertices (a pointer, or an offset into the current vertex buffer), drawn as
    // `count` 16-bit indices of the current index buffer. Textured program A (j = 0) or B (j = 1) gets
    // a, b and (c.x, c.y, 0, 0) as parameters 0..2: the masking programs (mask texture on unit 1).
    void DrawTexturedBatch(const void* vertices, int32_t count, int32_t j, const Vector4& a, const Vector4& b,
                           const Vector4& c);
    // The UV-skew program with the identity object matrix and x as parameter 3.
    void DrawSkewedBatch(const void* vertices, int32_t count, const Vector4& x);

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
    RendererUniforms uniforms;
    float postTuning[4] = {0.062f, 0.05f, 0.062f, 0.17f};
    float postTuningScalar = 0.04f;
    int32_t* materialDetailMode = &g_MaterialDetailMode;
    uint8_t toneMapInLighting = 1;
    // Creations asked for and programs that failed (a failed one stays null; the order goes on).
    int32_t createdCount = 0;
    int32_t failedCount = 0;

private:
    GpuProgram* Composite(int i, int base, int count) const
    {
        return (i >= 0 && i < count) ? composites[base + i] : nullptr;
    }
};
