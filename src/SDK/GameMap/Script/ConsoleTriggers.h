#pragma once
// The console's view of the current map's triggers: the handlers behind the console commands "tlist" and
// "tstat". Until a map's handlers are installed (TriggerConsole), both answer "No map loaded".
// Main thread only.

// 'a' all, 'e' enabled, 'd' disabled: prints the heading and the selected trigger names through the
// console; returns "" or "Invalid parameter" for any other selector.
const char* ConsoleListTriggers(char selector);
// The trigger's state (operation 0), or 'd' disable, 'e' enable, 'r' restart. Returns "" after printing,
// "Could not find trigger <name>" or "Invalid parameter".
const char* ConsoleTriggerStatus(const char* name, char operation);

using ConsoleListTriggersFn = const char* (*)(char selector);
using ConsoleTriggerStatusFn = const char* (*)(const char* name, char operation);
// Installs the map's handlers; null restores the answer for a game without a map.
void SetConsoleTriggerHandlers(ConsoleListTriggersFn list, ConsoleTriggerStatusFn status);
