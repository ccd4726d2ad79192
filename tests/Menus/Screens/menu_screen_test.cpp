// The widgets on the generated sheets and fonts under Xvfb: bar widths against the frames and the font's
// own measures, the pressed look at 60 %, a clipped label, a shrunk panel frame, and a whole test frame
// (button column, grid, panel, labels, numbers, an open alert, the pulsing focus) read back and saved as
// build/test_screens/menu_frame.png.
#include "Menus/MenuScreenKit.h"

TEST_F(MenuScreenTest, BarWidgetsTakeTheWidthOfTheirContent)
{
    ASSERT_TRUE(menu && menu->IsLoaded() && font && font->IsLoaded());
    // The widths of the two end caps. A bar with no minimum width is as wide as both caps and its
    // caption, and as high as the middle frame 455.
    const int L = FrameW(454), R = FrameW(456);
    ASSERT_GT(L, 0);

    ResizableButton ok(u"OK");
    EXPECT_EQ(ok.width, L + R + TextW(u"OK"));
    EXPECT_EQ(ok.height, FrameH(455));
    // A changed field takes effect at the next UpdateSize, so each change below is followed by
    // that call.
    ok.minWidth = 300;
    ok.UpdateSize();
    EXPECT_EQ(ok.width, 300);
    // The offset is the middle of the space between the caps: with caps of 10 and 12, (300 - 22) /
    // 2 + 10 = 149.
    EXPECT_EQ(ok.textOffsetX, (300 - R - L) / 2 + L) << "0x40 centres the caption between the caps";
    ok.textAlign = MENU_ALIGN_RIGHT;
    ok.UpdateSize();
    // Aligned right, the offset is the inner edge of the right cap, 288 for a cap of 12.
    EXPECT_EQ(ok.textOffsetX, 300 - R);

    ResizableButton padded(u"Padded");
    padded.SetStretchStyle(14, 109, 1);
    padded.padY = 6;
    padded.UpdateSize();
    int tw = 0, th = 0;
    font->MeasureString(u"Padded", &tw, &th, true);
    // In this style the height comes from the text and not from a frame: the measured height plus
    // padY of 6 above and below.
    EXPECT_EQ(padded.height, th + 12);

    ResizableButton placeholder(u"x");
    // Without a middle frame the button takes a fixed size of 5 by 5, whatever its caption.
    placeholder.middleFrame = -1;
    placeholder.UpdateSize();
    EXPECT_EQ(placeholder.width, 5);
    EXPECT_EQ(placeholder.height, 5);

    // An overlay wider than the caption sets the width; side by side both widths add up.
    ResizableSpriteButton overlay(20, u"a");
    const int Ow = FrameW(20);
    // The overlay must be the wider of the two, or the next check could not tell that it sets the
    // width in place of the caption.
    ASSERT_GT(Ow, TextW(u"a"));
    EXPECT_EQ(overlay.width, L + R + Ow);
    overlay.sideBySide = 1;
    overlay.UpdateSize();
    EXPECT_EQ(overlay.width, L + R + Ow + TextW(u"a"));

    ResizableLabel label(u"Label");
    // The font is set before SetStyle because the width is checked right after it, with no
    // UpdateSize in between.
    label.font = 1;
    label.fontPtr = font;
    label.SetStyle(14, 454, 455, 456, 1);
    EXPECT_EQ(label.width, L + R + TextW(u"Label"));
    ResizableLabel zero(u"Zero");
    zero.SetBackground(14, 455, 0, 0, 80, 20, 1);
    lib->Begin2D();
    zero.Draw();
    lib->End2D();
}

TEST_F(MenuScreenTest, PressedButtonsWithoutPressedFramesDrawAt60PercentAndClippedLabelsStayInside)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    // Both buttons use the same sheet and frame, so a difference in their quads can only come from
    // state.
    SpriteButton normal(14, 109, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    SpriteButton pressed(14, 109, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    normal.anchorMode = pressed.anchorMode = MENU_ANCHOR_FIXED;
    normal.SetRect(100, 100, normal.width, normal.height);
    pressed.SetRect(300, 100, pressed.width, pressed.height);
    normal.SetPosition(0, 0);
    pressed.SetPosition(0, 0);
    pressed.pressedFrameOffset = -1;
    pressed.pressed = 1;

    SpriteLabel label(1, u"A long caption that is far wider than the limit", nullptr, 0);
    label.anchorMode = MENU_ANCHOR_FIXED;
    label.baseX = 100;
    label.baseY = 300;
    label.SetPosition(0, 0);
    // The caption has to be clearly wider than the limit of 100, or clipping would have nothing to
    // cut.
    ASSERT_GT(label.width, 150);
    label.SetMaxWidth(100);
    EXPECT_EQ(label.width, 100);
    EXPECT_TRUE(label.clipped);
    // A limit of 0 lifts the clipping. The limit is then set again for the drawing check at the
    // end of the test.
    label.SetMaxWidth(0);
    EXPECT_FALSE(label.clipped);
    label.SetMaxWidth(100);

    // The quads carry the colour: a pressed button without pressed frames at 60 % of its alpha, and never
    // in the focus colour.
    FocusedMenuItem = &pressed;
    // 60 is far from 255, so the pulse colour shows plainly in a quad's green channel.
    FocusPulse[0] = FocusPulse[1] = 60;
    struct Case
    {
        SpriteButton* button;
        float alpha;
        uint8_t r, g, a;
    };
    // Pressed, only the alpha falls to 60 %: 255 * 0.6 = 153. At an item alpha of 0.5 the colours
    // are halved as well, 127.5 cut to 127, and the alpha becomes 255 * 0.5 * 0.6 = 76.5, cut to
    // 76.
    for (const Case c : {Case{&normal, 1.0f, 255, 255, 255}, Case{&pressed, 1.0f, 255, 255, 153},
                         Case{&pressed, 0.5f, 127, 127, 76}})
    {
        c.button->alpha = c.alpha;
        lib->Begin2D();
        c.button->Draw();
        // The quads are read while the batch is still open, before End2D.
        const std::vector<VertexPosColorTex> v = Written();
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v[0].r, c.r);
        EXPECT_EQ(v[0].g, c.g);
        EXPECT_EQ(v[0].a, c.a);
        lib->End2D();
    }
    // The pulse values are unchanged and only the focus moves, which shows that the pressed state
    // kept the tint away above.
    FocusedMenuItem = &normal;
    lib->Begin2D();
    normal.Draw();
    const std::vector<VertexPosColorTex> focusedQuads = Written();
    ASSERT_FALSE(focusedQuads.empty());
    EXPECT_EQ(focusedQuads[0].r, 255);
    EXPECT_EQ(focusedQuads[0].g, 60) << "the focused button wears the pulse colour";
    lib->End2D();
    // The global points at a local button and would dangle once the test ends.
    FocusedMenuItem = nullptr;
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    label.Draw();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_GT(Lit(rgba, 100, 300 - label.height / 2, 100, 2 * label.height), 0);
    // The label starts at 100 and may be 100 wide, so its last column is 199; the box looks from
    // 201 on.
    EXPECT_EQ(Lit(rgba, 201, 280, 400, 60), 0) << "nothing past the maximum width";
}

TEST_F(MenuScreenTest, APanelFrameShrunkToHalfIsCentred)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    MenuPanel panel(14, 20, nullptr, MENU_LAYOUT_COLUMN);
    panel.anchorMode = MENU_ANCHOR_FIXED;
    panel.baseX = panel.baseY = 200;
    panel.SetPosition(0, 0);
    const int w = panel.width, h = panel.height;
    ASSERT_GT(w, 8);
    struct Case
    {
        float scale;
        bool corner;
    };
    // At full scale the picture reaches the top left fifth of the panel. At half scale it is
    // centred and covers the middle half: for a panel 100 wide it runs from 225 to 275, while the
    // box ends before 220.
    for (const Case c : {Case{1.0f, true}, Case{0.5f, false}})
    {
        glClear(GL_COLOR_BUFFER_BIT);
        panel.frameScale = c.scale;
        lib->Begin2D();
        panel.Draw();
        lib->End2D();
        const std::vector<uint8_t> rgba = ReadBack();
        EXPECT_EQ(Lit(rgba, 200, 200, w / 5, h / 5) > 0, c.corner) << c.scale;
        // The centre must be lit at both scales, so an empty corner cannot come from a panel that
        // drew nothing.
        EXPECT_GT(Lit(rgba, 200 + w / 2 - 1, 200 + h / 2 - 1, 2, 2), 0) << c.scale;
    }
}

TEST_F(MenuScreenTest, DrawsTheTestFrame)
{
    ASSERT_TRUE(menu && menu->IsLoaded() && font && font->IsLoaded());
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr) << "the generated texts";
    EXPECT_EQ(std::u16string(MenuManager::TextOfId(129)), u"OK");
    MenuManager* m = MenuManager::GetInstance();
    MenuFrame* frame = new MenuFrame("TestFrame");
    frame->padY = 40;

    MenuContainer* column = new MenuContainer("Buttons");
    column->anchorMode = MENU_ANCHOR_OFFSET;
    column->SetRect(40, 80, 260, 300);
    column->sizeMode = MENU_SIZE_FIXED;
    frame->AttachChild(column);
    ResizableButton* buttons[4];
    const char16_t* captions[4] = {u"Play", u"Garage", u"Options", u"Quit"};
    for (int i = 0; i < 4; ++i)
    {
        buttons[i] = new ResizableButton(captions[i]);
        buttons[i]->minWidth = 200;
        buttons[i]->UpdateSize();
        column->AddItem(buttons[i]);
    }

    // Two rows of three cells, each 60 by 40, make the 180 by 80 area checked below. Five buttons
    // leave the last cell empty.
    MenuGridContainer* grid = new MenuGridContainer(2, 3, 60, 40, nullptr);
    grid->anchorMode = MENU_ANCHOR_OFFSET;
    grid->baseX = 360;
    grid->baseY = 80;
    frame->AttachChild(grid);
    for (int i = 0; i < 5; ++i)
        grid->AddItem(new SpriteButton(14, 30 + i, 0, static_cast<const char16_t*>(nullptr), nullptr, 0));

    MenuPanel* panel = new MenuPanel(14, 109, nullptr, MENU_LAYOUT_COLUMN);
    panel->SetStretchedFrame(109);
    panel->anchorMode = MENU_ANCHOR_OFFSET;
    panel->SetRect(600, 80, 300, 200);
    frame->AttachChild(panel);
    SpriteLabel* title = new SpriteLabel(1, u"Korvane menus", nullptr, 0);
    title->anchorMode = MENU_ANCHOR_OFFSET;
    title->baseX = 620;
    title->baseY = 100;
    frame->AttachChild(title);
    SpriteNumber* number = new SpriteNumber(1, 1234);
    number->anchorMode = MENU_ANCHOR_OFFSET;
    number->baseX = 40;
    number->baseY = 480;
    frame->AttachChild(number);

    m->ShowFrame(frame, true);
    frame->SetFocus(buttons[1], nullptr);
    for (int i = 0; i < 6; ++i)
        m->Update();
    // A range is checked and not a value, so the test does not depend on how far the pulse has got
    // after six updates.
    EXPECT_GE(FocusPulse[0], 60);
    EXPECT_LE(FocusPulse[0], 200);

    // The frame alone, then with the alert open over it.
    // The frame marks its focus as it draws; the next draw shows it.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass clears first, so the read-back holds the second draw alone.
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        m->Draw();
        lib->End2D();
    }
    const std::vector<uint8_t> plain = ReadBack();
    EXPECT_EQ(FocusedMenuItem, buttons[1]);
    // Both buttons have the same style and are sampled at the same spot near the corner, away from
    // the captions, so the focus colour is what sets them apart. This is read before the alert is
    // drawn over the frame.
    const auto focused = TopPixel(buttons[1]->x + 2, buttons[1]->y + 2);
    const auto other = TopPixel(buttons[2]->x + 2, buttons[2]->y + 2);
    EXPECT_NE(focused, other) << "the focused button wears the pulse colour";
    EXPECT_GT(Lit(plain, grid->x, grid->y, 180, 80), 0);
    EXPECT_GT(Lit(plain, title->x, title->y, title->width, title->height), 0);

    m->ShowAlertText(u"The alert is open over the frame.");
    m->Update();
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    m->Draw();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBack();
    MenuAlert* alert = m->alert;
    ASSERT_NE(alert, nullptr);
    EXPECT_GT(Lit(rgba, alert->x + alert->width / 2 - 5, alert->y + alert->height / 2 - 5, 10, 10), 0);
    // The open alert takes the focus over from the button that held it in the plain draw.
    EXPECT_EQ(FocusedMenuItem, alert->focusedItem);

    EXPECT_TRUE(SaveTestScreen(rgba, "menu_frame.png"));
    // The manager is a singleton, so its stack is emptied for the tests that follow.
    m->ClearStack(true);
}

TEST_F(MenuScreenTest, PageIndicatorLaysOutDotsAndDrawsOnlyWithTwoPages)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    const int dot = FrameW(22);
    ASSERT_GT(dot, 0);
    SpritePageIndicator one(4, 1);
    one.SetPosition(100, 100);
    SpritePageIndicator three(4, 3);
    // Three dots with a gap of 4 between neighbours and none at the ends: dots 10 wide give 38.
    EXPECT_EQ(three.width, 3 * dot + 2 * 4);
    EXPECT_EQ(three.height, FrameH(22));
    three.SetCurrentPage(3); // equal to the count: ignored
    EXPECT_EQ(three.currentPage, 0);
    three.SetCurrentPage(2);
    three.SetDot(2, 1);
    EXPECT_EQ(three.FrameOfDot(2), 0) << "state 1 wins over the current page";
    EXPECT_EQ(three.FrameOfDot(1), 22);
    three.SetDot(2, 0);
    // With its state back at 0 the dot shows frame 24 as the current page; the other dots show 22.
    EXPECT_EQ(three.FrameOfDot(2), 24);
    // Paging wraps at both ends: from the last page, 2, on to 0, and from 0 back to 2.
    three.NextPage();
    EXPECT_EQ(three.currentPage, 0);
    three.PreviousPage();
    EXPECT_EQ(three.currentPage, 2);

    CLib2D* lib = CLib2D::GetInstance();
    lib->Begin2D();
    one.Draw();
    lib->End2D();
    EXPECT_EQ(Lit(ReadBack(), 90, 90, 80, 80), 0) << "one page draws nothing";
    three.SetPosition(100, 100);
    lib->Begin2D();
    three.Draw();
    lib->End2D();
    EXPECT_GT(Lit(ReadBack(), 100, 100, three.width, three.height), 0);

    // Releases: the right half asks for the next page, only with a user pointer.
    static int s_next = 0, s_previous = 0;
    // The callbacks capture nothing, so they count in static variables.
    three.onNext = [](void*) { ++s_next; };
    three.onPrevious = [](void*) { ++s_previous; };
    three.OnPointerUp(three.x + three.width - 1, three.y);
    EXPECT_EQ(s_next, 0);
    // The callbacks ignore the pointer's value; it only has to be set for a release to reach them.
    three.userData = &three;
    three.OnPointerUp(three.x + three.width - 1, three.y);
    three.OnPointerUp(three.x, three.y);
    EXPECT_EQ(s_next, 1);
    EXPECT_EQ(s_previous, 1);
}

TEST_F(MenuScreenTest, ProgressBarClampsItsProgressAndEndsAPulseInWhite)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    SpriteProgressBar bar;
    const struct
    {
        float in, stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}};
    for (const auto& c : cases)
    {
        bar.SetProgress(c.in);
        EXPECT_FLOAT_EQ(bar.GetProgress(), c.stored) << c.in;
        // The visible part is cut to whole pixels: a fill 101 wide at 0.5 shows 50.
        EXPECT_EQ(bar.fillVisibleWidth, static_cast<int>(bar.fillWidth * c.stored));
    }
    bar.SetPulse(true);
    bar.SetPosition(50, 50);
    CLib2D* lib = CLib2D::GetInstance();
    lib->Begin2D();
    bar.Draw();
    bar.Draw();
    lib->End2D();
    // No Update is called here, so the pulse's time moves on in Draw itself.
    EXPECT_GT(bar.pulseTime, 0.0f);
    EXPECT_NE(bar.pulseColour[0], 255) << "the pulse tinted the bar while drawing";
    uint8_t c[4];
    // The sheet's colour is shared by whatever draws from it next, so a tint left behind by the
    // bar would colour other widgets.
    menu->GetColor(c);
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 255);
    EXPECT_EQ(c[2], 255);
}
