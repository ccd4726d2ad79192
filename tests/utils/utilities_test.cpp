/*
 * Exercises the logging, token list, text buffer, stopwatch and small helper functions through
 * their public calls, comparing exact text, counts and return values. The log tests work in two
 * ways: some capture the output in memory, the others point the log at a temporary folder and read
 * the files back. The log folder, the assert answer and the test clock outlive a single test, so a
 * test that changes one puts it back before it ends. Keep that restore when adding cases, or later
 * tests inherit the setting.
 */
#include "SDK/utils/Chronometer.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"
#include "SDK/utils/TextBuffer.h"
#include "SDK/utils/TokenList.h"
#include "platforms/linux/LinuxPlatform.h"
#include "support/TempDir.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

TEST(DebugPrint, WrapsByKindAndCutsLongMessages)
{
    LogCapture log;
    // The return value follows the kind: -2 for info, -1 for a warning, 0 for an error. The
    // unknown kind 3 returns 1 and adds nothing to the log.
    EXPECT_EQ(DebugPrint(DEBUG_PRINT_INFO, "plain %d", 1), -2);
    EXPECT_EQ(DebugPrint(DEBUG_PRINT_WARNING, "careful"), -1);
    EXPECT_EQ(DebugPrint(DEBUG_PRINT_ERROR, "broken %s", "thing"), 0);
    EXPECT_EQ(DebugPrint(3, "never shown"), 1);
    EXPECT_EQ(log.Text(), "plain 1\nWARNING: careful\nERROR: broken thing\n");

    // The prefix and the newline count towards the 2047 characters: "ERROR: " takes 7 and the line
    // break 1, so 2039 of the 10000 x's remain. The newline must survive the cut, or the next
    // message would run on in the same line.
    LogCapture longLog;
    std::string huge(10000, 'x');
    DebugPrint(DEBUG_PRINT_ERROR, "%s", huge.c_str());
    std::string text = longLog.Text();
    EXPECT_EQ(text.size(), 2047u);
    EXPECT_EQ(text.rfind("ERROR: xxx", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
}

// Log lines end with their newline: the engine's leading line break moves to the end of the text.
TEST(Log, LinesEndWithTheirNewline)
{
    // Only the first leading break moves, and it is not doubled when the text already ends with
    // one. Text without a leading break gains none.
    const char* cases[][2] = {
        {"\nline", "line\n"},        {"\nline\n", "line\n"}, {"no break", "no break"},
        {"\n\nblank before\n\n", "\nblank before\n\n"}, {"\n", "\n"}, {"", ""},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        OutputDebugText(c[0]);
        EXPECT_EQ(log.Text(), c[1]) << c[0];
    }
}

// A line logged before the log file exists goes into it when it opens, ahead of what follows.
TEST(Log, DeferredLinesWaitForTheLogFile)
{
    // Leaves no log folder set, so the deferred line has no file to go to yet.
    SetLogFolder(nullptr);
    DebugLogDeferred("\nearly %d", 1);
    TempDir dir;
    SetLogFolder(dir.Folder().c_str());
    DebugLog("\nlater");
    DebugLogDeferred("\nwith the log open");
    SetLogFolder(nullptr);
    std::ifstream in(dir.Path() / "korvane.log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The comparison starts at the early line, so whatever the log writes before it does not
    // matter. From there the match is exact, which also catches a deferred line written twice.
    const size_t early = text.find("early 1\n");
    ASSERT_NE(early, std::string::npos) << text;
    EXPECT_EQ(text.substr(early), "early 1\nlater\nwith the log open\n");
}

// The log of the session before survives one start (a crashed session's log is what a player sends); both
// are private to the player.
TEST(Log, TheLastSessionsLogIsKeptAndBothArePrivate)
{
    TempDir dir;
    // Three sessions are needed: the second start moves the first log to korvane.log.1, and the
    // third must replace that with the second.
    for (const char* session : {"first session", "second session", "third session"})
    {
        SetLogFolder(dir.Folder().c_str());
        DebugLog("\n%s", session);
        SetLogFolder(nullptr);
    }
    auto read = [&dir](const char* name) {
        std::ifstream in(dir.Path() / name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(read("korvane.log").find("third session\n"), std::string::npos);
    EXPECT_EQ(read("korvane.log").find("second session"), std::string::npos);
    EXPECT_NE(read("korvane.log.1").find("second session\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "korvane.log.2")) << "one generation";
    for (const char* name : {"korvane.log", "korvane.log.1"})
        EXPECT_EQ(std::filesystem::status(dir.Path() / name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
}

// A link named korvane.log would have the game truncate and fill whatever it points at: it is refused.
TEST(Log, ALinkNamedLikeTheLogIsRefusedAndItsTargetUntouched)
{
    TempDir dir;
    TempDir elsewhere;
    const std::string target = elsewhere.Write("precious.txt", "the player's own file\n");
    // The link has to exist before the folder is set, because setting the folder is what opens the
    // log.
    std::filesystem::create_symlink(target, dir.Path() / "korvane.log");
    SetLogFolder(dir.Folder().c_str());
    DebugLog("\na line that must not land in the target");
    SetLogFolder(nullptr);
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "the player's own file\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "korvane.log"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "korvane.log.1")) << "the link is not moved either";
}

TEST(TokenList, KeepsUniqueNonEmptyTokensInOrder)
{
    // The empty piece and the second "a" are dropped, leaving "a" at index 0 and "b" at index 1.
    TokenList list("a||b|a");
    EXPECT_EQ(list.Count(), 2);
    char joined[64];
    EXPECT_EQ(list.Join(joined, sizeof(joined)), 3);
    EXPECT_STREQ(joined, "a|b");
    EXPECT_EQ(list.Find("b"), 1);
    EXPECT_EQ(list.Find("B"), -1);
    list.Add("ab"); // a prefix of nothing listed: a new token
    list.Add("");
    list.Add(nullptr);
    list.Add("b");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_STREQ(list.Get(2), "ab");
    // Room for three characters and the terminator, so "|ab" is left out. Join returns the length
    // written, not the length the whole list would need.
    char small[4];
    EXPECT_EQ(list.Join(small, sizeof(small)), 3); // bounded: "a|b"
    EXPECT_STREQ(small, "a|b");
    // Parse replaces the contents instead of adding to them.
    list.Parse("x|y");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find("a"), -1);
}

TEST(TokenList, FullListLeavesExtraTokensOut)
{
    // Answers any assert raised by overfilling with "continue", so the test can go on to inspect
    // the list.
    auto answer = [](const char*, const char*) { return static_cast<int>(ASSERT_ANSWER_CONTINUE); };
    SetAssertAnswerOverride(answer);
    TokenList list;
    char name[16];
    for (int i = 0; i < 600; ++i)
    {
        snprintf(name, sizeof(name), "t%d", i);
        list.Add(name);
    }
    EXPECT_EQ(list.Count(), TokenList::kMaxTokens);
    EXPECT_STREQ(list.Get(511), "t511");
    TokenList big;
    std::string token(5000, 'a');
    big.Add(token.c_str());
    // The second token must differ from the first, or it would be dropped as a duplicate and the
    // byte limit would not be tested. Together they need over 10000 bytes.
    token[0] = 'b';
    big.Add(token.c_str()); // would pass the 8,192 bytes
    EXPECT_EQ(big.Count(), 1);
    SetAssertAnswerOverride(nullptr);
}

TEST(TextBuffer, AppendsAndCutsAt4095)
{
    TextBuffer buffer;
    buffer.Clear();
    buffer.Append("%s=%d;", "a", 1);
    buffer.Append("%s", "b");
    EXPECT_STREQ(buffer.Text(), "a=1;b");
    EXPECT_EQ(buffer.Length(), 5);
    std::string chunk(3000, 'c');
    buffer.Append("%s", chunk.c_str());
    // The buffer holds 5 + 3000 = 3005 characters here, so only 1090 of this chunk fit before the
    // limit of 4095.
    buffer.Append("%s", chunk.c_str());
    EXPECT_EQ(buffer.Length(), 4095);
    EXPECT_EQ(strlen(buffer.Text()), 4095u);
    buffer.Append("more");
    EXPECT_EQ(buffer.Length(), 4095);
}

TEST(Chronometer, PausedTimeDoesNotCount)
{
    ResetClocks();
    // Pins the clock at one second, so elapsed time comes only from the advances below.
    SetTestClockNanos(1000000000LL);
    Chronometer c;
    c.Reset();
    EXPECT_EQ(c.GetElapsed(), 0.0f);
    c.Start();
    AdvanceTestClock(1.5);
    EXPECT_NEAR(c.GetElapsed(), 1.5f, 1e-4f);
    c.Pause();
    AdvanceTestClock(2.0);
    EXPECT_NEAR(c.GetElapsed(), 1.5f, 1e-4f);
    c.Resume();
    AdvanceTestClock(0.25);
    EXPECT_NEAR(c.GetElapsed(), 1.75f, 1e-4f);
    c.Toggle(); // running -> paused
    EXPECT_EQ(c.GetState(), Chronometer::PAUSED);
    AdvanceTestClock(0.7); // micro borrow and carry across the pauses
    c.Toggle();
    AdvanceTestClock(0.6);
    // 1.75 from before the pause plus 0.6 after it; the 0.7 in between is not counted.
    EXPECT_NEAR(c.GetElapsed(), 2.35f, 1e-4f);
    c.Reset();
    EXPECT_EQ(c.GetElapsed(), 0.0f);
    c.Toggle(); // stopped -> running from now
    AdvanceTestClock(0.5);
    EXPECT_NEAR(c.GetElapsed(), 0.5f, 1e-4f);
    ResetClocks();
}

TEST(SmallHelpers, StrDupFormatThousandsFloatEqualsPacketIdentifier)
{
    EXPECT_EQ(StrDup(nullptr), nullptr);
    char* copy = StrDup("tank");
    EXPECT_STREQ(copy, "tank");
    // The copy belongs to the caller and is released with the array form of delete.
    delete[] copy;

    // The capacity includes the terminator: with 4, "1.234.567" keeps its first three characters,
    // "1.2", and the returned length is 3.
    struct Case
    {
        int64_t value;
        int capacity;
        const char* text;
    } cases[] = {
        {0, 16, "0"},         {999, 16, "999"},         {1000, 16, "1.000"},
        {1234567, 16, "1.234.567"}, {100000, 16, "100.000"}, {1234567, 4, "1.2"},
    };
    for (const Case& c : cases)
    {
        char out[16];
        EXPECT_EQ(FormatThousands(c.capacity, out, c.value), static_cast<int>(strlen(c.text)));
        EXPECT_STREQ(out, c.text);
    }

    EXPECT_TRUE(FloatEquals(1.0f, 1.0f));
    EXPECT_FALSE(FloatEquals(1.0f, 1.0001f));

    const unsigned char plain[] = {42, 1, 2};
    // A packet starting with 27 carries its identifier at index 9, after eight more bytes. The
    // three-byte one below ends before that index, so it gives 255, the same answer as a null
    // packet.
    const unsigned char stamped[] = {27, 0, 0, 0, 0, 0, 0, 0, 0, 77};
    const unsigned char cutStamp[] = {27, 1, 2};
    EXPECT_EQ(GetPacketIdentifier(nullptr, 0), 255);
    EXPECT_EQ(GetPacketIdentifier(plain, 3), 42);
    EXPECT_EQ(GetPacketIdentifier(stamped, 10), 77);
    EXPECT_EQ(GetPacketIdentifier(cutStamp, 3), 255);
}
