// The generated scripted mission "sample_script" played headless on a driven clock: its triggers set up the
// objectives, the opening message, the HUD timer and a sprite frame, store the checkpoint where the player
// starts, raise the objective's medal when the enemy box falls below half its life, and end the mission won with
// that medal once the box is destroyed; three seconds in, its show runs: a cut scene with the sepia fade, lamps
// changed, the train moved and derailed with a tank riding it, a radar sweep and a card added; its computer
// units follow their orders, one tank drives by the script's control vector, and the player takes a parked tank.
// Needs the build folder's data.
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeCampaign.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/actions/SAScreenEffect.h"
#include "Game/GameMap/Script/actions/SATimeOfDay.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameHUD/HudSpriteDrawer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/math/Random.h"
#include "SDK/Strings/StrMgr.h"
#include "MissionRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class ScriptRun : public MissionRunFixture<GameModeCampaign>
{
protected:
    void SetUp() override
    {
        SetUpMission("sample_script");
        // The map's own string table loads only with a language chosen.
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
    }
    void TearDown() override
    {
        MissionRunFixture<GameModeCampaign>::TearDown();
        StrMgr::Reset();
    }
    static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    NavigatorAIController* ControllerOf(const char* name)
    {
        GameObject* object = ObjectOf(name);
        GameActor* actor = object ? object->GetActor() : nullptr;
        return actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
    }
    bool Load()
    {
        return LoadMode(new GameModeCampaign(), [](GameModeCampaign& m) { m.createAllDefinitions = true; });
    }
    GameObject* ObjectOf(const char* name)
    {
        ObjectDef* def = mode->GetMapEditor()->FindObjectDef(name);
        return def ? def->GetObject() : nullptr;
    }
    // Whether a pending HUD message reads text.
    bool Shows(const std::u16string& text)
    {
        HudMessageQueue* queue = mode->GetHud() ? mode->GetHud()->messageQueue : nullptr;
        for (int i = 0; queue && i < queue->GetCount(); ++i)
        {
            // The queue breaks long texts into lines.
            std::u16string shown(queue->GetSlot(i).text);
            std::replace(shown.begin(), shown.end(), u'\n', u' ');
            if (shown == text)
                return true;
        }
        return false;
    }
};
} // namespace

TEST_F(ScriptRun, TheScriptSetsUpTheMissionAndEndsItWonWithTheObjectivesMedal)
{
    if (MissionSetUpFailed())
        return;
    ASSERT_TRUE(Load());
    ASSERT_NE(mode->GetPlayerObject(), nullptr);
    for (int i = 0; i < 3; ++i)
        Step();
    // The opening trigger: two objectives, the localized message, the timer, the sprite frame, medal 1 below
    // the hard difficulty.
    GameObjective* destroy = mode->FindObjective("destroy");
    GameObjective* survive = mode->FindObjective("survive");
    ASSERT_NE(destroy, nullptr);
    ASSERT_NE(survive, nullptr);
    EXPECT_EQ(mode->GetObjectives().Length(), 2);
    EXPECT_EQ(destroy->GetState(), OBJECTIVE_ACTIVE);
    EXPECT_EQ(destroy->GetType(), OBJECTIVE_KILL);
    EXPECT_TRUE(destroy->IsPrimary());
    EXPECT_FALSE(survive->IsPrimary());
    EXPECT_EQ(destroy->GetMedal(), 1);
    EXPECT_TRUE(Shows(u"Destroy the enemy box!"));
    auto* hud = dynamic_cast<TankHUD*>(mode->GetHud());
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->matchTimer, nullptr);
    EXPECT_GT(hud->matchTimer->GetValue(), 59.0f);
    EXPECT_LE(hud->matchTimer->GetValue(), 60.0f);
    ASSERT_NE(hud->spriteDrawer, nullptr);
    EXPECT_EQ(hud->spriteDrawer->GetItemCount(), 1);
    // The player starts inside the zone: checkpoint 1 and its notice.
    EXPECT_EQ(mode->GetCheckpoint(), 1);
    EXPECT_TRUE(hud->checkpointNotice.shown);
    EXPECT_TRUE(Shows(u"Checkpoint reached"));

    GameObject* enemy = ObjectOf("enemy_001");
    ASSERT_NE(enemy, nullptr);
    enemy->SetLife(40.0f);
    Step();
    EXPECT_EQ(destroy->GetMedal(), 2) << "below half its life";
    EXPECT_TRUE(Shows(u"The enemy box is badly damaged"));
    EXPECT_NE(mode->GetMatchState(), MATCH_STATE_OVER);

    enemy->SetState(GAMEOBJECT_DESTROYED);
    int steps = 0;
    while (mode->GetMatchState() != MATCH_STATE_OVER && steps < 24 * 4)
    {
        Step();
        ++steps;
    }
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_NEAR(steps, 48, 2) << "a delay of 1 s, then the end's own second";
    EXPECT_EQ(destroy->GetState(), OBJECTIVE_COMPLETED);
    EXPECT_EQ(survive->GetState(), OBJECTIVE_COMPLETED);
    ASSERT_NE(mode->GetResultInfo(), nullptr);
    EXPECT_EQ(mode->GetResultInfo()->kind, KELVO_RESULT_WON);
    Settings saved;
    saved.Load();
    const int id = MissionList::GetInstance().Get(slot)->campaignId;
    EXPECT_EQ(saved.unlocks.missionUnlocks[id], 3) << "medal 2 stored as 3";
}

TEST_F(ScriptRun, ThePlayersDeathLosesTheMission)
{
    if (MissionSetUpFailed())
        return;
    ASSERT_TRUE(Load());
    Step();
    ASSERT_NE(mode->GetPlayerObject(), nullptr);
    mode->GetPlayerObject()->SetState(GAMEOBJECT_DESTROYED);
    for (int i = 0; i < 24 && mode->GetMatchState() != MATCH_STATE_OVER; ++i)
        Step();
    // The campaign's own rule ends the match on the player's death in that step, before the map's script runs.
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    ASSERT_NE(mode->GetResultInfo(), nullptr);
    EXPECT_NE(mode->GetResultInfo()->kind, KELVO_RESULT_WON);
}

TEST_F(ScriptRun, TheShowRunsItsCutSceneLampsTrainAndStackTriggersToTheirEnd)
{
    if (MissionSetUpFailed())
        return;
    ASSERT_NE(GetScene(), nullptr);
    GetScene()->world.screenEffectLevel = 1.0f; // as an earlier mission could have left it
    ASSERT_TRUE(Load());
    EXPECT_EQ(GetScreenEffectLevel(), 0.0f) << "a match starts in colour";
    Step();
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    const int cameraModeBefore = camera->mode;
    ASSERT_NE(cameraModeBefore, CAMERA_MODE_PLAY_VIEW);
    auto* rider = dynamic_cast<TankObject*>(ObjectOf("rider_001"));
    ASSERT_NE(rider, nullptr);
    TankDef* riderDef = RCast<TankDef>(rider->GetDefinition());
    ASSERT_NE(riderDef, nullptr);
    auto countHeat = [&] {
        int n = 0;
        for (int i = 0; i < riderDef->GetStack()->GetCardCount(); ++i)
        {
            const CardCfg* card = riderDef->GetStack()->GetCardAt(i);
            n += card->cardData && card->cardData->name && std::string(card->cardData->name) == "HEAT";
        }
        return n;
    };
    const int heatBefore = countHeat();
    const char* show[] = {"t_cut", "t_lamps", "t_rails", "t_stack"};
    bool wasOn[4] = {};
    int cinematicSteps = 0;
    float shakeInCut = -1.0f;
    float mostSepia = 0.0f;
    int steps = 0;
    // The last trigger is switched on by the cut scene's end and runs to its own end in that same step: its card
    // tells that it ran.
    auto finished = [&] {
        for (int i = 0; i < 4; ++i)
        {
            TriggerDef* trigger = mode->GetMapEditor()->FindTriggerDef(show[i]);
            if (!trigger || !wasOn[i] || trigger->IsEnabled())
                return false;
        }
        return true;
    };
    while (!finished() && steps < 24 * 20 && mode->GetMatchState() != MATCH_STATE_OVER)
    {
        Step();
        ++steps;
        for (int i = 0; i < 4; ++i)
            if (TriggerDef* trigger = mode->GetMapEditor()->FindTriggerDef(show[i]))
                wasOn[i] = wasOn[i] || trigger->IsEnabled();
        wasOn[3] = wasOn[3] || countHeat() > heatBefore;
        cinematicSteps += camera->mode == CAMERA_MODE_PLAY_VIEW;
        if (camera->mode == CAMERA_MODE_PLAY_VIEW)
            shakeInCut = std::max(shakeInCut, camera->shakeTimer);
        mostSepia = std::max(mostSepia, GetScreenEffectLevel());
    }
    for (int i = 0; i < 4; ++i)
    {
        TriggerDef* trigger = mode->GetMapEditor()->FindTriggerDef(show[i]);
        ASSERT_NE(trigger, nullptr) << show[i];
        EXPECT_TRUE(wasOn[i]) << show[i];
        EXPECT_FALSE(trigger->IsEnabled()) << show[i] << " ran to its end";
    }
    // Three seconds' wait, then about seven seconds of show.
    EXPECT_GT(steps, 24 * 9);
    EXPECT_LT(steps, 24 * 12);
    EXPECT_NE(mode->GetMatchState(), MATCH_STATE_OVER);
    // The cut scene: about seven seconds of cinematic, then the camera is back in the mode it had.
    EXPECT_NEAR(cinematicSteps, 24 * 7, 24);
    EXPECT_EQ(camera->mode, cameraModeBefore);
    EXPECT_GT(shakeInCut, 0.0f) << "the cut scene shakes";
    EXPECT_EQ(mostSepia, 1.0f);
    EXPECT_EQ(GetScreenEffectLevel(), 0.0f) << "faded back to colour";
    // The lamps.
    auto* red = dynamic_cast<LightObject*>(ObjectOf("light_on_001"));
    ASSERT_NE(red, nullptr);
    EXPECT_FLOAT_EQ(red->GetLamp().color.x, 1.0f);
    EXPECT_FLOAT_EQ(red->GetLamp().color.y, 0.0f);
    auto* morse = dynamic_cast<LightObject*>(ObjectOf("light_morse_001"));
    ASSERT_NE(morse, nullptr);
    EXPECT_STREQ(morse->GetText(), "KORVANE");
    auto* fire = dynamic_cast<LightObject*>(ObjectOf("light_fire_001"));
    ASSERT_NE(fire, nullptr);
    EXPECT_FALSE(fire->IsLampOn());
    EXPECT_NEAR(SkyPhaseToHours(EnsureAtmosphereState().current[ENV_SUN_ELEVATION]), 17.0f, 0.2f);
    // The train and its rider.
    auto* engine = dynamic_cast<TrainObject*>(ObjectOf("train_engine"));
    auto* cart = ObjectOf("train_cart_001");
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(cart, nullptr);
    EXPECT_TRUE(engine->IsDerailed());
    EXPECT_EQ(rider->attachTarget, cart);
    // On the cart, a step behind it while the derailed cart tumbles.
    EXPECT_LT(Vector3::Distance(rider->GetPosition(), cart->GetTransform().TransformPoint(Vector3(0, 2, 0))), 2.0f);
    // The card, added to the build of the tank that stays.
    EXPECT_EQ(ObjectOf("rider_001"), rider);
    EXPECT_EQ(countHeat(), heatBefore + 1);
}

TEST_F(ScriptRun, TheOrderedUnitsFollowTheirOrdersAndThePlayerTakesTheParkedTank)
{
    if (MissionSetUpFailed())
        return;
    GlobalRandom().Seed(2024);
    ASSERT_TRUE(Load());
    Step();
    // The orders trigger ran in the first step: the third team allied both ways with the player's and the
    // boxes', the fourth with the player's, every unit ordered and shown.
    GameTeamList* teams = mode->GetTeamList();
    ASSERT_NE(teams, nullptr);
    EXPECT_EQ(teams->GetRelation(2, 0), TEAM_RELATION_ALLIED);
    EXPECT_EQ(teams->GetRelation(0, 2), TEAM_RELATION_ALLIED);
    EXPECT_EQ(teams->GetRelation(1, 2), TEAM_RELATION_ALLIED);
    EXPECT_EQ(teams->GetRelation(3, 0), TEAM_RELATION_ALLIED);
    EXPECT_EQ(teams->GetRelation(2, 3), TEAM_RELATION_ENEMY) << "the hunter's box stays its enemy";
    const char* units[] = {"patrol_001", "runner_001", "charge_001", "defender_001", "hunter_001", "driven_001"};
    for (const char* name : units)
    {
        ASSERT_NE(ControllerOf(name), nullptr) << name;
        if (std::string(name) != "driven_001")
        {
            EXPECT_TRUE(ObjectOf(name)->IsShownOnHudFlag()) << name;
        }
    }
    EXPECT_EQ(ControllerOf("patrol_001")->GetActionKind(), AI_PATROL);
    EXPECT_FLOAT_EQ(ControllerOf("patrol_001")->GetRoamRadius(), 40.0f) << "the location's size";
    EXPECT_EQ(ControllerOf("runner_001")->GetActionKind(), AI_MOVE_PATHS);
    EXPECT_EQ(ControllerOf("charge_001")->GetActionKind(), AI_HALT);
    EXPECT_EQ(ControllerOf("defender_001")->GetActionKind(), AI_DEFEND);
    EXPECT_EQ(ControllerOf("defender_001")->GetDefendedObject(), ObjectOf("charge_001"));
    NavigatorAIController* hunter = ControllerOf("hunter_001");
    EXPECT_EQ(hunter->GetActionKind(), AI_ATTACKTARGETONLY);
    EXPECT_TRUE(hunter->IsTargetListActive());
    ASSERT_EQ(hunter->GetTargetDefs().Length(), 1);
    EXPECT_EQ(hunter->GetTargetDefs()[0], mode->GetMapEditor()->FindObjectDef("target_box_001"));
    EXPECT_NEAR(hunter->GetCircleAngleIncrement(), 30.0f * 0.017453292f, 1e-5f);
    EXPECT_FALSE(hunter->GetBackOnOtherHit());
    EXPECT_TRUE(hunter->GetBackOnSelfHit());
    EXPECT_EQ(ObjectOf("parked_001"), nullptr) << "the parked tank waits for the player";

    GameObject* patrol = ObjectOf("patrol_001");
    GameObject* runner = ObjectOf("runner_001");
    GameObject* charge = ObjectOf("charge_001");
    GameObject* driven = ObjectOf("driven_001");
    const Vector3 zone = mode->GetMapEditor()->FindObjectDef("patrol_zone")
                             ? mode->GetMapEditor()->FindObjectDef("patrol_zone")->GetPosition()
                             : patrol->GetPosition();
    MapPathDef* path = RCast<MapPathDef>(mode->GetMapEditor()->FindDef("orders_path"));
    ASSERT_NE(path, nullptr);
    std::vector<Vector3> marks;
    for (int i = 0; i < path->GetPointCount(); ++i)
        marks.push_back(path->GetPointDef(i)->GetPosition());
    ASSERT_EQ(marks.size(), 3u);
    std::vector<float> closestToMark(marks.size(), 1e30f);
    const Vector3 patrolStart = patrol->GetPosition(), chargeStart = charge->GetPosition();
    const Vector3 drivenStart = driven->GetPosition();
    float farthestFromZone = 0.0f, patrolTravel = 0.0f, drivenAfterFour = 0.0f;
    Vector3 drivenReleased;
    for (int i = 1; i < 24 * 30 && mode->GetMatchState() != MATCH_STATE_OVER; ++i)
    {
        Step();
        farthestFromZone = std::max(farthestFromZone, Flat(patrol->GetPosition(), zone));
        patrolTravel = std::max(patrolTravel, Flat(patrol->GetPosition(), patrolStart));
        for (size_t m = 0; m < marks.size(); ++m)
            closestToMark[m] = std::min(closestToMark[m], Flat(runner->GetPosition(), marks[m]));
        if (i == 24 * 4 + 2)
            drivenAfterFour = Flat(driven->GetPosition(), drivenStart);
        if (i == 24 * 8)
            drivenReleased = driven->GetPosition();
    }
    ASSERT_NE(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_GT(patrolTravel, 8.0f) << "the patrolling tank drives";
    EXPECT_LT(farthestFromZone, 40.0f + 10.0f) << "and keeps to its location";
    for (size_t m = 0; m < marks.size(); ++m)
        EXPECT_LT(closestToMark[m], 6.0f + 6.0f) << "the runner passes point " << m;
    EXPECT_LT(Flat(ObjectOf("defender_001")->GetPosition(), charge->GetPosition()), 20.0f + 10.0f)
        << "the defender stays near its charge";
    EXPECT_LT(Flat(charge->GetPosition(), chargeStart), 3.0f) << "the charge halts";
    EXPECT_GT(drivenAfterFour, 5.0f) << "driven by the script's control vector";
    EXPECT_LT(Flat(driven->GetPosition(), drivenReleased), 1.0f) << "and standing once the script lets go";

    // The player drives into the garage's sphere: the script moves the player into the parked tank.
    GameObject* old = mode->GetPlayerObject();
    ASSERT_NE(old, nullptr);
    TriggerDef* garage = mode->GetMapEditor()->FindTriggerDef("t_garage");
    ASSERT_NE(garage, nullptr);
    Matrix at = old->GetTransform();
    at.SetTranslation(garage->GetPosition() + Vector3(0.0f, 1.0f, 0.0f));
    old->SetTransform(at);
    for (int i = 0; i < 3; ++i)
        Step();
    GameObject* parked = ObjectOf("parked_001");
    ASSERT_NE(parked, nullptr) << "made when the player comes";
    EXPECT_EQ(mode->GetPlayerObject(), parked);
    EXPECT_TRUE(parked->IsEnabledAndAlive());
    EXPECT_TRUE(old->IsEnabledAndAlive()) << "the old tank stays where it is";
    EXPECT_TRUE(Shows(u"You take the parked tank"));
    EXPECT_NE(mode->GetMatchState(), MATCH_STATE_OVER);
}
