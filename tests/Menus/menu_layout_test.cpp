// Items, containers and their scrolling: placement, anchors, animation targets, the layouts, hit and
// pointer dispatch with the tap-versus-drag rule, overscroll, spring-back and fling.
#include "Menus/MenuTestKit.h"

#include "SDK/Menus/menu_controls/MenuPanel.h"

namespace
{
// Measures itself the first time it is placed, as a label does.
struct GrowingItem : MenuItem
{
    GrowingItem() : MenuItem("Growing") { width = height = 10; }
    void SetPosition(int ox, int oy) override
    {
        // Only the first call changes the size, and it does so before the base class places the
        // item. The base therefore aligns a 60 x 30 rectangle, although the item was 10 x 10 when
        // it was handed its position.
        if (!grown)
        {
            grown = true;
            width = 60;
            height = 30;
        }
        MenuItem::SetPosition(ox, oy);
    }
    bool grown = false;
};

// The container is built on the heap and belongs to the caller, who deletes it. The fixed anchor
// makes baseX and baseY the position itself. No layout mode is set here, so the row and grid
// checks below choose their own.
MenuContainer* Column(int w, int h)
{
    MenuContainer* c = new MenuContainer("Column");
    c->anchorMode = MENU_ANCHOR_FIXED;
    c->width = w;
    c->height = h;
    c->spacingX = c->spacingY = 10;
    return c;
}
} // namespace

TEST_F(MenuTest, ItemAlignmentAndAnchorsPlaceTheRectangle)
{
    struct Case
    {
        uint32_t flags;
        int anchor;
        int x, y;
    };
    // A 5 x 5 item handed (100, 100) with base (10, 20); halves truncate toward zero.
    const Case cases[] = {
        {MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, MENU_ANCHOR_FLOW, 98, 98},
        {MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MENU_ANCHOR_FLOW, 100, 100},
        {MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM, MENU_ANCHOR_FLOW, 95, 95},
        {MENU_ALIGN_LEFT | MENU_ALIGN_HCENTER | MENU_ALIGN_TOP | MENU_ALIGN_VCENTER, MENU_ANCHOR_FLOW, 100, 100},
        {MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MENU_ANCHOR_OFFSET, 110, 120},
        {MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MENU_ANCHOR_FIXED, 10, 20},
    };
    // In the first row 100 - 5 / 2 gives 98. Where competing flags are set together, as in the
    // fourth row, left and top win over centring. The offset anchor adds the base to the handed
    // point, while the fixed anchor ignores that point.
    for (const Case& c : cases)
    {
        MenuItem item("Item");
        item.flags = c.flags;
        item.anchorMode = c.anchor;
        item.SetRect(10, 20, 5, 5);
        item.SetPosition(100, 100);
        EXPECT_EQ(item.x, c.x) << "flags " << c.flags << " anchor " << c.anchor;
        EXPECT_EQ(item.y, c.y) << "flags " << c.flags << " anchor " << c.anchor;
    }
}

TEST_F(MenuTest, FixedItemsIgnoreTheParentsScrollAndOthersMoveByItsTruncatedOffset)
{
    MenuContainer box("Box");
    box.anchorMode = MENU_ANCHOR_FIXED;
    box.layoutMode = MENU_LAYOUT_STACKED;
    box.width = box.height = 200;
    MenuItem* fixed = new MenuItem("Fixed");
    fixed->anchorMode = MENU_ANCHOR_FIXED;
    fixed->SetRect(40, 50, 10, 10);
    MenuItem* offset = new MenuItem("Offset");
    offset->anchorMode = MENU_ANCHOR_OFFSET;
    offset->SetRect(40, 50, 10, 10);
    box.AttachChild(fixed);
    box.AttachChild(offset);
    box.scrollX = -12.7f;
    // 50 - 30.2 is 19.8, so rounding to nearest would give 20 and only truncation gives 19. The x
    // value, 27.3, could not tell the two apart.
    box.scrollY = -30.2f;
    box.SetPosition(0, 0);
    EXPECT_EQ(fixed->x, 40);
    EXPECT_EQ(fixed->y, 50);
    EXPECT_EQ(offset->x, 27); // trunc(40 - 12.7)
    EXPECT_EQ(offset->y, 19); // trunc(50 - 30.2)
}

TEST_F(MenuTest, AnimationTargetsMoveTheBaseLinearlyAndUnknownTargetsChangeNothing)
{
    MenuItem item("Item");
    item.anchorMode = MENU_ANCHOR_FIXED;
    item.SetRect(0, 0, 10, 10);
    // No target 99 was registered, so no animation may start, and looking the id up yields a zero
    // position instead of failing.
    item.AnimateToTarget(99, 1.0f);
    EXPECT_EQ(item.animating, 0);
    EXPECT_EQ(item.GetAnimTarget(99).x, 0.0f);
    EXPECT_EQ(item.GetAnimTarget(99).y, 0.0f);

    item.SetSlideTargets(-100.0f, 0.0f);
    // The second call overwrites both records of the first instead of adding two more, and the
    // slide below has to start from the newer -200.
    item.SetSlideTargets(-200.0f, 40.0f);
    EXPECT_EQ(item.animTargets.Length(), 2) << "one record per reserved id";
    EXPECT_TRUE(item.HasSlideTargets());

    // The item jumps to its hidden position at once, before any Update has run.
    item.SlideIn(1.0f);
    EXPECT_EQ(item.x, -200);
    // Two frames of half a second fill the one-second slide: x goes from -200 through -100 to 0,
    // and y has fallen from 40 to 20 at the halfway point. The second Update both lands on the
    // target and ends the animation.
    FrameTime = 0.5f;
    item.Update();
    EXPECT_EQ(item.baseX, -100);
    EXPECT_EQ(item.baseY, 20);
    item.Update();
    EXPECT_EQ(item.baseX, 0);
    EXPECT_EQ(item.animating, 0);
    EXPECT_EQ(item.GetAnimTargetId(), MENU_TARGET_SHOWN);

    item.Disable();
    item.Hide();
    EXPECT_FALSE(item.visible || item.enabled);
    item.Show();
    EXPECT_TRUE(item.visible && item.enabled) << "showing enables a disabled item again";
}

TEST_F(MenuTest, ChildIndexesOutsideTheListGiveNothing)
{
    MenuContainer* box = Column(100, 100);
    for (int i = 0; i < 3; ++i)
        box->AddItem(new ProbeItem(10, 10));
    EXPECT_EQ(box->GetChildCount(), 3);
    // -1 lies before the list and 3 equals the count, which makes it the first index past the end.
    // Both accessors must answer null for them.
    for (int index : {-1, 3, 1000})
    {
        EXPECT_EQ(box->GetChild(index), nullptr) << index;
        EXPECT_EQ(box->GetChildAt(index), nullptr) << index;
    }
    EXPECT_EQ(box->GetChild(2), box->children[2]);
    delete box;
}

TEST_F(MenuTest, ColumnLayoutAlignsGrowsUpwardAndPlacesMeasuringChildrenTwice)
{
    MenuContainer* box = Column(200, 300);
    box->baseX = 50;
    box->baseY = 40;
    ProbeItem* a = new ProbeItem(100, 20);
    ProbeItem* b = new ProbeItem(40, 30);
    box->AddItem(a);
    box->AddItem(b);
    box->SetPosition(0, 0);
    EXPECT_EQ(a->x, 50 + 50); // centred: (200 - 100) / 2
    EXPECT_EQ(b->x, 50 + 80);
    EXPECT_EQ(a->y, 40);
    EXPECT_EQ(b->y, 40 + 20 + 10);
    // Each child counts with a spacing after it, the last one included, so the total is 70 and not
    // 60.
    EXPECT_EQ(box->contentH, 20 + 10 + 30 + 10);

    // Short content that must still scroll is one pixel taller than the box, and shows no bar.
    box->alwaysScrollable = 1;
    box->SetPosition(0, 0);
    EXPECT_EQ(box->contentH, 301);
    EXPECT_EQ(box->hideVerticalBar, 1);

    // Bottom alignment stacks the column upward from the bottom edge.
    box->alwaysScrollable = 0;
    box->vAlign = 2;
    box->SetPosition(0, 0);
    // The first child ends up lowest. a starts at 320 and touches the bottom edge; b starts at
    // 280, which is 10 of spacing and its own height of 30 further up.
    EXPECT_EQ(a->y, 40 + 300 - 20);
    EXPECT_EQ(b->y, 40 + 300 - 30 - 30);

    // A child that measures itself while placed is placed again at its new size.
    box->vAlign = 0;
    GrowingItem* grower = new GrowingItem();
    box->AttachChild(grower);
    box->SetPosition(0, 0);
    // With its initial width of 10 the item would stay at 50 + 95 = 145; placing it again with 60
    // gives 120. The content height likewise has to count 30 for it and not 10.
    EXPECT_EQ(grower->x, 50 + (200 - 60) / 2);
    EXPECT_EQ(box->contentH, 20 + 10 + 30 + 10 + 30 + 10);
    delete box;
}

TEST_F(MenuTest, GrowingContainersGrowAndFixedOnesFlagOverflowAndCatchEverything)
{
    for (uint8_t fixed : {0, 1})
    {
        MenuContainer* box = Column(50, 50);
        box->sizeMode = MENU_SIZE_GROW;
        box->fixedSize = fixed;
        box->padX = box->padY = 5;
        // No SetPosition follows, so the sizes checked below rely on AddItem running the layout
        // itself.
        for (int i = 0; i < 3; ++i)
            box->AddItem(new ProbeItem(80, 30));
        if (fixed)
        {
            EXPECT_EQ(box->width, 50);
            EXPECT_EQ(box->overflow, 1);
            // An overflowing fixed container claims a point thousands of pixels outside its
            // rectangle, which the growing one rejects.
            EXPECT_TRUE(box->Contains(5000, -5000, 0, 0));
        }
        else
        {
            // Padding is added once per axis: 80 + 5 = 85 across, and 3 * (30 + 10) + 5 = 125
            // down, with the spacing after the last child included.
            EXPECT_EQ(box->width, 85);
            EXPECT_EQ(box->height, 3 * 40 + 5);
            EXPECT_FALSE(box->Contains(5000, -5000, 0, 0));
        }
        delete box;
    }
}

TEST_F(MenuTest, DivisionsOfTheLayoutsAreGuarded)
{
    // Sharing the gap needs two children; with one the spacing stays and nothing divides by zero.
    MenuContainer* row = Column(300, 50);
    row->layoutMode = MENU_LAYOUT_ROW;
    row->AddItem(new ProbeItem(100, 20));
    row->DistributeHorizontally(0);
    EXPECT_EQ(row->spacingX, 10);
    row->AddItem(new ProbeItem(100, 20));
    row->AddItem(new ProbeItem(50, 20));
    row->DistributeHorizontally(0);
    EXPECT_EQ(row->spacingX, 25); // (300 - 250) / 2
    // 100 + 25 + 100 + 25 puts the third child at 250, so its width of 50 ends exactly on the
    // right edge.
    EXPECT_EQ(row->children[2]->x + row->children[2]->width, 300);
    delete row;

    // A wrapping grid whose first cell has no width, and a container as wide as its scroll bar.
    MenuContainer* grid = Column(100, 100);
    grid->layoutMode = MENU_LAYOUT_GRID;
    // The spacing has to be zero as well. Added to a cell width of 0, any other value would give a
    // usable column step and hide the case.
    grid->spacingX = grid->spacingY = 0;
    grid->AddItem(new ProbeItem(0, 10));
    grid->AddItem(new ProbeItem(30, 10));
    grid->SetPosition(0, 0);
    // Adding an item lays the grid out again, so changing the fields between the calls runs the
    // layout under a new condition: first no width is left beside the bar, then there is no width
    // at all.
    grid->barFrameW = grid->width;
    grid->AddItem(new ProbeItem(30, 10));
    grid->width = 0;
    grid->barFrameW = 0;
    grid->AddItem(new ProbeItem(30, 10));
    // Integer division by zero is undefined and often ends the process, so reaching this line is
    // most of the check.
    EXPECT_EQ(grid->overscrollX, 0);
    delete grid;
}

TEST_F(MenuTest, TheFourthChildOfAThreeColumnGridOpensTheSecondRowCentred)
{
    MenuGridContainer grid(2, 3, 100, 80, nullptr);
    grid.anchorMode = MENU_ANCHOR_FIXED;
    EXPECT_EQ(grid.width, 300);
    EXPECT_EQ(grid.height, 160);
    ProbeItem* items[4];
    for (ProbeItem*& item : items)
        grid.AddItem(item = new ProbeItem(40, 20));
    grid.SetPosition(0, 0);
    // Index 3 falls in column 3 % 3 = 0 and row 3 / 3 = 1. Centring in the cell adds (100 - 40) /
    // 2 = 30 across and (80 - 20) / 2 = 30 down.
    EXPECT_EQ(items[3]->x, 30);
    EXPECT_EQ(items[3]->y, 80 + 30);
    EXPECT_EQ(items[2]->x, 200 + 30);

    MenuGridContainer noColumns(1, 0, 0, 0, nullptr);
    noColumns.AddItem(new ProbeItem(10, 10));
    noColumns.SetPosition(0, 0); // no cell to divide by
}

TEST_F(MenuTest, PanelsFadedOutOrShrunkDrawNoChildrenAndSpacersAreOnePixelHigh)
{
    struct Case
    {
        float alpha, frameScale;
        int draws;
    };
    // Either condition alone suppresses the child: zero alpha at full scale, or half scale at full
    // opacity.
    for (const Case c : {Case{1.0f, 1.0f, 1}, Case{0.0f, 1.0f, 0}, Case{1.0f, 0.5f, 0}})
    {
        MenuPanel panel(nullptr, MENU_LAYOUT_COLUMN, 100, 100);
        panel.anchorMode = MENU_ANCHOR_FIXED;
        ProbeItem* child = new ProbeItem(10, 10);
        panel.AddItem(child);
        panel.alpha = c.alpha;
        panel.frameScale = c.frameScale;
        panel.SetPosition(0, 0);
        panel.Draw();
        EXPECT_EQ(child->draws, c.draws) << c.alpha << " " << c.frameScale;
    }
    // The height of 30 passed here is ignored; only the width can be set.
    MenuSpacer spacer(40, 30, nullptr);
    spacer.SetWidth(70);
    EXPECT_EQ(spacer.width, 70);
    EXPECT_EQ(spacer.height, 1);
}

TEST_F(MenuTest, DeletingAnItemClearsTheFocusAndThePressPointingAtIt)
{
    MenuContainer* outer = Column(400, 400);
    MenuContainer* inner = Column(300, 300);
    outer->AddItem(inner);
    ProbeItem* item = new ProbeItem(50, 50);
    inner->AddItem(item);
    outer->SetPosition(0, 0);
    // The press is recorded at both levels although the item is a direct child of inner only, so
    // clearing it must also reach the outer container.
    inner->pressedChild = item;
    outer->pressedChild = item;
    FocusedMenuItem = item;
    // The item is detached before it is deleted, so inner no longer lists it when the whole tree
    // is deleted at the end.
    inner->RemoveChild(item);
    delete item;
    EXPECT_EQ(FocusedMenuItem, nullptr);
    EXPECT_EQ(inner->pressedChild, nullptr);
    EXPECT_EQ(outer->pressedChild, nullptr);
    delete outer;
}

// --- scrolling ---------------------------------------------------------------------------------------------

namespace
{
// A scrollable 200 x 200 list of ten 180 x 100 buttons (content 1,100 + spacing high).
struct ScrollList
{
    // The array only borrows the buttons, which are valid while the list lives. Each takes 100
    // plus 10 of spacing, ten make 1,100, and scrollY therefore runs from 0 down to 200 - 1,100 =
    // -900.
    ScrollList()
    {
        list = Column(200, 200);
        list->sizeMode = MENU_SIZE_SCROLLABLE;
        for (ProbeItem*& b : buttons)
            list->AddItem(b = new ProbeItem(180, 100));
        list->SetPosition(0, 0);
    }
    ~ScrollList() { delete list; }
    MenuContainer* list;
    ProbeItem* buttons[10];
};
} // namespace

TEST_F(MenuTest, ATapReachesTheButtonOnReleaseAndADragDeliversNothing)
{
    ScrollList s;
    // Centring puts the first button at x = 10, so the press lands at (60, 50). Each new
    // ScrollList has the same layout, which lets the cases below reuse this point.
    const int bx = s.buttons[0]->x + 50, by = s.buttons[0]->y + 50;
    EXPECT_TRUE(s.list->OnPointerDown(bx, by));
    EXPECT_EQ(s.buttons[0]->downs, 0) << "a press waits for the release in a scrollable list";
    EXPECT_TRUE(s.list->OnPointerUp(bx, by));
    EXPECT_EQ(s.buttons[0]->downs, 1);
    EXPECT_EQ(s.buttons[0]->ups, 1);

    struct Case
    {
        int move;
        bool delivered;
    };
    // Three pixels still count as a tap and four as a drag. The content follows the pointer either
    // way, so a delivered tap can leave the list slightly scrolled.
    for (const Case c : {Case{3, true}, Case{4, false}})
    {
        ScrollList t;
        t.list->OnPointerDown(bx, by);
        t.list->OnPointerMove(bx, by - c.move);
        t.list->OnPointerUp(bx, by - c.move);
        EXPECT_EQ(t.buttons[0]->ups, c.delivered ? 1 : 0) << "moved " << c.move;
        EXPECT_EQ(t.list->scrollY, static_cast<float>(-c.move));
    }
}

TEST_F(MenuTest, PullingPastTheEndResistsStopsAtTheLimitAndSpringsBack)
{
    ScrollList s;
    const int limit = s.list->overscrollY;
    ASSERT_EQ(limit, 100);
    // Past the start the content follows less the further it is pulled, and never past the limit.
    s.list->OnPointerDown(100, 10);
    // The first 20 pixels start from zero overshoot and so move the content in full.
    s.list->OnPointerMove(100, 30);
    EXPECT_FLOAT_EQ(s.list->scrollY, 20.0f);
    s.list->OnPointerMove(100, 50);
    // At an overshoot of 20 the factor is 1 - 0.2 * 1.2 = 0.76, so the next 20 pixels add only
    // 15.2 and the list stands at 35.2.
    EXPECT_FLOAT_EQ(s.list->scrollY, 20.0f + 20.0f * (1.0f - 20.0f / limit * 1.2f));
    int y = 50;
    // By the same formula the factor reaches zero at 100 / 1.2, about 83.3, so repeated pulls of
    // 20 pixels creep toward that value and stay under 100.
    for (int i = 0; i < 40; ++i)
    {
        y += 20;
        s.list->OnPointerMove(100, y);
        EXPECT_LE(s.list->scrollY, static_cast<float>(limit));
        EXPECT_GT(s.list->scrollY, 0.0f);
    }
    s.list->OnPointerUp(100, y);

    // Spring-back from past the end: 700 a second plus 700 per limit of overshoot, ending exactly there.
    const float end = static_cast<float>(s.list->height - s.list->contentH);
    s.list->scrollY = end - 50.0f;
    FrameTime = 0.01f;
    s.list->Update();
    // The speed is 700 + 700 * 50 / 100 = 1,050 a second, so one frame of 0.01 seconds covers 10.5
    // pixels.
    EXPECT_NEAR(s.list->scrollY, end - 50.0f + 0.01f * (700.0f + 700.0f * 50.0f / limit), 1e-3f);
    // Even at the base speed of 700 the 50 pixels take less than a tenth of a second, and this
    // loop runs a whole one. The exact comparison after it needs the list to stop on the end, not
    // step over it.
    for (int i = 0; i < 100; ++i)
        s.list->Update();
    EXPECT_EQ(s.list->scrollY, end);
}

TEST_F(MenuTest, FlingsDecayBy600AndStopBelow17)
{
    struct Case
    {
        float speed, after;
    };
    FrameTime = 0.01f;
    // One frame takes 600 * 0.01 = 6 off the speed. -20 becomes -14 and is stopped, which shows
    // that the limit of 17 applies after the decay; -16 is under it from the start.
    for (const Case c : {Case{-1000.0f, -994.0f}, Case{-20.0f, 0.0f}, Case{-16.0f, 0.0f}})
    {
        ScrollList s;
        s.list->inertia = 1;
        // -300 lies well inside the scroll range, so no spring-back mixes into the result.
        s.list->scrollY = -300.0f;
        s.list->flingY = c.speed;
        s.list->Update();
        EXPECT_FLOAT_EQ(s.list->flingY, c.after) << c.speed;
        if (c.after != 0.0f)
        {
            // The list moves by the decayed speed, 9.94 pixels and not 10, a difference that the
            // tolerance of 0.001 can see.
            EXPECT_NEAR(s.list->scrollY, -300.0f + 0.01f * c.after, 1e-3f);
        }
    }
}
