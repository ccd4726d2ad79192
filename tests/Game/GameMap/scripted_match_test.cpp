// The sample match played headless to its scripted end: the intro trigger briefs the player, the player's
// machine gun destroys both targets, and the ending trigger wins the match; the scores and the triggers'
// saved states come back equal from their records.
#include "support/ScriptedMatchScene.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/ConsoleTriggers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Every assert is answered with continue and both texts are ignored, so an engine assert cannot
// halt a headless run; the tests judge the outcome by their own checks instead.
int ScriptedMatchReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// 24 steps a second for 60 seconds give 1440 steps. The limit keeps a match that never ends from
// looping forever; the check for MATCH_STATE_OVER after the loop then fails.
constexpr int kScriptedMatchStepLimit = 24 * 60; // one simulated minute

// Whether the queue holds the text now or held it (its history).
bool QueueHolds(HudMessageQueue& queue, const std::u16string& text)
{
    // The active flag is tested before the text, so words left in an inactive slot do not count.
    // The comparison is for the whole text, not a part of it.
    for (int i = 0; i < HudMessageQueue::MAX_MESSAGES; ++i)
        if (queue.GetSlot(i).active && text == queue.GetSlot(i).text)
            return true;
    // A history entry may be null; it is skipped, because comparing a string with a null pointer
    // is undefined.
    for (int i = 0; i < queue.GetHistoryCount(); ++i)
        if (const char16_t* old = queue.GetHistoryText(i); old && text == old)
            return true;
    return false;
}

// Joins the states of all triggers in registry order, adding no names or separators between them.
// LoadTriggerStates must therefore walk the same registry in the same order.
std::vector<uint8_t> SavedTriggerStates(MapEditor& registry)
{
    std::vector<uint8_t> bytes(4096);
    DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
    for (TriggerDef* trigger : registry.GetTriggerDefs())
        EXPECT_TRUE(trigger->SaveState(out)) << trigger->GetName();
    // Cut to the written length, so that two saves compare by content and the loader can tell
    // whether it reached the end.
    bytes.resize(out.GetPos());
    return bytes;
}

bool LoadTriggerStates(MapEditor& registry, const std::vector<uint8_t>& bytes)
{
    DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
    for (TriggerDef* trigger : registry.GetTriggerDefs())
        if (!trigger->LoadState(in))
            return false;
    // Bytes left over also count as failure: a trigger that reads less than it wrote would
    // otherwise go unnoticed when it is the last one.
    return in.GetPos() == static_cast<int>(bytes.size());
}

template <typename Score> std::vector<uint8_t> Record(const Score& score)
{
    std::vector<uint8_t> bytes(256);
    DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
    score.Write(out);
    bytes.resize(out.GetPos());
    return bytes;
}

// Compares records instead of fields: the score is written, read into a fresh object and written
// again. The size is checked on its own, since a field left out of both Write and Read would still
// give equal bytes.
template <typename Score> void ExpectRoundTrip(const Score& score, size_t size)
{
    const std::vector<uint8_t> first = Record(score);
    EXPECT_EQ(first.size(), size);
    Score copy;
    DataBuffer in(first.data(), static_cast<int>(first.size()));
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(Record(copy), first);
}
} // namespace

TEST(ScriptedMatch, TheMachineGunDestroysBothTargetsAndTheEndingTriggerWins)
{
    SetAssertAnswerOverride(ScriptedMatchReport);
    auto scene = std::make_unique<ScriptedMatchScene>();
    // Only the lack of a build folder skips the test; any other failure of the scene fails it at
    // the Ready check.
    if (scene->failure == "no build folder")
        GTEST_SKIP() << scene->failure;
    ASSERT_TRUE(scene->Ready()) << scene->failure;
    ScriptedMatchMode& mode = *scene->mode;
    MapEditor& registry = *mode.GetMapEditor();
    TriggerDef* intro = registry.FindTriggerDef("t_intro");
    TriggerDef* ending = registry.FindTriggerDef("t_end");
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(ending, nullptr);
    ASSERT_NE(mode.GetHud(), nullptr);
    ASSERT_NE(mode.GetHud()->messageQueue, nullptr);

    bool briefed = false;
    bool statesChecked = false;
    int introEndedAt = -1;
    while (scene->steps < kScriptedMatchStepLimit && mode.GetMatchState() != MATCH_STATE_OVER)
    {
        scene->Step();
        briefed = briefed || QueueHolds(*mode.GetHud()->messageQueue, u"Destroy both targets");
        // Keeps the first step at which the intro is found disabled; -1 means it has not ended
        // yet.
        if (introEndedAt < 0 && !intro->IsEnabled())
            introEndedAt = scene->steps;
        // Mid-match, with the ending trigger waiting on its condition: the saved states load back equal.
        if (!statesChecked && introEndedAt > 0 && scene->Target(0) && scene->Target(0)->GetState() != GAMEOBJECT_ALIVE)
        {
            // Set before the checks so the round trip runs once. It loads into the live triggers,
            // and the match then has to reach its end from the loaded states.
            statesChecked = true;
            const std::vector<uint8_t> saved = SavedTriggerStates(registry);
            ASSERT_TRUE(LoadTriggerStates(registry, saved));
            EXPECT_EQ(SavedTriggerStates(registry), saved);
            EXPECT_TRUE(ending->IsEnabled());
        }
    }
    EXPECT_TRUE(briefed) << "the intro's message reaches the HUD's queue";
    EXPECT_NEAR(introEndedAt, 48, 2) << "the intro's delay of 2 s holds it about 48 steps";
    EXPECT_TRUE(statesChecked);
    for (int i = 0; i < 2; ++i)
    {
        const Vector3 p = scene->Target(i)->GetPosition();
        EXPECT_NE(scene->Target(i)->GetState(), GAMEOBJECT_ALIVE)
            << i << ": life " << scene->Target(i)->GetLife() << " at " << p.x << " " << p.y << " " << p.z << ", player at "
            << scene->player->GetPosition().y << ", steps " << scene->steps;
    }

    EXPECT_EQ(mode.GetMatchState(), MATCH_STATE_OVER);
    ASSERT_NE(mode.GetResultInfo(), nullptr);
    EXPECT_EQ(mode.GetResultInfo()->kind, 2) << "won";
    EXPECT_FALSE(ending->IsEnabled());
    // Steps on after the end to show that the match end is counted once and not again on each
    // further step.
    for (int i = 0; i < 3; ++i)
        scene->Step();
    EXPECT_EQ(mode.matchEnds, 1);

    GameScore* score = mode.GetPlayerActor() ? mode.GetPlayerActor()->GetScore() : nullptr;
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->GetCountFor(0), 2) << "two kills";
    // Each target gives 4 * 20 + 2 * 20 = 120, so two give 240.
    EXPECT_FLOAT_EQ(score->GetValue(7), 240.0f) << "two targets of 100: four hits of 20 and a doubled last one each";
    GameTeamScore* team = score->GetTeamScore();
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->GetCountFor(0), 2);
    EXPECT_FLOAT_EQ(team->GetValue(7), 240.0f);
    ExpectRoundTrip(*score, 108);
    ExpectRoundTrip(*team, 117);

    // The scene goes while the override is still set, so asserts raised during its destruction are
    // answered too.
    scene.reset();
    SetAssertAnswerOverride(nullptr);
}

TEST(ScriptedMatch, ConsoleListsTheMapsTriggersWhileTheMatchRuns)
{
    SetAssertAnswerOverride(ScriptedMatchReport);
    auto scene = std::make_unique<ScriptedMatchScene>();
    if (scene->failure == "no build folder")
        GTEST_SKIP() << scene->failure;
    ASSERT_TRUE(scene->Ready()) << scene->failure;
    struct Case
    {
        const char* name;
        char operation;
        const char* result;
    } cases[] = {{"nope", 0, "Could not find trigger nope"}, {"t_end", 0, ""}, {"t_intro", 'q', "Invalid parameter"}};
    for (const Case& c : cases)
        EXPECT_STREQ(ConsoleTriggerStatus(c.name, c.operation), c.result) << c.name;
    // The map has to be gone before the last check, which expects the list command to find none.
    scene.reset();
    EXPECT_STREQ(ConsoleListTriggers('a'), "No map loaded") << "the handlers leave with the map";
    SetAssertAnswerOverride(nullptr);
}
