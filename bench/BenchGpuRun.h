#pragma once
// One benchmark run's GPU set-up over a hidden window of its own: the data root is the build folder
// (KORVANE_BUILD_DIR, where the shader caches are generated), the user folder a temp folder, a main render
// buffer the window's size and a device started at the given tier. Everything is put back when it ends.
#include "SDK/Graphics/GpuProgram/ShaderCache.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <memory>
#include <string>

class BenchGpuRun
{
public:
    BenchGpuRun(int width, int height, int tier) : m_context(width, height)
    {
        if (!m_context.Valid())
            return;
        const char* build = getenv("KORVANE_BUILD_DIR");
        m_root = build ? std::string(build) + "/" : std::string("./");
        SetDataRoot(m_root.c_str());
        SetUserFolder(m_user.Folder().c_str());
        FileSystem::Reset();
        ResetGraphicsQuality();
        m_main = new RenderBuffer(width, height, RENDER_MASK_COLOR | RENDER_MASK_DEPTH | RENDER_MASK_STENCIL, 0);
        SetMainRenderBuffer(m_main);
        device = std::make_unique<GraphicsOGL>();
        GetGraphicsQualityOptions().quality = tier;
        device->Init();
    }
    ~BenchGpuRun()
    {
        device.reset();
        ShaderCache::Close();
        SetMainRenderBuffer(nullptr);
        delete m_main;
        ResetGraphicsQuality();
    }
    BenchGpuRun(const BenchGpuRun&) = delete;
    BenchGpuRun& operator=(const BenchGpuRun&) = delete;

    // False without an OpenGL 3.3 context (nothing else was set up).
    bool Valid() const { return device != nullptr; }
    RenderBuffer* Main() const { return m_main; }

    std::unique_ptr<GraphicsOGL> device;

private:
    GLTestContext m_context;
    TempDir m_user;
    std::string m_root;
    RenderBuffer* m_main = nullptr;
};
