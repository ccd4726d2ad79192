/*
 * Drives the in-game console the way a keyboard would and checks its lines, variables, commands,
 * history and saved settings. Characters go through OnChar into the command line, carriage return
 * marks the line for execution, and ProcessInput runs it later. Results appear as flagged lines
 * with the newest at index 0, usually an answer above the echo of the command. The variable table,
 * the quit overlay and the user folder are shared by the whole process, so the fixture resets them
 * around each test. A last test covers the timer on a controlled clock.
 */
#include "SDK/GameMap/Script/ConsoleTriggers.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/GLConsole.h"

#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// In the cases tested, a line with '=' fails as an assignment, a line with a space but no '='
// fails as a function call, and anything else fails as a command.
const char* kBadCommand = "Syntax Error: invalid command/function ('help' for help)";
const char* kBadFunction = "Syntax Error: invalid function name ('help' for help)";
const char* kBadAssignment = "Syntax Error: invalid assignment ('help' for help)";

std::vector<std::string> g_consoleTestArgs;
int g_consoleHelpCalls = 0;
// Copies the words so a test can look at them after the command has run; the empty return text
// reports no error.
const char* ConsoleTestRecord(std::vector<std::string>* args)
{
    g_consoleTestArgs = *args;
    return "";
}
const char* ConsoleTestHelp(std::vector<std::string>*)
{
    ++g_consoleHelpCalls;
    return "";
}

class ConsoleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The table is emptied and the user folder redirected before the console is built, because
        // its constructor registers console.overlay and picks up a stored value from that folder.
        CVarTrie::Reset();
        QuitGameOverlay::ResetInstance();
        m_oldUserFolder = GetUserFolder();
        SetUserFolder(m_dir.Folder().c_str());
        console = std::make_unique<GLConsole>(nullptr, nullptr, nullptr, 0.8f);
    }
    void TearDown() override
    {
        // The console goes first: its destructor writes the variables to the user folder, which
        // must still be the temporary one, and the variable table must still be filled.
        console.reset();
        SetUserFolder(m_oldUserFolder.c_str());
        CVarTrie::Reset();
        QuitGameOverlay::ResetInstance();
        SetConsoleTriggerHandlers(nullptr, nullptr);
    }

    void Type(const std::string& text)
    {
        // The cast keeps characters above 127 from turning into negative codes where char is
        // signed.
        for (char c : text)
            console->OnChar(static_cast<unsigned char>(c));
    }
    void Run(const std::string& text)
    {
        Type(text);
        // Carriage return only marks the line as pending; ProcessInput does the work.
        console->OnChar(13);
        console->ProcessInput();
    }
    // Counts back from the newest line, so after a successful query 0 is the answer and 1 the
    // echo. There must be more than back lines.
    const ConsoleLine& Newest(int back = 0) const { return console->GetLines()[static_cast<size_t>(back)]; }
    std::string ReadUserFile(const char* name) const
    {
        std::ifstream in(m_dir.Folder() + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TempDir m_dir;
    std::string m_oldUserFolder;
    std::unique_ptr<GLConsole> console;
};
}

TEST_F(ConsoleTest, QueriesAndAssignmentsOfVariables)
{
    // The constructor's 0.8f is held as a whole percentage, 80.
    EXPECT_EQ(console->GetOverlay(), 80);
    Run("console.overlay = 50");
    EXPECT_EQ(console->GetOverlay(), 50);
    EXPECT_EQ(Newest().text, "console.overlay: 50");
    EXPECT_EQ(Newest().flags, CONSOLE_LINE_NORMAL);
    EXPECT_EQ(Newest(1).text, "console.overlay = 50");
    EXPECT_EQ(Newest(1).flags, CONSOLE_LINE_COMMAND | CONSOLE_LINE_HIDDEN);

    Run("console.overlay");
    EXPECT_EQ(Newest().text, "console.overlay: 50");

    struct Case
    {
        const char* line;
        const char* error;
        // Rows run in order on one console, so a failing row must leave the value of the last good
        // one: 7 from the second row onwards.
        int overlayAfter;
    };
    const Case cases[] = {
        {"console.overlay =  5 6", nullptr, 5}, // the first word after '=' counts
        {"  console.overlay=7", nullptr, 7},
        {"exit = 3", kBadAssignment, 7},         // a function takes no value
        {"nothing = 3", kBadAssignment, 7},
        {"", kBadCommand, 7},
        {"unknownword", kBadCommand, 7},
        {" console.overlay", kBadFunction, 7},
        {"console.overlay 9", kBadFunction, 7},
    };
    for (const Case& c : cases)
    {
        Run(c.line);
        if (c.error)
        {
            EXPECT_EQ(Newest().text, c.error) << c.line;
            EXPECT_EQ(Newest().flags, CONSOLE_LINE_ERROR) << c.line;
        }
        EXPECT_EQ(console->GetOverlay(), c.overlayAfter) << c.line;
        // The command line is emptied after a failed command as well as a good one.
        EXPECT_TRUE(console->GetCommandLine().empty());
    }
}

TEST_F(ConsoleTest, CommandsReceiveTheirWordsAndReportErrors)
{
    CVarFunc("record", &ConsoleTestRecord);
    Run("record a  b c ");
    EXPECT_EQ(g_consoleTestArgs, (std::vector<std::string>{"a", "", "b", "c"}))
        << "two spaces give an empty word, a trailing space none";
    // The recorded words are replaced on each call, so an empty list proves the handler ran again
    // without parameters.
    Run("record");
    EXPECT_TRUE(g_consoleTestArgs.empty());

    Run("exit now");
    EXPECT_EQ(Newest().text, "Function 'exit' Error: this takes no parameters!");
    EXPECT_EQ(Newest().flags, CONSOLE_LINE_ERROR);
    // The parameter check comes before the action: a refused exit must not request the quit.
    EXPECT_FALSE(QuitGameOverlay::GetInstance()->IsQuitRequested());

    Run("tlist");
    EXPECT_EQ(Newest().text, "Function 'tlist' Error: tlist <a,e,d>");
    Run("tlist a");
    EXPECT_EQ(Newest().text, "Function 'tlist' Error: No map loaded");
    Run("tstat");
    EXPECT_EQ(Newest().text, "Function 'tstat' Error: tstat <name> [e,d,r]");
    Run("tstat gate1");
    EXPECT_EQ(Newest().text, "Function 'tstat' Error: No map loaded");
    // The handler gets the third word as a single character; its empty text means success and
    // other text is shown as the error.
    SetConsoleTriggerHandlers(nullptr, [](const char*, char op) { return op == 'e' ? "" : "Invalid parameter"; });
    Run("tstat gate1 e");
    EXPECT_EQ(Newest().text, "tstat gate1 e") << "success adds nothing after the echo";

    Run("gibs");
    EXPECT_EQ(Newest().text, "Function 'gibs' Error: gibs <kind> <model>");
    // Kind 9 is refused as a parameter, while kind 3 below is accepted and the lookup then fails
    // on the model name.
    Run("gibs 9 tank");
    EXPECT_EQ(Newest().text, "Function 'gibs' Error: Invalid parameter");
    Run("gibs 3 no_such_model");
    EXPECT_EQ(Newest().text, "Function 'gibs' Error: No such gibs");

    Run("quit");
    EXPECT_TRUE(QuitGameOverlay::GetInstance()->IsQuitRequested()) << "quitting goes through the overlay's flag";
}

TEST_F(ConsoleTest, TypeHelpRunsTheHelpCommand)
{
    console->TypeHelp();
    EXPECT_EQ(console->GetCommandLine(), "help");
    // TypeHelp fills in and marks the line but runs nothing until ProcessInput.
    EXPECT_TRUE(console->IsExecutePending());
    console->ProcessInput();
    EXPECT_EQ(Newest().text, kBadCommand) << "without a registered help command";

    // The counter is global and keeps its value between tests, so it is cleared before counting.
    g_consoleHelpCalls = 0;
    CVarFunc("help", &ConsoleTestHelp);
    console->TypeHelp();
    console->ProcessInput();
    EXPECT_EQ(g_consoleHelpCalls, 1);
    EXPECT_FALSE(console->IsExecutePending());
}

TEST_F(ConsoleTest, EditingRules)
{
    Type("AbC");
    EXPECT_EQ(console->GetCommandLine(), "abc") << "upper case is lowered";
    console->OnChar(8);
    EXPECT_EQ(console->GetCommandLine(), "ab");
    console->OnChar(8);
    console->OnChar(8);
    console->OnChar(8); // backspace on an empty line does nothing
    EXPECT_EQ(console->GetCommandLine(), "");
    console->OnChar(0);
    // Line feed neither types a character nor marks the line; the console reacts to carriage
    // return, 13.
    console->OnChar(10);
    EXPECT_EQ(console->GetCommandLine(), "") << "control codes are not typed";
    EXPECT_FALSE(console->IsExecutePending());
    console->ProcessInput(); // nothing marked: nothing runs
    EXPECT_TRUE(console->GetLines().empty());
}

TEST_F(ConsoleTest, TabCompletesAndSuggests)
{
    Type("t");
    console->OnChar(9);
    // Both matches share just the "t" already typed, so the names are listed and the line cannot
    // grow.
    EXPECT_EQ(Newest().text, "Suggestions: tlist tstat ");
    EXPECT_EQ(Newest().flags, CONSOLE_LINE_HIGHLIGHT);
    EXPECT_EQ(console->GetCommandLine(), "t");

    console->SetCommandLine("tl");
    console->OnChar(9);
    EXPECT_EQ(console->GetCommandLine(), "tlist");

    size_t lines = console->GetLines().size();
    // Completing an already complete name must not print another suggestion line.
    console->OnChar(9); // a full name that prefixes nothing else
    EXPECT_EQ(console->GetCommandLine(), "tlist");
    EXPECT_EQ(console->GetLines().size(), lines);

    // Variables and functions sharing a prefix: variables first, functions on a highlighted line, and the
    // line grows along the common prefix.
    CVarInt a("cam.speed.x", 1), b("cam.speed.y", 2);
    CVarFunc("cam.speed.reset", &ConsoleTestRecord);
    console->SetCommandLine("cam");
    console->OnChar(9);
    EXPECT_EQ(Newest(1).text, "Suggestions: cam.speed.x cam.speed.y ");
    EXPECT_EQ(Newest(1).flags, CONSOLE_LINE_NORMAL);
    EXPECT_EQ(Newest().text, "cam.speed.reset ");
    EXPECT_EQ(Newest().flags, CONSOLE_LINE_HIGHLIGHT);
    EXPECT_EQ(console->GetCommandLine(), "cam.speed.");

    console->SetCommandLine("zz");
    console->OnChar(9);
    EXPECT_EQ(console->GetCommandLine(), "zz");
}

TEST_F(ConsoleTest, HistoryBrowsing)
{
    Type("draft");
    console->HistoryUp();
    EXPECT_EQ(console->GetCommandLine(), "draft") << "no history yet: the line stays";
    console->HistoryUp();
    // The position moves even though there is nothing to show, which is why two steps down are
    // needed to get back to the draft.
    EXPECT_EQ(console->GetHistoryPosition(), 2);
    console->HistoryDown();
    console->HistoryDown();
    EXPECT_EQ(console->GetCommandLine(), "draft");
    // Drops the draft, since Run types onto the existing line and would otherwise execute
    // "draftfirst".
    console->SetCommandLine("");

    Run("first");
    Run("second");
    Type("typing");
    console->HistoryUp();
    EXPECT_EQ(console->GetCommandLine(), "second");
    console->HistoryUp();
    EXPECT_EQ(console->GetCommandLine(), "first");
    // This step goes to position 3, one past the oldest entry. The two steps down therefore pass 2
    // ("first") and stop at 1 ("second").
    console->HistoryUp();
    EXPECT_EQ(console->GetCommandLine(), "first") << "past the oldest the line stays";
    console->HistoryDown();
    console->HistoryDown();
    EXPECT_EQ(console->GetCommandLine(), "second");
    console->HistoryDown();
    EXPECT_EQ(console->GetCommandLine(), "typing");
    console->HistoryDown();
    EXPECT_EQ(console->GetCommandLine(), "typing");
    // Entry 0 is the line being typed; executed commands follow from 1, newest first.
    EXPECT_EQ(console->GetHistoryEntry(0), "typing");
    EXPECT_EQ(console->GetHistoryEntry(2), "first");
}

TEST_F(ConsoleTest, LinesAreCappedAndPrintfIsBounded)
{
    for (int i = 0; i < GLConsole::kMaxLines; ++i)
        console->Printf("line %d", i);
    Run("console.overlay");
    ASSERT_EQ(console->GetLines().size(), 100u);
    EXPECT_EQ(Newest().text, "console.overlay: 80");
    EXPECT_EQ(console->GetLines().back().text, "line 2") << "the echo and the answer pushed two lines out";

    std::string longText(3000, 'x');
    console->Printf("%s", longText.c_str());
    // The text is cut to 1023 characters, which with the terminator makes 1024 bytes.
    EXPECT_EQ(Newest().text.size(), 1023u);
    console->Printf(nullptr);
    // A null format adds no line: the newest is still the long one.
    EXPECT_EQ(Newest().text.size(), 1023u);
    console->Printf("%s", "100% sure");
    EXPECT_EQ(Newest().text, "100% sure");
}

TEST_F(ConsoleTest, OpeningScrollingAndTheSavedFile)
{
    console->ScrollUp(40);
    EXPECT_EQ(console->GetScrollOffset(), 0) << "no scrolling while hidden";
    console->Toggle();
    EXPECT_TRUE(console->IsVisible());
    EXPECT_TRUE(console->IsSliding());
    console->ScrollUp(40);
    console->ScrollDown(15);
    EXPECT_EQ(console->GetScrollOffset(), 25);
    // Scrolling down by more than the 25 left stops at zero.
    console->ScrollDown(100);
    EXPECT_EQ(console->GetScrollOffset(), 0);
    Type("x");
    console->Toggle();
    EXPECT_FALSE(console->IsVisible());

    // Removes the "x" typed while the console was open, which would otherwise become part of the
    // command.
    console->SetCommandLine("");
    Run("console.overlay = 33");
    // Destroying the console writes the file. It must happen before the next one is built:
    // assigning a new console directly would construct it first, and it would find no stored
    // value.
    console.reset();
    EXPECT_EQ(ReadUserFile("cvar.ini"), "1 console.overlay 33\n");
    console = std::make_unique<GLConsole>(nullptr, nullptr, nullptr, 0.5f);
    EXPECT_EQ(console->GetOverlay(), 33) << "the stored value wins over the default";
    EXPECT_EQ(GLConsole::GetInstance(), console.get());
}

TEST(ConsoleTimer, MeasuresOnTheGameClock)
{
    SetTestClockNanos(1000000000LL);
    StartClock(); // based on the test clock: a base left at the real uptime loses float precision
    ConsoleTimer timer;
    EXPECT_EQ(timer.GetElapsed(), 0.0) << "the first reading starts the timer";
    // Restarts the measurement, so the checks below count from here.
    timer.Reset();
    AdvanceTestClock(0.5);
    EXPECT_NEAR(timer.GetElapsed(), 0.5, 1e-3);
    timer.Pause();
    AdvanceTestClock(2.0);
    EXPECT_NEAR(timer.GetElapsed(), 0.5, 1e-3) << "paused time does not count";
    timer.Resume();
    AdvanceTestClock(0.25);
    EXPECT_NEAR(timer.GetElapsed(), 0.75, 1e-3);
    // The total includes the pause: 0.5 + 2.0 + 0.25 = 2.75, against 0.75 elapsed.
    EXPECT_NEAR(timer.GetTotal(), 2.75, 1e-3);
    timer.Reset();
    AdvanceTestClock(0.3);
    timer.AdvancePhase(200.0, 1.0);
    // The expected value agrees with 300 ms over 200, which is 1.5, less one whole 1.0.
    EXPECT_NEAR(timer.GetPhase(), 0.5, 1e-3);
    // The test clock is shared by the process, so it is put back for the tests that follow.
    ResetClocks();
}
