#pragma once
// What the driver reports and the quality settings derived from it at start-up: one global record,
// reset by the device's constructor, filled by the OpenGL device and by Graphics::Init, then read by the
// renderer, the scene, the models and the textures. The quality tier is "lower is better": -2 or less is
// the top tier, 2 the lowest.
#include <cstdint>

// The player's saved choices that the quality rules read and, the first time, write. The game layer
// points GraphicsQualityHooks at its settings; without it the choices live in memory only.
struct GraphicsQualityOptions
{
    int32_t quality = -100; // -100: never set
    bool softShadows = false;
    bool dof = false;
    bool fxaa = false;
    bool ssr = false;
};

struct GraphicsQualityHooks
{
    // Reads the player's settings into the options (Settings::Load); null keeps the in-memory copy.
    void (*load)(GraphicsQualityOptions& options) = nullptr;
    // Saves them after the first tier computation; failures are not reported.
    void (*save)(const GraphicsQualityOptions& options) = nullptr;
    // The start-up's test-client mode: the lowest tier whatever was saved.
    bool (*isTestClient)() = nullptr;
};
GraphicsQualityHooks& GetGraphicsQualityHooks();
// The in-memory copy the hooks fill and the rules read.
GraphicsQualityOptions& GetGraphicsQualityOptions();
// Defaults for both (tests).
void ResetGraphicsQuality();

// Texture format ids the render targets use.
constexpr int32_t kFormatR11G11B10F = 26;
constexpr int32_t kFormatSRGBA8_2 = 30;

struct GraphicsInfo
{
    const char* vendor = "Unknown";
    const char* renderer = "Unknown";
    const char* version = "Unknown";
    const char* extensions = "Unknown";
    float maxAnisotropy = 1.0f;
    // The most anisotropy a texture is given (see TextureAnisotropyLimit); 1 until a device reports.
    float anisotropyLimit = 1.0f;
    int32_t maxTextureSize = 0;
    int32_t vertexTextureUnits = 0;
    int32_t textureUnits = 0;

    // Quality flags.
    bool highQualityA = false;
    bool csmEnabled = false;
    bool highQualityB = false;
    bool fxaaEnabled = false;
    bool dofEnabled = false;
    bool softShadowsEnabled = false;
    bool ssrEnabled = false;
    int32_t csmEnabledInt = 0;

    // Capability flags.
    bool occlusionQueries = false;
    bool pvrtcRgb2 = false, pvrtcRgb4 = false, pvrtcRgba2 = false, pvrtcRgba4 = false;
    bool dxt1Rgb = false, dxt1Rgba = false, dxt3 = false, dxt5 = false;
    bool atcRgb = false, atcExplicitAlpha = false, atcInterpolatedAlpha = false;
    bool etc2 = false, astc = false;

    int32_t renderTargetFormat = kFormatR11G11B10F;
    uint32_t videoMemory = 0x80000000u; // never measured: every rule sees 2048 MiB
    int32_t qualityTier = 0;
    int32_t apiLevel = 0;
    int32_t maxBones = 128;

    uint32_t VideoMemoryMiB() const { return videoMemory >> 20; }
    bool TierBelow0() const { return qualityTier < 0; }
    bool TierBelowMinus1() const { return qualityTier < -1; }
    bool TopQuality() const { return qualityTier <= -2 && (videoMemory & 0xFFF00000u) >= (900u << 20); }

    // Runs the tier rules on the renderer string, the video memory and the player's saved choices.
    void ComputeQualityTier();
};

extern GraphicsInfo g_GraphicsInfo;
// A quality forced for the menus' previews (0 or more); -1 when none is forced. While one is, the previews go
// without their lighting textures.
extern int32_t GraphicsQualityOverride;

// The tier a fresh installation gets from the renderer string and the video memory (steps before the
// player's choice is consulted).
int32_t ComputeHardwareQualityTier(const char* rendererName, uint32_t videoMemoryBytes);

// The most anisotropy textures are given on a renderer reporting `reportedMax`: that maximum, but 1 on the
// CPU rasterizers (llvmpipe, softpipe). Their anisotropic filter walks every texel under a fragment's
// footprint, and a footprint near the horizon or along a silhouette seen edge-on spans millions of texels,
// so one such fragment can hold a frame for minutes.
float TextureAnisotropyLimit(const char* rendererName, float reportedMax);
