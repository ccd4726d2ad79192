// A generated mission played headless on a driven clock: the build folder's data, the game's prototypes,
// script actions, weapons, cards and the mission list, a scene, and a game layer that maps a mission list
// slot to its map. The campaign, drill and tutorial runs share it; each brings its own mode.
#pragma once

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

// The map of a mission list entry, as the game screen asks the game layer for it; the player's aim follows
// the view as the game's layer has it do.
class MissionListLayer : public GameLayer
{
public:
    void UpdateAutoAimer() override { AutoAimer::GetInstance()->Update(); }
    bool GetMapEntry(int index, GameMapEntry& out) override
    {
        MapInfoCfg* mission = MissionList::GetInstance().Get(index);
        if (!mission || !mission->edt)
            return false;
        std::snprintf(out.fileName, sizeof(out.fileName), "%s", mission->edt);
        out.index = index;
        return true;
    }
};

template <class Mode>
class MissionRunFixture : public ::testing::Test
{
protected:
    // Everything a mission's load reads, and the list slot of the named mission. Skips the test without the
    // build folder's data; a mission missing from the list fails it. Callers return when either happened.
    void SetUpMission(const char* missionName)
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "no build folder";
        SetUserFolder(user.Folder().c_str());
        ClearObjectIds();
        ObjectLinker::Reset();
        FrameTime = 1.0f / 24.0f;
        RegisterGamePrototypes();
        ScriptAction::ResetPrototypes();
        RegisterGameScriptActions();
        WeaponMgr::GetInstance().Clear();
        WeaponMgr::GetInstance().LoadAll();
        if (ComponentMgr::GetInstance().GetCount() == 0)
            ComponentMgr::GetInstance().LoadAll();
        if (CardDataMgr::GetInstance().GetCount() == 0)
            CardDataMgr::GetInstance().LoadAll();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        slot = MissionList::GetInstance().FindIndex(missionName);
        ASSERT_GE(slot, 0) << missionName;
        if (!GetScene())
            scene = std::make_unique<Scene>();
        SetGameLayer(&layer);
        GetSettings().unlocks.Reset(true);
    }
    bool MissionSetUpFailed() const { return IsSkipped() || HasFatalFailure(); }
    void TearDown() override
    {
        Unload();
        SetGameLayer(nullptr);
        scene.reset();
        ClearOverlayFrames();
        WeaponMgr::GetInstance().Clear();
        ScriptAction::ResetPrototypes();
        ObjectLinker::Reset();
        ClearObjectIds();
        MissionList::GetInstance().Clear();
        GetSettings().unlocks.Reset(true);
        SetUserFolder("");
        FileSystem::Reset();
        SetDataRoot("../");
    }
    // The mode made current on the slot's map, then loaded in at most twelve steps; `beforeReset` sets what
    // the mode must know before its reset. True once loaded with its map.
    bool LoadMode(Mode* made, const std::function<void(Mode&)>& beforeReset = {})
    {
        mode = made;
        SetCurrentGameMode(mode);
        GameMapEntry entry;
        layer.GetMapEntry(slot, entry);
        mode->SetMapConfig(entry);
        if (beforeReset)
            beforeReset(*mode);
        mode->Reset();
        float progress = 0.0f;
        for (int i = 0; i < 12 && progress < 1.0f; ++i)
            progress = mode->LoadStep();
        return progress >= 1.0f && mode->GetMapEditor();
    }
    // A scripted mission of `kind` loaded and set up: `params` (owned by the mode) when given, else the stored
    // layout file when one is named, else a layout the mission generates. Null (with a failure) when it did not
    // load or made another mission.
    template <class Mission>
    Mission* LoadMission(int kind, const char* layoutFile, int drillSet, int drillNumber,
                         MapInfoCfgParams* params = nullptr, float difficulty = 1.0f)
    {
        const bool loaded = LoadMode(new Mode(), [&](Mode& m) {
            m.SetMissionType(kind);
            m.SetDifficulty(difficulty);
            if (params)
                m.SetParams(params, true);
            else if (layoutFile)
            {
                EXPECT_TRUE(m.SetParamsFile(layoutFile));
            }
            m.SetDrillKey(drillSet, drillNumber);
        });
        EXPECT_TRUE(loaded);
        auto* mission = loaded ? dynamic_cast<Mission*>(mode->GetMission()) : nullptr;
        EXPECT_NE(mission, nullptr);
        return mission;
    }
    void Unload()
    {
        if (mode)
            mode->Unload();
        SetCurrentGameMode(nullptr);
        mode = nullptr;
    }
    // One fixed step as the game screen runs it: the match (its controls, actors, objects and rules), the
    // camera's matrices, the HUD, then the physics step around the objects, so that tanks drive under their
    // inputs.
    void Step()
    {
        mode->Update();
        if (GameCamera* camera = mode->GetCamera())
            camera->UpdateMatrices();
        mode->UpdateHud();
        // The fade after loading runs down as the scene's update runs it: the controls act once it has fallen.
        if (Scene* current = GetScene())
            current->fadeTimer = std::clamp(current->fadeTimer + current->fadeRate * FrameTime, 0.0f,
                                            std::max(current->fadeDuration, 0.0f));
        mode->StepPhysics(0);
    }
    // An action handed to the match's controls as a key's would be: delivered by the next step's update.
    void Post(int id, int state)
    {
        if (ControlsManager* controls = mode->GetControlsManager())
            controls->pending.Add(new GameAction(static_cast<GameActionId>(id), state));
    }

    TempDir user;
    MissionListLayer layer;
    std::unique_ptr<Scene> scene;
    Mode* mode = nullptr;
    int slot = -1;
};
