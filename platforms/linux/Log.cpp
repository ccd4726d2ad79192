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

// Lines logged before the log file can exist (static registration, before main): written when the log
// opens, or to stderr as the process ends when it never does. Made on first use, as those callers run
// before this file's own globals may be built.
struct DeferredLines
{
    std::string text;
    ~DeferredLines()
    {
        if (!text.empty())
            fputs(text.c_str(), stderr);
    }
};

DeferredLines& Deferred()
{
    static DeferredLines lines;
    return lines;
}

// The engine writes "\nText" by habit; terminals and log readers want "Text\n". A text that starts with a
// line break has that break moved to its end (unless it already ends with one); other text is left alone.
std::string AsLogLine(const char* text)
{
    if (text[0] != '\n')
        return text;
    std::string line = text + 1;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    return line;
}

void WriteLogText(const std::string& text)
{
    fputs(text.c_str(), stderr);
    if (g_logFile)
    {
        fputs(text.c_str(), g_logFile);
        fflush(g_logFile);
    }
}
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
    if (g_logFile && !Deferred().text.empty())
    {
        WriteLogText(Deferred().text);
        Deferred().text.clear();
    }
}

void OutputDebugText(const char* text)
{
    if (!text)
        return;
    std::string line = AsLogLine(text);
    std::lock_guard<std::mutex> lock(g_logMutex);
    WriteLogText(line);
}

void DebugLogDeferred(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = 0;
    std::string line = AsLogLine(buffer);
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logFile)
        WriteLogText(line);
    else
        Deferred().text += line;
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
