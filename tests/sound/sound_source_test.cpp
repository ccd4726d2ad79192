/*
 * Checks samples, buffered sources and streams on their own, using short tones the tests write
 * themselves or the generated data. A test starts the engine, loads a sample, makes a source from
 * it, then uses Render to let time pass and UpdateSounds to retire what has finished. Samples and
 * sources sit in global lists of fixed size, so a count or an index into a list tells what was
 * made, kept or removed. Sources made through the sound services are wrappers with a lifetime of
 * their own, and those tests look up the inner source in the list to compare the two.
 */
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"

#include "SDK/utils/PakWriter.h"
#include "SDK/utils/SoundServices.h"

#include "SoundFixture.h"

#include <cstdio>

using SoundSourceTest = SoundSystemTest;

TEST_F(SoundSourceTest, SamplesAreSharedByNameAndRefusedOutsideTheDataFolders)
{
    StartEngine();
    // The two names hold the same letters in another order, so their byte sums are equal: a and b
    // add up to 195 either way round.
    std::string ab = WriteSound("ab.wav", 0.1), ba = WriteSound("ba.wav", 0.1);
    SoundData* first = LoadSoundData(ab.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadSoundData(ab.c_str()), first);
    SoundData* other = LoadSoundData(ba.c_str()); // same byte sum, different text
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    // Makes sure the sums really do collide; without that, the two different pointers would not
    // show that the text is compared as well.
    EXPECT_EQ(first->GetNameSum(), other->GetNameSum());
    EXPECT_EQ(first->GetDefaultFrequency(), 22050.0f);

    EXPECT_EQ(LoadSoundData("data/sounds/late.wav"), nullptr);
    WriteSound("late.wav", 0.1);
    EXPECT_NE(LoadSoundData("data/sounds/late.wav"), nullptr); // a failed load is tried again

    // The file really exists, just outside the sound folder, so the refusals below come from the
    // path and not from a missing file.
    data.Write("secret.wav", soundtest::SineWav(0.1, 440.0));
    for (const char* unsafe : {"data/sounds/../../secret.wav", "../secret.wav"})
        EXPECT_EQ(LoadSoundData(unsafe), nullptr) << unsafe;
    EXPECT_EQ(LoadSoundData((data.Folder() + "secret.wav").c_str()), nullptr);
    // Only ab, ba and late are held: failed and refused loads take no slot.
    EXPECT_EQ(SoundData::ManagedCount(), 3);
}

TEST_F(SoundSourceTest, FullPoolsGiveNullInsteadOfUnregisteredObjects)
{
    StartEngine();
    std::string sample = WriteSound("one.wav", 0.05);
    SoundData* data = LoadSoundData(sample.c_str());
    std::vector<SoundSourceBuffered*> made;
    // UpdateSounds is not called while filling, so no source is retired and the loop ends exactly
    // at capacity.
    while (SoundSource::ManagedCount() < SoundSource::ManagedCapacity())
        made.push_back(CreateSoundSource2D(data, false));
    EXPECT_EQ(CreateSoundSource2D(data, false), nullptr);
    EXPECT_EQ(CreateSoundSource3D(data, false), nullptr);
    EXPECT_EQ(CreateStreamedSource(false), nullptr);
    EXPECT_EQ(PlaySound2D(data, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(PlaySound3DAt(data, Vector3(), 1.0f, 1.0f), nullptr);
    // None of the five refused calls changed the count.
    EXPECT_EQ(SoundSource::ManagedCount(), 512);
    DestroyAllSoundSources();

    // Starts at 1 because one.wav is already loaded, so 127 more samples, s1 to s127, fill the 128
    // slots.
    for (int i = SoundData::ManagedCount(); i < SoundData::ManagedCapacity(); ++i)
        ASSERT_NE(LoadSoundData(WriteSound("s" + std::to_string(i) + ".wav", 0.01).c_str()), nullptr);
    EXPECT_EQ(LoadSoundData(WriteSound("extra.wav", 0.01).c_str()), nullptr);
    EXPECT_EQ(SoundData::ManagedCount(), 128);
    // The refused sample is not left behind under its name either.
    EXPECT_EQ(FindSoundData("data/sounds/extra.wav"), nullptr);
}

// Play does one of three things depending on the state: without a channel it starts from the top,
// when paused it goes on from where it was, and when already playing it goes back to the start.
TEST_F(SoundSourceTest, PlayStartsResumesAndRestarts)
{
    StartEngine();
    SoundData* data = LoadSoundData(WriteSound("tone.wav", 1.0).c_str());
    SoundSourceBuffered* source = CreateSoundSource2D(data, false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetChannel(), nullptr);
    EXPECT_LT(soundtest::Rms(Render(0.05)), 1e-4);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GT(soundtest::Rms(Render(0.3)), 0.05);
    EXPECT_NEAR(source->GetPlayPosition(), 0.3f, 0.02f);

    source->Pause();
    EXPECT_TRUE(source->IsPaused());
    EXPECT_TRUE(source->IsPlaying()); // a paused non-looping source keeps its channel and counts as playing
    EXPECT_LT(soundtest::Rms(Render(0.1)), 1e-4);
    source->Play(); // resumes
    // The 0.1 s rendered during the pause did not move the position.
    EXPECT_NEAR(source->GetPlayPosition(), 0.3f, 0.02f);
    Render(0.1);
    source->Play(); // restarts
    EXPECT_LT(source->GetPlayPosition(), 0.02f);

    // Unlike Pause, Stop gives the channel up, so the source no longer counts as playing.
    source->Stop();
    EXPECT_EQ(source->GetChannel(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SoundSourceTest, SetSoundDataRestartsOnlyAPlayingSourceWithANewSample)
{
    StartEngine();
    SoundData* low = LoadSoundData(WriteSound("low.wav", 1.0, 220.0).c_str());
    SoundData* high = LoadSoundData(WriteSound("high.wav", 1.0, 880.0).c_str());
    SoundSourceBuffered* source = CreateSoundSource2D(low, false);
    source->Play();
    Render(0.3);
    // Setting the sample it already has must not disturb playback, so the position stays at 0.3 s.
    source->SetSoundData(low);
    EXPECT_NEAR(source->GetPlayPosition(), 0.3f, 0.02f);
    source->SetSoundData(high);
    EXPECT_LT(source->GetPlayPosition(), 0.02f);
    // A sine crosses zero twice per cycle: 880 Hz for 0.25 s is 220 cycles, or 440 crossings. The
    // old 220 Hz sample would give only 110.
    EXPECT_NEAR(double(soundtest::ZeroCrossings(Render(0.25))), 440.0, 20.0);

    source->Stop();
    // A stopped source takes the new sample but does not start by itself.
    source->SetSoundData(low);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetChannel(), nullptr);
}

TEST_F(SoundSourceTest, UpdateRetiresFinishedSources)
{
    StartEngine();
    SoundData* blip = LoadSoundData(WriteSound("blip.wav", 0.1).c_str());
    SoundSourceBuffered* kept = CreateSoundSource2D(blip, false);
    kept->Play();
    PlaySound2D(blip, 1.0f, 1.0f);
    // Neighbours in the list matter: removing the first must not make the update step over the
    // second.
    PlaySound2D(blip, 1.0f, 1.0f); // two finished auto-delete sources side by side
    PlaySound2D(nullptr, 1.0f, 1.0f); // no data: never plays
    SoundSourceBuffered* longer = PlaySound2D(LoadSoundData(WriteSound("long.wav", 2.0).c_str()), 1.0f, 1.0f);
    EXPECT_EQ(SoundSource::ManagedCount(), 5);
    // Longer than the 0.1 s blips and far shorter than the 2 s sample, so only the blips have
    // finished.
    Render(0.2);

    PauseAllSounds();
    EXPECT_TRUE(IsSoundPaused());
    UpdateSounds(); // paused: nothing retired
    EXPECT_EQ(SoundSource::ManagedCount(), 5);
    ResumeAllSounds();
    UpdateSounds();
    // Three are gone: both finished blips and the one without data. The source made by
    // CreateSoundSource2D is not auto-deleted and stays next to the one still playing.
    ASSERT_EQ(SoundSource::ManagedCount(), 2);
    EXPECT_EQ(kept->GetChannel(), nullptr); // stopped, kept
    EXPECT_TRUE(longer->IsPlaying());
    ResumeAllSounds(); // a source without a channel is not started
    EXPECT_FALSE(kept->IsPlaying());

    StopAllSoundSources();
    EXPECT_EQ(longer->GetChannel(), nullptr);
    // Stopping only takes the channel away; the auto-delete source is removed by this update, so
    // longer must not be used after it.
    UpdateSounds();
    EXPECT_EQ(SoundSource::ManagedCount(), 1);
}

TEST_F(SoundSourceTest, PausedLoopLosesItsChannelAtTheNextUpdateAndRestartsFromTheTop)
{
    StartEngine();
    SoundData* loop = LoadSoundData(WriteSound("loop.wav", 0.5).c_str());
    SoundSourceBuffered* source = CreateSoundSource2D(loop, true);
    source->Play();
    Render(0.7);
    EXPECT_TRUE(source->IsPlaying());
    // 0.7 s into a 0.5 s loop is 0.2 s into the second pass.
    EXPECT_NEAR(source->GetPlayPosition(), 0.2f, 0.02f);
    source->Pause();
    // A paused loop counts as not playing, so the update stops it. The position is lost with the
    // channel, and the next Play starts at the top.
    UpdateSounds();
    EXPECT_EQ(source->GetChannel(), nullptr);
    source->Play();
    EXPECT_LT(source->GetPlayPosition(), 0.02f);
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.05);
}

TEST_F(SoundSourceTest, ThreeDSourcesAttenuateWithDistance)
{
    StartEngine();
    // The listener is at the origin facing down the negative z axis, so the z of each source is
    // its distance straight ahead.
    SetListenerAttributes(Vector3(), Vector3(), Vector3(0, 0, -1), Vector3(0, 1, 0));
    SoundData* tone = LoadSoundData(WriteSound("tone.wav", 2.0).c_str());
    auto levelAt = [&](float z) {
        SoundSourceBuffered* s = PlaySound3DAt(tone, Vector3(0, 0, z), 1.0f, 1.0f);
        // Rendered and thrown away, so the measurement leaves out the start of the sound.
        Render(0.05);
        double rms = soundtest::Rms(Render(0.2));
        // Deleted before the next measurement, or its sound would be mixed into that level.
        delete s;
        return rms;
    };
    double near = levelAt(-25.0f), twice = levelAt(-50.0f), far = levelAt(-1000.0f);
    // The level falls in proportion to distance: 25 / 50 gives 0.5. At 1000 units the distance is
    // held at 250, so the ratio is 25 / 250 = 0.1 and not 25 / 1000 = 0.025.
    EXPECT_NEAR(twice / near, 0.5, 0.05);
    EXPECT_NEAR(far / near, 0.1, 0.02); // held at the 250-unit maximum
}

TEST_F(SoundSourceTest, StreamsReopenTheSameNameWithoutReloading)
{
    StartEngine();
    std::string name = WriteSound("music/song.wav", 2.0);
    SoundSourceStreamed* music = CreateStreamedSource(false);
    music->Open(name.c_str());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_STREQ(music->GetStreamName(), name.c_str());
    Render(0.1);
    GetSoundEngine()->Update();
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.05);
    // With the file gone, Open can only succeed below if it keeps the stream it already has.
    remove((data.Folder() + name).c_str());
    music->Open(name.c_str()); // the open stream is kept: the missing file is never needed
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.05);
    // A null name closes the stream and forgets its name.
    music->Open(nullptr);
    EXPECT_EQ(music->GetStreamName(), nullptr);
    EXPECT_FALSE(music->IsPlaying());
    music->Open("data/sounds/music/missing.mp3");
    EXPECT_FALSE(music->IsPlaying());

    SoundSourceStreamed* once = CreateStreamedSound(WriteSound("jingle.wav", 0.2).c_str(), 0.5f);
    ASSERT_NE(once, nullptr);
    EXPECT_TRUE(once->IsAutoDelete());
    EXPECT_TRUE(once->IsPlaying());
    // Renders 0.5 s in all, well past the 0.2 s jingle, with an update after each step that can
    // remove it.
    for (int i = 0; i < 5; ++i)
    {
        Render(0.1);
        UpdateSounds();
    }
    // The one left is music, which stays registered although it has no open stream.
    EXPECT_EQ(SoundSource::ManagedCount(), 1); // the finished fire-and-forget stream is gone
}

TEST_F(SoundSourceTest, RestartingTheEngineKeepsSamplesPlayable)
{
    StartEngine();
    SoundData* tone = LoadSoundData(WriteSound("tone.wav", 1.0).c_str());
    SoundSourceBuffered* source = CreateSoundSource2D(tone, false);
    source->Play();
    // The source and the sample objects outlive the first engine, but the channel belonged to it,
    // so the source loses it and has to be played again.
    StartEngine(); // a second start releases the first engine
    EXPECT_EQ(source->GetChannel(), nullptr);
    EXPECT_EQ(LoadSoundData("data/sounds/tone.wav"), tone);
    source->Play();
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.05);
}

TEST_F(SoundSourceTest, SamplesAndStreamsLoadFromThePak)
{
    // Built in memory and never written as a loose file, so the sample can only come from the pak.
    std::string wav = soundtest::SineWav(0.5, 440.0);
    {
        PakWriter pak;
        data.Write("paks/.keep", ""); // the folder
        ASSERT_TRUE(pak.Open((data.Folder() + "paks/base.pak").c_str()));
        ASSERT_TRUE(pak.AddMember("data/sounds/packed.wav", wav.data(), int(wav.size())));
        ASSERT_TRUE(pak.Close());
    }
    // The pak has to be closed before the scan, and the scan done before the first load.
    FileSystem::ScanPaks();
    ASSERT_EQ(FileSystem::GetPakCount(), 1);
    StartEngine();
    SoundData* packed = LoadSoundData("data/sounds/packed.wav");
    ASSERT_NE(packed, nullptr);
    PlaySound2D(packed, 1.0f, 1.0f);
    EXPECT_GT(soundtest::Rms(Render(0.2)), 0.05);
    SoundSourceStreamed* stream = CreateStreamedSource(false);
    stream->Open("data/sounds/packed.wav");
    EXPECT_TRUE(stream->IsPlaying());
    // The file system is shared between tests, so the pak must not stay mounted for the next one.
    FileSystem::Reset();
}

TEST_F(SoundSourceTest, EngineSideSourcesPlayAsLoopsAndOutliveTheShutdownSafely)
{
    StartEngine();
    const std::string sample = WriteSound("loop.wav", 0.2);
    const int before = SoundSource::ManagedCount();
    SoundSource3D* loop = GetPlatformSoundServices().CreateSoundSource3D(sample.c_str(), true);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(SoundSource::ManagedCount(), before + 1);
    // The new source is the last in the list, so the old count is its index. Changes made through
    // the wrapper are checked on this inner source.
    SoundSourceBuffered* inner = static_cast<SoundSourceBuffered*>(SoundSource::ManagedAt(before));
    EXPECT_TRUE(inner->Is3D());
    EXPECT_TRUE(inner->IsLooping());
    loop->SetDistances(15.0f, 500.0f);
    EXPECT_FLOAT_EQ(inner->minDistance, 15.0f);
    EXPECT_FLOAT_EQ(inner->maxDistance, 500.0f);
    loop->SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(inner->GetPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(loop->IsPlaying()) << "made stopped";
    loop->Play();
    EXPECT_TRUE(loop->IsPlaying());
    loop->Pause();
    EXPECT_FALSE(loop->IsPlaying()) << "a paused loop counts as not playing";
    delete loop;
    EXPECT_EQ(SoundSource::ManagedCount(), before) << "deleting it gives the source back";

    // A 3D source is made even without a sample name, where the 2D call gives null.
    SoundSource3D* late = GetPlatformSoundServices().CreateSoundSource3D(nullptr, true);
    ASSERT_NE(late, nullptr);
    ShutdownSoundSystem(); // destroys every source
    // The wrapper is still valid after its source was destroyed: Play does nothing and IsPlaying
    // answers false.
    late->Play();
    EXPECT_FALSE(late->IsPlaying());
    delete late; // its source is already gone: nothing is deleted twice
}

// The machine gun's loop: a 2D looping source of its sample from the generated data; none for a sample that
// does not load and none before the sound system is up.
TEST_F(SoundSourceTest, EngineSide2DSourcesComeOnlyForASampleThatLoads)
{
    const char* const gunLoop = "data/sounds/weapons/machinegun.wav";
    SoundServices& services = GetPlatformSoundServices();
    // Has to come before the sound system is started, as it checks the answer given without one.
    EXPECT_EQ(services.CreateSoundSource2D(gunLoop, true), nullptr) << "no audio device yet";
    if (!StartWithGeneratedData())
        GTEST_SKIP() << "KORVANE_BUILD_DIR is not set";
    const int before = SoundSource::ManagedCount();
    const struct
    {
        const char* sample;
        bool made;
    } rows[] = {{gunLoop, true}, {"data/sounds/weapons/no_such_gun.wav", false}, {nullptr, false},
                {"../outside.wav", false}};
    for (const auto& row : rows)
    {
        // The null row needs a text of its own, since a null pointer cannot be streamed as a
        // string.
        SCOPED_TRACE(row.sample ? row.sample : "(null)");
        SoundSource2D* source = services.CreateSoundSource2D(row.sample, true);
        EXPECT_EQ(source != nullptr, row.made);
        // A sample that does not load must not leave a registered source behind.
        EXPECT_EQ(SoundSource::ManagedCount(), before + (row.made ? 1 : 0));
        if (!source)
            continue;
        SoundSourceBuffered* inner = static_cast<SoundSourceBuffered*>(SoundSource::ManagedAt(before));
        EXPECT_FALSE(inner->Is3D());
        EXPECT_TRUE(inner->IsLooping());
        EXPECT_FALSE(source->IsPlaying()) << "made stopped";
        source->SetVolume(0.5f);
        EXPECT_FLOAT_EQ(inner->GetVolume(), 0.5f);
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        source->StopChannel();
        EXPECT_FALSE(source->IsPlaying());
        // Frees the inner source too, which keeps the old count valid as an index for the next
        // row.
        delete source;
        EXPECT_EQ(SoundSource::ManagedCount(), before);
    }
}
