// The game window over SDL2 with an OpenGL 3.3 context through GLEW.
#include "platforms/linux/GLWindow.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/GLFunctions.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/utils/Debug.h"
#include "platforms/linux/FramePacer.h"
#include "platforms/linux/LinuxPlatform.h"

#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

namespace
{
bool g_glewInitialised = false;
std::deque<WindowMessage> g_windowMessages;
WindowParams* g_mainWindow = nullptr;
FramePacer g_framePacer;

// KORVANE_PASS_TIMES=1 makes a measuring run: each step the scene reports (update and render), the HUD and
// the buffer swap wait for the GPU (glFinish), and the time up to the next step is added to the step's name,
// with the samples that passed the depth test meanwhile (a query of its own), which say how many screens of
// pixels the step shaded. Every five seconds the log gets each step's milliseconds per frame, its share of
// the frame and its screens. The waits keep llvmpipe's threads from overlapping one pass with the next, so
// the frame is slower than a free-running one: the shares and screens are the figures, not the rate.
struct PassClock
{
    bool on = false;
    const char* current = nullptr;
    std::chrono::steady_clock::time_point since;
    std::chrono::steady_clock::time_point windowStart;
    std::map<std::string, double> ms;
    std::map<std::string, double> samples;
    GLuint query = 0;
    int frames = 0;
};
PassClock g_passClock;

void MarkPass(const char* step)
{
    PassClock& c = g_passClock;
    if (c.query && c.current)
    {
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint passed = 0;
        glGetQueryObjectuiv(c.query, GL_QUERY_RESULT, &passed);
        c.samples[c.current] += passed;
    }
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    if (c.current)
        c.ms[c.current] += std::chrono::duration<double, std::milli>(now - c.since).count();
    c.current = step;
    c.since = now;
    if (c.query)
        glBeginQuery(GL_SAMPLES_PASSED, c.query);
}

void ReportPassTimes(int width, int height)
{
    PassClock& c = g_passClock;
    ++c.frames;
    const auto now = std::chrono::steady_clock::now();
    const double span = std::chrono::duration<double>(now - c.windowStart).count();
    if (span < 5.0)
        return;
    double total = 0.0;
    for (const auto& [name, ms] : c.ms)
        total += ms;
    const double screen = std::max(1.0, double(width) * double(height));
    DebugLog("\npass-times %d frames in %.1f s (%.2f fps while measured), %.2f ms a frame, %d x %d:", c.frames,
             span, c.frames / span, total / c.frames, width, height);
    for (const auto& [name, ms] : c.ms)
        DebugLog("\npass-times %-44s %8.3f ms %5.1f %% %6.3f screens", name.c_str(), ms / c.frames,
                 total > 0.0 ? 100.0 * ms / total : 0.0, c.samples[name] / c.frames / screen);
    c.ms.clear();
    c.samples.clear();
    c.frames = 0;
    c.windowStart = now;
}

void StartPassClockOnce()
{
    static bool asked = false;
    if (asked)
        return;
    asked = true;
    const char* value = getenv("KORVANE_PASS_TIMES");
    if (!value || strcmp(value, "1") != 0)
        return;
    g_passClock.on = true;
    g_passClock.windowStart = std::chrono::steady_clock::now();
    glGenQueries(1, &g_passClock.query);
    Scene::s_stepHook = &MarkPass;
}

void ShowWarningBox(const char* caption, const char* text, SDL_Window* owner)
{
    DebugLog("\n%s: %s", caption, text);
    if (!IsHeadlessRun())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, owner);
}

// The context version the game is written for.
constexpr int kGLMajor = 3;
constexpr int kGLMinor = 3;

bool ContextIsAtLeast(int major, int minor)
{
    GLint haveMajor = 0;
    GLint haveMinor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &haveMajor);
    glGetIntegerv(GL_MINOR_VERSION, &haveMinor);
    glGetError(); // a context older than 3.0 does not know these two queries
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

void ShowInformationBox(const char* caption, const char* text, SDL_Window* owner)
{
    DebugLog("\n%s: %s", caption, text);
    if (!IsHeadlessRun())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, owner);
}
}

bool RegisterMainWindowClass(WindowClassInfo* info) { return info != nullptr; }

bool InitGlewOnce()
{
    if (g_glewInitialised)
        return true;
    glewExperimental = GL_TRUE;
    GLenum result = glewInit();
    // GLEW over GLX reports a missing GLX display on EGL-only set-ups even though the core entry
    // points load; the creation goes on either way.
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY)
    {
        DebugLog("\nError: %s\n", reinterpret_cast<const char*>(glewGetErrorString(result)));
        if (!IsHeadlessRun())
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Fatal Error", "Couldn't initialize GLEW!", nullptr);
        return false;
    }
    g_glewInitialised = true;
    return true;
}

bool CreateGLWindow(WindowParams* params)
{
    if (!params)
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    // A compatibility context: vertex and index data may sit in client memory (the device's "Default"
    // buffers), which a core or forward-compatible context refuses.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (params->borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    else if (!params->fullScreen)
        flags |= SDL_WINDOW_RESIZABLE;
    params->window = SDL_CreateWindow(params->title ? params->title : "", SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, params->width, params->height, flags);
    if (!params->window)
    {
        DebugLog("\nSDL_CreateWindow failed: %s", SDL_GetError());
        return false;
    }
    if (params->fullScreen)
    {
        SDL_DisplayMode mode = {};
        mode.w = params->width;
        mode.h = params->height;
        mode.format = SDL_PIXELFORMAT_RGB888;
        if (SDL_SetWindowDisplayMode(params->window, &mode) != 0 ||
            SDL_SetWindowFullscreen(params->window, SDL_WINDOW_FULLSCREEN) != 0)
        {
            ShowWarningBox("Error", "Mode Switch Failed.\nRunning In Windowed Mode.", nullptr);
            params->fullScreen = 0;
        }
    }

    params->renderingContext = SDL_GL_CreateContext(params->window);
    bool contextUsable = params->renderingContext &&
                         SDL_GL_MakeCurrent(params->window, params->renderingContext) == 0;
    if (!contextUsable)
        DebugLog("\nSDL_GL_CreateContext failed: %s", SDL_GetError());
    if (contextUsable)
    {
        InitGlewOnce();
        DebugLog("\nStatus: Using GLEW %s\n", reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));
        // A driver may hand out an older context than asked for: the game never runs without 3.3.
        contextUsable = ContextIsAtLeast(kGLMajor, kGLMinor) && LoadGLFunctions();
    }
    if (!contextUsable)
    {
        char caption[64];
        char text[128];
        snprintf(caption, sizeof(caption), "OpenGL %d.%d Not Supported", kGLMajor, kGLMinor);
        snprintf(text, sizeof(text), "OpenGL %d.%d is not supported! Please download latest GPU drivers!", kGLMajor,
                 kGLMinor);
        ShowInformationBox(caption, text, params->window);
        if (params->renderingContext)
        {
            SDL_GL_MakeCurrent(params->window, nullptr);
            SDL_GL_DeleteContext(params->renderingContext);
        }
        SDL_DestroyWindow(params->window);
        params->renderingContext = nullptr;
        params->window = nullptr;
        return false;
    }

    g_mainWindow = params;
    SDL_ShowWindow(params->window);
    params->active = 1;
    if (params->statusByte)
        *params->statusByte = 0;
    params->creationTick = SDL_GetTicks();
    // Vertical sync on; where the display refuses it (Xvfb, software and remote displays) the pacer
    // holds each pass to the refresh period instead.
    const bool vsyncOn = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode displayMode = {};
    const int refreshHz = SDL_GetWindowDisplayMode(params->window, &displayMode) == 0 ? displayMode.refresh_rate : 0;
    g_framePacer.Configure(refreshHz, vsyncOn);
    if (!vsyncOn)
        DebugLog("\nVertical sync refused (%s): frames paced to %d Hz", SDL_GetError(), refreshHz > 0 ? refreshHz : 60);
    // The first size message: the main render target gets the drawable's size.
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(params->window, &w, &h);
    OnWindowResized(w, h);
    return true;
}

bool DestroyGLWindow(WindowParams* params)
{
    if (!params)
        return true;
    if (params->window)
    {
        if (params->renderingContext)
        {
            SDL_GL_MakeCurrent(params->window, nullptr);
            SDL_GL_DeleteContext(params->renderingContext);
        }
        SDL_DestroyWindow(params->window);
    }
    params->window = nullptr;
    params->renderingContext = nullptr;
    params->active = 0;
    if (g_mainWindow == params)
        g_mainWindow = nullptr;
    return true;
}

void OnWindowResized(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    glViewport(0, 0, width, height);
    RestartPassHooks& hooks = GetRestartPassHooks();
    if (hooks.onWindowResized)
        hooks.onWindowResized(width, height);
}

void MainWindowProc(WindowParams* params, const WindowMessage& message)
{
    if (!params)
        return;
    switch (message.id)
    {
    case WINDOW_MSG_DESTROY:
        PostWindowMessage({WINDOW_MSG_QUIT, 0, 0, 0});
        break;
    case WINDOW_MSG_SIZE:
        if (message.wParam == WINDOW_SIZE_MINIMIZED)
        {
            params->active = 0;
        }
        else
        {
            // A restore after a minimise arrives on an inactive window: nothing was laid out anew, so
            // nothing is rebuilt. Before the first screen exists there is nothing to rebuild either. Nor
            // when the size is the one the screens are laid out at: the window system reports the new
            // window's own size once it is shown, and rebuilding then reloaded every eager sprite sheet
            // and font before the first frame.
            const bool wasActive = params->active != 0;
            const bool sizeChanged = message.width != ScreenWidth || message.height != ScreenHeight;
            OnWindowResized(message.width, message.height);
            params->active = 1;
            if (wasActive && sizeChanged && message.width > 0 && message.height > 0 && GetCurrentScreen() &&
                (message.wParam == WINDOW_SIZE_RESTORED || message.wParam == WINDOW_SIZE_MAXIMIZED))
                RebuildAfterResize();
        }
        break;
    case WINDOW_MSG_ACTIVATE:
        // Only a full-screen game pauses and minimises itself when it loses the focus.
        if (params->fullScreen && message.wParam <= 1)
        {
            if (message.wParam == 0)
            {
                if (AppActive)
                    OnAppDeactivated();
                if (params->window)
                    SDL_MinimizeWindow(params->window);
            }
            else if (!AppActive)
            {
                OnAppActivated();
            }
        }
        break;
    case WINDOW_MSG_CLOSE:
        RequestQuit(params);
        break;
    case WINDOW_MSG_TOGGLE_FULLSCREEN:
        NextFullScreen = NextFullScreen != 1 ? 1 : 0;
        PostWindowMessage({WINDOW_MSG_QUIT, 0, 0, 0});
        break;
    default:
        break;
    }
}

void RequestQuit(WindowParams*)
{
    PostWindowMessage({WINDOW_MSG_QUIT, 0, 0, 0});
    RestartRequested = 0;
    QuitGameOverlay::GetInstance()->SetQuitRequested();
}

void RequestDisplayModeToggle(WindowParams*) { PostWindowMessage({WINDOW_MSG_TOGGLE_FULLSCREEN, 0, 0, 0}); }

void SwapGLWindow(WindowParams* params)
{
    if (!params || !params->window)
        return;
    StartPassClockOnce();
    if (g_passClock.on)
    {
        MarkPass("SDL_GL_SwapWindow");
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(params->window, &width, &height);
        ReportPassTimes(width, height);
    }
    SDL_GL_SwapWindow(params->window);
    if (g_passClock.on)
        MarkPass("(after the swap: pacing, input, simulation)");
    g_framePacer.AfterSwap();
}

void PostWindowMessage(const WindowMessage& message) { g_windowMessages.push_back(message); }

bool PeekWindowMessage(WindowMessage* out)
{
    if (g_windowMessages.empty())
        return false;
    if (out)
        *out = g_windowMessages.front();
    g_windowMessages.pop_front();
    return true;
}

void WaitWindowMessage(int timeoutMs)
{
    if (!g_windowMessages.empty())
        return;
    if (timeoutMs < 0)
    {
        // Waits in slices, so a stop signal ends the wait of a minimised window.
        while (!StopSignalReceived() && !SDL_WaitEventTimeout(nullptr, 250))
        {
        }
    }
    else
        SDL_WaitEventTimeout(nullptr, timeoutMs);
    PumpSdlEvents();
}

void ClearWindowMessages() { g_windowMessages.clear(); }
WindowParams* GetMainWindowParams() { return g_mainWindow; }
