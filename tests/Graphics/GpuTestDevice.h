#pragma once
// A device over a hidden window for the GPU object tests: the main render buffer covers the window, the
// data root is the build folder (where the shader caches are generated) and the user folder a temp
// folder. Init() runs the device's start-up step at a chosen quality tier (as the player's saved choice).
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/GpuProgram/ShaderCache.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <GL/glew.h>
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class GpuDeviceTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        context = std::make_unique<GLTestContext>(width, height);
        if (!context->Valid())
            GTEST_SKIP() << "no OpenGL 3.3 context";
        const char* build = getenv("KORVANE_BUILD_DIR");
        dataRoot = build ? std::string(build) + "/" : std::string("./");
        SetDataRoot(dataRoot.c_str());
        SetUserFolder(user.Folder().c_str());
        FileSystem::Reset();
        ResetGraphicsQuality();
        GetGpuProgramCounters() = GpuProgramCounters();
        SetShaderBody(nullptr);
        mainBuffer = new RenderBuffer(width, height, RENDER_MASK_COLOR | RENDER_MASK_DEPTH | RENDER_MASK_STENCIL, 0);
        SetMainRenderBuffer(mainBuffer);
        device = std::make_unique<GraphicsOGL>();
    }

    void TearDown() override
    {
        // Textures loaded by name keep GL names of this context: none may reach the next test's context. The
        // sprites and fonts (the loading screen's picture too) let go of theirs first, or the next match's
        // loading screen would release a deleted texture; they load again when next asked for.
        FreeAllSprites();
        // Named textures without a GL name (headless tests' ones, still held by their caches) are no
        // context's and stay.
        for (int i = Texture2D::ManagedCount() - 1; i >= 0; --i)
            if (Texture2D* t = Texture2D::ManagedAt(i); t->GetFileName() && t->GetHandle() != 0)
                delete t;
        device.reset();
        ShaderCache::Close();
        SetShaderBody(nullptr);
        SetMainRenderBuffer(nullptr);
        delete mainBuffer;
        mainBuffer = nullptr;
        context.reset();
        FileSystem::Reset();
        SetDataRoot("../");
        SetUserFolder("");
        ResetGraphicsQuality();
    }

    // The start-up step with the tier as the player's choice.
    void InitAtTier(int32_t tier)
    {
        GetGraphicsQualityOptions().quality = tier;
        device->Init();
    }

    // Identity projection-view, counted as a change so programs upload it.
    void IdentityCamera()
    {
        Matrix* pv = device->frameData.pvMatT.GetForWrite();
        *pv = Matrix();
    }

    // RGBA of one pixel of the current read framebuffer.
    std::array<uint8_t, 4> Pixel(int x, int y)
    {
        std::array<uint8_t, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    // Window and main render buffer size; fixtures that need another size set them before SetUp.
    int width = kSize;
    int height = kSize;
    std::unique_ptr<GLTestContext> context;
    TempDir user;
    std::string dataRoot;
    RenderBuffer* mainBuffer = nullptr;
    std::unique_ptr<GraphicsOGL> device;
};

// A started device (tier 1) drawing into an off-screen target cleared to blue, with an identity camera,
// no depth test, no culling and opaque blending.
class GpuDrawTest : public GpuDeviceTest
{
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(1);
        target.reset(RenderBufferOGL::Create(kSize, kSize, ATTACH_RENDERBUFFER, 0, 0, 0, nullptr, 1, nullptr));
        ASSERT_NE(target, nullptr);
        target->SetClearColor(kClear, 0);
        IdentityCamera();
        device->rasterizerState = RasterNoCull;
        device->depthState = DepthOff;
        device->blendState = BlendOpaque;
    }
    void TearDown() override
    {
        target.reset();
        GpuDeviceTest::TearDown();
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
    // RGBA of the pixel at a clip-space point.
    static std::array<uint8_t, 4> At(const std::vector<uint8_t>& px, float x, float y)
    {
        const int cx = int((x + 1.0f) * 0.5f * kSize), cy = int((y + 1.0f) * 0.5f * kSize);
        const uint8_t* p = &px[size_t(cy * kSize + cx) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Whether the pixel at a clip-space point differs from the clear colour.
    static bool Drawn(const std::vector<uint8_t>& px, float x, float y)
    {
        const std::array<uint8_t, 4> p = At(px, x, y);
        return p[0] != 0 || p[1] != 0 || p[2] != 255;
    }

    static constexpr float kClear[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::unique_ptr<RenderBufferOGL> target;
};

// A 192 x 128 window whose device starts at the tier the test is instantiated with (forward at 0 and above,
// deferred below); the scene uniforms' change detectors start and end unseen.
class TierFrameTest : public GpuDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        width = 192;
        height = 128;
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(GetParam());
        ResetSceneUniformDetectors();
    }
    void TearDown() override
    {
        ResetSceneUniformDetectors();
        GpuDeviceTest::TearDown();
    }
};

// A started device at the top tier (the deferred path with every program) and a fresh atmosphere; the
// scene uniforms' change detectors start unseen.
class DeferredDeviceTest : public GpuDeviceTest
{
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(-2);
        renderer = device->renderer;
        ASSERT_NE(renderer, nullptr);
        ResetSceneUniformDetectors();
        atmosphere = std::make_unique<AtmosphereState>();
    }
    void TearDown() override
    {
        atmosphere.reset();
        ResetSceneUniformDetectors();
        GpuDeviceTest::TearDown();
    }

    GraphicsExtensions* renderer = nullptr;
    std::unique_ptr<AtmosphereState> atmosphere;
};
