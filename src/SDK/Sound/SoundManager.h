#pragma once
// SoundManager places one-shot sounds in the world (collisions, impacts, destroyed tanks, shots, trains)
// and keeps the looping collision rumble. Placed sounds are queued (AddSoundInfo) and started by Update,
// once per game update; a sound close to one of the same sample that is still pending is dropped.
// Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

class GameObject;
class SoundData;
class SoundSourceBuffered;

class SoundManager
{
public:
    struct SoundInfo
    {
        Vector3 position;
        SoundData* sample = nullptr;
        SoundSourceBuffered* source = nullptr; // owned; null until started
        float volume = 1.0f;
        float minDistance = 25.0f;
    };

    static SoundManager* GetInstance();
    // Deletes the instance with its pending sounds (tests and shutdown).
    static void DestroyInstance();

    void Update();
    void AddSoundInfo(SoundData* sample, const Vector3& position, float minDistance, float volume);
    void Clear();
    int GetPendingCount() const { return pending.count; }
    const SoundInfo* GetPending(int i) const { return i >= 0 && i < pending.count ? pending[i] : nullptr; }

    void PlayCollision(float speed, const Vector3& position);
    void StartRumble(const Vector3& position, float strength);
    void UpdateRumble(float strength, const Vector3& position);
    void FadeOutRumble();
    void StopRumble();
    bool IsRumbleFading() const { return rumbleFading; }

    // Nothing for an object over 200 units from the camera. An object whose definition's "actor_ID" is 0 or
    // more (GetObjectActorIdForSound) is heard from 1 to 2 units at volume 0.5; any other, or none, from 10 to
    // 500 units at volume 1.
    void PlayImpactAt(const Vector3& position, GameObject* object);
    void PlayDestroyedAt(const Vector3& position);

private:
    SoundManager() = default;
    ~SoundManager();
    // The next of an alternating pair that is free, advancing the index; null when both play.
    SoundSourceBuffered* PickFromPair(int& index, int firstSource);

    int destroyedIndex = 0;
    int impactIndex = 0;
    float rumbleTimeLeft = 0.0f;    // seconds
    float rumbleStartVolume = 0.0f;
    bool rumbleFading = true;
    Array<SoundInfo*> pending;
};

void PlayWeaponShotAt(const Vector3& position, int index);
void PlayWaterImpactAt(const Vector3& position);
void PlayTrainWhistleAt(const Vector3& position);
void SetTrainWhistlePosition(const Vector3& position);
void PlayTrainLoopAt(const Vector3& position);
void PauseTrainLoop();
void SetTrainLoopPosition(const Vector3& position);
