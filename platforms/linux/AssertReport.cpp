// The assertion dialog over SDL's message box (Break / Continue / Ignore).
#include "SDK/utils/Debug.h"

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// Asked before the headless check, so a set override answers even in a headless run.
AssertAnswerFn g_answerOverride = nullptr;
// Sites answered with Ignore, so that ResetAssertSites can report them again (tests).
std::mutex g_ignoredSitesMutex;
// Holds pointers to the callers' own flags, so a flag must stay alive until ResetAssertSites has
// cleared it.
std::vector<bool*> g_ignoredSites;

int ShowAssertMessageBox(const char* text, const char* caption)
{
    if (g_answerOverride)
        return g_answerOverride(text, caption);
    if (IsHeadlessRun())
        return ASSERT_ANSWER_CONTINUE;
    const SDL_MessageBoxButtonData buttons[] = {
        {0, ASSERT_ANSWER_BREAK, "Break"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ASSERT_ANSWER_CONTINUE, "Continue"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ASSERT_ANSWER_IGNORE, "Ignore"},
    };
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.title = caption;
    data.message = text;
    data.numbuttons = 3;
    data.buttons = buttons;
    // If the box closes without a button, the answer matches neither case in ReportAssert and
    // counts as Continue.
    int answer = ASSERT_ANSWER_NONE;
    if (SDL_ShowMessageBox(&data, &answer) != 0)
        return ASSERT_ANSWER_CONTINUE;
    return answer;
}

bool DebuggerAttached()
{
    // Linux gives the process id of the tracer in the TracerPid line; it is 0 when no debugger is
    // attached.
    FILE* status = fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool attached = false;
    while (fgets(line, sizeof(line), status))
    {
        if (strncmp(line, "TracerPid:", 10) == 0)
        {
            attached = atoi(line + 10) != 0;
            break;
        }
    }
    fclose(status);
    return attached;
}
}

void SetAssertAnswerOverride(AssertAnswerFn fn) { g_answerOverride = fn; }

void ResetAssertSites()
{
    std::lock_guard<std::mutex> lock(g_ignoredSitesMutex);
    for (bool* site : g_ignoredSites)
        *site = false;
    g_ignoredSites.clear();
}

// Returns true only for Break. Ignore sets the caller's flag and remembers it; without a flag it
// acts like Continue.
bool ReportAssert(const char* caption, const char* text, const char* file, int line, bool* onceFlag)
{
    char buffer[4096];
    // snprintf cuts the result at 4095 characters, so a very long text loses the file and line at
    // its end.
    snprintf(buffer, sizeof(buffer), "%s\n\nFile: %s\nLine: %d", text ? text : "", file ? file : "", line);
    DebugLog("\n%s: %s", caption ? caption : "ASSERT FAILED", buffer);
    switch (ShowAssertMessageBox(buffer, caption ? caption : "ASSERT FAILED"))
    {
    case ASSERT_ANSWER_BREAK:
        return true;
    case ASSERT_ANSWER_IGNORE:
        if (onceFlag)
        {
            std::lock_guard<std::mutex> lock(g_ignoredSitesMutex);
            *onceFlag = true;
            g_ignoredSites.push_back(onceFlag);
        }
        return false;
    default:
        return false;
    }
}

// SIGTRAP ends a process that has no debugger to catch it, so it is raised only under one.
void DebugBreakHere()
{
    if (DebuggerAttached())
        raise(SIGTRAP);
}
