#pragma once
// The console command "debug": each argument word toggles a debug display. The drawing layers' switch
// bytes ("default", "nav", "sight", "ai", "teamai", "spawn", "physics", "helpers", "stealth",
// "stealthall") and the scene's statistics overlay ("frames"); an unknown word is named in the console.
#include <string>
#include <vector>

// The callback: "" when every word was taken, else the text the console shows as the command's error.
const char* DebugCommand(std::vector<std::string>* args);
// Registers "debug" with the console's commands (again after a restart pass: the same entry is kept).
void RegisterDebugCommand();
