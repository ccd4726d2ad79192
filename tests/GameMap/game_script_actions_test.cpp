// The game's script actions in the scripts of real triggers: the registration table, the name tables, the
// condition prefixes and blocks, delay, and the object and mission actions against a current game mode.
#include "Game/GameMap/Script/actions/SACamShake.h"
#include "Game/GameMap/Script/actions/SAIf.h"
#include "Game/GameMap/Script/actions/SAIf_LifeCount.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "GameObjects/CurrentModeFixture.h"
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameHUD/HudSpriteDrawer.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The game's action table, in registration order (the order keyword lookups walk).
const char* const kGameKeywords[] = {
    "else", "endif", "exit", "repeat", "if_alive", "if_dead", "if_hit", "if_lifevalue", "if_difficulty",
    "if_inside", "if_outside", "if_teamcount", "alliance", "delay", "enable", "end_mission", "message",
    "objective", "spawn", "speed", "team", "setlife", "triggerachievement", "cineCamStart", "cineCamEnd",
    "cineCamPosition", "cineCamOrient", "cineCamSpeed", "camShake", "destroy", "effect", "checkpoint", "sound",
    "effectStart", "effectStop", "if_outside", "incaprespawn", "ai_navigator_halt", "ai_navigator_follow",
    "ai_navigator_move", "ai_navigator_movepath", "ai_navigator_patrol", "ai_navigator_wander",
    "ai_armednavigator_attacktargetonly", "ai_armednavigator_defend", "ai_armednavigator_freekill",
    "ai_armednavigator_guard", "ai_armednavigator_roaming", "ai_armednavigator_move_aggressive",
    "ai_armednavigator_movepath_aggressive", "ai_armednavigator_movepath_evasive",
    "ai_armednavigator_attacktargetaggressive", "ai_navigator_teamevasion", "ai_armednavigator_settargetlist",
    "ai_armednavigator_ktm_options", "ai_armednavigator_mhws_options", "ai_armednavigator_dfd_options",
    "ai_armednavigator_bm_options", "ai_armednavigator_ktla_options", "ai_navigator_additionalpathmatchradius",
    "trainposition", "objectposition", "attachtanktotrain", "timeWarp", "derail", "toggleai", "togglecontrol",
    "changeVehicle", "spriteframe", "invincible", "hudinfo", "objectivemedal", "if_objectivemedal", "screenEffect",
    "timer", "setcontrol", "lightColor", "lightFlicker", "lightRange", "lightText", "lightAngle", "lightToggle",
    "timeOfDay", "regen_path", "radar_sweep", "if_detected", "mod_detection", "modify_stack",
};

// A bare game object without a definition behind it. Tests write its life and state straight into
// the fields, so conditions can be checked without going through damage or a real death.
struct ScriptTarget : GameObject
{
    explicit ScriptTarget(float life) : GameObject(nullptr)
    {
        // Maximum and current life start equal, so a new target counts as having 100 percent until
        // a test or a script changes its life.
        m_maxLife = life;
        m_life = life;
        SetEnabled(true);
    }
    // Dead without the effects of a death.
    void MarkDead() { m_state = GAMEOBJECT_DESTROYED; }
    // The maximum stays as it was, so 40 written to a target made with 100 reads as 40 percent.
    void SetLifeRaw(float life) { m_life = life; }
    // A stealth component (owned by the object from here).
    void GiveStealth(GameObjectStealth* stealth) { m_stealth = stealth; }
};

// Detection answers set by the test: the level others detect this object at, and the one object it sees.
struct ScriptStealth : GameObjectStealth
{
    float GetDetectedLevel() override { return level; }
    // Objects are compared by address. While seen is null no existing object matches, so a source
    // left at its defaults detects nobody.
    bool IsDetected(GameObject* object) override { return object == seen; }
    float level = 0.0f;
    GameObject* seen = nullptr;
};

// Give does what a spawn would do for the definition: it fills m_object. The object stays owned by
// the fixture's objects list, so the definition must be gone before that list is cleared.
struct ScriptTargetDef : ObjectDef
{
    void Give(GameObject* object) { m_object = object; }
};

// The lamp handed over is a local variable of the light test, so this definition too holds a
// borrowed pointer and has to be deleted before the lamp's scope ends.
struct ScriptLampDef : PointLightDef
{
    void Give(GameObject* object) { m_object = object; }
};

// Keeps what script actions ask of the mode so that tests can read it back. The starting values -1
// and null mean that nothing has been recorded. skipTrigger is borrowed from the registry and goes
// stale when the registry is emptied.
class CheckpointMode : public GameMode
{
public:
    // The parameter is one byte wide, so an identifier above 255 arrives cut down: 258 is stored
    // as 2.
    void SetCheckpoint(uint8_t value) override { checkpoint = value; }
    void SetCinematicSkip(TriggerDef* trigger, float seconds) override
    {
        skipTrigger = trigger;
        skipSeconds = seconds;
    }
    int checkpoint = -1;
    TriggerDef* skipTrigger = nullptr;
    float skipSeconds = -1.0f;
};

// A test adds definitions and triggers, calls Resolve, then drives a trigger with Update and looks
// at the mode, the HUD or the objects. Resolve has to follow the last added definition, because
// the names in a script are matched there and not while the text is parsed.
class GameScriptActionsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        checkpointMode = new CheckpointMode();
        SetCurrentGameMode(checkpointMode);
        // The inherited pointer must follow the switch; otherwise tests would prepare one mode
        // while the script actions work on another.
        mode = checkpointMode;
        hud = new TankHUD();
        mode->SetHud(hud); // owned by the mode from here
        // The HUD gets a borrowed pointer. The fixture deletes the queue itself, which is why
        // TearDown takes the pointer back from the HUD first.
        queue = new HudMessageQueue(nullptr, nullptr);
        hud->messageQueue = queue;
        // The widgets the mission actions reach, in a tree the HUD owns (not built from the HUD sheet).
        hud->root = new HudObjectGroup(nullptr, nullptr);
        hud->matchTimer = new HUDCounter(nullptr, nullptr);
        hud->root->AddChild(hud->matchTimer, true);
        hud->spriteDrawer = new HudSpriteDrawer();
        hud->root->AddChild(hud->spriteDrawer, true);
        auto* button = new HudObject(nullptr, nullptr);
        button->SetName("fireButton");
        hud->root->AddChild(button, true);
        button->absX = 100.0f; // where a layout put it
        button->absY = 50.0f;
        // The odd width makes the rounding visible: 41 / 2 is 20 in whole numbers, so the button's
        // centre is expected at 100 + 20 = 120 and not at 120.5.
        button->rectW = 41;
        button->rectH = 20;
        // Keywords are looked up among the registered prototypes, so the table must be filled
        // before any script is parsed.
        RegisterGameScriptActions();
        LinkPool::Reset();
        reader.reset(new ScriptReader());
    }
    void TearDown() override
    {
        hud->messageQueue = nullptr;
        delete queue;
        // Definitions are deleted while the objects they point to still exist; the objects go
        // afterwards.
        registry.DeleteAll();
        objects.clear();
        LinkPool::Reset();
        ScriptAction::ResetPrototypes();
        // "timeWarp" run bare sets the game's target speed to 0: later tests start at normal speed.
        TargetSpeedFactor = SpeedFactor = 1.0f;
        CurrentModeTest::TearDown();
    }
    // An object definition named name whose object (life and maximum life) exists unless life < 0.
    ScriptTarget* AddTarget(const char* name, float life)
    {
        // A negative life registers the definition alone, which is how a target that is listed but
        // has not spawned is made. Otherwise the returned pointer is borrowed from objects and
        // lasts until that list is cleared.
        auto* def = new ScriptTargetDef();
        def->SetName(name);
        registry.AddDef(def);
        if (life < 0.0f)
            return nullptr;
        objects.emplace_back(new ScriptTarget(life));
        def->Give(objects.back().get());
        return objects.back().get();
    }
    // A sphere trigger of radius 10 at the origin, holding the script text (links resolved, script reset).
    TriggerDef* AddTrigger(const char* name, const char* text)
    {
        // The text is only parsed here. Its names stay unmatched until Resolve is called, so a
        // script may name definitions that are added after it, as the "self" triggers do with
        // "other".
        auto* trigger = new TriggerDef();
        trigger->SetName(name);
        trigger->SetScaleVector(Vector3(10.0f, 10.0f, 10.0f));
        registry.AddDef(trigger);
        reader->Reset();
        reader->SetText(name, text);
        // The check is the non-fatal kind because gtest's ASSERT macros work only in functions
        // returning void. After a failed parse the trigger is still returned, and the message
        // shows the text and the reader's complaint.
        EXPECT_TRUE(trigger->GetScript()->Parse(*reader)) << text << ": " << reader->GetLastMessage();
        return trigger;
    }
    // Resolves every collected name, then every script's links, then resets the scripts.
    void Resolve()
    {
        // The order matters: first the registry matches the names collected while parsing, then
        // each script picks up its own links from the registry.
        registry.ResolveLinks();
        for (BaseDef* def : registry.GetTriggerDefs())
        {
            def->AsTriggerDef()->GetScript()->ResolveLinks(&registry);
            // Puts the script back at its first action, so the next Update begins from the top.
            def->AsTriggerDef()->ResetScript();
        }
    }
    // An index at or past the count gives an empty text instead of reading a slot that holds no
    // message.
    std::u16string Message(int index) { return index < queue->GetCount() ? queue->GetSlot(index).text : u""; }

    CheckpointMode* checkpointMode = nullptr;
    TankHUD* hud = nullptr;
    HudMessageQueue* queue = nullptr;
    std::vector<std::unique_ptr<ScriptTarget>> objects;
    MapEditor registry;
    std::unique_ptr<ScriptReader> reader;
};
} // namespace

TEST_F(GameScriptActionsTest, ActionsAreRegisteredInTheGameTableOrder)
{
    // Both sizes are checked with ASSERT because the loop below indexes the expected table by the
    // prototype count and would run past its end if they differed.
    ASSERT_EQ(ScriptAction::GetPrototypeCount(), kGameScriptActionCount);
    ASSERT_EQ(int(std::size(kGameKeywords)), kGameScriptActionCount);
    for (int i = 0; i < ScriptAction::GetPrototypeCount(); ++i)
        EXPECT_STREQ(ScriptAction::GetPrototype(i)->GetKeyword(), kGameKeywords[i]) << "registration " << i + 1;
    // The second if_outside (registration 36) is never found.
    EXPECT_EQ(ScriptAction::FindPrototype("if_outside"), ScriptAction::GetPrototype(10));
    // The later entry is an object of its own, but the keyword lookup stops at the first match,
    // index 10.
    EXPECT_NE(ScriptAction::GetPrototype(35), ScriptAction::GetPrototype(10));
    // Action keywords are matched with regard to case, unlike the named values inside the
    // parentheses.
    EXPECT_EQ(ScriptAction::FindPrototype("If_Outside"), nullptr);
    EXPECT_EQ(ScriptAction::FindPrototype("camshake"), nullptr);
    ASSERT_NE(ScriptAction::FindPrototype("camShake"), nullptr);
    EXPECT_NE(dynamic_cast<SACamShake*>(ScriptAction::FindPrototype("camShake")), nullptr);
    // Indexes count from 0, so the 64th registration is at 63. Adding or removing an action
    // earlier in the table shifts these numbers.
    EXPECT_EQ(ScriptAction::FindPrototype("timeWarp"), ScriptAction::GetPrototype(63));
    EXPECT_EQ(ScriptAction::FindPrototype("derail"), ScriptAction::GetPrototype(64));
    RegisterGameScriptActions(); // a second start-up pass replaces the table
    EXPECT_EQ(ScriptAction::GetPrototypeCount(), kGameScriptActionCount);
}

TEST_F(GameScriptActionsTest, EveryKeywordParsesAndRunsWithoutParametersOrTargets)
{
    // Each action written bare (or with empty parentheses) reads, writes back to a text that reads again,
    // and runs in a trigger without targets, never stopping the game.
    for (const char* keyword : kGameKeywords)
    {
        SCOPED_TRACE(keyword);
        ScriptAction* prototype = ScriptAction::FindPrototype(keyword);
        ASSERT_NE(prototype, nullptr);
        // An action that takes parameters gets empty parentheses, so each of its values stays at
        // its default; one that takes none is written as the bare word.
        const std::string text = prototype->HasParameters() ? std::string(keyword) + "()" : std::string(keyword);
        TriggerDef* trigger = AddTrigger("t", text.c_str());
        Resolve();
        char written[4096];
        ScriptWriter writer(written, sizeof(written));
        // The written form goes through a second, independent Script, so a default value that
        // cannot be read back shows up as a parse failure.
        ASSERT_TRUE(trigger->GetScript()->Write(writer));
        Script again;
        reader->Reset();
        reader->SetText("again", written);
        EXPECT_TRUE(again.Parse(*reader)) << written;
        // Several updates let actions that wait or start over, such as "repeat", go through more
        // than one step.
        for (int i = 0; i < 3; ++i)
            trigger->Update();
        registry.DeleteAll();
    }
}

TEST_F(GameScriptActionsTest, NamedValuesReadWithoutRegardToCaseAndNumbersReadAsNumbers)
{
    // Named values are plain integers once read: ANY is -2 and INTERVAL is -3, so writing -3 gives
    // the same value as the name. Team names count from 1 but are stored from 0: TEAM1 reads 0 and
    // team32 reads 31, while the neutral team is 126.
    const struct
    {
        const char* text;
        const char* key;
        int value;
    } rows[] = {
        {"if_alive(count = any)", "count", -2},        {"if_alive(count = Any)", "count", -2},
        {"if_alive(count = ANY)", "count", -2},        {"if_alive(count = 3)", "count", 3},
        {"if_alive(count = -3)", "count", -3},         {"if_alive(count = interval)", "count", -3},
        {"if_teamcount(team = TEAM_NEUTRAL)", "team", 126}, {"if_teamcount(team = TEAM1)", "team", 0},
        {"if_teamcount(team = team32)", "team", 31},   {"if_difficulty(diff = HARD; op = GTE)", "diff", 2},
        {"enable(type = disable_all)", "type", 3},     {"end_mission(type = LOSE)", "type", 1},
    };
    for (const auto& row : rows)
    {
        Script script;
        reader->Reset();
        reader->SetText("t", row.text);
        ASSERT_TRUE(script.Parse(*reader)) << row.text;
        // FindProperty searches the list that RebuildProperties fills, so it cannot be asked
        // first.
        script.GetActions()->RebuildProperties();
        ScriptValue* value = script.GetActions()->FindProperty(row.key);
        ASSERT_NE(value, nullptr) << row.text;
        EXPECT_EQ(value->GetInt(), row.value) << row.text;
    }
}

TEST_F(GameScriptActionsTest, ConditionPrefixesSetTheirFlagsInAnyOrderAndWriteBack)
{
    // The signs set flags and do not toggle them: "!!" still negates once, it does not cancel out.
    // Spaces around a sign are accepted, and "!~" and "~!" mean the same.
    const struct
    {
        const char* text;
        bool negate, wait;
    } rows[] = {
        {"if_dead(targets = a)", false, false}, {"if_dead!(targets = a)", true, false},
        {"if_dead ~ (targets = a)", false, true}, {"if_dead~!(targets = a)", true, true},
        {"if_dead!~(targets = a)", true, true}, {"if_dead!!(targets = a)", true, false},
    };
    AddTarget("a", 100.0f);
    for (const auto& row : rows)
    {
        Script script;
        reader->Reset();
        reader->SetText("t", row.text);
        ASSERT_TRUE(script.Parse(*reader)) << row.text;
        registry.ResolveLinks();
        // The cast is unchecked and relies on every row beginning with an if_dead condition.
        auto* condition = static_cast<SAIf*>(script.GetActions());
        EXPECT_EQ(condition->negateFlag, row.negate) << row.text;
        EXPECT_EQ(condition->waitFlag, row.wait) << row.text;
        // A waiting condition is latent, meaning it may hold the script over several updates;
        // negation alone does not make it so.
        EXPECT_EQ(condition->IsLatent(), row.wait) << row.text;

        char text[512];
        ScriptWriter writer(text, sizeof(text));
        // Writing and reading again must keep both flags, and a count that was not given must
        // still come back as COUNT_ALL.
        ASSERT_TRUE(script.Write(writer));
        Script again;
        reader->Reset();
        reader->SetText("t", text);
        ASSERT_TRUE(again.Parse(*reader)) << text;
        auto* read = static_cast<SAIf_LifeCount*>(again.GetActions());
        EXPECT_EQ(read->negateFlag, row.negate) << text;
        EXPECT_EQ(read->waitFlag, row.wait) << text;
        EXPECT_EQ(read->count, COUNT_ALL) << text;
    }
}

TEST_F(GameScriptActionsTest, BlocksRunTheirBranchAndTheTriggerEndsEitherWay)
{
    // Each row runs its script for a number of updates and lists the messages expected. A trigger
    // switches itself off when its script ends, whichever branch ran, so enabledAfter is true just
    // for the waiting condition and for "repeat". The latter shows one message per update, so it
    // hands over to the next update and does not loop within one.
    const struct
    {
        const char* text;
        bool alive;
        int runs;
        // The count is held against the list length. With a alive and b not spawned, ALL needs 2
        // and fails, while 1 is met. With no targets, ALL is met as 0 of 0, but ANY needs at least
        // one and fails. INTERVAL without limits accepts the one dead entry out of two.
        std::vector<std::u16string> shown;
        bool enabledAfter;
    } rows[] = {
        {"if_alive(targets = a) message(text = \"m\") endif", true, 1, {u"m"}, false},
        {"if_alive(targets = a) message(text = \"m\") endif", false, 1, {}, false},
        {"if_alive(targets = a) message(text = \"x\") else message(text = \"y\") endif", true, 1, {u"x"}, false},
        {"if_alive(targets = a) message(text = \"x\") else message(text = \"y\") endif", false, 1, {u"y"}, false},
        {"if_dead!(targets = a) message(text = \"m\") endif", true, 1, {u"m"}, false},
        {"if_dead(targets = a) message(text = \"m\") endif", true, 1, {}, false},
        // A waiting condition holds the script until it is met.
        {"if_alive~(targets = a) message(text = \"m\") endif", false, 3, {}, true},
        // Nothing after a closed block executes.
        {"if_alive(targets = a) endif message(text = \"after\")", true, 1, {}, false},
        {"message(text = \"r\") repeat", true, 3, {u"r", u"r", u"r"}, true},
        {"exit message(text = \"m\")", true, 1, {}, false},
        {"if_alive(targets = a; count = ANY) message(text = \"m\") endif", true, 1, {u"m"}, false},
        {"if_alive(targets = a, b; count = ALL) message(text = \"m\") endif", true, 1, {}, false},
        {"if_alive(targets = a, b; count = 1) message(text = \"m\") endif", true, 1, {u"m"}, false},
        {"if_alive(count = ALL) message(text = \"m\") endif", false, 1, {u"m"}, false},
        {"if_alive(count = ANY) message(text = \"m\") endif", true, 1, {}, false},
        {"if_dead(targets = a, b; count = INTERVAL) message(text = \"m\") endif", true, 1, {u"m"}, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        ScriptTarget* a = AddTarget("a", 100.0f);
        AddTarget("b", -1.0f); // never spawned: dead, and not alive
        if (!row.alive)
            a->MarkDead();
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        // The queue outlives the row, so messages of the row before would otherwise be counted
        // again.
        queue->Clear();
        for (int i = 0; i < row.runs; ++i)
            trigger->Update();
        // A wrong count stops the test here, before the loop compares texts slot by slot.
        ASSERT_EQ(queue->GetCount(), int(row.shown.size()));
        for (size_t i = 0; i < row.shown.size(); ++i)
            EXPECT_EQ(Message(int(i)), row.shown[i]);
        EXPECT_EQ(trigger->IsEnabled(), row.enabledAfter);
        registry.DeleteAll();
        objects.clear();
    }
}

TEST_F(GameScriptActionsTest, DelayHoldsTheScriptForItsTimeInSteps)
{
    // At 24 steps a second, 2 s are 48 steps; the upper limit of 49 allows for rounding in the
    // summed float steps. Zero and negative times do not hold the script at all, so the message
    // shows in the first update.
    const struct
    {
        const char* text;
        int minSteps, maxSteps; // the step in which the message shows
    } rows[] = {
        {"delay(time = 2) message(text = \"go\")", 48, 49},
        {"delay() message(text = \"go\")", 1, 1},
        {"delay(time = -1) message(text = \"go\")", 1, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        queue->Clear();
        int step = 0;
        // The limit of 200 ends the loop if the message does not come, and the check on the
        // largest step then fails.
        while (queue->GetCount() == 0 && step < 200)
        {
            ++step;
            trigger->Update();
        }
        EXPECT_GE(step, row.minSteps);
        EXPECT_LE(step, row.maxSteps);
        // The message is the last action, so the trigger is off again after the same update that
        // showed it.
        EXPECT_FALSE(trigger->IsEnabled());
        registry.DeleteAll();
    }
}

TEST_F(GameScriptActionsTest, AWaitingDelaySavesItsRemainingTimeAndResumesThere)
{
    // One second is 24 steps. After 12 of them half the time is left, and that remainder has to
    // survive the saving.
    TriggerDef* trigger = AddTrigger("t", "delay(time = 1) message(text = \"go\")");
    Resolve();
    for (int i = 0; i < 12; ++i)
        trigger->Update();
    uint8_t bytes[64] = {};
    DataBuffer out(bytes, sizeof(bytes));
    ASSERT_TRUE(trigger->GetScript()->SaveState(out, false));
    // Resetting puts the script back to the full second, so the 12 steps expected below can come
    // only from the loaded state; without it the delay would take about 24.
    trigger->ResetScript();
    // A second buffer over the same bytes starts reading from the beginning, whereas out stands
    // behind the last byte written.
    DataBuffer in(bytes, sizeof(bytes));
    ASSERT_TRUE(trigger->GetScript()->LoadState(in));
    // The delay is still the current action, so nothing counts as done after loading.
    EXPECT_EQ(trigger->GetScript()->GetDoneCount(), 0u);
    int steps = 0;
    while (queue->GetCount() == 0 && steps < 100)
    {
        ++steps;
        trigger->Update();
    }
    // 12 updates used and 12 to go; one step either way is allowed for float rounding.
    EXPECT_NEAR(steps, 12, 1);
}

TEST_F(GameScriptActionsTest, ObjectActionsSetLifeOrRemoveTheListedObjects)
{
    // The target starts at 200 of 200. By default life is a share of the maximum: 0.5 gives 100.
    // With relative it is added to the current life: 200 - 0.25 * 200 = 150. Unknown names and
    // triggers in the list are passed over, so the row with "nobody" and "t" still sets a to 0.1 *
    // 200 = 20.
    const struct
    {
        const char* text;
        float life;
        // Right after a plain destroy the life is 0 but the state is still alive. A silent destroy
        // does the reverse: the object is marked removed and keeps its 200.
        int32_t state;
    } rows[] = {
        {"setlife(obj = a; life = 0.5)", 100.0f, GAMEOBJECT_ALIVE},
        {"setlife(obj = a; life = 30; asPercent = false)", 30.0f, GAMEOBJECT_ALIVE},
        {"setlife(obj = a; life = -0.25; relative = true)", 150.0f, GAMEOBJECT_ALIVE},
        {"setlife(obj = a; life = -0.25; relative = true; silent = true)", 150.0f, GAMEOBJECT_ALIVE},
        {"setlife(obj = a, nobody, t; life = 0.1)", 20.0f, GAMEOBJECT_ALIVE},
        {"destroy(obj = a)", 0.0f, GAMEOBJECT_ALIVE},
        {"destroy(obj = a; silent = true)", 200.0f, GAMEOBJECT_REMOVED},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        ScriptTarget* a = AddTarget("a", 200.0f);
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        trigger->Update();
        EXPECT_FLOAT_EQ(a->GetLife(), row.life);
        EXPECT_EQ(a->GetState(), row.state);
        registry.DeleteAll();
        objects.clear();
    }
}

TEST_F(GameScriptActionsTest, MissionActionsEndTheMatchRecordCheckpointsAndSwitchTriggers)
{
    // end_mission: the result record and the ended state, after its time has run out.
    TriggerDef* end = AddTrigger("end", "end_mission(type = LOSE; medal = 2; strID = 7; time = 3)");
    Resolve();
    int steps = 0;
    while (mode->GetMatchState() != MATCH_STATE_OVER && steps < 200)
    {
        ++steps;
        end->Update();
    }
    // The action holds the script for its 3 s, which at 24 steps a second makes 72 updates, and
    // the match is over only then.
    EXPECT_NEAR(steps, 72, 1);
    ASSERT_NE(mode->GetResultInfo(), nullptr);
    // The record holds LOSE as 1, the medal in valueA and the text number in valueB.
    EXPECT_EQ(mode->GetResultInfo()->kind, 1);
    EXPECT_EQ(mode->GetResultInfo()->valueA, 2);
    EXPECT_EQ(mode->GetResultInfo()->valueB, 7);
    registry.DeleteAll();

    TriggerDef* mark = AddTrigger("mark", "checkpoint(checkpointID = 258)");
    Resolve();
    mark->Update();
    // The mode takes a byte, so 258 leaves 2 after 256 is dropped.
    EXPECT_EQ(checkpointMode->checkpoint, 2);
    registry.DeleteAll();

    // Without a type the listed trigger is enabled. An unlisted number such as 7 acts as a
    // disable. DISABLE_ALL leaves a trigger that is named in the list enabled, so its row expects
    // no change to "other".
    const struct
    {
        const char* text;
        bool otherBefore, otherAfter, selfAfter;
    } rows[] = {
        {"enable(trig = other)", false, true, false},
        {"enable(trig = other; type = DISABLE)", true, false, false},
        {"enable(trig = other; type = 7)", true, false, false},
        {"enable(trig = other; type = DISABLE_ALL)", true, true, false},
        {"enable(trig = other; type = ENABLE_RANDOM)", false, true, false},
        {"enable(trig = nobody, self)", false, false, true}, // a trigger that enables itself starts again
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        TriggerDef* self = AddTrigger("self", row.text);
        TriggerDef* other = AddTrigger("other", "delay(time = 5)");
        Resolve();
        // Most rows start "other" in the opposite state to the one expected, so an action that did
        // nothing would fail them.
        other->SetEnabled(row.otherBefore);
        self->Update();
        EXPECT_EQ(other->IsEnabled(), row.otherAfter);
        EXPECT_EQ(self->IsEnabled(), row.selfAfter);
        registry.DeleteAll();
    }
}

TEST_F(GameScriptActionsTest, ComparingAndVolumeConditionsMeasureTheModeAndTheTrigger)
{
    // The value 2 is what HARD reads as, so EQ against HARD holds and LT does not. An operator
    // number outside the table, such as 9, makes the condition fail.
    mode->difficulty = 2;
    ScriptTarget* a = AddTarget("a", 100.0f);
    // The trigger has radius 10 at the origin, which puts a at 5 inside and b at 50 outside. The
    // trigger "far" sits at 50, so for a condition that names it the two change places. Without a
    // count all targets must pass, so "a, b" fails for if_inside.
    a->SetPosition(Vector3(5.0f, 0.0f, 0.0f));
    ScriptTarget* b = AddTarget("b", 100.0f);
    b->SetPosition(Vector3(50.0f, 0.0f, 0.0f));
    const struct
    {
        const char* condition;
        bool met;
    } rows[] = {
        {"if_difficulty(diff = HARD; op = EQ)", true},  {"if_difficulty(diff = HARD; op = LT)", false},
        {"if_difficulty(diff = EASY; op = GT)", true},  {"if_difficulty(diff = HARD; op = 9)", false},
        {"if_teamcount(team = TEAM2; count = 0; op = EQ)", true},
        {"if_inside(targets = a)", true},               {"if_inside(targets = a, b)", false},
        {"if_inside(targets = a, b; count = ANY)", true}, {"if_outside(targets = b)", true},
        {"if_outside(targets = a)", false},             {"if_inside(trig = far; targets = b)", true},
        {"if_inside(trig = far; targets = a)", false},
    };
    TriggerDef* far = AddTrigger("far", "");
    far->SetPosition(Vector3(50.0f, 0.0f, 0.0f));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.condition);
        const std::string text = std::string(row.condition) + " message(text = \"met\") endif";
        TriggerDef* trigger = AddTrigger("t", text.c_str());
        Resolve();
        queue->Clear();
        trigger->Update();
        EXPECT_EQ(queue->GetCount(), row.met ? 1 : 0);
        // Just this trigger is replaced between rows; a, b and "far" serve the whole table.
        // RemoveDef takes the trigger out of the registry without freeing it, so it is deleted by
        // hand.
        registry.RemoveDef(trigger);
        delete trigger;
    }
}

TEST_F(GameScriptActionsTest, LightActionsChangeTheListedLightsOnly)
{
    // The lamp starts with a range of 12. A negative range is raised to 0.001, and leaving the
    // range out sets 20, not the old value. lightText switches the lamp to Morse unless update is
    // false, in which case the text is stored and the mode stays. Listed entries that are no
    // lights change nothing.
    const struct
    {
        const char* text;
        float radius;
        int32_t mode;
        const char* morse;
    } rows[] = {
        {"lightRange(obj = lamp; range = 35)", 35.0f, LIGHT_ALWAYS_ON, nullptr},
        {"lightRange(obj = lamp; range = -1)", 0.001f, LIGHT_ALWAYS_ON, nullptr},
        {"lightRange(obj = lamp)", 20.0f, LIGHT_ALWAYS_ON, nullptr},
        {"lightRange(obj = a, nobody; range = 35)", 12.0f, LIGHT_ALWAYS_ON, nullptr},
        {"lightText(obj = lamp; text = \"SOS\")", 12.0f, LIGHT_MORSE, "SOS"},
        {"lightText(obj = lamp; text = \"HI\"; update = false)", 12.0f, LIGHT_ALWAYS_ON, "HI"},
        {"lightText(obj = a; text = \"HI\")", 12.0f, LIGHT_ALWAYS_ON, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        AddTarget("a", 100.0f);
        auto* def = new ScriptLampDef();
        def->SetName("lamp");
        // The range is set before the lamp object is built from the definition, and rows that
        // leave the light alone expect to find these 12 in it.
        def->range = 12.0f;
        registry.AddDef(def);
        PointLightObject lamp(def);
        def->Give(&lamp);
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        trigger->Update();
        EXPECT_NEAR(lamp.GetLamp().radius, row.radius, 1e-6f);
        EXPECT_EQ(lamp.GetFlickerMode(), row.mode);
        // EXPECT_STREQ treats two null pointers as equal, so a null in the table means that no
        // text was set.
        EXPECT_STREQ(lamp.GetText(), row.morse);
        // The definition still points to the local lamp, so it is deleted before the lamp leaves
        // its scope at the end of the row.
        registry.DeleteAll();
        objects.clear();
    }
}

TEST_F(GameScriptActionsTest, EffectStartStartsEffectsAndActivatesAreas)
{
    PCfgMgr::Register("script_fx.psc");
    auto* effect = new EffectDef();
    effect->SetName("fx");
    effect->particleSystemFile = DupScriptText("script_fx");
    registry.AddDef(effect);
    auto* area = new EffectAreaDef();
    area->SetName("area");
    registry.AddDef(area);
    ScriptTarget* holder = AddTarget("a", 100.0f);
    // One list mixes an effect, an area and a plain object: the effect is started, the area
    // activated and the object ignored. The object appears again as the one to attach to.
    TriggerDef* trigger = AddTrigger("t", "effectStart(object = fx, area, a; attach = a; attachmentOffset = (0, 2, 0))");
    Resolve();
    trigger->Update();
    ASSERT_NE(effect->GetSystem(), nullptr);
    // GameObject has PSystemParent among its bases, and the cast yields the address of that part,
    // which is what the system stores.
    EXPECT_EQ(effect->GetSystem()->parent, static_cast<PSystemParent*>(holder));
    EXPECT_FLOAT_EQ(effect->GetSystem()->localOffset.y, 2.0f);
    EXPECT_TRUE(area->IsActive());
    // The system's parent is the holder, so the effects are removed before the definitions and the
    // holder are deleted.
    effect->StopEffect();
    DeleteAllEffects();
    registry.DeleteAll();
    objects.clear();
}

TEST_F(GameScriptActionsTest, CameraActionsHandTheirSettingsToTheCamera)
{
    using Check = void (*)(const GameCamera&, GameObject* first, GameObject* second, CheckpointMode& mode);
    const struct
    {
        const char* text;
        // A plain function pointer is enough because the lambdas capture nothing; whatever a check
        // needs has to arrive as an argument.
        Check check;
    } rows[] = {
        // The later setting wins: the target over the point.
        {"cineCamPosition(position = (1, 2, 3); target = first; offset = (0, 1, 0))",
         [](const GameCamera& c, GameObject* first, GameObject*, CheckpointMode&) {
             EXPECT_EQ(c.moveKind, CAMERA_MOVE_ATTACHED);
             EXPECT_EQ(c.followed, first);
             EXPECT_FLOAT_EQ(c.moveOffset.y, 1.0f);
         }},
        // A definition that has not spawned: its own position plus the offset, nothing followed.
        {"cineCamPosition(target = ghost; offset = (0, 5, 0))",
         [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             EXPECT_EQ(c.moveKind, CAMERA_MOVE_POINT);
             EXPECT_EQ(c.followed, nullptr);
             // The definition stands at (10, 0, 20), and the offset (0, 5, 0) is added to that
             // once, which gives (10, 5, 20).
             EXPECT_FLOAT_EQ(c.movePoint.x, 10.0f);
             EXPECT_FLOAT_EQ(c.movePoint.y, 5.0f);
             EXPECT_FLOAT_EQ(c.movePoint.z, 20.0f);
         }},
        {"cineCamPosition(path = route; offset = (0, 3, 0))",
         [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             // The path's points are turned into a spline. Its offset is kept apart in moveOffset
             // and is not added to the points.
             EXPECT_EQ(c.moveKind, CAMERA_MOVE_SPLINE);
             ASSERT_NE(c.moveSpline, nullptr);
             EXPECT_GT(c.moveSpline->GetLength(), 0.0f);
             EXPECT_FLOAT_EQ(c.moveOffset.y, 3.0f);
         }},
        {"cineCamOrient(target = second, first)",
         [](const GameCamera& c, GameObject*, GameObject* second, CheckpointMode&) {
             // A look target is a single object, so the first entry of the list is taken and
             // "first" is ignored.
             EXPECT_EQ(c.lookKind, CAMERA_LOOK_OBJECT);
             EXPECT_EQ(c.lookObject, second);
         }},
        {"cineCamOrient(position = (4, 0, 0); GlobalPitchYawRoll = (90, 0, 0))",
         [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             EXPECT_EQ(c.lookKind, CAMERA_LOOK_FIXED);
             // Script angles are in degrees: 90 becomes 1.5707963 radians. The rotated forward
             // vectors are compared and not the quaternions, because a quaternion and its negative
             // describe the same rotation.
             const Vector3 f = Quaternion::RotateVector(c.fixedOrientation, Vector3::Forward);
             const Vector3 g = Quaternion::RotateVector(Quaternion::FromEuler(1.5707963f, 0.0f, 0.0f), Vector3::Forward);
             EXPECT_NEAR(f.x, g.x, 1e-5f);
             EXPECT_NEAR(f.z, g.z, 1e-5f);
         }},
        // Mounted overrides what came before it.
        {"cineCamOrient(target = first; mounted = true; MountedPitchYawRoll = (0, 0, 0))",
         [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             // Offset angles of 0 still switch the camera to looking relative to what it is
             // mounted on; the target set before no longer decides the view.
             EXPECT_EQ(c.lookKind, CAMERA_LOOK_RELATIVE);
         }},
        // No parameters: both slow-downs back to 0, the speeds as they were.
        {"cineCamSpeed()",
         [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             // The camera was given 3 for both times before the script ran, so the zeros come from
             // the action, while 7 and 2 are the speeds it left alone.
             EXPECT_EQ(c.moveDecelTime, 0.0f);
             EXPECT_EQ(c.lookDecelTime, 0.0f);
             EXPECT_EQ(c.moveSpeed, 7.0f);
             EXPECT_EQ(c.moveSpeedTarget, 7.0f);
             EXPECT_EQ(c.lookSpeed, 2.0f);
         }},
        {"cineCamSpeed(moveSpeed = 4; orientSpeedTarget = 0.5; orientSpeedLerpRate = 3; moveDecelerationTime = 2)",
         [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             // A speed given without a target also becomes the target, so 4 is not eased back to
             // the old 7. In the other direction, orientSpeedTarget alone leaves the current speed
             // at 2 and sets just where it is heading.
             EXPECT_EQ(c.moveSpeed, 4.0f);
             EXPECT_EQ(c.moveSpeedTarget, 4.0f);
             EXPECT_EQ(c.lookSpeed, 2.0f);
             EXPECT_EQ(c.lookSpeedTarget, 0.5f);
             EXPECT_EQ(c.lookSpeedRate, 3.0f);
             EXPECT_EQ(c.moveDecelTime, 2.0f);
         }},
        {"cineCamStart(timer = 2; skipTrigger = skipper; m_skipTimer = 1.5)",
         [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode& mode) {
             // The timer becomes the length of the view, while the skip trigger and its 1.5 s go
             // to the mode and not to the camera.
             EXPECT_EQ(c.mode, CAMERA_MODE_PLAY_VIEW);
             EXPECT_EQ(c.viewDuration, 2.0f);
             ASSERT_NE(mode.skipTrigger, nullptr);
             EXPECT_STREQ(mode.skipTrigger->GetName(), "skipper");
             EXPECT_EQ(mode.skipSeconds, 1.5f);
         }},
        {"cineCamStart(timer = 0) cineCamEnd(interpolate = false)",
         [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode& mode) {
             // Both actions run in the same update. Without interpolation the camera is free at
             // once, with no blend to wait for.
             EXPECT_EQ(c.mode, CAMERA_MODE_FREE);
             EXPECT_EQ(mode.skipTrigger, nullptr);
         }},
        {"camShake()", [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             // With no time given, the shake lasts 1 s.
             EXPECT_EQ(c.shakeTimer, 1.0f);
         }},
        {"camShake(time = 2.5)", [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             EXPECT_EQ(c.shakeTimer, 2.5f);
         }},
        // The play view does not shake.
        {"cineCamStart() camShake(time = 3)", [](const GameCamera& c, GameObject*, GameObject*, CheckpointMode&) {
             // A negative timer means that no shake is running; the request made during the play
             // view was dropped, not kept for later.
             EXPECT_LT(c.shakeTimer, 0.0f);
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        auto* camera = new GameCamera();
        // The camera gets settings unlike those the rows ask for, so a changed value and an
        // untouched one can be told apart.
        camera->SetMode(CAMERA_MODE_FREE);
        camera->SetMoveSpeed(7.0f);
        camera->SetLookSpeed(2.0f);
        camera->SetMoveDecelTime(3.0f);
        camera->SetLookDecelTime(3.0f);
        mode->SetCamera(camera); // owned by the mode from here
        ScriptTarget* first = AddTarget("first", 100.0f);
        ScriptTarget* second = AddTarget("second", 100.0f);
        auto* ghost = new ScriptTargetDef();
        ghost->SetName("ghost");
        ghost->SetPosition(Vector3(10.0f, 0.0f, 20.0f));
        registry.AddDef(ghost);
        auto* route = new MapPathDef();
        route->SetName("route");
        registry.AddDef(route);
        for (int i = 0; i < 3; ++i)
        {
            auto* point = new ScriptTargetDef();
            point->SetName(i == 0 ? "p0" : i == 1 ? "p1" : "p2");
            // The points are (0, 0, 0), (10, 0, 5) and (20, 0, 0), a bent line, which gives the
            // spline a real length.
            point->SetPosition(Vector3(float(i) * 10.0f, 0.0f, float(i % 2) * 5.0f));
            registry.AddDef(point);
            route->AddPoint(point);
        }
        route->loop = false;
        AddTrigger("skipper", "delay(time = 1)");
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        // The mode outlives the row, and a trigger recorded by an earlier row has been deleted
        // with the registry, so the pointer must be cleared before it is compared with null.
        checkpointMode->skipTrigger = nullptr;
        trigger->Update();
        EXPECT_FALSE(trigger->IsEnabled()) << "the script ran to its end";
        row.check(*camera, first, second, *checkpointMode);
        registry.DeleteAll();
        objects.clear();
    }
}

TEST_F(GameScriptActionsTest, CameraActionsWithoutACameraLetTheScriptGoOn)
{
    // The checkpoint action comes last in the script, so its number arriving at the mode shows
    // that each camera action before it returned without holding or ending the script.
    mode->SetCamera(nullptr);
    TriggerDef* trigger = AddTrigger("t", "cineCamPosition(position = (1, 2, 3)) cineCamOrient(position = (0, 0, 0)) "
                                          "cineCamSpeed(moveSpeed = 3) cineCamStart(timer = 1) camShake() cineCamEnd() "
                                          "checkpoint(checkpointID = 4)");
    Resolve();
    trigger->Update();
    EXPECT_EQ(checkpointMode->checkpoint, 4);
    EXPECT_FALSE(trigger->IsEnabled());
}

TEST_F(GameScriptActionsTest, ACinematicWithoutATimerRunsUntilItsEnd)
{
    auto* camera = new GameCamera();
    camera->SetMode(CAMERA_MODE_FREE);
    mode->SetCamera(camera);
    TriggerDef* start = AddTrigger("start", "cineCamStart(timer = 0)");
    TriggerDef* timed = AddTrigger("timed", "cineCamStart(timer = 1; interpolateAtEnd = false)");
    Resolve();
    // The timer of 0 has to replace this value. The loop below covers 5 s, well past 3 s, so an
    // old duration that was still in force would end the view.
    camera->SetViewDuration(3.0f); // left behind by an earlier cinematic
    start->Update();
    for (int i = 0; i < 24 * 5; ++i)
        camera->UpdateMatrices();
    EXPECT_EQ(camera->mode, CAMERA_MODE_PLAY_VIEW) << "no timer: until cineCamEnd";
    // The false argument ends the view without a blend, so the mode can be checked right after the
    // call.
    camera->EndCinematic(false);
    EXPECT_EQ(camera->mode, CAMERA_MODE_FREE);
    timed->SetEnabled(true);
    timed->Update();
    int steps = 0;
    // The limit of 100 keeps a view that does not end from hanging the test. One second is 24
    // steps, and one more is expected before the mode changes.
    while (camera->mode == CAMERA_MODE_PLAY_VIEW && steps < 100)
    {
        camera->UpdateMatrices();
        ++steps;
    }
    EXPECT_NEAR(steps, 25, 1) << "one second of steps";
    EXPECT_EQ(camera->mode, CAMERA_MODE_FREE);
}

TEST_F(GameScriptActionsTest, ConditionsCountAndCompareAsTheirTablesSay)
{
    const struct
    {
        // The cast: a has 40 of 100 life, a hit mark, and stealth with level 2 that sees full;
        // full has all its life and stealth that detects nothing; plain has no stealth; ghost has
        // not spawned; zone is a trigger. An unspawned entry counts as dead. Unknown counts such
        // as -7 and unknown operators such as 6 are not met.
        const char* condition;
        // The default count differs by condition: if_hit is met by one marked target out of two,
        // while if_lifevalue needs all of them. Equality allows a small error: 99.99995 equals
        // 100, but 99.9 does not. An objective that does not exist fails even "value = 0; op =
        // GTE", and "!" then turns that failure into success.
        bool met;
    } rows[] = {
        // A trigger in the list counts in N but never passes: ALL fails with one alive tank.
        {"if_alive(targets = zone, a; count = ALL)", false},
        {"if_alive(targets = zone, a; count = ANY)", true},
        {"if_alive(targets = a; count = -7)", false},
        {"if_dead(targets = ghost)", true},
        {"if_dead(targets = ghost, a; count = INTERVAL; min = 1; max = 1)", true},
        {"if_dead(targets = ghost, a; count = INTERVAL; min = 2)", false},
        // Life 40 of 100.
        {"if_lifevalue(obj = a; value = 0.5; op = LT)", true},
        {"if_lifevalue(obj = a; value = 50; op = LT; asPercentage = false)", true},
        {"if_lifevalue(obj = a; value = 0.4; op = EQ)", true},
        {"if_lifevalue(obj = a; value = 0.3; op = GTE)", true},
        {"if_lifevalue(obj = a; value = 0.3; op = NEQ)", true},
        {"if_lifevalue(obj = a; value = 0.3; op = 6)", false},
        {"if_lifevalue(obj = a, ghost; value = 0.5; op = LT)", false}, // the unspawned entry fails ALL
        {"if_lifevalue(obj = a, ghost; value = 0.5; op = LT; count = ANY)", true},
        {"if_lifevalue(obj = full; value = 99.99995; op = EQ; asPercentage = false)", true},
        {"if_lifevalue(obj = full; value = 99.99995; op = NEQ; asPercentage = false)", false},
        {"if_lifevalue(obj = full; value = 99.9; op = EQ; asPercentage = false)", false},
        {"if_hit(targets = a, full)", true},
        {"if_hit(targets = a, full; count = ALL)", false},
        {"if_hit(targets = full)", false},
        {"if_teamcount(team = TEAM2; count = 0; op = EQ)", true},
        {"if_teamcount(team = TEAM_NEUTRAL; count = 1; op = LT)", true},
        {"if_objectivemedal(objective = \"nobody\"; value = 0; op = GTE)", false},
        {"if_objectivemedal!(objective = \"nobody\"; value = 0; op = GTE)", true},
        {"if_objectivemedal(objective = \"kill\"; value = 2; op = EQ)", true},
        {"if_objectivemedal(objective = \"kill\"; value = 2; op = LT)", false},
        {"if_objectivemedal(value = 0; op = GTE)", false},
        // Without a source: anybody's detection (the target's own level); a target without stealth never.
        {"if_detected(targets = a)", true},
        {"if_detected(targets = full)", false},
        {"if_detected(targets = a, full; count = ALL)", false},
        // With a source that has stealth: what the source sees.
        {"if_detected(source = full; targets = a)", false},
        {"if_detected(source = a; targets = full)", true},
        // A source without stealth falls back to anybody's detection.
        {"if_detected(source = plain; targets = a)", true},
        {"if_detected(source = zone; targets = a)", true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.condition);
        ScriptTarget* a = AddTarget("a", 100.0f);
        // The maximum remains 100, so the same 40 serves the rows that compare a share and those
        // that compare points.
        a->SetLifeRaw(40.0f);
        a->SetHitMark(true);
        ScriptTarget* full = AddTarget("full", 100.0f);
        AddTarget("plain", 100.0f);
        AddTarget("ghost", -1.0f);
        auto* aStealth = new ScriptStealth();
        aStealth->level = 2.0f;
        // What a sees matters when a is the source; its own level of 2 matters when a is the
        // target and the source is absent or has no stealth.
        aStealth->seen = full;
        a->GiveStealth(aStealth);
        auto* fullStealth = new ScriptStealth();
        full->GiveStealth(fullStealth);
        auto* kill = new GameObjective();
        kill->SetName("kill");
        kill->SetMedal(2);
        mode->AddObjective(kill);
        AddTrigger("zone", "");
        const std::string text = std::string(row.condition) + " message(text = \"met\") endif";
        TriggerDef* trigger = AddTrigger("t", text.c_str());
        Resolve();
        queue->Clear();
        trigger->Update();
        EXPECT_EQ(queue->GetCount(), row.met ? 1 : 0);
        // The mode lasts for the whole test, so without this the objectives would pile up from row
        // to row.
        mode->ClearObjectives();
        registry.DeleteAll();
        objects.clear();
    }
}

TEST_F(GameScriptActionsTest, PrefixedConditionsOpenWhereThePlainOneDoesNot)
{
    for (const bool alive : {true, false})
        for (const char* prefix : {"", "!", "~!", "!~"})
        {
            const std::string text = std::string("if_dead") + prefix + "(targets = a) message(text = \"in\") endif";
            SCOPED_TRACE(text + (alive ? " alive" : " dead"));
            ScriptTarget* a = AddTarget("a", 100.0f);
            if (!alive)
                a->MarkDead();
            TriggerDef* trigger = AddTrigger("t", text.c_str());
            Resolve();
            queue->Clear();
            trigger->Update();
            // This holds because each prefix in the list other than the empty one contains "!";
            // adding a lone "~" would need a different test.
            const bool negated = prefix[0] != '\0';
            // A waiting condition that is not met shows nothing either, so one update is enough to
            // compare all four forms. Negated ones open for a living target, the plain one for a
            // dead one.
            EXPECT_EQ(queue->GetCount() == 1, negated ? alive : !alive);
            registry.DeleteAll();
            objects.clear();
        }
}

TEST_F(GameScriptActionsTest, AWaitingConditionGoesOnInTheFrameItIsMet)
{
    ScriptTarget* a = AddTarget("a", 100.0f);
    a->SetPosition(Vector3(50.0f, 0.0f, 0.0f));
    // The trigger's sphere has radius 10, so the target at 50 is outside and the condition waits.
    // It is moved to 1 further down.
    TriggerDef* trigger = AddTrigger("t", "if_inside~(targets = a) message(text = \"in\") endif");
    Resolve();
    queue->Clear();
    for (int frame = 0; frame < 5; ++frame)
    {
        trigger->Update();
        // The condition itself is not counted as done while it waits, so each update tests it
        // anew.
        EXPECT_EQ(trigger->GetScript()->GetDoneCount(), 0u) << "waits at the condition, frame " << frame;
        EXPECT_TRUE(trigger->IsEnabled());
    }
    EXPECT_EQ(queue->GetCount(), 0);
    a->SetPosition(Vector3(1.0f, 0.0f, 0.0f));
    trigger->Update();
    EXPECT_EQ(queue->GetCount(), 1) << "the message follows in the same frame";
    EXPECT_FALSE(trigger->IsEnabled());
}

TEST_F(GameScriptActionsTest, ObjectivesAreMadeOnceAndChangedByName)
{
    TriggerDef* first = AddTrigger("first", "objective(name = \"o\"; text = \"Go\"; obj = a; type = KILL; "
                                            "primary = false) objectivemedal(name = \"o\"; op = SET; value = 1)");
    // This run names the same objective but leaves out type, primary and obj. The type is kept,
    // while primary goes back to true and the target list is emptied.
    TriggerDef* second = AddTrigger("second", "objective(name = \"o\"; text = \"Done\"; action = COMPLETED) "
                                              "objectivemedal(name = \"o\"; op = DEC; value = 2) "
                                              "objectivemedal(name = \"fresh\")");
    AddTarget("a", 100.0f);
    Resolve();
    first->Update();
    ASSERT_EQ(mode->GetObjectives().Length(), 1);
    GameObjective* o = mode->FindObjective("o");
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->GetText(), "Go");
    EXPECT_EQ(o->GetTextId(), 0);
    EXPECT_EQ(o->GetType(), OBJECTIVE_KILL);
    EXPECT_EQ(o->GetState(), OBJECTIVE_ACTIVE);
    EXPECT_FALSE(o->IsPrimary());
    EXPECT_EQ(o->GetTargets().Length(), 1);
    EXPECT_EQ(o->GetMedal(), 1);
    second->Update();
    ASSERT_EQ(mode->GetObjectives().Length(), 2) << "the second objective run changes the first; objectivemedal "
                                                    "adds the unknown one";
    // The same address shows that the objective was changed in place and not replaced by a new one
    // of that name.
    EXPECT_EQ(mode->FindObjective("o"), o);
    EXPECT_STREQ(o->GetText(), "Done");
    EXPECT_EQ(o->GetState(), OBJECTIVE_COMPLETED);
    EXPECT_EQ(o->GetType(), OBJECTIVE_KILL) << "no type keeps the kind";
    EXPECT_TRUE(o->IsPrimary());
    EXPECT_EQ(o->GetTargets().Length(), 0);
    // 1 - 2 = -1: the medal is not held at 0.
    EXPECT_EQ(o->GetMedal(), -1);
    ASSERT_NE(mode->FindObjective("fresh"), nullptr);
    // The unknown objective is created with medal 0, and the default step then makes it 1.
    EXPECT_EQ(mode->FindObjective("fresh")->GetMedal(), 1) << "INC by 1 by default";
    mode->ClearObjectives();
}

TEST_F(GameScriptActionsTest, EndMissionTakesTheMedalFromItsObjectiveUnlessGivenOne)
{
    // With no type the kind is 2; LOSE and the unlisted type 5 both give 1. The medal and text
    // number are -1 when not given. A medal written in the action wins over the objective's, even
    // when it is 0, and a missing objective leaves -1.
    const struct
    {
        const char* text;
        int kind, medal, strId;
    } rows[] = {
        {"end_mission()", 2, -1, -1},
        {"end_mission(type = LOSE)", 1, -1, -1},
        {"end_mission(type = 5)", 1, -1, -1},
        {"end_mission(objectiveMedal = \"gold\")", 2, 2, -1},
        {"end_mission(objectiveMedal = \"gold\"; medal = 0; strID = 12)", 2, 0, 12},
        {"end_mission(objectiveMedal = \"nobody\")", 2, -1, -1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        auto* gold = new GameObjective();
        gold->SetName("gold");
        gold->SetMedal(2);
        mode->AddObjective(gold);
        // The previous row ended the match, so it is set running again; otherwise the check below
        // would pass without the action doing anything.
        mode->SetMatchState(MATCH_STATE_RUNNING);
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        trigger->Update();
        EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
        ASSERT_NE(mode->GetResultInfo(), nullptr);
        EXPECT_EQ(mode->GetResultInfo()->kind, row.kind);
        EXPECT_EQ(mode->GetResultInfo()->valueA, row.medal);
        EXPECT_EQ(mode->GetResultInfo()->valueB, row.strId);
        mode->ClearObjectives();
        registry.DeleteAll();
    }
}

TEST_F(GameScriptActionsTest, MessagesShowTheirTextAsDataAndClearDropsThePendingOnes)
{
    const struct
    {
        // With clear the waiting messages are dropped before the new one is added, so "two"
        // remains and "one" does not. A message with neither text nor identifier adds no entry,
        // not an empty one.
        const char* text;
        std::vector<std::u16string> shown;
    } rows[] = {
        {"message(text = \"one\") message(text = \"two\")", {u"one", u"two"}},
        {"message(text = \"one\") message(text = \"two\"; clear = true)", {u"two"}},
        // The identifier's text wins over the plain text (an identifier no table holds reads "DUMMY").
        {"message(text = \"plain\"; strid = \"NO_SUCH_ID\")", {u"DUMMY"}},
        // A text full of format directives is shown as it is.
        {"message(text = \"100%s %d %n\")", {u"100%s %d %n"}},
        {"message()", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        TriggerDef* trigger = AddTrigger("t", row.text);
        Resolve();
        queue->Clear();
        trigger->Update();
        ASSERT_EQ(queue->GetCount(), int(row.shown.size()));
        for (size_t i = 0; i < row.shown.size(); ++i)
            EXPECT_EQ(Message(int(i)), row.shown[i]);
        registry.DeleteAll();
    }
}

TEST_F(GameScriptActionsTest, HudActionsSetTheTimerTheSpriteFramesAndTheCheckpointNotice)
{
    // Positions on the HUD run from -1 to 1, so the button's pixel position is converted with
    // these sizes. They must be set before the script runs.
    ScreenWidth = 960;
    ScreenHeight = 640;
    TriggerDef* trigger =
        AddTrigger("t", "timer(time = 60) checkpoint(checkpointID = 3) "
                        "spriteframe(sprite = 5; frame = 0; time = 2; screenpos = (0.5, -0.5)) "
                        "spriteframe(sprite = 5; frame = 0; hudItem = \"fireButton\") "
                        "spriteframe(sprite = 5; frame = 0; hudItem = \"noSuchItem\"; screenpos = (1, 1)) "
                        "spriteframe(sprite = 99; frame = 0) spriteframe(sprite = -1) "
                        "spriteframe(sprite = 5; frame = -4) triggerachievement(achievement = \"x\")");
    Resolve();
    trigger->Update();
    EXPECT_FALSE(trigger->IsEnabled()) << "bad sprites let the script go on";
    EXPECT_FLOAT_EQ(hud->matchTimer->GetValue(), 60.0f);
    EXPECT_EQ(checkpointMode->checkpoint, 3);
    EXPECT_TRUE(hud->checkpointNotice.shown);
    EXPECT_FLOAT_EQ(hud->checkpointNotice.displayTime, 3.0f);
    EXPECT_FLOAT_EQ(hud->checkpointNotice.elapsed, 0.0f);
    // Shown for its three seconds of steps, then hidden.
    for (int i = 0; i < 70; ++i)
        hud->checkpointNotice.Update(1.0f / 24.0f);
    // 70 steps of 1/24 s are 2.92 s, just short of the 3 s. Three more make 3.04 s, and the margin
    // keeps float rounding at exactly 72 steps from deciding the result.
    EXPECT_TRUE(hud->checkpointNotice.shown);
    for (int i = 0; i < 3; ++i)
        hud->checkpointNotice.Update(1.0f / 24.0f);
    EXPECT_FALSE(hud->checkpointNotice.shown);
    // Of the six sprite actions three add an item. Sprite 99, sprite -1 and frame -4 are turned
    // away, and the unknown HUD item falls back on its screen position.
    ASSERT_EQ(hud->spriteDrawer->GetItemCount(), 3);
    const HudSpriteDrawer::HudSpriteItem* placed = hud->spriteDrawer->GetItem(0);
    EXPECT_EQ(placed->frame, 0);
    EXPECT_FLOAT_EQ(placed->lifetime, 2.0f);
    EXPECT_FLOAT_EQ(placed->position.x, 0.5f);
    EXPECT_FLOAT_EQ(placed->position.y, -0.5f);
    // The item's centre: (100 + 41 / 2) * 2 / 960 - 1 and (50 + 20 / 2) * 2 / 640 - 1.
    const HudSpriteDrawer::HudSpriteItem* attached = hud->spriteDrawer->GetItem(1);
    // In numbers this is 240 / 960 - 1 = -0.75, and for y 120 / 640 - 1 = -0.8125.
    EXPECT_FLOAT_EQ(attached->position.x, 120.0f * 2.0f / 960.0f - 1.0f);
    EXPECT_FLOAT_EQ(attached->position.y, 60.0f * 2.0f / 640.0f - 1.0f);
    // No time was given for this one, so 4 s is the default lifetime.
    EXPECT_FLOAT_EQ(attached->lifetime, 4.0f);
    EXPECT_FLOAT_EQ(hud->spriteDrawer->GetItem(2)->position.x, 1.0f);
}

TEST_F(GameScriptActionsTest, EnableRandomPicksItsOnlyEntry)
{
    // The pick is random, so one pass would prove little; over eight runs a pick outside the
    // one-entry list would have more chances to show.
    for (int run = 0; run < 8; ++run)
    {
        TriggerDef* self = AddTrigger("self", "enable(trig = other; type = ENABLE_RANDOM)");
        TriggerDef* other = AddTrigger("other", "delay(time = 5)");
        Resolve();
        other->SetEnabled(false);
        self->Update();
        EXPECT_TRUE(other->IsEnabled()) << run;
        registry.DeleteAll();
    }
    // An entry that is no trigger is picked and nothing happens.
    TriggerDef* self = AddTrigger("self", "enable(trig = a; type = ENABLE_RANDOM) enable(type = ENABLE_RANDOM)");
    AddTarget("a", 100.0f);
    Resolve();
    self->Update();
    EXPECT_FALSE(self->IsEnabled());
}

TEST_F(GameScriptActionsTest, ASpriteFrameOutsideTheTablesIsReportedOnceAndShowsNothing)
{
    // Capturing starts before the script runs, as the report is expected within the updates below.
    LogCapture log;
    // "repeat" runs the bad action again in each update, so four updates make four attempts, of
    // which one may be logged.
    TriggerDef* trigger = AddTrigger("t", "spriteframe(sprite = 99; frame = 3) repeat");
    Resolve();
    for (int i = 0; i < 4; ++i)
        trigger->Update();
    EXPECT_TRUE(trigger->IsEnabled()) << "the script goes on";
    EXPECT_EQ(hud->spriteDrawer->GetItemCount(), 0);
    const std::string text = log.Text();
    const std::string line = "spriteframe: sprite 99 has no frame 3";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    // The search goes on one character past the first match, so it finds just a further copy of
    // the line.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "reported once";
}
