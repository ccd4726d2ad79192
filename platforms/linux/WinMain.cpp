// Process start-up: a window with an OpenGL 3.3 context that clears until it is closed.
#include "platforms/linux/LinuxPlatform.h"
#include "SDK/utils/Debug.h"

#include <GL/glew.h>
#include <SDL.h>
#include <cstdio>
#include <cstring>

int WinMainPlaceholder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "help") == 0)
        {
            printf("korvane [help] [width height]\n");
            return 0;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0)
        return 2;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("Korvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        DebugLog("\nError Creating OpenGL Window: %s", SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return 0;
    }
    glewExperimental = GL_TRUE;
    glewInit();
    bool running = true;
    while (running)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                running = false;
        glClearColor(0.1f, 0.12f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
int RestartRequested = 0;
int NextFullScreen = 1;
RestartPassHooks& GetRestartPassHooks() { static RestartPassHooks h; return h; }
int WinMain(int argc, char** argv) { return WinMainPlaceholder(argc, argv); }
