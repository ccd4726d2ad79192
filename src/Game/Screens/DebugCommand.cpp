#include "Game/Screens/DebugCommand.h"

#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"
#include "Game/Missions/GMScript.h"
#include "Game/Screens/GameConsoleCommands.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/utils/Debug.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GroundAssets/FxMap.h"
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

// "hud" marks every enemy on the HUD (the HUD's own switch byte) and shows the player tank's figures at the
// lower left. "fxmap" shows the effect map on the terrain (or takes it away). "effects" runs every tank damage
// emitter at once. "nav" and "spawn" hand their new value to the match's navigation and respawn map as well.
const DebugWord kDebugWords[] = {
    {"default", 0, -1}, {"nav", 1, -1},     {"sight", 2, -1},     {"ai", 4, -1},         {"teamai", 5, -1},
    {"spawn", 6, -1},   {"physics", 7, -1}, {"helpers", 8, -1},   {"stealth", 3, 0},     {"stealthall", 3, 1},
    {"frames", -1, -1}, {"effects", -1, -1}, {"hud", -1, -1},     {"fxmap", -1, -1},
};

// Shown when the scene has no overlay and the match has an effect map; otherwise whatever overlay the scene
// has goes.
void ToggleEffectMapView(GameMode* mode)
{
    Scene* scene = GetScene();
    if (!scene)
        return;
    FxMap* map = mode ? mode->GetFxMap() : nullptr;
    if (!scene->world.terrainOverlay && map)
        map->ShowPreview(true);
    else
        scene->world.terrainOverlay = nullptr;
}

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
            GameMode* mode = GetCurrentGameMode();
            if (std::strcmp(entry->word, "nav") == 0 && mode && mode->GetNavigation())
                mode->GetNavigation()->drawingEnabled = debug->switches[entry->switchByte] != 0;
            if (std::strcmp(entry->word, "spawn") == 0 && mode && mode->GetRespawnMap())
                mode->GetRespawnMap()->drawZones = debug->switches[entry->switchByte] != 0;
            if (std::strcmp(entry->word, "fxmap") == 0)
                ToggleEffectMapView(mode);
            if (std::strcmp(entry->word, "frames") == 0)
                if (Scene* scene = GetScene())
                    scene->showStatistics = !scene->showStatistics;
            if (std::strcmp(entry->word, "effects") == 0)
                DebugEffectsFlag = !DebugEffectsFlag;
            if (std::strcmp(entry->word, "hud") == 0)
            {
                debug->hudAllEnemies = debug->hudAllEnemies ? 0 : 1;
                if (GameHUD* hud = mode ? mode->GetHud() : nullptr)
                    hud->SetDebugInfo(!hud->GetDebugInfo());
            }
        }
    }
    return any ? "" : "Invalid debug info command. Valid : nav,sigh,ai,teamai,spawn!";
}

const char* TimeScaleCommand(std::vector<std::string>* args)
{
    if (!args || args->empty())
        return "dt ###";
    float value = 0.0f;
    // A readable scale of 0 or more: a negative or unreadable one would run time backwards.
    if (!ParseConsoleFloat((*args)[0], 0.0f, 1000.0f, &value))
        return "dt ###";
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return kConsoleNoGameMode;
    // One console would change the pace of everyone's match.
    if (mode->IsNetworkMatch())
        return kConsoleNotNetworked;
    if (mode->GetDebugger())
        mode->GetDebugger()->timeScale = value;
    if (GLConsole* console = GLConsole::GetInstance())
        console->Printf("DT mult: %f", value);
    return "";
}

const char* FinishCommand(std::vector<std::string>* args)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return kConsoleNoGameMode;
    if (mode->IsNetworkMatch())
        return kConsoleNotNetworked;
    int result = MISSION_RESULT_WON;
    if (args)
        for (const std::string& word : *args)
            if (word == "fail")
                result = MISSION_RESULT_FAILED;
    mode->SetResult(result, 0, 0);
    mode->SetMatchState(MATCH_STATE_OVER);
    // A drill's script keeps its own result, which its end frame reads.
    if (auto* scripted = dynamic_cast<GameModeScripted*>(mode))
        if (GMScript* mission = scripted->GetMission())
        {
            mission->finished = true;
            mission->result = result;
        }
    return "";
}

// "hudtree": the match HUD's objects, one line each (name, rectangle on screen, mask, the two display flags),
// in the log and the console. A listing only.
namespace
{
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
} // namespace

const char* HudTreeConsoleCommand(std::vector<std::string>* args) { return HudTreeCommand(args); }
