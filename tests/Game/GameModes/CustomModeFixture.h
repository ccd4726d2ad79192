#pragma once
// What the custom-mode tests share: a fresh mode with its teams as the current mode and the network handler
// reset around each test, and a mode that keeps its reported events and makes its tanks without a tank build.
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Menus/OverlayFrames.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace custom_mode_fixture
{
template <typename Base> class TankRecording : public Base
{
public:
    std::vector<int> events;
    std::vector<TankObject*> spawned;
    // Whether the tank of "actor_ID" 0 gets a local player's actor and becomes the player's.
    bool makePlayerActor = false;

    void ReportEvent(int id) override { events.push_back(id); }
    void RecordMatchStatistics() override {}
    GameObject* SpawnTankFromDef(TankDef* definition) override
    {
        TankObject* tank = new TankObject(definition);
        tank->SetPosition(definition->GetPosition());
        tank->SetTeam(definition->team);
        this->AddObject(tank);
        spawned.push_back(tank);
        if (makePlayerActor && definition->actorId == 0)
        {
            GameActor* actor = new GameActor();
            actor->SetKind(ACTOR_KIND_LOCAL_PLAYER);
            actor->SetObject(tank);
            this->AddActor(actor);
            this->SetPlayerActor(actor);
        }
        return tank;
    }
    TankObject* Player() const
    {
        for (TankObject* tank : spawned)
            if (tank->GetDefinition() && static_cast<TankDef*>(tank->GetDefinition())->actorId == 0)
                return tank;
        return nullptr;
    }
};

class CustomModeTest : public ::testing::Test
{
protected:
    explicit CustomModeTest(uint32_t seed = 7) : m_seed(seed) {}
    void SetUp() override
    {
        FrameTime = 1.0f / 24.0f;
        SeedGlobalRandom(m_seed);
        NetworkGameHandler::GetInstance().Reset();
        NetworkGameHandler::GetInstance().SetHost(false);
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        ClearOverlayFrames();
        NetworkGameHandler::GetInstance().Reset();
        NetworkGameHandler::GetInstance().SetHost(false);
    }
    template <typename Mode> Mode* Make()
    {
        Mode* mode = new Mode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        return mode;
    }

private:
    uint32_t m_seed;
};
} // namespace custom_mode_fixture
