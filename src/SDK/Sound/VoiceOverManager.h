#pragma once
// VoiceOverManager speaks the crew's and the announcer's lines: the game asks for a category (event), the
// manager picks one of its lines at random (never the one it played last for that category), opens it on
// the single voice-over stream paused, and starts it after a short delay (Update, once per frame).
// One line at a time: a request of higher priority replaces the current line, others are dropped while a
// line plays or waits. Main thread only.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class GameObject;

// What the manager asks of the running match; the game-mode layer installs these. Without them there
// is no player actor, so every request is dropped.
struct VoiceOverMatchQueries
{
    bool (*hasGameMode)() = nullptr;        // default: a current game mode exists
    int (*cameraMode)() = nullptr;          // the game camera's mode number (4: cinematic view)
    bool (*hasPlayerActor)() = nullptr;
    GameObject* (*playerObject)() = nullptr; // the player actor's object (the player's vehicle)
};

struct VoiceLine
{
    int32_t category;
    const char* name; // the file is "data/sounds/voice/" + name + ".wav"
};

// Every registered line in registration order.
extern const VoiceLine kVoiceLines[];
extern const int kVoiceLineCount;

class VoiceOverManager
{
public:
    static constexpr int kListCount = 51; // list 0 holds every line, list k the lines of category k
    static constexpr int kCinematicCameraMode = 4;
    static constexpr float kStartDelay = 0.5f; // seconds added to every line's delay

    struct TVoiceEntry
    {
        const char* name;
        int32_t category;
    };

    static VoiceOverManager* GetInstance();
    static void DestroyInstance();

    void SetMatchQueries(const VoiceOverMatchQueries& queries) { match = queries; }

    void RegisterVoiceLines();
    void AddLine(const char* name, int category);
    void PlayRandomLine(int category, GameObject* owner, float volume, float priority, float delay);
    void PlayLineById(int id, float priority);
    void SetVoiceVolume(float v);
    void Update();

    void SetPlayInEveryCameraMode(bool b) { playInEveryCameraMode = b; }
    float GetVoiceVolume() const { return voiceVolume; }
    float GetCurrentPriority() const { return currentPriority; }
    bool IsWaiting() const { return waiting; }
    float GetDelay() const { return delay; }
    float GetElapsed() const { return elapsed; }
    int GetLineCount(int category) const;
    int GetLastPlayed(int category) const;

private:
    VoiceOverManager();
    ~VoiceOverManager();
    bool HasGameMode() const;
    bool InCinematicView() const;

    struct IdEntry
    {
        int id;
        TVoiceEntry* entry;
    };

    Array<TVoiceEntry*> lists[kListCount];
    Array<IdEntry> idTable;
    int32_t lastPlayed[kListCount];
    float voiceVolume = 1.0f;
    bool playInEveryCameraMode = false;
    float currentPriority = 0.0f;
    float elapsed = 0.0f; // seconds
    float delay = 0.0f;   // seconds
    bool waiting = false;
    VoiceOverMatchQueries match;
};
