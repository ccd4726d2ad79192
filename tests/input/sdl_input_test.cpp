// SDL events pushed into SDL's queue and a virtual game controller, through the event pump, the frame end
// and the game's dispatcher.
#include "InputTestSupport.h"

#include "Game/GameObjects/TankObject.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "platforms/linux/InputPumps.h"
#include "platforms/linux/LinuxPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace
{
class SdlInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SetSdlEventHook(HandleInputEvent);
        ResetInputPumpState();
        world = std::make_unique<InputWorld>();
        BuildScancodeTable();
    }
    void TearDown() override
    {
        for (int i = 0; i < PAD_RECORDS; ++i)
            if (GetPad(i).IsOpen())
                GetPad(i).Close();
        world.reset();
        SetSdlEventHook(HandleInputEvent); // as the start-up registrations left it
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }

    static void PushKey(Uint32 type, SDL_Scancode scancode)
    {
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        SDL_PushEvent(&e);
    }
    static void PushText(const char* text)
    {
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = SDL_TEXTINPUT;
        snprintf(e.text.text, sizeof(e.text.text), "%s", text);
        SDL_PushEvent(&e);
    }
    // One frame of the main loop: pump, game step, input tail.
    ActionLog Frame()
    {
        PumpSdlEvents();
        world->debugger->log.clear();
        world->mode->UpdateControls();
        InputFrameEnd();
        ActionLog out;
        for (const std::string& entry : world->debugger->log)
            if (entry.rfind("19:", 0) != 0)
                out.push_back(entry);
        return out;
    }

    std::unique_ptr<InputWorld> world;
};
}

TEST_F(SdlInput, KeyEventsBecomeEdgeActionsAFrameLater)
{
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    EXPECT_TRUE(Frame().empty()) << "the key is down in the frame's snapshot only after the frame";
    EXPECT_EQ(Frame(), (ActionLog{"1:0"}));
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W); // auto-repeat
    EXPECT_TRUE(Frame().empty());
    PushKey(SDL_KEYUP, SDL_SCANCODE_W);
    Frame();
    EXPECT_EQ(Frame(), (ActionLog{"1:2"}));

    // Rebinding forward to I at run time.
    GetSettings().options.keyboardKeysMapping[1] = K_I;
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_I);
    Frame();
    EXPECT_EQ(Frame(), (ActionLog{"1:0"}));
}

TEST_F(SdlInput, AltF4AndEscapeDriveTheQuitOverlay)
{
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4);
    PumpSdlEvents();
    EXPECT_TRUE(quit->IsVisible());
    EXPECT_FALSE(quit->IsQuitRequested());

    // Escape only hides it, however long it is held: a back event would reach the screen below, which may
    // open the overlay again. Released and pressed again with the overlay hidden, it is one back event.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    PumpSdlEvents();
    EXPECT_FALSE(quit->IsVisible());
    EXPECT_EQ(GetQueuedScreenEventCount(), 0);
    PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    PumpSdlEvents();
    EXPECT_EQ(GetQueuedScreenEventCount(), 1);
    PumpScreenEvents();
    EXPECT_EQ(world->screen.backs, 1);

    PushKey(SDL_KEYUP, SDL_SCANCODE_F4);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4);
    PushKey(SDL_KEYUP, SDL_SCANCODE_F4);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4);
    PumpSdlEvents();
    EXPECT_TRUE(quit->IsQuitRequested()) << "the second Alt+F4 while it is shown ends the game";
    PushKey(SDL_KEYUP, SDL_SCANCODE_LALT);
    PumpSdlEvents();
    EXPECT_EQ(IsKeyDown(K_Alt), 0);
}

TEST_F(SdlInput, TypedTextIsDecodedIntoOneUnitPerCharacterForTheEditBoxThenTheShownKeyboard)
{
    SpriteEditBox box(nullptr, 400.0f);
    box.BeginEdit();
    SpriteKeyboard* keyboard = MenuManager::GetInstance()->GetKeyboard();
    MenuManager::GetInstance()->ShowKeyboard(u"", nullptr, u"Name", 1.0f, 0.0f);
    PushText("h");
    PushText("\xC3\xA9");         // e acute, two bytes
    PushText("i\xE2\x82\xAC");     // two characters in one event: i and the euro sign
    PushText("\xF0\x9F\x98\x80"); // beyond 16 bits: no single unit, dropped
    PushText("\xFF\xC3");         // malformed: dropped
    PumpSdlEvents();
    EXPECT_EQ(std::u16string(box.GetText()), u"h\u00E9i\u20AC");
    EXPECT_EQ(std::u16string(keyboard->GetText()), u"h\u00E9i\u20AC");
    EXPECT_EQ(GetKeyboard().typedCount, 3) << "the byte buffer of typed characters takes only h, e acute and i";
    SpriteEditBox::EndEdit();
    EXPECT_EQ(ActiveEditBox, nullptr);
    MenuManager::DestroyInstance();
}

TEST_F(SdlInput, VirtualControllerDrivesThePadActionsAndComesAndGoes)
{
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index)) << "virtual pads come with a controller mapping";
    TankObject tank;
    GameActor actor;
    actor.SetObject(&tank);
    world->mode->SetPlayerActor(&actor);
    GetSettings().options.desktopInputType = INPUT_DEVICE_PAD;

    Frame();
    PadRecord& pad = GetPad(0);
    ASSERT_TRUE(pad.IsOpen());
    ASSERT_NE(pad.controller, nullptr);
    SDL_Joystick* stick = SDL_GameControllerGetJoystick(pad.controller);

    // Left stick fully right: begin, update every step, end on release, then nothing.
    // A pad value read at the end of frame n is the game's current value in frame n + 2.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    Frame();
    EXPECT_EQ(padCurrent.padActive, 1);
    ActionLog begin = Frame();
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0].substr(0, 7), "17:0(0.");
    EXPECT_NEAR(tank.steerInput, 1.0f, 1e-3f);
    EXPECT_EQ(Frame().at(0).substr(0, 5), "17:1(");
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frame();
    Frame();
    EXPECT_EQ(Frame(), (ActionLog{"17:2(0,0)"}));
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(tank.steerInput, 0.0f);

    // Buttons through the controller mapping: A is 57's default (press and release).
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    Frame();
    EXPECT_EQ(Frame(), (ActionLog{"57:0"}));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    Frame();
    Frame();
    EXPECT_EQ(Frame(), (ActionLog{"57:2"}));
    EXPECT_EQ(tank.ammoSelection, 1);

    // Start's release is the back event.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    Frame();
    Frame();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 0);
    Frame();
    Frame();
    Frame();
    PumpScreenEvents();
    EXPECT_EQ(world->screen.backs, 1);

    // A tapped within one frame (SDL's own virtual pad shows only the state at its update, so the events
    // are pushed): a press in the snapshot, then a release, in two frames.
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP})
    {
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = type;
        e.cbutton.which = pad.GetInstanceId();
        e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    ActionLog tapped;
    for (int frame = 0; frame < 5; ++frame)
    {
        const ActionLog step = Frame();
        tapped.insert(tapped.end(), step.begin(), step.end());
    }
    EXPECT_EQ(tapped, (ActionLog{"57:0", "57:2"}));
    EXPECT_EQ(tank.ammoSelection, 2) << "the tap's release steps the selection on again";

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    Frame();
    EXPECT_FALSE(pad.IsOpen());
}

namespace
{
// The pointer events the mouse update posts, as "down 5 x,y" / "up 5 x,y" (moves left out).
struct PointerRecorder : IGameScreen
{
    void OnTouchDown(int id, int x, int y) override { log.push_back("down " + Describe(id, x, y)); }
    void OnTouchUp(int id, int x, int y) override { log.push_back("up " + Describe(id, x, y)); }
    static std::string Describe(int id, int x, int y)
    {
        return std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y);
    }
    std::vector<std::string> log;
};

void PushMouseButton(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

struct MouseEv
{
    bool down;
    Uint8 button;
    int x, y;
};

struct MouseClickCase
{
    const char* name;
    std::vector<std::vector<MouseEv>> eventsBeforeFrame; // the events queued before each frame's poll
    std::vector<std::vector<std::string>> posted;          // the downs and ups each frame posts
};
} // namespace

// SDL's button events are read between two frames, and a state read at the frame would miss a click made
// in between: each press and release is shown for a frame of its own, in order, where it happened.
TEST_F(SdlInput, EveryMouseClickBetweenTwoFramesPostsItsDownAndUpWhereItHappened)
{
    PointerRecorder recorder;
    SwitchScreen(&recorder);
    const MouseClickCase cases[] = {
        {"a click within one frame: down in it, up in the next",
         {{{true, SDL_BUTTON_LEFT, 100, 50}, {false, SDL_BUTTON_LEFT, 104, 52}}, {}, {}},
         {{"down 5 100,50"}, {"up 5 104,52"}, {}}},
        {"two clicks within one frame: two clicks over four frames",
         {{{true, SDL_BUTTON_LEFT, 10, 10},
           {false, SDL_BUTTON_LEFT, 11, 11},
           {true, SDL_BUTTON_LEFT, 20, 20},
           {false, SDL_BUTTON_LEFT, 21, 21}},
          {},
          {},
          {},
          {}},
         {{"down 5 10,10"}, {"up 5 11,11"}, {"down 5 20,20"}, {"up 5 21,21"}, {}}},
        {"a held button: one down, nothing while held, one up",
         {{{true, SDL_BUTTON_LEFT, 30, 40}}, {}, {}, {{false, SDL_BUTTON_LEFT, 35, 45}}, {}},
         {{"down 5 30,40"}, {}, {}, {"up 5 35,45"}, {}}},
        {"let go and pressed again within a frame while held: up, then down",
         {{{true, SDL_BUTTON_LEFT, 1, 2}}, {{false, SDL_BUTTON_LEFT, 3, 4}, {true, SDL_BUTTON_LEFT, 5, 6}}, {}, {},
          {{false, SDL_BUTTON_LEFT, 7, 8}}},
         {{"down 5 1,2"}, {"up 5 3,4"}, {"down 5 5,6"}, {}, {"up 5 7,8"}}},
        {"right and middle clicks within one frame, each button on its own",
         {{{true, SDL_BUTTON_RIGHT, 7, 8},
           {false, SDL_BUTTON_RIGHT, 7, 9},
           {true, SDL_BUTTON_MIDDLE, 9, 9},
           {false, SDL_BUTTON_MIDDLE, 9, 10}},
          {},
          {}},
         {{"down 6 7,8", "down 7 9,9"}, {"up 6 7,9", "up 7 9,10"}, {}}},
        {"a repeated press changes nothing",
         {{{true, SDL_BUTTON_LEFT, 1, 1}, {true, SDL_BUTTON_LEFT, 2, 2}}, {{false, SDL_BUTTON_LEFT, 3, 3}}, {}},
         {{"down 5 1,1"}, {"up 5 3,3"}, {}}},
    };
    for (const MouseClickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.eventsBeforeFrame.size(), c.posted.size());
        for (size_t frame = 0; frame < c.posted.size(); ++frame)
        {
            for (const MouseEv& e : c.eventsBeforeFrame[frame])
                PushMouseButton(e.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, e.button, e.x, e.y);
            recorder.log.clear();
            PumpSdlEvents();
            UpdateMouse(nullptr);
            PumpScreenEvents();
            InputFrameEnd();
            EXPECT_EQ(recorder.log, c.posted[frame]) << "frame " << frame;
        }
    }
    SwitchScreen(&world->screen);
}

// The cursor is the video subsystem's: after a display has come and gone (a game run earlier in the process),
// the pointer's update with the input alone must not reach the departed video driver's cursor.
TEST_F(SdlInput, ThePointersUpdateAfterTheVideoHasGoneTouchesNoCursor)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("cursor", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    for (int frame = 0; frame < 2; ++frame)
    {
        PumpSdlEvents();
        UpdateMouse(nullptr);
        Frame();
    }
    SUCCEED() << "no crash";
}

TEST_F(SdlInput, AClickWithinOneFrameFiresInTheGameAndIsLetGoInTheNext)
{
    PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
    PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 100);
    ActionLog fired;
    for (int frame = 0; frame < 3; ++frame)
    {
        PumpSdlEvents();
        UpdateMouse(nullptr);
        const ActionLog step = Frame();
        fired.insert(fired.end(), step.begin(), step.end());
    }
    EXPECT_EQ(fired, (ActionLog{"7:0:v0:e0", "7:2:v0:e0"}));
}

// Keys are read as a state once a frame too: a tap between two frames is one press and one release.
TEST_F(SdlInput, AKeyTappedWithinOneFrameIsPressedThenReleased)
{
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    PushKey(SDL_KEYUP, SDL_SCANCODE_W);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Frame(), (ActionLog{"1:0"}));
    EXPECT_EQ(Frame(), (ActionLog{"1:2"}));
    EXPECT_TRUE(Frame().empty());

    // Two taps in one frame are two presses; held keys' repeats add none.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    PushKey(SDL_KEYUP, SDL_SCANCODE_W);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    PushKey(SDL_KEYUP, SDL_SCANCODE_W);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Frame(), (ActionLog{"1:0"}));
    EXPECT_EQ(Frame(), (ActionLog{"1:2"}));
    EXPECT_EQ(Frame(), (ActionLog{"1:0"}));
    EXPECT_EQ(Frame(), (ActionLog{"1:2"}));
    EXPECT_TRUE(Frame().empty());
}
