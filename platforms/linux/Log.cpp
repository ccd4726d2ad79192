// The log: what the Windows build sent to the debugger output goes to stderr and to korvane.log.
#include "SDK/utils/Debug.h"
#include "platforms/linux/LinuxPlatform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::mutex g_logMutex;
FILE* g_logFile = nullptr;

// Start-up notes logged before the log file can exist (static registration, before main): written when
// the log opens. Made on first use, as those callers run before this file's own globals may be built.
std::string& DeferredText()
{
    static std::string text;
    return text;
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

// Formats into a 2048-byte buffer, cut at its last byte, as a log line.
std::string FormatLogLine(const char* format, va_list args)
{
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, args);
    buffer[sizeof(buffer) - 1] = 0;
    return AsLogLine(buffer);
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

namespace
{
// The previous session's log is kept as korvane.log.1 (one generation: the log of a crashed session is
// still there after the next start). The new log is private to the player (0600) and never written
// through a link: a link of that name would have the game truncate whatever it points at.
FILE* OpenLogFile(const std::string& path)
{
    struct stat info = {};
    if (lstat(path.c_str(), &info) == 0)
    {
        if (!S_ISREG(info.st_mode))
        {
            WriteLogText(path + " is not a regular file (a link?): the log is not written there\n");
            return nullptr;
        }
        rename(path.c_str(), (path + ".1").c_str());
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    fchmod(fd, S_IRUSR | S_IWUSR); // a file left by an older build keeps its mode otherwise
    FILE* stream = fdopen(fd, "w");
    if (!stream)
        close(fd);
    return stream;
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
    g_logFile = OpenLogFile(path);
    if (g_logFile && !DeferredText().empty())
    {
        WriteLogText(DeferredText());
        DeferredText().clear();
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
    va_list args;
    va_start(args, format);
    std::string line = FormatLogLine(format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logFile)
        WriteLogText(line);
    else
        DeferredText() += line;
}

void DebugLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = FormatLogLine(format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_logMutex);
    WriteLogText(line);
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
