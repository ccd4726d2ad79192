#include "platforms/linux/GraphicsPass.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/SceneTargets.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/Debug.h"
#include "platforms/linux/LinuxPlatform.h"

#include <cstdlib>

namespace
{
const float kWindowClearColor[4] = {0.10f, 0.12f, 0.10f, 1.0f};

// KORVANE_QUALITY (-2 .. 2) forces the quality tier for tests and scripted runs, over whatever the saved
// settings say; unset, it changes nothing. Chained after a loader installed before ours.
void (*g_previousQualityLoad)(GraphicsQualityOptions&) = nullptr;

void LoadQualityOverride(GraphicsQualityOptions& options)
{
    if (g_previousQualityLoad)
        g_previousQualityLoad(options);
    const char* text = getenv("KORVANE_QUALITY");
    if (!text || !*text)
        return;
    char* end = nullptr;
    const long tier = strtol(text, &end, 10);
    if (*end != '\0' || tier < -2 || tier > 2)
    {
        static bool reported = false;
        if (!reported)
            DebugLog("\nKORVANE_QUALITY=\"%s\" is not a tier from -2 to 2; ignored", text);
        reported = true;
        return;
    }
    options.quality = static_cast<int32_t>(tier);
}

// The game's rendering start-up: the atmosphere record, then whatever was installed before ours (the 2D
// layer and the sky grow there).
void (*g_previousInitializeGameRendering)() = nullptr;

void InitializeGameRenderingStep()
{
    EnsureAtmosphereState();
    if (g_previousInitializeGameRendering)
        g_previousInitializeGameRendering();
}

// Whatever else a pass tears down (set before ours was registered) runs first, the device last.
void (*g_previousDestroyPassObjects)() = nullptr;

void DestroyPassObjectsStep()
{
    if (g_previousDestroyPassObjects)
        g_previousDestroyPassObjects();
    DestroyGraphicsPassObjects();
}
}

void CreateGraphicsDevice()
{
    if (Graphics::GetInstance())
        return;
    // The device's start-up step (quality tier, programs from the shader cache, renderer, quad index
    // buffer, built-in models) runs once the device and its caches exist.
    Graphics* device = new GraphicsOGL();
    device->Init();
}

void BeginMainRenderPass()
{
    Graphics* device = Graphics::GetInstance();
    if (device && GetMainRenderBuffer())
        device->BeginRenderPass(GetMainRenderBuffer());
}

void OnMainWindowResized(int width, int height)
{
    delete GetMainRenderBuffer();
    // The window's own framebuffer: no textures, clears colour, depth and stencil; colour to the window
    // colour, so a frame nothing draws into still shows a defined picture.
    RenderBuffer* main = new RenderBuffer(width, height, RENDER_MASK_COLOR | RENDER_MASK_DEPTH | RENDER_MASK_STENCIL, 0);
    main->SetClearColor(kWindowClearColor, 0);
    main->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    SetMainRenderBuffer(main);
    OnScreenResized(width, height);
    BeginMainRenderPass(); // the first size comes before the device exists: then nothing
}

void DestroyGraphicsPassObjects()
{
    if (GetGameServiceHooks().shutdownGameRendering)
        GetGameServiceHooks().shutdownGameRendering();
    // The menu frames (the match's pause and end frames among them) and the menu manager's widgets hold this
    // pass's sprites and fonts: they go with them, and a later pass makes them again through their getters.
    DestroyAllMenuFrames();
    MenuManager::DestroyInstance();
    ReleaseScreenTargets();
    ShutdownGameRendering2D();
    delete Graphics::GetInstance();
    delete GetMainRenderBuffer();
    SetMainRenderBuffer(nullptr);
}

void RegisterGraphicsPassSteps()
{
    RestartPassHooks& hooks = GetRestartPassHooks();
    hooks.createGraphicsDevice = CreateGraphicsDevice;
    hooks.beginMainRenderPass = BeginMainRenderPass;
    hooks.setScreenSize = SetScreenSize;
    hooks.onScreenResized = OnScreenResized;
    hooks.onWindowResized = OnMainWindowResized;
    InstallSceneTargetHooks();
    GameServiceHooks& services = GetGameServiceHooks();
    if (services.initializeGameRendering != InitializeGameRenderingStep)
    {
        g_previousInitializeGameRendering = services.initializeGameRendering;
        services.initializeGameRendering = InitializeGameRenderingStep;
    }
    // Coming back to the foreground reloads whichever particle texture is missing.
    if (!services.reloadParticleTextures)
        services.reloadParticleTextures = &ParticleRenderer::LoadTextures;
    GraphicsQualityHooks& quality = GetGraphicsQualityHooks();
    if (quality.load != LoadQualityOverride)
    {
        g_previousQualityLoad = quality.load;
        quality.load = LoadQualityOverride;
    }
    if (hooks.destroyPassObjects != DestroyPassObjectsStep)
    {
        g_previousDestroyPassObjects = hooks.destroyPassObjects;
        hooks.destroyPassObjects = DestroyPassObjectsStep;
    }
}
