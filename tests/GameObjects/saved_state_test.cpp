// Saved states of objects and the recorders built on them: the 101-byte form, restoring, playback by time,
// recording through the game mode's step, and recorder streams.
#include "CurrentModeFixture.h"

#include "GameObjects/PlainObjects.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSavedState.h"
#include "SDK/GameObjects/ObjectRecorder.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "support/BufferBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Copies the floats' bytes in the machine's own order. On a little-endian machine 1.0f becomes 00
// 00 80 3F.
void AppendFloats(std::vector<uint8_t>& out, std::initializer_list<float> values)
{
    for (float f : values)
    {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        out.insert(out.end(), b, b + 4);
    }
}

// The smallest useful sub-state: eight of them add 16 bytes to a stream, which makes the expected
// size easy to check.
struct TwoBytes : SavedSubState
{
    void Write(DataBuffer& b) override { b.WriteUInt16(value); }
    void Read(DataBuffer& b) override { value = b.ReadUInt16(); }
    uint16_t value = 0;
};

struct TwoBytesProvider : SavedSubStateProvider
{
    SavedSubState* NewSubState() override { return new TwoBytes(); }
};

// Records the times of the states it applies, and counts the states it made that were deleted.
int g_liveStates = 0;
struct CountedState : GameObjectSavedState
{
    CountedState() { ++g_liveStates; }
    ~CountedState() override { --g_liveStates; }
};
struct LoggingRecorder : ObjectRecorder
{
    using ObjectRecorder::ObjectRecorder;
    // The recorder gets its states from here both when recording and when reading a stream, so
    // g_liveStates follows them in either case.
    GameObjectSavedState* NewState() override { return new CountedState(); }
    // Notes the time, then passes the state on to the base, so playback still moves the object.
    void Apply(GameObjectSavedState* state) override
    {
        applied.push_back(state->time);
        ObjectRecorder::Apply(state);
    }
    std::vector<float> applied;
};
} // namespace

class SavedStateTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        // The counter is global, so a state left over from one test would otherwise shift the
        // counts of the next.
        g_liveStates = 0;
    }
};

TEST_F(SavedStateTest, FreshStateWritesTheExact101Bytes)
{
    GameObjectSavedState state;
    DataBufferExpandable out(16);
    state.Write(out);
    // The position takes 12 zero bytes, the identity quaternion 16 and the identity matrix 64; the
    // reserved word, the time and the state byte add 4 + 4 + 1, which makes 101.
    std::vector<uint8_t> expected(12, 0);
    AppendFloats(expected, {0, 0, 0, 1});
    AppendFloats(expected, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    expected.insert(expected.end(), 4 + 4 + 1, 0);
    ASSERT_EQ(expected.size(), static_cast<size_t>(SAVED_STATE_BYTES));
    EXPECT_EQ(Bytes(out), expected);
}

TEST_F(SavedStateTest, RoundTripWithSubStatesAndRestore)
{
    TwoBytesProvider provider;
    GameObjectSavedState a;
    for (int i = 0; i < 9; ++i) // the ninth is not added
        a.AddSubState(&provider);
    ASSERT_EQ(a.GetSubStateCount(), GameObjectSavedState::kMaxSubStates);
    // Marks the last of the eight, so a sub-state lost or read out of order shows up as a wrong
    // value.
    static_cast<TwoBytes*>(a.GetSubState(7))->value = 0x1234;
    a.position = Vector3(1, 2, 3);
    a.orientation = Quaternion(0.0f, 0.6f, 0.0f, 0.8f);
    a.transform = Matrix::MakeRotationY(0.5f);
    a.transform.SetTranslation(Vector3(1, 2, 3));
    a.reserved = 0xDEADBEEF;
    a.time = 2.5f;
    a.state = GAMEOBJECT_WRECK;
    DataBufferExpandable out(16);
    a.Write(out);
    ASSERT_EQ(out.GetPos(), SAVED_STATE_BYTES + 8 * 2);

    GameObjectSavedState b;
    // A state writes no count of its sub-states: the stream is just 101 + 16 = 117 bytes. The
    // reader therefore needs the same eight in place before Read, or their bytes would be left
    // over.
    for (int i = 0; i < 8; ++i)
        b.AddSubState(&provider);
    DataBuffer in(static_cast<const void*>(out.GetData()), out.GetPos());
    b.Read(in);
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(b.position, a.position);
    EXPECT_EQ(b.orientation.y, a.orientation.y);
    EXPECT_EQ(b.orientation.w, a.orientation.w);
    // Compares the 16 floats bit for bit, since a round trip through bytes must not round
    // anything.
    EXPECT_EQ(std::memcmp(b.transform.m, a.transform.m, 64), 0);
    EXPECT_EQ(b.reserved, a.reserved);
    EXPECT_EQ(b.time, a.time);
    EXPECT_EQ(b.state, a.state);
    EXPECT_EQ(static_cast<TwoBytes*>(b.GetSubState(7))->value, 0x1234);

    Probe object;
    object.RestoreSavedState(b);
    EXPECT_EQ(object.GetPosition(), a.position);
    EXPECT_EQ(object.GetState(), GAMEOBJECT_WRECK);
    EXPECT_EQ(object.destroyedCalls, 1);

    // A state byte no object can be in is not put back at all.
    b.state = 7;
    // Changed together with the state byte, so that a restore which refused the state but still
    // moved the object would be noticed.
    b.position = Vector3(9, 9, 9);
    object.RestoreSavedState(b);
    EXPECT_EQ(object.GetPosition(), a.position);
    EXPECT_EQ(object.GetState(), GAMEOBJECT_WRECK);
}

TEST_F(SavedStateTest, PlaybackAppliesEachStateOnceAndOnlyTheLastDue)
{
    Probe object;
    LoggingRecorder recorder(&object);
    for (float t : {0.0f, 0.25f, 0.5f})
    {
        object.SetPosition(Vector3(t, 0, 0));
        recorder.RecordAt(t);
    }
    EXPECT_EQ(recorder.FindIndex(-0.1f), -1);
    struct Step
    {
        float t;
        std::vector<float> applied;
    };
    // At 0.3 the states of 0 and 0.25 are both due and only the later is applied. Asking for 0.3
    // again applies nothing, and 1.0 goes on to the state of 0.5.
    const Step steps[] = {{0.3f, {0.25f}}, {0.3f, {}}, {1.0f, {0.5f}}};
    for (const Step& s : steps)
    {
        recorder.applied.clear();
        recorder.PlayAt(s.t);
        EXPECT_EQ(recorder.applied, s.applied) << s.t;
    }
    EXPECT_FLOAT_EQ(object.GetPosition().x, 0.5f);
    // The cursor has passed the last state by now; without the reset the state of 0.25 would not
    // be applied again.
    recorder.ResetCursor();
    recorder.applied.clear();
    recorder.PlayAt(-0.5f);
    EXPECT_TRUE(recorder.applied.empty());
    recorder.PlayAt(0.25f); // exactly at a state's time counts as reached
    EXPECT_EQ(recorder.applied, std::vector<float>{0.25f});
}

TEST_F(SavedStateTest, TheModeRecordsEveryQuarterSecondAndPlaysBack)
{
    mode->CreateRecorder();
    Probe object;
    auto* recorder = new LoggingRecorder(&object);
    mode->GetRecorder()->Add(recorder);
    mode->GetRecorder()->StartRecording();
    // 24 steps make one second, so states fall due at 0, 0.25, 0.5 and 0.75 and the one at 1.0 is
    // not reached. A state may be taken up to one step late, hence the tolerance of 1/24.
    for (int step = 0; step < 24; ++step)
    {
        object.SetPosition(Vector3(static_cast<float>(step), 0, 0));
        mode->Update();
    }
    const Array<GameObjectSavedState*>& states = recorder->GetStates();
    ASSERT_EQ(states.Length(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(states[i]->time, 0.25f * i, 1.0f / 24.0f + 1e-4f) << i;
    EXPECT_EQ(states[0]->position.x, 0.0f);

    // Playback puts the first state back in the first step; a finished match steps no recorder.
    mode->GetRecorder()->StartPlayback();
    mode->Update();
    // Recording left the object at x 23, so 0 can only come from the first state.
    EXPECT_EQ(object.GetPosition().x, 0.0f);
    mode->SetMatchState(MATCH_STATE_OVER);
    const float clock = mode->GetRecorder()->GetClock();
    mode->Update();
    EXPECT_EQ(mode->GetRecorder()->GetClock(), clock);

    // An object that leaves the match is never restored again, though its timeline stays.
    mode->AddObject(&object);
    mode->RemoveObjectEntry(&object);
    // With its object gone the recorder has nothing to write to, and the playback started below
    // must cope with that.
    EXPECT_EQ(recorder->GetObject(), nullptr);
    mode->SetMatchState(MATCH_STATE_RUNNING);
    mode->GetRecorder()->StartPlayback();
    mode->Update();
    EXPECT_EQ(recorder->GetStates().Length(), 4);

    // Frees the recorder made with new above as well as its states, so the pointer must not be
    // used after this.
    mode->DestroyRecorder();
    EXPECT_EQ(g_liveStates, 0);
}

TEST_F(SavedStateTest, RecorderStreams)
{
    Probe object;
    LoggingRecorder writer(&object);
    for (float t : {0.0f, 0.5f, 1.0f})
        writer.RecordAt(t);
    DataBufferExpandable out(16);
    writer.Write(out);
    // A two-byte count and three states of 101 bytes make 305.
    ASSERT_EQ(out.GetPos(), 2 + 3 * SAVED_STATE_BYTES);
    const std::vector<uint8_t> stream = Bytes(out);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int states;
    };
    std::vector<uint8_t> overCount = stream;
    // Makes the count 65535 while the bytes still hold three states, so the reader has to stop
    // where the data ends.
    overCount[0] = 0xFF;
    overCount[1] = 0xFF;
    // The last case loses one byte: the 302 after the count hold two whole states and 100 bytes of
    // a third, which is dropped.
    const Case cases[] = {
        {"three states", stream, 3},
        {"count 0", {0, 0}, 0},
        {"count beyond the bytes", overCount, 3},
        {"one state short", std::vector<uint8_t>(stream.begin(), stream.end() - 1), 2},
    };
    for (const Case& c : cases)
    {
        LoggingRecorder reader(&object);
        reader.RecordAt(5.0f); // held before: deleted by the read
        DataBuffer in(static_cast<const void*>(c.bytes.data()), static_cast<int>(c.bytes.size()));
        reader.Read(in);
        EXPECT_EQ(reader.GetStates().Length(), c.states) << c.what;
        // The writer's three states are alive throughout, so two states read give 5. One more
        // would mean that the state held before the read was not deleted.
        EXPECT_EQ(g_liveStates, 3 + c.states) << c.what;
        if (c.states == 3)
        {
            EXPECT_EQ(reader.GetStates()[2]->time, 1.0f) << c.what;
        }
    }
}
