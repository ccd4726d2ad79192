// One-line services of the platform layer.
#include "SDK/utils/PlatformServices.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/MemoryRelease.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <unistd.h>

namespace
{
bool g_cursorShown = true;
}

void ShowLastErrorBox()
{
    // errno is copied before any other call, because formatting, logging and SDL may overwrite it.
    int code = errno;
    char text[512];
    snprintf(text, sizeof(text), "failed with error %d: %s", code, strerror(code));
    DebugLog("\n%s", text);
    if (!IsHeadlessRun())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
}

void ShowAlertBox(const char* caption, const char* text)
{
    DebugLog("\n%s: %s", caption ? caption : "", text ? text : "");
    if (!IsHeadlessRun())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption ? caption : "", text ? text : "", nullptr);
}

void SetCursorVisible(bool visible)
{
    // A repeated request ends here, so SDL is called only when the wanted state changes.
    if (visible == g_cursorShown)
        return;
    // The cursor belongs to SDL's video subsystem; while that is not running, just the flag is
    // updated.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    g_cursorShown = visible;
}

bool IsCursorShown() { return g_cursorShown; }
void SetNetworkReachable() { NetworkReachable = 1; }
void SleepOneSecond() { sleep(1); }
int64_t SecondsNow() { return static_cast<int64_t>(time(nullptr)); }

// The 0 is the padding kept at the top of the heap, so malloc gives back as much as it can.
void ReturnFreeMemoryToSystem() { malloc_trim(0); }
