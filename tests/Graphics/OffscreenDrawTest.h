#pragma once
// A device at a chosen tier drawing into an off-screen colour target of kSize pixels, cleared to blue, with
// the identity camera and plain states (no culling, no depth, opaque): for tests that draw something and
// read the pixels back.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderBufferOGL.h"

#include <memory>
#include <vector>

class OffscreenDrawTest : public GpuDeviceTest
{
  protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        ResetModels();
        SetModelLoadScale(1.0f);
        InitAtTier(1);
        MakeTarget();
    }
    void TearDown() override
    {
        ResetModels();
        target.reset();
        GpuDeviceTest::TearDown();
    }
    // A fresh device at another tier, with a new target.
    void RestartAtTier(int32_t tier)
    {
        target.reset();
        device.reset();
        device = std::make_unique<GraphicsOGL>();
        InitAtTier(tier);
        MakeTarget();
    }
    void MakeTarget()
    {
        target.reset(RenderBufferOGL::Create(kSize, kSize, ATTACH_RENDERBUFFER, 0, 0, 0, nullptr, 1, nullptr));
        ASSERT_NE(target, nullptr);
        target->SetClearColor(kClear, 0);
        IdentityCamera();
        device->rasterizerState = RasterNoCull;
        device->depthState = DepthOff;
        device->blendState = BlendOpaque;
    }
    void Clear()
    {
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        device->BeginRenderPass(target.get());
        target->SetColorLoadAction(0, 0);
    }
    std::vector<uint8_t> Read()
    {
        glFinish();
        std::vector<uint8_t> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Whether the pixel at a clip-space point differs from the clear colour.
    static bool Drawn(const std::vector<uint8_t>& px, float x, float y)
    {
        const int cx = int((x + 1.0f) * 0.5f * kSize), cy = int((y + 1.0f) * 0.5f * kSize);
        const uint8_t* p = &px[size_t(cy * kSize + cx) * 4];
        return p[0] != 0 || p[1] != 0 || p[2] != 255;
    }

    static constexpr float kClear[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::unique_ptr<RenderBufferOGL> target;
};
