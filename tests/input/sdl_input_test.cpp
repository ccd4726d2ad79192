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

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    Frame();
    EXPECT_FALSE(pad.IsOpen());
}
