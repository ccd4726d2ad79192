/*
 * Opens an SDL window with an OpenGL context and brings the renderer up on it, so that benchmarks
 * can draw without the game. Bench() holds one static BenchDevice and calls Start() once; a failed
 * start is not tried again and leaves device and lib null, which is how a caller learns of it.
 * Window, context, main buffer, device and lib are built in that order, and the destructor
 * releases them backwards.
 */
#pragma once
// A hidden 256 x 256 window with a GL 3.3 context, the device started over the build's data (shader caches)
// and one CLib2D, made on first use and shared by a benchmark binary. Bench().lib is null without a context.
#include "SDK/Graphics/GLFunctions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <string>

struct BenchDevice
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    RenderBuffer* main = nullptr;
    GraphicsOGL* device = nullptr;
    CLib2D* lib = nullptr;
    std::string root;

    bool Start()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("bench", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context)
            return false;
        glewExperimental = GL_TRUE;
        glewInit();
        // glewInit can leave an error flag raised on a good context; reading it here keeps it from
        // being blamed on a later call.
        glGetError();
        if (!LoadGLFunctions())
            return false;
        const char* build = getenv("KORVANE_BUILD_DIR");
        root = build ? std::string(build) + "/" : std::string("../");
        SetDataRoot(root.c_str());
        FileSystem::Reset();
        main = new RenderBuffer(256, 256, RENDER_MASK_COLOR | RENDER_MASK_DEPTH, 0);
        SetMainRenderBuffer(main);
        device = new GraphicsOGL();
        device->Init();
        device->BeginRenderPass(main);
        lib = new CLib2D();
        return true;
    }
    ~BenchDevice()
    {
        // GL objects can be freed only while their context lives, so the context goes after them.
        // After a partial start the null pointers make these deletes do nothing.
        delete lib;
        delete device;
        SetMainRenderBuffer(nullptr);
        delete main;
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
    }
};

inline BenchDevice& Bench()
{
    static BenchDevice bench;
    static bool started = bench.Start();
    (void)started;
    return bench;
}
