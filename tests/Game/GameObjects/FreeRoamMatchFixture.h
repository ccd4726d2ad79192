#pragma once
// The sample match as free roam makes it from the generated data (KORVANE_BUILD_DIR), seeded, loaded and
// ready, stepped as the game steps a match, with a CSV trace in the build folder; skipped without a build
// folder.
#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/math/Random.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

class FreeRoamMatch : public ::testing::Test
{
protected:
    explicit FreeRoamMatch(unsigned seed) : m_seed(seed) {}
    // Loads and starts the match; a test body runs only when it is ready (ASSERT here ends SetUp).
    void SetUp() override
    {
        root = UseBuildDataRoot();
        if (root.empty())
            GTEST_SKIP() << "no build folder";
        SetAssertAnswerOverride(&IgnoreReport);
        GlobalRandom().Seed(m_seed);
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        // The car, airplane and boat records and the weapon list, as the game reads them at start-up.
        CarMgr::GetInstance().LoadAll();
        PlanesMgr::GetInstance().LoadAll();
        BoatMgr::GetInstance().LoadAll();
        WeaponMgr::GetInstance().LoadAll();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        UseGameScriptActions();
        MapInfoCfg* mission = MissionList::GetInstance().FindByEdt("sample_match");
        ASSERT_NE(mission, nullptr);
        GameScreen* screen = GameScreen::GetInstance();
        screen->mapIndex = mission->index;
        ASSERT_TRUE(screen->StartGame(CUSTOM_KIND_FREE, false, nullptr));
        mode = GetCurrentGameMode();
        ASSERT_NE(mode, nullptr);
        for (int i = 0; i < 40 && screen->LoadStep() < 1.0f; ++i)
        {
        }
        ASSERT_TRUE(screen->IsReady());
    }
    void TearDown() override
    {
        if (csv)
            std::fclose(csv);
        csv = nullptr;
        AutoAimer::GetInstance()->Reset();
        GameScreen::GetInstance()->EndMatch();
        MissionList::GetInstance().Clear();
        WeaponMgr::GetInstance().Clear();
        CarMgr::GetInstance().Clear();
        PlanesMgr::GetInstance().Clear();
        BoatMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
        SetAssertAnswerOverride(nullptr);
        SetDataRoot("../");
        FileSystem::Reset();
    }
    // One match step as the game runs it.
    void Step()
    {
        FrameTime = kStep;
        mode->Update();
        if (GameCamera* camera = mode->GetCamera())
            camera->UpdateMatrices();
        mode->StepPhysics(0);
        time += kStep;
        ++steps;
    }
    // The trace file <build>/<folder>/<name> with its header line.
    void OpenCsv(const char* folder, const char* name, const char* header)
    {
        const std::string path = root + folder + "/";
        std::filesystem::create_directories(path);
        csv = std::fopen((path + name).c_str(), "w");
        if (csv)
            std::fprintf(csv, "%s\n", header);
    }

    static constexpr float kStep = 1.0f / 24.0f;
    std::string root;
    GameMode* mode = nullptr;
    std::FILE* csv = nullptr;
    float time = 0.0f;
    int steps = 0;

private:
    static int IgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }
    unsigned m_seed;
};
