// The sample match's player slot: "player_001", a human player's tank of team 0 carrying the
// "sample_medium" build. The sample match's computer tank: "tank_001" of team 1 near the second team's spawn point, carrying a
// medium build of the sample cards at level 10, complete with ammunition and bonus cards (written through
// the definition's own "stack" text).
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameMap/MapEditor.h"
#include "SampleBuild.h"

#include <cstdio>
#include <string>

namespace
{
constexpr float kSampleTankBaseHeight = -100.0f; // world units: the sample terrain's base
} // namespace

namespace
{
void LoadSampleCards()
{
    RegisterGamePrototypes();
    if (ComponentMgr::GetInstance().GetCount() == 0)
        ComponentMgr::GetInstance().LoadAll();
    if (CardDataMgr::GetInstance().GetCount() == 0)
        CardDataMgr::GetInstance().LoadAll();
}
} // namespace

void AddSamplePlayer(MapEditor& registry, const Vector3& at)
{
    LoadSampleCards();
    TankDef* player = new TankDef();
    player->SetName("player_001");
    player->actorId = 0;
    player->team = 0;
    player->SetPosition(at);
    const std::string text = SampleBuildText("sample_medium");
    if (text.empty())
        std::fprintf(stderr, "datagen: a card of the player's build is missing\n");
    player->GetStack()->FromText(text.c_str());
    registry.AddDef(player);
}

// A computer tank (actor -1) of a sample build that takes the default action given ("DefaulAIAction").
void AddSampleComputerTank(MapEditor& registry, const char* name, int team, const Vector3& at, const char* build,
                           int defaultAiAction)
{
    LoadSampleCards();
    TankDef* tank = new TankDef();
    tank->SetName(name);
    tank->team = static_cast<int8_t>(team);
    tank->actorId = -1;
    tank->defaultAiAction = defaultAiAction;
    tank->startLife = tank->maxLife = 100.0f;
    tank->SetPosition(at);
    const std::string text = SampleBuildText(build);
    if (text.empty())
        std::fprintf(stderr, "datagen: a card of build %s is missing\n", build);
    tank->GetStack()->FromText(text.c_str());
    registry.AddDef(tank);
}

void AddSampleTanks(MapEditor& registry)
{
    // The player's build points into the loaded card records already: they are kept, not reloaded.
    LoadSampleCards();
    TankDef* tank = new TankDef();
    tank->SetName("tank_001");
    tank->team = 1;
    tank->actorId = -1;
    tank->startLife = tank->maxLife = 100.0f;
    tank->SetPosition(Vector3(100.0f, kSampleTankBaseHeight, -40.0f));
    StackCfg* build = tank->GetStack();
    std::string text = SampleTankBuildText();
    if (text.empty())
        std::fprintf(stderr, "datagen: a sample tank card is missing\n");
    build->FromText(text.c_str());
    registry.AddDef(tank);
    // The card records stay loaded: the build's cards point into them until the map file is written.
}
