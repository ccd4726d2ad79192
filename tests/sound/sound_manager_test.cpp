/*
 * Drives the game's sound layer on generated sample data: the tables of samples and long-lived
 * sources, the manager's collision queue, paired sources and rumble fade, and the services other
 * code uses to reach them. Each test builds on the fixture, which starts the sound system, raises
 * the master volume and fetches the manager. Time is moved by hand: Render lets playing sounds
 * advance, FrameTime sets the length of a fade step, and Update or UpdateSounds does the
 * bookkeeping in between. Sources, samples and the distance cache are global, so tests compare
 * counts with a known set and take out any query or world they install.
 */
#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundManager.h"
#include "SDK/Sound/SoundSource.h"

#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/utils/CameraDistanceCache.h"
#include "SDK/utils/SoundServices.h"

#include "SoundFixture.h"

#include <cstring>
#include <memory>

namespace
{
class SoundManagerTest : public SoundSystemTest
{
protected:
    // gtest calls only this override, so the base fixture's set-up has to be called from here,
    // before anything that relies on it.
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        // GTEST_SKIP returns from SetUp and gtest then leaves out the test body. That is why the
        // bodies can use manager without a null check.
        if (!StartWithGeneratedData())
            GTEST_SKIP() << "KORVANE_BUILD_DIR is not set";
        // Start-up leaves the master at 0, so without this line each rendered level would be
        // silence.
        SetMasterVolume(1.0f);
        manager = SoundManager::GetInstance();
    }
    // Borrowed from the singleton, so the fixture does not delete it. It stays null when the data
    // is missing.
    SoundManager* manager = nullptr;
};

// The answer ObjectActorId gives for whatever object it is asked about. It is a global because the
// query is a plain function with no state of its own. With -1 the object does not count as placed
// for an actor.
int g_objectActorId = -1;
int ObjectActorId(GameObject*) { return g_objectActorId; }

// One object at a settable position, the camera at the origin.
class ImpactWorld : public CameraDistanceWorld
{
public:
    // Like the other overrides, this ignores its argument, so a pointer that is not a real object
    // can be passed in.
    int GetObjectId(const GameObject*) const override { return 7; }
    Vector3 GetObjectPosition(const GameObject*) const override { return position; }
    uint8_t GetObjectTeam(const GameObject*) const override { return 0; }
    float GetObjectRadius(const GameObject*) const override { return 0.0f; }
    int GetObjectCount() const override { return 0; }
    GameObject* GetObjectAt(int) const override { return nullptr; }
    GameObject* GetPlayerObject() const override { return nullptr; }
    Vector3 GetCameraPosition() const override { return Vector3(); }
    // With the camera at the origin, the length of this vector is the object's distance: (0, 0,
    // -10) is 10 units away.
    Vector3 position;
};
}

TEST_F(SoundManagerTest, CatalogueAndLongLivedSourcesLoadFromTheGeneratedData)
{
    for (int id = 0; id < GAME_SOUND_COUNT; ++id)
    {
        if (id == GAME_SOUND_EFFECT_FIRST + 1)
            EXPECT_EQ(GetGameSound(id), nullptr); // "fx/.wav" names no file
        else
            EXPECT_NE(GetGameSound(id), nullptr) << kGameSoundFiles[id];
    }
    // Equal pointers show that two entries naming the same file share one loaded sample. These are
    // the two repeats taken off the count below.
    EXPECT_EQ(GetWeaponShotSound(12), GetWeaponShotSound(10));
    EXPECT_EQ(GetGameSound(GAME_SOUND_BOMB_RELEASE), GetGameSound(GAME_SOUND_BOMB_RELEASE_2));
    EXPECT_STREQ(GetWeaponShotSound(14)->GetName(), "data/sounds/ambient/Rain.wav");
    EXPECT_STREQ(GetEffectSound(kEffectSoundWaterImpact)->GetName(), "data/sounds/fx/water_impact.wav");
    // An index outside the table, above it here and below it in the next line, gives null.
    EXPECT_EQ(GetWeaponShotSound(15), nullptr);
    EXPECT_EQ(GetEffectSound(-1), nullptr);
    // Distinct samples: the catalogue less its two repeats and the missing one, plus the sources' own eight.
    EXPECT_EQ(SoundData::ManagedCount(), GAME_SOUND_COUNT - 3 + 8);

    // The three beyond the buffered sources are the streams for music, voice-over and game mode.
    EXPECT_EQ(SoundSource::ManagedCount(), GAME_SOURCE_BUFFERED_COUNT + 3);
    // One row for each source checked: its volume, its looping flag and, for 3D sources, the
    // distances it must have straight after loading.
    struct Expect
    {
        int id;
        float volume;
        bool looping;
        float minDistance, maxDistance; // 0: a 2D source
    } table[] = {
        {GAME_SOURCE_CASH_RECEIVED, 1.0f, false, 0, 0},   {GAME_SOURCE_BULLET_HIT_GLASS, 2.0f, false, 0, 0},
        {GAME_SOURCE_CLICK, 0.2f, false, 0, 0},           {GAME_SOURCE_CLICK_BACK, 0.2f, false, 0, 0},
        {GAME_SOURCE_GUN_EMPTY, 0.333f, false, 0, 0},     {GAME_SOURCE_SCORE_COUNTER, 1.0f, true, 0, 0},
        {GAME_SOURCE_RAIN, 1.0f, true, 0, 0},             {GAME_SOURCE_BUBBLES, 1.0f, true, 0, 0},
        {GAME_SOURCE_TRAIN_WHISTLE, 1.0f, false, 40, 200}, {GAME_SOURCE_TRAIN_LOOP, 1.0f, true, 20, 200},
        {GAME_SOURCE_COLLISION_RUMBLE, 1.0f, true, 10, 50}, {GAME_SOURCE_IMPACT_2, 1.0f, false, 10, 500},
        {GAME_SOURCE_DESTROYED_1, 1.0f, false, 10, 500},
    };
    for (const Expect& e : table)
    {
        SCOPED_TRACE(e.id);
        SoundSourceBuffered* s = GetGameSource(e.id);
        // An assertion that ends the test, because the lines after it dereference the source.
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->GetSoundData(), nullptr);
        EXPECT_FLOAT_EQ(s->GetVolume(), e.volume);
        EXPECT_EQ(s->IsLooping(), e.looping);
        EXPECT_EQ(s->Is3D(), e.maxDistance > 0);
        if (e.maxDistance > 0)
        {
            EXPECT_EQ(s->minDistance, e.minDistance);
            EXPECT_EQ(s->maxDistance, e.maxDistance);
        }
    }
    EXPECT_STREQ(GetGameSource(GAME_SOURCE_CARD_CLICK)->GetSoundData()->GetName(), "data/sounds/cards/card_click.wav");
    ASSERT_NE(GetMusicStream(), nullptr);
    EXPECT_TRUE(GetMusicStream()->IsLooping());
    EXPECT_FALSE(GetVoiceOverStream()->IsLooping());
}

// The fixture has already raised the master, so the test shuts the system down and starts it again
// to see the volume that start-up itself leaves.
TEST_F(SoundManagerTest, StartUpLeavesTheMasterSilentAndTheMenuClickIsHeardOnceItIsRaised)
{
    ShutdownSoundSystem();
    ASSERT_TRUE(StartWithGeneratedData());
    EXPECT_EQ(GetMasterVolume(), 0.0f);
    GetGameSource(GAME_SOURCE_CLICK)->Play();
    // The click is playing here, yet nothing is heard: its own volume is multiplied by a master of
    // 0.
    EXPECT_LT(soundtest::Rms(Render(0.05)), 1e-5);
    SetMasterVolume(1.0f);
    // Played again so that the sample runs from its beginning at the new master volume. The
    // click's own volume is only 0.2, so the level expected is low.
    GetGameSource(GAME_SOURCE_CLICK)->Play();
    EXPECT_GT(soundtest::Rms(Render(0.1)), 0.005);
    InitSoundSystem(); // a restart releases the running engine and silences the master again
    // InitSoundSystem was called directly, not through the fixture, so the new engine has to be
    // switched to manual rendering here.
    GetSoundEngine()->SetManualRender(true);
    EXPECT_EQ(GetMasterVolume(), 0.0f);
    // The same counts as after a first start: a restart neither doubles the long-lived sources and
    // samples nor loses any.
    EXPECT_EQ(SoundSource::ManagedCount(), GAME_SOURCE_BUFFERED_COUNT + 3);
    EXPECT_EQ(SoundData::ManagedCount(), GAME_SOUND_COUNT - 3 + 8);
}

// The expected volume is the size of the speed divided by 5: -20 gives 4.0, 5 gives 1.0 and 12
// gives 2.4, while 0.5 is too weak to be queued. The sample does not simply follow loudness: -20
// takes the metal sample, as 5 does, and 12 the strong one.
TEST_F(SoundManagerTest, CollisionsPickTheSampleByVolumeAndMergeNearbyOnes)
{
    struct Case
    {
        float speed;
        int expectedSound; // -1: nothing queued
        float volume;
    } cases[] = {
        {0.5f, -1, 0.0f},
        {-20.0f, GAME_SOUND_EFFECT_FIRST + kEffectSoundMetalCollision, 4.0f},
        {5.0f, GAME_SOUND_EFFECT_FIRST + kEffectSoundMetalCollision, 1.0f},
        {12.0f, GAME_SOUND_STRONG_COLLISION, 2.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        // Without this the rows would affect each other: -20 and 5 use the same sample at the same
        // place, so the second would be merged into the first.
        manager->Clear();
        manager->PlayCollision(c.speed, Vector3(0, 0, -5));
        if (c.expectedSound < 0)
        {
            EXPECT_EQ(manager->GetPendingCount(), 0);
            continue;
        }
        ASSERT_EQ(manager->GetPendingCount(), 1);
        EXPECT_EQ(manager->GetPending(0)->sample, GetGameSound(c.expectedSound));
        EXPECT_FLOAT_EQ(manager->GetPending(0)->volume, c.volume);
        EXPECT_EQ(manager->GetPending(0)->minDistance, 25.0f);
    }
    manager->Clear();
    manager->PlayCollision(5.0f, Vector3(0, 0, 0));
    manager->PlayCollision(5.0f, Vector3(9, 0, 0));  // same sample within 10 units: dropped
    manager->PlayCollision(15.0f, Vector3(1, 0, 0)); // another sample: kept
    manager->PlayCollision(5.0f, Vector3(0, 0, 11)); // far enough: kept
    EXPECT_EQ(manager->GetPendingCount(), 3);
}

TEST_F(SoundManagerTest, PendingSoundsStartAndTheNextOneStartsInTheUpdateThatRemovesAFinishedOne)
{
    SoundData* shortOne = GetEffectSound(kEffectSoundMetalCollision);
    SoundData* other = GetGameSound(GAME_SOUND_STRONG_COLLISION);
    manager->AddSoundInfo(shortOne, Vector3(0, 0, -5), 30.0f, 0.7f);
    manager->Update();
    ASSERT_NE(manager->GetPending(0)->source, nullptr);
    EXPECT_TRUE(manager->GetPending(0)->source->IsPlaying());
    EXPECT_EQ(manager->GetPending(0)->source->minDistance, 30.0f);
    EXPECT_FLOAT_EQ(manager->GetPending(0)->source->GetVolume(), 0.7f);
    manager->AddSoundInfo(other, Vector3(0, 0, -5), 25.0f, 1.0f);
    Render(1.0); // the first has ended (placeholder samples are at most 0.75 s)
    manager->Update();
    // One Update did both steps: it removed the finished entry and started the waiting one, which
    // has moved from index 1 to index 0. An index is therefore good only until the next Update.
    ASSERT_EQ(manager->GetPendingCount(), 1);
    EXPECT_EQ(manager->GetPending(0)->sample, other);
    EXPECT_NE(manager->GetPending(0)->source, nullptr);
    manager->AddSoundInfo(nullptr, Vector3(), 25.0f, 1.0f); // no sample: stays idle until Clear
    manager->Update();
    // Index 1, because nothing was rendered since the last Update and the sound at index 0 is
    // still playing.
    EXPECT_EQ(manager->GetPending(1)->source, nullptr);
    manager->Clear();
    EXPECT_EQ(manager->GetPendingCount(), 0);
}

TEST_F(SoundManagerTest, AlternatingPairsDropAThirdSoundWhileBothPlay)
{
    manager->PlayDestroyedAt(Vector3(0, 0, -10));
    manager->PlayDestroyedAt(Vector3(0, 0, -20));
    SoundSourceBuffered* first = GetGameSource(GAME_SOURCE_DESTROYED_1);
    SoundSourceBuffered* second = GetGameSource(GAME_SOURCE_DESTROYED_2);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());
    // A source taken over by the third call would still report that it is playing, so only its
    // position could give that away. Both are noted here and compared after the call.
    Vector3 firstAt = first->GetPosition(), secondAt = second->GetPosition();
    manager->PlayDestroyedAt(Vector3(0, 0, -30));
    EXPECT_EQ(first->GetPosition(), firstAt);
    EXPECT_EQ(second->GetPosition(), secondAt);
    // Shows that the first two calls used separate sources; otherwise the comparisons above would
    // prove little.
    EXPECT_NE(firstAt, secondAt);
}

TEST_F(SoundManagerTest, ImpactsDependOnTheObjectsDistanceAndPlacement)
{
    g_objectActorId = -1;
    SetObjectActorIdQuery(&ObjectActorId);
    ImpactWorld world;
    CameraDistanceCache::GetInstance()->SetWorld(&world);
    // Only a non-null address is needed: the stub query and ImpactWorld never look at what it
    // points to.
    GameObject* object = reinterpret_cast<GameObject*>(this);

    world.position = Vector3(0, 0, -200.01f); // just beyond 200 units from the camera
    manager->PlayImpactAt(Vector3(), object);
    EXPECT_FALSE(GetGameSource(GAME_SOURCE_IMPACT_1)->IsPlaying());
    EXPECT_FALSE(GetGameSource(GAME_SOURCE_IMPACT_2)->IsPlaying());

    // The distance found for the old position must be dropped, or moving the object would go
    // unnoticed.
    CameraDistanceCache::GetInstance()->Clear(); // the next update step
    world.position = Vector3(0, 0, -10);
    // Any id but -1 would do here; it makes the object count as placed for an actor, which brings
    // the 0.5 volume and the 1 to 2 unit range checked below.
    g_objectActorId = 3;
    manager->PlayImpactAt(Vector3(1, 2, 3), object);
    // The test does not rely on which source of the pair is used first, so it takes the one that
    // is playing.
    SoundSourceBuffered* quiet = GetGameSource(GAME_SOURCE_IMPACT_1)->IsPlaying() ? GetGameSource(GAME_SOURCE_IMPACT_1)
                                                                                 : GetGameSource(GAME_SOURCE_IMPACT_2);
    ASSERT_TRUE(quiet->IsPlaying());
    EXPECT_EQ(quiet->minDistance, 1.0f);
    EXPECT_EQ(quiet->maxDistance, 2.0f);
    EXPECT_EQ(quiet->GetVolume(), 0.5f);
    EXPECT_EQ(quiet->GetPosition(), Vector3(1, 2, 3));

    // No object means the loud settings and no distance check. Nothing was rendered since the
    // quiet impact, so its source is still busy and this one must go to the other.
    manager->PlayImpactAt(Vector3(), nullptr);
    SoundSourceBuffered* loud = quiet == GetGameSource(GAME_SOURCE_IMPACT_1) ? GetGameSource(GAME_SOURCE_IMPACT_2)
                                                                             : GetGameSource(GAME_SOURCE_IMPACT_1);
    EXPECT_TRUE(loud->IsPlaying());
    EXPECT_EQ(loud->minDistance, 10.0f);
    EXPECT_EQ(loud->maxDistance, 500.0f);
    EXPECT_EQ(loud->GetVolume(), 1.0f);
    // Both globals are cleared before the test returns: the cache was given the address of world,
    // a local that is about to go.
    SetObjectActorIdQuery(nullptr);
    CameraDistanceCache::DestroyInstance();
}

// The game-object layer's own answer, on real objects and definitions: an object a map placed for an actor
// is heard quietly and close, anything else loud and far, nothing beyond 200 units.
TEST_F(SoundManagerTest, ImpactsAskTheObjectsDefinitionForItsActor)
{
    // Replaces the stub answer of the previous test with the game-object layer's own query, so the
    // actor id now comes from each object's definition.
    InstallObjectSoundQueries();
    ImpactWorld world;
    CameraDistanceCache::GetInstance()->SetWorld(&world);
    ActorDef player, computer, freed;
    player.actorId = 0;
    computer.actorId = -1;
    ObjectDef plain;
    GameObject placedForPlayer(&player), placedForComputer(&computer), placedPlainly(&plain), undefined(nullptr);
    // A definition that goes before its object: the object forgets it.
    auto* gone = new ActorDef();
    // An id of 0 would make the object quiet if it could still reach this definition. The row that
    // expects it loud therefore shows that the link is really cut.
    gone->actorId = 0;
    std::unique_ptr<GameObject> orphan(gone->SpawnObject());
    delete gone;
    ASSERT_EQ(orphan->GetDefinition(), nullptr);

    // Among the near objects only the one whose definition has actor id 0 is quiet, at 0.5 within
    // 1 to 2 units. An id of -1, a plain definition, no definition and no object all give volume
    // 1.0 within 10 to 500 units.
    const struct
    {
        const char* what;
        GameObject* object;
        float distance; // from the camera
        bool heard;
        float minimum, maximum, volume;
    } rows[] = {
        {"\"actor_ID\" 0", &placedForPlayer, 10.0f, true, 1.0f, 2.0f, 0.5f},
        {"\"actor_ID\" -1", &placedForComputer, 10.0f, true, 10.0f, 500.0f, 1.0f},
        {"not an actor's definition", &placedPlainly, 10.0f, true, 10.0f, 500.0f, 1.0f},
        {"no definition", &undefined, 10.0f, true, 10.0f, 500.0f, 1.0f},
        {"its definition freed", orphan.get(), 10.0f, true, 10.0f, 500.0f, 1.0f},
        {"no object", nullptr, 10.0f, true, 10.0f, 500.0f, 1.0f},
        {"over 200 units away", &placedForPlayer, 200.5f, false, 0.0f, 0.0f, 0.0f},
        {"over 200 units away, loud", &undefined, 250.0f, false, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Nothing is rendered between rows, so a source started by one row would still be playing
        // in the next. Both are stopped so that whichever plays afterwards belongs to this row.
        GetGameSource(GAME_SOURCE_IMPACT_1)->StopChannel();
        GetGameSource(GAME_SOURCE_IMPACT_2)->StopChannel();
        CameraDistanceCache::GetInstance()->Clear(); // a new update step
        world.position = Vector3(0, 0, -row.distance);
        manager->PlayImpactAt(Vector3(4, 5, 6), row.object);
        SoundSourceBuffered* first = GetGameSource(GAME_SOURCE_IMPACT_1);
        // If neither source plays, this is the second one, and its false answer matches a row that
        // expects silence.
        SoundSourceBuffered* heard = first->IsPlaying() ? first : GetGameSource(GAME_SOURCE_IMPACT_2);
        ASSERT_EQ(heard->IsPlaying(), row.heard);
        if (!row.heard)
            continue;
        EXPECT_EQ(heard->minDistance, row.minimum);
        EXPECT_EQ(heard->maxDistance, row.maximum);
        EXPECT_EQ(heard->GetVolume(), row.volume);
        EXPECT_EQ(heard->GetPosition(), Vector3(4, 5, 6));
    }
    SetObjectActorIdQuery(nullptr);
    // The same object was quiet in the first row, so the -1 comes from the missing query and not
    // from the definition.
    EXPECT_EQ(GetObjectActorIdForSound(&placedForPlayer), -1) << "nothing installed: no object counts as placed";
    // Has to happen while world still exists, since the cache was given its address.
    CameraDistanceCache::DestroyInstance();
}

TEST_F(SoundManagerTest, RumbleFadesLinearlyToSilenceThenStops)
{
    manager->Update(); // the fade flag starts set with no time left: the first update clears it
    EXPECT_FALSE(manager->IsRumbleFading());
    SoundSourceBuffered* rumble = GetGameSource(GAME_SOURCE_COLLISION_RUMBLE);
    // Volume is a tenth of the strength passed in: 10 gives 1.0 here and 5 gives 0.5 below.
    manager->StartRumble(Vector3(0, 0, -5), 10.0f);
    EXPECT_TRUE(rumble->IsPlaying());
    EXPECT_FLOAT_EQ(rumble->GetVolume(), 1.0f);
    manager->UpdateRumble(5.0f, Vector3(0, 0, -6));
    EXPECT_FLOAT_EQ(rumble->GetVolume(), 0.5f);
    manager->StopRumble(); // not fading: left alone
    EXPECT_TRUE(rumble->IsPlaying());

    manager->FadeOutRumble();
    FrameTime = 0.1f;
    // The fade lasts 0.3 s and starts from the current volume of 0.5, not from full. After 0.1 s
    // two thirds of the time is left, giving about 0.333, and after 0.2 s one third, giving about
    // 0.167.
    float expected[] = {0.5f * 2.0f / 3.0f, 0.5f * 1.0f / 3.0f};
    for (float volume : expected)
    {
        manager->Update();
        EXPECT_NEAR(rumble->GetVolume(), volume, 1e-4f);
        EXPECT_TRUE(rumble->IsPlaying());
    }
    // Only 0.1 s of the fade is left, so this step overshoots it. The manager must stop the source
    // instead of working out a negative volume.
    FrameTime = 0.15f; // past the end of the fade
    manager->Update();
    EXPECT_FALSE(rumble->IsPlaying());
    // A null channel shows the loop was stopped and not just turned down to zero.
    EXPECT_EQ(rumble->GetChannel(), nullptr);
    EXPECT_FALSE(manager->IsRumbleFading());
}

TEST_F(SoundManagerTest, TheEngineStepsAndStopsTheFadingRumbleThroughItsServices)
{
    SoundServices& services = GetPlatformSoundServices();
    SoundSourceBuffered* rumble = GetGameSource(GAME_SOURCE_COLLISION_RUMBLE);
    manager->Update(); // the fade flag of a new manager goes at its first step
    manager->StartRumble(Vector3(0, 0, -5), 10.0f);
    manager->FadeOutRumble();
    FrameTime = 0.1f;
    // One step of 0.1 s through the services must do what Update does: two thirds of the 0.3 s
    // fade is left, so the volume falls from 1.0 to about 0.667.
    services.UpdateSoundManager();
    EXPECT_NEAR(rumble->GetVolume(), 2.0f / 3.0f, 1e-4f);
    EXPECT_TRUE(rumble->IsPlaying());
    // Ends the rumble at once, in the middle of the fade, and clears the flag with it.
    services.StopFadingSound();
    EXPECT_FALSE(rumble->IsPlaying());
    EXPECT_FALSE(manager->IsRumbleFading());
    // A rumble that is not fading is left playing.
    manager->StartRumble(Vector3(0, 0, -5), 10.0f);
    services.StopFadingSound();
    EXPECT_TRUE(rumble->IsPlaying());
    // The rumble loops and would not end by itself, so the test stops it.
    rumble->StopChannel();
}

TEST_F(SoundManagerTest, ShotsWaterAndTrains)
{
    int before = SoundSource::ManagedCount();
    PlayWeaponShotAt(Vector3(0, 0, -50), 3);
    PlayWeaponShotAt(Vector3(0, 0, -50), 99); // no such kind: a silent source the next update removes
    PlayWaterImpactAt(Vector3(0, 0, -10));
    // Every call adds a source of its own, even the one for the unknown kind.
    ASSERT_EQ(SoundSource::ManagedCount(), before + 3);
    // New sources go to the end of the list, so the old count is the index of the first one added,
    // the shot.
    auto* shot = static_cast<SoundSourceBuffered*>(SoundSource::ManagedAt(before));
    EXPECT_EQ(shot->GetSoundData(), GetWeaponShotSound(3));
    EXPECT_EQ(shot->minDistance, 100.0f);
    EXPECT_FLOAT_EQ(shot->GetVolume(), 0.9f);
    EXPECT_TRUE(shot->IsPlaying());
    // Only the source without a sample goes. The shot and the water impact have had no rendered
    // time in which to finish.
    UpdateSounds();
    EXPECT_EQ(SoundSource::ManagedCount(), before + 2);

    // Trains reach the shared train sounds through the platform's sound services.
    SoundServices& services = GetPlatformSoundServices();
    ASSERT_TRUE(services.HasTrainLoop());
    services.PlayTrainLoopAt(Vector3(5, 0, 0));
    EXPECT_TRUE(GetGameSource(GAME_SOURCE_TRAIN_LOOP)->IsPlaying());
    services.PlayTrainWhistleAt(Vector3(6, 0, 0));
    EXPECT_TRUE(GetGameSource(GAME_SOURCE_TRAIN_WHISTLE)->IsPlaying());
    // Playing the loop raises it to 4.0 from the 1.0 it was loaded with.
    EXPECT_EQ(GetGameSource(GAME_SOURCE_TRAIN_LOOP)->GetVolume(), 4.0f);
    services.SetTrainWhistlePosition(Vector3(8, 0, 0));
    EXPECT_EQ(GetGameSource(GAME_SOURCE_TRAIN_WHISTLE)->GetPosition(), Vector3(8, 0, 0));
    services.SetTrainLoopPosition(Vector3(7, 0, 0));
    EXPECT_EQ(GetGameSource(GAME_SOURCE_TRAIN_LOOP)->GetPosition(), Vector3(7, 0, 0));
    services.PauseTrainLoop();
    // A paused loop reports that it is not playing.
    EXPECT_FALSE(GetGameSource(GAME_SOURCE_TRAIN_LOOP)->IsPlaying());
}

TEST_F(SoundManagerTest, GeneratedMusicStreamsAsMp3ThroughTheFileSystem)
{
    SoundSourceStreamed* music = GetMusicStream();
    music->Open("data/sounds/music/menu0.mp3");
    ASSERT_TRUE(music->IsPlaying());
    double rms = 0.0;
    // Half a second is rendered in five steps with an update after each, so the track has to keep
    // sounding across updates. The level checked is the mean of the five.
    for (int i = 0; i < 5; ++i)
    {
        rms += soundtest::Rms(Render(0.1));
        UpdateSounds();
    }
    EXPECT_GT(rms / 5, 0.01);
    music->Open("data/sounds/music/menu1.mp3"); // another track replaces the first
    EXPECT_STREQ(music->GetStreamName(), "data/sounds/music/menu1.mp3");
    EXPECT_TRUE(music->IsPlaying());
    music->Open("../outside.mp3"); // names from data stay inside the data folders
    // A refused name also closes the track that was playing, so neither its name nor its sound is
    // left.
    EXPECT_EQ(music->GetStreamName(), nullptr);
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(SoundManagerTest, MutingSilencesMasterAndStreamsAndRestoringUsesTheSettings)
{
    // The first value is the master volume and the second the music volume, as the checks after
    // restoring show.
    SetSoundVolumeSettings(0.7f, 0.4f);
    // This volume is not one of the two settings, so muting has to remember it for the restore to
    // bring 0.6 back.
    GetGameModeStream()->SetVolume(0.6f);
    MuteAllSound();
    EXPECT_EQ(GetMasterVolume(), 0.0f);
    EXPECT_EQ(GetMusicStream()->GetVolume(), 0.0f);
    EXPECT_EQ(GetGameModeStream()->GetVolume(), 0.0f);
    RestoreSoundVolumes();
    EXPECT_FLOAT_EQ(GetMasterVolume(), 0.7f);
    EXPECT_FLOAT_EQ(GetMusicStream()->GetVolume(), 0.4f);
    EXPECT_FLOAT_EQ(GetGameModeStream()->GetVolume(), 0.6f);
}
