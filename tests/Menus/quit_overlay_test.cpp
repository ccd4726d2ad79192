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
    EXPECT_GT(cancel->width, 0);
    EXPECT_EQ(cancel->x + cancel->width, 480 - QuitGameOverlay::kButtonGap);
    EXPECT_EQ(confirm->x, 480 + QuitGameOverlay::kButtonGap);
    EXPECT_EQ(cancel->y, 320 + QuitGameOverlay::kButtonsBelow);
    EXPECT_EQ(confirm->y, cancel->y);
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
    ResizableButton* confirm = quit->GetQuitButton();
    const struct
    {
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
    EXPECT_EQ(below.touches, 0);
    // Cancel hides it and asks for a fresh layout; the screen below then gets presses again.
    QuitGameOverlay::OnCancel(quit);
    EXPECT_FALSE(quit->IsVisible());
    EXPECT_TRUE(quit->NeedsLayout());
    PostPointerDown(0, 5, 5);
    PumpScreenEvents();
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
    const int px = button->x + button->width / 2, py = button->y + button->height / 2;
    PostPointerDown(0, px, py);
    PostPointerUp(0, px, py);
    PumpScreenEvents();
    EXPECT_FALSE(ok->IsVisible());
    EXPECT_EQ(below.touches, 0);
    OKOverlay::ResetInstance();
}
