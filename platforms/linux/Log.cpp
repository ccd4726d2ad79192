// The log: what the Windows build sent to the debugger output goes to stderr and to korvane.log.
#include "SDK/utils/Debug.h"
#include "platforms/linux/LinuxPlatform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
std::mutex g_logMutex;
FILE* g_logFile = nullptr;
}

void SetLogFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logFile)
    {
        fclose(g_logFile);
        g_logFile = nullptr;
    }
    if (!folder || !*folder)
        return;
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += "korvane.log";
    g_logFile = fopen(path.c_str(), "w");
}

void OutputDebugText(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(g_logMutex);
    fputs(text, stderr);
    if (g_logFile)
    {
        fputs(text, g_logFile);
        fflush(g_logFile);
    }
}

void DebugLog(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = 0;
    OutputDebugText(buffer);
}

bool IsHeadlessRun()
{
    const char* headless = getenv("KORVANE_HEADLESS");
    if (headless && strcmp(headless, "1") == 0)
        return true;
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}
