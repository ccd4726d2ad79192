// The quit overlay on the reference screen: the layout of its first update (equal button widths, the gap
// around the centre), the touch margin, presses kept from the screens below, and no drawing before the
// first update after showing.
#include "MenuTestKit.h"

#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/OKOverlay.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Strings/StrMgr.h"

namespace
{
// Downs and ups go into one count, so a total of zero shows that neither half of a press reached
// this screen.
struct TouchCounter : IGameScreen
{
    void OnTouchDown(int, int, int) override { ++touches; }
    void OnTouchUp(int, int, int) override { ++touches; }
    int touches = 0;
};

class QuitOverlayTest : public MenuTest
{
protected:
    void TearDown() override
    {
        // The tests make their TouchCounter a local, which is gone by the time this runs. The
        // registry is therefore reset before the base teardown, so that no later step meets a
        // pointer to a dead screen.
        ResetScreenRegistry();
        ResetInputLayer();
        MenuTest::TearDown();
    }
};
} // namespace

TEST_F(QuitOverlayTest, FirstUpdateLaysOutTwoEqualButtonsAroundTheCentre)
{
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    quit->Update();
    EXPECT_EQ(quit->GetCancelButton(), nullptr) << "hidden: no work";
    quit->Show();
    EXPECT_TRUE(quit->NeedsLayout());
    quit->Draw(); // not laid out yet: draws nothing and must not fail
    quit->Update();
    ASSERT_FALSE(quit->NeedsLayout());
    ResizableButton* cancel = quit->GetCancelButton();
    ResizableButton* confirm = quit->GetQuitButton();
    ASSERT_TRUE(cancel && confirm);
    EXPECT_EQ(cancel->width, confirm->width);
    // Two widths of zero would also be equal, so the width itself is checked as well.
    EXPECT_GT(cancel->width, 0);
    // The screen's centre is at 480, 320. Cancel ends one gap to the left of it and quit begins
    // one gap to the right, so the space between the two buttons is twice kButtonGap.
    EXPECT_EQ(cancel->x + cancel->width, 480 - QuitGameOverlay::kButtonGap);
    EXPECT_EQ(confirm->x, 480 + QuitGameOverlay::kButtonGap);
    EXPECT_EQ(cancel->y, 320 + QuitGameOverlay::kButtonsBelow);
    EXPECT_EQ(confirm->y, cancel->y);
    // The links run both ways between the pair. The key tests further down rely on them to move
    // the focus with Left and Right.
    EXPECT_EQ(cancel->focusLinks[MENU_DIR_RIGHT], confirm);
    EXPECT_EQ(confirm->focusLinks[MENU_DIR_LEFT], cancel);
}

TEST_F(QuitOverlayTest, PressesNearAButtonReachItAndNothingReachesTheScreenBelow)
{
    TouchCounter below;
    SwitchScreen(&below);
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    quit->Show();
    quit->Update();
    // This pointer is taken once and used after each later Show and Update, so the test depends on
    // a new layout keeping the same button object.
    ResizableButton* confirm = quit->GetQuitButton();
    const struct
    {
        // Presses 20 and 11 pixels past the right edge miss and one 9 pixels past it hits, which
        // puts the limit of the touch margin between 9 and 11. The row that quits stands last, so
        // the rows expecting false run before any request has been made.
        int dx; // from the quit button's right edge
        bool quits;
    } cases[] = {{20, false}, {11, false}, {9, true}};
    for (const auto& c : cases)
    {
        quit->Show();
        quit->Update();
        const int px = confirm->x + confirm->width + c.dx, py = confirm->y + confirm->height / 2;
        PostPointerDown(0, px, py);
        PostPointerUp(0, px, py);
        PumpScreenEvents();
        EXPECT_EQ(quit->IsQuitRequested(), c.quits) << c.dx;
    }
    // The count covers all three rows: the two presses that missed the button were kept from the
    // screen below just like the one that hit.
    EXPECT_EQ(below.touches, 0);
    // Cancel hides it and asks for a fresh layout; the screen below then gets presses again.
    QuitGameOverlay::OnCancel(quit);
    EXPECT_FALSE(quit->IsVisible());
    EXPECT_TRUE(quit->NeedsLayout());
    PostPointerDown(0, 5, 5);
    PumpScreenEvents();
    // Only a down was posted, without its up, so one delivered press counts as exactly 1.
    EXPECT_EQ(below.touches, 1);
}

TEST_F(QuitOverlayTest, AShownOKOverlayTakesPressesAndItsButtonHidesIt)
{
    TouchCounter below;
    SwitchScreen(&below);
    OKOverlay* ok = OKOverlay::GetInstance();
    ok->Show();
    ok->Update();
    SpriteButton* button = ok->GetButton();
    ASSERT_NE(button, nullptr);
    PostPointerDown(0, 2, 2);
    PostPointerUp(0, 2, 2);
    PumpScreenEvents();
    EXPECT_TRUE(ok->IsVisible()) << "a press away from the button keeps it";
    // The middle of the button is used, so this press does not depend on a touch margin as the
    // quit overlay's rows do.
    const int px = button->x + button->width / 2, py = button->y + button->height / 2;
    PostPointerDown(0, px, py);
    PostPointerUp(0, px, py);
    PumpScreenEvents();
    EXPECT_FALSE(ok->IsVisible());
    EXPECT_EQ(below.touches, 0);
    // The fixture's own teardown resets the registry and the input layer but does not name this
    // overlay, so the test drops the instance itself.
    OKOverlay::ResetInstance();
}

namespace
{
// One input of a row: a key of the key table or a pad binding, pressed for one update.
struct OverlayInput
{
    // In both fields -1 means that this kind of input is not used. A row entry sets one of them
    // and leaves the other at -1.
    int key = -1;
    int binding = -1;
};
// The hook set in SetUp is a lambda without captures, so the binding it compares with has to live
// outside the fixture. It is -1 except during the manager's update in Pass.
int s_padBinding = -1;

class OverlayKeysTest : public QuitOverlayTest
{
protected:
    void SetUp() override
    {
        QuitOverlayTest::SetUp();
        OKOverlay::ResetInstance();
        GetMenuHooks().padBindingPressed = [](int binding) { return binding == s_padBinding; };
        below = new ProbeFrame("Main", nullptr, MenuFrame::FRAME_TYPE_MAIN_MENU);
        upper = new ProbeItem(100, 40);
        lower = new ProbeItem(100, 40);
        upper->anchorMode = lower->anchorMode = MENU_ANCHOR_FIXED;
        // Both items share x 400, with one at y 100 and the other at y 300, so Down from the upper
        // one has exactly one place to go. The last part of the key test uses this to show that
        // keys arrive here again.
        upper->SetRect(400, 100, 100, 40);
        lower->SetRect(400, 300, 100, 40);
        below->AddItem(upper);
        below->AddItem(lower);
        MenuManager::GetInstance()->ShowFrame(below, true);
        below->SetFocus(upper, nullptr);
    }
    void TearDown() override
    {
        s_padBinding = -1;
        OKOverlay::ResetInstance();
        QuitOverlayTest::TearDown();
    }
    // A pass of the main loop as far as the menus go: the overlays' updates, then the manager's with the
    // input pressed in it.
    void Pass(const OverlayInput& in)
    {
        // The overlays go first because a shown overlay gets its buttons only in its own update.
        // In the first pass after Show the input would otherwise meet an overlay that has none
        // yet.
        QuitGameOverlay::GetInstance()->Update();
        OKOverlay::GetInstance()->Update();
        if (in.key >= 0)
            keyState[in.key] = 1;
        s_padBinding = in.binding;
        // The input is set just before this call and cleared just after it, so it lasts one
        // update. A row with Right twice therefore gives two separate presses and not one long
        // one.
        MenuManager::GetInstance()->Update();
        if (in.key >= 0)
            keyState[in.key] = 0;
        s_padBinding = -1;
    }
    ProbeFrame* below = nullptr;
    ProbeItem* upper = nullptr;
    ProbeItem* lower = nullptr;
};
} // namespace

TEST_F(OverlayKeysTest, KeysAndPadActOnTheShownOverlaysButtonsAndNeverOnTheFrameBelow)
{
    enum Shown
    {
        QUIT,
        OK,
    };
    enum Focus
    {
        ANY,
        CANCEL,
        QUIT_BUTTON,
    };
    // Cancel has the focus first: Enter alone hides the overlay without a quit request. In the
    // first row Right moves the focus to quit and Enter then sets the request and hides the
    // overlay. Left from cancel and a second Right from quit stay where they are, so the focus
    // does not wrap round.
    const struct
    {
        const char* name;
        Shown shown;
        // Each entry is given its own pass, in this order.
        std::vector<OverlayInput> inputs;
        bool quitRequested;
        bool stillShown;
        // ANY skips the focus check. It stands in the rows that end with the overlay hidden and in
        // those of the OK overlay, which has one button.
        Focus focus;
    } cases[] = {
        {"quit: Right, Enter", QUIT, {{K_Right, -1}, {K_Enter, -1}}, true, false, ANY},
        {"quit: Enter", QUIT, {{K_Enter, -1}}, false, false, ANY},
        {"quit: pad right, pad confirm", QUIT, {{-1, MENU_BINDING_RIGHT}, {-1, MENU_BINDING_CONFIRM}}, true, false, ANY},
        {"quit: Left from cancel", QUIT, {{K_Left, -1}}, false, true, CANCEL},
        {"quit: Right from quit", QUIT, {{K_Right, -1}, {K_Right, -1}}, false, true, QUIT_BUTTON},
        {"quit: Down, Up", QUIT, {{K_Down, -1}, {K_Up, -1}}, false, true, CANCEL},
        {"ok: binding 51", OK, {{-1, MENU_BINDING_CONFIRM}}, false, false, ANY},
        {"ok: Enter", OK, {{K_Enter, -1}}, false, false, ANY},
        {"ok: Down", OK, {{K_Down, -1}}, false, true, ANY},
    };
    MenuManager* m = MenuManager::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New instances for each row, since a quit request stays on its instance and would
        // otherwise show up in the rows after it.
        QuitGameOverlay::ResetInstance();
        OKOverlay::ResetInstance();
        below->SetFocus(upper, nullptr);
        upper->activations = lower->activations = 0;
        if (c.shown == QUIT)
            QuitGameOverlay::GetInstance()->Show();
        else
            OKOverlay::GetInstance()->Show();
        for (const OverlayInput& in : c.inputs)
            Pass(in);
        // In the OK rows Pass has already created this overlay through its getter. It was not
        // shown there, so the expected request is false.
        QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
        EXPECT_EQ(quit->IsQuitRequested(), c.quitRequested);
        const bool shown = c.shown == QUIT ? quit->IsVisible() : OKOverlay::GetInstance()->IsVisible();
        EXPECT_EQ(shown, c.stillShown);
        if (c.focus == CANCEL)
        {
            EXPECT_EQ(quit->focusedItem, quit->GetCancelButton());
        }
        if (c.focus == QUIT_BUTTON)
        {
            EXPECT_EQ(quit->focusedItem, quit->GetQuitButton());
        }
        // Nothing of the frame below moved or was activated, and no alert came up.
        EXPECT_EQ(below->focusedItem, upper);
        EXPECT_EQ(upper->activations + lower->activations, 0);
        EXPECT_FALSE(m->IsAlertOpen());
        EXPECT_EQ(m->GetCurrentFrame(), below);
    }
    // Hidden again, the keys reach the frame below.
    QuitGameOverlay::ResetInstance();
    OKOverlay::ResetInstance();
    Pass({K_Down, -1});
    EXPECT_EQ(below->focusedItem, lower);
    Pass({K_Enter, -1});
    EXPECT_EQ(lower->activations, 1);
}

TEST_F(OverlayKeysTest, TheOverlaysLiveOutsideTheFrameListAndKeepAQuitRequestAcrossARelease)
{
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    EXPECT_FALSE(GetLiveMenuFrames().Contains(quit));
    EXPECT_FALSE(GetLiveMenuFrames().Contains(OKOverlay::GetInstance()));
    quit->SetQuitRequested();
    // This destroys the frames in the live list. Nothing below this call uses the fixture's frame
    // or its two items.
    DestroyAllMenuFrames();
    EXPECT_EQ(QuitGameOverlay::GetInstance(), quit);
    EXPECT_TRUE(QuitGameOverlay::GetInstance()->IsQuitRequested());
    // Its own release clears the getter's pointer.
    quit->ReleaseInstance();
    // The flag is compared and not the address, because a new object may be given the memory of
    // the one just deleted.
    EXPECT_FALSE(QuitGameOverlay::GetInstance()->IsQuitRequested()) << "a new one";
}
