#include "support/GLTestContext.h"
#include "SDK/Graphics/GLFunctions.h"

#include <SDL.h>

GLTestContext::GLTestContext(int width, int height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    m_window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_window)
        return;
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
