/*
 * Turns the renderer name, the video memory and the player's saved options into one quality tier,
 * and limits texture anisotropy. ComputeQualityTier rates the hardware first, then lets the load
 * hook fill the shared options, whose stored quality wins over the rating. Hooks must therefore be
 * installed before it runs.
 */
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/utils/Debug.h"

#include <cstring>

GraphicsInfo g_GraphicsInfo;
int32_t GraphicsQualityOverride = -1;

namespace
{
GraphicsQualityHooks g_gfxQualityHooks;
GraphicsQualityOptions g_gfxQualityOptions;
}

GraphicsQualityHooks& GetGraphicsQualityHooks() { return g_gfxQualityHooks; }
GraphicsQualityOptions& GetGraphicsQualityOptions() { return g_gfxQualityOptions; }

void ResetGraphicsQuality()
{
    g_gfxQualityHooks = GraphicsQualityHooks();
    g_gfxQualityOptions = GraphicsQualityOptions();
}

// GeForce with 2048 MiB gives -1, with 900 MiB 0. An unrecognised or null name gets 1 above 200
// MiB. The name match is case-sensitive.
int32_t ComputeHardwareQualityTier(const char* rendererName, uint32_t videoMemoryBytes)
{
    const uint32_t mib = videoMemoryBytes >> 20;
    int32_t tier;
    if (mib <= 200)
        tier = 2;
    else if (mib <= 768)
        tier = 1;
    else
    {
        tier = 1;
        static const char* const kVendorWords[] = {"AMD", "nVidia", "ATI", "GeForce", "Radeon"};
        for (const char* word : kVendorWords)
            if (rendererName && strstr(rendererName, word))
            {
                tier = -1;
                break;
            }
    }
    if (mib <= 520 && tier < 1)
        tier = 1;
    if (mib < 1024 && tier < 0)
        tier = 0;
    return tier;
}

float TextureAnisotropyLimit(const char* rendererName, float reportedMax)
{
    // The negated test also turns a NaN into 1.
    if (!(reportedMax > 1.0f))
        return 1.0f;
    static const char* const kCpuRasterizers[] = {"llvmpipe", "softpipe"};
    for (const char* word : kCpuRasterizers)
        if (rendererName && strstr(rendererName, word))
            return 1.0f;
    return reportedMax;
}

void GraphicsInfo::ComputeQualityTier()
{
    qualityTier = ComputeHardwareQualityTier(renderer, videoMemory);
    GraphicsQualityOptions& options = g_gfxQualityOptions;
    if (g_gfxQualityHooks.load)
        g_gfxQualityHooks.load(options);
    // First run: the rating becomes the stored choice and is saved, so later hardware changes no
    // longer alter the tier.
    if (options.quality == -100)
    {
        const bool top = qualityTier <= -2 && VideoMemoryMiB() >= 900;
        options.quality = qualityTier;
        options.softShadows = qualityTier <= -2;
        options.dof = options.fxaa = options.ssr = top;
        if (g_gfxQualityHooks.save)
            g_gfxQualityHooks.save(options);
    }
    else
        qualityTier = options.quality;
    // Applied last and not saved, so the player's stored choice survives.
    if (g_gfxQualityHooks.isTestClient && g_gfxQualityHooks.isTestClient())
        qualityTier = 2;
    DebugLog("\nGraphics quality tier %d (renderer \"%s\", %u MiB)", qualityTier, renderer ? renderer : "",
             VideoMemoryMiB());
}
