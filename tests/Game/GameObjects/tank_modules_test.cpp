// A tank's pointing ray and outline: the highlight cone and its budget, detection and visibility gates,
// player mode with the HUD crosshair's target, the hostility colours and the looks from predicted damage;
// and how the tank sets up its stealth, its stationary flag and its modules.
#include "Game/Configs/VehicleParams.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectPointingModule.h"
#include "SDK/GameObjects/OutlineObjectModule.h"
#include "SDK/utils/Debug.h"
#include "support/ContinueQuietly.h"
#include "support/Pi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A tank that a mission may mark as its objective.
struct TestTank : TankObject
{
    using TankObject::TankObject;
    // Reads a plain flag, so a case can turn a tank that is already spawned into an objective
    // before the outline module asks.
    bool IsObjectiveTarget() override { return objective; }
    bool objective = false;
};

// Each test builds tanks by hand on a fresh mode and drives them through their own Update or a
// module's, without running the mode's update. The fixture owns the tanks, their defs and the
// player's actor; the mode is handed bare pointers to them.
class TankModulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        SetAssertAnswerOverride(ContinueQuietly);
        // The sweep turn is static and would otherwise carry over from the test before.
        GameObjectStealth::ResetSweepTurn();
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        // FrameTime is a global that the updates read. It is set again for each test because one
        // of them changes it to half a second.
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override
    {
        // The tanks go while the mode is still the current one. Their defs are left alone here and
        // outlive them.
        tanks.clear();
        actor.reset();
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
    }
    // An enabled, visible tank of the team; actor id -1 is a computer tank.
    TestTank* Spawn(int team, const Vector3& at, int actorId = -1)
    {
        // The def sits behind its own pointer because the tank keeps using it: growing the vector
        // must not move it.
        defs.push_back(std::make_unique<TankDef>());
        defs.back()->actorId = actorId;
        auto tank = std::make_unique<TestTank>(defs.back().get());
        tank->Create();
        tank->model = new TankAsmModel(); // an empty build makes no model; the tank owns this one
        tank->SetPosition(at);
        mode->AddObject(tank.get());
        mode->GetTeamList()->SetObjectTeam(tank.get(), team);
        mode->EnableObject(tank.get()); // hides the tank until its visibility is decided again
        tank->ForceVisibility(true);
        tank->UpdateVisibility();
        // The mode already holds the bare pointer. Moving the unique_ptr into the vector does not
        // move the tank, so that pointer and the one returned hold until the tank is erased from
        // the list.
        tanks.push_back(std::move(tank));
        return tanks.back().get();
    }
    // The local player's tank at the origin, pointing along -Z.
    TankObject* SpawnPlayer(int actorId = -1)
    {
        TankObject* tank = Spawn(0, Vector3(), actorId);
        actor = std::make_unique<GameActor>();
        actor->SetKind(ACTOR_KIND_LOCAL_PLAYER);
        actor->SetObject(tank);
        mode->SetPlayerActor(actor.get());
        return tank;
    }
    // Zero degrees is straight along the player's ray, and positive angles swing towards +X:
    // Ahead(0, 80) is (0, 0, -80) and Ahead(90, 10) is about (10, 0, 0).
    static Vector3 Ahead(float degrees, float distance)
    {
        return Vector3(std::sin(degrees * kDeg), 0.0f, -std::cos(degrees * kDeg)) * distance;
    }
    // The player's stealth has the enemy detected (or not).
    static void Detect(TankObject* player, GameObject* enemy, bool on = true)
    {
        // Writes the entry's time directly, so a test needs no stealth sweep to get a detection; a
        // time above zero stands for detected.
        player->GetStealth()->AddEntry(enemy)->time = on ? 5.0f : 0.0f;
    }
    // Updates run in spawn order. A player spawned first has therefore chosen its highlights
    // before the other tanks update in the same pass.
    void StepAll()
    {
        for (auto& t : tanks)
            t->Update();
    }
    // Asks the target's own module, not the player's list. The two can differ, since a listed tank
    // may still go without a highlight.
    static bool Highlighted(TankObject* t) { return t->GetOutlineModule()->IsHighlighted(); }

    GameMode* mode = nullptr;
    std::unique_ptr<GameActor> actor;
    // Declared before the tanks so that it is destroyed after them. Clearing the tanks between
    // cases leaves the old defs in place.
    std::vector<std::unique_ptr<TankDef>> defs;
    std::vector<std::unique_ptr<TestTank>> tanks;
};

TEST_F(TankModulesTest, AFreshPointingModulePointsFiveHundredAhead)
{
    ObjectPointingModule module;
    Vector3 at;
    module.GetPointedPosition(at);
    EXPECT_EQ(at, Vector3(0, 0, -500));
    TankObject* tank = Spawn(0, Vector3());
    tank->SetPointingTarget(Vector3(1, 0, 0));
    EXPECT_EQ(tank->GetPointingModule()->GetDirection(), Vector3(1, 0, 0));
}

// The first view angle is 45 degrees and its cone edge must fall between 4.5 and 5.5 degrees; at
// 22.5 degrees it must fall between 2 and 3. Both fit a half angle of a ninth of the view angle, 5
// and 2.5 degrees.
TEST_F(TankModulesTest, TheHighlightConeHalfAngleFollowsTheViewAngle)
{
    struct Case
    {
        float viewAngle, inside, outside; // degrees off the pointing ray
    } cases[] = {{0.7853982f, 4.5f, 5.5f}, {0.7853982f / 2.0f, 2.0f, 3.0f}};
    for (const Case& c : cases)
    {
        TankObject* player = SpawnPlayer();
        TankObject* in = Spawn(1, Ahead(c.inside, 100.0f));
        TankObject* out = Spawn(1, Ahead(c.outside, 100.0f));
        player->GetPointingModule()->SetViewAngle(c.viewAngle);
        // Only the module is updated, and nobody is detected: entering the list depends on the
        // cone, not on detection.
        player->GetOutlineModule()->Update();
        const Array<GameObject*>& list = player->GetOutlineModule()->GetHighlightList();
        EXPECT_TRUE(list.Contains(in)) << c.viewAngle;
        EXPECT_FALSE(list.Contains(out)) << c.viewAngle;
        tanks.clear();
    }
}

TEST_F(TankModulesTest, OnlyTheFiveNearestDetectedEnemiesAreHighlighted)
{
    TankObject* player = SpawnPlayer();
    std::vector<TankObject*> enemies;
    // Distances run from 120 for i = 0 down to 50 for i = 7, against the spawn order, so taking
    // the first five found would give the wrong tanks.
    for (int i = 0; i < 8; ++i)
        enemies.push_back(Spawn(1, Ahead(1.0f, 50.0f + 10.0f * (7 - i)))); // the last spawned is the nearest
    TankObject* undetected = Spawn(1, Ahead(0.5f, 20.0f));
    player->GetStealth()->RefreshEntries();
    for (TankObject* e : enemies)
        Detect(player, e);
    StepAll();
    EXPECT_TRUE(player->GetOutlineModule()->GetHighlightList().Contains(undetected));
    EXPECT_FALSE(Highlighted(undetected)) << "in the list, but the player has not detected it";
    // The five nearest detected tanks are i = 3 to 7, at 90 down to 50. The undetected one at 20
    // is nearer than all of them yet uses up none of the five places.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Highlighted(enemies[i]), i >= 3) << i;
    EXPECT_TRUE(enemies[7]->model->outlined) << "the model draws the highlight";
    EXPECT_FALSE(enemies[0]->model->outlined);
}

TEST_F(TankModulesTest, ADestroyedEnemyLeavesThePlayersHighlightList)
{
    TankObject* player = SpawnPlayer();
    TankObject* enemy = Spawn(1, Ahead(0.0f, 80.0f));
    Detect(player, enemy);
    player->Update();
    ASSERT_TRUE(player->GetOutlineModule()->GetHighlightList().Contains(enemy));
    // The enemy was spawned last, so this destroys it and leaves the player. No update follows
    // before the check: the destruction itself must take it off the list, or the next update would
    // walk a dangling pointer.
    tanks.pop_back();
    EXPECT_FALSE(player->GetOutlineModule()->GetHighlightList().Contains(enemy));
    player->Update(); // walks the list it had before rebuilding it
}

TEST_F(TankModulesTest, AnInvisibleTankIsNeverShownHighlighted)
{
    TankObject* player = SpawnPlayer();
    TankObject* enemy = Spawn(1, Ahead(0.0f, 80.0f));
    Detect(player, enemy);
    // The forced value is applied by UpdateVisibility. The enemy stays detected and dead ahead, so
    // visibility alone keeps the highlight off.
    enemy->ForceVisibility(false);
    enemy->UpdateVisibility();
    StepAll();
    EXPECT_FALSE(Highlighted(enemy));
    EXPECT_FALSE(enemy->model->outlined);
}

TEST_F(TankModulesTest, DisablingThePlayerClearsEveryHighlight)
{
    TankObject* player = SpawnPlayer();
    TankObject* enemy = Spawn(1, Ahead(0.0f, 80.0f));
    Detect(player, enemy);
    player->Update();
    ASSERT_TRUE(Highlighted(enemy));
    // No tank updates after this, so the highlight the player gave the enemy has to be cleared by
    // the disabling itself.
    mode->DisableObject(player);
    EXPECT_FALSE(Highlighted(enemy));
    EXPECT_FALSE(player->GetOutlineModule()->GetHighlightList().Contains(player));
}

// With a player on a real team, the relation between the teams decides. With no player or a
// neutral one, team 0 counts as friendly and the others as hostile. Highlighting is allowed for a
// hostile owner or an objective, and the objective row is the one where colour and permission
// part.
TEST_F(TankModulesTest, HostilityDecidesTheColoursAndWhoMayBeHighlighted)
{
    struct Case
    {
        const char* name;
        int playerTeam; // -1: no player actor
        int ownerTeam;
        bool objective;
        bool hostile;
        bool mayHighlight;
    } cases[] = {
        {"no player, team 1", -1, 1, false, true, true},
        {"no player, team 0", -1, 0, false, false, false},
        {"no player, team 0 objective", -1, 0, true, false, true},
        {"neutral owner", -1, TEAM_NEUTRAL, false, true, true},
        {"enemy of the player", 3, 4, false, true, true},
        {"ally of the player", 3, 3, false, false, false},
        {"neutral player, owner not team 0", TEAM_NEUTRAL, 5, false, true, true},
        {"neutral player, owner team 0", TEAM_NEUTRAL, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        if (c.playerTeam >= 0)
        {
            TankObject* player = SpawnPlayer();
            // SpawnPlayer always uses team 0, so the case's team has to be set before the colours
            // are resolved.
            mode->GetTeamList()->SetObjectTeam(player, c.playerTeam);
        }
        TestTank* owner = Spawn(c.ownerTeam, Vector3(0, 0, -50));
        owner->objective = c.objective;
        OutlineObjectModule* module = owner->GetOutlineModule();
        module->ResolveColours();
        EXPECT_EQ(module->GetOutlineColour(),
                  c.hostile ? OutlineObjectModule::kColourHostile : OutlineObjectModule::kColourFriendly)
            << c.name;
        EXPECT_EQ(module->MayHighlight(), c.mayHighlight) << c.name;
        EXPECT_EQ(owner->model->outlineColor, module->GetOutlineColour()) << c.name;
        tanks.clear();
        // The mode lets go of the actor before it is destroyed. The rows without a player also
        // rely on there being none left from an earlier case.
        mode->SetPlayerActor(nullptr);
        actor.reset();
    }
}

struct CrosshairCase
{
    const char* name;
    float hit, splash;
    bool invulnerable;
    Color colour;
};

class TankCrosshairLooks : public TankModulesTest, public ::testing::WithParamInterface<CrosshairCase>
{
};

// The rows fix the precedence: invulnerable beats a direct hit of 120, and a direct hit of 120
// beats the splash of 10 beside it. Splash colours the target only when the direct damage is zero.
TEST_P(TankCrosshairLooks, ThePredictedDamageChoosesTheTargetsColour)
{
    const CrosshairCase& c = GetParam();
    TankHUD* hud = new TankHUD();
    mode->SetHud(hud);
    TankObject* player = SpawnPlayer(0); // a human player's tank: player mode
    ASSERT_TRUE(player->GetOutlineModule()->IsPlayerMode());
    TankObject* target = Spawn(1, Vector3(0, 0, -60));
    target->SetInvulnerable(c.invulnerable);
    Detect(player, target);
    // Target and estimate are put in by hand; StepAll updates only the tanks, so the crosshair
    // does not work them out anew.
    hud->tankCrosshair->target = target;
    hud->tankCrosshair->damageEstimate.direct = c.hit;
    hud->tankCrosshair->damageEstimate.splash = c.splash;
    StepAll();
    EXPECT_TRUE(Highlighted(target)) << c.name;
    EXPECT_EQ(target->model->outlineColor, c.colour) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Outline, TankCrosshairLooks,
    ::testing::Values(CrosshairCase{"direct hit: red", 120.0f, 10.0f, false, OutlineObjectModule::kColourHostile},
                      CrosshairCase{"splash only: orange", 0.0f, 40.0f, false, OutlineObjectModule::kColourHostileSplash},
                      CrosshairCase{"no damage: light grey", 0.0f, 0.0f, false, OutlineObjectModule::kColourNoDamage},
                      CrosshairCase{"invulnerable: light blue", 120.0f, 0.0f, true,
                                    OutlineObjectModule::kColourInvulnerable}));

// Five spawn objects and the target make six, so all are highlighted. With six spawn objects the
// target is seventh: it is still listed, last, but gets no highlight.
TEST_F(TankModulesTest, PlayerModeTakesSpawnObjectsThenTheCrosshairTargetWithABudgetOfSix)
{
    TankHUD* hud = new TankHUD();
    mode->SetHud(hud);
    for (int spawned : {5, 6})
    {
        TankObject* player = SpawnPlayer(0);
        std::vector<TankObject*> spawns;
        // These stand behind the player, well off its pointing ray, so they can only get into the
        // list as spawn objects.
        for (int i = 0; i < spawned; ++i)
            spawns.push_back(Spawn(1, Vector3(300.0f + i, 0, 300)));
        TankObject* target = Spawn(1, Vector3(0, 0, -20)); // nearer, but it comes last
        mode->GetSpawnObjects().Clear();
        for (TankObject* s : spawns)
        {
            mode->GetSpawnObjects().Add(s);
            Detect(player, s);
        }
        Detect(player, target);
        hud->tankCrosshair->target = target;
        hud->tankCrosshair->damageEstimate.direct = 50.0f;
        StepAll();
        const Array<GameObject*>& list = player->GetOutlineModule()->GetHighlightList();
        ASSERT_EQ(list.Length(), spawned + 1);
        EXPECT_EQ(list.Last(), target);
        for (TankObject* s : spawns)
            EXPECT_TRUE(Highlighted(s));
        EXPECT_EQ(Highlighted(target), spawned < 6) << spawned << " spawn objects before it";
        // The mode's spawn list and the crosshair hold bare pointers, so both are emptied before
        // the tanks are destroyed.
        mode->GetSpawnObjects().Clear();
        hud->tankCrosshair->target = nullptr;
        tanks.clear();
        mode->SetPlayerActor(nullptr);
        actor.reset();
    }
}

// The first kind decides the mode, and only the local player's turns it on. A second kind of -1
// makes the call change nothing.
TEST_F(TankModulesTest, ActorKindChangesSwitchPlayerModeOnlyFromAPositiveKind)
{
    TankObject* tank = Spawn(0, Vector3());
    OutlineObjectModule* module = tank->GetOutlineModule();
    // Marked as resolved by hand, so that the later check shows the switch into player mode
    // discarding the colours.
    module->SetColoursResolved(true);
    tank->OnActorKindChanged(ACTOR_KIND_LOCAL_PLAYER, -1);
    EXPECT_FALSE(module->IsPlayerMode());
    tank->OnActorKindChanged(ACTOR_KIND_LOCAL_PLAYER, ACTOR_KIND_AI);
    EXPECT_TRUE(module->IsPlayerMode());
    EXPECT_FALSE(module->AreColoursResolved());
    tank->OnActorKindChanged(ACTOR_KIND_REMOTE, ACTOR_KIND_AI);
    EXPECT_FALSE(module->IsPlayerMode());
}

// A computer tank (actor id -1) gets a tenth more on both values: 1.0 becomes 1.1. For the others
// the factor is the inverse of the build's stealth value, so 0.5 gives 2.0; a value of 0 has no
// inverse and leaves the factor at 1.
TEST_F(TankModulesTest, TheStealthComesFromTheBuildsSensingValues)
{
    struct Case
    {
        int actorId;
        float detection, stealth;
        float scale, factor;
    } cases[] = {
        {-1, 1.0f, 1.0f, 1.1f, 1.1f}, {0, 2.0f, 0.5f, 2.0f, 2.0f}, {3, 1.0f, 0.0f, 1.0f, 1.0f}, // 0: factor kept
    };
    for (const Case& c : cases)
    {
        VehicleParams params;
        params.detectionVal_percent() = c.detection;
        params.stealthVal_percent() = c.stealth;
        defs.push_back(std::make_unique<TankDef>());
        defs.back()->actorId = c.actorId;
        TankObject tank(defs.back().get());
        // The values must be in place before Create, which sets up the stealth from them.
        tank.params = &params;
        tank.Create();
        GameObjectStealth* stealth = tank.GetStealth();
        ASSERT_NE(stealth, nullptr);
        EXPECT_FLOAT_EQ(stealth->GetDetectionScale(), c.scale) << c.actorId;
        EXPECT_FLOAT_EQ(stealth->GetStealthFactor(), c.factor) << c.actorId;
        EXPECT_EQ(stealth->GetOwner(), &tank);
        EXPECT_EQ(stealth->GetTrackedKinds().Length(), 3);
        // The cone's half angle is 5 degrees times the detection scale: 5.5 for the computer tank,
        // 10 for a scale of 2.
        EXPECT_NEAR(stealth->GetViewConeCos(), std::cos(c.scale * 5.0f * kDeg), 1e-6f);
    }
}

TEST_F(TankModulesTest, AStillTankBlinksOnceQuietForASecond)
{
    TankObject* tank = Spawn(0, Vector3());
    tank->SetSpeed(3.0f);
    tank->Update();
    EXPECT_FALSE(tank->IsBlinking());
    tank->SetSpeed(0.4f);
    FrameTime = 0.5f;
    tank->Update();
    EXPECT_FALSE(tank->IsBlinking()) << "half a second still";
    // Two half-second updates only reach the one-second mark; the third takes the still time to
    // 1.5 s, clearly past it.
    tank->Update();
    tank->Update();
    EXPECT_TRUE(tank->IsBlinking());
}
} // namespace
