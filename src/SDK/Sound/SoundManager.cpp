/*
 * Plays the match's one-off and continuous world sounds: collisions, the scraping rumble, impacts,
 * destruction, shots and trains. Collision sounds are queued by AddSoundInfo and get a source of
 * their own in the next Update, which also frees them once finished. The others use the shared
 * long-lived sources from GameSounds or PlaySound3DAt. Update must run regularly, since it also
 * carries out the rumble's fade.
 */
#include "SDK/Sound/SoundManager.h"

#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/CameraDistanceCache.h"
#include "SDK/utils/SoundServices.h"

#include <cmath>

namespace
{
constexpr float kRumbleFadeSeconds = 0.3f;
constexpr float kPendingMergeDistance = 10.0f;       // world units
constexpr float kStrongCollisionSpeed = 40.0f / 3.6f; // world units per second (40 km/h)
constexpr float kImpactHearingDistanceSq = 40000.0f;  // 200 world units, squared

SoundManager* g_soundManager = nullptr;
}

SoundManager* SoundManager::GetInstance()
{
    if (!g_soundManager)
        g_soundManager = new SoundManager();
    return g_soundManager;
}

// A later GetInstance creates a fresh manager, so pointers kept from before must not be used.
void SoundManager::DestroyInstance()
{
    delete g_soundManager;
    g_soundManager = nullptr;
}

SoundManager::~SoundManager() { Clear(); }

void SoundManager::Update()
{
    if (rumbleFading)
    {
        // The volume falls in a straight line from the level at the start of the fade: from 1.0,
        // with 0.15 of the 0.3 seconds left, it is 0.5.
        rumbleTimeLeft -= FrameTime;
        SoundSourceBuffered* rumble = GetGameSource(GAME_SOURCE_COLLISION_RUMBLE);
        if (rumbleTimeLeft <= 0.0f)
        {
            if (rumble)
                rumble->StopChannel();
            rumbleFading = false;
        }
        else if (rumble)
            rumble->SetVolume(rumbleTimeLeft / kRumbleFadeSeconds * rumbleStartVolume);
    }
    for (int i = 0; i < pending.count;)
    {
        SoundInfo* info = pending[i];
        // A new entry has no source yet. It is created and started here, and first tested for
        // being finished in the next Update. If no source could be created, the entry stays and is
        // tried again.
        if (!info->source)
        {
            if (info->sample)
            {
                info->source = CreateSoundSource3D(info->sample, false);
                if (info->source)
                {
                    info->source->minDistance = info->minDistance;
                    info->source->ApplyMinMaxDistance();
                    info->source->SetVolume(info->volume);
                    info->source->SetPosition(info->position);
                    info->source->Play();
                }
            }
            ++i;
            continue;
        }
        if (info->source->IsPlaying())
        {
            ++i;
            continue;
        }
        // Finished: the later entries move up, so this index is looked at again.
        pending.RemoveAt(i);
        // The entry is already off the list, so nothing there points to the memory freed here. The
        // sample is shared and is not deleted.
        info->source->StopChannel();
        delete info->source;
        delete info;
    }
}

// Drops a request when the same sample is already pending less than 10 units away, which keeps one
// crash from stacking copies of a sound. Entries stay pending while they play, so this holds until
// the earlier sound ends.
void SoundManager::AddSoundInfo(SoundData* sample, const Vector3& position, float minDistance, float volume)
{
    for (SoundInfo* info : pending)
    {
        if (info->sample != sample)
            continue;
        Vector3 d = position - info->position;
        float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
        // The squared length times its inverse square root is the length: an offset of (3, 0, 4)
        // gives 25 * 0.2 = 5, so the request is dropped.
        if (lengthSq * FastInvSqrt(lengthSq) < kPendingMergeDistance)
            return;
    }
    SoundInfo* info = new SoundInfo();
    info->position = position;
    info->sample = sample;
    info->volume = volume;
    info->minDistance = minDistance;
    pending.Add(info);
}

// Dereferences the pending sources, so it has to run while they still exist.
void SoundManager::Clear()
{
    for (int i = pending.count - 1; i >= 0; --i)
    {
        SoundInfo* info = pending[i];
        if (info->source)
        {
            info->source->StopChannel();
            delete info->source;
        }
        delete info;
    }
    // The loop frees entries without removing them, so the list is emptied here before anyone can
    // read the stale pointers.
    pending.SetSize(0);
}

void SoundManager::PlayCollision(float speed, const Vector3& position)
{
    // Volume is a fifth of the speed: 5 gives 1.0, and speeds up to about 0.5 are too quiet to
    // play. The strong sample takes over at about 11.1 units per second, so a speed of 12 plays it
    // at 2.4.
    float volume = std::fabs(speed) / 10.0f * 2.0f;
    if (volume <= 0.1f)
        return;
    SoundData* sample = speed >= kStrongCollisionSpeed ? GetGameSound(GAME_SOUND_STRONG_COLLISION)
                                                       : GetEffectSound(kEffectSoundMetalCollision);
    if (!sample)
        return;
    AddSoundInfo(sample, position, 25.0f, volume);
}

// Call StopRumble first if a fade is still running, because Update would otherwise go on lowering
// the volume and then stop the channel.
void SoundManager::StartRumble(const Vector3& position, float strength)
{
    SoundSourceBuffered* rumble = GetGameSource(GAME_SOURCE_COLLISION_RUMBLE);
    if (!rumble)
        return;
    rumble->SetPosition(position);
    // A strength of 10 gives volume 1.0; UpdateRumble uses the same scale.
    rumble->SetVolume(strength / 20.0f * 2.0f);
    rumble->Play();
}

void SoundManager::UpdateRumble(float strength, const Vector3& position)
{
    SoundSourceBuffered* rumble = GetGameSource(GAME_SOURCE_COLLISION_RUMBLE);
    if (!rumble)
        return;
    rumble->SetPosition(position);
    rumble->SetVolume(strength / 20.0f * 2.0f);
}

// Only records the starting point; Update does the fading. Each call starts the 0.3 seconds again
// from the current volume, so call it once when contact ends.
void SoundManager::FadeOutRumble()
{
    SoundSourceBuffered* rumble = GetGameSource(GAME_SOURCE_COLLISION_RUMBLE);
    rumbleTimeLeft = kRumbleFadeSeconds;
    rumbleStartVolume = rumble ? rumble->GetVolume() : 0.0f;
    rumbleFading = true;
}

// Cuts a running fade short. With no fade in progress it does nothing, and the rumble plays on.
void SoundManager::StopRumble()
{
    if (!rumbleFading)
        return;
    if (SoundSourceBuffered* rumble = GetGameSource(GAME_SOURCE_COLLISION_RUMBLE))
        rumble->StopChannel();
    rumbleTimeLeft = 0.0f;
    rumbleFading = false;
}

// Alternates between two sources with neighbouring ids, so a new sound need not cut off the last
// one. With index 0 it tries 1 first, then 0 if that is busy. When both are playing it returns
// null, and index, flipped twice, is back where it was.
SoundSourceBuffered* SoundManager::PickFromPair(int& index, int firstSource)
{
    index = (index + 1) % 2;
    SoundSourceBuffered* source = GetGameSource(firstSource + index);
    if (source && source->IsPlaying())
    {
        index = (index + 1) % 2;
        source = GetGameSource(firstSource + index);
        if (source && source->IsPlaying())
            return nullptr;
    }
    return source;
}

void SoundManager::PlayDestroyedAt(const Vector3& position)
{
    SoundSourceBuffered* source = PickFromPair(destroyedIndex, GAME_SOURCE_DESTROYED_1);
    if (!source)
        return;
    source->SetPosition(position);
    source->Play();
}

void SoundManager::PlayImpactAt(const Vector3& position, GameObject* object)
{
    // Compares squared distances, 40000 being 200 squared. Without an object there is no distance
    // check.
    if (object && CameraDistanceCache::GetInstance()->GetDistanceSqToCamera(object) > kImpactHearingDistanceSq)
        return;
    SoundSourceBuffered* source = PickFromPair(impactIndex, GAME_SOURCE_IMPACT_1);
    if (!source)
        return;
    source->SetPosition(position);
    // An object a map placed for an actor (its definition's "actor_ID" 0 or more) is heard quietly and close.
    const bool placedByActor = GetObjectActorIdForSound(object) >= 0;
    // Set on each play because both kinds of impact share the same two sources, which still hold
    // the values of the previous one.
    source->minDistance = placedByActor ? 1.0f : 10.0f;
    source->SetMaxDistance(placedByActor ? 2.0f : 500.0f);
    source->SetVolume(placedByActor ? 0.5f : 1.0f);
    source->Play();
}

void PlayWeaponShotAt(const Vector3& position, int index)
{
    SoundSourceBuffered* source = PlaySound3DAt(GetWeaponShotSound(index), position, 1.0f, 1.0f);
    if (!source)
        return;
    // The shot is already started by PlaySound3DAt, and its range and volume are adjusted on the
    // returned source.
    source->minDistance = 100.0f;
    source->ApplyMinMaxDistance();
    source->SetVolume(0.9f);
}

void PlayWaterImpactAt(const Vector3& position)
{
    PlaySound3DAt(GetEffectSound(kEffectSoundWaterImpact), position, 1.0f, 1.0f);
}

void PlayTrainWhistleAt(const Vector3& position)
{
    if (SoundSourceBuffered* whistle = GetGameSource(GAME_SOURCE_TRAIN_WHISTLE))
    {
        whistle->SetPosition(position);
        whistle->Play();
    }
    // Also raises the train loop's volume, without starting it; PlayTrainLoopAt does that.
    if (SoundSourceBuffered* loop = GetGameSource(GAME_SOURCE_TRAIN_LOOP))
        loop->SetVolume(4.0f);
}

void SetTrainWhistlePosition(const Vector3& position)
{
    if (SoundSourceBuffered* whistle = GetGameSource(GAME_SOURCE_TRAIN_WHISTLE))
        whistle->SetPosition(position);
}

void PlayTrainLoopAt(const Vector3& position)
{
    if (SoundSourceBuffered* loop = GetGameSource(GAME_SOURCE_TRAIN_LOOP))
    {
        loop->SetPosition(position);
        loop->Play();
    }
}

void PauseTrainLoop()
{
    if (SoundSourceBuffered* loop = GetGameSource(GAME_SOURCE_TRAIN_LOOP))
        loop->Pause();
}

void SetTrainLoopPosition(const Vector3& position)
{
    if (SoundSourceBuffered* loop = GetGameSource(GAME_SOURCE_TRAIN_LOOP))
        loop->SetPosition(position);
}
