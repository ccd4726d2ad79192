/* A preloaded probe (LD_PRELOAD) that times a program's buffer swaps through SDL_GL_SwapWindow, the same way
 * for any SDL2 program: the game, the minimal GL program in this folder or another game used as a yardstick.
 * It writes to the standard error, with write(2) so that its lines fall in order among the program's own log
 * lines:
 *   "swap-probe swap N T"      the first SWAP_PROBE_SWAPS swaps (default 4000): T is CLOCK_MONOTONIC in ns
 *                              when the swap returned
 *   "swap-probe fps F N T"     about once a second: N swaps in the last T seconds, F their rate
 * SWAP_PROBE_START_NS (a CLOCK_MONOTONIC time in ns, set by whoever started the program) is only echoed in
 * the first line, so that a reader of the log alone can take differences. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFn)(void*);

static long long NowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void Say(const char* text)
{
    size_t left = strlen(text);
    while (left > 0)
    {
        const ssize_t done = write(2, text, left);
        if (done <= 0)
            return;
        text += done;
        left -= (size_t)done;
    }
}

void SDL_GL_SwapWindow(void* window)
{
    static SwapFn real = NULL;
    static long long swaps = 0;
    static long long limit = -1;
    static long long windowStart = 0;
    static long long windowSwaps = 0;
    char line[160];
    if (!real)
    {
        real = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
        const char* text = getenv("SWAP_PROBE_SWAPS");
        limit = text ? atoll(text) : 4000;
        const char* start = getenv("SWAP_PROBE_START_NS");
        snprintf(line, sizeof line, "\nswap-probe start %s\n", start ? start : "0");
        Say(line);
    }
    if (real)
        real(window);
    const long long now = NowNs();
    ++swaps;
    if (swaps <= limit)
    {
        snprintf(line, sizeof line, "\nswap-probe swap %lld %lld\n", swaps, now);
        Say(line);
    }
    if (windowStart == 0)
        windowStart = now;
    ++windowSwaps;
    if (now - windowStart >= 1000000000LL)
    {
        const double seconds = (double)(now - windowStart) * 1e-9;
        snprintf(line, sizeof line, "\nswap-probe fps %.2f %lld %.3f %lld\n", (double)windowSwaps / seconds,
                 windowSwaps, seconds, now);
        Say(line);
        windowStart = now;
        windowSwaps = 0;
    }
}
