/*
 * Checks when the voice-over manager accepts, drops, delays and starts a spoken line. The manager
 * asks about the match through four function pointers, which here return file-level globals, so a
 * test changes the game situation by assigning a variable. A request goes in through
 * PlayRandomLine, waits while Update counts frame time, and then sounds on the shared voice
 * stream. Tests therefore step Update by hand and look at the waiting flag, the last line picked
 * and the rendered audio.
 */
#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/Sound/VoiceOverManager.h"

#include "SDK/math/Random.h"

#include "SoundFixture.h"

#include <set>

namespace
{
// Mode 2 lets requests through in these tests; mode 4 blocks them unless playing in every camera
// mode is switched on.
int g_cameraMode = 2;
bool g_hasPlayer = true;
// An address with no object behind it: it serves for comparison with a request's owner and must
// not be dereferenced.
GameObject* g_playerObject = reinterpret_cast<GameObject*>(0x1000);
bool VoiceHasGameMode() { return true; }
int VoiceCameraMode() { return g_cameraMode; }
bool VoiceHasPlayer() { return g_hasPlayer; }
GameObject* VoicePlayerObject() { return g_playerObject; }

class VoiceOverTest : public SoundSystemTest
{
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        // GTEST_SKIP returns from SetUp, so the voice pointer stays null, and the test body does
        // not run.
        if (!StartWithGeneratedData())
            GTEST_SKIP() << "KORVANE_BUILD_DIR is not set";
        SetMasterVolume(1.0f);
        // A fixed seed makes the random picks the same on every run.
        SeedGlobalRandom(1234);
        // The globals outlive a test, so values left by an earlier one are put back here.
        g_cameraMode = 2;
        g_hasPlayer = true;
        voice = VoiceOverManager::GetInstance();
        VoiceOverMatchQueries queries;
        queries.hasGameMode = &VoiceHasGameMode;
        queries.cameraMode = &VoiceCameraMode;
        queries.hasPlayerActor = &VoiceHasPlayer;
        queries.playerObject = &VoicePlayerObject;
        voice->SetMatchQueries(queries);
        voice->RegisterVoiceLines();
        // The frame counts in the tests below assume this step: 60 updates are one second.
        FrameTime = 1.0f / 60.0f;
    }

    // Finishes whatever line is waiting or playing.
    void Idle()
    {
        GetVoiceOverStream()->Stop();
        // A waiting line has to start before it can be stopped, hence the second Stop. The cap of
        // 600 updates, ten seconds, ends the loop if the line does not start.
        for (int i = 0; i < 600 && voice->IsWaiting(); ++i)
            voice->Update();
        GetVoiceOverStream()->Stop();
    }

    VoiceOverManager* voice = nullptr;
};
}

TEST_F(VoiceOverTest, RegistersEveryLineInItsCategory)
{
    EXPECT_EQ(voice->GetLineCount(0), kVoiceLineCount);
    struct Count
    {
        // Categories 11 and 43 are listed to show that an empty category reports 0.
        int category, lines;
    } table[] = {{1, 10}, {2, 6}, {3, 10}, {4, 4}, {5, 4}, {14, 5}, {28, 1}, {38, 3}, {11, 0}, {43, 0}, {50, 1}};
    for (const Count& c : table)
        EXPECT_EQ(voice->GetLineCount(c.category), c.lines) << c.category;
}

TEST_F(VoiceOverTest, LinesNeverRepeatBackToBackAndSingleLinesAlwaysPlay)
{
    struct Case
    {
        int category, count;
    } cases[] = {{28, 1}, {18, 2}, {1, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.category);
        std::set<int> seen;
        // No valid index equals -1, so the first pick passes the comparison.
        int previous = -1;
        for (int i = 0; i < 30; ++i)
        {
            voice->PlayRandomLine(c.category, nullptr, 1.0f, 1.0f, 0.0f);
            int now = voice->GetLastPlayed(c.category);
            ASSERT_GE(now, 0);
            ASSERT_LT(now, c.count);
            if (c.count > 1)
            {
                EXPECT_NE(now, previous);
            }
            if (c.count == 2 && previous >= 0)
            {
                EXPECT_EQ(now, 1 - previous); // strict alternation
            }
            previous = now;
            seen.insert(now);
            // The requests share one priority, so a line still waiting or playing would cause the
            // next one to be dropped.
            Idle();
        }
        // Thirty picks need not reach all ten lines of the largest category, so full coverage is
        // required only of the small ones.
        if (c.count <= 2)
        {
            EXPECT_EQ(int(seen.size()), c.count);
        }
    }
}

TEST_F(VoiceOverTest, PriorityDecidesWhoSpeaks)
{
    voice->PlayRandomLine(1, nullptr, 1.0f, 1.0f, 0.0f);
    ASSERT_TRUE(voice->IsWaiting());
    int first = voice->GetLastPlayed(1);
    voice->PlayRandomLine(1, nullptr, 1.0f, 1.0f, 0.0f); // equal priority while waiting: dropped
    EXPECT_EQ(voice->GetLastPlayed(1), first);
    // One second of updates outlasts the wait of about 0.63 s: no requested delay, 0.129 s for the
    // root of the frame time, and 0.5 s.
    for (int i = 0; i < 60; ++i)
        voice->Update();
    ASSERT_FALSE(voice->IsWaiting());
    EXPECT_TRUE(GetVoiceOverStream()->IsPlaying());
    EXPECT_FALSE(GetVoiceOverStream()->GetChannel() == nullptr);
    voice->PlayRandomLine(3, nullptr, 1.0f, 1.0f, 0.0f); // equal priority while playing: dropped
    // Still -1, so a dropped request does not use up a pick in its category.
    EXPECT_EQ(voice->GetLastPlayed(3), -1);
    voice->PlayRandomLine(3, nullptr, 1.0f, 2.0f, 0.0f); // higher: cuts in and waits for its delay
    EXPECT_GE(voice->GetLastPlayed(3), 0);
    EXPECT_TRUE(voice->IsWaiting());
    EXPECT_EQ(voice->GetCurrentPriority(), 2.0f);
    const char* name = GetVoiceOverStream()->GetStreamName();
    ASSERT_NE(name, nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(name).rfind("data/sounds/voice/", 0), 0u);
}

TEST_F(VoiceOverTest, RequestsAreDroppedWhenTheyCannotBeHeardOrAreNotThePlayers)
{
    // Each row spoils one part of a request that would otherwise be accepted, so a failure points
    // at a single condition.
    struct Case
    {
        const char* label;
        int camera;
        bool player;
        GameObject* owner;
        float volume, master, voiceVolume;
        int category;
    } cases[] = {
        {"cinematic camera", 4, true, nullptr, 1.0f, 1.0f, 1.0f, 1},
        {"no player actor", 2, false, nullptr, 1.0f, 1.0f, 1.0f, 1},
        {"another tank", 2, true, reinterpret_cast<GameObject*>(0x2000), 1.0f, 1.0f, 1.0f, 1},
        {"silent request", 2, true, nullptr, 0.0f, 1.0f, 1.0f, 1},
        {"master at zero", 2, true, nullptr, 1.0f, 0.0f, 1.0f, 1},
        {"voice setting at zero", 2, true, nullptr, 1.0f, 1.0f, 0.0f, 1},
        {"category without lines", 2, true, nullptr, 1.0f, 1.0f, 1.0f, 11},
        {"category out of range", 2, true, nullptr, 1.0f, 1.0f, 1.0f, 51},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        g_cameraMode = c.camera;
        g_hasPlayer = c.player;
        SetMasterVolume(c.master);
        voice->SetVoiceVolume(c.voiceVolume);
        voice->PlayRandomLine(c.category, c.owner, c.volume, 1.0f, 0.0f);
        EXPECT_FALSE(voice->IsWaiting());
    }
    g_cameraMode = 4;
    g_hasPlayer = true;
    SetMasterVolume(1.0f);
    voice->SetVoiceVolume(3.0f); // clamped to 1
    EXPECT_EQ(voice->GetVoiceVolume(), 1.0f);
    // The camera is back in the mode that the first row saw refused, so only this switch can let
    // the request through.
    voice->SetPlayInEveryCameraMode(true);
    voice->PlayRandomLine(28, g_playerObject, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(voice->IsWaiting());
}

TEST_F(VoiceOverTest, ALineStartsAfterItsDelayHalfASecondAndTheRootOfAFrame)
{
    FrameTime = 1.0f / 60.0f;
    voice->PlayRandomLine(2, nullptr, 0.5f, 1.0f, 2.5f);
    ASSERT_TRUE(voice->IsWaiting());
    // The reported delay leaves out the half second, which shows only in the number of updates
    // needed.
    EXPECT_NEAR(voice->GetDelay(), 2.5f + std::sqrt(1.0f / 60.0f), 1e-4f);
    EXPECT_NEAR(GetVoiceOverStream()->GetVolume(), 0.5f, 1e-6f);
    EXPECT_LT(soundtest::Rms(Render(0.1)), 1e-5); // opened paused
    // 2.5 + 0.129 + 0.5 = 3.129 s: 187 frames of 1/60 s are 3.117 s, 189 are 3.15 s.
    for (int i = 0; i < 187; ++i)
        voice->Update();
    EXPECT_TRUE(voice->IsWaiting());
    // The wait ends during frame 188, as 3.129 x 60 is about 187.7; the second update leaves a
    // frame of slack for rounding.
    voice->Update();
    voice->Update();
    EXPECT_FALSE(voice->IsWaiting());
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.005);
}

TEST_F(VoiceOverTest, LinesByIdFindNothingButTakeThePriority)
{
    voice->PlayLineById(7, 0.1f);
    EXPECT_EQ(voice->GetCurrentPriority(), 0.1f);
    EXPECT_FALSE(GetVoiceOverStream()->IsPlaying());
}
