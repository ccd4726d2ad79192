#include "SDK/GameMap/Script/ConsoleTriggers.h"

namespace
{
ConsoleListTriggersFn g_consoleListTriggers = nullptr;
ConsoleTriggerStatusFn g_consoleTriggerStatus = nullptr;
// Without a map there is no trigger to list or change; the answer says so rather than listing nothing.
constexpr const char* kConsoleNoMap = "No map loaded";
}

void SetConsoleTriggerHandlers(ConsoleListTriggersFn list, ConsoleTriggerStatusFn status)
{
    g_consoleListTriggers = list;
    g_consoleTriggerStatus = status;
}

const char* ConsoleListTriggers(char selector)
{
    if (g_consoleListTriggers)
        return g_consoleListTriggers(selector);
    return kConsoleNoMap;
}

const char* ConsoleTriggerStatus(const char* name, char operation)
{
    if (g_consoleTriggerStatus)
        return g_consoleTriggerStatus(name, operation);
    return kConsoleNoMap;
}
