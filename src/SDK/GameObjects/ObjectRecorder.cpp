/*
 * Records the states of objects over time and plays them back by time. The set's updates pass its
 * clock to every recorder, which either appends a state stamped with it or moves its cursor to the
 * last state reached and applies that one. The search stops at the first later state, so the
 * timeline must be in ascending order of time.
 */
#include "SDK/GameObjects/ObjectRecorder.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSavedState.h"
#include "SDK/utils/DataBuffer.h"

ObjectRecorder::~ObjectRecorder() { DeleteStates(); }

void ObjectRecorder::DeleteStates()
{
    for (GameObjectSavedState* state : m_states)
        delete state;
    m_states.Clear();
}

GameObjectSavedState* ObjectRecorder::NewState() { return new GameObjectSavedState(); }

void ObjectRecorder::Capture(GameObjectSavedState* state) { state->Capture(m_object); }

void ObjectRecorder::Apply(GameObjectSavedState* state)
{
    if (m_object)
        m_object->RestoreSavedState(*state);
}

void ObjectRecorder::Write(DataBuffer& buffer)
{
    buffer.WriteUInt16(static_cast<uint16_t>(m_states.Length()));
    for (GameObjectSavedState* state : m_states)
        state->Write(buffer);
}

void ObjectRecorder::Read(DataBuffer& buffer)
{
    int count = buffer.ReadUInt16();
    // A count the stream cannot hold would only fill the timeline with zero states.
    if (buffer.IsBounded() && count > buffer.Remaining() / SAVED_STATE_BYTES)
        count = buffer.Remaining() / SAVED_STATE_BYTES;
    // The states held before are deleted, not dropped: the recorder owns them.
    DeleteStates();
    // The cursor was an index into the deleted states; left alone, it would hold back the new ones
    // up to that position.
    m_cursor = -1;
    for (int i = 0; i < count; ++i)
    {
        GameObjectSavedState* state = NewState();
        state->Read(buffer);
        m_states.Add(state);
    }
}

void ObjectRecorder::RecordAt(float time)
{
    GameObjectSavedState* state = NewState();
    Capture(state);
    // Stamped after Capture, so this time stands whatever Capture put into the state.
    state->time = time;
    m_states.Add(state);
}

int ObjectRecorder::FindIndex(float t) const
{
    const int count = m_states.Length();
    if (count == 0 || m_states[0]->time > t)
        return -1;
    // State 0 was checked above, so the search starts at 1 or at the cursor. With times 0, 0.25
    // and 0.5 and t = 0.3, state 2 is the first later one and the result is 1.
    for (int i = m_cursor > 1 ? m_cursor : 1; i < count; ++i)
        if (m_states[i]->time > t)
            return i - 1;
    return count - 1;
}

void ObjectRecorder::PlayAt(float t)
{
    const int index = FindIndex(t);
    // An index of -1 never passes this test, so the array access is in range. When t jumps over
    // several states, only the last of them is applied.
    if (index > m_cursor)
    {
        m_cursor = index;
        Apply(m_states[index]);
    }
}

ObjectRecorderSet::~ObjectRecorderSet() { Clear(); }

void ObjectRecorderSet::Add(ObjectRecorder* recorder)
{
    // A recorder entered twice would be deleted twice by Clear.
    if (recorder && !m_recorders.Contains(recorder))
        m_recorders.Add(recorder);
}

void ObjectRecorderSet::StartRecording()
{
    m_mode = RECORDER_RECORDING;
    m_active = true;
    m_clock = 0.0f;
}

void ObjectRecorderSet::StartPlayback()
{
    m_mode = RECORDER_PLAYBACK;
    m_active = true;
    m_clock = 0.0f;
    for (ObjectRecorder* recorder : m_recorders)
        recorder->ResetCursor();
}

void ObjectRecorderSet::Stop()
{
    m_mode = RECORDER_OFF;
    m_active = false;
}

int32_t ObjectRecorderSet::Resume()
{
    // Only a Pause can be undone here: Stop sets the mode to off, and the set then stays inactive.
    if (m_mode == RECORDER_RECORDING || m_mode == RECORDER_PLAYBACK)
        m_active = true;
    return m_mode;
}

void ObjectRecorderSet::RecordAll(float time)
{
    for (ObjectRecorder* recorder : m_recorders)
        recorder->RecordAt(time);
}

void ObjectRecorderSet::PlayAll(float time)
{
    for (ObjectRecorder* recorder : m_recorders)
        recorder->PlayAt(time);
}

void ObjectRecorderSet::UpdateRecording()
{
    if (!m_active || m_mode != RECORDER_RECORDING)
        return;
    if (m_countdown <= 0.0f)
    {
        RecordAll(m_clock);
        // Adding the interval carries the overshoot forward. With steps of 0.1 and an interval of
        // 0.25, the second snapshot comes at about 0.3 with the countdown at -0.05, which becomes
        // 0.2, so the next one comes sooner.
        m_countdown += m_interval;
    }
    m_countdown -= FrameTime;
    m_clock += FrameTime;
}

void ObjectRecorderSet::UpdatePlayback()
{
    if (!m_active || m_mode != RECORDER_PLAYBACK)
        return;
    // Plays before the clock advances, so the first step plays time 0 and applies a state stamped
    // 0.
    PlayAll(m_clock);
    m_clock += FrameTime;
}

void ObjectRecorderSet::Clear()
{
    for (int i = m_recorders.Length() - 1; i >= 0; --i)
        delete m_recorders[i];
    m_recorders.Clear();
}

void ObjectRecorderSet::ForgetObject(GameObject* object)
{
    // No early exit, since several recorders may share one object.
    for (ObjectRecorder* recorder : m_recorders)
        if (recorder->GetObject() == object)
            recorder->ForgetObject();
}
