// The engine's and the game's input dispatchers over the input layer's snapshots.
#include "InputTestSupport.h"

#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Input/InputBindings.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Input/InputManagerDispatcher.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/utils/Clock.h"

#include <gtest/gtest.h>

namespace
{
// Keeps each tap as {dx, dy, duration} and drops the pointer id, so a test can compare offsets and
// time by index.
struct EngineTapDispatcher : InputManagerDispatcher
{
    void OnTap(int, float dx, float dy, float duration) override { taps.push_back({dx, dy, duration}); }
    std::vector<std::vector<float>> taps;
};

// The strings are built before DeleteOwnedActions runs, because the action pointers may not be
// read after it. The tests rely on the queue being empty afterwards: each call then reports just
// what was posted since the last one.
ActionLog DrainEngine(InputManagerDispatcher& d)
{
    ActionLog out;
    for (GameAction* a : d.queue)
        out.push_back(DescribeAction(*a));
    d.DeleteOwnedActions();
    return out;
}
}

TEST(InputManagerDispatcher, KeyEdgesAndPadButtonRowsFromTheSnapshots)
{
    ResetInputLayer();
    // A global, switched back on at the end of the test. EXPECT checks do not return, so the
    // restoring line is reached even when one of them fails.
    TiltInputEnabled = false;
    InputManagerDispatcher d;
    // Held W: one begin when it goes down, one end when it comes up, nothing in between.
    keyState[K_W] = 1;
    d.Poll();
    EXPECT_EQ(DrainEngine(d), (ActionLog{"1:0"}));
    // No frame roll runs here, so the test moves the held key into the previous snapshot itself.
    // Without this the next poll would again see down against up and post a second begin.
    keyStatePrevious[K_W] = 1;
    d.Poll();
    EXPECT_TRUE(DrainEngine(d).empty());
    keyState[K_W] = 0;
    d.Poll();
    EXPECT_EQ(DrainEngine(d), (ActionLog{"1:2"}));

    // Space pressed while DpadR is released in the same frame: fire begins and ends.
    ResetInputLayer();
    keyState[K_Space] = 1;
    padPrevious.buttons[PAD_DPAD_R].down = 1;
    padCurrent.buttons[PAD_LS].down = 1;
    keyState[K_3] = 1;
    d.Poll();
    // The comparison covers order too: 31 comes before fire although Space was set first, so
    // reordering the checks in Poll breaks it.
    EXPECT_EQ(DrainEngine(d), (ActionLog{"31:0", "7:0:v0:e0", "7:2:v0:e0", "33:0:v0:e3"}));

    // The snapshots stay as they were and would give the same four actions again, so the empty
    // result comes from the flag alone.
    d.enabled = false;
    d.Poll();
    EXPECT_TRUE(DrainEngine(d).empty());
    ResetInputLayer();
    TiltInputEnabled = true;
}

TEST(InputManagerDispatcher, PointerMovesPostDeltasAndAPressEndsInATap)
{
    SetTestClockNanos(1000000000LL);
    StartClock();
    EngineTapDispatcher d;
    d.OnPointerUp(5, 1, 1);
    EXPECT_TRUE(d.taps.empty()) << "no press under way";
    d.OnPointerDown(5, 10, 10);
    d.OnPointerMove(5, 13, 14);
    d.OnPointerMove(5, 20, 14);
    AdvanceTestClock(0.2);
    d.OnPointerUp(5, 20, 14);
    // Restored before the checks because a failing ASSERT leaves the test at once, and the test
    // clock would then stay in place for later tests.
    ResetClocks();
    // Each move is measured from the one before it: 13 - 10 and 14 - 10 give (3,4), then 20 - 13
    // and 14 - 14 give (7,0).
    EXPECT_EQ(DrainEngine(d), (ActionLog{"12:1(3,4)", "12:1(7,0)"}));
    ASSERT_EQ(d.taps.size(), 1u);
    // The tap offset is measured from the press, not from the last move: 20 - 10 = 10 and 14 - 10
    // = 4, the sum of both deltas.
    EXPECT_EQ(d.taps[0][0], 10.0f);
    EXPECT_EQ(d.taps[0][1], 4.0f);
    EXPECT_NEAR(d.taps[0][2], 0.2f, 1e-4f);
    EXPECT_EQ(d.moveCount, 2);
}

TEST(KelvoDispatcher, KeyboardActionsFollowTheBindings)
{
    InputWorld world;
    world.Press(K_W);
    world.Press(K_Up);
    // Press writes the raw table, and this roll brings it into the snapshot the next Step reads.
    // Step ends with a roll of its own, so by the second Step the key is down in both snapshots
    // and gives no edge.
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"1:0", "26:0:v-1:e0"}));
    EXPECT_TRUE(world.Step().empty()) << "held keys post nothing further";
    world.Release(K_W);
    world.Release(K_Up);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"1:2", "26:2:v0:e0"}));

    // Held 38 posts every step and wins over 37.
    world.Press(K_Plus);
    world.Press(K_Minus);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"38:0"}));
    EXPECT_EQ(world.Step(), (ActionLog{"38:0"}));
    world.Release(K_Plus);
    world.EndFrame();
    // 37 is posted although Minus went down several frames ago, and letting go of Plus gave no
    // 38:2. These two follow the held state, not the edges.
    EXPECT_EQ(world.Step(), (ActionLog{"37:0"}));
    world.Release(K_Minus);
    world.EndFrame();

    // A binding changed at run time takes effect at once; the old key does nothing.
    GetSettings().options.keyboardKeysMapping[1] = K_I;
    world.Press(K_W);
    world.Press(K_I);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"1:0"}));
    world.Release(K_I);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"1:2"}));

    // Inverted pitch flips the arrow keys' values.
    GetSettings().options.invertPitch = true;
    world.Press(K_Up);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"26:0:v1:e0"}));
}

TEST(KelvoDispatcher, RefusedActionsDropPressesButNotReleases)
{
    InputWorld world;
    TankHUD* hud = new TankHUD();
    world.mode->SetHud(hud);
    hud->elementMask = HUD_ELEMENT_RESTRICTED;
    world.Press(K_W);
    world.EndFrame();
    EXPECT_TRUE(world.Step().empty());
    world.Release(K_W);
    world.EndFrame();
    // The end arrives although its begin was refused, so a receiver must cope with an end that has
    // no begin. Were ends refused too, an action begun before the restriction would keep running.
    EXPECT_EQ(world.Step(), (ActionLog{"1:2"}));

    // The open chat keyboard silences the dispatcher.
    hud->elementMask = 0;
    hud->ShowKeyboard();
    world.Press(K_W);
    world.EndFrame();
    EXPECT_TRUE(world.Step().empty());
}

TEST(KelvoDispatcher, ReleasingAction41ClearsTheFramesKeyEdges)
{
    InputWorld world;
    world.Press(K_Y);
    world.EndFrame();
    // Uses up the press of Y, so that its release is the edge seen in the next frame.
    world.Step();
    world.Release(K_Y);
    world.Press(K_S);
    world.EndFrame();
    // 41 is handled by the mode (not seen by the debugger); the S press of the same frame waits a frame.
    EXPECT_TRUE(world.Step().empty());
    // S is still down in the raw table, so the roll that ended the last Step could bring it back
    // as a fresh press.
    EXPECT_EQ(world.Step(), (ActionLog{"2:0"}));
}

TEST(KelvoDispatcher, MouseLookAndButtonsOnlyWhileGameplayOwnsThePointer)
{
    InputWorld world;
    world.keepMouseLook = true;
    pointerCurrent = PointerState{0, 0, 0, 100, 100};
    world.EndFrame();
    world.Step();
    // Written straight into the current snapshot with no EndFrame, since the roll only copies the
    // pointer to previous. With default options the 10 units from 100 to 110 come out as 1.
    pointerCurrent.y = 110;
    pointerCurrent.left = 1;
    EXPECT_EQ(world.Step(), (ActionLog{"19:1(0,1)", "7:0:v0:e0"}));
    EXPECT_EQ(world.Step(), (ActionLog{"19:1(0,0)"})) << "a resting mouse still looks every step";
    GetSettings().options.invertPitch = true;
    pointerCurrent.y = 120;
    pointerCurrent.left = 0;
    EXPECT_EQ(world.Step(), (ActionLog{"19:1(0,-1)", "7:2:v0:e0"}));

    // Off the game screen the pointer is free: no look, no clicks.
    static IGameScreen elsewhere;
    SwitchScreen(&elsewhere);
    pointerCurrent.right = 1;
    EXPECT_TRUE(world.Step().empty());
}

TEST(KelvoDispatcher, PadStickDrivesTheMoveVectorThroughItsStates)
{
    InputWorld world;
    TankObject tank;
    GameActor actor;
    actor.SetObject(&tank);
    world.mode->SetPlayerActor(&actor);

    // With the keyboard active the pad produces nothing.
    SetVirtualAxis(PAD_AXIS_LX, 1.0f);
    world.EndFrame();
    EXPECT_TRUE(world.Step().empty());

    GetSettings().options.desktopInputType = INPUT_DEVICE_PAD;
    // The stick is centred and one Step's log is dropped, so the next deflection starts from rest
    // and counts as a begin.
    SetVirtualAxis(PAD_AXIS_LX, 0.0f);
    world.EndFrame();
    world.Step();
    SetVirtualAxis(PAD_AXIS_LX, 1.0f);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"17:0(1,0)"}));
    EXPECT_EQ(world.Step(), (ActionLog{"17:1(1,0)"}));
    EXPECT_EQ(tank.steerInput, 1.0f);
    SetVirtualAxis(PAD_AXIS_LX, 0.0f);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"17:2(0,0)"}));
    EXPECT_TRUE(world.Step().empty());
    EXPECT_EQ(tank.steerInput, 0.0f);

    // Right stick aims; a bound button rebinds at run time.
    SetVirtualAxis(PAD_AXIS_RY, -0.5f);
    world.EndFrame();
    // The vertical axis changes sign on the way: -0.5 on the pad becomes 0.5 in the aim vector.
    EXPECT_EQ(world.Step(), (ActionLog{"18:0(0,0.5)"}));
    SetVirtualAxis(PAD_AXIS_RY, 0.0f);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"18:2(0,0)"}));
    GetSettings().options.gamecontrollerButtonsMapping[57] = PAD_X;
    SetVirtualButton(PAD_X, true, 1.0f, 0);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"89:0", "57:0"})) << "X is also 89's default button";
}

TEST(KelvoDispatcher, AirplaneThrottleFollowsTheLeftStickAsThePadReportsIt)
{
    InputWorld world;
    AirplaneObject plane;
    GameActor actor;
    actor.SetObject(&plane);
    world.mode->SetPlayerActor(&actor);
    GetSettings().options.desktopInputType = INPUT_DEVICE_PAD;
    GetSettings().options.controlType = 0; // throttle on the stick; vector movement is the default
    SetVirtualAxis(PAD_AXIS_LY, -1.0f);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"2:0:v-1:e0"}));
    // A held throttle repeats state 0 on each Step, unlike the move vector, which goes on to state
    // 1.
    EXPECT_EQ(world.Step(), (ActionLog{"2:0:v-1:e0"}));
    SetVirtualAxis(PAD_AXIS_LY, 0.6f);
    world.EndFrame();
    EXPECT_EQ(world.Step(), (ActionLog{"1:0:v0.6:e0"}));
    SetVirtualAxis(PAD_AXIS_LY, 0.0f);
    world.EndFrame();
    // The end goes out once, as action 2, although the last value was posted as action 1. Code
    // that reacts to the throttle ending cannot wait for an end of 1.
    EXPECT_EQ(world.Step(), (ActionLog{"2:2:v0:e0"}));
    EXPECT_TRUE(world.Step().empty());
}

TEST(KelvoDispatcher, QuickTapsReachTheMenusAndSlowOnesDoNot)
{
    InputWorld world;
    SetTestClockNanos(1000000000LL);
    StartClock();
    world.mode->OnTouchDown(5, 10, 10);
    AdvanceTestClock(0.3);
    world.mode->OnTouchUp(5, 30, 5);
    world.mode->OnTouchDown(5, 10, 10);
    AdvanceTestClock(0.6);
    world.mode->OnTouchUp(5, 40, 40);
    ResetClocks();
    ASSERT_EQ(world.screen.taps.size(), 1u);
    // The entry is id, then release minus press: 30 - 10 = 20 and 5 - 10 = -5. The 0.3 second
    // press passes and the 0.6 second one is dropped, so the limit lies between them.
    EXPECT_EQ(world.screen.taps[0], (std::vector<float>{5, 20, -5}));
}
