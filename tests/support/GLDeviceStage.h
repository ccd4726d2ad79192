#pragma once
// The graphics device over a hidden window for tests that draw: the window's GL context, the main render
// buffer covering it and the device, made in that order and let go in the reverse one.
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "support/GLTestContext.h"

#include <memory>

struct GLDeviceStage
{
    std::unique_ptr<GLTestContext> context;
    RenderBuffer* mainBuffer = nullptr;
    std::unique_ptr<GraphicsOGL> device;

    // False when no display or GL 3.3 context is had (the caller skips).
    bool Start(int width = 64, int height = 64)
    {
        context = std::make_unique<GLTestContext>(width, height);
        if (!context->Valid())
            return false;
        mainBuffer = new RenderBuffer(width, height, RENDER_MASK_COLOR | RENDER_MASK_DEPTH | RENDER_MASK_STENCIL, 0);
        SetMainRenderBuffer(mainBuffer);
        device = std::make_unique<GraphicsOGL>();
        return true;
    }
    void Stop()
    {
        device.reset();
        if (mainBuffer)
        {
            SetMainRenderBuffer(nullptr);
            delete mainBuffer;
            mainBuffer = nullptr;
        }
        context.reset();
    }
    ~GLDeviceStage() { Stop(); }
};
