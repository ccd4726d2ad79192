#include "platforms/linux/GraphicsPass.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/sprite/Lib2D.h"
#include "platforms/linux/LinuxPlatform.h"

namespace
{
const float kWindowClearColor[4] = {0.10f, 0.12f, 0.10f, 1.0f};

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
    if (hooks.destroyPassObjects != DestroyPassObjectsStep)
    {
        g_previousDestroyPassObjects = hooks.destroyPassObjects;
        hooks.destroyPassObjects = DestroyPassObjectsStep;
    }
}
