// The generated campaign mission "sample_c1" played headless on a driven clock: its opening cinematic takes the
// camera and the skip button hands it back, its checkpoint trigger stores checkpoint 1 (a new load then starts
// the checkpoint's objects), its win trigger ends it won once the enemy box is destroyed, and the saved settings
// hold the next mission unlocked and the checkpoint cleared. Needs the build folder's data.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameModes/GameModeCampaign.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"
#include "MissionRunFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{
class CampaignRun : public MissionRunFixture<GameModeCampaign>
{
protected:
    void SetUp() override { SetUpMission("sample_c1"); }
    bool Load()
    {
        return LoadMode(new GameModeCampaign(), [](GameModeCampaign& m) { m.createAllDefinitions = true; });
    }
    GameObject* ObjectOf(const char* name)
    {
        ObjectDef* def = mode->GetMapEditor()->FindObjectDef(name);
        return def ? def->GetObject() : nullptr;
    }
};
} // namespace

TEST_F(CampaignRun, TheCheckpointHoldsUntilTheWinClearsIt)
{
    ASSERT_TRUE(Load());
    ASSERT_NE(mode->GetPlayerObject(), nullptr) << "the map's player slot drives a tank";
    // No build is selected here (as when a mission starts straight from the command line): the slot keeps the
    // map's own build, so the tank has its model and its body.
    ASSERT_EQ(GetSettings().GetSelectedStack(), nullptr);
    const TankObject* tank = mode->GetPlayerObject()->AsTank();
    ASSERT_NE(tank, nullptr);
    EXPECT_NE(tank->model, nullptr);
    EXPECT_NE(tank->physicsTank, nullptr);
    EXPECT_EQ(ObjectOf("cp_box_001"), nullptr) << "no checkpoint yet";
    for (int i = 0; i < 24 && mode->GetCheckpoint() == 0; ++i)
        Step();
    EXPECT_EQ(mode->GetCheckpoint(), 1);
    // The opening cinematic, skipped with the skip button once it has run its second.
    ASSERT_NE(mode->GetCamera(), nullptr);
    EXPECT_EQ(mode->GetCamera()->mode, CAMERA_MODE_PLAY_VIEW);
    EXPECT_NE(mode->GetCinematicTrigger(), nullptr);
    for (int i = 0; i < 24 && !mode->IsCameraTimerDone(); ++i)
        Step();
    // A field of view the cinematic changed comes back with the skip.
    const float keptFov = mode->GetCamera()->savedFov;
    mode->GetCamera()->fov = mode->GetCamera()->fovTarget = keptFov * 0.5f;
    GameAction skip(CAMPAIGN_ACTION_SKIP_CINEMATIC, GameActionState::Begin);
    EXPECT_TRUE(mode->OnControl(skip));
    EXPECT_FLOAT_EQ(mode->GetCamera()->fovTarget, keptFov);
    Step();
    EXPECT_NE(mode->GetCamera()->mode, CAMERA_MODE_PLAY_VIEW);
    EXPECT_EQ(mode->GetCamera()->target, mode->GetPlayerObject());
    {
        Settings saved;
        saved.Load();
        MissionList& missions = MissionList::GetInstance();
        EXPECT_EQ(saved.unlocks.missionCheckPoint[missions.Get(missions.FindIndex("sample_c1"))->campaignId], 1);
    }
    // A new load starts at the checkpoint.
    Unload();
    ASSERT_TRUE(Load());
    EXPECT_NE(ObjectOf("cp_box_001"), nullptr);
    for (int i = 0; i < 48; ++i)
        Step();
    EXPECT_NE(mode->GetMatchState(), MATCH_STATE_OVER) << "won only once the enemy box is gone";
    GameObject* enemy = ObjectOf("enemy_001");
    ASSERT_NE(enemy, nullptr);
    enemy->SetState(GAMEOBJECT_DESTROYED);
    for (int i = 0; i < 24 && mode->GetMatchState() != MATCH_STATE_OVER; ++i)
        Step();
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    ASSERT_NE(mode->GetResultInfo(), nullptr);
    EXPECT_EQ(mode->GetResultInfo()->kind, KELVO_RESULT_WON);
    EXPECT_TRUE(CampaignEndMenuFrame::GetInstance()->won);
    Settings saved;
    saved.Load();
    // Progress is stored under the missions' own campaign ids, never another mission's.
    MissionList& missions = MissionList::GetInstance();
    const int c1Id = missions.Get(missions.FindIndex("sample_c1"))->campaignId;
    const int c2Id = missions.Get(missions.FindIndex("sample_c2"))->campaignId;
    EXPECT_EQ(saved.unlocks.missionUnlocks[c1Id], 3) << "medal 2 stored as 3";
    EXPECT_EQ(saved.unlocks.missionUnlocks[c2Id], 1) << "sample_c2 unlocked";
    EXPECT_EQ(saved.unlocks.missionCheckPoint[c1Id], 0);
    for (const char* other : {"cmp_escort", "cmp_defend"})
        EXPECT_EQ(saved.unlocks.missionUnlocks[missions.Get(missions.FindIndex(other))->campaignId],
                  Settings().unlocks.missionUnlocks[missions.Get(missions.FindIndex(other))->campaignId])
            << other << " untouched";
    const int c2 = MissionList::GetInstance().FindIndex("sample_c2");
    ASSERT_GE(c2, 0);
    EXPECT_GE(saved.unlocks.missionUnlocks[c2], 1) << "named in the unlocks text";
}
