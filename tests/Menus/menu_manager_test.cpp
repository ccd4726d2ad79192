// Frames, focus navigation, the manager's history, transitions, input routing, keys and pad, the factory,
// the alert and its text queue fed from another thread.
#include "Menus/MenuTestKit.h"
#include "SDK/Graphics/Scene.h"

#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"

#include <thread>

namespace
{
// The fixed anchor makes x and y absolute whatever container receives the item. Anchor and
// rectangle are set before AddItem because adding may already run the layout.
ProbeItem* AddAt(MenuContainer* into, int x, int y, int w = 40, int h = 40)
{
    ProbeItem* item = new ProbeItem(w, h);
    item->anchorMode = MENU_ANCHOR_FIXED;
    item->SetRect(x, y, w, h);
    into->AddItem(item);
    return item;
}

// Probe frames given this string append their enter and leave events to it, so its text records
// the order of calls across several frames.
std::string g_journal;
ProbeFrame* g_mainMenu = nullptr;
MenuFrame* MainMenuGetter()
{
    // The frame is created on the first call and returned again afterwards, so the tests can call
    // the getter to compare against the very same instance.
    if (!g_mainMenu)
        g_mainMenu = new ProbeFrame("main", &g_journal, MenuFrame::FRAME_TYPE_MAIN_MENU);
    return g_mainMenu;
}
ProbeFrame* g_options = nullptr;
MenuFrame* OptionsGetter()
{
    if (!g_options)
        g_options = new ProbeFrame("options", &g_journal, 6);
    return g_options;
}

// A frame whose release forgets to delete it.
struct StubbornFrame : MenuFrame
{
    void ReleaseInstance() override { ++releases; }
    int releases = 0;
};

int g_okCalls = 0, g_cancelCalls = 0;
void CountOk(void*) { ++g_okCalls; }
void CountCancel(void*) { ++g_cancelCalls; }

class MenuFrameTest : public MenuTest
{
protected:
    // The frame pointers are dropped, not deleted, so the getters build new frames for each test.
    void SetUp() override
    {
        MenuTest::SetUp();
        g_journal.clear();
        g_mainMenu = g_options = nullptr;
        g_okCalls = g_cancelCalls = 0;
    }
};
} // namespace

TEST_F(MenuFrameTest, FocusLinksPickNeighboursAndMovingWithoutALinkKeepsTheFocus)
{
    ProbeFrame frame("frame", nullptr);
    ProbeItem* left = AddAt(&frame, 100, 300);
    ProbeItem* right = AddAt(&frame, 300, 300);
    ProbeItem* above = AddAt(&frame, 100, 100);
    frame.SetFocus(left, nullptr);
    // Nothing has linked the items by hand: the links are in place once SetFocus has run.
    EXPECT_EQ(left->focusLinks[MENU_DIR_RIGHT], right);
    EXPECT_EQ(right->focusLinks[MENU_DIR_LEFT], left);
    EXPECT_EQ(left->focusLinks[MENU_DIR_UP], above);
    EXPECT_EQ(above->focusLinks[MENU_DIR_DOWN], left);

    // Nothing lies to the left, so there is no link to follow and the focus must stay where it is.
    frame.MoveFocus(MENU_DIR_LEFT);
    EXPECT_EQ(frame.focusedItem, left);
    EXPECT_EQ(FocusedMenuItem, left) << "the focus is marked even when it does not move";
    frame.MoveFocus(MENU_DIR_RIGHT);
    EXPECT_EQ(FocusedMenuItem, right);

    // Items in a hidden container are not collected; an item outside the list can still be focused.
    MenuContainer* box = new MenuContainer("Box");
    box->anchorMode = MENU_ANCHOR_FIXED;
    frame.AttachChild(box);
    // This position is level with above and directly to its right, so it would be the natural
    // neighbour if the container were visible.
    ProbeItem* hidden = AddAt(box, 300, 100);
    box->Hide();
    // Focusing again recollects the items, so the links reflect the container being hidden by now.
    frame.SetFocus(above, nullptr);
    EXPECT_EQ(above->focusLinks[MENU_DIR_RIGHT], right) << "not the hidden item straight beside it";
    EXPECT_EQ(hidden->focusLinks[MENU_DIR_LEFT], nullptr);
    ProbeItem loose(10, 10);
    frame.SetFocus(&loose, nullptr);
    EXPECT_EQ(frame.focusedItem, &loose);
    // loose is declared after the frame and is therefore destroyed first. Clearing the pointer
    // keeps the frame from holding an item that no longer exists.
    frame.focusedItem = nullptr;
}

TEST_F(MenuFrameTest, DestroyingAllFramesEndsEvenWhenAReleaseKeepsItsFrame)
{
    StubbornFrame* stubborn = new StubbornFrame();
    new ProbeFrame("a", nullptr);
    MenuManager::GetInstance()->GetAlert();
    // The three are the stubborn frame, the plain one and the alert. Frames enter this list by
    // being constructed, without a call from the test.
    ASSERT_EQ(GetLiveMenuFrames().Length(), 3);
    DestroyAllMenuFrames();
    // The list empties although the stubborn frame still exists, and a single release was tried on
    // it. A loop that waited for frames to remove themselves would never end here.
    EXPECT_TRUE(GetLiveMenuFrames().IsEmpty());
    EXPECT_EQ(stubborn->releases, 1);
    EXPECT_EQ(MenuManager::GetInstance()->alert, nullptr);
    // Its release only counts, so the test still owns the object and has to delete it.
    delete stubborn;
}

TEST_F(MenuFrameTest, ShowingTheCurrentFrameChangesNothingAndGoingBackWithoutHistoryOnlyClicks)
{
    MenuManager* m = MenuManager::GetInstance();
    ProbeFrame a("a", &g_journal), b("b", &g_journal);
    m->ShowFrame(&a, true);
    m->ShowFrame(&a, true);
    EXPECT_EQ(g_journal, "a:enter ");
    // The scene is never passed to the manager; GoBack reaches it by itself and changes its blend
    // target.
    Scene scene;
    scene.blendTarget = 1.0f;
    // Showing a twice must not have put it into the history, or this call would leave and enter it
    // again.
    m->GoBack();
    EXPECT_EQ(scene.blendTarget, 0.0f) << "back eases the scene out of the menus' depth of field";
    EXPECT_EQ(m->GetCurrentFrame(), &a);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0], MENU_SOUND_CLICK_BACK);

    m->ShowFrame(&b, true);
    m->GoBack();
    // Without an animation the old frame leaves before the new one enters, in both directions.
    EXPECT_EQ(g_journal, "a:enter a:leave b:enter b:leave a:enter ");
    EXPECT_EQ(m->GetCurrentFrame(), &a);
    // The frames are locals, so the manager has to let go of them before they are destroyed at the
    // end of the scope.
    m->ClearStack(true);
}

TEST_F(MenuFrameTest, TransitionsTakeOneSecondAndBlockInputMeanwhile)
{
    MenuManager* m = MenuManager::GetInstance();
    ProbeFrame a("a", &g_journal), b("b", &g_journal);
    // The flag on the incoming frame is what makes this switch an animated one.
    b.animatedTransition = 1;
    ProbeItem* target = AddAt(&b, 400, 300);
    m->ShowFrame(&a, true);
    m->ShowFrame(&b, true);
    EXPECT_TRUE(m->IsTransitionRunning());
    // 0.125 is exact in binary floating point, so eight steps add up to 1 without a rounding error
    // that could need a ninth frame.
    FrameTime = 0.125f; // eight exact steps make the second
    for (int step = 0; step < 8; ++step)
    {
        // The point lies inside the target at (400, 300), so only the running transition can
        // explain the refusal.
        EXPECT_FALSE(m->OnPointerDown(410, 310)) << "step " << step;
        EXPECT_FALSE(m->OnPointerUp(410, 310));
        m->HandleBackKey();
        m->GoBack();
        // Updating last means the eighth round of input arrives at 0.875 seconds, while the
        // transition is still running.
        m->Update();
    }
    EXPECT_FALSE(m->IsTransitionRunning());
    EXPECT_EQ(m->GetCurrentFrame(), &b);
    EXPECT_EQ(target->downs, 0);
    EXPECT_TRUE(m->OnPointerDown(410, 310));
    EXPECT_EQ(target->downs, 1);
    // In an animated switch the new frame enters first and the old one leaves later, the reverse
    // of the immediate switch. The ignored back calls leave no trace in the journal.
    EXPECT_EQ(g_journal, "a:enter b:enter a:leave ");
    m->ClearStack(true);
}

TEST_F(MenuFrameTest, SavedHistoryStopsAtTheNewestMainMenuAndTheFactoryFallsBackToIt)
{
    EXPECT_EQ(CreateMenuFrame(-1), nullptr) << "no getters registered";
    RegisterMenuFrameGetter(MenuFrame::FRAME_TYPE_MAIN_MENU, &MainMenuGetter);
    RegisterMenuFrameGetter(6, &OptionsGetter);
    // No getter is registered for these types, negative ones included, so each falls back to the
    // main menu.
    for (int type : {-1, 42, 7})
        EXPECT_EQ(CreateMenuFrame(type), MainMenuGetter()) << type;
    EXPECT_EQ(CreateMenuFrame(6), OptionsGetter());

    MenuManager* m = MenuManager::GetInstance();
    ProbeFrame login("login", nullptr, 0), profile("profile", nullptr, 12), stats("stats", nullptr, 13);
    struct Case
    {
        std::vector<MenuFrame*> shown;
        std::vector<int> saved;
    };
    // Types are saved oldest first with the current frame last, and 4 is the main menu's. In the
    // second case login is dropped because it came before the main menu; in the third the search
    // stops at the later of two main menus.
    const Case cases[] = {
        {{&login, &profile, &stats}, {0, 12, 13}},
        {{&login, MainMenuGetter(), &profile, &stats}, {4, 12, 13}},
        {{MainMenuGetter(), &login, MainMenuGetter(), &stats}, {4, 13}},
    };
    for (const Case& c : cases)
    {
        m->ClearStack(true);
        for (MenuFrame* f : c.shown)
            m->ShowFrame(f, true);
        m->SaveHistory();
        std::vector<int> saved(m->savedHistory.begin(), m->savedHistory.end());
        EXPECT_EQ(saved, c.saved);
    }
    // Rebuilding: every saved type but the last goes into the history, the last is shown.
    m->ClearStack(true);
    // The loop above leaves its last result in savedHistory, so it is emptied before the new types
    // are added.
    m->savedHistory.Clear();
    m->savedHistory.Add(4);
    m->savedHistory.Add(6);
    m->RestoreHistory();
    EXPECT_EQ(m->GetCurrentFrame(), OptionsGetter());
    ASSERT_EQ(m->history.Length(), 1);
    EXPECT_EQ(m->history[0], MainMenuGetter());
    m->ClearStack(true);
}

TEST_F(MenuFrameTest, KeysAndPadMoveTheFocusAndConfirmAndTheTutorialTakesTheConfirmation)
{
    MenuManager* m = MenuManager::GetInstance();
    ProbeFrame frame("frame", nullptr);
    ProbeItem* top = AddAt(&frame, 400, 100);
    ProbeItem* bottom = AddAt(&frame, 400, 300);
    m->ShowFrame(&frame, true);
    frame.SetFocus(top, nullptr);
    // Focusing top has linked it to bottom, 200 pixels below, and the key follows that link.
    PressKey(K_Down);
    EXPECT_EQ(frame.focusedItem, bottom);
    PressKey(K_Up);
    EXPECT_EQ(frame.focusedItem, top);
    PressKey(K_Enter);
    EXPECT_EQ(top->activations, 1);

    // The variable is static so that the lambda can read it without a capture. -1 matches no
    // binding and means that nothing is pressed.
    static int s_pressedBinding = -1;
    GetMenuHooks().padBindingPressed = [](int binding) { return binding == s_pressedBinding; };
    s_pressedBinding = MENU_BINDING_DOWN;
    m->Update();
    EXPECT_EQ(frame.focusedItem, bottom);
    // The hook keeps answering yes until the value changes, so it is switched before the next
    // Update, which would otherwise see Down again.
    s_pressedBinding = MENU_BINDING_CONFIRM;
    m->Update();
    EXPECT_EQ(bottom->activations, 1);

    // A tutorial in its first steps that waits for a confirmation takes it instead of the focused item.
    static int s_marked = 0;
    GetMenuHooks().tutorialStep = [] { return 2; };
    GetMenuHooks().tutorialWaitsForConfirm = [] { return true; };
    GetMenuHooks().tutorialMarkStepDone = [] { ++s_marked; };
    // Confirm is still reported as pressed, so this Update offers it to the tutorial, and the
    // activation count of the focused item stays at 1.
    m->Update();
    EXPECT_EQ(s_marked, 1);
    EXPECT_EQ(bottom->activations, 1);
    s_pressedBinding = -1;
    m->ClearStack(true);
}

TEST_F(MenuFrameTest, TheBackBindingOnTheMainMenuOpensTheQuitOverlayAndClosesItAgain)
{
    MenuManager* m = MenuManager::GetInstance();
    RegisterMenuFrameGetter(MenuFrame::FRAME_TYPE_MAIN_MENU, &MainMenuGetter);
    m->ShowFrame(MainMenuGetter(), true);
    static bool s_back = false;
    GetMenuHooks().padBindingReleased = [](int binding) { return s_back && binding == MENU_BINDING_BACK; };
    s_back = true;
    // The hook reports a release on each call, so the first Update opens the overlay and the
    // second closes it.
    m->Update();
    EXPECT_TRUE(QuitGameOverlay::GetInstance()->IsVisible());
    m->Update();
    EXPECT_FALSE(QuitGameOverlay::GetInstance()->IsVisible());
    s_back = false;
    m->ClearStack(true);
}

TEST_F(MenuFrameTest, AlertTextsOfBadIdsShowDummyAndABoxWithoutButtonsClosesOnBack)
{
    MenuManager* m = MenuManager::GetInstance();
    // One id lies below the table and one far above it. Both must still give a working alert with
    // an OK button, not a failed lookup.
    for (int id : {-1, 1 << 20})
    {
        m->ShowAlertById(id);
        ASSERT_NE(m->alert, nullptr);
        EXPECT_EQ(WStrCmp(m->alert->message->GetText(), u"DUMMY"), 0) << id;
        EXPECT_TRUE(m->IsAlertOpen());
        EXPECT_TRUE(m->alert->okButton->visible);
        EXPECT_FALSE(m->alert->cancelButton->visible);
        m->CloseAlert();
    }
    // Caption ids of 0 leave the buttons hidden, so the back key is the way out, and it must run
    // the cancel callback.
    m->ShowAlertTextWithCaptions(u"No buttons", nullptr, &CountOk, &CountCancel, 0, 0);
    MenuAlert* alert = m->alert;
    EXPECT_FALSE(alert->okButton->visible || alert->cancelButton->visible || alert->thirdButton->visible);
    m->HandleBackKey();
    EXPECT_FALSE(m->IsAlertOpen());
    EXPECT_EQ(g_cancelCalls, 1);
    // alertShown is checked only after another Update, whereas IsAlertOpen already answers no
    // straight after the close.
    m->Update();
    EXPECT_EQ(m->alertShown, 0);

    // With a third button the message moves up.
    m->ShowAlertWithPanel(u"Three", nullptr, &CountOk, &CountCancel, &CountOk, 129, 154, 129);
    EXPECT_TRUE(alert->thirdButton->visible);
    EXPECT_EQ(alert->message->baseY, 100);
    // The pointer taken before the previous alert closed is used again, because the manager shows
    // each alert in the same object. The third button shares CountOk, so a count of 1 also proves
    // that it did not fire.
    alert->okButton->Activate();
    EXPECT_FALSE(m->IsAlertOpen());
    EXPECT_EQ(g_okCalls, 1);
}

TEST_F(MenuFrameTest, TextsQueuedFromAnotherThreadAreShownOnePerUpdateAfterTheOpenAlertCloses)
{
    MenuManager* m = MenuManager::GetInstance();
    ProbeFrame frame("frame", nullptr);
    m->ShowFrame(&frame, true);
    m->ShowAlertText(u"Open already");
    std::thread worker([m] {
        for (const char16_t* text : {u"first", u"second", u"third"})
            m->QueueAlertText(text);
    });
    // Joining first makes the count exact and fixes the order in which the texts were queued.
    worker.join();
    EXPECT_EQ(m->GetQueuedAlertCount(), 3);
    m->Update();
    EXPECT_EQ(m->GetQueuedAlertCount(), 3) << "nothing is shown over an open alert";
    for (const char16_t* expected : {u"first", u"second", u"third"})
    {
        // Closing alone shows nothing; the following Update takes the next text, in the order of
        // queueing.
        m->CloseAlert();
        m->Update();
        ASSERT_TRUE(m->IsAlertOpen());
        EXPECT_EQ(WStrCmp(m->alert->message->GetText(), expected), 0);
        m->Update();
        EXPECT_TRUE(m->IsAlertOpen()) << "one text per update, the next only after a close";
    }
    EXPECT_EQ(m->GetQueuedAlertCount(), 0);
    // Clearing the stack must leave the alert queue empty too, without showing what was waiting.
    m->QueueAlertById(-5);
    m->ClearStack(true);
    EXPECT_EQ(m->GetQueuedAlertCount(), 0);
}

// --- widgets that need no drawing -------------------------------------------------------------------------

TEST_F(MenuTest, ButtonsWithoutFrameMeasureTheScaledMinimumAndClickWithinTheirMargin)
{
    UIScaleX = 2.0f;
    UIScaleY = 1.5f;
    SpriteButton button(static_cast<const char16_t*>(nullptr), nullptr);
    button.anchorMode = MENU_ANCHOR_FIXED;
    // The unscaled minimum is 90 x 50, so the scales give 90 * 2 = 180 and 50 * 1.5 = 75.
    EXPECT_EQ(button.width, 180);
    EXPECT_EQ(button.height, 75);
    button.SetRect(100, 100, button.width, button.height);
    button.SetPosition(0, 0);

    static int s_clicks = 0, s_cancels = 0;
    s_clicks = s_cancels = 0;
    button.userData = &button;
    button.onClick = [](void*) { ++s_clicks; };
    button.onCancel = [](void*) { ++s_cancels; };
    struct Case
    {
        int x, y;
        bool click;
    };
    // Ten units of margin, scaled by the horizontal UI scale on both axes.
    for (const Case c : {Case{80, 100, true}, Case{79, 100, false}, Case{100 + 180 + 20, 175 + 20, true},
                         Case{100, 196, false}})
    {
        // The margin is 10 * 2 = 20, so the button at 100..280 by 100..175 accepts x from 80 and y
        // up to 195, with the limits included. Scaling y by 1.5 would end at 190 and refuse the
        // third case.
        const int before = s_clicks;
        button.OnPointerDown(150, 150);
        button.OnPointerUp(c.x, c.y);
        EXPECT_EQ(s_clicks - before, c.click ? 1 : 0) << c.x << "," << c.y;
    }
    // The two releases outside the margin count as cancels and play no sound, which leaves two
    // clicks for the two hits.
    EXPECT_EQ(s_cancels, 2);
    EXPECT_EQ(sound.played, std::vector<MenuSoundKind>(2, MENU_SOUND_CLICK));
    // With interface sounds off the click is silent; the back click still plays.
    SetInterfaceSoundsOn(false);
    button.Activate();
    MenuManager::GetInstance()->GoBack();
    SetInterfaceSoundsOn(true);
    EXPECT_EQ(sound.played.size(), 3u);
    EXPECT_EQ(sound.played.back(), MENU_SOUND_CLICK_BACK);
    // The silent activation above counted as a click too. Taking it off returns the count to 2 for
    // the check below.
    s_clicks -= 1;

    // A release after the parent scrolled the button away is a cancel, not a click.
    button.OnPointerDown(150, 150);
    // The point is still inside the moved button, so the cancel comes from the position having
    // changed since the press, not from a miss.
    button.x += 5;
    button.OnPointerUp(150, 150);
    EXPECT_EQ(s_clicks, 2);
    EXPECT_EQ(s_cancels, 3);
    EXPECT_EQ(button.pressed, 0);

    // A linked partner mirrors the pressed state.
    SpriteButton partner(u"Partner", nullptr);
    button.linkedButton = &partner;
    button.Press();
    EXPECT_EQ(partner.pressed, 1);
    // Completing the click also releases the partner, so the pair cannot stay half pressed.
    button.Click();
    EXPECT_EQ(partner.pressed, 0);
    FocusedMenuItem = &partner;
    EXPECT_TRUE(button.IsFocused());
    FocusedMenuItem = nullptr;
}

TEST_F(MenuTest, ConfirmationsGoThroughTheAlertWithDefaultCaptions)
{
    SpriteButton button(u"Sell", nullptr);
    static int s_clicks = 0;
    s_clicks = 0;
    button.userData = &button;
    button.onClick = [](void*) { ++s_clicks; };
    button.confirmText = u"Sure?";
    button.confirmTextId = 154;
    button.confirmAlertFlag = 1;
    // With a confirmation set, the click only opens the alert; onClick waits for the OK button.
    button.Click();
    EXPECT_EQ(s_clicks, 0);
    MenuAlert* alert = MenuManager::GetInstance()->alert;
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(WStrCmp(alert->message->GetText(), MenuManager::TextOfId(154)), 0) << "the id wins over the text";
    // The button was given no captions, so both ids are the defaults.
    EXPECT_EQ(alert->okButton->textId, 129);
    EXPECT_EQ(alert->cancelButton->textId, 154);
    EXPECT_EQ(alert->tapOutsideCloses, 1);
    alert->okButton->Activate();
    EXPECT_EQ(s_clicks, 1);
}

TEST_F(MenuTest, LabelsKeepTheirBoundsAndNumbersHoldAnyInt32)
{
    std::u16string longText(600, u'a');
    SpriteLabel label(longText.c_str());
    // A text of 600 characters is cut to 511, not refused.
    EXPECT_EQ(WStrLen(label.GetText()), 511);
    SpriteLabel empty(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    empty.Draw();

    // Wrapping never writes past the label's 1,024 units, whatever the text's length.
    std::u16string huge(5000, u'w');
    // A space at each eighth position makes words of seven letters, so the wrapping has places to
    // break.
    for (size_t i = 7; i < huge.size(); i += 8)
        huge[i] = u' ';
    label.SetWrappedText(huge.c_str(), 100);
    // Strictly less than the capacity leaves room for the terminating zero.
    EXPECT_LT(WStrLen(label.GetText()), SpriteLabel::kTextCapacity);

    // A right-aligned label is hit to the left of its position.
    label.x = 200;
    label.y = 100;
    label.width = 50;
    label.height = 20;
    label.alignFlags = TEXT_RIGHT;
    // With x = 200 and a width of 50 the text covers 150 to 200, so 160 hits, while 230 would hit
    // only a left-aligned label.
    EXPECT_TRUE(label.ContainsText(160, 110, 0));
    EXPECT_FALSE(label.ContainsText(230, 110, 0));

    struct Case
    {
        int value, width, digits;
    };
    // Each digit is 40 wide. Zero still has one digit, a negative value has none and no width, and
    // the largest int32 needs ten digits, 400 in all.
    for (const Case c : {Case{0, 40, 1}, Case{1234, 160, 4}, Case{-5, 0, 0}, Case{2147483647, 400, 10},
                         Case{99999999, 320, 8}})
    {
        SpriteNumber number(c.value);
        EXPECT_EQ(number.width, c.width) << c.value;
        ASSERT_EQ(number.digitCount, c.digits) << c.value;
        if (c.value == 1234)
        {
            // Digits are stored from the least significant up: for 1234, digits[0] is 4 and
            // digits[3] is 1.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(number.digits[3 - i], i + 1);
        }
    }
}
