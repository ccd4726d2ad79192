/*
 * Plays sounds through engine channels, either from loaded sample data or from a stream opened by
 * name. A source keeps its own volume, looping, pitch and 3D values, so setters work with or
 * without a channel: they store the value, push it if a channel exists, and otherwise leave it for
 * Play to apply. Play asks the engine for a channel when there is none, and Stop drops the handle
 * so that the next Play asks again. The factories at the end check for a table slot, build a
 * source and set it up; the Play variants and CreateStreamedSound also start it.
 */
#include "SDK/Sound/SoundSource.h"

#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSystem.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
AudioVector ToAudioVector(const Vector3& v) { return AudioVector{v.x, v.y, v.z}; }

// Buffered and streamed sources drive their one engine channel the same way; these keep the two in step.
void StopSourceChannel(AudioChannel& channel, bool& playing)
{
    if (!channel.IsNull())
        channel.Stop();
    // Clearing the handle makes IsNull true, which is what lets a later Play request a new
    // channel.
    channel = AudioChannel();
    playing = false;
}

// Unlike stopping, this keeps the handle, so ResumeOrRestartChannel can continue from the same
// place.
void PauseSourceChannel(AudioChannel& channel, bool& playing)
{
    if (!channel.IsNull())
        channel.SetPaused(true);
    playing = false;
}

void SetSourceChannelVolume(AudioChannel& channel, float volume)
{
    if (!channel.IsNull())
        channel.SetVolume(volume);
}

void ApplySourceLooping(AudioChannel& channel, bool looping)
{
    if (channel.IsNull())
        return;
    channel.SetMode(looping ? AUDIO_LOOP_NORMAL : AUDIO_LOOP_OFF);
    // A count of -1 repeats without end and 0 plays once; mode and count are set together so that
    // they agree.
    channel.SetLoopCount(looping ? -1 : 0);
}

// A paused channel resumes where it stood; a running or finished one starts over.
void ResumeOrRestartChannel(AudioChannel& channel, bool& playing)
{
    // Starts as false, so a channel that can't report its state is treated as not paused and is
    // rewound.
    bool paused = false;
    channel.GetPaused(&paused);
    if (paused)
        channel.SetPaused(false);
    else
        channel.SetPosition(0);
    playing = true;
}

// A looping source counts as playing from Play until Pause/Stop, whatever the channel reports in between.
bool SourceChannelPlaying(const AudioChannel& channel, bool looping, bool playing)
{
    if (channel.IsNull())
        return false;
    if (looping)
        return playing;
    bool result = false;
    channel.IsPlaying(&result);
    return result;
}
}

bool SoundSourceSlotFree()
{
    if (SoundSource::ManagedCount() < SoundSource::ManagedCapacity())
        return true;
    DebugLog("\nToo many sound sources (%d): source not created", SoundSource::ManagedCapacity());
    return false;
}

void DestroyAllSoundSources()
{
    // Deleting from the end means that no remaining entry has to move into a freed slot.
    while (SoundSource::ManagedCount() > 0)
        delete SoundSource::ManagedAt(SoundSource::ManagedCount() - 1);
}

// ---- SoundSourceBuffered -----------------------------------------------------------------------

SoundSourceBuffered::SoundSourceBuffered(bool deleteWhenDone, bool threeD) : is3D(threeD)
{
    // autoDelete belongs to the base class, so it can't be set in this constructor's initializer
    // list.
    autoDelete = deleteWhenDone;
}

// Stopping here keeps the engine from playing on for a source that no longer exists.
SoundSourceBuffered::~SoundSourceBuffered() { Stop(); }

// The pointer refers to the member itself: Stop and ForgetEngine empty it, so ask again rather
// than keep it.
AudioChannel* SoundSourceBuffered::GetChannel() { return channel.IsNull() ? nullptr : &channel; }

// With volume 0.5 and scale 0.4 the channel gets 0.2 while GetVolume still returns 0.5. The scale
// isn't stored, so the next SetVolume or fresh Play sets the unscaled volume.
void SoundSourceBuffered::ApplyVolumeScale(float scale) { SetSourceChannelVolume(channel, volume * scale); }

void SoundSourceBuffered::Stop() { StopSourceChannel(channel, playing); }

void SoundSourceBuffered::StopChannel() { Stop(); }

void SoundSourceBuffered::ForgetEngine()
{
    // The handle is dropped without a Stop call because the engine behind it is about to close.
    channel = AudioChannel();
    playing = false;
}

// Sends the whole stored 3D state at once, catching up on setters that ran while there was no
// channel. It doesn't check the handle: callers must hold a channel.
void SoundSourceBuffered::Push3D()
{
    AudioVector p = ToAudioVector(position), v = ToAudioVector(velocity);
    channel.SetMode(AUDIO_3D);
    channel.Set3DAttributes(&p, &v);
    channel.Set3DConeOrientation(ToAudioVector(coneOrientation));
    channel.Set3DMinMaxDistance(minDistance, maxDistance);
    channel.Set3DDopplerLevel(dopplerLevel);
    channel.Set3DConeSettings(coneInsideAngle, coneOutsideAngle, coneOutsideVolume);
}

void SoundSourceBuffered::Play()
{
    AudioSystem* engine = GetSoundEngine();
    // Without a sample, a loaded sound or an engine, no channel is requested and a source that has
    // none stays silent.
    if (channel.IsNull() && data && data->GetSound() && engine)
    {
        AudioChannel fresh;
        engine->PlaySound(data->GetSound(), &fresh);
        playing = true;
        if (!fresh.IsNull())
        {
            channel = fresh;
            channel.SetVolume(volume);
            // Pitch is a factor on the sample's own rate: a default of 44100 with pitch 0.5 plays
            // at 22050.
            channel.SetFrequency(data->GetDefaultFrequency() * pitch);
            ApplySourceLooping(channel, looping);
            if (is3D)
                Push3D();
        }
    }
    // Also reached by a channel started just above; it isn't paused, so it is set to position 0
    // and marked as playing.
    if (!channel.IsNull())
        ResumeOrRestartChannel(channel, playing);
}

void SoundSourceBuffered::Pause() { PauseSourceChannel(channel, playing); }

void SoundSourceBuffered::SetVolume(float v)
{
    volume = v;
    SetSourceChannelVolume(channel, v);
}

void SoundSourceBuffered::SetLooping(bool b)
{
    looping = b;
    ApplySourceLooping(channel, b);
}

bool SoundSourceBuffered::IsPlaying() { return SourceChannelPlaying(channel, looping, playing); }

bool SoundSourceBuffered::IsPaused()
{
    if (channel.IsNull())
        return false;
    if (looping)
        return playing;
    bool result = false;
    channel.GetPaused(&result);
    return result;
}

void SoundSourceBuffered::SetSoundData(SoundData* newData)
{
    // Read before Stop below, which clears the state that IsPlaying depends on.
    bool wasPlaying = IsPlaying();
    if (newData == data)
        return;
    data = newData;
    // The old channel still plays the old sample, so it must go before Play can start the new one.
    Stop();
    if (wasPlaying)
        Play();
}

void SoundSourceBuffered::SetPosition(const Vector3& v)
{
    position = v;
    if (!channel.IsNull() && is3D)
    {
        AudioVector p = ToAudioVector(v);
        // Only the position is passed; velocity is sent by its own setter, or together with the
        // position by Push3D.
        channel.Set3DAttributes(&p, nullptr);
    }
}

void SoundSourceBuffered::SetVelocity(const Vector3& v)
{
    velocity = v;
    if (!channel.IsNull() && is3D)
    {
        AudioVector a = ToAudioVector(v);
        channel.Set3DAttributes(nullptr, &a);
    }
}

void SoundSourceBuffered::SetConeOrientation(const Vector3& v)
{
    coneOrientation = v;
    if (!channel.IsNull() && is3D)
        channel.Set3DConeOrientation(ToAudioVector(v));
}

void SoundSourceBuffered::SetMaxDistance(float d)
{
    maxDistance = d;
    // Both distances go out in one call, so a minDistance written just before is sent as well.
    if (!channel.IsNull() && is3D)
        channel.Set3DMinMaxDistance(minDistance, maxDistance);
}

void SoundSourceBuffered::ApplyMinMaxDistance()
{
    if (!channel.IsNull() && is3D)
        channel.Set3DMinMaxDistance(minDistance, maxDistance);
}

void SoundSourceBuffered::SetDopplerLevel(float x)
{
    dopplerLevel = x;
    if (!channel.IsNull() && is3D)
        channel.Set3DDopplerLevel(x);
}

void SoundSourceBuffered::SetConeInsideAngle(float degrees)
{
    coneInsideAngle = degrees;
    if (!channel.IsNull() && is3D)
        channel.Set3DConeSettings(coneInsideAngle, coneOutsideAngle, coneOutsideVolume);
}

void SoundSourceBuffered::SetConeOutsideAngle(float degrees)
{
    coneOutsideAngle = degrees;
    if (!channel.IsNull() && is3D)
        channel.Set3DConeSettings(coneInsideAngle, coneOutsideAngle, coneOutsideVolume);
}

void SoundSourceBuffered::SetConeOutsideVolume(float x)
{
    coneOutsideVolume = x;
    if (!channel.IsNull() && is3D)
        channel.Set3DConeSettings(coneInsideAngle, coneOutsideAngle, coneOutsideVolume);
}

void SoundSourceBuffered::SetPitch(float p)
{
    pitch = p;
    // The sample supplies the base frequency, so without one the factor is only stored until Play.
    if (!channel.IsNull() && data)
        channel.SetFrequency(data->GetDefaultFrequency() * p);
}

void SoundSourceBuffered::Set3D(bool b)
{
    is3D = b;
    if (channel.IsNull())
        return;
    // A channel started in 2D has received none of the stored 3D values, so the full set is sent.
    if (b)
        Push3D();
    else
        channel.SetMode(AUDIO_2D);
}

float SoundSourceBuffered::GetPlayPosition()
{
    if (channel.IsNull())
        return 0.0f;
    unsigned int ms = 0;
    channel.GetPosition(&ms);
    // The engine reports milliseconds: 1500 becomes 1.5 seconds.
    return float(ms) * 0.001f;
}

// ---- SoundSourceStreamed -----------------------------------------------------------------------

struct SoundSourceStreamed::StreamRecord
{
    AudioSound* sound;
    char* name; // points at the copy right behind the record
};

SoundSourceStreamed::SoundSourceStreamed(bool deleteWhenDone) { autoDelete = deleteWhenDone; }

SoundSourceStreamed::~SoundSourceStreamed()
{
    Stop();
    FreeStream();
}

// Record and name share one block, so one free covers both; the sound must be released first,
// while the record can still be read.
void SoundSourceStreamed::FreeStream()
{
    if (!stream)
        return;
    if (stream->sound)
        stream->sound->Release();
    free(stream);
    stream = nullptr;
}

const char* SoundSourceStreamed::GetStreamName() const { return stream ? stream->name : nullptr; }

AudioChannel* SoundSourceStreamed::GetChannel() { return channel.IsNull() ? nullptr : &channel; }

void SoundSourceStreamed::ApplyVolumeScale(float scale) { SetSourceChannelVolume(channel, volume * scale); }

void SoundSourceStreamed::Stop() { StopSourceChannel(channel, playing); }

void SoundSourceStreamed::StopChannel() { Stop(); }

void SoundSourceStreamed::ForgetEngine()
{
    channel = AudioChannel();
    playing = false;
    // The engine releases the stream with itself: keep nothing of it.
    free(stream);
    stream = nullptr;
}

void SoundSourceStreamed::Play()
{
    AudioSystem* engine = GetSoundEngine();
    if (channel.IsNull() && stream && stream->sound && engine)
    {
        AudioChannel fresh;
        engine->PlaySound(stream->sound, &fresh);
        playing = true;
        channel = fresh;
    }
    if (!channel.IsNull())
    {
        // Looping and volume are sent on each Play, including a resume, so the channel matches the
        // stored values.
        ApplySourceLooping(channel, looping);
        channel.SetVolume(volume);
        ResumeOrRestartChannel(channel, playing);
    }
    else if (stream)
        DebugLog("\nCannot find/stream sound: %s", stream->name);
}

void SoundSourceStreamed::Pause() { PauseSourceChannel(channel, playing); }

void SoundSourceStreamed::SetVolume(float v)
{
    volume = v;
    SetSourceChannelVolume(channel, v);
}

void SoundSourceStreamed::SetLooping(bool b)
{
    looping = b;
    ApplySourceLooping(channel, b);
}

bool SoundSourceStreamed::IsPlaying() { return SourceChannelPlaying(channel, looping, playing); }

bool SoundSourceStreamed::IsPaused() { return IsPlaying(); }

// Compares the name with the open stream's, replaces the stream if they differ, then plays. A null
// name frees the stream and stops without playing.
void SoundSourceStreamed::Open(const char* name)
{
    bool released = false;
    if (stream && (!name || strcmp(stream->name, name) != 0))
    {
        FreeStream();
        released = true;
    }
    if (!name)
    {
        Stop();
        return;
    }
    if (released || !stream)
    {
        AudioSystem* engine = GetSoundEngine();
        AudioSound* sound = nullptr;
        // A name that fails this check never reaches CreateStream and is logged like one that
        // can't be opened.
        bool safe = IsSafeRelativeName(name);
        if (safe && engine && engine->CreateStream(name, 0, &sound) == AUDIO_OK && sound)
        {
            size_t length = strlen(name);
            // One block holds the record, the characters and the terminator: a 9-character name
            // needs 10 bytes behind the record.
            void* block = malloc(sizeof(StreamRecord) + length + 1);
            if (block)
            {
                stream = static_cast<StreamRecord*>(block);
                stream->sound = sound;
                stream->name = static_cast<char*>(block) + sizeof(StreamRecord);
                memcpy(stream->name, name, length + 1);
            }
            else
                sound->Release();
        }
        else
            DebugLog("\nCannot find/stream sound: %s", name);
        // Drops the channel of the previous stream; otherwise Play would find it and restart that
        // instead of starting the new one.
        Stop();
    }
    // After a failed open both stream and channel are empty, so this does nothing and the failure
    // is logged once.
    Play();
}

void SoundSourceStreamed::Close()
{
    FreeStream();
    Stop();
}

// ---- Factories -----------------------------------------------------------------------------------

SoundSourceBuffered* CreateSoundSource2D(SoundData* data, bool looping)
{
    if (!SoundSourceSlotFree())
        return nullptr;
    // Not auto-delete: UpdateSounds gives back its channel when it ends but leaves the object for
    // its owner to play again.
    SoundSourceBuffered* source = new SoundSourceBuffered(false, false);
    source->SetSoundData(data);
    source->SetLooping(looping);
    return source;
}

SoundSourceBuffered* CreateSoundSource3D(SoundData* data, bool looping)
{
    if (!SoundSourceSlotFree())
        return nullptr;
    SoundSourceBuffered* source = new SoundSourceBuffered(false, true);
    source->SetSoundData(data);
    // Written directly because the SetMaxDistance call that follows handles both distances.
    source->minDistance = 25.0f;
    source->SetMaxDistance(250.0f);
    source->SetLooping(looping);
    return source;
}

SoundSourceStreamed* CreateStreamedSource(bool looping)
{
    if (!SoundSourceSlotFree())
        return nullptr;
    SoundSourceStreamed* source = new SoundSourceStreamed(false);
    source->SetVolume(1.0f);
    source->SetLooping(looping);
    return source;
}

SoundSourceStreamed* CreateStreamedSound(const char* name, float volume)
{
    if (!SoundSourceSlotFree())
        return nullptr;
    SoundSourceStreamed* source = new SoundSourceStreamed(true);
    // Set before Open, which starts playback. If the open fails the source is still returned, and
    // a later UpdateSounds deletes it because it isn't playing.
    source->SetVolume(volume);
    source->Open(name);
    return source;
}

SoundSourceBuffered* PlaySound2D(SoundData* data, float volume, float pitch)
{
    if (!SoundSourceSlotFree())
        return nullptr;
    SoundSourceBuffered* source = new SoundSourceBuffered(true, false);
    // Volume and pitch are only stored here, as there is no channel yet; Play applies them.
    // Looping stays off, so the source ends and UpdateSounds deletes it.
    source->SetVolume(volume);
    source->SetPitch(pitch);
    source->SetSoundData(data);
    source->Play();
    return source;
}

SoundSourceBuffered* PlaySound3DAt(SoundData* data, const Vector3& position, float volume, float pitch)
{
    if (!SoundSourceSlotFree())
        return nullptr;
    SoundSourceBuffered* source = new SoundSourceBuffered(true, true);
    // Position and distances are stored before Play, so Push3D places the sound as soon as its
    // channel exists.
    source->SetPosition(position);
    source->SetVolume(volume);
    source->SetPitch(pitch);
    source->minDistance = 25.0f;
    source->SetMaxDistance(250.0f);
    source->SetSoundData(data);
    source->Play();
    return source;
}
