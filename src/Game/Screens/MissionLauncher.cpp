/*
 * Starts a game from a mission list entry, a map index or a map file's name. Each start function
 * puts the map index into the shared GameScreen and then calls StartGame, so the index is in place
 * before the mode is made. Mission settings are written to the current game mode afterwards,
 * because they belong to the mode that StartGame brings up.
 */
#include "Game/Screens/MissionLauncher.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>

int MissionKindOfScriptType(int scriptType)
{
    // Any value other than -1 and -2 counts as scripted, even -3, so StartMissionFromList turns
    // away values below -2 before asking.
    if (scriptType == -1)
        return KELVO_KIND_CAMPAIGN;
    if (scriptType == -2)
        return KELVO_KIND_TUTORIAL;
    return KELVO_KIND_SCRIPTED;
}

bool StartMissionFromList(int listIndex)
{
    MissionList& missions = MissionList::GetInstance();
    // An index without an entry falls back to entry 0; the second lookup fails only when that is
    // missing too.
    if (!missions.Get(listIndex))
        listIndex = 0;
    MapInfoCfg* mission = missions.Get(listIndex);
    if (!mission)
    {
        DebugLog("\nNo mission at list index %d", listIndex);
        return false;
    }
    // Script types below -2 name no mode: nothing starts.
    if (mission->scriptType < -2)
    {
        DebugLog("\nMission %d has no mode to start (script type %d)", listIndex, mission->scriptType);
        return false;
    }
    GameScreen* screen = GameScreen::GetInstance();
    // A negative index means the entry names no map slot, so its list position stands in: index -1
    // at position 7 gives 7.
    screen->mapIndex = mission->index >= 0 ? mission->index : listIndex;
    const int kind = MissionKindOfScriptType(mission->scriptType);
    screen->StartGame(kind, false, nullptr);
    // The campaign's tanks, the player's among them, come from the map's own slots.
    if (GameMode* mode = GetCurrentGameMode(); mode && kind == KELVO_KIND_CAMPAIGN)
        mode->createAllDefinitions = true;
    if (auto* kelvo = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()); kelvo && kind != KELVO_KIND_SCRIPTED)
    {
        kelvo->campaignIndex = mission->campaignId;
        kelvo->missionSlot = 0;
    }
    // The cast yields null for no mode or another mode, which skips this setup.
    if (auto* scripted = dynamic_cast<GameModeScripted*>(GetCurrentGameMode()))
    {
        scripted->SetMissionType(mission->scriptType);
        scripted->SetDifficulty(mission->difficulty);
        if (mission->params)
            scripted->SetParams(mission->params, false);
    }
    return GetCurrentGameMode() != nullptr;
}

bool StartMatchOnMap(int kind, int listIndex)
{
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = listIndex;
    return screen->StartGame(kind, false, nullptr);
}

bool StartMapMission(int kind, int listIndex)
{
    // Unlike a list start, a slot outside the list is not brought into range: it starts nothing.
    const MapInfoCfg* mission = MissionList::GetInstance().Get(listIndex);
    if (!mission)
    {
        DebugLog("\nNo mission at list index %d", listIndex);
        return false;
    }
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = mission->index >= 0 ? mission->index : listIndex;
    if (!screen->StartGame(kind, false, nullptr))
        return false;
    if (auto* kelvo = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()))
    {
        // Unlike a list start, both values come from positions: slot 7 with index 3 gives
        // campaignIndex 3 and missionSlot 7.
        kelvo->campaignIndex = screen->mapIndex;
        kelvo->missionSlot = listIndex;
    }
    return true;
}

bool StartCustomMatchOnMapFile(int kind, const char* mapName)
{
    if (!mapName || !mapName[0] || !IsSafeRelativeName(mapName))
        return false;
    char path[256];
    // snprintf returns the full length wanted, so 256 or more means a cut path; names up to 237
    // characters fit.
    if (std::snprintf(path, sizeof(path), "data/maps/edt/%s.edt", mapName) >= int(sizeof(path)) ||
        !FileSystem::Exists(path))
    {
        DebugLog("\nNo map file for a custom match on %s", mapName);
        return false;
    }
    MissionList& missions = MissionList::GetInstance();
    missions.LoadAll();
    const MapInfoCfg* entry = missions.SetupStatic(kind, mapName, -1);
    if (!entry)
        return false;
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = entry->index;
    return screen->StartGame(kind, false, nullptr);
}
