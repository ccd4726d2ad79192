// A headless free-for-all on the hills plateau (k = 8), as the skirmish benchmark and the repeat test play it:
// `tanks` tanks each alone in its team (the player's and computer tanks of generated builds) placed by the
// farthest-point pick around the shared area, the match running, stepped at 24 steps a second (the request
// queue, the mode's whole step, the physics). The match seed and the global generator are preset, so the same
// arguments play the same match. Reads the generated data under the current data root; `ok` is false when the
// map or the tanks could not be made. The mode, its world and the loaded parts and cards go with the object.
#pragma once

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/math/Random.h"
#include "SDK/utils/RequestQueue.h"
#include "support/GeneratedMaps.h"

#include <cstdint>
#include <memory>

template <typename Mode> class HillsSkirmish
{
public:
    static constexpr float kStep = 1.0f / 24.0f;

    HillsSkirmish(int tanks, uint32_t seed)
    {
        g_PresetMatchSeed = seed;
        SeedGlobalRandom(seed);
        mode = new Mode();
        SetCurrentGameMode(mode);
        terrain.reset(BuildHillsTerrain());
        if (!terrain)
            return;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        InstallLiveProjectileHooks();
        mode->CreatePhysicsWorld(terrain.get());
        mode->CreateTeams();
        mode->SetSighting(new GameObjectSighting());
        FrameTime = kStep;
        mode->InitSpawnPointSelection();
        CustomSoloSetup::CreateTanks(*mode, tanks,
                                     [](GameModeCustom& m, Vector3& out) { FarthestSpawnPicker::Pick(m, out); });
        // A mode without a map spawns each definition's object in team 0; the game's map factory gives it the
        // definition's team (the set-up's one for each tank), and so does the match here.
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object->GetDefinition())
                object->SetTeam(object->GetDefinition()->team);
        mode->SetMatchState(MATCH_STATE_RUNNING);
        ok = AliveTanks() == tanks;
    }
    ~HillsSkirmish()
    {
        DeleteAllProjectiles();
        AutoAimer::GetInstance()->Reset();
        SetCurrentGameMode(nullptr); // deletes the mode and its world before the terrain goes
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        g_PresetMatchSeed = 0;
    }
    HillsSkirmish(const HillsSkirmish&) = delete;
    HillsSkirmish& operator=(const HillsSkirmish&) = delete;

    int AliveTanks() const
    {
        int n = 0;
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object->IsEnabledAndAlive())
                ++n;
        return n;
    }
    void Step()
    {
        FrameTime = kStep;
        RequestQueue::UpdateAll();
        mode->Update();
        mode->StepPhysics(0);
    }

    Mode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    bool ok = false;
};
