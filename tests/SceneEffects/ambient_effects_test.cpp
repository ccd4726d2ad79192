// The scene-owned ambient and screen effects on a driven clock (FrameTime set by the test, the global
// random generator seeded), without a graphics device: their state machines, not their pixels.
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/LensFlare.h"
#include "SDK/SceneEffects/NatureEffect.h"
#include "SDK/SceneEffects/ScreenEffects.h"
#include "SDK/SceneEffects/SpeedEffect.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/math/Random.h"
#include "SDK/utils/SoundServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Serves as FrameTime and also advances the clock of the sound recorder, so both measure the same
// time.
constexpr float kStep = 1.0f / 60.0f; // seconds

// Hears what the weather plays.
class WeatherSounds : public SoundServices
{
public:
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    // Keeps just the latest state, since the tests ask whether the rain is playing now and not how
    // often it was set.
    void SetRainLoop(bool playing, float volume, float) override
    {
        rainPlaying = playing;
        rainVolume = volume;
    }
    // Stamps each thunder with the test's clock, so that the gaps between thunders can be measured
    // afterwards.
    void PlayThunder(int, float volume, float) override { thunderTimes.push_back(now), thunderVolumes.push_back(volume); }

    // Moved on by RunWeather or by the test itself; the weather does not touch it.
    float now = 0.0f;
    bool rainPlaying = false;
    float rainVolume = 0.0f;
    std::vector<float> thunderTimes;
    std::vector<float> thunderVolumes;
};

class AmbientEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The same seed before each test keeps strike times and drop positions repeatable.
        SeedGlobalRandom(1234);
        FrameTime = kStep;
        SetSoundServices(&sounds);
        SetSoundEffectsVolume(1.0f);
        InitScreenEffects();
    }
    void TearDown() override
    {
        // The sound services point at a member of this fixture, so they are unhooked before it is
        // destroyed.
        SetSoundServices(nullptr);
        SetSoundEffectsVolume(1.0f);
        ReleaseScreenEffects();
        LensFlare::Release();
    }
    void RunWeather(WeatherEffect& w, float seconds)
    {
        // The clock moves before the update, so a thunder carries the time of the step that played
        // it. The step count is cut to a whole number and may fall one short, which is why time
        // checks allow some slack.
        for (int i = 0, n = int(seconds / kStep); i < n; ++i)
        {
            sounds.now += kStep;
            w.Update();
        }
    }

    WeatherSounds sounds;
};

TEST_F(AmbientEffectsTest, RainKeepsTheParticleOffsetInsideTheBox)
{
    WeatherEffect w;
    w.kind = WEATHER_RAIN;
    w.density = 1.0f;
    // Ten minutes, or about 36000 updates, of steady movement would carry the offset far outside
    // the box if it were not wrapped.
    RunWeather(w, 600.0f);
    for (float c : {w.offset.x, w.offset.y, w.offset.z})
    {
        EXPECT_GT(c, -6.0f);
        EXPECT_LT(c, 6.0f);
    }
}

TEST_F(AmbientEffectsTest, ThunderFollowsTheDensity)
{
    struct Case
    {
        float density;
        bool thunders;
    };
    // The density from which it thunders lies above 0.01 and no higher than 0.02.
    for (const Case c : {Case{0.01f, false}, Case{0.02f, true}, Case{0.8f, true}})
    {
        // Clears the recorded thunders and sets the clock back to 0. Assigning in place keeps the
        // address that was registered in SetUp valid.
        sounds = WeatherSounds();
        WeatherEffect w;
        w.kind = WEATHER_RAIN;
        w.density = c.density;
        RunWeather(w, 300.0f);
        if (!c.thunders)
        {
            EXPECT_TRUE(sounds.thunderTimes.empty()) << c.density;
            continue;
        }
        // With gaps of at most 60 seconds, 300 seconds hold at least five thunders.
        ASSERT_GE(sounds.thunderTimes.size(), 5u) << c.density;
        for (size_t i = 1; i < sounds.thunderTimes.size(); ++i)
        {
            const float gap = sounds.thunderTimes[i] - sounds.thunderTimes[i - 1];
            // Times fall on whole steps, so a gap may miss the 30 to 60 second range by one step
            // at either end.
            EXPECT_GE(gap, 30.0f - kStep) << c.density;
            EXPECT_LE(gap, 60.0f + kStep) << c.density;
        }
        // Volume grows with density from a base of 0.5: density 0.02 gives 0.53 and 0.8 gives 1.7.
        EXPECT_NEAR(sounds.thunderVolumes[0], c.density * 1.5f + 0.5f, 1e-5f);
    }
}

TEST_F(AmbientEffectsTest, DensityIsClampedAndANonNumberReadsZero)
{
    struct Case
    {
        float written, read;
    };
    // Too large a number is clamped to 1, but infinity is treated like a non-number and reads 0.
    for (const Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                         Case{std::numeric_limits<float>::infinity(), 0.0f}, Case{0.5f, 0.5f}})
    {
        WeatherEffect w;
        w.kind = WEATHER_SNOW;
        w.density = c.written;
        // Density is a plain field that takes any value; it is the update that brings it into
        // range.
        w.Update();
        EXPECT_EQ(w.density, c.read) << c.written;
    }
}

TEST_F(AmbientEffectsTest, ClearStopsTheRainAndFreesTheBolts)
{
    WeatherEffect w;
    w.kind = WEATHER_RAIN;
    w.density = 1.0f;
    RunWeather(w, 1.0f);
    EXPECT_TRUE(sounds.rainPlaying);
    // Puts one bolt in the middle of its life, so that clearing has something to free.
    w.bolts[0].remaining = 0.3f;
    w.kind = WEATHER_CLEAR;
    w.Update();
    EXPECT_FALSE(sounds.rainPlaying);
    // A negative remaining time marks a free bolt slot.
    for (const WeatherEffect::Bolt& b : w.bolts)
        EXPECT_LT(b.remaining, 0.0f);
}

TEST_F(AmbientEffectsTest, SilentEffectsStopTheRainButNotTheFlashes)
{
    SetSoundEffectsVolume(0.0f);
    WeatherEffect w;
    w.kind = WEATHER_RAIN;
    w.density = 1.0f;
    bool flashed = false;
    // Two minutes of steps. Strikes are at most 60 seconds apart, so at least one falls within the
    // run.
    for (int i = 0; i < 120 * 60; ++i)
    {
        sounds.now += kStep;
        w.Update();
        // A flash is short, so it is looked for after each update and remembered.
        flashed = flashed || w.flashTimer > 0.0f;
    }
    EXPECT_FALSE(sounds.rainPlaying);
    EXPECT_TRUE(sounds.thunderTimes.empty());
    EXPECT_TRUE(flashed);
}

TEST_F(AmbientEffectsTest, RainbowShowsOnlyAfterTheRainWithTheLightLow)
{
    struct Case
    {
        float density;
        float lightY;
        bool shows;
    };
    // The first four cases vary the density at a fixed light height, the last three vary the
    // height without rain. Only a light above the horizon but well below the zenith gives a
    // rainbow.
    const Case cases[] = {{0.0f, 0.4f, true}, {0.1f, 0.4f, true}, {0.2f, 0.4f, false}, {0.5f, 0.4f, false},
                          {0.0f, 0.0f, false}, {0.0f, 0.9f, false}, {0.0f, 0.95f, false}};
    for (const Case& c : cases)
    {
        WeatherEffect w;
        w.rainbowTimer = 30.0f;
        w.density = c.density;
        const float h = c.lightY;
        // The x part makes the vector one unit long: for h = 0.4 it is the root of 0.84, about
        // 0.917.
        const Vector3 light(std::sqrt(1.0f - h * h), h, 0.0f);
        EXPECT_EQ(w.RainbowAlpha(light) > 0.001f, c.shows) << c.density << " " << c.lightY;
        EXPECT_LE(w.RainbowAlpha(light), 0.5f);
    }
}

TEST_F(AmbientEffectsTest, RainDensityZeroDrawsNothingAndCountsTheRainbowDown)
{
    WeatherEffect w;
    w.kind = WEATHER_RAIN;
    w.density = 0.0f;
    w.rainbowTimer = 5.0f;
    RunWeather(w, 1.0f);
    EXPECT_EQ(w.VisibleParticleCount(), 0);
    // One second off the 5 leaves 4. The tolerance of 0.05 covers three steps, more than rounding
    // of the step count can cost.
    EXPECT_NEAR(w.rainbowTimer, 4.0f, 0.05f);
}

TEST_F(AmbientEffectsTest, ConsoleWeatherCommand)
{
    // The command is not handed an effect, yet it changes this one, so the effect must exist
    // before the first command runs.
    WeatherEffect w;
    struct Case
    {
        const char* kind;
        const char* density;
        bool accepted;
        int kindAfter;
        float densityAfter;
    };
    // The cases share one effect and depend on their order. A refused command must leave the state
    // of the row before it, so hail still finds rain at density 1. An accepted density of 3 is
    // clamped to 1, and clear needs no density at all.
    const Case cases[] = {{"rain", "1", true, WEATHER_RAIN, 1.0f},  {"snow", "0.25", true, WEATHER_SNOW, 0.25f},
                          {"clear", nullptr, true, WEATHER_CLEAR, 0.0f}, {"rain", "3", true, WEATHER_RAIN, 1.0f},
                          {"hail", "1", false, WEATHER_RAIN, 1.0f},  {"rain", "lots", false, WEATHER_RAIN, 1.0f},
                          {"rain", "nan", false, WEATHER_RAIN, 1.0f}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(RunWeatherCommand(c.kind, c.density), c.accepted) << c.kind;
        EXPECT_EQ(w.kind, c.kindAfter) << c.kind;
        EXPECT_EQ(w.density, c.densityAfter) << c.kind;
    }
}

// ---- lens flare ----

class LensFlareTest : public AmbientEffectsTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because it sets the seed, the step and the sound; the flare
        // is started last, when scene and camera are in place.
        AmbientEffectsTest::SetUp();
        scene = std::make_unique<Scene>();
        scene->camera = &camera;
        LensFlare::Init();
    }
    void TearDown() override
    {
        // Drops the scene while the camera it points to still exists, and before the base class
        // releases the flare.
        scene.reset();
        AmbientEffectsTest::TearDown();
    }
    // The light (straight up without a device) is in view when the camera looks up.
    void Look(bool atTheSun)
    {
        // The angle is in radians, so the camera tilts about 69 degrees up or down.
        camera.orientation = Quaternion::FromAngleX(atTheSun ? 1.2f : -1.2f);
        camera.UpdateMatrices();
        // The view uses the forward and up vectors that UpdateMatrices has just computed, and the
        // frustum is then built from the view.
        camera.view = Matrix::MakeLookAt(camera.position, camera.position + camera.forward, camera.up);
        scene->frustum.Update(scene->projection, camera.view);
    }

    Camera camera;
    std::unique_ptr<Scene> scene;
};

TEST_F(LensFlareTest, FadeFollowsTheSunInAQuarterSecond)
{
    Look(true);
    // A full fade takes 15 steps of 1/60 second, which is 0.25 seconds. After 14 steps it is at
    // about 0.93, and the next one completes it.
    for (int i = 0; i < 14; ++i)
        LensFlare::Update();
    EXPECT_LT(LensFlare::GetState().fade, 1.0f);
    LensFlare::Update();
    EXPECT_FLOAT_EQ(LensFlare::GetState().fade, 1.0f);
    EXPECT_GT(LensFlare::GetIntensity(), 0.0f);
    Look(false);
    // Fifteen steps down may leave a tiny rounding remainder, so the fade is compared with a
    // tolerance; one more update brings the intensity to exactly 0.
    for (int i = 0; i < 15; ++i)
        LensFlare::Update();
    EXPECT_NEAR(LensFlare::GetState().fade, 0.0f, 1e-6f);
    LensFlare::Update();
    EXPECT_EQ(LensFlare::GetIntensity(), 0.0f);
}

TEST_F(LensFlareTest, WeatherDensityDimsAndHidesIt)
{
    // The flare follows this effect's density without being given the effect, so it has to stay
    // alive during the updates.
    WeatherEffect w;
    Look(true);
    const float densities[] = {0.0f, 0.25f, 0.5f, 0.9f};
    // Intensity is 1 minus twice the density, never below 0: density 0.25 gives 0.5, and from 0.5
    // on the flare is hidden.
    const float expected[] = {1.0f, 0.5f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        w.density = densities[i];
        // Five updates more than a full fade needs, so only the density still decides the result.
        for (int k = 0; k < 20; ++k)
            LensFlare::Update();
        EXPECT_NEAR(LensFlare::GetIntensity(), expected[i], 1e-5f) << densities[i];
    }
}

TEST_F(LensFlareTest, ASunBelowTheHorizonOrOffScreenNeverShows)
{
    // Looking down puts the (upward) sun behind the camera; looking level puts it far above the screen.
    for (float pitch : {-1.2f, 0.0f, -0.3f})
    {
        // Starts each pitch from a fresh flare, so no fade is carried over from the one before.
        LensFlare::Release();
        LensFlare::Init();
        camera.orientation = Quaternion::FromAngleX(pitch);
        camera.UpdateMatrices();
        camera.view = Matrix::MakeLookAt(camera.position, camera.position + camera.forward, camera.up);
        scene->frustum.Update(scene->projection, camera.view);
        for (int i = 0; i < 30; ++i)
            LensFlare::Update();
        EXPECT_EQ(LensFlare::GetIntensity(), 0.0f) << pitch;
        // States why nothing shows: the sun's point is far above or below the screen, or the light
        // is behind the camera.
        EXPECT_TRUE(std::fabs(LensFlare::GetSunScreenPoint().y) > 1.5f || !LensFlare::IsLightInFront()) << pitch;
    }
}

// ---- screen and speed effects ----

TEST_F(AmbientEffectsTest, ASecondDropBatchInOneUpdateIsIgnored)
{
    AddScreenDrops(kScreenDropKind, 64);
    int started = 0;
    // A negative life marks a free slot, so counting the others gives the drops in use, including
    // those still waiting for their delay.
    for (const ScreenDrop& d : GetScreenEffects().drops)
        started += d.life >= 0.0f ? 1 : 0;
    EXPECT_GE(started, 1);
    // Comes before any update, so the cooldown of the first batch is still running and the whole
    // call is dropped.
    AddScreenDrops(kScreenDropKind, 64);
    int after = 0;
    for (const ScreenDrop& d : GetScreenEffects().drops)
        after += d.life >= 0.0f ? 1 : 0;
    EXPECT_EQ(after, started);
    UpdateScreenEffects();
    AddScreenDrops(kScreenDropKind, 1);
    int later = 0;
    for (const ScreenDrop& d : GetScreenEffects().drops)
        later += d.life >= 0.0f ? 1 : 0;
    // Exactly one more drop also means that none of the first batch ended during that single
    // update.
    EXPECT_EQ(later, started + 1) << "the cooldown is over after one update";
}

TEST_F(AmbientEffectsTest, ADropIsInvisibleAndAgelessDuringItsDelay)
{
    AddScreenDrops(kScreenDropKind, 1);
    ScreenDrop* drop = nullptr;
    // Just one drop was added to empty slots, so the slot in use must be the one wanted.
    for (ScreenDrop& d : GetScreenEffects().drops)
        if (d.life >= 0.0f)
            drop = &d;
    ASSERT_NE(drop, nullptr);
    // The delay of 0.1 seconds is six steps, so the five updates below stay inside it. The life of
    // 2 seconds keeps the drop from ending during the test.
    drop->startDelay = 0.1f;
    drop->life = 2.0f;
    for (int i = 0; i < 5; ++i)
    {
        UpdateScreenEffects();
        EXPECT_EQ(GetScreenEffects().liveDrops, 0) << i;
        EXPECT_EQ(drop->age, 0.0f);
    }
    // Eight updates in total make about 0.13 seconds, which is past the delay.
    for (int i = 0; i < 3; ++i)
        UpdateScreenEffects();
    EXPECT_EQ(GetScreenEffects().liveDrops, 1);
    EXPECT_GT(drop->age, 0.0f);
}

TEST_F(AmbientEffectsTest, AHitWithEverySplashSlotBusyStillBlurs)
{
    for (int i = 0; i < kScreenSplashCount; ++i)
        AddScreenSplash(Vector2(0.1f * float(i), 0.0f), 1.0f);
    // A third of a second lets the blur of the first splashes fade, so that the new hit's effect
    // can be seen.
    for (int i = 0; i < 20; ++i)
        UpdateScreenEffects();
    EXPECT_LT(GetScreenEffects().splashStrength, 0.8f);
    // There is no free slot for this hit, yet its strength of 0.2 still sets the blur to 0.4.
    AddScreenSplash(Vector2(0.5f, 0.5f), 0.2f);
    EXPECT_FLOAT_EQ(GetScreenEffects().splashStrength, 0.4f);
    // The first splashes lie at x = 0, 0.1, 0.2 and so on. Finding 0.5 would mean a busy slot was
    // overwritten, which holds as a test while there are at most five slots.
    for (const ScreenSplash& s : GetScreenEffects().splashes)
        EXPECT_NE(s.x, 0.5f);
}

TEST_F(AmbientEffectsTest, SpeedEffectStrengthStartsAboveTenUnitsPerSecond)
{
    struct Case
    {
        float speed;
        bool shows;
    };
    // A speed of exactly 10 still gives nothing, and an infinite speed counts as no effect instead
    // of full strength.
    for (const Case c : {Case{0.0f, false}, Case{10.0f, false}, Case{9.0f, false}, Case{10.5f, true}, Case{40.0f, true},
                         Case{std::numeric_limits<float>::infinity(), false}})
    {
        const float s = SpeedEffectStrength(c.speed, 3.0f);
        EXPECT_EQ(s > 0.0f, c.shows) << c.speed;
        EXPECT_LE(s, 0.16f);
    }
}

TEST_F(AmbientEffectsTest, SpeedEffectWithoutAStepHasNoStrength)
{
    // Leaves a strength from an earlier frame, to show that the update clears it and does not
    // merely keep it.
    GetSpeedEffect().strength = 0.1f;
    // With no time passed there is no speed to work out. SetUp gives the next test its normal step
    // again.
    FrameTime = 0.0f;
    UpdateSpeedEffect();
    EXPECT_EQ(GetSpeedEffect().strength, 0.0f);
}

TEST_F(AmbientEffectsTest, SpeedPuffsSortNearestFirst)
{
    SpeedPuff a, b;
    a.distanceSquared = 1.0f;
    b.distanceSquared = 4.0f;
    EXPECT_TRUE(CompareSpeedPuffs(a, b));
    EXPECT_FALSE(CompareSpeedPuffs(b, a));
    // An element must not come before itself, because standard sorting needs a strict order.
    EXPECT_FALSE(CompareSpeedPuffs(a, a));
}

// ---- nature ----

TEST_F(AmbientEffectsTest, AmbientNameSlots)
{
    struct Case
    {
        float f;
        int slot;
    };
    // The slots do not follow the order of the numbers: between 1 and 2 lies slot 3, between 2 and
    // 3 slot 1, between 3 and 4 slot 2. The whole numbers 1, 2 and 3 belong to no slot, while 0
    // belongs to slot 0.
    for (const Case c : {Case{0.0f, 0}, Case{0.99f, 0}, Case{1.0f, -1}, Case{1.5f, 3}, Case{2.0f, -1}, Case{2.5f, 1},
                         Case{3.0f, -1}, Case{3.5f, 2}})
        EXPECT_EQ(NatureAmbientSlot(c.f), c.slot) << c.f;
}

TEST_F(AmbientEffectsTest, CreaturesWithoutAPlaceAreGoneAfterOneUpdate)
{
    struct Case
    {
        int kind;
        bool stays;
    };
    // No scene: no grass, no forest, no terrain; birds need none of them.
    for (const Case c : {Case{NatureEffect::KIND_INSECT, false}, Case{NatureEffect::KIND_LEAF, false},
                         Case{NatureEffect::KIND_FISH, false}, Case{NatureEffect::KIND_BIRD, true},
                         Case{NatureEffect::KIND_NONE, false}})
    {
        NatureEffect nature("");
        nature.creatureTimer = 10.0f; // the spawner stays quiet
        // A single call may produce no creature, so it is tried up to eight times and stops at the
        // first group.
        for (int tries = 0; tries < 8 && nature.effects.count == 0 && c.kind != NatureEffect::KIND_NONE; ++tries)
            nature.SpawnGroup(c.kind);
        // The empty kind must add nothing, so it is checked here, ahead of the assertion that
        // something was spawned.
        if (c.kind == NatureEffect::KIND_NONE)
        {
            nature.SpawnGroup(c.kind);
            EXPECT_EQ(nature.effects.count, 0);
            continue;
        }
        ASSERT_GT(nature.effects.count, 0) << c.kind;
        // Spawning does not ask for a suitable place; it is this update that removes creatures
        // that have none.
        nature.Update();
        EXPECT_EQ(nature.CountOfKind(c.kind) > 0, c.stays) << c.kind;
    }
}

TEST_F(AmbientEffectsTest, TheFirstNatureUpdateSpawnsAndCreaturesFadeInTheirLastSecond)
{
    NatureEffect nature("");
    bool spawned = false;
    // Ends with the first bird. The limit of 200 updates, a little over three seconds, keeps a
    // spawner that never acts from hanging the test.
    for (int i = 0; i < 200 && !spawned; ++i)
    {
        nature.Update();
        spawned = nature.CountOfKind(NatureEffect::KIND_BIRD) > 0;
    }
    ASSERT_TRUE(spawned);
    NatureEffect::Effect* bird = nullptr;
    // If a whole group appeared, the last bird found is used; any of them would do.
    for (int i = 0; i < nature.effects.count; ++i)
        if (nature.effects[i]->kind == NatureEffect::KIND_BIRD)
            bird = nature.effects[i];
    EXPECT_GE(bird->life, 29.0f);
    const float lives[] = {5.0f, 1.0f, 0.5f, 0.0f};
    // Alpha equals the remaining life in seconds, capped at 1: a life of 5 gives 1 and a life of
    // 0.5 gives 0.5.
    const float alphas[] = {1.0f, 1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        // No update runs in this loop, so the life stays as written and the bird is not removed
        // when it reaches 0.
        bird->life = lives[i];
        EXPECT_FLOAT_EQ(bird->Alpha(), alphas[i]);
    }
}
} // namespace
