// The sample match's computer tank: "tank_001" of team 1 near the second team's spawn point, carrying a
// medium build of the sample cards at level 10 (written through the definition's own "stack" text).
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameMap/MapEditor.h"

#include <cstdio>

namespace
{
constexpr float kSampleTankBaseHeight = -100.0f; // world units: the sample terrain's base
constexpr int kSampleTankLevel = 10;
} // namespace

void AddSampleTanks(MapEditor& registry)
{
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().Clear();
    CardDataMgr::GetInstance().LoadAll();
    TankDef* tank = new TankDef();
    tank->SetName("tank_001");
    tank->team = 1;
    tank->actorId = -1;
    tank->startLife = tank->maxLife = 100.0f;
    tank->SetPosition(Vector3(100.0f, kSampleTankBaseHeight, -40.0f));
    StackCfg* build = tank->GetStack();
    build->Clear();
    for (const char* card : {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Single", "AP"})
        if (!build->AddCardByName(card, kSampleTankLevel, 1))
            std::fprintf(stderr, "datagen: sample tank card %s is missing\n", card);
    registry.AddDef(tank);
    CardDataMgr::GetInstance().Clear();
    ComponentMgr::GetInstance().Clear();
}
