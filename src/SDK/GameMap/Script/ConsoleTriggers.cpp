#include "SDK/GameMap/Script/ConsoleTriggers.h"
#include "SDK/utils/GLConsole.h"

#include <cstdio>

namespace
{
ConsoleListTriggersFn g_consoleListTriggers = nullptr;
ConsoleTriggerStatusFn g_consoleTriggerStatus = nullptr;

void TriggerConsolePrint(const char* text)
{
    if (GLConsole* console = GLConsole::GetInstance())
        console->Printf("%s", text);
}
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
    const char* heading = nullptr;
    switch (selector)
    {
    case 'a': heading = "Listing all triggers"; break;
    case 'e': heading = "Listing enabled triggers"; break;
    case 'd': heading = "Listing disabled triggers"; break;
    default: return "Invalid parameter";
    }
    TriggerConsolePrint(heading);
    TriggerConsolePrint(""); // no trigger names
    return "";
}

const char* ConsoleTriggerStatus(const char* name, char operation)
{
    if (g_consoleTriggerStatus)
        return g_consoleTriggerStatus(name, operation);
    static char message[512];
    snprintf(message, sizeof(message), "Could not find trigger %s", name ? name : "");
    return message;
}
