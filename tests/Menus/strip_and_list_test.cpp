// Sliding strips, the paged layout, item lists, selectors and the counter drum: injected pointer input on a
// driven clock, stepped update by update.
#include "Menus/WidgetTestKit.h"

#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuSelector.h"
#include "SDK/Menus/menu_controls/SpriteCounter.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Menus/menu_controls/TextSelectorList.h"

#include <cmath>

namespace
{
// A 960-wide strip of three 100 x 50 items valued 1, 2, 3 (or as given), recording its callbacks.
struct Strip
{
    // The log is passed as user data, so each callback adds a line such as "select:2" to it. The
    // strip takes the new items, and the vector keeps plain pointers for the tests and deletes
    // nothing.
    explicit Strip(std::vector<int> itemValues = {1, 2, 3})
    {
        strip.userData = &log;
        strip.onSelectValue = [](void* l, int v) { CallLog::Value(l, "select", v); };
        strip.onSettleValue = [](void* l, int v) { CallLog::Value(l, "settle", v); };
        strip.onCentreValue = [](void* l, int v) { CallLog::Value(l, "centre", v); };
        strip.onActivateValue = [](void* l, int v) { CallLog::Value(l, "activate", v); };
        for (int v : itemValues)
        {
            items.push_back(new ProbeItem(100, 50));
            strip.AddSliderItem(items.back(), v);
        }
    }
    // The strip's middle is at 480, so a centred item of width 100 has its left edge at 430.
    int Centre(MenuItem* item) const { return item->x + item->width / 2; }
    // A fling ends in a snap, so both must be zero before the strip is at rest. The step limit
    // turns a strip that never rests into a failed check instead of an endless loop.
    void Settle(int maxSteps = 200)
    {
        for (int i = 0; i < maxSteps && (strip.snapDirection != 0 || strip.flingSpeed != 0.0f); ++i)
        {
            AdvanceTestClock(FrameTime);
            strip.Update();
        }
    }
    HMenuItemsSlider strip{nullptr};
    std::vector<ProbeItem*> items;
    CallLog log;
};
} // namespace

TEST_F(WidgetTest, StripStartsWithTheFirstItemCentredAndSnapsAt660ScaledPixelsPerSecond)
{
    for (float scale : {1.0f, 2.0f})
    {
        // Set before the strip is built, so that its layout and its snap speed use the same scale.
        UIScaleX = scale;
        Strip s;
        EXPECT_EQ(s.Centre(s.items[0]), 480);
        s.strip.SelectIndexAnimated(2);
        EXPECT_EQ(s.strip.snapDirection, 1);
        // Going to a later item moves the strip to the left: scrollX falls while snapDirection is
        // 1, hence before minus after.
        const float before = s.strip.scrollX;
        s.strip.Update();
        EXPECT_NEAR(before - s.strip.scrollX, 660.0f * scale * FrameTime, 1e-3f) << "scale " << scale;
        s.Settle();
        EXPECT_EQ(s.strip.snapDirection, 0);
        EXPECT_EQ(s.Centre(s.items[2]), 480) << "the strip comes to rest exactly on the item";
        // The item passed on the way is not announced, and a selection made by code reports no
        // "select". Centring comes before settling.
        EXPECT_EQ(s.log.calls, (std::vector<std::string>{"centre:3", "settle:3"}));
    }
}

TEST_F(WidgetTest, StripSelectNextWrapsBackwardAndSelectPreviousStopsAtTheFirst)
{
    Strip s;
    // Starts on the last item, so the next one is the first again. The strip travels back to it,
    // which is why the direction is -1.
    s.strip.SelectIndex(2);
    s.strip.SelectNext();
    EXPECT_EQ(s.strip.selected, s.items[0]);
    EXPECT_EQ(s.strip.snapDirection, -1);
    s.Settle();
    EXPECT_EQ(s.Centre(s.items[0]), 480);
    // The first item is already selected, so this neither wraps to the last nor starts a snap.
    s.strip.SelectPrevious();
    EXPECT_EQ(s.strip.selected, s.items[0]);
    EXPECT_EQ(s.strip.snapDirection, 0);
}

TEST_F(WidgetTest, StripReleaseNearThePressAfterADragSelectsTheNearestAndAFastOneFlings)
{
    struct Case
    {
        int releaseX;
        bool flings;
    };
    // Both cases drag 80 units first. Released at 474, the pointer is 6 units from the press, and
    // the strip snaps to the nearest item. Released at 200, it is 280 units away and the strip
    // flings.
    for (const Case c : {Case{474, false}, Case{200, true}})
    {
        Strip s({1, 2, 3, 4, 5, 6, 7, 8});
        s.strip.OnPointerDown(480, 300);
        // The clock is moved between the pointer events so that the drag takes time and a release
        // speed can be worked out.
        AdvanceTestClock(0.05);
        s.strip.OnPointerMove(400, 300); // beyond the 16-unit tap reach: a drag
        AdvanceTestClock(0.05);
        s.strip.OnPointerMove(c.releaseX, 300);
        s.strip.OnPointerUp(c.releaseX, 300);
        EXPECT_EQ(s.strip.flingSpeed != 0.0f, c.flings) << c.releaseX;
        if (!c.flings)
        {
            EXPECT_EQ(s.strip.selected, s.strip.FindNearestToCentre());
            EXPECT_NE(s.strip.snapDirection, 0);
        }
        // Allows more steps than usual, because the fling has to run out before the snap begins.
        s.Settle(400);
        EXPECT_EQ(s.Centre(s.strip.selected), 480) << "a fling ends snapped onto an item";
    }
}

TEST_F(WidgetTest, StripAnnouncesValueZeroItemsOnlyWhenSettlingOrActivating)
{
    Strip s({0, 5});
    // Read while the strip is still at rest, since the item's position moves with the strip.
    const int tapB = s.Centre(s.items[1]);
    s.strip.OnPointerDown(tapB, 300);
    s.strip.OnPointerUp(tapB, 300);
    s.Settle();
    // The first tap moved the strip, so the position is read again. This item is selected, yet its
    // value 0 keeps "select" out of the log.
    s.strip.OnPointerDown(s.Centre(s.items[0]), 300);
    s.strip.OnPointerUp(s.Centre(s.items[0]), 300);
    EXPECT_EQ(s.strip.selected, s.items[0]);
    s.Settle();
    // A tap on the item that is already centred activates it, and this is reported for the value 0
    // as well.
    s.strip.OnPointerDown(480, 300);
    s.strip.OnPointerUp(480, 300);
    EXPECT_EQ(s.log.calls,
              (std::vector<std::string>{"select:5", "centre:5", "settle:5", "centre:0", "settle:0", "activate:0"}));
}

TEST_F(WidgetTest, PagedLayoutFillsPagesOneContainerWidthApartAndTheDotsFollowTheStrip)
{
    MenuContainer paged("Paged");
    paged.anchorMode = MENU_ANCHOR_FIXED;
    paged.width = 960;
    paged.height = 640;
    paged.layoutMode = MENU_LAYOUT_PAGED;
    // At most four items of 200 x 150 fit across 960 and four down 640. That makes 16, so 20 items
    // need a second page.
    for (int i = 0; i < 20; ++i)
        paged.AddItem(new ProbeItem(200, 150));
    ASSERT_NE(paged.pageStrip, nullptr);
    const int pages = paged.pageStrip->GetChildCount();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(paged.pageIndicator->pageCount, pages);
    EXPECT_EQ(paged.pageStrip->GetChild(1)->x - paged.pageStrip->GetChild(0)->x, 960);
    // Adding up the items of each page shows that none was lost or placed twice while new pages
    // were made.
    int held = 0;
    for (int p = 0; p < pages; ++p)
    {
        MenuContainer* page = static_cast<MenuContainer*>(paged.pageStrip->GetChild(p));
        held += page->GetChildCount();
        for (MenuItem* item : page->children)
            EXPECT_LE(item->x + item->width, page->x + page->width) << "items stay inside their page";
    }
    EXPECT_EQ(held, 20);
    paged.pageIndicator->userData = paged.pageStrip;
    // Calls the indicator's handler directly with the strip as its context, as a press on "next"
    // would. The dot may change only as the strip moves, so the strip is first run to rest.
    paged.pageIndicator->onNext(paged.pageStrip);
    for (int i = 0; i < 200 && paged.pageStrip->snapDirection != 0; ++i)
        paged.Update();
    EXPECT_EQ(paged.pageIndicator->currentPage, 1);
}

TEST_F(WidgetTest, TextSelectorListSelectsTheFirstSilentlyThenOnReleaseButNotAfterADrag)
{
    TextSelectorList list(0, -1, -1);
    CallLog log;
    list.userData = &log;
    list.callback = [](void* l, int v) { CallLog::Value(l, "pick", v); };
    // An empty list answers 0, which is also the answer after the selected entry has been removed.
    EXPECT_EQ(list.GetSelectedValue(), 0);
    for (int i = 0; i < 3; ++i)
        list.AddTextItem(100 + i, 10 * (i + 1))->SetRect(0, 0, 200, 40);
    list.anchorMode = MENU_ANCHOR_FIXED;
    list.SetRect(0, 0, 200, 300);
    // The items get their places here. Their positions are read afterwards, so the presses land on
    // them.
    list.SetPosition(0, 0);
    EXPECT_EQ(list.GetSelectedValue(), 10);
    EXPECT_TRUE(log.calls.empty());
    MenuItem* third = list.GetChild(2);
    list.OnPointerDown(third->x + 5, third->y + 5);
    list.OnPointerUp(third->x + 5, third->y + 5);
    EXPECT_EQ(list.GetSelectedValue(), 30);
    MenuItem* second = list.GetChild(1);
    list.OnPointerDown(second->x + 5, second->y + 5);
    // The pointer comes back to where it was pressed, but the 20 units moved in between have
    // already made this a drag.
    list.OnPointerMove(second->x + 5, second->y + 25);
    list.OnPointerUp(second->x + 5, second->y + 5);
    EXPECT_EQ(list.GetSelectedValue(), 30) << "a drag selects nothing";
    EXPECT_EQ(log.calls, (std::vector<std::string>{"pick:30"}));
    // The argument is the text id, not the value. Id 102 belongs to the selected entry with value
    // 30, so the selection is lost with it.
    list.RemoveTextItem(102);
    EXPECT_EQ(list.GetSelectedValue(), 0);
}

TEST_F(WidgetTest, VerticalStripSettlesOnTheCentredItemFromEitherSide)
{
    for (int shift : {23, -23})
    {
        VMenuItemsSlider strip;
        strip.anchorMode = MENU_ANCHOR_FIXED;
        strip.SetRect(0, 0, 200, 300);
        for (int i = 0; i < 6; ++i)
            strip.AddItemWithValue(new ProbeItem(100, 40), i);
        // Half the height less half an item, less two rows of 60, is 10, which centres the third
        // item. The shift makes it 33 or -13. Being 23 off is less than half a row, so the third
        // item stays the nearest.
        strip.scrollY = static_cast<float>(150 - 20 - 2 * 60 + shift); // the third item off the centre
        strip.SetPosition(0, 0);
        strip.FindCentredItem();
        EXPECT_EQ(strip.centredItem, strip.GetChild(2));
        EXPECT_EQ(strip.settleDirection, shift > 0 ? 1 : -1);
        for (int i = 0; i < 20 && strip.settleDirection != 0; ++i)
            strip.Update();
        EXPECT_EQ(strip.settleDirection, 0) << shift;
        // The distance has to be exactly 0 from both sides, so the last step must not run past the
        // centre.
        EXPECT_EQ(strip.CentredDistance(), 0) << shift;
    }
}

TEST_F(WidgetTest, VerticalStripFlickSlowsByOneUnitAStep)
{
    VMenuItemsSlider strip;
    strip.anchorMode = MENU_ANCHOR_FIXED;
    strip.SetRect(0, 0, 200, 300);
    for (int i = 0; i < 20; ++i)
        strip.AddItemWithValue(new ProbeItem(100, 40), i);
    strip.OnPointerDown(50, 200);
    strip.OnPointerMove(50, 190);
    AdvanceTestClock(0.125);
    strip.OnPointerUp(50, 140); // 50 units in an eighth of a second: 400 units a second
    // The stored speed is a hundredth of the speed in units per second and negative for an upward
    // flick: -400 becomes -4. One update then brings it to -3.
    EXPECT_FLOAT_EQ(strip.flickSpeed, -4.0f);
    const float speed = strip.flickSpeed;
    strip.Update();
    EXPECT_FLOAT_EQ(strip.flickSpeed, speed + 1.0f);
}

TEST_F(WidgetTest, TallyOfZeroToNineCentresTheFourthForThreeAndCountsRowsFromTheFirstValue)
{
    for (int first : {0, 5})
    {
        // Both ends belong to the range, so first to first + 9 gives ten rows.
        SpriteTally tally(first, first + 9, 0, nullptr);
        EXPECT_EQ(tally.GetChildCount(), 10);
        // The row is counted from the first value: with a tally starting at 5, the value 8 is row
        // 3. The row is centred at once, without any updates.
        tally.SelectValue(first + 3);
        EXPECT_EQ(tally.centredItem, tally.GetChild(3));
        EXPECT_EQ(tally.CentredDistance(), 0) << first;
        EXPECT_EQ(tally.GetSelectedValue(), first + 3);
    }
}

TEST_F(WidgetTest, DropDownGrowsIn25StepsPicksOnTapOnlyAndOneIsOpenAtATime)
{
    MenuContainer frame("Frame");
    frame.anchorMode = MENU_ANCHOR_FIXED;
    frame.layoutMode = MENU_LAYOUT_STACKED;
    frame.SetRect(0, 0, 960, 640);
    // The 200 is the height of the open list, while the closed selector has its own size.
    MenuSelector* first = new MenuSelector(&frame, 200);
    MenuSelector* second = new MenuSelector(&frame, 200);
    EXPECT_EQ(first->GetSelectedValue(), -1);
    CallLog log;
    first->onChangeContext = &log;
    first->onChange = [](void* l, int v) { CallLog::Value(l, "change", v); };
    // Eight options of 40 make 320 units, more than the open height of 200, so the list needs its
    // scroll bar. The first option becomes the selected one without a call to onChange.
    for (int i = 0; i < 8; ++i)
        first->AddOption(new ProbeItem(300, 40), 100 + i);
    EXPECT_EQ(first->list.scrollBarEnabled, 1) << "content taller than the open height";
    EXPECT_EQ(first->GetSelectedValue(), 100);

    first->OnPointerDown(first->x + 5, first->y + 5);
    int steps = 0;
    // Growing to 200 units in 25 updates is 8 units an update on average. The limit of 100 keeps a
    // list that never stops growing from hanging the test.
    while (first->animating && steps < 100)
    {
        first->Update();
        ++steps;
    }
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(first->list.height, 200);

    // A one-pixel scroll makes the press a drag: nothing is picked.
    MenuItem* option = first->list.GetChild(1);
    const int ox = option->x + 10, oy = option->y + 10;
    first->OnPointerDown(ox, oy);
    first->OnPointerMove(ox, oy - 1);
    first->OnPointerUp(ox, oy - 1);
    EXPECT_TRUE(first->IsOpen());
    EXPECT_TRUE(log.calls.empty());
    // The one-unit scroll moved the options, so the position is taken from the list again.
    option = first->list.GetChild(2);
    first->OnPointerDown(option->x + 10, option->y + 10);
    first->OnPointerUp(option->x + 10, option->y + 10);
    EXPECT_FALSE(first->IsOpen());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"change:102"}));

    // Opens the first selector again so that the press on the second one has something to close.
    first->OnPointerDown(first->x + 5, first->y + 5);
    second->OnPointerDown(second->x + 5, second->y + 5);
    EXPECT_FALSE(first->IsOpen());
    EXPECT_EQ(MenuSelector::GetOpenSelector(), second);
    EXPECT_EQ(log.calls.size(), 1u) << "closing by another selector reports nothing";
}

TEST_F(WidgetTest, CounterKeepsAtMost500ValuesAndFormatsThreeDigits)
{
    static int s_reports = 0;
    // The override counts the reports and answers "continue", so a failed check in the counter
    // doesn't stop the test. The count is static because the lambda has no captures.
    SetAssertAnswerOverride([](const char*, const char*) {
        ++s_reports;
        return static_cast<int>(ASSERT_ANSWER_CONTINUE);
    });
    // Indices 0 to 499 are exactly 500 values. The last argument is the step between values, so
    // the last value is 499 * 2 = 998.
    SpriteCounter fine(0, 499, nullptr, nullptr, 1, 2);
    EXPECT_EQ(s_reports, 0);
    EXPECT_EQ(fine.values[499], 998);
    // Ending at 500 would take 501 values. The counter reports this once and cuts the range to its
    // tables.
    SpriteCounter over(0, 500, nullptr, nullptr, 1, 1);
    EXPECT_EQ(s_reports, 1);
    EXPECT_EQ(over.lastIndex, 499) << "the tables end at 499";

    const struct
    {
        // Values below 100 are filled up with zeros to three digits. A negative value is written
        // as it is, without zeros.
        int value;
        std::u16string text;
    } cases[] = {{7, u"007"}, {42, u"042"}, {123, u"123"}, {0, u"000"}, {-5, u"-5"}};
    for (const auto& c : cases)
    {
        char16_t buffer[SpriteCounter::kTextUnits];
        FormatThreeDigits(c.value, buffer);
        EXPECT_EQ(std::u16string(buffer), c.text) << c.value;
    }
}

TEST_F(WidgetTest, CounterSettlesOnTheNearestRowAfterASlowDragAndComesToRestAfterAFlick)
{
    SpriteCounter counter(0, 20, nullptr, nullptr, 1, 1);
    counter.rowPitch = 40;
    counter.OnPointerDown(0, 300);
    // The counter stands on its first value, and nothing lies before it, so the drag must leave no
    // offset behind.
    counter.OnPointerMove(0, 310); // down past the first value: refused
    EXPECT_EQ(counter.dragOffset, 0.0f);
    // Ends in steps of 5 units, slow enough that the release is not taken for a flick. The 45
    // units make one row of 40, and the remaining 5 are dropped when the counter settles.
    for (int y = 295; y >= 255; y -= 5)
        counter.OnPointerMove(0, y);
    counter.OnPointerUp(0, 255);
    EXPECT_FALSE(counter.flicking);
    EXPECT_EQ(counter.currentIndex, 1) << "45 units up is one row of 40";
    EXPECT_EQ(counter.dragOffset, 0.0f);

    counter.OnPointerDown(0, 300);
    counter.OnPointerMove(0, 280);
    counter.OnPointerMove(0, 250); // 30 units in the last move: a flick
    counter.OnPointerUp(0, 250);
    EXPECT_TRUE(counter.flicking);
    // Bounded like the other loops, so a flick that never ends fails the check below.
    for (int i = 0; i < 200 && counter.flicking; ++i)
        counter.Update();
    EXPECT_FALSE(counter.flicking);
    // The drag alone covers 50 units, about one row from index 1. An index above 2 shows that the
    // flick carried the counter on, and it must still stop within the range.
    EXPECT_GT(counter.currentIndex, 2);
    EXPECT_LE(counter.currentIndex, 20);
    EXPECT_EQ(counter.dragOffset, 0.0f);

    counter.SetIndex(20);
    counter.Activate();
    EXPECT_EQ(counter.currentIndex, 0) << "activation wraps past the last";
}

TEST_F(WidgetTest, RotatorTurnsOncePerSecondAndStaysBelowOneTurn)
{
    SpriteRotator rotator(-1, -1, nullptr);
    // Twelve updates are half a second and so half a turn, which is pi. A whole turn takes 24.
    for (int i = 0; i < 12; ++i)
        rotator.Update();
    EXPECT_NEAR(rotator.angle, 3.14159f, 1e-3f);
    for (int i = 0; i < 36; ++i)
    {
        rotator.Update();
        EXPECT_LE(rotator.angle, SpriteRotator::kTurn);
    }
    // After two whole turns, rounding may leave the angle just above 0 or just below a full turn.
    // The smaller of the two distances accepts both.
    const float rest = std::fmod(rotator.angle, SpriteRotator::kTurn);
    EXPECT_NEAR(std::fmin(rest, SpriteRotator::kTurn - rest), 0.0f, 1e-3f) << "two seconds: two whole turns";
    EXPECT_EQ(rotator.width, 1) << "without sprite the rotator is 1 x 1";
}
