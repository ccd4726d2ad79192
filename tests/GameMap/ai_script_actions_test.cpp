// The computer units' orders and options of mission scripts, run from real trigger scripts against units
// whose actors carry a navigator controller: which units take them, how the parameters become the
// controller's commands and settings, and what the script leaves alone.
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_SetTargetList.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "GameObjects/CurrentModeFixture.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/math/Random.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct UnitDef : ObjectDef
{
    void Give(GameObject* object) { m_object = object; }
};

// A spawned unit: its object, and an actor holding a navigator (steering) and a navigator controller.
struct Unit
{
    std::unique_ptr<GameObject> object;
    std::unique_ptr<GameActor> actor;
    NavigatorAI* navigator = nullptr;         // owned by the actor
    NavigatorAIController* controller = nullptr; // owned by the actor
};

class AIScriptActionsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        RegisterGameScriptActions();
        LinkPool::Reset();
        reader.reset(new ScriptReader());
    }
    void TearDown() override
    {
        registry.DeleteAll();
        units.clear();
        LinkPool::Reset();
        ScriptAction::ResetPrototypes();
        CurrentModeTest::TearDown();
    }
    // A unit definition named name; spawned (at the point, with a navigator controller) unless told not to.
    Unit* AddUnit(const char* name, const Vector3& at, bool spawned = true, bool withController = true)
    {
        auto* def = new UnitDef();
        def->SetName(name);
        def->SetPosition(at);
        registry.AddDef(def);
        if (!spawned)
            return nullptr;
        auto unit = std::make_unique<Unit>();
        unit->object = std::make_unique<GameObject>();
        unit->object->SetEnabled(true);
        unit->object->SetPosition(at);
        unit->actor = std::make_unique<GameActor>();
        unit->actor->SetObject(unit->object.get());
        unit->object->SetActor(unit->actor.get());
        if (withController)
        {
            unit->navigator = new NavigatorAI(2);
            unit->controller = new NavigatorAIController();
            unit->actor->SetAIAndController(unit->navigator, unit->controller);
        }
        def->Give(unit->object.get());
        units.push_back(std::move(unit));
        return units.back().get();
    }
    // A location (a definition with a position and a size).
    void AddLocation(const char* name, const Vector3& at, float size)
    {
        auto* def = new UnitDef();
        def->SetName(name);
        def->SetPosition(at);
        def->SetScaleVector(Vector3(size, size, size));
        registry.AddDef(def);
    }
    // A map path of the points, each of radius 3.
    void AddPath(const char* name, const std::vector<Vector3>& points)
    {
        auto* path = new MapPathDef();
        path->SetName(name);
        registry.AddDef(path);
        int index = 0;
        for (const Vector3& at : points)
        {
            auto* point = new UnitDef();
            point->SetName((std::string(name) + "_" + std::to_string(index++)).c_str());
            point->SetPosition(at);
            point->SetScaleVector(Vector3(3.0f, 3.0f, 3.0f));
            registry.AddDef(point);
            path->AddPoint(point);
        }
    }
    // Parses the script into a trigger, resolves every link and runs the trigger once.
    TriggerDef* Run(const char* text)
    {
        auto* trigger = new TriggerDef();
        trigger->SetName("t");
        registry.AddDef(trigger);
        reader->Reset();
        reader->SetText("t", text);
        EXPECT_TRUE(trigger->GetScript()->Parse(*reader)) << text << ": " << reader->GetLastMessage();
        registry.ResolveLinks();
        trigger->GetScript()->ResolveLinks(&registry);
        trigger->ResetScript();
        trigger->Update();
        return trigger;
    }

    MapEditor registry;
    std::unique_ptr<ScriptReader> reader;
    std::vector<std::unique_ptr<Unit>> units;
};

constexpr float kDeg = 0.017453292f;
} // namespace

TEST_F(AIScriptActionsTest, OrdersReachTheListedUnitsControllers)
{
    // Each row: the script (units a and b at (0,0,0) and (50,0,0), location "spot" at (100,0,40) of size 25,
    // path "road" of three points, target object "boss"), then what a's controller shows afterwards.
    struct Row
    {
        const char* text;
        std::function<void(NavigatorAIController&, Unit& a, Unit& boss)> check;
    };
    const Row rows[] = {
        {"ai_navigator_halt(object = a)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_EQ(c.GetActionKind(), AI_HALT); }},
        {"ai_navigator_wander(object = a)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_EQ(c.GetActionKind(), AI_WANDER); }},
        {"ai_navigator_follow(object = a; target = boss)",
         [](NavigatorAIController& c, Unit&, Unit& boss) {
             EXPECT_EQ(c.GetActionKind(), AI_FOLLOW);
             EXPECT_EQ(c.GetFollowedObject(), boss.object.get());
         }},
        // A target that is no object definition gives no order.
        {"ai_navigator_follow(object = a; target = t)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_EQ(c.GetActionKind(), AI_GUARD); }},
        {"ai_navigator_move(object = a; location = spot)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetActionKind(), AI_MOVE);
             EXPECT_FLOAT_EQ(c.GetMoveDestination().x, 100.0f);
             EXPECT_FLOAT_EQ(c.GetMoveDestination().z, 40.0f);
         }},
        // Without a location the move is not given.
        {"ai_navigator_move(object = a)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_EQ(c.GetActionKind(), AI_GUARD); }},
        // Radius -1 (the default): the location's size.
        {"ai_navigator_patrol(object = a; location = spot)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetActionKind(), AI_PATROL);
             EXPECT_FLOAT_EQ(c.GetRoamCentre().x, 100.0f);
             EXPECT_FLOAT_EQ(c.GetRoamRadius(), 25.0f);
         }},
        {"ai_navigator_patrol(object = a; location = spot; radius = 7)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_FLOAT_EQ(c.GetRoamRadius(), 7.0f); }},
        {"ai_navigator_patrol(object = a; location = spot; radius = 0)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_FLOAT_EQ(c.GetRoamRadius(), 25.0f); }},
        {"ai_navigator_movepath(object = a; path = road; loop = true)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetActionKind(), AI_MOVE_PATHS);
             EXPECT_EQ(c.GetPathPointCount(), 3);
             EXPECT_FLOAT_EQ(c.GetMaxPathDistance(), 1.0f); // the default 1 is written
         }},
        {"ai_navigator_movepath(object = a; path = road; maxPathDist = 1e37)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_FLOAT_EQ(c.GetMaxPathDistance(), 20.0f); }},
        {"ai_navigator_movepath(object = a; path = road; maxPathDist = 6)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_FLOAT_EQ(c.GetMaxPathDistance(), 6.0f); }},
        // An empty path list still gives the order (which finishes at once: the unit's default follows).
        {"ai_navigator_movepath(object = a)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetPathPointCount(), 0);
             EXPECT_FLOAT_EQ(c.GetMaxPathDistance(), 1.0f);
         }},
        {"ai_armednavigator_freekill(object = a)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_EQ(c.GetActionKind(), AI_FREEKILL); }},
        {"ai_navigator_halt(object = a) ai_armednavigator_guard(object = a)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_EQ(c.GetActionKind(), AI_GUARD); }},
        {"ai_armednavigator_roaming(object = a; location = spot; attack_radius = 80; retreat_radius = 90)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetActionKind(), AI_ROAMING);
             EXPECT_FLOAT_EQ(c.GetRoamRadius(), 25.0f);
             EXPECT_FLOAT_EQ(c.GetAttackRadius(), 80.0f);
         }},
        {"ai_armednavigator_move_aggressive(object = a; location = spot; attack_radius = 70)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetActionKind(), AI_MOVE_AGGR);
             EXPECT_FLOAT_EQ(c.GetMoveDestination().x, 100.0f);
             EXPECT_FLOAT_EQ(c.GetAttackRadius(), 70.0f);
         }},
        {"ai_armednavigator_attacktargetonly(object = a; target = boss)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_EQ(c.GetActionKind(), AI_ATTACKTARGETONLY); }},
        {"ai_armednavigator_attacktargetaggressive(object = a; target = boss; attack_radius = 60)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetActionKind(), AI_ATTACKTARGET_AGGR);
             EXPECT_FLOAT_EQ(c.GetAttackRadius(), 60.0f);
         }},
        {"ai_armednavigator_movepath_evasive(object = a; path = road; maxPathDist = 4)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetActionKind(), AI_MOVE_PATHS_EVASIVE);
             EXPECT_EQ(c.GetPathPointCount(), 3);
             EXPECT_FLOAT_EQ(c.GetMaxPathDistance(), 4.0f);
         }},
        // Defend round the location, with the defended object and the angle in radians.
        {"ai_armednavigator_defend(object = a; target = boss; location = spot; repos_angle = 90)",
         [](NavigatorAIController& c, Unit&, Unit& boss) {
             EXPECT_EQ(c.GetActionKind(), AI_DEFEND);
             EXPECT_EQ(c.GetDefendedObject(), boss.object.get());
         }},
        {"ai_navigator_teamevasion(object = a; enable = false)",
         [](NavigatorAIController&, Unit& a, Unit&) { EXPECT_FALSE(a.navigator->GetTeamMateEvasion()); }},
        {"ai_navigator_additionalpathmatchradius(object = a; radius = 9)",
         [](NavigatorAIController&, Unit& a, Unit&) { EXPECT_FLOAT_EQ(a.navigator->GetExtraMatchRadius(), 9.0f); }},
        {"ai_armednavigator_bm_options(object = a; enabled_on_other_hit = false)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_FALSE(c.GetBackOnOtherHit());
             EXPECT_TRUE(c.GetBackOnSelfHit());
         }},
        {"ai_armednavigator_dfd_options(object = a; min_dist = 33)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_FLOAT_EQ(c.GetDestinationFinishDistance(), 33.0f); }},
        {"ai_armednavigator_ktla_options(object = a; duration = 12)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_FLOAT_EQ(c.GetKillTargetLeaveAlone(), 12.0f); }},
        // Left at their defaults the angles are taken as degrees: 0.8726646 and 0.5235988 degrees.
        {"ai_armednavigator_ktm_options(object = a; enabled = false)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_FALSE(c.IsKillManeuversEnabled());
             EXPECT_FLOAT_EQ(c.GetCircleAngleIncrement(), 0.8726646f * kDeg);
         }},
        {"ai_armednavigator_ktm_options(object = a; angle_increment = 50)",
         [](NavigatorAIController& c, Unit&, Unit&) { EXPECT_FLOAT_EQ(c.GetCircleAngleIncrement(), 50.0f * kDeg); }},
        {"ai_armednavigator_mhws_options(object = a; min_dist = 80)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_TRUE(c.IsHaltWhenShootingEnabled());
             EXPECT_FLOAT_EQ(c.GetHaltMinDistance(), 80.0f);
             EXPECT_TRUE(c.IsHaltRotationEnabled());
             EXPECT_FLOAT_EQ(c.GetHaltRotationAngle(), 0.5235988f * kDeg);
         }},
        // The path run overwrites the options given before it.
        {"ai_armednavigator_mhws_options(object = a; min_dist = 80; rotation_enabled = false; rotation_angle = 45) "
         "ai_armednavigator_bm_options(object = a) "
         "ai_armednavigator_movepath_aggressive(object = a; path = road)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_EQ(c.GetActionKind(), AI_MOVE_PATHS_AGGR);
             EXPECT_FALSE(c.IsHaltWhenShootingEnabled());
             EXPECT_FLOAT_EQ(c.GetHaltMinDistance(), 60.0f);
             EXPECT_TRUE(c.IsHaltRotationEnabled());
             EXPECT_FLOAT_EQ(c.GetHaltRotationAngle(), 0.5235988f);
             EXPECT_FALSE(c.GetBackOnOtherHit());
             EXPECT_FALSE(c.GetBackOnSelfHit());
         }},
        {"ai_armednavigator_movepath_aggressive(object = a; path = road; stopToFire = true; retreatOnHit = true)",
         [](NavigatorAIController& c, Unit&, Unit&) {
             EXPECT_TRUE(c.IsHaltWhenShootingEnabled());
             EXPECT_TRUE(c.GetBackOnOtherHit());
             EXPECT_TRUE(c.GetBackOnSelfHit());
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        Unit* a = AddUnit("a", Vector3(0.0f, 0.0f, 0.0f));
        AddUnit("b", Vector3(50.0f, 0.0f, 0.0f));
        Unit* boss = AddUnit("boss", Vector3(-30.0f, 0.0f, 0.0f));
        AddLocation("spot", Vector3(100.0f, 0.0f, 40.0f), 25.0f);
        AddPath("road", {Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, 0.0f, 0.0f), Vector3(80.0f, 0.0f, 0.0f)});
        a->controller->Guard(-1.0f); // what the unit did before, so a skipped order shows
        TriggerDef* trigger = Run(row.text);
        EXPECT_FALSE(trigger->IsEnabled()) << "the script ran to its end";
        row.check(*a->controller, *a, *boss);
        EXPECT_EQ(reports, 0);
        registry.DeleteAll();
        units.clear();
    }
}

TEST_F(AIScriptActionsTest, EntriesWithoutASpawnedUnitOrController)
{
    // An empty list does nothing and the script goes on to the next action.
    Unit* a = AddUnit("a", Vector3());
    AddUnit("ghost", Vector3(), false);
    Unit* bare = AddUnit("bare", Vector3(), true, false);
    AddLocation("spot", Vector3(10.0f, 0.0f, 0.0f), 5.0f);
    a->controller->Guard(-1.0f);
    TriggerDef* trigger = Run("ai_navigator_halt() ai_navigator_wander(object = ghost, bare, spot) "
                              "ai_armednavigator_freekill(object = ghost, bare, a)");
    EXPECT_FALSE(trigger->IsEnabled());
    EXPECT_EQ(a->controller->GetActionKind(), AI_FREEKILL);
    EXPECT_EQ(bare->actor->GetController(), nullptr);
    EXPECT_EQ(reports, 0);
}

TEST_F(AIScriptActionsTest, AUnitListedTwiceTakesTheOrderTwice)
{
    // Each start of an order takes draws of the global generator: listing the unit twice draws as much as
    // giving it the order twice by hand, and more than listing it once.
    Unit* a = AddUnit("a", Vector3());
    AddLocation("spot", Vector3(10.0f, 0.0f, 0.0f), 5.0f);
    auto nextAfter = [&](const char* text, int byHand) {
        GlobalRandom().Seed(77);
        if (text)
            Run(text);
        for (int i = 0; i < byHand; ++i)
            a->controller->Patrol(Vector3(10.0f, 0.0f, 0.0f), 5.0f, -1.0f);
        return GlobalRandom().NextU64();
    };
    const uint64_t once = nextAfter("ai_navigator_patrol(object = a; location = spot)", 0);
    const uint64_t twice = nextAfter("ai_navigator_patrol(object = a, a; location = spot)", 0);
    const uint64_t byHand = nextAfter(nullptr, 2);
    EXPECT_NE(once, twice);
    EXPECT_EQ(twice, byHand);
}

TEST_F(AIScriptActionsTest, DefendWithoutALocationHoldsEachUnitsOwnPosition)
{
    Unit* a = AddUnit("a", Vector3(5.0f, 0.0f, 7.0f));
    Unit* b = AddUnit("b", Vector3(-40.0f, 0.0f, 12.0f));
    Run("ai_armednavigator_defend(object = a, b; simple_follow = false)");
    for (Unit* unit : {a, b})
    {
        EXPECT_EQ(unit->controller->GetActionKind(), AI_DEFEND);
        EXPECT_EQ(unit->controller->GetDefendedObject(), nullptr);
        // The unit stands where it defends: it holds a position round its own (between the distances).
        EXPECT_LT(Vector3::Distance(unit->controller->GetDestination(), unit->object->GetPosition()), 30.0f);
    }
}

TEST_F(AIScriptActionsTest, TargetListsAndAllowedClasses)
{
    Unit* a = AddUnit("a", Vector3());
    AddUnit("e1", Vector3(30.0f, 0.0f, 0.0f));
    AddUnit("e2", Vector3(60.0f, 0.0f, 0.0f));
    AddLocation("spot", Vector3(), 5.0f);
    NavigatorAIController& c = *a->controller;
    const int defaults = c.GetAllowedTargetClasses().Length();

    // Targets (the trigger is no object definition and is left out) with their flags.
    Run("ai_armednavigator_settargetlist(objects = a; targets = e1, t, e2; active = true; stand = false)");
    ASSERT_EQ(c.GetTargetDefs().Length(), 2);
    EXPECT_STREQ(c.GetTargetDefs()[0]->GetName(), "e1");
    EXPECT_STREQ(c.GetTargetDefs()[1]->GetName(), "e2");
    EXPECT_TRUE(c.IsTargetListActive());
    EXPECT_FALSE(c.GetStandWhenListedDead());
    EXPECT_EQ(c.GetAllowedTargetClasses().Length(), defaults) << "no class list keeps the allowed classes";

    // An empty target list keeps the list and its flags; the class list still applies: two names, two ids.
    Run("ai_armednavigator_settargetlist(objects = a; active = false; stand = true; "
        "classAllowed = \"TankDef, BoatDef\")");
    EXPECT_EQ(c.GetTargetDefs().Length(), 2);
    EXPECT_TRUE(c.IsTargetListActive());
    EXPECT_FALSE(c.GetStandWhenListedDead());
    ASSERT_EQ(c.GetAllowedTargetClasses().Length(), 2);
    EXPECT_EQ(c.GetAllowedTargetClasses()[0], SAAI_ArmedNavigator_SetTargetList::GetClassIdByName("TankDef"));
    EXPECT_EQ(c.GetAllowedTargetClasses()[1], SAAI_ArmedNavigator_SetTargetList::GetClassIdByName("BoatDef"));
    EXPECT_EQ(reports, 0);

    // A name no definition class has is reported; the others apply.
    Run("ai_armednavigator_settargetlist(objects = a; classAllowed = \"Gizmo,TankDef\")");
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(c.GetAllowedTargetClasses().Length(), 1);
    EXPECT_EQ(c.GetAllowedTargetClasses()[0], SAAI_ArmedNavigator_SetTargetList::GetClassIdByName("TankDef"));

    // Names that are no map-definition class at all, or differ in case, are unknown.
    EXPECT_EQ(SAAI_ArmedNavigator_SetTargetList::GetClassIdByName("tankdef"), -1);
    EXPECT_EQ(SAAI_ArmedNavigator_SetTargetList::GetClassIdByName("GameObject"), -1);
    EXPECT_EQ(SAAI_ArmedNavigator_SetTargetList::GetClassIdByName(""), -1);
}

TEST_F(AIScriptActionsTest, NumbersThatAreNotFiniteCountAsNotGiven)
{
    LogCapture log;
    Unit* a = AddUnit("a", Vector3());
    AddLocation("spot", Vector3(10.0f, 0.0f, 0.0f), 25.0f);
    AddPath("road", {Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, 0.0f, 0.0f)});
    NavigatorAIController& c = *a->controller;
    c.SetMaxPathDistance(8.0f);
    // 1e39 overflows a float: the action keeps the unit's own maximum path distance.
    Run("ai_navigator_movepath(object = a; path = road; maxPathDist = 1e39)");
    EXPECT_EQ(c.GetActionKind(), AI_MOVE_PATHS);
    EXPECT_FLOAT_EQ(c.GetMaxPathDistance(), 8.0f);
    // A radius that is no number patrols with the location's size; distances and angles take their defaults.
    Run("ai_navigator_patrol(object = a; location = spot; radius = -1e39)");
    EXPECT_FLOAT_EQ(c.GetRoamRadius(), 25.0f);
    Run("ai_armednavigator_dfd_options(object = a; min_dist = 1e39)");
    EXPECT_FLOAT_EQ(c.GetDestinationFinishDistance(), 20.0f);
    Run("ai_armednavigator_ktm_options(object = a; angle_increment = 1e39; min_dist = -1e39)");
    EXPECT_FLOAT_EQ(c.GetCircleAngleIncrement(), 0.8726646f * kDeg);
    EXPECT_TRUE(std::isfinite(c.GetAttackRadius()));
    // Reported once per action, however many of its numbers are bad.
    const std::string text = log.Text();
    size_t count = 0;
    for (size_t at = text.find("counts as not given"); at != std::string::npos;
         at = text.find("counts as not given", at + 1))
        ++count;
    EXPECT_EQ(count, 4u) << text;
}
