#pragma once
// The console command "debug": each argument word toggles a debug display. The drawing layers' switch
// bytes ("default", "nav", "sight", "ai", "teamai", "spawn", "physics", "helpers", "stealth",
// "stealthall") and the scene's statistics overlay ("frames"); "nav" and "spawn" also switch the match's
// navigation drawing and respawn-zone drawing to the same value, "hud" the HUD's debug text, "fxmap" the
// effect map's colours on the terrain; an unknown word is named in the console.
#include <string>
#include <vector>

// The callback: "" when every word was taken, else the text the console shows as the command's error.
const char* DebugCommand(std::vector<std::string>* args);
// The console command "dt" (value 0..1000): the current mode's debugger time scale, printed as
// "DT mult: %f"; "dt ###" without a readable value. Refused without a mode and in a networked match.
const char* TimeScaleCommand(std::vector<std::string>* args);
// The console command "finish" [fail]: the match ends now, won (result 2), or lost (1) when a word is
// "fail"; the result's two values become 0, and a drill's script is finished with the same result.
// "No game mode" without a running mode; refused in a networked match.
const char* FinishCommand(std::vector<std::string>* args);
// "hudtree": the match HUD's objects, one line each, in the log (a developers' listing).
const char* HudTreeConsoleCommand(std::vector<std::string>* args);
