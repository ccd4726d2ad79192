// The floor the game's start is measured against (start_floor_bench): the least an SDL2 program does to show
// one GL frame. SDL_Init, a window of the given size, a GL context with the buffers the game asks for, one
// clear and one swap, then a log line. It stays up for the given seconds after that frame (pumping events),
// so that its memory can be read too.
//   minimal_gl_start [width height [seconds]]
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int width = argc > 2 ? std::atoi(argv[1]) : 1280;
    const int height = argc > 2 ? std::atoi(argv[2]) : 720;
    const double hold = argc > 3 ? std::atof(argv[3]) : 0.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("minimal_gl_start", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        std::fprintf(stderr, "No window or GL context: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    std::printf("The first frame is shown\n");
    std::fflush(stdout);
    const Uint64 end = SDL_GetTicks64() + Uint64(hold * 1000.0);
    SDL_Event event;
    while (SDL_GetTicks64() < end)
    {
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                goto done;
        SDL_Delay(10);
    }
done:
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
