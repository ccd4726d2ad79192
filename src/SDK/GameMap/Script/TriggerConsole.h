#pragma once
// The loaded map's answers to the console commands "tlist" and "tstat", over the current game mode's
// definition registry. The game mode installs them (SetConsoleTriggerHandlers) while it holds a map and
// takes them out when the map goes. Main thread only.

// Prints the heading ("Listing all triggers", "... enabled ...", "... disabled ...") and one line with the
// matching trigger names in registry order, joined by ", ". The line holds at most
// kTriggerListCapacity - 1 characters and is cut before the first name that does not fit whole.
// Returns "", "Invalid parameter" for another selector, or "No map loaded".
const char* ListMapTriggers(char selector);
// The named trigger's state (operation 0), or 'd' disable, 'e' enable, 'r' restart; a trigger whose own
// script is running takes the change when the run ends. Returns "" after printing,
// "Could not find trigger <name>", "Invalid parameter" or "No map loaded".
const char* MapTriggerStatus(const char* name, char operation);
// Installs the two handlers above (mapLoaded) or the console's answers for a game without a map.
void InstallMapTriggerConsole(bool mapLoaded);

constexpr int kTriggerListCapacity = 4096; // characters of the names line, terminator included
