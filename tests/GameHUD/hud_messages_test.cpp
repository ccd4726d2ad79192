// HUD messages: the queue's timing, overflow and history, the console's scrolling lines, the text
// messager's panels and their reading time, and the game mode's chat and HUD messages.
#include "HudWidgetFixture.h"

#include "SDK/GameHUD/HudMessage.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameHUD/HudTextMessager.h"
#include "SDK/GameHUD/StandardConsoleMsg.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DataBuffer.h"

#include <string>
#include <vector>

namespace
{
// Building a string from a null pointer is undefined, so a missing text becomes a visible marker
// and shows up as a readable mismatch in the failure output.
std::u16string Text(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string(u"(null)");
}
} // namespace

// With 1 s of time, the first three steps leave 0.75, 0.5 and 0.25 s, so alpha climbs to 0.5 and
// then holds at 1. The fourth step uses up the time and fading out begins: 0.5, then 0. An alpha
// of exactly 0 still keeps the slot, which is why the count is 3 for all five steps and drops on
// the sixth.
TEST_F(HudWidgetTest, QueueShowsOneMessageAtATimeFadingInAndOut)
{
    HudMessageQueue queue(nullptr, nullptr);
    queue.AddMessage(u"first", 1.0f, false, 0, -1);
    queue.AddMessage(u"second", 1.0f, false, 0, -1);
    queue.AddMessage(u"third", 1.0f, false, 0, -1);
    // alpha per step of 0.25 s: in by 0.5 while time is left, then out by 0.5 and removed below 0.
    const float firstAlpha[] = {0.5f, 1.0f, 1.0f, 0.5f, 0.0f};
    for (float alpha : firstAlpha)
    {
        queue.Update();
        ASSERT_EQ(queue.GetCount(), 3);
        EXPECT_EQ(Text(queue.GetSlot(0).text), u"first");
        EXPECT_FLOAT_EQ(queue.GetSlot(0).alpha, alpha);
        EXPECT_FLOAT_EQ(queue.GetSlot(1).alpha, 0.0f) << "waiting messages do not run";
    }
    // The step that removes the first message only moves the second into slot 0. Its alpha is
    // still 0 here and starts to rise on the next Update.
    queue.Update();
    ASSERT_EQ(queue.GetCount(), 2);
    EXPECT_EQ(Text(queue.GetSlot(0).text), u"second");
    EXPECT_FLOAT_EQ(queue.GetSlot(0).alpha, 0.0f);
    queue.Update();
    EXPECT_FLOAT_EQ(queue.GetSlot(0).alpha, 0.5f);
}

// A full queue turns the new message away, unlike the console, which gives up its oldest line. The
// refused message leaves no history entry either, although it asks for one, and it raises a single
// report.
TEST_F(HudWidgetTest, QueueDropsTheSeventeenthMessage)
{
    HudMessageQueue queue(nullptr, nullptr);
    for (int i = 0; i < 16; ++i)
        queue.AddMessage(u"x", 1.0f, true, 0, -1);
    EXPECT_EQ(reports, 0);
    queue.AddMessage(u"late", 1.0f, true, 0, -1);
    EXPECT_EQ(queue.GetCount(), 16);
    EXPECT_EQ(queue.GetHistoryCount(), 16);
    EXPECT_EQ(reports, 1);
}

// Clearing drops both waiting messages, and the new one starts at alpha 1 without fading in. The
// mirror ends up showing one message too, but gets no history entry: for a shown message, only the
// queue that was called records it.
TEST_F(HudWidgetTest, ShowMessageWithClearFirstShowsAtOnce)
{
    HudMessageQueue mirror(nullptr, nullptr);
    HudMessageQueue queue(nullptr, nullptr);
    queue.SetMirror(&mirror);
    queue.AddMessage(u"a", 5.0f, false, 0, -1);
    queue.AddMessage(u"b", 5.0f, false, 0, -1);
    queue.ShowMessage(u"now", 3.0f, true, true);
    ASSERT_EQ(queue.GetCount(), 1);
    EXPECT_EQ(Text(queue.GetSlot(0).text), u"now");
    EXPECT_FLOAT_EQ(queue.GetSlot(0).alpha, 1.0f);
    EXPECT_EQ(queue.GetHistoryCount(), 1);
    ASSERT_EQ(mirror.GetCount(), 1);
    EXPECT_EQ(mirror.GetHistoryCount(), 0);
}

// Index 1 equals the count, so it is the first one past the end; 16 is the queue's capacity and -1
// lies below the range. In all three cases there is one report and the message stays.
TEST_F(HudWidgetTest, QueueRemoveAtPastTheCountChangesNothing)
{
    HudMessageQueue queue(nullptr, nullptr);
    queue.AddMessage(u"a", 5.0f, false, 0, -1);
    for (int index : {1, 16, -1})
    {
        const int before = reports;
        queue.RemoveAt(index);
        EXPECT_EQ(reports, before + 1) << index;
        EXPECT_EQ(queue.GetCount(), 1);
    }
}

TEST_F(HudWidgetTest, HistoryRoundTripsThroughADataBuffer)
{
    // The texts cover an empty string, letters outside ASCII and a long run of 511 units; all must
    // come back unchanged.
    const std::vector<std::u16string> texts = {u"Mission start", u"", u"\u00e9t\u00e9 \u4e2d\u6587",
                                               std::u16string(511, u'z')};
    HudMessageQueue writer(nullptr, nullptr);
    // Showing with a clear replaces the message on display but adds to the history, so all four
    // texts are there to be written although the queue holds just one message.
    for (const std::u16string& t : texts)
        writer.ShowMessage(t.c_str(), 1.0f, true, true);
    std::vector<uint8_t> bytes(4096);
    DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(writer.WriteHistory(out));
    ASSERT_FALSE(out.Failed());
    EXPECT_EQ(bytes[0], texts.size()); // count, low byte first

    HudMessageQueue mirror(nullptr, nullptr);
    HudMessageQueue reader(nullptr, nullptr);
    reader.SetMirror(&mirror);
    // The reader is given only the bytes that were written, not the whole 4096, so Remaining()
    // being 0 at the end shows that writer and reader agree on the length.
    DataBuffer in(static_cast<const void*>(bytes.data()), out.GetPos());
    ASSERT_TRUE(reader.ReadHistory(in));
    ASSERT_EQ(reader.GetHistoryCount(), static_cast<int>(texts.size()));
    // Unlike a message passed on by ShowMessage, a history that is read in also reaches the
    // mirror's history.
    ASSERT_EQ(mirror.GetHistoryCount(), static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(Text(reader.GetHistoryText(static_cast<int>(i))), texts[i]);
        EXPECT_EQ(Text(mirror.GetHistoryText(static_cast<int>(i))), texts[i]);
    }
    EXPECT_EQ(in.Remaining(), 0);
}

// The data is a four-byte count, low byte first, then 16-bit units with a zero unit ending each
// text. A count of 0x7FFFFFFF over two texts stops after 2, where the bytes end. With the top bit
// set nothing is read. In the unterminated case "a" is complete, but "b" is followed by a single
// odd byte and is dropped, leaving 1.
TEST_F(HudWidgetTest, HistoryReaderStaysInsideTheBuffer)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int texts;
    } cases[] = {
        {"count beyond the bytes", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0, 0, 0, 'b', 0, 0, 0}, 2},
        {"top bit set", {1, 0, 0, 0x80, 'a', 0, 0, 0}, 0},
        {"text without terminator", {2, 0, 0, 0, 'a', 0, 0, 0, 'b', 0, 'c'}, 1},
        {"short count", {1, 0}, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases)
    {
        HudMessageQueue queue(nullptr, nullptr);
        DataBuffer in(static_cast<const void*>(c.bytes.data()), static_cast<int>(c.bytes.size()));
        // Data that ends early is not a failure: the call returns true and keeps the texts
        // completed so far, so a caller has to look at the history count to learn how much
        // arrived.
        EXPECT_TRUE(queue.ReadHistory(in));
        EXPECT_EQ(queue.GetHistoryCount(), c.texts) << c.what;
    }
}

// Forty letters in 6.4 s come to 0.16 s a letter. Languages 6 to 8 get five times that, 0.8 s a
// letter, hence 32 s; 5 and 9 check both edges of the range.
TEST_F(HudWidgetTest, ReadingTimeIsLongerInLanguagesSixToEight)
{
    const std::u16string forty(40, u'a');
    struct Case
    {
        int language;
        float seconds;
    } cases[] = {{0, 6.4f}, {5, 6.4f}, {6, 32.0f}, {7, 32.0f}, {8, 32.0f}, {9, 6.4f}};
    const int original = StrMgr::GetLanguage();
    for (const Case& c : cases)
    {
        // The language number must stay below LANG_COUNT, so cases past it are left out and the
        // rest still run.
        if (c.language >= LANG_COUNT)
            continue;
        StrMgr::SetLanguage(c.language);
        HudMessage message;
        message.Setup(forty.c_str(), -1, nullptr, nullptr, nullptr, 1.0f);
        EXPECT_NEAR(message.totalTime, c.seconds, 1e-4f) << c.language;
        EXPECT_NEAR(message.timeLeft, c.seconds, 1e-4f);
    }
    // The language is static state shared with other tests. It is put back only if one was set
    // before, since LANG_NONE is not a language to switch to.
    if (original > LANG_NONE)
        StrMgr::SetLanguage(original);
}

// A new line starts at the bottom edge, 100 + 200 = 300, and climbs to the top at 100. The limit
// of 100 steps ends the loop if the line never settles, and the check after it then fails.
TEST_F(HudWidgetTest, ConsoleLineScrollsUpFasterAsItGoes)
{
    // The console keeps using this font through a plain pointer. Declared first, the font is
    // destroyed last and outlives it.
    std::unique_ptr<CFont> font = MakeFont();
    HudMessageConsole console(nullptr, font.get());
    Place(console, 50, 100, 300, 200, 0);
    console.AddMessage(u"abc", 5.0f);
    const StandardConsoleMsg* line = console.GetLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->y, 300.0f); // the bottom edge
    EXPECT_FLOAT_EQ(line->targetY, 100.0f);
    float lastStep = 0.0f;
    float y = line->y;
    int steps = 0;
    // Each step moves further than the one before, until the line settles on its target.
    while (line->y != 100.0f && steps < 100)
    {
        console.Update();
        const float step = y - line->y;
        // The step that reaches the target is cut short to land on 100 exactly, so it may be
        // smaller than the one before and is left out of the comparison.
        if (line->y > 100.0f)
        {
            EXPECT_GT(step, lastStep) << "step " << steps;
            lastStep = step;
        }
        y = line->y;
        ++steps;
    }
    EXPECT_FLOAT_EQ(line->y, 100.0f);
    EXPECT_LT(steps, 100);
    EXPECT_EQ(font->m_palette[2][0], 0);
    EXPECT_EQ(font->m_palette[3][0], 255);
}

// The lines run from "a" to "q" and the console holds 16, so the last one pushes out "a". Only "q"
// has a long time; the other fifteen run out together.
TEST_F(HudWidgetTest, ConsoleSeventeenthLinePushesOutTheOldestAndLinesExpire)
{
    HudMessageConsole console(nullptr, nullptr);
    for (int i = 0; i < 17; ++i)
    {
        // This buffer is gone after each pass, yet "b" and "q" are read back later, so the console
        // has to keep its own copy of a text.
        char16_t text[4] = {static_cast<char16_t>(u'a' + i), 0};
        console.AddMessage(text, i == 16 ? 100.0f : 1.0f);
    }
    ASSERT_EQ(console.GetCount(), 16);
    EXPECT_EQ(Text(console.GetLine(0)->text), u"b");
    EXPECT_EQ(Text(console.GetLine(15)->text), u"q");
    // 1 s of time, then 0.5 s of fading out: gone in the step alpha falls below 0.
    for (int i = 0; i < 7; ++i)
        console.Update();
    ASSERT_EQ(console.GetCount(), 1);
    EXPECT_EQ(Text(console.GetLine(0)->text), u"q");
    const int before = reports;
    console.RemoveAt(3);
    EXPECT_EQ(reports, before + 1);
    EXPECT_EQ(console.GetCount(), 1);
}

// The time has three meanings: a positive value is seconds, 0 keeps the message until it is
// removed, and a negative one asks for the reading time, here 40 letters at 0.16 s = 6.4 s. The
// history counts all three messages, including the one that has already gone.
TEST_F(HudWidgetTest, MessagerRemovesTimedMessagesAndKeepsUntimedOnes)
{
    HudTextMessager messager(nullptr, nullptr);
    messager.keepHistory = true;
    messager.AddText(u"timed", 0.5f, false, 0, 0);
    messager.AddText(u"forever", 0.0f, false, 0, 0);
    messager.AddText(std::u16string(40, u'r').c_str(), -1.0f, false, 0, 0);
    EXPECT_FLOAT_EQ(messager.GetMessage(2)->totalTime, 6.4f);
    messager.Update();
    EXPECT_EQ(messager.GetMessageCount(), 3);
    messager.Update();
    EXPECT_EQ(messager.GetMessageCount(), 2);
    // With the two steps before, this makes 3 s, well inside the 6.4 s of the third message, so
    // both remaining panels must survive it.
    for (int i = 0; i < 10; ++i)
        messager.Update();
    EXPECT_EQ(messager.GetMessageCount(), 2);
    EXPECT_EQ(Text(messager.GetMessage(0)->GetText()), u"forever");
    EXPECT_EQ(messager.GetHistoryCount(), 3);
    messager.RemoveFirst();
    messager.RemoveFirst();
    const int before = reports;
    // Nothing is left after two removals, so the third is reported and changes nothing.
    messager.RemoveFirst();
    EXPECT_EQ(reports, before + 1);
    EXPECT_EQ(messager.GetMessageCount(), 0);
}

namespace
{
// Chat is filtered by team and by the sender's actor, so a speaker needs a team at construction
// and is given an actor only where a test calls for one.
struct Speaker : GameObject
{
    explicit Speaker(uint8_t team) : GameObject(nullptr) { StoreTeamId(team); }
};
} // namespace

// A line for one team is shown only if that is the player's team, while -1 goes to everybody. The
// enemy's line to team 0 is therefore dropped, but its line to -1 gets through with the "All: "
// prefix.
TEST_F(HudWidgetTest, ChatLinesReachTheirTeamAndHudMessagesTheQueue)
{
    auto* console = new HudMessageConsole(nullptr, nullptr);
    auto* queue = new HudMessageQueue(nullptr, nullptr);
    // The fixture gives up its pointer before the mode takes the HUD over; if both kept it, the
    // HUD would be deleted twice.
    GameHUD* modeHud = hud.release();
    mode->SetHud(modeHud); // the mode owns it from here
    modeHud->messageConsole = console;
    modeHud->messageQueue = queue;
    Speaker player(1), ally(1), enemy(0);
    GameActor actor;
    actor.SetObject(&player);
    mode->SetPlayerActor(&actor);

    struct Case
    {
        GameObject* sender;
        int team;
        bool shown;
    } cases[] = {{&ally, 1, true}, {&enemy, 0, false}, {&enemy, -1, true}, {&player, 1, true}};
    for (const Case& c : cases)
    {
        const int before = console->GetCount();
        mode->ShowChatMessage(u"hello", c.sender, c.team);
        EXPECT_EQ(console->GetCount(), before + (c.shown ? 1 : 0)) << c.team;
    }
    EXPECT_EQ(Text(console->GetLine(1)->text).rfind(u"All: ", 0), 0u);

    GameActor muted;
    muted.SetMuted(true);
    enemy.SetActor(&muted);
    // The same sender and team got through earlier, so the unchanged count of 3 is due to the
    // muted actor alone.
    mode->ShowChatMessage(u"hello", &enemy, -1);
    EXPECT_EQ(console->GetCount(), 3);

    // A peer's text longer than a line is cut, never written past its buffer.
    mode->ShowChatMessage(std::u16string(1000, u'x').c_str(), &ally, -1);
    EXPECT_EQ(console->GetCount(), 4);

    mode->ShowHudMessage(u"Capture the flag");
    ASSERT_EQ(queue->GetCount(), 1);
    EXPECT_EQ(Text(queue->GetSlot(0).text), u"Capture the flag");
    // A HUD message from the mode gets 10 s and is kept out of the history.
    EXPECT_FLOAT_EQ(queue->GetSlot(0).timeLeft, 10.0f);
    EXPECT_EQ(queue->GetHistoryCount(), 0);

    // The mode and the speakers hold pointers to actors on this test's stack, so these links are
    // undone before the locals go.
    mode->SetPlayerActor(nullptr);
    enemy.SetActor(nullptr);
    player.SetActor(nullptr);
    // The HUD's fields are cleared before the widgets are deleted, so the HUD is never left
    // pointing at freed memory when the mode lets it go.
    modeHud->messageConsole = nullptr;
    modeHud->messageQueue = nullptr;
    delete console;
    delete queue;
}
