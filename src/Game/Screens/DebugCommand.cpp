#include "Game/Screens/DebugCommand.h"

#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/utils/Debug.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/GLConsole.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
struct DebugWord
{
    const char* word;
    int switchByte;      // -1: not a drawing switch
    int stealthAllValue; // value written to the "stealth all" byte, -1 for none
};

// "hud" marks every enemy on the HUD (the HUD's own switch byte). "fxmap" names a display that does not exist
// yet: it is taken and changes nothing. "effects" runs every tank damage emitter at once.
const DebugWord kDebugWords[] = {
    {"default", 0, -1}, {"nav", 1, -1},     {"sight", 2, -1},     {"ai", 4, -1},         {"teamai", 5, -1},
    {"spawn", 6, -1},   {"physics", 7, -1}, {"helpers", 8, -1},   {"stealth", 3, 0},     {"stealthall", 3, 1},
    {"frames", -1, -1}, {"effects", -1, -1}, {"hud", -1, -1},     {"fxmap", -1, -1},
};

const DebugWord* FindDebugWord(const std::string& word)
{
    for (const DebugWord& entry : kDebugWords)
        if (word == entry.word)
            return &entry;
    return nullptr;
}
} // namespace

const char* DebugCommand(std::vector<std::string>* args)
{
    bool any = false;
    if (args)
    {
        for (const std::string& word : *args)
        {
            if (word.empty())
                continue;
            any = true;
            const DebugWord* entry = FindDebugWord(word);
            if (!entry)
            {
                if (GLConsole* console = GLConsole::GetInstance())
                    console->Printf("Unknown command %s", word.c_str());
                continue;
            }
            DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
            if (entry->switchByte >= 0)
                debug->ToggleSwitch(entry->switchByte);
            if (entry->stealthAllValue >= 0)
                debug->switches[DebugGraphicUtils::kSwitchStealthAll] = uint8_t(entry->stealthAllValue);
            if (std::strcmp(entry->word, "frames") == 0)
                if (Scene* scene = GetScene())
                    scene->showStatistics = !scene->showStatistics;
            if (std::strcmp(entry->word, "effects") == 0)
                DebugEffectsFlag = !DebugEffectsFlag;
            if (std::strcmp(entry->word, "hud") == 0)
                debug->hudAllEnemies = debug->hudAllEnemies ? 0 : 1;
        }
    }
    return any ? "" : "Invalid debug info command. Valid : nav,sigh,ai,teamai,spawn!";
}

const char* TimeScaleCommand(std::vector<std::string>* args)
{
    if (!args || args->empty())
        return "dt <time scale>";
    const char* text = (*args)[0].c_str();
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // A readable scale of 0 or more: a negative or unreadable one would run time backwards.
    if (end == text || *end || !(value >= 0.0f) || value > 1000.0f)
        return "dt <time scale>";
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetDebugger())
        mode->GetDebugger()->timeScale = value;
    if (GLConsole* console = GLConsole::GetInstance())
        console->Printf("DT mult: %f", value);
    return "";
}

const char* FinishCommand(std::vector<std::string>* args)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return "no match";
    int result = 2; // won
    if (args)
        for (const std::string& word : *args)
            if (word == "fail")
                result = 1;
    mode->SetResult(result, 0, 0);
    mode->SetMatchState(MATCH_STATE_OVER);
    return "";
}

// "hudtree": the match HUD's objects, one line each (name, rectangle on screen, mask, the two display flags),
// in the log and the console. A listing only.
const char* HudTreeCommand(std::vector<std::string>* /*args*/)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    TankHUD* tankHud = hud ? dynamic_cast<TankHUD*>(hud->AsDerivedHud()) : nullptr;
    if (!tankHud)
        return "no match HUD";
    std::string listing;
    tankHud->DescribeTree(listing);
    // The listing goes to the log whole: a formatted log line is cut at 2,048 bytes, and the whole HUD's tree
    // runs past that.
    DebugLog("\nhudtree %dx%d", ScreenWidth, ScreenHeight);
    OutputDebugText(listing.c_str());
    if (GLConsole* console = GLConsole::GetInstance())
        console->Printf("hudtree: %d lines in the log", int(std::count(listing.begin(), listing.end(), '\n')));
    return "";
}

void RegisterDebugCommand()
{
    CVarFunc("hudtree", &HudTreeCommand, CVAR_KIND_FUNCTION);
    // A temporary: the registered copy stays in the name trie.
    CVarFunc("debug", &DebugCommand, CVAR_KIND_FUNCTION);
    CVarFunc("dt", &TimeScaleCommand, CVAR_KIND_FUNCTION);
    CVarFunc("finish", &FinishCommand, CVAR_KIND_FUNCTION);
}
