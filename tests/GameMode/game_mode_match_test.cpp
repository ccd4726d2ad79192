// The match state machine, pause, map settings and end music.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Network/IGameListener.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/SoundServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The state machine is driven by calling its update directly instead of running whole steps, so
// only the time it counts itself passes, in steps of 1/24 s. A listener collects the states
// reported, a probe mode counts the end hooks and a sound stub writes down the music calls.
// Pausing, hosting and the sound services act on objects shared by the whole process, so the
// fixture puts these back after each test.
struct StateListener : IGameListener
{
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void OnMatchState(int state, float) override { states.push_back(state); }
    std::vector<int> states;
};

// OnMatchOver is only counted, while OnMatchEnd also runs the base, so the real end handling takes
// part in the test.
class EndProbeMode : public GameMode
{
public:
    void OnMatchOver(bool) override { ++overs; }
    void OnMatchEnd() override
    {
        ++ends;
        GameMode::OnMatchEnd();
    }
    int overs = 0;
    int ends = 0;
};

struct MusicProbe : SoundServices
{
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    void StopMusic() override { log.push_back("stop"); }
    // The looping flag becomes part of the text, so one comparison covers the order, the file and
    // the flag.
    void PlayMusic(const char* name, bool looping) override { log.push_back(std::string(name) + (looping ? " loop" : "")); }
    std::vector<std::string> log;
};

class GameModeMatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mode = new EndProbeMode();
        SetCurrentGameMode(mode);
        mode->SetGameListener(&listener);
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override
    {
        // The listener is detached while the mode is still the current one; after the next line
        // the pointer is not used again.
        mode->SetGameListener(nullptr);
        SetCurrentGameMode(nullptr);
        NetworkGameHandler::GetInstance().Reset();
        GetGameLayer().SetGameScreenPaused(false);
        DropOverlayScreen();
        SetSoundServices(nullptr);
    }
    EndProbeMode* mode = nullptr;
    StateListener listener;
};
} // namespace

TEST_F(GameModeMatch, StatesMoveThroughTheCountdownAndEndOnce)
{
    mode->SetMatchState(MATCH_STATE_RUNNING);
    // The change to running may have been reported, so the list is emptied first; setting the same
    // state again must then add nothing.
    listener.states.clear();
    mode->SetMatchState(MATCH_STATE_RUNNING);
    EXPECT_TRUE(listener.states.empty());

    mode->SetMatchState(MATCH_STATE_COUNTDOWN);
    EXPECT_FALSE(mode->IsMatchRunning());
    EXPECT_FALSE(mode->GetScoringManager()->IsEnabled());
    int steps = 0;
    while (mode->GetMatchState() == MATCH_STATE_COUNTDOWN && steps < 400)
    {
        mode->UpdateMatchState();
        ++steps;
    }
    // Ten seconds at 24 steps per second are 240 steps, with up to two more for rounding. The
    // limit of 400 in the loop keeps a countdown that never ends from hanging the test.
    EXPECT_GE(steps, 240);
    EXPECT_LE(steps, 242);
    EXPECT_TRUE(mode->IsMatchRunning());
    EXPECT_TRUE(mode->GetScoringManager()->IsEnabled());

    mode->SetMatchState(MATCH_STATE_OVER);
    EXPECT_STREQ(PlayerRequests::GetInstance().GetLastStatus(), "online");
    EXPECT_TRUE(mode->IsPaused());
    // Two updates are made after the end, and each hook must still have run just once.
    mode->UpdateMatchState();
    mode->UpdateMatchState();
    EXPECT_EQ(mode->overs, 1);
    EXPECT_EQ(mode->ends, 1);
    // The reports are the countdown, the running state that the countdown reached by itself, and
    // the end.
    EXPECT_EQ(listener.states, (std::vector<int>{1, 2, 3}));
}

TEST_F(GameModeMatch, ForceQuitSkipsTheEndHandling)
{
    NetworkGameHandler::GetInstance().SetHost(true);
    // The match goes to the same final state as a normal end, but neither end hook runs, and the
    // host takes no more connections.
    mode->ForceQuit();
    mode->UpdateMatchState();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mode->overs, 0);
    EXPECT_EQ(mode->ends, 0);
    EXPECT_FALSE(NetworkGameHandler::GetInstance().AcceptsConnections());
}

TEST_F(GameModeMatch, OnlyAnOfflineMatchStopsForThePause)
{
    for (bool networked : {false, true})
    {
        SCOPED_TRACE(networked);
        mode->SetNetworkClient(networked);
        // In a networked match this neither pauses the mode nor marks the game screen as paused.
        mode->Pause();
        EXPECT_EQ(GetGameLayer().IsGameScreenPaused(), !networked);
        EXPECT_EQ(mode->IsPaused(), !networked);
        mode->Resume();
        EXPECT_FALSE(mode->IsPaused());
        // The overlay is dropped here too, so that the offline pass leaves nothing behind for the
        // networked one.
        DropOverlayScreen();
    }
}

TEST_F(GameModeMatch, MapSettingsKeepTheSunAtMinusOneAndSetTheWeather)
{
    Scene scene;
    WeatherEffect weather;
    scene.world.weather = &weather;
    struct Case
    {
        float zenith;
        float expected;
    };
    for (const Case& c : {Case{-1.0f, 0.3f}, Case{-0.995f, 0.3f}, Case{0.5f, 0.5f}})
    {
        // The start value is set again for each case, so 0.3 afterwards means that the setting was
        // ignored. -0.995 counts as -1 too, so the comparison has some tolerance.
        mode->SetSunZenith(0.3f);
        mode->GetSetupSettings().sunZenith = c.zenith;
        mode->GetSetupSettings().weather = 2;
        mode->GetSetupSettings().weatherDensity = 0.7f;
        mode->ApplyMapSettings();
        EXPECT_FLOAT_EQ(mode->GetSunZenith(), c.expected);
        EXPECT_EQ(weather.kind, 2);
        EXPECT_FLOAT_EQ(weather.density, 0.7f);
    }
    // A blend of 1 s to clear weather falls from the start density to 0 and ends on the kind.
    mode->SetWeatherBlend(1.0f, 0);
    // Twelve steps are 0.5 s, half of the blend, so the density is half of 0.7. The old kind stays
    // until the blend is over.
    for (int i = 0; i < 12; ++i)
        mode->UpdateWeatherBlend();
    EXPECT_NEAR(weather.density, 0.35f, 0.01f);
    EXPECT_EQ(weather.kind, 2);
    // This makes 25 steps in all, one more than the 24 of a full second, so rounding cannot leave
    // the blend unfinished.
    for (int i = 0; i < 13; ++i)
        mode->UpdateWeatherBlend();
    EXPECT_FLOAT_EQ(weather.density, 0.0f);
    EXPECT_EQ(weather.kind, 0);
    // A finished blend leaves the weather to whoever sets it next (the console's "weather rain 1").
    weather.kind = 1;
    weather.density = 1.0f;
    mode->UpdateWeatherBlend();
    EXPECT_EQ(weather.kind, 1);
    EXPECT_FLOAT_EQ(weather.density, 1.0f);
}

TEST_F(GameModeMatch, OnlyTheThreeEndingsChangeTheMusic)
{
    MusicProbe music;
    SetSoundServices(&music);
    mode->PlayMatchMusic(0);
    mode->PlayMatchMusic(4);
    EXPECT_TRUE(music.log.empty());
    // The current music is stopped before the new one starts, and the order in the log shows it.
    mode->PlayMatchMusic(2);
    EXPECT_EQ(music.log, (std::vector<std::string>{"stop", "data/sounds/music/win.mp3 loop"}));
}

TEST_F(GameModeMatch, StateHeaderAndResultRecord)
{
    DataBufferExpandable out(4);
    EXPECT_TRUE(mode->WriteStateHeader(out));
    ASSERT_EQ(out.GetPos(), 2);
    DataBuffer in(static_cast<const void*>(out.GetData()), 2);
    EXPECT_TRUE(mode->ReadStateHeader(in));
    // Given one of the header's two bytes, the reader has to report failure.
    DataBuffer cut(static_cast<const void*>(out.GetData()), 1);
    EXPECT_FALSE(mode->ReadStateHeader(cut));

    EXPECT_TRUE(mode->IsResultUndecided());
    mode->CreateResultInfo();
    EXPECT_FALSE(mode->IsResultUndecided());
    // A fresh record already counts as decided although this value is still -1; the result set
    // next makes it undecided again.
    EXPECT_EQ(mode->GetResultInfo()->valueA, -1);
    mode->SetResult(4, 1, 2);
    EXPECT_TRUE(mode->IsResultUndecided());
    mode->GetSetupSettings().timeLimit = 100;
    mode->GetSetupSettings().currentTime = 130.5f;
    // 100 - 130.5 would be negative, so the remaining time is held at 0.
    EXPECT_EQ(mode->GetRemainingTime(), 0);
}
