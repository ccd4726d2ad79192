// The input layer's tables: keys, typed characters, pads, the end-of-frame roll and screen events.
#include "InputTestSupport.h"

#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/Debug.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>

TEST(KeyTables, ScancodesMapToTheirKeysAndOthersChangeNothing)
{
    ResetInputLayer();
    // KeyForScancode looks keys up in this table, so it has to be built before the first case is
    // checked.
    BuildScancodeTable();
    struct Case
    {
        int scancode;
        int key;
    };
    // Two scancodes may share a key: 225 and 229 both give Shift, 226 and 230 both Alt. A scancode
    // without a key gives -1, and so do values outside the table such as 300 and -4.
    const Case cases[] = {{39, K_0}, {30, K_1}, {4, K_A}, {29, K_Z}, {58, K_F1}, {69, K_F12}, {41, K_Esc},
                          {53, K_Tilde}, {43, K_Tab}, {44, K_Space}, {82, K_Up}, {225, K_Shift}, {229, K_Shift},
                          {226, K_Alt}, {230, K_Alt}, {98, K_NP0}, {89, K_NP1}, {97, K_NP9}, {99, K_NP_Del},
                          {101, K_WinApp}, {88, -1}, {70, -1}, {83, -1}, {300, -1}, {-4, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(KeyForScancode(c.scancode), c.key) << "scancode " << c.scancode;

    KeyDownByScancode(70); // Print Screen has no key
    // A missing key is -1, which must not be used as an index, so the whole raw table is searched
    // for a stray write.
    for (int k = 0; k < KEY_COUNT; ++k)
        ASSERT_EQ(GetKeyboard().rawKeys[k], 0);
    KeyDownByScancode(300);
    // A scancode far outside the table sets no key, but it still counts as some other key being
    // down until its release.
    EXPECT_EQ(GetKeyboard().otherKeyDown, 1);
    KeyUpByScancode(300);
    EXPECT_EQ(GetKeyboard().otherKeyDown, 0);
    KeyDownByScancode(229);
    EXPECT_EQ(IsKeyDown(K_Shift), 1);
}

TEST(KeyTables, DefinitionsNamesAndIdentifiers)
{
    // Answers an assert raised by the calls below with continue. The override is global, so it is
    // taken off again at the end.
    SetAssertAnswerOverride([](const char*, const char*) { return static_cast<int>(ASSERT_ANSWER_CONTINUE); });
    ResetInputLayer();
    BuildKeyTables();
    EXPECT_STREQ(GetKeyboard().keys[K_PgDn].name, "Page Down");
    EXPECT_STREQ(GetKeyboard().keys[K_NP_Minus].cname, "K_NP_Minus");
    EXPECT_EQ(FindKeyByIdentifier("K_Space"), K_Space);
    EXPECT_EQ(FindKeyByIdentifier("K_Nothing"), -1);
    // Layout names are single accepted characters or the key number in brackets.
    for (int k = K_A; k <= K_Z; ++k)
    {
        const char* name = GetKeyboard().keys[k].name;
        bool single = name[0] && !name[1];
        bool placeholder = name[0] == '[';
        // Both forms pass because the letters' names depend on the keyboard layout of the machine
        // that runs the test.
        EXPECT_TRUE(single || placeholder) << name;
    }
    SetKeyName(K_F1, "a name far too long");
    // The 19 characters are cut to 11, so a long name cannot run past its storage.
    EXPECT_EQ(strlen(GetKeyboard().keys[K_F1].name), 11u);
    SetAssertAnswerOverride(nullptr);
}

TEST(TypedChars, AcceptedSetCarriageReturnAndCapacity)
{
    ResetInputLayer();
    AcceptTypedChar(13);
    AcceptTypedChar(0x1E9);  // low byte 0xE9 is accepted
    AcceptTypedChar(0xD0);   // not in the set
    AcceptTypedChar(7);
    // A carriage return, 13, is queued as a line feed, 10. Characters come out in the order they
    // were typed.
    EXPECT_EQ(PopTypedChar(), 10);
    EXPECT_EQ(PopTypedChar(), 0xE9);
    // Zero means the queue is empty, which shows that 0xD0 and 7 were not stored.
    EXPECT_EQ(PopTypedChar(), 0);
    for (int i = 0; i < 17; ++i)
        AcceptTypedChar('a' + i);
    EXPECT_EQ(GetKeyboard().typedCount, 16) << "the 17th character is dropped";
    // On overflow the newest character is lost and the oldest stay: 'a' to 'p' are kept and 'q' is
    // dropped.
    EXPECT_EQ(PopTypedChar(), 'a');
}

TEST(Pads, AxisShapingAndRecordNames)
{
    // Values nearer to zero than 0.1 become 0, and values beyond 1 are cut to 1 with their sign
    // kept. What lies between passes unscaled: 0.1 itself stays 0.1 and does not restart from
    // zero.
    const float cases[][2] = {{0.05f, 0.0f}, {-0.099f, 0.0f}, {0.1f, 0.1f}, {-1.2f, -1.0f}, {3.0f, 1.0f}, {-0.5f, -0.5f}};
    for (const auto& c : cases)
        EXPECT_EQ(PadRecord::ShapeAxisValue(c[0]), c[1]) << c[0];
    PadRecord& pad = GetPad(1);
    // Indexes count from 0 but the names count from 1: pad 1 is "Joy2", its button 3 is "B4", and
    // "J2_B32" is found at 31.
    EXPECT_STREQ(pad.buttons[3].name, "Joy2 B4");
    EXPECT_STREQ(pad.axes[0].id, "J2_A1");
    EXPECT_EQ(pad.FindButtonById("J2_B32"), 31);
    // The id belongs to the first pad, so a search in the second one finds nothing.
    EXPECT_EQ(pad.FindAxisById("J1_A1"), -1);
    EXPECT_FALSE(pad.IsOpen());
    pad.axisValues[2] = 0.8f;
    EXPECT_EQ(pad.FindMovedAxis(false), 2);
    pad.SnapshotAxes();
    // With true the axis is compared with the snapshot, which has just taken the same 0.8, so
    // nothing has moved since.
    EXPECT_EQ(pad.FindMovedAxis(true), -1);
    // The pad record is shared between tests, so the 0.8 written above must not stay in it.
    pad.ResetStates();
    pad.Poll(); // closed: skipped
    EXPECT_EQ(padRaw.padActive, 0);
}

TEST(FrameRoll, PressIsCurrentDownAgainstPreviousUpForKeysPadsAndPointer)
{
    InputWorld world;
    world.Press(K_E);
    SetVirtualButton(PAD_A, true, 1.0f, 0);
    pointerCurrent.left = 1; // the mouse update writes the pointer before the frame's steps
    // The pointer has no raw stage, so its press shows before the frame ends. The roll then copies
    // it to previous, and the edge is gone at the point where the key's edge first appears.
    EXPECT_TRUE(pointerCurrent.left && !pointerPrevious.left);
    EXPECT_FALSE(KeyPressed(K_E)) << "a key pressed this frame is seen after the frame ends";
    world.EndFrame();
    EXPECT_TRUE(KeyPressed(K_E));
    EXPECT_TRUE(PadButtonPressed(PAD_A));
    EXPECT_EQ(pointerPrevious.left, 1);
    world.EndFrame();
    EXPECT_FALSE(KeyPressed(K_E));
    EXPECT_TRUE(KeyDown(K_E));
    EXPECT_FALSE(PadButtonPressed(PAD_A));
    EXPECT_TRUE(PadButtonDown(PAD_A));
    EXPECT_EQ(pointerPrevious.left, 1);
    world.Release(K_E);
    world.EndFrame();
    EXPECT_TRUE(KeyReleased(K_E));
    // 300 is beyond the key table and must give false instead of reading past its end.
    EXPECT_FALSE(KeyPressed(300));
}

TEST(FrameRoll, ActiveDeviceSwitchesOnlyInTheMenus)
{
    InputWorld world;
    SetVirtualButton(PAD_B, true, 1.0f, 0);
    world.EndFrame();
    // EndFrame switches the device before it copies the states, so input needs two frames: one to
    // enter the snapshot and one to be noticed there.
    world.EndFrame();
    EXPECT_EQ(GetSettings().options.desktopInputType, INPUT_DEVICE_KEYBOARD) << "not in the menus";
    world.layer.menuRunning = true;
    SetVirtualButton(PAD_B, false, 0.0f, 0);
    world.EndFrame();
    world.EndFrame();
    // A deflection of just 0.02 is enough here, because the threshold is still at its starting
    // value.
    SetVirtualAxis(PAD_AXIS_RX, 0.02f);
    world.EndFrame();  // the stick reaches padCurrent
    world.EndFrame();  // seen against the previous frame
    EXPECT_EQ(GetSettings().options.desktopInputType, INPUT_DEVICE_PAD);
    world.Press(K_Q);
    world.EndFrame();
    world.EndFrame();
    EXPECT_EQ(GetSettings().options.desktopInputType, INPUT_DEVICE_KEYBOARD);
}

TEST(FrameRoll, AStickSwitchesTheDeviceOnlyPastThePadPressThreshold)
{
    // The key mapping page raises the threshold while its pad list is chosen; a stick resting a little off
    // centre then no longer takes the menus to the pad.
    struct Case
    {
        float threshold, axis;
        int device;
    };
    for (const Case c : {Case{kPadPressThresholdStart, 0.3f, INPUT_DEVICE_PAD}, Case{0.5f, 0.3f, INPUT_DEVICE_KEYBOARD},
                         Case{0.5f, 0.6f, INPUT_DEVICE_PAD}, Case{0.1f, 0.2f, INPUT_DEVICE_PAD}})
    {
        // A fresh world for each case puts the device back to the keyboard, so a switch made by
        // one case cannot pass for the result of the next.
        InputWorld world;
        EXPECT_FLOAT_EQ(PadPressThreshold, kPadPressThresholdStart) << "a reset starts it again";
        // Must come after the world is built, since its constructor resets the input layer and the
        // threshold with it.
        PadPressThreshold = c.threshold;
        world.layer.menuRunning = true;
        SetVirtualAxis(PAD_AXIS_RX, c.axis);
        world.EndFrame();
        world.EndFrame();
        EXPECT_EQ(GetSettings().options.desktopInputType, c.device) << c.threshold << " " << c.axis;
        SetVirtualAxis(PAD_AXIS_RX, 0.0f);
        world.EndFrame();
    }
}

TEST(ScreenEvents, DeliveredInOrderAndDroppedUnderTheQuitOverlay)
{
    InputWorld world;
    PostBack();
    PostInput7(5, 2.0f, 3.0f);
    PostPointerDown(POINTER_ID_LEFT, 10, 10);
    PostPointerMove(POINTER_ID_LEFT, 14, 13);
    PostPointerUp(POINTER_ID_LEFT, 14, 13);
    // Posting only queues the events; the screen's handlers run inside this call.
    PumpScreenEvents();
    EXPECT_EQ(GetQueuedScreenEventCount(), 0);
    EXPECT_EQ(world.screen.backs, 1);
    ASSERT_EQ(world.screen.taps.size(), 2u) << "the Input7 event and the tap of the press";
    EXPECT_EQ(world.screen.taps[0], (std::vector<float>{5, 2, 3}));
    // The screen hands the move on to the mode, which posts it as a delta on the next Step: 14 -
    // 10 = 4 and 13 - 10 = 3.
    EXPECT_EQ(world.Step(), (ActionLog{"12:1(4,3)"}));

    QuitGameOverlay::GetInstance()->Show();
    PostPointerDown(POINTER_ID_LEFT, 10, 10);
    PostPointerMove(POINTER_ID_LEFT, 50, 50);
    PostBack();
    PumpScreenEvents();
    // Events under the overlay are taken off the queue, not held back, so they do not arrive late
    // once it closes.
    EXPECT_EQ(GetQueuedScreenEventCount(), 0);
    EXPECT_EQ(world.screen.backs, 1);
    EXPECT_TRUE(world.Step().empty()) << "pointer moves never reach the screen while the overlay is shown";
}

TEST(Bindings, ResetsWriteTheDefaultsAndFillOnlyWhatIsMissing)
{
    Options options;
    // A new Options object already holds the defaults. The tables are indexed by action id, and -1
    // stands for unbound.
    EXPECT_EQ(options.keyboardKeysMapping[1], K_W);
    EXPECT_EQ(options.keyboardKeysMapping[75], K_Space);
    EXPECT_EQ(options.keyboardKeysMapping[90], -1);
    EXPECT_EQ(options.gamecontrollerAxisMapping[1], PAD_AXIS_LY);
    // By default action 1 sits on a pad axis, so its button entry is empty.
    EXPECT_EQ(options.gamecontrollerButtonsMapping[1], -1);
    EXPECT_EQ(options.gamecontrollerButtonsMapping[78], PAD_START);
    EXPECT_EQ(DefaultPadButton(31, 1), 27);
    EXPECT_EQ(DefaultPadAxis(26, 2), 12);

    options.keyboardKeysMapping[1] = K_I;
    options.keyboardKeysMapping[2] = -1;
    options.gamecontrollerButtonsMapping[1] = PAD_A;    // a button where the default is an axis
    options.gamecontrollerAxisMapping[1] = -1;
    options.gamecontrollerButtonsMapping[29] = -1;      // unbound: gets its default
    // With true, existing bindings stay and only missing ones are filled, so K_I survives while
    // action 2 gets K_S back.
    ResetBindings(&options, true);
    EXPECT_EQ(options.keyboardKeysMapping[1], K_I);
    EXPECT_EQ(options.keyboardKeysMapping[2], K_S);
    EXPECT_EQ(options.gamecontrollerButtonsMapping[1], PAD_A);
    // The button already binds action 1 on the pad, so its empty axis does not count as missing.
    // Filling it would tie the action to two pad inputs at once.
    EXPECT_EQ(options.gamecontrollerAxisMapping[1], -1);
    EXPECT_EQ(options.gamecontrollerButtonsMapping[29], PAD_B);
    options.gamecontrollerDefaultChange = 3;
    // Unlike the call above this overwrites everything, so the rebound K_I and the cleared axis go
    // back to their defaults.
    options.ResetInputMappings();
    EXPECT_EQ(options.keyboardKeysMapping[1], K_W);
    EXPECT_EQ(options.gamecontrollerAxisMapping[1], PAD_AXIS_LY);
    EXPECT_EQ(options.gamecontrollerDefaultChange, 0);
}

TEST(Bindings, LoadedValuesOutOfRangeFallBackToTheirDefaults)
{
    TempDir dir;
    // The user folder is global, so the old one is kept here and put back at the end.
    std::string oldFolder = GetUserFolder();
    SetUserFolder(dir.Folder().c_str());
    Settings saved;
    saved.options.keyboardKeysMapping[1] = 5000;        // beyond the key table
    saved.options.keyboardKeysMapping[2] = -7;
    saved.options.keyboardKeysMapping[3] = K_J;         // a valid rebinding stays
    saved.options.gamecontrollerButtonsMapping[78] = 256;
    saved.options.gamecontrollerAxisMapping[26] = -1000000;
    saved.options.invertPitch = true;
    // The bad numbers are written as they are; the range check shows up on loading.
    ASSERT_TRUE(saved.SaveToFile((dir.Folder() + SettingsFileName).c_str()));

    Settings loaded;
    loaded.Load();
    // Shows that the file really was read, so the defaults found below replace single bad entries
    // and not the whole set.
    EXPECT_TRUE(loaded.options.invertPitch);
    EXPECT_EQ(loaded.options.keyboardKeysMapping[1], K_W);
    EXPECT_EQ(loaded.options.keyboardKeysMapping[2], K_S);
    EXPECT_EQ(loaded.options.keyboardKeysMapping[3], K_J);
    EXPECT_EQ(loaded.options.gamecontrollerButtonsMapping[78], PAD_START);
    EXPECT_EQ(loaded.options.gamecontrollerAxisMapping[26], PAD_AXIS_RY);

    // A file that reads as nothing is kept aside and the defaults apply.
    {
        std::ofstream out(dir.Folder() + SettingsFileName, std::ios::binary);
        out << "\x01\x02 not a settings file";
    }
    // Changed in memory first, so that finding K_W after the load proves the defaults were applied
    // and the old values did not simply stay.
    loaded.options.keyboardKeysMapping[1] = K_I;
    loaded.Load();
    EXPECT_EQ(loaded.options.keyboardKeysMapping[1], K_W);
    EXPECT_TRUE(std::filesystem::exists(dir.Folder() + SettingsFileName + ".bad"));
    SetUserFolder(oldFolder.c_str());
}
