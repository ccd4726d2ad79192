// Triggers: their volumes, their runs with deferred switches, checkpoints after a load, saved states, and
// the console's "tlist" and "tstat" over the loaded map.
#include "GameObjects/CurrentModeFixture.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/ConsoleTriggers.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/GLConsole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A parameterless action that counts its executions, runs a hook and answers from a list (then 0).
class TriggerProbeAction : public ScriptAction
{
public:
    // The script text in the checkpoint test uses this keyword, so the two must stay the same.
    const char* GetKeyword() const override { return "trigger_probe"; }
    // Scripts read from text get their probes from the registered prototype through this call, so
    // a test holds no pointer to them.
    ScriptAction* New() const override { return new TriggerProbeAction(); }
    void Reset() override {}
    void DeclareProperties() override {}
    void Init() override {}
    bool HasParameters() const override { return false; }
    // The count rises before the hook runs, so a hook sees 1 during the first execution. Each
    // answer is removed as it is given, and once the list is empty every further execution returns
    // CONTINUE.
    ActionResult Execute(TriggerDef* trigger) override
    {
        ++executions;
        if (hook)
            hook(trigger);
        if (answers.empty())
            return ActionResult::CONTINUE;
        const ActionResult answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // The count, hook and answers are static because they are shared by all probes, whichever
    // trigger runs them. They outlive a test, so SetUp has to clear them.
    static inline int executions = 0;
    static inline std::function<void(TriggerDef*)> hook;
    static inline std::vector<ActionResult> answers;
};

// A game mode at a chosen checkpoint.
class AtCheckpointMode : public GameMode
{
public:
    uint8_t GetCheckpoint() override { return checkpoint; }
    // A test sets this before loading a map, as the loaded triggers are compared with it.
    uint8_t checkpoint = 0;
};

class TriggerTest : public CurrentModeTest
{
protected:
    // The order matters: the base fixture comes first, then the new mode is made current, then the
    // probe is registered, and the map is attached last.
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        SetCurrentGameMode(nullptr);
        // Both pointers name the same object: the base fixture works through mode, while
        // checkpointMode gives the tests access to the checkpoint field.
        mode = checkpointMode = new AtCheckpointMode();
        SetCurrentGameMode(mode);
        ScriptAction::ResetPrototypes();
        // Registering the prototype is what lets the keyword in a script text become a probe when
        // a map is loaded.
        ScriptAction::RegisterPrototype(new TriggerProbeAction());
        TriggerProbeAction::executions = 0;
        TriggerProbeAction::hook = nullptr;
        TriggerProbeAction::answers.clear();
        console = std::make_unique<GLConsole>();
        // The console functions work on the map of the current mode, so the triggers put in
        // registry are the ones they list and switch.
        mode->SetMapEditor(&registry);
    }
    void TearDown() override
    {
        // The mode must let go of the registry, which is a member of this fixture and is destroyed
        // after TearDown.
        mode->SetMapEditor(nullptr);
        console.reset();
        // A hook may capture a test's locals by reference, so it must not outlive that test.
        TriggerProbeAction::hook = nullptr;
        ScriptAction::ResetPrototypes();
        LinkPool::Reset();
        CurrentModeTest::TearDown();
    }
    // Builds a trigger with the given number of probes, rewinds its script and hands it to the
    // registry. The returned pointer is for use in the test; whoever deletes the trigger must
    // first take it out with RemoveDef.
    TriggerDef* AddTrigger(const char* name, int probes)
    {
        TriggerDef* trigger = new TriggerDef();
        trigger->SetName(name);
        for (int i = 0; i < probes; ++i)
            trigger->GetScript()->Append(new TriggerProbeAction());
        trigger->ResetScript();
        registry.AddDef(trigger);
        return trigger;
    }
    // Index 0 is the latest console line and larger values go back in time. Asking past the oldest
    // line gives an empty string instead of reading outside the list.
    std::string Newest(int back = 0) const
    {
        const auto& lines = console->GetLines();
        return back < static_cast<int>(lines.size()) ? lines[back].text : std::string();
    }

    AtCheckpointMode* checkpointMode = nullptr;
    std::unique_ptr<GLConsole> console;
    MapEditor registry;
};
} // namespace

TEST_F(TriggerTest, VolumesHoldTheirPoints)
{
    struct Case
    {
        const char* what;
        int shape;
        Vector3 scale;
        float yaw;
        Vector3 local; // offset from the position, in the unscaled rotated frame
        float margin;
        bool inside;
    };
    // The scale is a half extent: a box of 2 holds 1.9 but not 2.1. A margin widens the sphere, so
    // 10.5 lies within 10 + 1, but not the box. The cylinder runs along local z: (2, 2) is 2.83
    // from the axis and inside radius 3, (2.2, 2.2) is 3.11 and outside.
    const Case cases[] = {
        {"sphere 10 at 10.5, margin 1", TriggerDef::SHAPE_SPHERE, {10, 10, 10}, 0, {10.5f, 0, 0}, 1.0f, true},
        {"sphere 10 at 10.5, margin 0", TriggerDef::SHAPE_SPHERE, {10, 10, 10}, 0, {0, 0, 10.5f}, 0.0f, false},
        {"sphere holds its centre", TriggerDef::SHAPE_SPHERE, {10, 10, 10}, 0, {0, 0, 0}, 0.0f, true},
        {"box (2, 1, 1) at 1.9", TriggerDef::SHAPE_BOX, {2, 1, 1}, 0.7f, {1.9f, 0, 0}, 0.0f, true},
        {"box (2, 1, 1) at 2.1", TriggerDef::SHAPE_BOX, {2, 1, 1}, 0.7f, {2.1f, 0, 0}, 0.0f, false},
        {"box ignores the margin", TriggerDef::SHAPE_BOX, {2, 1, 1}, 0.0f, {0, 1.5f, 0}, 5.0f, false},
        {"cylinder inside its radius", TriggerDef::SHAPE_CYLINDER, {3, 3, 2}, 0, {2.0f, 2.0f, 1.5f}, 0.0f, true},
        {"cylinder beyond its radius", TriggerDef::SHAPE_CYLINDER, {3, 3, 2}, 0, {2.2f, 2.2f, 0}, 0.0f, false},
        {"cylinder beyond its length", TriggerDef::SHAPE_CYLINDER, {3, 3, 2}, 0, {0, 0, 2.1f}, 0.0f, false},
        {"flattened box holds nothing", TriggerDef::SHAPE_BOX, {2, 0, 1}, 0, {0, 0, 0}, 0.0f, false},
        {"unknown shape holds nothing", 7, {10, 10, 10}, 0, {0, 0, 0}, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        TriggerDef trigger;
        trigger.shape = c.shape;
        trigger.SetRotation(Vector3(0, c.yaw, 0));
        trigger.SetScaleVector(c.scale);
        trigger.SetPosition(Vector3(5, 2, -7));
        // Yaw is the first argument here but the y component in SetRotation. The offset is turned
        // and not scaled, so the numbers in the table are true distances along the trigger's own
        // axes.
        const Matrix rotation = Matrix::MakeEulerRotation(c.yaw, 0, 0);
        const Vector3 offset = rotation.TransformPoint(c.local);
        // The trigger stands away from the origin, so a test of the point that forgot the position
        // would fail.
        const Vector3 point(5 + offset.x, 2 + offset.y, -7 + offset.z);
        EXPECT_EQ(trigger.IsPointInside(c.margin, point), c.inside) << c.what;
    }
}

TEST_F(TriggerTest, RunsDisableAtTheEndAndSwitchesWaitForTheRun)
{
    // An empty script ends at once: the trigger disables itself on its first update.
    TriggerDef* empty = AddTrigger("empty", 0);
    registry.UpdateTriggers();
    EXPECT_FALSE(empty->IsEnabled());
    // The trigger leaves the registry before it is deleted, so that the next update does not reach
    // a dead pointer.
    registry.RemoveDef(empty);
    delete empty;

    // "tstat <name> d" from inside the trigger's own run leaves it enabled until the run ends.
    TriggerDef* gate = AddTrigger("gate", 2);
    bool enabledDuringRun = false;
    // WAIT on the second probe stops the script short of its end. What disables the trigger is
    // therefore the switch asked for in the hook, not the script running out.
    TriggerProbeAction::answers = {ActionResult::CONTINUE, ActionResult::WAIT};
    TriggerProbeAction::hook = [&](TriggerDef* trigger) {
        // The switch is asked for during the first probe only, so the second probe shows whether
        // the run goes on after it.
        if (TriggerProbeAction::executions == 1)
        {
            EXPECT_STREQ(ConsoleTriggerStatus("gate", 'd'), "");
            enabledDuringRun = trigger->IsEnabled();
        }
    };
    registry.UpdateTriggers();
    EXPECT_TRUE(enabledDuringRun);
    EXPECT_EQ(Newest(), "Trigger gate is disabled now");
    EXPECT_FALSE(gate->IsEnabled());
    EXPECT_EQ(TriggerProbeAction::executions, 2) << "the run itself went on to its end";

    // 'r' on an enabled trigger restarts its script from the first action.
    TriggerProbeAction::hook = nullptr;
    gate->SetEnabled(true);
    TriggerProbeAction::answers = {ActionResult::CONTINUE, ActionResult::WAIT};
    registry.UpdateTriggers();
    // CONTINUE completes the first probe and WAIT holds the second, so one of the two actions
    // counts as done.
    EXPECT_EQ(gate->GetScript()->GetDoneCount(), 1u);
    EXPECT_STREQ(ConsoleTriggerStatus("gate", 'r'), "");
    EXPECT_EQ(Newest(), "Trigger gate has been restarted");
    EXPECT_EQ(gate->GetScript()->GetDoneCount(), 0u);
    EXPECT_TRUE(gate->IsEnabled());
    // A disabled trigger's update does nothing at all.
    gate->SetEnabled(false);
    // The answers are used up by now, but a probe would still raise the count, so an equal count
    // proves that none ran.
    const int before = TriggerProbeAction::executions;
    registry.UpdateTriggers();
    EXPECT_EQ(TriggerProbeAction::executions, before);
}

TEST_F(TriggerTest, CheckpointsDisableTriggersOfOtherCheckpointsAfterLoading)
{
    struct Case
    {
        int triggerCheckpoint;
        uint8_t modeCheckpoint;
        // A trigger stays enabled when its checkpoint equals the mode's or is -1, which fits any:
        // -1 against 3 passes, while 2 against 0 and 0 against 1 do not.
        bool enabled;
    } cases[] = {{2, 0, false}, {1, 1, true}, {-1, 3, true}, {0, 0, true}, {0, 1, false}};
    for (const Case& c : cases)
    {
        MapEditor source;
        // The map being saved is made the current one first, and the loaded map takes its place
        // before Load.
        mode->SetMapEditor(&source);
        TriggerDef* trigger = new TriggerDef();
        trigger->SetName("cp");
        trigger->checkpointId = c.triggerCheckpoint;
        // The script is given as text, so the loaded trigger has to parse it again; the two
        // keywords must become two actions.
        trigger->SetScriptText("trigger_probe\ntrigger_probe\n");
        source.AddDef(trigger);
        std::vector<uint8_t> bytes(1 << 16);
        DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(source.Save(out));

        // The checkpoint has to be in place before Load, which decides whether the trigger is
        // enabled.
        checkpointMode->checkpoint = c.modeCheckpoint;
        MapEditor loaded;
        mode->SetMapEditor(&loaded);
        // The reader gets only the bytes that Save wrote, not the whole 65536-byte buffer.
        DataBuffer in(bytes.data(), out.GetPos());
        ASSERT_TRUE(loaded.Load(in));
        TriggerDef* read = loaded.FindTriggerDef("cp");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->IsEnabled(), c.enabled) << c.triggerCheckpoint << " against " << int(c.modeCheckpoint);
        // Disabling must not alter the stored number, even where the checkpoints differ.
        EXPECT_EQ(read->checkpointId, c.triggerCheckpoint);
        EXPECT_EQ(read->GetScript()->GetActionCount(), 2);
        EXPECT_STREQ(read->GetScriptText(), "trigger_probe\ntrigger_probe\n");
        // Both editors die at the end of this pass, so the mode is pointed back at the fixture's
        // registry.
        mode->SetMapEditor(&registry);
    }
}

TEST_F(TriggerTest, PropertiesAndClonesCarryTheTriggerSettings)
{
    TriggerDef trigger;
    ScriptReader reader;
    ASSERT_TRUE(reader.SetText("t", "name = \"zone\"; shape = BOX; circle = 1; checkpointID = 4; "
                                    "circle_color = 01020304; circle_speed = 0.5;"));
    ASSERT_TRUE(trigger.ParseProperties(reader));
    EXPECT_EQ(trigger.shape, TriggerDef::SHAPE_BOX);
    EXPECT_EQ(trigger.checkpointId, 4);
    EXPECT_EQ(trigger.circleColour[3], 128) << "the ring's alpha is always 128";
    // A box may be scaled differently along each axis, as the (2, 1, 1) boxes in the volume test
    // are.
    EXPECT_FALSE(trigger.HasUniformScale());
    // The entries that FindProperty returns below come from this rebuild.
    trigger.RebuildProperties();
    EXPECT_FALSE(trigger.IsPropertyEditable(trigger.FindProperty("circle")));
    EXPECT_TRUE(trigger.IsPropertyEditable(trigger.FindProperty("enabled")));

    trigger.text = DupScriptText("note");
    std::unique_ptr<ScriptDef> copy(trigger.Clone());
    TriggerDef* clone = copy ? RCast<TriggerDef>(copy.get()) : nullptr;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->shape, TriggerDef::SHAPE_BOX);
    EXPECT_STREQ(clone->text, "note");
    // The text is equal but the pointer is not: each trigger holds its own copy, so changing or
    // freeing one leaves the other intact.
    EXPECT_NE(clone->text, trigger.text);
    EXPECT_FLOAT_EQ(clone->circleSpeed, 0.5f);
    // The original has 4, while the clone keeps the default of -1 and so fits any checkpoint.
    EXPECT_EQ(clone->checkpointId, -1) << "the checkpoint stays the clone's own";
}

TEST_F(TriggerTest, SavedStatesLoadBackAndRefuseForeignBytes)
{
    TriggerDef* a = AddTrigger("a", 3);
    TriggerDef* b = AddTrigger("b", 1);
    // The answers are shared and taken in update order: the first trigger uses both, and the
    // second finds the list empty, gets CONTINUE and runs to its end.
    TriggerProbeAction::answers = {ActionResult::CONTINUE, ActionResult::WAIT};
    registry.UpdateTriggers(); // a waits at its second action, b ends
    ASSERT_TRUE(a->IsEnabled());
    ASSERT_FALSE(b->IsEnabled());
    std::vector<uint8_t> bytes(256);
    DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(registry.SaveStates(out));

    // Both triggers are moved away from their saved state, one rewound and the other enabled, so
    // the checks after loading pass only if LoadStates puts the state back.
    a->ResetScript();
    b->SetEnabled(true);
    DataBuffer in(bytes.data(), out.GetPos());
    ASSERT_TRUE(registry.LoadStates(in));
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_EQ(a->GetScript()->GetDoneCount(), 1u);
    EXPECT_FALSE(b->IsEnabled());

    // Each row fails in its own way: no bytes at all, a header cut off after three bytes, the
    // header bytes in reverse order, and a done count of 9 for a script of three actions.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {0x78, 0x56, 0x34},
        {0x12, 0x34, 0x56, 0x78, 1},
        {0x78, 0x56, 0x34, 0x12, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // done count past three actions
    };
    for (size_t i = 0; i < bad.size(); ++i)
    {
        DataBuffer badIn(bad[i].data(), static_cast<int>(bad[i].size()));
        // The first trigger reads each row directly, without the registry, and the index tells
        // which row was accepted.
        EXPECT_FALSE(a->LoadState(badIn)) << i;
    }
}

TEST_F(TriggerTest, ConsoleListsAndSwitchesTheMapsTriggers)
{
    AddTrigger("t_intro", 1);
    AddTrigger("t_end", 1)->SetEnabled(false);
    AddTrigger("t_mid", 1);
    struct Case
    {
        const char* command;
        const char* result;
        // A null line means that the command only returns its message and no console line is
        // compared.
        const char* line;
    } cases[] = {
        {"a", "", "t_intro, t_end, t_mid"},
        {"e", "", "t_intro, t_mid"},
        {"d", "", "t_end"},
        {"x", "Invalid parameter", nullptr},
    };
    for (const Case& c : cases)
    {
        // The returned text is for errors, so an empty one means success; the listing itself goes
        // to the console.
        EXPECT_STREQ(ConsoleListTriggers(c.command[0]), c.result) << c.command;
        if (c.line)
        {
            EXPECT_EQ(Newest(), c.line) << c.command;
        }
    }
    // The heading stands one line above the names. It still belongs to the listing for 'd', so the
    // refused 'x' added no line.
    EXPECT_EQ(Newest(1), "Listing disabled triggers");

    struct Status
    {
        const char* name;
        char operation;
        const char* result;
        // The rows act on one trigger in turn, so their order matters: t_end starts disabled, is
        // enabled once and is disabled again near the end. Operation 0 only asks for the state,
        // and repeating a switch reports that there was nothing to change.
        const char* line;
    } statuses[] = {
        {"nope", 0, "Could not find trigger nope", nullptr},
        {"t_end", 0, "", "Trigger t_end is disabled"},
        {"t_end", 'd', "", "Trigger t_end already disabled"},
        {"t_end", 'e', "", "Trigger t_end is enabled now"},
        {"t_end", 'e', "", "Trigger t_end already enabled"},
        {"t_end", 0, "", "Trigger t_end is enabled"},
        {"t_end", 'd', "", "Trigger t_end is disabled now"},
        {"t_end", 'q', "Invalid parameter", nullptr},
    };
    for (const Status& s : statuses)
    {
        EXPECT_STREQ(ConsoleTriggerStatus(s.name, s.operation), s.result) << s.name << " " << s.operation;
        if (s.line)
        {
            EXPECT_EQ(Newest(), s.line) << s.name << " " << s.operation;
        }
    }

    // The names line is cut before the first name that does not fit whole in its 4096 characters.
    const std::string longName(1500, 'n');
    for (int i = 0; i < 3; ++i)
        AddTrigger((longName + char('a' + i)).c_str(), 0);
    ConsoleListTriggers('a');
    const std::string line = Newest();
    EXPECT_LT(line.size(), 4096u);
    EXPECT_EQ(line.substr(line.size() - 2), "nb") << "ends with a whole name";

    // The trigger t_end still exists in the registry, but without a current map the answer is
    // about the map and not the name.
    mode->SetMapEditor(nullptr);
    EXPECT_STREQ(ConsoleListTriggers('a'), "No map loaded");
    EXPECT_STREQ(ConsoleTriggerStatus("t_end", 0), "No map loaded");
}
