#pragma once
// ObjectRecorder: a timeline of saved states of one object, recorded at given times and played back by
// time; ObjectRecorderSet: the game mode's recorders, recording all of them every interval of game time or
// playing them back, stepped from the mode's update (playback before the objects, recording after them).
//
// Wire form of a recorder: u16 number of states, then each state (GameObjectSavedState) in order.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class DataBuffer;
class GameObject;
class GameObjectSavedState;

class ObjectRecorder
{
public:
    // The object is not owned.
    explicit ObjectRecorder(GameObject* object) : m_object(object) {}
    // Deletes every state.
    virtual ~ObjectRecorder();
    ObjectRecorder(const ObjectRecorder&) = delete;
    ObjectRecorder& operator=(const ObjectRecorder&) = delete;

    virtual GameObjectSavedState* NewState();
    // The state's Capture of the recorder's object.
    virtual void Capture(GameObjectSavedState* state);
    // The object's RestoreSavedState with the state.
    virtual void Apply(GameObjectSavedState* state);
    virtual void Write(DataBuffer& buffer);
    // Replaces the states (the old ones are deleted) by those read; the count is bounded by the bytes a
    // bounded buffer has left (SAVED_STATE_BYTES each), and the playback cursor starts again.
    virtual void Read(DataBuffer& buffer);

    // A new state of the object, stamped with the time, appended.
    void RecordAt(float time);
    // -1 without states or before the first state's time; otherwise the last state reached by t (a state
    // exactly at t counts), searching forward from the cursor.
    int FindIndex(float t) const;
    // Applies the state found for t when it lies past the cursor, so each state is applied at most once.
    void PlayAt(float t);
    void ResetCursor() { m_cursor = -1; }

    GameObject* GetObject() const { return m_object; }
    // The object is going away: the timeline stays, nothing is captured or applied any more.
    void ForgetObject() { m_object = nullptr; }
    int GetCursor() const { return m_cursor; }
    const Array<GameObjectSavedState*>& GetStates() const { return m_states; }

private:
    void DeleteStates();

    GameObject* m_object;
    Array<GameObjectSavedState*> m_states;
    int32_t m_cursor = -1;
};

enum RecorderMode : int32_t
{
    RECORDER_OFF = 0,
    RECORDER_RECORDING = 1,
    RECORDER_PLAYBACK = 2,
};

class ObjectRecorderSet
{
public:
    ObjectRecorderSet() = default;
    // Clear.
    ~ObjectRecorderSet();
    ObjectRecorderSet(const ObjectRecorderSet&) = delete;
    ObjectRecorderSet& operator=(const ObjectRecorderSet&) = delete;

    // Owned from here.
    void Add(ObjectRecorder* recorder);
    int Length() const { return m_recorders.Length(); }
    ObjectRecorder* Get(int i) const { return i >= 0 && i < m_recorders.Length() ? m_recorders[i] : nullptr; }

    // Mode 1, active, clock 0.
    void StartRecording();
    // Mode 2, active, clock 0, every cursor back before the first state.
    void StartPlayback();
    void Stop();
    void Pause() { m_active = false; }
    // Active again in mode 1 or 2; returns the mode.
    int32_t Resume();
    void RecordAll(float time);
    void PlayAll(float time);
    // Active in mode 1 only: a snapshot of every recorder when the countdown has run out (then the
    // countdown grows by the interval); the countdown and the clock advance by the step.
    void UpdateRecording();
    // Active in mode 2 only: every recorder plays at the clock, then the clock advances by the step.
    void UpdatePlayback();
    // Deletes the recorders, the last first.
    void Clear();
    // Every recorder of the object forgets it (the object is being removed or deleted).
    void ForgetObject(GameObject* object);

    int32_t GetMode() const { return m_mode; }
    bool IsActive() const { return m_active; }
    float GetClock() const { return m_clock; }
    float GetInterval() const { return m_interval; }
    void SetInterval(float seconds) { m_interval = seconds; }

private:
    Array<ObjectRecorder*> m_recorders;
    int32_t m_mode = RECORDER_OFF;
    bool m_active = false;
    float m_clock = 0.0f;      // seconds
    float m_interval = 0.25f;  // seconds between snapshots
    float m_countdown = 0.0f;  // seconds to the next snapshot
};
