// Game actions: binary forms, clones and the controls manager's delivery.
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/ControlsDispatcher.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/GameAction.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DataBuffer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Writes into a buffer of fixed capacity and trims it to the write position, so the size of the
// result is the size of the record. A failed write is reported but does not stop the caller, which
// then gets whatever was written so far.
std::vector<uint8_t> WriteAction(const GameAction& action, int capacity = 128)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(capacity));
    DataBuffer buffer(bytes.data(), capacity);
    EXPECT_TRUE(action.WriteTo(buffer));
    bytes.resize(static_cast<size_t>(buffer.GetPos()));
    return bytes;
}

// Holds the test clock at a chosen time for as long as it lives, so that actions made meanwhile
// carry a known stamp. The destructor puts the clocks back even when an ASSERT leaves the test
// early.
struct ClockAt
{
    explicit ClockAt(double seconds)
    {
        SetTestClockNanos(1000000000LL);
        StartClock();
        // Advancing after StartClock makes stamps count from the start: with 1.5 an action reads
        // 1.5, not 2.5 with the one second base included.
        AdvanceTestClock(seconds);
    }
    ~ClockAt() { ResetClocks(); }
};
}

TEST(GameActionBinary, FloatActionMatchesTheDocumentedBytes)
{
    ClockAt clock(1.5);
    GameActionFloat action(7, GameActionState::End, 0.25f, 1);
    ASSERT_FLOAT_EQ(action.time, 1.5f);
    // Fixed bytes catch a format change made to writer and reader alike, which a round trip would
    // let through.
    const std::vector<uint8_t> expected = {0x07, 0x00, 0x02, 0x00, 0x00, 0xC0, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x80, 0x3E};
    EXPECT_EQ(WriteAction(action), expected);
}

TEST(GameActionBinary, EveryClassRoundTripsAtItsSize)
{
    ClockAt clock(2.25);
    PhysState phys;
    phys.first = {1, 2, 3};
    phys.second = {4, 5, 6};
    phys.third = {7, 8, 9};
    phys.fourth = {10, 11, 12};
    phys.fifth = {13, 14, 15};
    phys.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
    // The blank must be of the same class as the source, since ReadFrom fills the fields of that
    // class and size is what that class writes.
    struct Case
    {
        std::unique_ptr<GameAction> source;
        std::unique_ptr<GameAction> blank;
        int size;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<GameAction>(42, 1), std::make_unique<GameAction>(0, 0), GAME_ACTION_BASE_BYTES});
    cases.push_back({std::make_unique<GameActionInt>(9, 0, -123456), std::make_unique<GameActionInt>(0, 0, 0),
                     GAME_ACTION_INT_BYTES});
    cases.push_back({std::make_unique<GameActionFloat>(64, 2, -3.5f, 65535), std::make_unique<GameActionFloat>(0, 0, 0, 0),
                     GAME_ACTION_FLOAT_BYTES});
    cases.push_back({std::make_unique<GameActionVector>(8, 1, 1.0f, -2.0f, 3.5f, 7),
                     std::make_unique<GameActionVector>(0, 0, 0, 0, 0, 0), GAME_ACTION_VECTOR_BYTES});
    cases.push_back({std::make_unique<GameActionVector2>(19, 1, 0.5f, -0.25f, 1),
                     std::make_unique<GameActionVector2>(0, 0, 0, 0, 0), GAME_ACTION_VECTOR2_BYTES});
    cases.push_back({std::make_unique<GameActionPhysState>(32, 0, phys),
                     std::make_unique<GameActionPhysState>(0, 0, PhysState{}), GAME_ACTION_PHYS_STATE_BYTES});
    for (Case& c : cases)
    {
        std::vector<uint8_t> bytes = WriteAction(*c.source);
        // Stops here on a wrong size, because the reader below is laid over exactly these bytes
        // and its position is compared with the same number.
        ASSERT_EQ(static_cast<int>(bytes.size()), c.size) << "action " << c.source->id;
        DataBuffer reader(bytes.data(), static_cast<int>(bytes.size()));
        // Set before the read so that the check after it means something: a flag that starts as
        // false would look untouched even if the read cleared it.
        c.blank->handled = true;
        EXPECT_TRUE(c.blank->ReadFrom(reader));
        EXPECT_EQ(reader.GetPos(), c.size);
        EXPECT_TRUE(c.blank->handled) << "handled is not part of the record";
        // Writing the filled blank again compares the stored fields of all six classes in one
        // line, with no comparison code for each class.
        EXPECT_EQ(WriteAction(*c.blank), bytes) << "action " << c.source->id;
    }
}

TEST(GameActionBinary, PhysStateVectorsAreStoredInTheirRecordOrder)
{
    PhysState phys;
    phys.first = {1, 1, 1};
    phys.second = {2, 2, 2};
    phys.third = {3, 3, 3};
    phys.fourth = {4, 4, 4};
    phys.fifth = {5, 5, 5};
    std::vector<uint8_t> bytes = WriteAction(GameActionPhysState(32, 0, phys));
    DataBuffer reader(bytes.data(), static_cast<int>(bytes.size()));
    // Skips the part that the action classes share, so that reading starts at the first vector.
    reader.SetPos(GAME_ACTION_BASE_BYTES);
    // Each vector is filled with its own ordinal, so x alone tells which one was read: second,
    // first, fifth, third, fourth. A round trip cannot show a change of this order, as writer and
    // reader would move together.
    const float order[5] = {2, 1, 5, 3, 4};
    for (float expected : order)
    {
        Vector3 v = reader.ReadVector3();
        EXPECT_EQ(v.x, expected);
    }
}

TEST(GameActionBinary, StateKeepsItsLowByteAndShortRecordsFail)
{
    // The state is stored in one byte: 0x1FE loses its upper bit and comes back as 0xFE, so states
    // above 255 do not survive a record.
    std::vector<uint8_t> bytes = WriteAction(GameActionVector2(12, 0x1FE, 1.0f, 2.0f, 3));
    GameActionVector2 back(0, 0, 0, 0, 0);
    DataBuffer reader(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(back.ReadFrom(reader));
    EXPECT_EQ(back.state, 0xFE);

    // One byte short is enough to make the read fail. Just the return value is checked, so do not
    // count on what the fields hold after a failed read.
    DataBuffer shortReader(bytes.data(), GAME_ACTION_VECTOR2_BYTES - 1);
    GameActionVector2 cut(0, 0, 0, 0, 0);
    EXPECT_FALSE(cut.ReadFrom(shortReader));

    uint8_t small[8];
    DataBuffer tooSmall(small, sizeof(small));
    // A float action takes 13 bytes, as in the byte test above, so 8 cannot hold it and the write
    // must report that.
    EXPECT_FALSE(GameActionFloat(7, 0, 1.0f, 0).WriteTo(tooSmall));
}

TEST(GameActionClone, CopiesPayloadWithAFreshStampAndNoHandledFlag)
{
    SetTestClockNanos(1000000000LL);
    StartClock();
    GameActionFloat source(7, GameActionState::Update, 0.75f, 2);
    source.handled = true;
    // Differs from what the clone should have: the clone is a new object that its receiver
    // deletes, so it must start as owned whatever the source says.
    source.owned = false;
    AdvanceTestClock(3.0);
    std::unique_ptr<GameAction> copy(source.Clone());
    // Both stamps are taken by now, so the clocks can go back before the ASSERT, which may leave
    // the test.
    ResetClocks();
    auto* f = dynamic_cast<GameActionFloat*>(copy.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->id, 7);
    EXPECT_EQ(f->state, GameActionState::Update);
    EXPECT_EQ(f->value, 0.75f);
    EXPECT_EQ(f->extra, 2);
    EXPECT_TRUE(f->owned);
    EXPECT_FALSE(f->handled);
    EXPECT_FLOAT_EQ(f->time, 3.0f);
    // The source was made at 0 seconds and the clone after the advance to 3, so cloning must
    // neither copy the old stamp nor touch the source.
    EXPECT_FLOAT_EQ(source.time, 0.0f);
}

namespace
{
// Logs "name:id" for each delivery. With consumeId it marks that action handled, which keeps it
// from later listeners; with postOn it posts action 99 from inside a delivery. The default of -1
// turns either one off.
struct Recorder : ControlsListener
{
    Recorder(std::string n, std::vector<std::string>* l, int consume = -1) : name(std::move(n)), log(l), consumeId(consume) {}
    bool OnControl(GameAction& action) override
    {
        log->push_back(name + ":" + std::to_string(action.id));
        if (action.id == consumeId)
            action.handled = true;
        if (postOn >= 0 && action.id == postOn && poster)
        {
            // Cleared before posting, so the recorder posts once and a repeat of the same id adds
            // nothing.
            postOn = -1;
            poster->PostAction(new GameAction(99, 0));
        }
        return action.handled;
    }
    std::string name;
    std::vector<std::string>* log;
    int consumeId;
    int postOn = -1;
    ControlsDispatcher* poster = nullptr;
};

// Turns the ids in next into actions on one poll and then empties the list, so another update
// without new ids delivers nothing. The poll counter lets a test tell a skipped poll from one that
// found no input.
struct ScriptedDispatcher : ControlsDispatcher
{
    void Poll() override
    {
        for (int id : next)
            AddAction(new GameAction(static_cast<GameActionId>(id), 0));
        next.clear();
        ++polls;
    }
    std::vector<int> next;
    int polls = 0;
};

// Returns false and leaves handled alone, so the action travels on to the receivers after the
// camera.
struct RecordingCamera : GameCamera
{
    explicit RecordingCamera(std::vector<std::string>* l) : log(l) {}
    bool OnControl(GameAction& action) override
    {
        log->push_back("camera:" + std::to_string(action.id));
        return false;
    }
    std::vector<std::string>* log;
};

struct RecordingDebugger : GameModeDebugger
{
    explicit RecordingDebugger(std::vector<std::string>* l) : log(l) {}
    bool OnControl(GameAction& action) override
    {
        log->push_back("debugger:" + std::to_string(action.id));
        return false;
    }
    std::vector<std::string>* log;
};

// Logs what reaches the player's object, the last stop in the delivery order tested below.
struct RecordingObject : GameObject
{
    explicit RecordingObject(std::vector<std::string>* l) : log(l) {}
    bool HandleControlEvent(GameAction& action) override
    {
        log->push_back("object:" + std::to_string(action.id));
        return true;
    }
    std::vector<std::string>* log;
};

// Supplies the scripted dispatcher, which is what makes the static_cast of GetInputDispatcher in
// the tests valid. Not being restricted keeps that rule from holding actions back.
struct ScriptedMode : GameMode
{
    ControlsDispatcher* CreateInputDispatcher() override { return new ScriptedDispatcher(); }
    bool IsRestricted() override { return false; }
};
}

TEST(ControlsManager, ListenersInOrderUntilHandledAndPostsInTheSamePass)
{
    std::vector<std::string> log;
    ControlsManager manager;
    ScriptedDispatcher dispatcher;
    Recorder first("first", &log, 5);
    Recorder second("second", &log);
    manager.AddDispatcher(&dispatcher);
    // Added a second time on purpose, like the first listener below. A duplicate must be ignored,
    // or its actions would be delivered twice.
    manager.AddDispatcher(&dispatcher);
    manager.AddListener(&first);
    manager.AddListener(&second);
    manager.AddListener(&first);
    ASSERT_EQ(manager.dispatchers.Length(), 1);
    ASSERT_EQ(manager.listeners.Length(), 2);

    // The listener posts through the running mode's manager while delivery runs.
    ScriptedMode* mode = new ScriptedMode();
    SetCurrentGameMode(mode);
    mode->CreateControls();
    ControlsManager* modeManager = mode->GetControlsManager();
    Recorder poster("poster", &log);
    poster.postOn = 3;
    // This dispatcher belongs to the other manager. Action 99 still reaches the mode's listener,
    // because the post goes to the running mode's manager and not to the one the dispatcher was
    // added to.
    poster.poster = &dispatcher;
    // CreateControls registers the mode itself as a listener; it is taken out so that the poster
    // alone receives the actions.
    modeManager->RemoveListener(mode);
    modeManager->AddListener(&poster);
    static_cast<ScriptedDispatcher*>(mode->GetInputDispatcher())->next = {3, 4};
    mode->UpdateControls();
    // 99 is posted while 3 is being delivered, lands behind 4 and still goes out in the same
    // update. Delivery must therefore cope with a pending list that grows under it.
    EXPECT_EQ(log, (std::vector<std::string>{"poster:3", "poster:4", "poster:99"}));
    log.clear();

    dispatcher.next = {5, 6};
    manager.Update();
    // The first listener handles 5, so the second does not see it, while 6 is left unhandled and
    // reaches both.
    EXPECT_EQ(log, (std::vector<std::string>{"first:5", "first:6", "second:6"}));
    EXPECT_EQ(manager.pending.Length(), 0);
    EXPECT_EQ(dispatcher.queue.Length(), 0);

    Recorder third("third", &log);
    manager.AddListener(&third);
    manager.RemoveListener(&first);
    log.clear();
    dispatcher.next = {7};
    manager.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"second:7", "third:7"}));
    // Done while poster, a local that the mode's manager still lists, is alive.
    SetCurrentGameMode(nullptr);
}

TEST(ControlsManager, GameModeDeliversToCameraModeDebuggerThenActorAndPausesOnAction30)
{
    std::vector<std::string> log;
    ScriptedMode* mode = new ScriptedMode();
    SetCurrentGameMode(mode);
    mode->SetCamera(new RecordingCamera(&log));
    mode->SetDebugger(new RecordingDebugger(&log));
    mode->CreateControls();
    RecordingObject object(&log);
    GameActor actor;
    actor.SetObject(&object);
    mode->SetPlayerActor(&actor);
    auto* input = static_cast<ScriptedDispatcher*>(mode->GetInputDispatcher());
    ASSERT_EQ(mode->GetControlsManager()->dispatchers[0], input);

    input->next = {1};
    mode->UpdateControls();
    EXPECT_EQ(log, (std::vector<std::string>{"camera:1", "debugger:1", "object:1"}));

    // The camera's play view keeps the actor from its object.
    log.clear();
    mode->GetCamera()->mode = CAMERA_MODE_PLAY_VIEW;
    input->next = {2};
    mode->UpdateControls();
    EXPECT_EQ(log, (std::vector<std::string>{"camera:2", "debugger:2"}));

    // 30's release pauses; a paused mode gathers nothing until resumed.
    mode->GetControlsManager()->pending.Add(new GameAction(ACTION_PAUSE_TOGGLE, GameActionState::End));
    mode->GetControlsManager()->DeliverActions();
    EXPECT_TRUE(mode->IsPaused());
    int polls = input->polls;
    mode->UpdateControls();
    // The counter stands still while paused, so the update stops before polling instead of polling
    // and throwing the actions away.
    EXPECT_EQ(input->polls, polls);
    mode->Resume();
    mode->UpdateControls();
    EXPECT_EQ(input->polls, polls + 1);
    SetCurrentGameMode(nullptr);
}

TEST(ControlsDispatcher, DeletesOnlyOwnedActions)
{
    ScriptedDispatcher dispatcher;
    GameAction kept(1, 0);
    // The action lives on the stack, so clearing owned is what keeps DeleteOwnedActions from
    // calling delete on it. The queue lets go of it all the same.
    kept.owned = false;
    dispatcher.AddAction(&kept);
    dispatcher.AddAction(new GameAction(2, 0));
    dispatcher.DeleteOwnedActions();
    EXPECT_EQ(dispatcher.queue.Length(), 0);
    EXPECT_EQ(kept.id, 1);
}
