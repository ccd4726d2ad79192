/*
 * Answers the console's trigger commands from the current game mode's map. Each call looks the
 * registry up afresh, so no map pointer is held between commands. Results go to the console as
 * lines, while the returned text is empty on success or carries the reason for a refusal.
 * InstallMapTriggerConsole connects or disconnects the two handlers as a map comes and goes.
 */
#include "SDK/GameMap/Script/TriggerConsole.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/ConsoleTriggers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/utils/GLConsole.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Needed even with the handlers installed, since there may be no game mode, or one without a map
// registry, when a command arrives.
constexpr const char* kTriggerNoMap = "No map loaded";

MapEditor* TriggerConsoleRegistry()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetMapEditor() : nullptr;
}

void TriggerConsoleLine(const char* text)
{
    // Added whole: the console's formatted print would cut a long names line in the middle of a name.
    if (GLConsole* console = GLConsole::GetInstance())
        console->AddLine(text, CONSOLE_LINE_NORMAL);
}

void TriggerConsolePrintf(const char* format, const char* name)
{
    // The format must hold exactly one %s, for the name. Text longer than the buffer is cut by
    // snprintf and stays terminated.
    char line[GLConsole::kPrintfBufferSize];
    snprintf(line, sizeof(line), format, name);
    TriggerConsoleLine(line);
}
} // namespace

const char* ListMapTriggers(char selector)
{
    MapEditor* registry = TriggerConsoleRegistry();
    if (!registry)
        return kTriggerNoMap;
    const char* heading = nullptr;
    // The selector is settled before anything is printed, so an invalid one leaves no heading
    // behind.
    switch (selector)
    {
    case 'a': heading = "Listing all triggers"; break;
    case 'e': heading = "Listing enabled triggers"; break;
    case 'd': heading = "Listing disabled triggers"; break;
    default: return "Invalid parameter";
    }
    TriggerConsoleLine(heading);
    std::string line;
    for (TriggerDef* trigger : registry->GetTriggerDefs())
    {
        if ((selector == 'e' && !trigger->IsEnabled()) || (selector == 'd' && trigger->IsEnabled()))
            continue;
        const char* name = trigger->GetName() ? trigger->GetName() : "";
        // Counts the ", " that goes before every name but the first. With 4090 characters in the
        // line, a 3-letter name needs 5 and fits exactly at 4095; a 4-letter name would make 4096
        // and ends the list.
        const size_t needed = (line.empty() ? 0 : 2) + strlen(name);
        // The line is cut at a name: a name that does not fit whole ends the list.
        if (line.size() + needed > static_cast<size_t>(kTriggerListCapacity - 1))
            break;
        if (!line.empty())
            line += ", ";
        line += name;
    }
    // Printed even when no trigger matched, so the heading is then followed by an empty line.
    TriggerConsoleLine(line.c_str());
    return "";
}

const char* MapTriggerStatus(const char* name, char operation)
{
    MapEditor* registry = TriggerConsoleRegistry();
    if (!registry)
        return kTriggerNoMap;
    TriggerDef* trigger = registry->FindTriggerDef(name);
    if (!trigger)
    {
        // Static because the pointer is returned to the caller; the text lasts until the next
        // failed lookup overwrites it.
        static char notFound[GLConsole::kPrintfBufferSize];
        snprintf(notFound, sizeof(notFound), "Could not find trigger %s", name ? name : "");
        return notFound;
    }
    switch (operation)
    {
    case 0:
        TriggerConsolePrintf(trigger->IsEnabled() ? "Trigger %s is enabled" : "Trigger %s is disabled", name);
        break;
    case 'd':
        if (trigger->IsEnabled())
        {
            trigger->SetEnabled(false);
            TriggerConsolePrintf("Trigger %s is disabled now", name);
        }
        else
            TriggerConsolePrintf("Trigger %s already disabled", name);
        break;
    case 'e':
        if (trigger->IsEnabled())
            TriggerConsolePrintf("Trigger %s already enabled", name);
        else
        {
            trigger->SetEnabled(true);
            TriggerConsolePrintf("Trigger %s is enabled now", name);
        }
        break;
    case 'r':
        // Unlike 'e', this does not test IsEnabled first, so SetEnabled(true) also reaches a
        // trigger that is already enabled.
        trigger->SetEnabled(true);
        TriggerConsolePrintf("Trigger %s has been restarted", name);
        break;
    default:
        return "Invalid parameter";
    }
    return "";
}

void InstallMapTriggerConsole(bool mapLoaded)
{
    // Both handlers change together, so the two commands agree on whether there is a map.
    if (mapLoaded)
        SetConsoleTriggerHandlers(ListMapTriggers, MapTriggerStatus);
    else
        SetConsoleTriggerHandlers(nullptr, nullptr);
}
