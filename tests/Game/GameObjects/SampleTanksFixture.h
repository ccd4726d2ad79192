#pragma once
// Tanks of the generated sample builds on the hills plateau, in a mode with its teams and the live shells'
// step; the mode's messages go to the listener a test names.
#include "TankFixture.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class SampleTanksFixture : public HillsFixture
{
protected:
    // The cards, components, live shells and teams; `messages` hears the mode until the test ends.
    void LoadSampleTanks(MessageSystemListener* messages)
    {
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        InstallLiveProjectileHooks();
        mode->CreateTeams();
        listener = messages;
        if (listener)
            mode->GetMessageSystem().AddListener(listener);
    }
    void TearDown() override
    {
        if (mode && listener)
            mode->GetMessageSystem().RemoveListener(listener);
        DeleteAllProjectiles();
        SetCurrentGameMode(nullptr); // the tanks go before their definitions
        mode = nullptr;
        builds.clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        HillsFixture::TearDown();
    }
    // The definition of a tank of the named sample build at (x, z) on the plateau, on the team, without a
    // driver; null when the build's file is missing.
    TankDef* NewSampleDef(const char* build, int team, float x, float z)
    {
        std::ifstream file(root + "data/configs/samples/" + build + ".stack");
        std::string text;
        if (!std::getline(file, text))
            return nullptr;
        builds.push_back(std::make_unique<TankDef>());
        TankDef* def = builds.back().get();
        def->GetStack()->FromText(text.c_str());
        def->SetPosition(Vector3(x, kPlateauHeight, z));
        def->actorId = -1;
        def->team = static_cast<int8_t>(team);
        return def;
    }
    // The tank of a definition made above, in the match on its team and enabled.
    TankObject* AddSampleTank(TankDef* def)
    {
        if (!def)
            return nullptr;
        auto* tank = new TankObject(def);
        tank->Create();
        mode->AddObject(tank);
        tank->AddToPhysicsWorld(nullptr);
        mode->GetTeamList()->SetObjectTeam(tank, def->team);
        mode->EnableObject(tank);
        return tank;
    }

    MessageSystemListener* listener = nullptr;
    std::vector<std::unique_ptr<TankDef>> builds;
};
