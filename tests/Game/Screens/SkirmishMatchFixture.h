// A seeded custom match on "sample_skirmish", loaded headless through the game screen and stepped on a driven
// clock of 24 steps a second. The last-man-standing, secondary-weapon and team-match runs share it.
#pragma once

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

inline int SkirmishMatchIgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

template <class Base = ::testing::Test>
class SkirmishMatchFixture : public Base
{
protected:
    static constexpr float kStep = 1.0f / 24.0f;

    // What every match reads, with the match's seed preset (the match draws it from the clock otherwise) and
    // the global generator seeded. Skips the test without the build folder; callers return when it did.
    void SetUpSkirmishData(uint32_t matchSeed, uint32_t randomSeed)
    {
        root = UseBuildDataRoot();
        if (root.empty())
            GTEST_SKIP() << "no build folder";
        SetAssertAnswerOverride(&SkirmishMatchIgnoreReport);
        // The match reads and writes the player's files (the inventory cache, the statistics) in the user
        // folder. Left empty it is the working folder, the build folder that every test binary of a parallel
        // run shares: another binary's inventory written there between two matches of one test gave the later
        // match another build. A test that has not chosen a user folder gets the fixture's own, kept for all
        // of its matches.
        if (!*GetUserFolder())
        {
            SetUserFolder(ownUserFolder.Folder().c_str());
            usesOwnUserFolder = true;
        }
        g_PresetMatchSeed = matchSeed;
        matchRandomSeed = randomSeed;
        SeedGlobalRandom(randomSeed);
        RegisterGamePrototypes();
        if (GetStateAnimationsMgr().GetCount() == 0)
            LoadStateAnimationConfigs();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        UseGameScriptActions();
    }
    // The match of `kind` on the sample skirmish (or the map `mapName` names), loaded to ready. With
    // `reuseListed` a listed entry of the map serves when there is one.
    void StartSkirmish(int kind, bool reuseListed)
    {
        MissionList& missions = MissionList::GetInstance();
        MapInfoCfg* map = reuseListed ? missions.FindByEdt(mapName) : nullptr;
        if (!map)
            map = missions.SetupStatic(kind, mapName, -1);
        ASSERT_NE(map, nullptr);
        GameScreen* screen = GameScreen::GetInstance();
        screen->mapIndex = map->index;
        // Seeded again at the start: what ran before (the first load of the animation configs, the player's
        // inventory made once) draws from the generator only in the first test of a binary, and a seed given
        // only before it left each match depending on which tests had run before it.
        SeedGlobalRandom(matchRandomSeed);
        screen->StartGame(kind, false, nullptr);
        ASSERT_NE(GetCurrentGameMode(), nullptr);
        for (int i = 0; i < 40 && screen->LoadStep() < 1.0f; ++i)
        {
        }
        ASSERT_TRUE(screen->IsReady());
    }
    void TearDown() override
    {
        AutoAimer::GetInstance()->Reset();
        GameScreen::GetInstance()->EndMatch();
        ClearOverlayFrames();
        MissionList::GetInstance().Clear();
        // The player's inventory (made by a test or the match) holds cards that point into the card data: it
        // goes before the data, as the game's own reload does it, and the next test's match makes it afresh.
        // Kept, the next match read the selected build's freed cards, and the computer tanks' levels (drawn
        // from that build's average) changed from one process to the next.
        GetSettings().SelectStack(nullptr);
        KelvoInventory::Destroy();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
        g_PresetMatchSeed = 0;
        SetAssertAnswerOverride(nullptr);
        SetDataRoot("../");
        if (usesOwnUserFolder)
            SetUserFolder("");
        usesOwnUserFolder = false;
        FileSystem::Reset();
    }
    // One fixed step: the match, the camera's matrices, the world.
    void Step()
    {
        GameMode* current = GetCurrentGameMode();
        FrameTime = kStep;
        current->Update();
        if (GameCamera* camera = current->GetCamera())
            camera->UpdateMatrices();
        current->StepPhysics(0);
    }

    std::string root;
    uint32_t matchRandomSeed = 0;
    const char* mapName = "sample_skirmish";

private:
    TempDir ownUserFolder;
    bool usesOwnUserFolder = false;
};
