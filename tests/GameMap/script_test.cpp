// Scripts and the action registry: the text form, the run loop's counting, the block counters and the
// saved state, with small test actions.
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<int> g_executed;                 // ids in execution order
std::vector<uint8_t> g_savedInside;          // what a "save" action wrote from inside its run
int g_scriptReports = 0;

// Installed as the assert answer for the length of a test. Answering continue lets a refused call
// return to the test, which can then check both the call's result and how far the count has moved.
int CountScriptReport(const char*, const char*)
{
    ++g_scriptReports;
    return ASSERT_ANSWER_CONTINUE;
}

// Logs its id; answers WAIT "waits" times after each Init, then "result".
class StepAction : public ScriptAction
{
public:
    const char* GetKeyword() const override { return "act"; }
    ScriptAction* New() const override { return new StepAction(); }
    void Reset() override { id = waits = result = 0; }
    void DeclareProperties() override
    {
        AddProperty(SVT_INT32, &id, "id");
        AddProperty(SVT_INT32, &waits, "waits");
        AddProperty(SVT_INT32, &result, "result");
    }
    // Reset leaves the wait count alone, so a script needs Init before its first Run for the waits
    // to be counted from zero.
    void Init() override { waited = 0; }
    // Answers its id, as an action telling where a text of its stands would.
    int ParseWithStrings(ScriptReader& reader) override
    {
        // The result of Parse is dropped: the id is answered as it stands after parsing, and zero
        // means there is no string to collect.
        Parse(reader);
        return id;
    }
    ActionResult Execute(TriggerDef*) override
    {
        g_executed.push_back(id);
        // With waits = 2 the id is logged three times: two executions answer WAIT, the third
        // answers the result.
        if (waited < waits)
        {
            ++waited;
            return ActionResult::WAIT;
        }
        // The tests use 0 to go on to the next action, 1 to start the script over and 2 to end it
        // at once.
        return static_cast<ActionResult>(result);
    }
    int32_t id = 0, waits = 0, result = 0;
    int waited = 0;
};

// Written as its keyword alone.
class BareAction : public ScriptAction
{
public:
    const char* GetKeyword() const override { return "bare"; }
    ScriptAction* New() const override { return new BareAction(); }
    void Reset() override {}
    void DeclareProperties() override {}
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }
    bool HasParameters() const override { return false; }
};

// Saves the running script from inside its own Execute.
class SaveAction : public ScriptAction
{
public:
    const char* GetKeyword() const override { return "save"; }
    ScriptAction* New() const override { return new SaveAction(); }
    void Reset() override { latent = false; }
    void DeclareProperties() override { AddProperty(SVT_BOOL, &latent, "latent"); }
    void Init() override {}
    bool IsLatent() const override { return latent; }
    ActionResult Execute(TriggerDef*) override
    {
        // The bytes outlive the action so that the test can read them after Run. The buffer points
        // into the vector's storage, so the vector must keep its size while the buffer is in use.
        g_savedInside.assign(64, 0);
        DataBuffer buffer(g_savedInside.data(), static_cast<int>(g_savedInside.size()));
        // GetRunning is set only while a script runs, so this works from Execute and would have no
        // script to save outside of it. The true argument marks a save made from inside the run;
        // the save from outside passes false.
        EXPECT_TRUE(Script::GetRunning()->SaveState(buffer, true));
        return ActionResult::CONTINUE;
    }
    // Decides which position is saved: a latent action stores its own, another one stores the
    // position after it.
    bool latent = false;
};

// The prototype registry, the assert answer and the logs above are shared by the whole process, so
// they are set up anew for each test.
class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(CountScriptReport);
        g_scriptReports = 0;
        g_executed.clear();
        // Emptying the registry first puts StepAction at index 0, which the registry test relies
        // on.
        ScriptAction::ResetPrototypes();
        ScriptAction::RegisterPrototype(new StepAction());
        ScriptAction::RegisterPrototype(new BareAction());
        ScriptAction::RegisterPrototype(new SaveAction());
        reader.reset(new ScriptReader());
    }
    void TearDown() override
    {
        ScriptAction::ResetPrototypes();
        SetAssertAnswerOverride(nullptr);
    }
    bool Parse(Script& script, const char* text)
    {
        // One reader serves several texts in a test, so it is reset before each one is set.
        reader->Reset();
        reader->SetText("t", text);
        return script.Parse(*reader);
    }
    static std::string Written(Script& script)
    {
        // The vector starts zero-filled and the writer is told its real size. The result is taken
        // as a C string, up to the first zero.
        std::vector<char> text(8192);
        ScriptWriter writer(text.data(), static_cast<int>(text.size()));
        EXPECT_TRUE(script.Write(writer));
        return text.data();
    }
    std::unique_ptr<ScriptReader> reader;
};
} // namespace

TEST_F(ScriptTest, TextParsesIntoActionsOrStopsAtTheFirstFault)
{
    const struct
    {
        const char* text;
        bool ok;
        // An action counts as soon as its keyword is known, before its parameters are read. So
        // "act(id = 1" fails and still leaves one action, while "nope" adds none to the one before
        // it.
        int actions;
        const char* message; // the reader's last message, "" for none
    } rows[] = {
        {"", true, 0, ""},
        {"  // nothing but a comment\n /* and another */", true, 0, ""},
        {"act(id = 1; waits = 2; result = 3;)", true, 1, ""},
        {"act(id = 1 waits = 2 result = 3)", true, 1, ""},
        {"act() bare bare act(id = 7)", true, 4, ""},
        {"bare()", false, 1, "Unknown action \"\""},
        {"act(id = 1) nope(id = 1)", false, 1, "Unknown action \"nope\""},
        {"act(id = 1", false, 1, "Expecting ')'"},
        {"act(bogus = 1)", false, 1, "Unknown value name \"bogus\""},
        {"act(id 1)", false, 1, "Expecting '='"},
        {"act(id = x)", false, 1, "Can't load value for id"},
        {"act id = 1)", false, 1, "Expecting \"(\""},
    };
    for (const auto& row : rows)
    {
        Script script;
        EXPECT_EQ(Parse(script, row.text), row.ok) << row.text;
        EXPECT_EQ(script.GetActionCount(), row.actions) << row.text;
        EXPECT_STREQ(reader->GetLastMessage(), row.message) << row.text;
    }
}

TEST_F(ScriptTest, SeparatorsAreOptionalAndTheWrittenTextReadsBackTheSame)
{
    Script with, without;
    ASSERT_TRUE(Parse(with, "act(id = 4; waits = 5; result = 1;) bare"));
    ASSERT_TRUE(Parse(without, "act(id = 4 waits = 5 result = 1) bare"));
    // Values are written in the order DeclareProperties adds them, one to a line and with a
    // semicolon, whichever way the source text separated them. A bare action gets no parentheses.
    const std::string text = Written(with);
    EXPECT_EQ(text, Written(without));
    EXPECT_EQ(text, "act(\nid = 4;\nwaits = 5;\nresult = 1;\n)\n\nbare\n\n");
    Script again;
    ASSERT_TRUE(Parse(again, text.c_str()));
    EXPECT_EQ(Written(again), text);
}

TEST_F(ScriptTest, RunCountsDoneActionsWaitsRestartsAndEnds)
{
    const struct
    {
        const char* text;
        // True means the script has ended. In the row with waits = 2, two runs stop at the first
        // action, and the third passes it and executes the second.
        std::vector<bool> ended; // Run's answer, run by run
        std::vector<int> executed;
        // Restarting and ending early both set the count back to 0. After a restart the next run
        // therefore begins with action 1 again, which is why that row logs 1, 2, 1, 2.
        uint32_t doneAfter;
    } rows[] = {
        {"", {true}, {}, 0},
        {"act(id = 1; waits = 2) act(id = 2)", {false, false, true}, {1, 1, 1, 2}, 2},
        {"act(id = 1) act(id = 2; result = 1) act(id = 3)", {false, false}, {1, 2, 1, 2}, 0},
        {"act(id = 1) act(id = 2; result = 2) act(id = 3)", {true}, {1, 2}, 0},
        // A finished script passes its done actions without executing them again.
        {"act(id = 1)", {true, true}, {1}, 1},
    };
    for (const auto& row : rows)
    {
        Script script;
        ASSERT_TRUE(Parse(script, row.text)) << row.text;
        script.Init();
        // The log is shared between the rows, so it is emptied to hold the ids of this script
        // alone.
        g_executed.clear();
        for (size_t i = 0; i < row.ended.size(); ++i)
            EXPECT_EQ(script.Run(nullptr), row.ended[i]) << row.text << " run " << i;
        EXPECT_EQ(g_executed, row.executed) << row.text;
        EXPECT_EQ(script.GetDoneCount(), row.doneAfter) << row.text;
        // The running script must be cleared on each way out of Run, be it a wait, a restart or an
        // end.
        EXPECT_EQ(Script::GetRunning(), nullptr);
    }
}

TEST_F(ScriptTest, BlockCountersOpenFlipAndCloseTheInnermostBlock)
{
    enum Step { ENTER_TRUE, ENTER_FALSE, FLIP, LEAVE };
    const struct
    {
        std::vector<Step> steps;
        // Both counters start at 0. The sign of the level tells the branch, positive for true and
        // negative for false, and a flip changes the sign: ENTER_FALSE gives -1, one flip 1, a
        // second flip -1 again.
        int32_t level, depth;
    } rows[] = {
        {{ENTER_TRUE}, 1, 1},
        {{ENTER_FALSE}, -1, 1},
        {{ENTER_TRUE, FLIP}, -1, 1},
        {{ENTER_FALSE, FLIP}, 1, 1},
        // Closing keeps the depth: the level stays one below, so nothing after the block executes.
        {{ENTER_TRUE, LEAVE}, 0, 1},
        {{ENTER_FALSE, LEAVE}, 0, 1},
        {{ENTER_TRUE, ENTER_FALSE, FLIP, LEAVE}, 1, 2},
        {{ENTER_FALSE, FLIP, FLIP}, -1, 1},
        {{LEAVE}, -1, 0},
    };
    for (const auto& row : rows)
    {
        // The counters need no actions, so an empty script is enough to drive them by hand.
        Script script;
        for (Step step : row.steps)
        {
            if (step == ENTER_TRUE || step == ENTER_FALSE)
                script.EnterBlock(step == ENTER_TRUE);
            else if (step == FLIP)
                script.FlipBranch();
            else
                script.LeaveBlock();
        }
        EXPECT_EQ(script.GetLevel(), row.level);
        EXPECT_EQ(script.GetDepth(), row.depth);
    }
}

TEST_F(ScriptTest, SavingInsideANonLatentActionStoresTheNextPosition)
{
    const struct
    {
        const char* text;
        // The save action stands at index 1. Stored as 2, a loaded script goes on with the action
        // after it; stored as 1, it comes back to the latent action itself.
        uint32_t saved;
    } rows[] = {
        {"act(id = 1) save() act(id = 2)", 2},
        {"act(id = 1) save(latent = true) act(id = 2)", 1},
    };
    for (const auto& row : rows)
    {
        Script script;
        ASSERT_TRUE(Parse(script, row.text));
        script.Init();
        EXPECT_TRUE(script.Run(nullptr));
        // The done count is the first number of the state, so reading one value from the start is
        // enough.
        DataBuffer buffer(g_savedInside.data(), static_cast<int>(g_savedInside.size()));
        EXPECT_EQ(buffer.ReadUInt32(), row.saved) << row.text;
    }
    // Saved from outside a run, the done count is stored as it stands.
    Script script;
    // The wait stops the first run at action 0, so nothing is done yet and the stored count is 0.
    ASSERT_TRUE(Parse(script, "act(id = 1; waits = 1) act(id = 2)"));
    script.Init();
    EXPECT_FALSE(script.Run(nullptr));
    uint8_t bytes[16] = {};
    DataBuffer out(bytes, sizeof(bytes));
    ASSERT_TRUE(script.SaveState(out, false));
    // Three numbers of four bytes each: done count, level and depth.
    EXPECT_EQ(out.GetPos(), 12);
    DataBuffer in(bytes, sizeof(bytes));
    EXPECT_EQ(in.ReadUInt32(), 0u);
}

TEST_F(ScriptTest, LoadStateRefusesCountersNoRunCanReach)
{
    const struct
    {
        // The script has two actions, so 2 is a finished script and still valid, while 3 is past
        // the end. 0xFFFFFFFF would slip through a signed comparison as -1.
        uint32_t done;
        // The level may not exceed the depth, and a negative depth is refused. Level -1 at depth 0
        // has to pass, since a single LeaveBlock on a new script leaves just that. Depth 40 passes
        // with two actions, so the depth is not tied to their number.
        int32_t level, depth;
        bool accepted;
    } rows[] = {
        {0, 0, 0, true},   {2, 0, 0, true},   {3, 0, 0, false}, {0xFFFFFFFFu, 0, 0, false},
        {1, -3, 3, true},  {1, 2, 3, true},   {1, 4, 3, false}, {1, -5, 3, false},
        {1, 0, -1, false}, {1, -1, 0, true},  {0, 40, 40, true},
    };
    for (const auto& row : rows)
    {
        Script script;
        ASSERT_TRUE(Parse(script, "act(id = 1) act(id = 2)"));
        uint8_t bytes[12];
        DataBuffer out(bytes, sizeof(bytes));
        // The order of these writes is the order LoadState reads them in.
        out.WriteUInt32(row.done);
        out.WriteInt32(row.level);
        out.WriteInt32(row.depth);
        DataBuffer in(bytes, sizeof(bytes));
        EXPECT_EQ(script.LoadState(in), row.accepted) << row.done << " " << row.level << " " << row.depth;
        if (row.accepted)
        {
            EXPECT_EQ(script.GetDoneCount(), row.done);
            EXPECT_EQ(script.GetLevel(), row.level);
            EXPECT_EQ(script.GetDepth(), row.depth);
        }
    }
    Script script;
    // Room for the done count and the level but not for the depth. The zeros would be valid
    // values, so the refusal comes from the length alone.
    uint8_t shortState[8] = {};
    DataBuffer in(shortState, sizeof(shortState));
    EXPECT_FALSE(script.LoadState(in));
}

TEST_F(ScriptTest, ValidateChecksTextAgainstThePrototypesWithoutKeepingIt)
{
    const struct
    {
        const char* text;
        bool ok;
    } rows[] = {{"act(id = 9) bare", true}, {"act(id = 9) bare()", false}, {"zap", false}, {"", true}};
    for (const auto& row : rows)
    {
        reader->Reset();
        reader->SetText("t", row.text);
        EXPECT_EQ(Script::Validate(*reader), row.ok) << row.text;
        // Validation reads values into the registered prototype itself. An id of 0 afterwards
        // shows that the 9 was reset, also in the row that fails later at "bare()". The cast holds
        // because "act" is found as the StepAction registered first.
        auto* prototype = static_cast<StepAction*>(ScriptAction::FindPrototype("act"));
        EXPECT_EQ(prototype->id, 0) << row.text;
    }
}

TEST_F(ScriptTest, RegistryFindsTheFirstExactKeywordAndHoldsAtMostItsLimit)
{
    EXPECT_EQ(ScriptAction::FindPrototype("act"), ScriptAction::GetPrototype(0));
    EXPECT_EQ(ScriptAction::FindPrototype("ACT"), nullptr);
    EXPECT_EQ(ScriptAction::FindPrototype("ac"), nullptr);
    ScriptAction* second = new StepAction();
    // A second prototype with the same keyword is accepted and takes a place, but lookup keeps
    // answering the earlier one.
    ASSERT_TRUE(ScriptAction::RegisterPrototype(second));
    EXPECT_EQ(ScriptAction::FindPrototype("act"), ScriptAction::GetPrototype(0));

    // Create hands a new action to the caller, who has to delete it.
    std::unique_ptr<ScriptAction> made(ScriptAction::Create("bare"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetKeyword(), "bare");
    // The checks compare with this count: an unknown keyword adds one report, and the registration
    // over the limit adds the second.
    const int before = g_scriptReports;
    EXPECT_EQ(ScriptAction::Create("nothing"), nullptr);
    EXPECT_EQ(g_scriptReports, before + 1);

    // Repeated keywords are allowed, so copies of one action can fill the registry up to its
    // limit.
    while (ScriptAction::GetPrototypeCount() < ScriptAction::MAX_ACTIONS)
        ASSERT_TRUE(ScriptAction::RegisterPrototype(new BareAction()));
    EXPECT_FALSE(ScriptAction::RegisterPrototype(new BareAction()));
    EXPECT_EQ(ScriptAction::GetPrototypeCount(), ScriptAction::MAX_ACTIONS);
    EXPECT_EQ(g_scriptReports, before + 2);
}

TEST_F(ScriptTest, CollectStringsGathersTheNonZeroAnswersAndResetsThePrototypes)
{
    const struct
    {
        const char* text;
        // A failing text answers 0 even when strings were collected before the fault: in the last
        // row 3 is already in the array when "zap" stops the reading.
        int count;
        std::vector<int> found;
    } rows[] = {
        {"act(id = 3) bare act(id = 0) act(id = 5)", 2, {3, 5}},
        {"", 0, {}},
        {"act(id = 3) zap act(id = 5)", 0, {3}},
    };
    for (const auto& row : rows)
    {
        reader->Reset();
        reader->SetText("t", row.text);
        Array<int> found;
        EXPECT_EQ(Script::CollectStrings(*reader, found), row.count) << row.text;
        EXPECT_EQ(std::vector<int>(found.begin(), found.begin() + found.Length()), row.found) << row.text;
        // The prototypes do the parsing here too, so their values must be back at the defaults
        // whether the text was read through or not.
        EXPECT_EQ(static_cast<StepAction*>(ScriptAction::FindPrototype("act"))->id, 0) << row.text;
    }
}
