/*
 * Checks named variables and the process-wide registry that holds them: sharing by name,
 * assignment from text, lookup by prefix, and the round trip through cvar.ini. Constructing a
 * variable registers its name, so the order of construction matters: it settles whose default
 * counts and the order in listings and in the saved file. The fixture therefore empties the
 * registry around each test. The file tests save and load in a temporary folder, then compare both
 * the variables and the exact text on disk.
 */
#include "SDK/utils/CVar.h"
#include "SDK/utils/CVarTrie.h"

#include "support/TempDir.h"

#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
class CVarTest : public testing::Test
{
protected:
    // Names recur between tests: console.overlay starts as 3 in one and 80 in another. The first
    // registration wins, so a leftover entry would override the next test's default.
    void SetUp() override { CVarTrie::Reset(); }
    void TearDown() override { CVarTrie::Reset(); }

    static std::string ReadFile(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// The two answers tell the calls apart: a non-empty list gives the usage text, a null or empty one
// gives "".
const char* CVarTestEcho(std::vector<std::string>* args) { return args && !args->empty() ? "usage: echo" : ""; }
}

TEST_F(CVarTest, ObjectsOfOneNameShareTheFirstRegisteredValue)
{
    CVarInt a("game.speed", 5);
    CVarInt b("game.speed", 9);
    EXPECT_EQ(a.Get(), 5);
    EXPECT_EQ(b.Get(), 5);
    b.Set(12);
    EXPECT_EQ(a.Get(), 12);
    {
        // The default 1 is ignored because the name already holds 12; Set(3) then writes the
        // shared value, which outlives this object.
        CVarInt temp("game.speed", 1);
        temp.Set(3);
    }
    EXPECT_EQ(a.Get(), 3); // the value lives in the registered copy

    CVarInt upper("Alpha", 1);
    CVarInt lower("alpha", 2);
    EXPECT_EQ(upper.Get(), 1);
    EXPECT_EQ(lower.Get(), 2);

    CVarInt copy(a);
    copy.Set(77);
    EXPECT_EQ(a.Get(), 3); // copies own their storage
    EXPECT_FALSE(copy.SharesValue());

    CVarFloat notAnInt("game.speed", 2.5f); // another value type keeps its own storage
    EXPECT_FLOAT_EQ(notAnInt.Get(), 2.5f);
    EXPECT_EQ(a.Get(), 3);
}

TEST_F(CVarTest, TextAssignmentByKind)
{
    CVarInt i("i", 0);
    CVarFloat f("f", 0.0f);
    CVarFunc fn("echo", &CVarTestEcho);
    EXPECT_TRUE(CVarAssignText(&i, "42"));
    EXPECT_EQ(CVarValueText(&i), "42");
    // Text without a number is still accepted: it replaces the 42 with 0 rather than leaving it.
    EXPECT_TRUE(CVarAssignText(&i, "zebra"));
    EXPECT_EQ(i.Get(), 0);
    EXPECT_TRUE(CVarAssignText(&f, "1.23456"));
    // Floats are written with three decimals, so 1.23456 comes back as 1.235.
    EXPECT_EQ(CVarValueText(&f), "1.235");
    EXPECT_FALSE(CVarAssignText(&fn, "1"));
    EXPECT_EQ(CVarValueText(&fn), "");
    std::vector<std::string> args = {"x"};
    EXPECT_STREQ(fn.Call(&args), "usage: echo");
    // Looked up by name instead of using fn, to show that the registered entry carries the
    // callback too.
    auto* registered = dynamic_cast<CVarFunc*>(CVarTrie::GetCVar("echo"));
    ASSERT_NE(registered, nullptr);
    EXPECT_STREQ(registered->Call(nullptr), "");
}

TEST_F(CVarTest, TrieLookupsAndOrder)
{
    CVarInt a("con", 1), b("console.blend", 2), c("console.overlay", 3), d("cam", 4);
    EXPECT_EQ(CVarTrie::FindNode("con")->kind, CVAR_NODE_LEAF); // a name that is also a prefix
    EXPECT_EQ(CVarTrie::FindNode("console.")->kind, CVAR_NODE_CHAR);
    EXPECT_EQ(CVarTrie::FindNode("c")->kind, CVAR_NODE_CHAR);
    EXPECT_EQ(CVarTrie::FindNode(""), CVarTrie::GetRoot());
    EXPECT_EQ(CVarTrie::FindNode("x"), nullptr);
    EXPECT_EQ(CVarTrie::FindVar(""), nullptr);
    // A node exists for this prefix, but no variable ends there, so only FindNode finds it.
    EXPECT_EQ(CVarTrie::FindVar("console."), nullptr);
    EXPECT_TRUE(CVarTrie::Exists("cam"));
    EXPECT_EQ(CVarTrie::CollectNames(CVarTrie::FindNode("console.")),
              (std::vector<std::string>{"console.blend", "console.overlay"}));
    // The order is that of registration, not the alphabet, which would put cam first.
    EXPECT_EQ(CVarTrie::CollectNames(CVarTrie::GetRoot()),
              (std::vector<std::string>{"con", "console.blend", "console.overlay", "cam"}));

    // Neither name is registered, so the leaf count below stays at the four from the start.
    CVarInt blank("has space", 1), empty("", 2);
    EXPECT_FALSE(CVarTrie::Exists("has space"));
    EXPECT_EQ(CVarTrie::CollectLeaves(CVarTrie::GetRoot()).size(), 4u);
}

TEST_F(CVarTest, ValuesSurviveARestartThroughTheFile)
{
    TempDir dir;
    {
        CVarInt overlay("console.overlay", 80);
        CVarInt lines("console.max_lines", 10);
        CVarFloat blend("console.blend", 0.5f);
        CVarFunc quit("quit", &CVarTestEcho);
        lines.Set(25);
        blend.Set(0.75f);
        SaveCVarFileTo(dir.Folder().c_str());
    }
    const std::string text = ReadFile(dir.Folder() + "cvar.ini");
    // The leading number is the kind, 1 for int and 2 for float. The function quit gets no line.
    EXPECT_EQ(text, "1 console.overlay 80\n1 console.max_lines 25\n2 console.blend 0.750\n");

    CVarTrie::Reset(); // the restart
    // Registered before the load, so the file must replace a live 50; the variables made after the
    // load instead find their names already holding the file's values.
    CVarInt early("console.overlay", 50);
    CVarFunc quit("quit", &CVarTestEcho);
    LoadCVarFileFrom(dir.Folder().c_str());
    CVarInt late("console.max_lines", 10);
    CVarFloat blend("console.blend", 0.1f);
    EXPECT_EQ(early.Get(), 80); // overwritten by the file
    EXPECT_EQ(late.Get(), 25);  // the file's value wins over a later default
    EXPECT_FLOAT_EQ(blend.Get(), 0.75f);
}

TEST_F(CVarTest, DamagedLinesAreLoggedSkippedAndTheFileKeptAside)
{
    TempDir dir;
    LogCapture log;
    CVarFunc quit("quit", &CVarTestEcho);
    const std::string longName(300, 'n');
    const std::string damaged = "1 quit 5\n1 a 7\n4 b 9\n1 c\nzz d 3\n1 " + longName + " 8\n\n1 e 4\r\n";
    dir.Write("cvar.ini", damaged);
    LoadCVarFileFrom(dir.Folder().c_str());
    auto* stillFunc = dynamic_cast<CVarFunc*>(CVarTrie::GetCVar("quit"));
    ASSERT_NE(stillFunc, nullptr); // a value line never writes into a function
    EXPECT_EQ(stillFunc->GetCallback(), &CVarTestEcho);
    CVarInt a("a", 0), e("e", 0);
    EXPECT_EQ(a.Get(), 7);
    EXPECT_EQ(e.Get(), 4); // lines after the damaged ones still count
    EXPECT_FALSE(CVarTrie::Exists("b"));
    EXPECT_FALSE(CVarTrie::Exists("c"));
    EXPECT_FALSE(CVarTrie::Exists("d"));
    // A too-long name is no variable at all, neither whole nor cut.
    EXPECT_FALSE(CVarTrie::Exists(longName));
    // Cut at 255, the 300 letters would leave pieces of 255 and 45; neither may turn up as a name.
    EXPECT_FALSE(CVarTrie::Exists(longName.substr(0, 255)));
    EXPECT_FALSE(CVarTrie::Exists(longName.substr(255)));
    const std::string text = log.Text();
    for (const char* line : {"line 4 cannot be read (not three words)", "line 5 cannot be read (the kind is no number)",
                             "line 6 cannot be read (a word is too long)"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(ReadFile(dir.Folder() + "cvar.ini.bad"), damaged);

    // The exit save writes a clean file; the damaged one stays aside.
    SaveCVarFileTo(dir.Folder().c_str());
    EXPECT_EQ(ReadFile(dir.Folder() + "cvar.ini"), "1 a 7\n1 e 4\n");
    EXPECT_EQ(ReadFile(dir.Folder() + "cvar.ini.bad"), damaged);

    LoadCVarFileFrom((dir.Folder() + "missing/").c_str()); // no file: nothing happens
    SaveCVarFileTo((dir.Folder() + "missing/").c_str());   // folder absent: skipped silently
}
