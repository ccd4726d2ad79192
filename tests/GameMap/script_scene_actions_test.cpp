// The script actions that change what the player sees and hears: lights, particle effects, sounds, the sepia
// fade, the sky's clock and game time, the radar and detection switches, path regeneration, and the numbers a
// script writes that are not finite (they count as not given).
#include "Game/GameMap/Script/actions/SAScreenEffect.h"
#include "Game/GameMap/Script/actions/SATimeOfDay.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "GameObjects/CurrentModeFixture.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An object definition whose object the test hands it.
struct GivenDef : ActorDef
{
    // Links the definition to an object that the test owns, in place of spawning one.
    void Give(GameObject* object) { m_object = object; }
};

struct GivenLampDef : PointLightDef
{
    void Give(GameObject* object) { m_object = object; }
};

// A unit with a stealth component that keeps entries for actor definitions (as a tank's does).
struct StealthUnit : GameObject
{
    // CreateStealth reads the flag, so it has to run after construction; AddUnit calls Create as a
    // separate step for this.
    StealthUnit(ObjectDef* def, bool withStealth) : GameObject(def), hasStealth(withStealth) {}
    void CreateStealth() override
    {
        // Without the flag m_stealth is not set here, which gives the radar test a unit that has
        // no component.
        if (!hasStealth)
            return;
        m_stealth = new GameObjectStealth();
        m_stealth->ResetDefaults();
        m_stealth->SetOwner(this);
        // The units' definitions are GivenDef, which derives from ActorDef, so this is the kind
        // the entries must cover.
        m_stealth->AddTrackedKind(ActorDef::s_typeId);
    }
    bool hasStealth;
};

// Runs script text through real triggers. A test adds its definitions, parses a script with
// AddTrigger, calls Resolve, updates the trigger and then inspects the result. The registry owns
// the definitions, while the test owns the objects they point to.
class ScriptSceneActionsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        // The teams have to exist before AddUnit assigns a unit to one.
        mode->CreateTeams();
        // The actions must be registered before AddTrigger parses scripts that name them.
        RegisterGameScriptActions();
        LinkPool::Reset();
        // A parameter is reported once, so the record is cleared to let each test count from zero.
        ResetScriptNonFiniteReports();
        reader.reset(new ScriptReader());
        TargetSpeedFactor = 1.0f;
    }
    void TearDown() override
    {
        // Definitions hold plain pointers to the test's objects, so they are deleted while the
        // units still exist.
        registry.DeleteAll();
        DeleteAllEffects();
        units.clear();
        LinkPool::Reset();
        ScriptAction::ResetPrototypes();
        // Both speed factors are globals that outlive the fixture; a timeWarp script would
        // otherwise carry over into later tests.
        TargetSpeedFactor = 1.0f;
        SpeedFactor = 1.0f;
        CurrentModeTest::TearDown();
    }
    // Returns a trigger owned by the registry, so the pointer dies with DeleteAll. A parse error
    // fails the test without stopping it and prints the reader's last message.
    TriggerDef* AddTrigger(const char* name, const char* text)
    {
        auto* trigger = new TriggerDef();
        trigger->SetName(name);
        trigger->SetScaleVector(Vector3(10.0f, 10.0f, 10.0f));
        registry.AddDef(trigger);
        // One reader serves all triggers, so what the previous script left in it is dropped first.
        reader->Reset();
        reader->SetText(name, text);
        EXPECT_TRUE(trigger->GetScript()->Parse(*reader)) << text << ": " << reader->GetLastMessage();
        return trigger;
    }
    // Call this after the last definition is added and parsed, because scripts name objects that
    // may be registered later. Links between definitions are resolved first, then those inside
    // each script, and each script is then set to its start.
    void Resolve()
    {
        registry.ResolveLinks();
        for (BaseDef* def : registry.GetTriggerDefs())
        {
            def->AsTriggerDef()->GetScript()->ResolveLinks(&registry);
            def->AsTriggerDef()->ResetScript();
        }
    }
    // Runs the trigger step by step until its script ends; the number of steps it took (at most limit).
    static int StepsToEnd(TriggerDef* trigger, int limit)
    {
        int steps = 0;
        // A trigger is disabled when its script ends. The limit stops a script that keeps waiting,
        // so a result equal to limit can mean that it did not finish.
        while (trigger->IsEnabled() && steps < limit)
        {
            trigger->Update();
            ++steps;
        }
        return steps;
    }
    // A unit of the team at the position, in the mode, under a definition named name.
    StealthUnit* AddUnit(const char* name, int team, const Vector3& at, bool withStealth = true)
    {
        // The definition is named and registered first, so that a script can find the unit by name
        // once Resolve has run.
        auto* def = new GivenDef();
        def->SetName(name);
        registry.AddDef(def);
        units.push_back(std::make_unique<StealthUnit>(def, withStealth));
        // The vector holds pointers, so its growth does not move the units and the returned
        // address stays valid until units is cleared.
        StealthUnit* unit = units.back().get();
        unit->Create();
        unit->SetPosition(at);
        mode->AddObject(unit);
        // The unit joins the mode before it gets its team and is enabled.
        mode->GetTeamList()->SetObjectTeam(unit, team);
        mode->EnableObject(unit);
        // Actions reach the unit through its definition, so without this link they would find a
        // name but no object.
        def->Give(unit);
        return unit;
    }

    MapEditor registry;
    std::unique_ptr<ScriptReader> reader;
    std::vector<std::unique_ptr<StealthUnit>> units;
};
} // namespace

TEST_F(ScriptSceneActionsTest, LightActionsChangeLampsAndObjectLightsAsTheirKindsAllow)
{
    using Check = void (*)(const PointLightObject& lamp, GameObject& tank);
    // Each row gets a new lamp and tank, so no row depends on another. The value 1e40 is beyond
    // the float range of about 3.4e38 and so cannot be read as a finite number.
    const struct
    {
        const char* text;
        Check check;
    } rows[] = {
        // The colour written as one hexadecimal number: red, green, blue, alpha.
        {"lightColor(obj = lamp; color = FF000000)",
         [](const PointLightObject& lamp, GameObject&) {
             // The first byte, FF, is 255 of 255 and gives red 1; the following zero bytes give
             // green and blue 0.
             EXPECT_FLOAT_EQ(lamp.GetLamp().color.x, 1.0f);
             EXPECT_FLOAT_EQ(lamp.GetLamp().color.y, 0.0f);
             EXPECT_FLOAT_EQ(lamp.GetLamp().color.z, 0.0f);
         }},
        {"lightColor(obj = lamp)",
         [](const PointLightObject& lamp, GameObject&) {
             // Without a color the lamp takes the default, whose red is 245 and blue 179 out of
             // 255.
             EXPECT_NEAR(lamp.GetLamp().color.x, 245.0f / 255.0f, 1e-6f);
             EXPECT_NEAR(lamp.GetLamp().color.z, 179.0f / 255.0f, 1e-6f);
         }},
        {"lightFlicker(obj = lamp; flicker = FIRE)",
         [](const PointLightObject& lamp, GameObject&) {
             EXPECT_EQ(lamp.GetFlickerMode(), LIGHT_FIRE);
             EXPECT_EQ(lamp.GetFlickerTime(), 0.0f);
         }},
        // Another object's light has no flicker: nothing changes, the script goes on.
        {"lightFlicker(obj = tank; flicker = BROKEN_BULB)",
         [](const PointLightObject& lamp, GameObject& tank) {
             // The lamp is checked as well, to show that the action did not fall on the wrong
             // object.
             EXPECT_EQ(lamp.GetFlickerMode(), LIGHT_ALWAYS_ON);
             EXPECT_FALSE(tank.IsLightWanted());
         }},
        {"lightToggle(obj = tank)",
         [](const PointLightObject&, GameObject& tank) { EXPECT_TRUE(tank.IsLightWanted()); }},
        {"lightToggle(obj = tank) lightToggle(obj = tank; on = false)",
         [](const PointLightObject&, GameObject& tank) { EXPECT_FALSE(tank.IsLightWanted()); }},
        {"lightToggle(obj = lamp; on = false)",
         [](const PointLightObject& lamp, GameObject&) { EXPECT_FALSE(lamp.IsLampOn()); }},
        // 180 degrees is pi: the spot becomes a point light.
        {"lightAngle(obj = lamp; angle = 180)",
         [](const PointLightObject& lamp, GameObject&) {
             // A scale of 0 with a bias of 1 stands for no cone, while the 60 degree row below
             // expects a negative scale.
             EXPECT_EQ(lamp.GetLamp().coneScale, 0.0f);
             EXPECT_EQ(lamp.GetLamp().coneBias, 1.0f);
         }},
        {"lightAngle(obj = lamp; angle = 60)",
         [](const PointLightObject& lamp, GameObject&) {
             // Scripts give degrees and the lamp keeps radians: 60 degrees is pi / 3, about
             // 1.0472.
             EXPECT_NEAR(lamp.GetLamp().coneAngle, 1.0471976f, 1e-5f);
             EXPECT_LT(lamp.GetLamp().coneScale, 0.0f);
         }},
        // Not finite: not given, the cone stays as it was.
        {"lightAngle(obj = lamp; angle = 1e40)",
         [](const PointLightObject& lamp, GameObject&) { EXPECT_NEAR(lamp.GetLamp().coneAngle, 0.5f, 1e-6f); }},
        {"lightRange(obj = lamp; range = -1e40)",
         [](const PointLightObject& lamp, GameObject&) { EXPECT_NEAR(lamp.GetLamp().radius, 12.0f, 1e-6f); }},
        {"lightText(obj = lamp; text = \"SOS\") lightFlicker(obj = lamp; flicker = ALWAYS_OFF)",
         [](const PointLightObject& lamp, GameObject&) {
             // Both actions run in the same update, and the text stays although the lamp is set to
             // be off.
             EXPECT_EQ(lamp.GetFlickerMode(), LIGHT_ALWAYS_OFF);
             EXPECT_STREQ(lamp.GetText(), "SOS");
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        auto* lampDef = new GivenLampDef();
        lampDef->SetName("lamp");
        // Set before the lamp is built from the definition; the row with a refused range expects
        // this 12 as the radius.
        lampDef->range = 12.0f;
        registry.AddDef(lampDef);
        PointLightObject lamp(lampDef);
        // The lamp starts as a spot of 0.5 radians, so the 180 degree row is a real change and the
        // refused angle has a value to keep.
        lamp.SetSpotAngle(0.5f);
        lampDef->Give(&lamp);
        auto* tankDef = new GivenDef();
        tankDef->SetName("tank");
        registry.AddDef(tankDef);
        GameObject tank(tankDef);
        tankDef->Give(&tank);
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        // None of these actions waits, so one update takes even a script of two actions to its
        // end.
        trigger->Update();
        EXPECT_FALSE(trigger->IsEnabled()) << "the script ran to its end";
        row.check(lamp, tank);
        // Some rows leave the tank's light wanted; it is switched off while the tank and its
        // definition both exist.
        tank.SetLightEnabled(false);
        // Deleted before the lamp and tank leave scope, since the definitions point at them. It
        // also frees the names for the next row.
        registry.DeleteAll();
    }
}

TEST_F(ScriptSceneActionsTest, EffectsAppearAtTheirPlaceOnTheGroundOrNotAtAll)
{
    // Makes the name known to the effect system; no_such_fx.psc is left out, so that row creates
    // nothing.
    PCfgMgr::Register("script_fx.psc");
    Scene scene;
    const struct
    {
        const char* text;
        float ground; // the terrain's level; NAN: no terrain
        bool made;
        // With onGround the written height of 50 is replaced by the terrain's, but not below 0:
        // level 12 gives 12, level -5 gives 0, and no terrain gives 0 too.
        Vector3 at;
    } rows[] = {
        {"effect(file = \"script_fx.psc\"; position = (3, 50, 4); onGround = true)", 12.0f, true, {3, 12, 4}},
        {"effect(file = \"script_fx.psc\"; position = (3, 50, 4); onGround = true)", -5.0f, true, {3, 0, 4}},
        {"effect(file = \"script_fx.psc\"; position = (3, 50, 4); onGround = true)", NAN, true, {3, 0, 4}},
        {"effect(file = \"script_fx.psc\"; position = (3, 50, 4))", 12.0f, true, {3, 50, 4}},
        // In the frame of the listed object's definition (it has not spawned).
        {"effect(file = \"script_fx.psc\"; object = post; position = (0, 1, 0))", NAN, true, {7, 1, -2}},
        // A not-finite position counts as not given: the origin of the frame.
        {"effect(file = \"script_fx.psc\"; object = post; position = (1e40, 0, 0))", NAN, true, {7, 0, -2}},
        {"effect(file = \"no_such_fx.psc\")", NAN, false, {}},
        {"effect(file = \"../script_fx.psc\")", NAN, false, {}},
        {"effect(file = \"/script_fx.psc\")", NAN, false, {}},
        {"effect()", NAN, false, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.text) + " over " + std::to_string(row.ground));
        std::unique_ptr<GeoTerrain> terrain;
        // NAN compares unequal even to itself, so the test for no terrain needs isnan.
        if (!std::isnan(row.ground))
            terrain = std::make_unique<GeoTerrain>(4, 4.0f, 1.0f, Vector3(-20.0f, row.ground, -20.0f), nullptr, 0);
        // The scene gets a plain pointer while the terrain belongs to this pass of the loop, so it
        // is cleared again before the pass ends.
        scene.world.terrain = terrain.get();
        auto* post = new GivenDef();
        post->SetName("post");
        // The post has a place but no object. An offset of (0, 1, 0) in its frame gives (7, 1,
        // -2).
        post->SetPosition(Vector3(7.0f, 0.0f, -2.0f));
        registry.AddDef(post);
        TriggerDef* trigger = AddTrigger("t", row.text);
        // AddTrigger leaves a scale of 10, which would otherwise apply to the positions written in
        // the script.
        trigger->SetScaleVector(Vector3(1.0f, 1.0f, 1.0f)); // the trigger's frame is the identity
        Resolve();
        trigger->Update();
        EXPECT_FALSE(trigger->IsEnabled());
        // New effects wait in a queue, so it is flushed before they are counted.
        FlushEffectQueues();
        // With the count known to be one, the first live effect is the one this row made.
        ASSERT_EQ(GetLiveEffectCount(), row.made ? 1 : 0);
        if (row.made)
        {
            auto* system = dynamic_cast<PSystem*>(FirstLiveEffect());
            ASSERT_NE(system, nullptr);
            EXPECT_NEAR(system->position.x, row.at.x, 1e-4f);
            EXPECT_NEAR(system->position.y, row.at.y, 1e-4f);
            EXPECT_NEAR(system->position.z, row.at.z, 1e-4f);
        }
        DeleteAllEffects();
        scene.world.terrain = nullptr;
        registry.DeleteAll();
    }
}

TEST_F(ScriptSceneActionsTest, FileNamesThatLeaveTheDataFoldersAreRefusedAndReported)
{
    // The names climb out at the start, begin at the root, or climb out midway: fx/../../x.psc
    // goes down one folder and up two, ending one above.
    for (const char* text : {"sound(file = \"../secret.wav\")", "sound(file = \"/etc/passwd\"; ismusic = true)",
                             "effect(file = \"fx/../../x.psc\")"})
    {
        SCOPED_TRACE(text);
        // A new capture for each row, so a refusal found in the log belongs to this name.
        LogCapture log;
        TriggerDef* trigger = AddTrigger("t", text);
        Resolve();
        trigger->Update();
        EXPECT_FALSE(trigger->IsEnabled()) << "the script goes on";
        EXPECT_NE(log.Text().find("is refused"), std::string::npos);
        registry.DeleteAll();
    }
    // A plain name that is missing is no refusal: nothing plays and nothing is said about the name's form.
    LogCapture log;
    // Both kinds of sound, effect and music, are tried with a plain name.
    TriggerDef* trigger = AddTrigger("t", "sound(file = \"missing.wav\") sound(file = \"missing.ogg\"; ismusic = true)");
    Resolve();
    trigger->Update();
    EXPECT_FALSE(trigger->IsEnabled());
    EXPECT_EQ(log.Text().find("is refused"), std::string::npos);
}

TEST_F(ScriptSceneActionsTest, TheSepiaFadeWaitsItsTimeInStepsWhileTheLevelMoves)
{
    Scene scene;
    const struct
    {
        const char* text;
        float start;
        float end;
        // A second is 24 steps, so two seconds take 48. Without a usable time the level jumps to
        // its end in one step, and the unknown effect 7 leaves it at 0.5 without waiting.
        int steps;
    } rows[] = {
        {"screenEffect(effect = SEPIA; time = 2)", 0.0f, 1.0f, 48},
        {"screenEffect(effect = COLOR; time = 1)", 1.0f, 0.0f, 24},
        {"screenEffect(effect = SEPIA)", 0.0f, 1.0f, 1},
        {"screenEffect(effect = SEPIA; time = 1e40)", 0.0f, 1.0f, 1},
        {"screenEffect(effect = 7; time = 2)", 0.5f, 0.5f, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        scene.world.screenEffectLevel = row.start;
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        float previous = row.start;
        bool monotonic = true;
        int steps = 0;
        // The limit lies far above the longest row's 48 steps, so a fade that does not end fails
        // the count instead of hanging the test.
        while (trigger->IsEnabled() && steps < 200)
        {
            trigger->Update();
            ++steps;
            const float level = GetScreenEffectLevel();
            // The direction follows from the row: SEPIA must not fall and COLOR must not rise at
            // any step. Equal neighbours are allowed.
            monotonic = monotonic && (row.end >= row.start ? level >= previous : level <= previous);
            previous = level;
        }
        // One step of slack covers rounding in the summed time.
        EXPECT_NEAR(steps, row.steps, 1);
        EXPECT_TRUE(monotonic);
        // The end is compared exactly, so the fade has to land on its target and leave no
        // remainder.
        EXPECT_EQ(GetScreenEffectLevel(), row.end);
        registry.DeleteAll();
    }
}

TEST_F(ScriptSceneActionsTest, TheSkysClockRunsPastMidnightToItsTimeAndTimeWarpSetsTheTarget)
{
    // Phase 0 is 6 o'clock and 0.5 is noon, so 1 unit is 12 hours. The night runs from -1 at 18
    // o'clock back up to 0: 20 o'clock is two hours in, or -1 + 2/12 = -0.8333.
    EXPECT_NEAR(SkyPhaseToHours(0.5f), 12.0f, 1e-5f);
    EXPECT_NEAR(SkyPhaseToHours(-1.0f), 18.0f, 1e-5f);
    EXPECT_NEAR(SkyHoursToPhase(20.0f), -0.8333333f, 1e-5f);
    EXPECT_NEAR(SkyHoursToPhase(6.0f), 0.0f, 1e-5f);
    AtmosphereState& sky = EnsureAtmosphereState();
    // The sky's state is shared beyond this test, so its phase is saved here and put back after
    // the loop.
    const float savedPhase = sky.current[ENV_SUN_ELEVATION];
    const struct
    {
        const char* text;
        float from; // clock hours
        // At speed 1 an hour takes 24 steps. From 20 to 6 o'clock is 10 hours, or 240 steps; from
        // 8 to 14 is 6 hours, which speed 2 halves from 144 to 72.
        float steps;
        float to;
    } rows[] = {
        {"timeOfDay(time = 6; speed = 1)", 20.0f, 240.0f, 6.0f}, // ten real seconds, past midnight
        {"timeOfDay(time = 14; speed = 2)", 8.0f, 72.0f, 14.0f},
        {"timeOfDay(time = 1e40)", 8.0f, 1.0f, 8.0f},            // not given: nothing to wait for
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        sky.current[ENV_SUN_ELEVATION] = SkyHoursToPhase(row.from);
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        // The limit of 1000 leaves ample room above the longest row's 240 steps.
        const int steps = StepsToEnd(trigger, 1000);
        EXPECT_NEAR(steps, row.steps, 1.0f);
        // The tolerance of 0.1 hours is a little more than one step at speed 2, which is 1/12 of
        // an hour.
        EXPECT_NEAR(SkyPhaseToHours(sky.current[ENV_SUN_ELEVATION]), row.to, 0.1f);
        if (row.steps > 1.0f)
        {
            // The mode keeps its own copy of the sun's phase, compared just for the rows in which
            // the clock ran.
            EXPECT_EQ(mode->GetSunZenith(), sky.current[ENV_SUN_ELEVATION]);
        }
        registry.DeleteAll();
    }
    sky.current[ENV_SUN_ELEVATION] = savedPhase;

    const struct
    {
        const char* text;
        // A missing ratio means 0, while one that is not finite leaves the expected target at 1,
        // the value set before each row.
        float target;
    } warps[] = {{"timeWarp()", 0.0f}, {"timeWarp(ratio = 2)", 2.0f}, {"timeWarp(ratio = 1e40)", 1.0f}};
    for (const auto& row : warps)
    {
        SCOPED_TRACE(row.text);
        // Each row starts from 1, so the previous row's target cannot pass for a result.
        TargetSpeedFactor = 1.0f;
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        trigger->Update();
        EXPECT_FALSE(trigger->IsEnabled());
        EXPECT_EQ(TargetSpeedFactor, row.target);
        registry.DeleteAll();
    }
}

TEST_F(ScriptSceneActionsTest, RadarSweepsAndDetectionSwitchesReachOnlyStealthComponents)
{
    const struct
    {
        const char* text;
        // The near unit stands 2 from spot and 10 from radar. A radius of 50 reaches it and a
        // radius of 1 does not; without targets nothing is revealed.
        float seen;   // the near unit's detection time in the source's entries afterwards
        float hidden; // the hidden unit's
        // Turns false just in the row that sets canDetect to false. That row also lists plain,
        // which has no component to change.
        bool sourceDetects;
    } rows[] = {
        {"radar_sweep(sources = radar; targets = spot; radius = 50; value = 2.5)", 2.5f, 0.0f, true},
        // No value: the component's own reveal time (5 s).
        {"radar_sweep(sources = radar; targets = spot; radius = 50)", 5.0f, 0.0f, true},
        {"radar_sweep(sources = radar; radius = 50; value = 2.5)", 0.0f, 0.0f, true},
        {"radar_sweep(sources = radar; targets = spot; radius = 1; value = 2.5)", 0.0f, 0.0f, true},
        {"radar_sweep(sources = plain; targets = spot; radius = 50; value = 2.5)", 0.0f, 0.0f, true},
        // Switched detectable again, the hidden unit shows in the next sweep.
        {"mod_detection(objects = hidden) radar_sweep(sources = radar; targets = spot; radius = 50; value = 1)",
         1.0f, 1.0f, true},
        {"mod_detection(objects = radar, plain; canDetect = false)", 0.0f, 0.0f, false},
        {"mod_detection(objects = near; isDetectable = false) radar_sweep(sources = radar; targets = spot; "
         "radius = 50; value = 1)",
         0.0f, 0.0f, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        StealthUnit* radar = AddUnit("radar", 0, Vector3());
        // The unit without a stealth component. As a source it reveals nothing, and the script
        // still runs to its end.
        AddUnit("plain", 0, Vector3(1, 0, 0), false);
        StealthUnit* near = AddUnit("near", 1, Vector3(10, 0, 0));
        StealthUnit* hidden = AddUnit("hidden", 1, Vector3(12, 0, 0));
        AddUnit("spot", 1, Vector3(8, 0, 0));
        // Hidden stays at 0 although it is within the radius, until mod_detection without
        // arguments for its switches makes it detectable again.
        hidden->GetStealth()->SetDetectable(false);
        // Refreshed after the last unit is added, so that the radar has entries for near and
        // hidden before the sweep writes to them.
        radar->GetStealth()->RefreshEntries();
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        trigger->Update();
        EXPECT_FALSE(trigger->IsEnabled());
        // Read from radar's own entries, which is why a sweep from plain leaves 0 here.
        EXPECT_FLOAT_EQ(radar->GetStealth()->GetDetectionTime(near), row.seen);
        EXPECT_FLOAT_EQ(radar->GetStealth()->GetDetectionTime(hidden), row.hidden);
        EXPECT_EQ(radar->GetStealth()->CanDetect(), row.sourceDetects);
        // Definitions go first, then each unit leaves the mode, and the units are freed last, so
        // neither keeps a pointer to a freed unit.
        registry.DeleteAll();
        for (auto& unit : units)
            mode->RemoveObject(unit.get());
        units.clear();
    }
}

TEST_F(ScriptSceneActionsTest, RegenPathRebuildsAPathAfterItsPointsMoved)
{
    auto* route = new MapPathDef();
    route->SetName("route");
    // Without the loop there is no way back to the first point, and the length is that of the
    // single stretch.
    route->loop = false;
    registry.AddDef(route);
    std::vector<ObjectDef*> points;
    for (int i = 0; i < 2; ++i)
    {
        auto* point = new GivenDef();
        point->SetName(i == 0 ? "p0" : "p1");
        point->SetPosition(Vector3(0.0f, 0.0f, -10.0f * float(i)));
        registry.AddDef(point);
        route->AddPoint(point);
        points.push_back(point);
    }
    // Built once before the move, to have a length to compare with.
    ASSERT_TRUE(route->BuildFromPoints());
    const float before = route->GetPathLength();
    ASSERT_GT(before, 1.0f);
    // Moving a point does not rebuild the path; that is left to the script.
    points[1]->SetPosition(Vector3(0.0f, 0.0f, -30.0f));
    // The list also names p0, which is a point and not a path; the action must get past it and the
    // script still end.
    TriggerDef* trigger = AddTrigger("t", "regen_path(obj = route, p0)");
    Resolve();
    trigger->Update();
    EXPECT_FALSE(trigger->IsEnabled());
    // The stretch grows from 10 to 30, three times as long, with a tolerance of 5 percent of the
    // first length.
    EXPECT_NEAR(route->GetPathLength(), 3.0f * before, 0.05f * before) << "the second point lies three times as far";
}

TEST_F(ScriptSceneActionsTest, NumbersThatAreNotFiniteCountAsNotGivenAndAreReportedOnce)
{
    auto* camera = new GameCamera();
    camera->SetMode(CAMERA_MODE_FREE);
    // The speeds and the position start at values unlike the defaults, so that a kept value can be
    // told from one that was written.
    camera->SetMoveSpeed(7.0f);
    camera->SetMoveDecelTime(3.0f);
    mode->SetCamera(camera);
    camera->PlaceAtPoint(Vector3(1.0f, 2.0f, 3.0f));
    // Six numbers here are not finite. The second position has two good coordinates, yet one bad
    // one is enough to drop the whole vector.
    TriggerDef* trigger = AddTrigger(
        "t", "cineCamPosition(position = (1e40, 0, 0)) cineCamPosition(position = (4, 5, 1e40)) "
             "cineCamSpeed(moveSpeed = -1e40; moveDecelerationTime = 1e40) camShake(time = 1e40) "
             "cineCamStart(timer = 1e40) cineCamEnd()");
    Resolve();
    trigger->Update();
    EXPECT_FALSE(trigger->IsEnabled());
    EXPECT_EQ(camera->movePoint.x, 1.0f) << "neither position was given";
    // A missing speed leaves the camera's own 7, unlike the deceleration time below, which is
    // overwritten with its default.
    EXPECT_EQ(camera->moveSpeed, 7.0f);
    EXPECT_EQ(camera->moveDecelTime, 0.0f) << "not given: the default 0";
    // A negative timer means that no shake is running.
    EXPECT_LT(camera->shakeTimer, 0.0f) << "no shake";
    EXPECT_EQ(camera->viewDuration, 0.0f);
    const int reports = GetScriptNonFiniteReportCount();
    // The six bad numbers give five reports, because both positions belong to the same parameter:
    // 1 + 2 + 1 + 1.
    EXPECT_EQ(reports, 5) << "cineCamPosition.position once, cineCamSpeed twice, camShake, cineCamStart";
    // The script has ended, so the trigger must be enabled again and its script set back to the
    // start before it can run a second time.
    trigger->SetEnabled(true);
    trigger->ResetScript();
    trigger->Update();
    EXPECT_EQ(GetScriptNonFiniteReportCount(), reports) << "each parameter is reported once";
}
