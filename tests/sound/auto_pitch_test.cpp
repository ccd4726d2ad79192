/*
 * Checks how AutoPitch turns one changing value, such as an engine speed, into playing, paused,
 * pitched and cross-faded looping layers. Layers are made through the platform sound services and
 * handed to an AutoPitch, which owns them from then on; the tests call Update with a value and
 * read the result from the buffered source behind the layer. The engine runs under manual
 * rendering, so sound is heard only where a test renders.
 */
#include "SDK/utils/AutoPitch.h"
#include "SDK/utils/SoundServices.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"

#include "SoundFixture.h"

#include <cmath>

namespace
{
class AutoPitchTest : public SoundSystemTest
{
protected:
    void SetUp() override
    {
        // The base class sets the data root first; the sample is then written below it, and its
        // relative name is what Make loads.
        SoundSystemTest::SetUp();
        StartEngine();
        sample = WriteSound("engine.wav", 0.5);
    }
    // A layer as the game makes it (through the engine's sound services); the platform source behind it
    // is looked at directly.
    struct Made
    {
        SoundSource3D* layer;
        SoundSourceBuffered* inner;
    };
    // Makes one layer and finds the source behind it by position: a new source goes to the end of
    // the managed list, so with 3 sources before, it is ManagedAt(3). The count must be read
    // before creating, and the cast is unchecked.
    Made Make()
    {
        const int before = SoundSource::ManagedCount();
        SoundSource3D* layer = GetPlatformSoundServices().CreateSoundSource3D(sample.c_str(), true);
        EXPECT_EQ(SoundSource::ManagedCount(), before + 1);
        return {layer, static_cast<SoundSourceBuffered*>(SoundSource::ManagedAt(before))};
    }
    // The returned pointer is only for looking: the source is deleted together with pitch and must
    // not be used after that.
    SoundSourceBuffered* Add(AutoPitch& pitch, float reference, float minimum, float maximum)
    {
        Made made = Make();
        pitch.AddLayer(made.layer, reference, minimum, maximum);
        return made.inner;
    }
    std::string sample;
};
}

TEST_F(AutoPitchTest, OverlappingLayersCrossFadeWithEqualPower)
{
    AutoPitch pitch;
    SoundSourceBuffered* high = Add(pitch, 1800.0f, 1200.0f, 2600.0f); // added out of order: kept sorted
    SoundSourceBuffered* low = Add(pitch, 1000.0f, 750.0f, 2000.0f);
    // The layer added second comes first, as its minimum of 750 is below 1200.
    ASSERT_EQ(pitch.GetLayer(0)->minimum, 750.0f);
    pitch.SetVolume(0.8f);

    struct Case
    {
        float value;
        float lowVolume, highVolume;
        bool lowPlays, highPlays;
    } cases[] = {
        {1600.0f, 0.8f * std::sqrt(0.75f), 0.8f * std::sqrt(0.75f), true, true},
        {1200.0f, 0.8f, 0.0f, true, true},
        {2000.0f, 0.0f, 0.8f, true, true},
        {1000.0f, 0.8f, 0.0f, true, false}, // below the high layer: it is paused
    };
    // The rows run in order on the same object, and the last one depends on it: the jump from 2000
    // to 1000 leaves the overlap of 1200 to 2000 at once, with the low layer still at volume 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        pitch.Update(c.value);
        EXPECT_EQ(low->IsPlaying(), c.lowPlays);
        EXPECT_EQ(high->IsPlaying(), c.highPlays);
        // Volumes are compared only where both layers sound; 1600 is the middle of the overlap,
        // where both stand at 0.8 * sqrt(0.75), about 0.693. At either edge one layer is silent
        // but still playing.
        if (c.lowPlays && c.highPlays)
        {
            EXPECT_NEAR(low->GetVolume(), c.lowVolume, 1e-4f);
            EXPECT_NEAR(high->GetVolume(), c.highVolume, 1e-4f);
        }
    }
    EXPECT_NEAR(high->GetVolume(), 0.8f, 1e-4f); // leaving its range restored the full volume
    EXPECT_NEAR(low->GetVolume(), 0.8f, 1e-4f);  // faded out at 2000, full again after the jump below
    // Pitch is value / reference: 1000 / 1000.
    EXPECT_NEAR(low->GetPitch(), 1.0f, 1e-5f);
}

TEST_F(AutoPitchTest, ValuesOutsideTheLayersAreClampedAndPitchFollowsTheReference)
{
    AutoPitch pitch;
    SoundSourceBuffered* a = Add(pitch, 1000.0f, 500.0f, 900.0f);
    SoundSourceBuffered* b = Add(pitch, 2000.0f, 1000.0f, 3000.0f); // no overlap: never cross-faded
    pitch.direction = Vector3(0, 0, -1);
    pitch.position = Vector3(4, 5, 6);

    pitch.Update(100.0f); // below the first minimum: treated as 500
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());
    // The clamped value sets the pitch, not the one passed in: 500 / 1000 = 0.5, and for the other
    // layer 3000 / 2000 = 1.5.
    EXPECT_NEAR(a->GetPitch(), 0.5f, 1e-5f);
    EXPECT_EQ(a->GetPosition(), Vector3(4, 5, 6));
    EXPECT_EQ(a->GetVolume(), 1.0f);

    pitch.Update(9000.0f); // above the last maximum: treated as 3000
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_NEAR(b->GetPitch(), 1.5f, 1e-5f);
    EXPECT_EQ(b->GetVolume(), 1.0f);
    // The pitch reaches the channel: 1.5 times the sample's own frequency.
    float frequency = 0.0f;
    // A source may have no channel, so this has to hold before the channel is used.
    ASSERT_NE(b->GetChannel(), nullptr);
    b->GetChannel()->GetFrequency(&frequency);
    EXPECT_NEAR(frequency, 22050.0f * 1.5f, 1.0f);
}

TEST_F(AutoPitchTest, DisablingPausesEveryLayerAndEnablingStartsThemAgain)
{
    AutoPitch pitch;
    SoundSourceBuffered* a = Add(pitch, 1000.0f, 500.0f, 1500.0f);
    SoundSourceBuffered* b = Add(pitch, 2000.0f, 1000.0f, 3000.0f);
    // 1200 lies in both ranges (the overlap is 1000 to 1500), so both layers play.
    pitch.Update(1200.0f);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    pitch.enabled = false;
    pitch.Update(1200.0f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_LT(soundtest::Rms(Render(0.1)), 1e-4);
    UpdateSounds(); // paused loops give their channels back
    EXPECT_EQ(a->GetChannel(), nullptr);
    pitch.enabled = true;
    pitch.Update(1200.0f);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    // The layers play audibly again although a had lost its channel while paused.
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.01);
}

TEST_F(AutoPitchTest, DestructionDeletesTheLayerSources)
{
    int before = SoundSource::ManagedCount();
    {
        AutoPitch pitch;
        Add(pitch, 1.0f, 0.0f, 1.0f);
        Add(pitch, 1.0f, 0.0f, 1.0f);
        // A null layer is ignored and adds nothing to the count; two layers with the same range
        // are both kept.
        pitch.AddLayer(nullptr, 1.0f, 0.0f, 1.0f);
        EXPECT_EQ(pitch.GetLayerCount(), 2);
        pitch.Update(0.5f);
        EXPECT_EQ(SoundSource::ManagedCount(), before + 2);
    }
    EXPECT_EQ(SoundSource::ManagedCount(), before);
    AutoPitch empty;
    empty.Update(10.0f); // no layers: nothing
}
