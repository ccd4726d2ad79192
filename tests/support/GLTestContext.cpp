#include "support/GLTestContext.h"
#include "SDK/Graphics/GLFunctions.h"
#include "support/DisplayKeeper.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace
{
// SDL's video with the X display named by DISPLAY. When SDL cannot reach that display it quietly takes
// its off-screen driver instead, whose frames are not those of a window on the display: that counts as
// not reached, and is tried again once the display answers.
bool InitVideo()
{
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool wantX11 = display && *display && !(driver && *driver);
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        const char* chosen = SDL_GetCurrentVideoDriver();
        if (!wantX11 || (chosen && std::strcmp(chosen, "x11") == 0))
            return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        HoldDisplayOpen();
        SDL_Delay(20);
    }
    return false;
}
}

GLTestContext::GLTestContext(int width, int height)
{
    if (!InitVideo())
        return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // A shown, exposed window: a hidden window's default framebuffer is not guaranteed to hold what was
    // drawn into it (pixel ownership), which made read-backs of the window's own buffer flaky.
    m_window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!m_window)
        return;
    const Uint32 waitUntil = SDL_GetTicks() + 500;
    bool exposed = false;
    while (!exposed && !SDL_TICKS_PASSED(SDL_GetTicks(), waitUntil))
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                exposed = true;
        if (!exposed)
            SDL_Delay(5);
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context)
        return;
    SDL_GL_MakeCurrent(m_window, m_context);
    glewExperimental = GL_TRUE;
    glewInit();
    glGetError(); // GLEW's probe can leave an error behind
    if (!LoadGLFunctions())
    {
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }
}

GLTestContext::~GLTestContext()
{
    if (m_context)
        SDL_GL_DeleteContext(m_context);
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
