// Team matches of 14 tanks, seven a side, on the sample skirmish, headless and seeded: team deathmatch, king
// of the hill, capture the base, capture the flag and team last man standing, each started through the game
// screen as offline and played to its end (by its rule or the clock, at most the clock and five seconds) at
// 24 steps a second, the player's tank driven by its team's AI like the computer tanks. One iteration is one
// whole match. Reports simulated seconds per wall second ("sim_per_wall"), the simulated seconds, the teams'
// kills and the scoring manager's winner (-1 a tie); each match's last line is appended to
// team_modes_scores.csv under KORVANE_BUILD_DIR (default: the current folder).
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
constexpr float kTeamBenchStep = 1.0f / 24.0f;
constexpr int kTeamBenchSeconds = 420 + 5; // the default clock and a little more

int TeamBenchIgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

int TeamBenchKills(GameModeCustom* mode, int team)
{
    GameTeam* record = mode->GetTeamList() ? mode->GetTeamList()->GetTeam(team) : nullptr;
    GameTeamScore* score = record ? record->GetScore() : nullptr;
    return score ? score->GetCountFor(0) : 0;
}

float TeamBenchResources(GameModeCustom* mode, int team)
{
    GameTeam* record = mode->GetTeamList() ? mode->GetTeamList()->GetTeam(team) : nullptr;
    GameTeamScore* score = record ? record->GetScore() : nullptr;
    return score ? score->GetValue(GameModeCTB::kResourceEvent) : 0.0f;
}

void RunTeamBench(benchmark::State& state, int kind, const char* name)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    const std::string root = std::string(build ? build : ".") + "/";
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    SetAssertAnswerOverride(&TeamBenchIgnoreReport);
    RegisterGamePrototypes();
    if (GetStateAnimationsMgr().GetCount() == 0)
        LoadStateAnimationConfigs();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    MissionList::GetInstance().Clear();
    MissionList::GetInstance().LoadAll();
    // The map's trigger scripts name the game's actions.
    if (!ScriptAction::FindPrototype("message"))
        RegisterGameScriptActions();
    double simulated = 0.0;
    double wall = 0.0;
    int kills[2] = {0, 0};
    int winner = -1;
    int steps = 0;
    bool over = false;
    for (auto _ : state)
    {
        g_PresetMatchSeed = 6565u;
        SeedGlobalRandom(65);
        MapInfoCfg* map = MissionList::GetInstance().SetupStatic(kind, "sample_skirmish", -1);
        GameScreen* screen = GameScreen::GetInstance();
        if (map)
        {
            screen->mapIndex = map->index;
            screen->StartGame(kind, false, nullptr);
        }
        auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
        for (int i = 0; mode && i < 40 && screen->LoadStep() < 1.0f; ++i)
        {
        }
        TankObject* player = mode && mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
        if (!mode || !screen->IsReady() || !player)
        {
            state.SkipWithError("the sample skirmish did not load (set KORVANE_BUILD_DIR to a built tree)");
            break;
        }
        player->SetupAI();
        // It joined its team before it had a controller: its team's AI takes it now.
        if (TeamAI* ai = mode->GetTeamList()->GetTeam(player->GetTeamId())->GetTeamAI())
            ai->AddControlledUnit(player);
        const auto start = std::chrono::steady_clock::now();
        for (steps = 0; steps < kTeamBenchSeconds * 24 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
        {
            FrameTime = kTeamBenchStep;
            mode->Update();
            if (GameCamera* camera = mode->GetCamera())
                camera->UpdateMatrices();
            mode->StepPhysics(0);
        }
        over = mode->GetMatchState() == MATCH_STATE_OVER;
        // The end step hands the result to the scoring manager.
        FrameTime = kTeamBenchStep;
        mode->Update();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += steps * double(kTeamBenchStep);
        auto* scoring = dynamic_cast<KelvoCustomScoringManager*>(mode->GetScoringManager());
        winner = scoring ? scoring->GetWinningTeam() : -1;
        kills[0] = TeamBenchKills(mode, 0);
        kills[1] = TeamBenchKills(mode, 1);
        std::ofstream csv(root + "team_modes_scores.csv", std::ios::app);
        csv << name << ',' << kind << ',' << steps << ',' << steps * kTeamBenchStep << ',' << (over ? 1 : 0) << ','
            << kills[0] << ',' << kills[1] << ',' << TeamBenchResources(mode, 0) << ','
            << TeamBenchResources(mode, 1) << ',' << winner << '\n';
        AutoAimer::GetInstance()->Reset();
        screen->EndMatch();
        ClearOverlayFrames();
    }
    state.counters["sim_per_wall"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["simulated_s"] = steps * double(kTeamBenchStep);
    state.counters["over"] = over ? 1.0 : 0.0;
    state.counters["kills0"] = kills[0];
    state.counters["kills1"] = kills[1];
    state.counters["winner"] = winner;
    g_PresetMatchSeed = 0;
    MissionList::GetInstance().Clear();
    CardDataMgr::GetInstance().Clear();
    ComponentMgr::GetInstance().Clear();
    StrMgr::Reset();
    SetAssertAnswerOverride(nullptr);
    FileSystem::Reset();
}

void BM_TeamDeathmatch14(benchmark::State& s) { RunTeamBench(s, CUSTOM_KIND_TDM, "tdm"); }
void BM_KingOfTheHill14(benchmark::State& s) { RunTeamBench(s, CUSTOM_KIND_KOH, "koh"); }
void BM_CaptureTheBase14(benchmark::State& s) { RunTeamBench(s, CUSTOM_KIND_CTB, "ctb"); }
void BM_CaptureTheFlag14(benchmark::State& s) { RunTeamBench(s, CUSTOM_KIND_CTF, "ctf"); }
void BM_TeamLastManStanding14(benchmark::State& s) { RunTeamBench(s, CUSTOM_KIND_TEAM_LMS, "team_lms"); }
BENCHMARK(BM_TeamDeathmatch14)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_KingOfTheHill14)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CaptureTheBase14)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CaptureTheFlag14)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_TeamLastManStanding14)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
