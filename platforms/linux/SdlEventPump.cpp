// SDL's event queue turned into window messages for the main loop; other events go to the input hook.
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

namespace
{
SdlEventHook g_sdlEventHook = nullptr;

// Builds a size message with the drawable size in pixels, which can differ from the window size on
// high-density displays. If the window of that id is gone, the size stays 0 x 0.
WindowMessage SdlSizeMessage(uint32_t kind, Uint32 windowId)
{
    WindowMessage m{WINDOW_MSG_SIZE, kind, 0, 0};
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        SDL_GL_GetDrawableSize(window, &m.width, &m.height);
    return m;
}

void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    switch (e.event)
    {
    // SDL sends this for every size change, whether by the user or by a call, so
    // SDL_WINDOWEVENT_RESIZED needs no case of its own.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        PostWindowMessage(SdlSizeMessage(WINDOW_SIZE_RESTORED, e.windowID));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        PostWindowMessage({WINDOW_MSG_SIZE, WINDOW_SIZE_MINIMIZED, 0, 0});
        break;
    case SDL_WINDOWEVENT_RESTORED:
        PostWindowMessage(SdlSizeMessage(WINDOW_SIZE_RESTORED, e.windowID));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        PostWindowMessage(SdlSizeMessage(WINDOW_SIZE_MAXIMIZED, e.windowID));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PostWindowMessage({WINDOW_MSG_ACTIVATE, 1, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        PostWindowMessage({WINDOW_MSG_ACTIVATE, 0, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostWindowMessage({WINDOW_MSG_CLOSE, 0, 0, 0});
        break;
    // Other window events end here; they do not reach the hook.
    default:
        break;
    }
}
}

void SetSdlEventHook(SdlEventHook hook) { g_sdlEventHook = hook; }

void PumpSdlEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        // SDL also raises this after the last window closes, so one closing can post two close
        // messages.
        case SDL_QUIT:
            PostWindowMessage({WINDOW_MSG_CLOSE, 0, 0, 0});
            break;
        case SDL_KEYDOWN:
            // Alt+Enter switches between full screen and a window (the window is made again).
            if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) && !event.key.repeat)
            {
                // Repeats of a held Enter fail the test above, so they do not toggle again but go
                // to the hook. The first press skips it, though its key-up arrives there by the
                // default case.
                PostWindowMessage({WINDOW_MSG_TOGGLE_FULLSCREEN, 0, 0, 0});
                break;
            }
            if (g_sdlEventHook)
                g_sdlEventHook(event);
            break;
        default:
            if (g_sdlEventHook)
                g_sdlEventHook(event);
            break;
        }
    }
}
