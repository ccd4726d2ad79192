/*
 * Checks the audio engine by measuring what it mixes: a WAV is built in memory, written to a
 * temporary folder, loaded and played, and the rendered floats are judged by loudness or by zero
 * crossings. Where a fixture test plays something, PlaySound hands out a paused channel, the
 * settings follow, SetPaused(false) starts it and Render moves time on, so expected positions are
 * sums of rendered seconds. The tests outside the fixture cover calls made before Init, the mixer
 * driven by the wall clock, and two plain OpenAL mixes compared without the engine.
 */
#include "SDK/Sound/AudioEngine.h"

#include "SoundTestUtil.h"
#include "support/TempDir.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

namespace
{
// A headless system rendered by the test itself: time advances only through Render.
class AudioEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(AudioSystem::Create(&system), AUDIO_OK);
        ASSERT_EQ(system->Init(32, AUDIO_INIT_3D_RIGHTHANDED | AUDIO_INIT_VOL0_BECOMES_VIRTUAL, nullptr), AUDIO_OK);
        EXPECT_FALSE(system->HasAudibleOutput());
        // Comes after Init and before any sound exists, so no wall-clock time slips into the
        // positions and lengths the tests measure.
        ASSERT_EQ(system->SetManualRender(true), AUDIO_OK);
        // The listener sits at the origin looking down negative z, so a source placed at z =
        // -distance is straight ahead and equally loud in both ears.
        const AudioVector origin, forward{0.0f, 0.0f, -1.0f}, up{0.0f, 1.0f, 0.0f};
        system->Set3DListenerAttributes(0, &origin, &origin, &forward, &up);
    }
    // googletest runs this even when an ASSERT in SetUp failed, hence the null check. It also runs
    // before the fixture's members are destroyed, so the system is released while dir still
    // exists.
    void TearDown() override
    {
        if (system)
            system->Release();
    }

    // Writes the bytes below the temporary folder and loads them as a fully created sound, not a
    // stream. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value; callers that need the sound test the pointer themselves.
    AudioSound* Sample(const std::string& name, const std::string& bytes)
    {
        std::string path = dir.Write(name, bytes);
        AudioSound* sound = nullptr;
        EXPECT_EQ(system->CreateSound(path.c_str(), 0, &sound), AUDIO_OK);
        return sound;
    }

    std::vector<float> Render(double seconds)
    {
        // Two floats per frame, left then right: at an output rate of 44100, 0.1 seconds gives
        // 4410 frames and 8820 floats. RenderFrames takes the frame count, so the size is halved
        // again below.
        std::vector<float> out(size_t(seconds * system->OutputRate()) * 2);
        EXPECT_EQ(system->RenderFrames(out.data(), int(out.size() / 2)), AUDIO_OK);
        return out;
    }

    static bool Playing(const AudioChannel& channel)
    {
        // Starts as false so that a call that fails without writing the flag reads as not playing.
        bool playing = false;
        channel.IsPlaying(&playing);
        return playing;
    }

    TempDir dir;
    AudioSystem* system = nullptr;
};
}

TEST_F(AudioEngineTest, ChannelsStartPausedAndCountAsPlayingWhilePaused)
{
    AudioSound* tone = Sample("tone.wav", soundtest::SineWav(1.0, 440.0));
    ASSERT_TRUE(tone);
    float frequency = 0.0f;
    tone->GetDefaults(&frequency);
    // 22050 is the default rate of SineWav; the sound's default frequency is the file's sample
    // rate, not the pitch of the tone.
    EXPECT_EQ(frequency, 22050.0f);

    AudioChannel channel;
    ASSERT_EQ(system->PlaySound(tone, &channel), AUDIO_OK);
    bool paused = false;
    channel.GetPaused(&paused);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(Playing(channel));
    EXPECT_LT(soundtest::Rms(Render(0.1)), 1e-4);

    channel.SetPaused(false);
    EXPECT_GT(soundtest::Rms(Render(0.2)), 0.05);
    unsigned int ms = 0;
    channel.GetPosition(&ms);
    // Only the 0.2 seconds rendered after unpausing count; the 0.1 seconds rendered while paused
    // do not move the position.
    EXPECT_NEAR(double(ms), 200.0, 15.0);

    channel.SetPaused(true);
    EXPECT_LT(soundtest::Rms(Render(0.2)), 1e-4);
    EXPECT_TRUE(Playing(channel));
    channel.GetPosition(&ms);
    EXPECT_NEAR(double(ms), 200.0, 15.0); // a paused channel keeps its place

    channel.SetPaused(false);
    Render(0.3);
    channel.GetPosition(&ms);
    // 200 ms before the pause plus the 300 ms just rendered.
    EXPECT_NEAR(double(ms), 500.0, 15.0);
    channel.SetPosition(0); // restart from the beginning
    channel.GetPosition(&ms);
    EXPECT_LT(ms, 15u);
    // Longer than the one-second tone, so it runs out although the position was set back to 0.
    Render(1.1);
    EXPECT_FALSE(Playing(channel));

    // Stop gives the voice up, and from then on the handle is refused with an error instead of
    // acting on whatever plays there next.
    channel.Stop();
    EXPECT_EQ(channel.SetVolume(1.0f), AUDIO_ERR_INVALID_HANDLE);
}

TEST_F(AudioEngineTest, PitchChangesTheOutputRateAndTheLength)
{
    AudioSound* tone = Sample("tone.wav", soundtest::SineWav(1.0, 440.0));
    ASSERT_TRUE(tone);
    AudioChannel channel;
    system->PlaySound(tone, &channel);
    channel.SetPaused(false);
    // A sine crosses zero twice per period: 440 Hz for 0.25 seconds gives 2 * 440 * 0.25 = 220
    // crossings, and 440 at double speed.
    int normal = soundtest::ZeroCrossings(Render(0.25));
    channel.Stop();

    system->PlaySound(tone, &channel);
    // Set while the channel is still paused, so the whole measured quarter second runs at the new
    // rate.
    channel.SetFrequency(22050.0f * 2.0f);
    channel.SetPaused(false);
    int doubled = soundtest::ZeroCrossings(Render(0.25));
    EXPECT_NEAR(double(normal), 220.0, 10.0);
    EXPECT_NEAR(double(doubled), 440.0, 15.0);
    // The first 0.25 seconds used up half of the sample; 0.3 more would need another 0.6 seconds
    // of it, and only 0.5 are left.
    Render(0.3); // a one-second sample at double speed ends after half a second
    EXPECT_FALSE(Playing(channel));
}

TEST_F(AudioEngineTest, LoopModeAndCount)
{
    AudioSound* blip = Sample("blip.wav", soundtest::SineWav(0.1, 440.0));
    ASSERT_TRUE(blip);
    struct Case
    {
        unsigned mode;
        // The number of repeats after the first pass: 0 plays the 0.1 second blip once, 2 plays it
        // three times (0.3 seconds), -1 repeats without end. With AUDIO_LOOP_OFF the count has no
        // effect, as the first row shows with its -1.
        int count;
        double stillPlayingAt, endedBy; // seconds; endedBy 0 means it never ends
    } cases[] = {
        {AUDIO_LOOP_OFF, -1, 0.05, 0.15},
        {AUDIO_LOOP_NORMAL, 0, 0.05, 0.15},
        {AUDIO_LOOP_NORMAL, 2, 0.25, 0.35},
        {AUDIO_LOOP_NORMAL, -1, 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        AudioChannel channel;
        ASSERT_EQ(system->PlaySound(blip, &channel), AUDIO_OK);
        channel.SetMode(c.mode);
        channel.SetLoopCount(c.count);
        channel.SetPaused(false);
        Render(c.stillPlayingAt);
        EXPECT_TRUE(Playing(channel));
        if (c.endedBy > 0.0)
        {
            // The first check already rendered stillPlayingAt seconds, so only the rest is added:
            // for two repeats 0.25 + 0.10 = 0.35, just past the end at 0.3.
            Render(c.endedBy - c.stillPlayingAt);
            EXPECT_FALSE(Playing(channel));
        }
        // Needed above all for the endless row, whose channel would otherwise go on playing.
        channel.Stop();
    }
}

TEST_F(AudioEngineTest, AttenuationFollowsMinAndMaxDistance)
{
    AudioSound* tone = Sample("tone.wav", soundtest::SineWav(2.0, 440.0));
    ASSERT_TRUE(tone);
    // Plays the tone afresh at one distance and returns its settled loudness. The channel is
    // stopped before returning, so that the levels of successive calls do not add up in the mix.
    auto levelAt = [&](float distance) {
        AudioChannel channel;
        system->PlaySound(tone, &channel);
        channel.SetMode(AUDIO_3D);
        AudioVector position{0.0f, 0.0f, -distance};
        channel.Set3DAttributes(&position, nullptr);
        channel.Set3DMinMaxDistance(10.0f, 40.0f);
        channel.SetPaused(false);
        Render(0.05); // let the gain settle
        double rms = soundtest::Rms(Render(0.2));
        channel.Stop();
        return rms;
    };
    double at5 = levelAt(5.0f), at10 = levelAt(10.0f), at20 = levelAt(20.0f), at40 = levelAt(40.0f),
           at80 = levelAt(80.0f);
    // The ratios below divide by this level; a silent mix has to stop the test here instead of
    // giving meaningless quotients.
    ASSERT_GT(at10, 0.01);
    EXPECT_NEAR(at5 / at10, 1.0, 0.05);   // inside the minimum distance: full level
    // The gain is minimum / distance: 10 / 20 = 0.5, and 10 / 40 = 0.25 on the next line. Past 40
    // the distance is held at 40, so 80 sounds like 40.
    EXPECT_NEAR(at20 / at10, 0.5, 0.05);  // inverse distance beyond it
    EXPECT_NEAR(at40 / at10, 0.25, 0.03);
    EXPECT_NEAR(at80 / at40, 1.0, 0.05);  // beyond the maximum distance: no further fall-off
}

TEST_F(AudioEngineTest, VolumeAndMasterGroupScaleTheOutput)
{
    AudioSound* tone = Sample("tone.wav", soundtest::SineWav(2.0, 440.0));
    AudioChannel channel;
    system->PlaySound(tone, &channel);
    channel.SetPaused(false);
    Render(0.05);
    double full = soundtest::Rms(Render(0.1));
    channel.SetVolume(0.5f);
    // Rendered and thrown away, so that the change from the old gain to the new one is not part of
    // the measurement.
    Render(0.05);
    EXPECT_NEAR(soundtest::Rms(Render(0.1)) / full, 0.5, 0.05);
    AudioChannelGroup* master = nullptr;
    ASSERT_EQ(system->GetMasterChannelGroup(&master), AUDIO_OK);
    // The channel itself stays at 0.5, so the silence that follows can only come from the master
    // group.
    master->SetVolume(0.0f);
    Render(0.05);
    EXPECT_LT(soundtest::Rms(Render(0.1)), 1e-4);
    float volume = 1.0f;
    master->GetVolume(&volume);
    EXPECT_EQ(volume, 0.0f);
}

TEST_F(AudioEngineTest, VoicesRunOutAndFinishedOnesAreReclaimedWithStaleHandles)
{
    AudioSound* blip = Sample("blip.wav", soundtest::SineWav(0.1, 440.0));
    // One handle for each voice the system really has, rather than the 32 asked for in Init.
    std::vector<AudioChannel> channels(size_t(system->VoiceCount()));
    for (AudioChannel& c : channels)
    {
        // Nothing is rendered inside this loop, so no blip can end and free its voice before all
        // of them are taken.
        ASSERT_EQ(system->PlaySound(blip, &c), AUDIO_OK);
        c.SetPaused(false);
    }
    AudioChannel extra;
    EXPECT_EQ(system->PlaySound(blip, &extra), AUDIO_ERR_CHANNEL_ALLOC);
    EXPECT_TRUE(extra.IsNull());
    Render(0.2); // all finished, none stopped
    // This call has to take over a voice whose sound has ended, since none was stopped by hand.
    ASSERT_EQ(system->PlaySound(blip, &extra), AUDIO_OK);
    int stale = 0;
    for (AudioChannel& c : channels)
        stale += c.SetVolume(0.3f) == AUDIO_ERR_INVALID_HANDLE;
    // Only the voice that was taken over loses its old handle. The other finished channels still
    // accept SetVolume, because ending does not invalidate a handle; reuse does.
    EXPECT_EQ(stale, 1);
    float volume = 0.0f;
    extra.GetVolume(&volume);
    EXPECT_EQ(volume, 1.0f); // the stale handle did not reach the new sound
}

TEST_F(AudioEngineTest, StreamsPlayWavAndEndOnTheirOwn)
{
    std::string path = dir.Write("music/track.wav", soundtest::SineWav(1.5, 330.0, 44100));
    AudioSound* stream = nullptr;
    ASSERT_EQ(system->CreateStream(path.c_str(), 0, &stream), AUDIO_OK);
    EXPECT_TRUE(stream->IsStream());
    AudioChannel channel;
    ASSERT_EQ(system->PlaySound(stream, &channel), AUDIO_OK);
    // Streams start paused just like samples.
    EXPECT_LT(soundtest::Rms(Render(0.1)), 1e-4);
    channel.SetPaused(false);
    double rms = 0.0;
    // Rendered in ten steps of 0.1 seconds with an Update after each one, instead of one long
    // render, so the stream is serviced while it plays.
    for (int i = 0; i < 10; ++i)
    {
        rms += soundtest::Rms(Render(0.1));
        system->Update();
    }
    EXPECT_GT(rms / 10, 0.05);
    unsigned int ms = 0;
    channel.GetPosition(&ms);
    // Ten steps of 100 ms; the silent 0.1 seconds before unpausing are not counted.
    EXPECT_NEAR(double(ms), 1000.0, 30.0);
    channel.SetPaused(true);
    EXPECT_LT(soundtest::Rms(Render(0.1)), 1e-4);
    system->Update();
    EXPECT_TRUE(Playing(channel));
    channel.SetPaused(false); // a paused stream resumes where it stood
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.05);
    system->Update();
    // 1.1 of the 1.5 seconds have been heard by now, so 0.4 are left and 0.7 more carry the stream
    // past its end.
    for (int i = 0; i < 7; ++i)
    {
        Render(0.1);
        system->Update();
    }
    EXPECT_FALSE(Playing(channel));
}

TEST_F(AudioEngineTest, LoopingStreamWrapsAround)
{
    std::string path = dir.Write("loop.wav", soundtest::SineWav(0.3, 330.0, 44100));
    AudioSound* stream = nullptr;
    ASSERT_EQ(system->CreateStream(path.c_str(), 0, &stream), AUDIO_OK);
    AudioChannel channel;
    system->PlaySound(stream, &channel);
    channel.SetMode(AUDIO_LOOP_NORMAL);
    channel.SetLoopCount(-1);
    channel.SetPaused(false);
    for (int i = 0; i < 10; ++i)
    {
        Render(0.1);
        system->Update();
    }
    EXPECT_TRUE(Playing(channel));
    unsigned int ms = 0;
    channel.GetPosition(&ms);
    // One second of a 0.3 second track is three full passes and about 100 ms of a fourth; the
    // position is counted within the track, not from the start of playing.
    EXPECT_LT(ms, 300u);
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.05);
}

namespace
{
// Counts the calls of CountingOpen; the test sets it to zero before loading anything.
int g_opens = 0;
// Opens a file for the engine and reports its size, handing out the same FILE pointer as handle
// and as user data. The other callbacks use only the handle.
int CountingOpen(const char* name, int, unsigned int* size, void** handle, void** user)
{
    ++g_opens;
    FILE* f = fopen(name, "rb");
    if (!f)
        return AUDIO_ERR_FILE_NOTFOUND;
    fseek(f, 0, SEEK_END);
    *size = unsigned(ftell(f));
    // Measuring the size left the file at its end; going back to the start lets the first read
    // begin at the header.
    fseek(f, 0, SEEK_SET);
    *handle = *user = f;
    return AUDIO_OK;
}
int CountingClose(void* handle, void*) { return fclose(static_cast<FILE*>(handle)) == 0 ? AUDIO_OK : AUDIO_ERR_FILE_BAD; }
int CountingRead(void* handle, void* buffer, unsigned int size, unsigned int* got, void*)
{
    *got = unsigned(fread(buffer, 1, size, static_cast<FILE*>(handle)));
    // A short read is not an error here: the number of bytes really read goes back through got,
    // and the caller has to look at it.
    return AUDIO_OK;
}
int CountingSeek(void* handle, unsigned int position, void*)
{
    // The position counts from the start of the file, not from the current place.
    return fseek(static_cast<FILE*>(handle), long(position), SEEK_SET) == 0 ? AUDIO_OK : AUDIO_ERR_FILE_BAD;
}
}

TEST_F(AudioEngineTest, FilesAreReadThroughTheGivenCallbacks)
{
    system->SetFileSystem(&CountingOpen, &CountingClose, &CountingRead, &CountingSeek, -1);
    g_opens = 0;
    AudioSound* sound = Sample("a.wav", soundtest::SineWav(0.1, 440.0));
    EXPECT_TRUE(sound);
    EXPECT_EQ(g_opens, 1);
    AudioSound* missing = nullptr;
    // The error of the open callback comes out of CreateSound unchanged, and the sound pointer
    // stays null.
    EXPECT_EQ(system->CreateSound((dir.Folder() + "missing.wav").c_str(), 0, &missing), AUDIO_ERR_FILE_NOTFOUND);
    EXPECT_EQ(missing, nullptr);
    // Has the RIFF and WAVE marks but no format or data chunk, so it opens well and fails only
    // when it is parsed.
    std::string junk = dir.Write("junk.wav", "RIFF----WAVEjunk");
    EXPECT_EQ(system->CreateSound(junk.c_str(), 0, &missing), AUDIO_ERR_FORMAT);
    EXPECT_EQ(system->CreateStream(junk.c_str(), 0, &missing), AUDIO_ERR_FORMAT);
}

TEST(AudioSystem, UninitialisedOrNoSoundSystemsFailCleanly)
{
    AudioSystem* system = nullptr;
    ASSERT_EQ(AudioSystem::Create(&system), AUDIO_OK);
    AudioSound* sound = nullptr;
    // The answer is that the system is not ready, not that the file is missing: readiness is
    // checked first.
    EXPECT_EQ(system->CreateSound("x.wav", 0, &sound), AUDIO_ERR_NOT_READY);
    AudioChannelGroup* group = nullptr;
    EXPECT_EQ(system->GetMasterChannelGroup(&group), AUDIO_ERR_NOT_READY);
    EXPECT_EQ(system->Update(), AUDIO_ERR_NOT_READY);
    // The output is chosen between Create and Init, and is accepted while other calls are still
    // refused.
    EXPECT_EQ(system->SetOutput(AUDIO_OUTPUT_NOSOUND), AUDIO_OK);
    EXPECT_EQ(system->Init(32, 0, nullptr), AUDIO_OK);
    EXPECT_FALSE(system->HasAudibleOutput());
    EXPECT_EQ(system->Update(), AUDIO_OK); // advances the silent mix by the time since Init
    system->Release();
}

TEST(AudioSystem, TheSilentMixerFollowsTheWallClockWhenNobodyRendersIt)
{
    TempDir dir;
    std::string path = dir.Write("blip.wav", soundtest::SineWav(0.05, 440.0));
    AudioSystem* system = nullptr;
    ASSERT_EQ(AudioSystem::Create(&system), AUDIO_OK);
    // Manual rendering is left off here, which leaves Update to move the mixer on.
    ASSERT_EQ(system->Init(32, 0, nullptr), AUDIO_OK);
    AudioSound* blip = nullptr;
    ASSERT_EQ(system->CreateSound(path.c_str(), 0, &blip), AUDIO_OK);
    AudioChannel channel;
    system->PlaySound(blip, &channel);
    channel.SetPaused(false);
    bool playing = true;
    // Each update mixes the time since the last one; a 50 ms sound is over well within a second.
    for (int i = 0; i < 100 && playing; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system->Update();
        channel.IsPlaying(&playing);
    }
    EXPECT_FALSE(playing);
    system->Release();
}

// The engine's contexts ask for no effect sends, as it makes no effect slot: OpenAL Soft then mixes a moving,
// positioned source and a listener-relative one to the same samples as a context with the library's default
// sends does.
TEST(OpenAlMix, SourcesMixTheSameWithoutEffectSends)
{
    // A loopback device mixes only when asked and into memory, so both runs get exactly the same
    // frames. It is an extension, so its functions are looked up at run time and the test is
    // skipped without them.
    const auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !render)
        GTEST_SKIP() << "no loopback device";
    constexpr int kRate = 44100, kPiece = 4410, kPieces = 4;
    // Half a second of tone at 22050 Hz, while each mix lasts 4 * 4410 / 44100 = 0.4 seconds.
    std::vector<int16_t> pcm(11025);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(i) / 22050.0));
    // Plays the same scene on a fresh device and returns the stereo mix. If no device opens, the
    // result is silence and sends keeps its -1, which fails the checks at the end.
    const auto mix = [&](bool defaultSends, ALCint* sends) {
        std::vector<float> out(size_t(2 * kPiece * kPieces));
        ALCdevice* device = openLoopback(nullptr);
        if (!device)
            return out;
        std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                          ALC_FREQUENCY, kRate, ALC_HRTF_SOFT, ALC_FALSE};
        if (!defaultSends)
            attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
        // The attribute list is made of key and value pairs closed by a zero, so the optional pair
        // has to go in before this.
        attributes.push_back(0);
        // The current context is shared by the whole process; it is remembered here and put back
        // before this one is destroyed.
        ALCcontext* previous = alcGetCurrentContext();
        ALCcontext* context = alcCreateContext(device, attributes.data());
        alcMakeContextCurrent(context);
        // Asks the device what it granted, which may differ from what was requested.
        alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, sends);
        ALuint buffer = 0, sources[2] = {};
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), 22050);
        alGenSources(2, sources);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alSourcei(sources[0], AL_BUFFER, ALint(buffer));
        alSource3f(sources[0], AL_VELOCITY, -20.0f, 0.0f, 5.0f);
        alSourcef(sources[0], AL_REFERENCE_DISTANCE, 2.0f);
        alSourcef(sources[0], AL_PITCH, 1.3f);
        alSourcei(sources[1], AL_BUFFER, ALint(buffer));
        alSourcei(sources[1], AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(sources[1], AL_GAIN, 0.6f);
        // One call starts both sources together, so their offset to each other is the same in both
        // mixes.
        alSourcePlayv(2, sources);
        for (int piece = 0; piece < kPieces; ++piece)
        {
            // The position changes before each piece: x goes 3, 1, -1, -3 and z goes -4, -3, -2,
            // -1, so the source passes from right to left while coming closer.
            alSource3f(sources[0], AL_POSITION, 3.0f - 2.0f * float(piece), 0.0f, -4.0f + float(piece));
            render(device, out.data() + size_t(2 * kPiece * piece), kPiece);
        }
        // The sources go first because a buffer still attached to a source cannot be deleted;
        // likewise the context goes before its device.
        alDeleteSources(2, sources);
        alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(previous);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return out;
    };
    ALCint without = -1, with = -1;
    const std::vector<float> none = mix(false, &without);
    const std::vector<float> two = mix(true, &with);
    EXPECT_EQ(without, 0);
    // Shows that the default context really has sends; otherwise two equal setups would be
    // compared.
    EXPECT_GT(with, 0);
    EXPECT_GT(soundtest::Rms(none), 0.01);
    // Compared sample for sample without tolerance; the loudness check above keeps two silent
    // mixes from passing.
    EXPECT_TRUE(none == two);
}
