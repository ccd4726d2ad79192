// HUD objects: anchors and layout, layout from sprite placements, hit tests, touch passes through groups,
// fitting, drawing order and the layer filter, visibility masks, names and keep-on-screen.
#include "HudTestKit.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Screen size, report counter, assert answer and keep-on-screen exemption are all state outside
// the objects under test. SetUp puts them in a known state, so a test does not depend on which one
// ran before it.
class HudObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The anchor test without a parent and the keep-on-screen cases have this size worked into
        // their expected numbers.
        SetScreenSize(960, 640);
        // Failed checks inside the HUD code are counted instead of being answered the usual way,
        // so tests can provoke them and compare the count.
        SetAssertAnswerOverride(HudTestCountReport);
        HudTestReports() = 0;
        // Bad layout names are reported once per run; resetting this lets a test see a report even
        // if an earlier one used it up.
        ResetHudObjectReports();
        SetHudKeepOnScreenExempt(nullptr);
    }
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        SetHudKeepOnScreenExempt(nullptr);
        ResetScreenMetrics();
    }
    // Probes append to this through a pointer, in the order they are called; comparing it is how
    // the tests check order.
    std::vector<std::string> log;
};
} // namespace

// Kinds 0 to 8 form a grid: kind / 3 picks right, centre or left, and kind % 3 picks top, middle
// or bottom. Kind 4 gives (100, 50), and with the parent's position and the user offset the child
// lands at 10 + 100 + 1 = 111 and 20 + 50 + 2 = 72. From 9 on the child's own position is used,
// still relative to the parent: 10 + 7 + 1 = 18.
TEST_F(HudObjectTest, AnchorKindsZeroToEightOverwriteThePositionAndNineKeepsIt)
{
    struct Case
    {
        int kind;
        float x, y;
    };
    // Parent rectangle 200 x 100 at (10, 20); the position given is (7, 9); user offset (1, 2).
    const Case cases[] = {
        {0, 200, 0}, {1, 200, 50}, {2, 200, 100}, {3, 100, 0},  {4, 100, 50},
        {5, 100, 100}, {6, 0, 0},  {7, 0, 50},    {8, 0, 100}, {9, 7, 9}, {12, 7, 9},
    };
    for (const Case& c : cases)
    {
        HudObjectGroup parent(nullptr, nullptr);
        parent.SetPosition(10, 20);
        parent.SetRect(5, 5, 200, 100); // the rectangle's own x, y do not move the anchor
        auto* child = new HudObject(nullptr, nullptr);
        child->offsetX = 1;
        child->offsetY = 2;
        parent.AddChild(child, true);
        child->SetPosition(7, 9);
        child->SetAnchor(c.kind);
        child->UpdateLayout();
        EXPECT_FLOAT_EQ(child->absX, 10 + c.x + 1) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(child->absY, 20 + c.y + 2) << "kind " << c.kind;
    }
}

// SetAnchor alone refreshes the absolute position here; no UpdateLayout call is needed before
// reading it.
TEST_F(HudObjectTest, WithoutAParentTheScreenIsTheAnchorRectangle)
{
    HudObject object(nullptr, nullptr);
    object.SetAnchor(HUD_ANCHOR_BOTTOM_RIGHT);
    EXPECT_FLOAT_EQ(object.absX, 960);
    EXPECT_FLOAT_EQ(object.absY, 640);
}

TEST_F(HudObjectTest, LayoutFromANamedPlacement)
{
    bool loaded = false;
    std::unique_ptr<CSprite> sprite = MakeHudTestSprite(loaded);
    ASSERT_TRUE(loaded);
    struct Case
    {
        const char* name;
        int frame;
        int rect[4];
        float x, y;
        int reports;
    };
    // Before the lookup: rectangle (1, 1, 1, 1) at (-5, -5).
    const Case cases[] = {
        {"panel", 1, {2, 3, 20, 10}, 30, 40, 0}, // nested frame: its frame, bounding box and offset
        {"plain", -1, {1, 1, 1, 1}, 5, 6, 1},    // a plain piece: frame -1, rectangle kept, position taken
        {"missing", -1, {1, 1, 1, 1}, -5, -5, 1}, // nothing found: frame -1, nothing else changes
    };
    for (const Case& c : cases)
    {
        // A bad name is reported once until this reset, so without it "missing" would count 0
        // reports after "plain" had used up the one.
        ResetHudObjectReports();
        HudTestReports() = 0;
        HudObject object(sprite.get(), nullptr);
        // These values appear in no placement's data, so a field that the lookup leaves alone can
        // be told from one it writes.
        object.SetRect(1, 1, 1, 1);
        object.SetPosition(-5, -5);
        object.SetFrameByName(2, c.name);
        EXPECT_EQ(object.layoutFrame, c.frame) << c.name;
        EXPECT_EQ(object.currentFrame, c.frame) << c.name;
        EXPECT_EQ(object.rectX, c.rect[0]) << c.name;
        EXPECT_EQ(object.rectY, c.rect[1]) << c.name;
        EXPECT_EQ(object.rectW, c.rect[2]) << c.name;
        EXPECT_EQ(object.rectH, c.rect[3]) << c.name;
        EXPECT_FLOAT_EQ(object.absX, c.x) << c.name;
        EXPECT_FLOAT_EQ(object.absY, c.y) << c.name;
        EXPECT_EQ(HudTestReports(), c.reports) << c.name;
    }
}

// The once-only rule is shared between objects and between kinds of failure: a name that is
// missing on one object and a plain piece on another still make one report together.
TEST_F(HudObjectTest, ABadLayoutNameIsReportedOncePerRun)
{
    bool loaded = false;
    std::unique_ptr<CSprite> sprite = MakeHudTestSprite(loaded);
    HudObject a(sprite.get(), nullptr), b(sprite.get(), nullptr);
    a.SetFrameByName(2, "missing");
    b.SetFrameByName(2, "plain");
    EXPECT_EQ(HudTestReports(), 1);
}

// The edges are position plus rectangle: 100 + 10 = 110 to 140 across and 50 + 20 = 70 to 110
// down, both ends included. A margin widens all four sides, so 5 gives 105 to 145 and 65 to 115.
// The point is cut to whole numbers first, which is why 140.9 still hits and 141 does not.
TEST_F(HudObjectTest, HitTestEdgesAndMarginsAreInclusive)
{
    HudObject object(nullptr, nullptr);
    object.SetPosition(100, 50);
    object.SetRect(10, 20, 30, 40); // covers x 110..140, y 70..110
    struct Case
    {
        float margin;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {0, 110, 70, true},     {0, 140, 110, true},   {0, 140.9f, 110.9f, true}, // truncated to 140, 110
        {0, 141, 100, false},   {0, 120, 111, false},  {0, 109, 80, false},
        {5, 145, 115, true},    {5, 146, 100, false},  {5, 105, 65, true},
    };
    for (const Case& c : cases)
    {
        object.marginX = object.marginY = c.margin;
        EXPECT_EQ(object.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y << " margin " << c.margin;
    }
}

// The child covers 10 to 20 both ways. A group's empty area does not count as a hit, so a touch
// there is free for whatever lies behind the group.
TEST_F(HudObjectTest, AGroupIsHitOnlyWhereAChildIs)
{
    HudObjectGroup group(nullptr, nullptr);
    group.SetRect(0, 0, 100, 100);
    auto* child = new HudObject(nullptr, nullptr);
    group.AddChild(child, true);
    child->SetPosition(10, 10);
    child->SetRect(0, 0, 10, 10);
    EXPECT_TRUE(group.HitTest(15, 15));
    EXPECT_FALSE(group.HitTest(50, 50)); // inside the group, under no child
    EXPECT_FALSE(group.HitTest(150, 15));
}

// Both widgets cover the touched point and both report the touch as handled, so the log shows who
// was asked. Plain siblings do not hide one another: "b" gets the touch after "a" took it. The
// pass ends early only when the one that took it is a sub-group or has captures set.
TEST_F(HudObjectTest, TouchPassesEverySiblingUntilASubGroupOrCaptureHandlesIt)
{
    struct Case
    {
        const char* what;
        bool firstIsGroup;
        bool firstCaptures;
        const char* expected;
    };
    const Case cases[] = {
        {"two plain buttons both take it", false, false, "down a,down b,"},
        {"a sub-group that handled it hides it", true, false, "down a,"},
        {"a capturing widget ends the pass", false, true, "down a,"},
    };
    for (const Case& c : cases)
    {
        // The log is shared by all cases, and lines from the last one would spoil the comparison.
        log.clear();
        HudObjectGroup root(nullptr, nullptr);
        root.SetRect(0, 0, 100, 100);
        HudObject* first;
        if (c.firstIsGroup)
        {
            auto* sub = new HudObjectGroup(nullptr, nullptr);
            sub->SetRect(0, 0, 100, 100);
            // The probe is called "a" in both shapes, so the expected text depends only on whether
            // "b" was reached as well.
            sub->AddChild(new HudProbe(&log, "a", true), true);
            sub->GetChild(0)->SetRect(0, 0, 50, 50);
            first = sub;
        }
        else
        {
            auto* probe = new HudProbe(&log, "a", true);
            probe->captures = c.firstCaptures;
            probe->SetRect(0, 0, 50, 50);
            first = probe;
        }
        root.AddChild(first, true);
        auto* b = new HudProbe(&log, "b", true);
        b->SetRect(0, 0, 50, 50);
        root.AddChild(b, true);
        EXPECT_TRUE(root.OnTouchDown(3, 10, 10)) << c.what;
        std::string got;
        for (const std::string& line : log)
            got += line + ",";
        EXPECT_EQ(got, c.expected) << c.what;
        // Handling a touch through a child leaves the group's own touchId unset.
        EXPECT_EQ(root.touchId, -1);
    }
}

// A plain object stores the finger's id but still returns false, so the return value does not tell
// whether it holds a touch; touchId does. Only the finger that is held can end it: lifting finger
// 2 leaves finger 1 in place.
TEST_F(HudObjectTest, PlainObjectsHoldOneTouchAndCancelIt)
{
    HudObject object(nullptr, nullptr);
    object.SetRect(0, 0, 10, 10);
    EXPECT_FALSE(object.OnTouchDown(1, 5, 5));
    EXPECT_EQ(object.touchId, 1);
    object.OnTouchDown(2, 5, 5); // a second finger does not take over
    EXPECT_EQ(object.touchId, 1);
    object.OnTouchUp(2, 5, 5);
    EXPECT_EQ(object.touchId, 1);
    EXPECT_TRUE(object.CancelTouch());
    EXPECT_EQ(object.touchId, -1);
    // A hidden object takes no new touch, so the id stays at -1.
    object.shown = false;
    object.OnTouchDown(4, 5, 5);
    EXPECT_EQ(object.touchId, -1);
}

// The first child covers x 10 to 40 and y 20 to 30. The second covers x 45 to 55, widened by its
// margin of 2 to 43 to 57, and y 5 to 15. The union is 10 to 57 by 5 to 30, a width of 47 and a
// height of 25. With no enabled child there is nothing to unite, and the old rectangle is kept
// instead of shrinking to zero.
TEST_F(HudObjectTest, FitToChildrenTakesEnabledChildrenOnly)
{
    HudObjectGroup group(nullptr, nullptr);
    group.SetRect(1, 2, 3, 4);
    auto* a = new HudObject(nullptr, nullptr);
    auto* b = new HudObject(nullptr, nullptr);
    group.AddChild(a, true);
    group.AddChild(b, true);
    a->SetPosition(10, 20);
    a->SetRect(0, 0, 30, 10);
    b->SetPosition(50, 5);
    b->SetRect(-5, 0, 10, 10);
    b->marginX = 2;
    a->enabled = b->enabled = false;
    group.FitToChildren();
    EXPECT_EQ(group.rectX, 1); // only disabled children: unchanged
    EXPECT_EQ(group.rectW, 3);
    a->enabled = b->enabled = true;
    group.FitToChildren();
    EXPECT_EQ(group.rectX, 10);
    EXPECT_EQ(group.rectY, 5);
    EXPECT_EQ(group.rectW, 57 - 10);
    EXPECT_EQ(group.rectH, 30 - 5);
}

// The children are added as five, ten, three, so the expected order can come only from the sort.
// "ten" never sets an order, which shows that 10 is the default.
TEST_F(HudObjectTest, LowerOrdersAreDrawnLastAndTheLayerFilterFollowsTheSizeClass)
{
    bool loaded = false;
    std::unique_ptr<CSprite> sprite = MakeHudTestSprite(loaded);
    struct Case
    {
        float artScale;
        const char* expected;
    };
    // Children: "ten" (order 10, layers 2), "five" (order 5, layers 2), "three" (order 3, layers 4).
    const Case cases[] = {
        {1.0f, "ten,five,three,"}, // the lowest order is drawn last, on top
        {2.0f, "ten,five,three,"},
        {4.0f, "three,"}, // size class 4: only children with layer bit 4
    };
    for (const Case& c : cases)
    {
        log.clear();
        // The scale selects the size class the layer filter works with. At 1 and 2 all three
        // children pass; at 4 the two with layer bit 2 are left out.
        ArtScale = c.artScale;
        HudObjectGroup group(sprite.get(), nullptr);
        // With no frame of its own the group draws only its children, so the log is all there is
        // to check.
        group.currentFrame = -1; // no own frame
        auto* ten = new HudProbe(&log, "ten");
        ten->layerFlags = 2;
        auto* five = new HudProbe(&log, "five");
        five->SetOrder(5);
        five->layerFlags = 2;
        auto* three = new HudProbe(&log, "three");
        three->SetOrder(3);
        three->layerFlags = 4;
        group.AddChild(five, true);
        group.AddChild(ten, true);
        group.AddChild(three, true);
        // Adding a child does not promise the drawing order; sorting has to come before Draw for
        // the orders to count.
        group.SortChildren();
        group.Draw();
        std::string got;
        for (const std::string& line : log)
            got += line.substr(5) + ",";
        EXPECT_EQ(got, c.expected) << "size class " << c.artScale;
    }
    // Neither SetUp nor TearDown touches ArtScale, so the last case's 4 would carry over into
    // later tests.
    ArtScale = 1.0f;
}

TEST_F(HudObjectTest, AChildDrawnByItsOwnerIsSkipped)
{
    bool loaded = false;
    std::unique_ptr<CSprite> sprite = MakeHudTestSprite(loaded);
    HudObjectGroup group(sprite.get(), nullptr);
    group.currentFrame = -1;
    auto* a = new HudProbe(&log, "a");
    // The group's pass leaves such a child out, so it is up to the owner to draw it at the moment
    // it wants.
    a->drawnByOwner = true;
    group.AddChild(a, true);
    group.AddChild(new HudProbe(&log, "b"), true);
    group.Draw();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "draw b");
}

// A child is shown when its mask shares a bit with the given one: 0x5 and 0x6 have 0x4 in common,
// so "b" is shown, while 0x8 meets neither child. That last case leaves both hidden, and the
// SetChildShown call further down relies on it to be a real change.
TEST_F(HudObjectTest, VisibilityMasksAndShownChildren)
{
    HudObjectGroup root(nullptr, nullptr);
    auto* a = new HudObject(nullptr, nullptr);
    a->SetName("a");
    a->visibilityMask = 0x1;
    auto* b = new HudObject(nullptr, nullptr);
    b->SetName("b");
    b->visibilityMask = 0x6;
    root.AddChild(a, true);
    root.AddChild(b, true);
    struct Case
    {
        uint32_t mask;
        bool a, b;
    };
    const Case cases[] = {{0x1, true, false}, {0x2, false, true}, {0x5, true, true}, {0x8, false, false}};
    for (const Case& c : cases)
    {
        root.ApplyVisibilityMask(0, c.mask);
        EXPECT_EQ(a->shown, c.a) << c.mask;
        EXPECT_EQ(b->shown, c.b) << c.mask;
    }
    b->touchId = 7;
    root.SetChildShown("b", true);
    EXPECT_EQ(b->touchId, -1); // the shown flag changed: its touch is dropped
    EXPECT_TRUE(b->shown);
    EXPECT_EQ(root.FindChild("b"), b);
    EXPECT_EQ(root.FindDirectChild(""), nullptr);
}

// The sub-group is added first, so the search goes into it and finds its "x" before it gets to the
// one beside it. FindDirectChild stays on the first level. With equal names, the order in which
// children are added decides which one FindChild returns.
TEST_F(HudObjectTest, FindChildSearchesDepthFirstInChildOrder)
{
    HudObjectGroup root(nullptr, nullptr);
    auto* sub = new HudObjectGroup(nullptr, nullptr);
    auto* deep = new HudObject(nullptr, nullptr);
    deep->SetName("x");
    sub->AddChild(deep, true);
    root.AddChild(sub, true);
    auto* shallow = new HudObject(nullptr, nullptr);
    shallow->SetName("x");
    root.AddChild(shallow, true);
    EXPECT_EQ(root.FindChild("x"), deep);
    EXPECT_EQ(root.FindDirectChild("x"), shallow);
}

// The field holds 31 characters and the terminator. A longer name is cut without complaint, so two
// long names that differ only after that point become equal. Null is accepted and gives an empty
// name.
TEST_F(HudObjectTest, NamesAreCutToTheirField)
{
    HudObject object(nullptr, nullptr);
    const std::string longName(40, 'n');
    object.SetName(longName.c_str());
    EXPECT_EQ(std::strlen(object.GetName()), 31u);
    object.SetName(nullptr);
    EXPECT_STREQ(object.GetName(), "");
}

TEST_F(HudObjectTest, RemoveChildDetachesWithoutDeletingAndCancelsItsTouch)
{
    HudObjectGroup root(nullptr, nullptr);
    // The child lives on the stack, so RemoveChild must not delete it. It is also destroyed before
    // root, which would otherwise be left holding a pointer to it.
    HudObject child(nullptr, nullptr);
    root.AddChild(&child, true);
    child.touchId = 3;
    root.RemoveChild(&child);
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(child.touchId, -1);
}

// The object is brought back by changing its offset, by just the amount that sticks out: at x =
// 900 the right edge is 1000, 40 past 960, so the offset is -40, and 600 + 50 is 10 past 640. An
// object that fits gets no offset.
TEST_F(HudObjectTest, KeepOnScreenMovesTheOffsetUnlessExempt)
{
    struct Case
    {
        float x, y;
        float offsetX, offsetY;
    };
    // Screen 960 x 640, rectangle 100 x 50.
    const Case cases[] = {{-20, 10, 20, 0}, {900, 600, -40, -10}, {100, 100, 0, 0}};
    for (const Case& c : cases)
    {
        // A new object for every case, because the correction stays in the offset and would add to
        // the next result.
        HudObject object(nullptr, nullptr);
        object.SetRect(0, 0, 100, 50);
        object.SetPosition(c.x, c.y);
        object.KeepOnScreen();
        EXPECT_FLOAT_EQ(object.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(object.offsetY, c.offsetY);
    }
    // The exemption is one function for all HUD objects, set until it is replaced; TearDown clears
    // it so that later tests get the normal rule.
    SetHudKeepOnScreenExempt([](const HudObject* o) { return std::strcmp(o->GetName(), "map") == 0; });
    HudObject map(nullptr, nullptr);
    map.SetName("map");
    map.SetRect(0, 0, 100, 50);
    // The same place as the first case, where the offset became 20, so a 0 here can come only from
    // the exemption.
    map.SetPosition(-20, 10);
    map.KeepOnScreen();
    EXPECT_FLOAT_EQ(map.offsetX, 0);
}
