// Entity viewers and the HUD map: markers per target, broadcasts through the viewer list, the minimap's
// placement and border clamp, fading, which markers are seen and which are on the map.
#include "GameObjects/CurrentModeFixture.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HEMap.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameHUD/HudMap.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A map target whose map answers the test sets.
struct MapTarget : GameObject
{
    // The team is stored at construction because the sighting cases tell ally from enemy by it
    // alone; the default of 1 suits tests where the team plays no part.
    explicit MapTarget(uint8_t team = 1) : GameObject(nullptr) { StoreTeamId(team); }
    bool ShowsOnMapFar() override { return revealed; }
    bool ShowsOnMap(bool /*force*/) override { return onMap; }
    int GetIconFrame(int /*forMap*/) override { return frame; }
    // True lets an enemy count as seen past the view range, as in the case at distance 700.
    bool revealed = false;
    bool onMap = true;
    // -1 stands for having no marker frame, so the default of 5 gives a target an icon unless a
    // case takes it away.
    int frame = 5;
};
} // namespace

// A target is the key of its marker: the second AddEntity returns the pointer made by the first
// and the count stays at 1. Code that holds a marker can therefore add its target again without
// losing the marker's state.
TEST(HudViewerTest, AddingATargetTwiceKeepsOneMarker)
{
    HEViewer viewer(nullptr, nullptr);
    MapTarget a;
    HudEntity* first = viewer.AddEntity(&a);
    EXPECT_EQ(viewer.AddEntity(&a), first);
    EXPECT_EQ(viewer.GetEntityCount(), 1);
    EXPECT_EQ(first->viewer, &viewer);
    EXPECT_FALSE(viewer.enabled); // viewers start inactive for touch
    viewer.RemoveEntity(&a);
    viewer.RemoveEntity(&a); // nothing left to remove
    EXPECT_EQ(viewer.GetEntityCount(), 0);
}

TEST(HudViewerTest, BroadcastsReachEveryViewerAndSkipUnmarkedTargets)
{
    HEViewer one(nullptr, nullptr), two(nullptr, nullptr);
    HEViewerList list;
    list.AddViewer(&one);
    list.AddViewer(&two);
    MapTarget marked, unmarked;
    one.AddEntity(&marked);
    two.AddEntity(&marked);
    // The flag becomes the marker's objective state and the last two numbers become markA and
    // markB, which the loop below reads back from both viewers.
    list.BroadcastEvent(&marked, true, 0, 1);
    list.BroadcastEvent(&unmarked, true, 0, 1); // no marker: ignored
    list.SetDisplayFlag1(&marked, true);
    list.SetDisplayFlag2(&marked, false);
    list.SetDisplayFlag3(&marked, false);
    for (HEViewer* v : {&one, &two})
    {
        HudEntity* m = v->FindEntity(&marked);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->IsObjective());
        EXPECT_EQ(m->markA, 0);
        EXPECT_EQ(m->markB, 1);
        EXPECT_TRUE(m->GetDisplayFlag1());
        EXPECT_FALSE(m->GetDisplayFlag2());
        EXPECT_FALSE(m->GetDisplayFlag3());
        EXPECT_EQ(v->FindEntity(&unmarked), nullptr);
    }
    // RemoveViewer takes the viewer out of the list but leaves its markers alone. ClearEntities
    // then reaches only viewers still listed, so two is emptied while one keeps its marker.
    list.RemoveViewer(&one);
    EXPECT_FALSE(list.Contains(&one));
    list.ClearEntities();
    EXPECT_EQ(two.GetEntityCount(), 0);
    EXPECT_EQ(one.GetEntityCount(), 1);
}

// A null target still gets a marker, so the queries on a marker have to cope with no object behind
// it: they answer -1 or false instead of reaching through the pointer.
TEST(HudViewerTest, AMarkerWithoutATargetHasNoFrameAndIsNeverOnTheMap)
{
    HudMap map(nullptr, nullptr);
    HudEntity* marker = map.AddEntity(nullptr);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetMarkerFrame(1), -1);
    EXPECT_FALSE(map.IsOnMap(marker));
    EXPECT_FALSE(map.IsMarkerSeen(marker, 0.0f));
}

// One step of 0.25 s leaves 0.75, so a blink starts at 1 second. The second 0.0 in the list checks
// that the time stops at zero and does not go negative.
TEST(HudViewerTest, BlinkingRunsDownWithTheStep)
{
    HudEntity marker;
    FrameTime = 0.25f;
    marker.StartBlink(true);
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (float t : expected)
    {
        marker.Update();
        EXPECT_FLOAT_EQ(marker.GetBlinkTime(), t);
    }
    EXPECT_FALSE(marker.IsBlinking());
    // FrameTime is shared state that outlives this test, so the usual step is put back for the
    // tests that run after it.
    FrameTime = 1.0f / 30.0f;
}

// World units are scaled by half the rectangle over the range: with a height of 100 and a range of
// 500, 250 units become 250 / 500 * 50 = 25. Negative z is up on the map, so a target ahead has a
// negative y. The rotation turns the offset as well, which is why a target on +x moves to the top
// at -pi/2.
TEST(HudMapTest, MinimapPlacementAndBorderClamp)
{
    struct Case
    {
        const char* what;
        float dx, dz, rotation, range;
        float x, y; // offset from the centre, rectangle height 100
        // Tells a marker pulled back to the border from one that belongs there: at exactly the
        // range the marker lies on the border and this stays false.
        bool clamped;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {"at the range straight ahead: top border, full size", 0, -500, 0, 500, 0, -50, false},
        {"half the range ahead", 0, -250, 0, 500, 0, -25, false},
        {"beyond the range ahead: clamped onto the top", 0, -1000, 0, 500, 0, -50, true},
        {"beyond, diagonally: clamped into the corner", -1000, -1000, 0, 500, -50, -50, true},
        {"behind", 0, 250, 0, 500, 0, 25, false},
        {"to the right", 250, 0, 0, 500, 25, 0, false},
        {"facing +x (rotation -pi/2): the right is ahead", 250, 0, -pi / 2, 500, 0, -25, false},
        {"a range of 0: away from the centre lies on the border", 0, -10, 0, 0, 0, -50, true},
        {"a range of 0: at the centre stays there", 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // The outputs start at values no case expects, and the flag at the opposite of the
        // expected one, so a result the call leaves unwritten fails the checks.
        float x = 99, y = 99;
        bool clamped = !c.clamped;
        HudMap::PlaceOnMinimap(c.dx, c.dz, c.rotation, c.range, 100, &x, &y, &clamped);
        // A quarter turn by a rounded pi does not come out exact, hence the tolerance.
        EXPECT_NEAR(x, c.x, 1e-3f) << c.what;
        EXPECT_NEAR(y, c.y, 1e-3f) << c.what;
        EXPECT_EQ(clamped, c.clamped) << c.what;
    }
}

TEST(HudMapTest, FadeOutTakesAboutThreeSecondsAndFadeInHalfASecond)
{
    struct Case
    {
        float fade;
        bool seen;
        float dt;
        float expected;
    };
    const Case cases[] = {
        {1.0f, false, 1.0f, 0.67f},  {1.0f, false, 3.0f, 0.01f}, {1.0f, false, 4.0f, 0.0f},
        {0.0f, true, 0.25f, 0.5f},   {0.0f, true, 0.5f, 1.0f},   {0.9f, true, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HudMap::StepFade(c.fade, c.seen, c.dt), c.expected, 1e-5f) << c.fade << " " << c.seen;
}

TEST(HudMapTest, WorldHalfSizeFallsBackTo5000)
{
    EXPECT_FLOAT_EQ(HudMap::GetWorldHalfSize(), 5000.0f); // no scene here
}

// Adds nothing to CurrentModeTest; it gives the tests that need a current game mode a group of
// their own.
class HudMapSeenTest : public CurrentModeTest
{
};

// An ordinary enemy has to pass two tests: a sighting, held in visibility, and the view range,
// which a revealed target may exceed. An ally passes with neither, even at 5000. An objective with
// markA 0 also skips both, but with markA 1 it is judged like any other marker, so the unsighted
// one at 100 stays hidden.
TEST_F(HudMapSeenTest, EnemiesBeyondTheViewRangeNeedToBeRevealed)
{
    MapTarget viewer(1);
    HudMap map(nullptr, nullptr);
    map.followed = &viewer; // view range 600
    struct Case
    {
        const char* what;
        uint8_t team;
        bool revealed;
        float visibility;
        float distance;
        bool objective;
        uint8_t markA;
        bool seen;
    };
    const Case cases[] = {
        {"ally far away", 1, false, 0.0f, 5000, false, 0, true},
        {"enemy near and sighted", 2, false, 10.0f, 100, false, 0, true},
        {"enemy near, not sighted", 2, false, 0.0f, 100, false, 0, false},
        {"enemy beyond the view range", 2, false, 10.0f, 700, false, 0, false},
        {"enemy beyond the view range, revealed", 2, true, 10.0f, 700, false, 0, true},
        {"objective without stealth", 2, false, 0.0f, 9000, true, 0, true},
        {"objective with stealth follows the rules", 2, false, 0.0f, 100, true, 1, false},
    };
    for (const Case& c : cases)
    {
        MapTarget target(c.team);
        target.revealed = c.revealed;
        HudEntity* marker = map.AddEntity(&target);
        marker->visibility = c.visibility;
        marker->SetObjective(c.objective);
        marker->markA = c.markA;
        EXPECT_EQ(map.IsMarkerSeen(marker, c.distance), c.seen) << c.what;
        // The target dies at the end of this pass, so its marker has to go first. The next target
        // may get the same address, and AddEntity would then hand back the old marker with its old
        // state.
        map.RemoveEntity(&target);
    }
}

// An ordinary marker needs both a frame other than -1 and a true answer from ShowsOnMap; the
// second and third cases each lack one. The last case lacks both and is kept by the objective flag
// alone.
TEST_F(HudMapSeenTest, OnTheMapNeedsAFrameAndTheTargetsMapTest)
{
    HudMap map(nullptr, nullptr);
    struct Case
    {
        int frame;
        bool onMap;
        bool objective;
        bool onMapExpected;
    };
    const Case cases[] = {
        {5, true, false, true},  {-1, true, false, false}, {5, false, false, false},
        {-1, false, true, true}, // objectives stay while their object lives
    };
    for (const Case& c : cases)
    {
        MapTarget target;
        target.frame = c.frame;
        target.onMap = c.onMap;
        HudEntity* marker = map.AddEntity(&target);
        marker->SetObjective(c.objective);
        EXPECT_EQ(map.IsOnMap(marker), c.onMapExpected) << c.frame << c.onMap << c.objective;
        map.RemoveEntity(&target);
    }
}

TEST_F(HudMapSeenTest, MarkersWithoutASightingSeeFully)
{
    MapTarget owner(1), target(2);
    GameHUD* hud = new GameHUD();
    mode->SetHud(hud);
    hud->SetOwner(&owner);
    HudMap map(nullptr, nullptr);
    map.SetOwningHud(hud);
    HudEntity* marker = map.AddEntity(&target);
    // Update refreshes visibility from the mode. The target is on the other team, and without a
    // sighting it gets 10, the value the sighted enemies have in the cases above.
    marker->Update();
    EXPECT_FLOAT_EQ(marker->visibility, 10.0f); // the mode has no sighting
    // The HUD is dropped here, while the object set as its owner is still alive; the locals are
    // destroyed only after this line.
    mode->SetHud(nullptr);
}
