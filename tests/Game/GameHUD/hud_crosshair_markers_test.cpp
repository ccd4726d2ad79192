// The tank crosshair's line search, texts and sweep, its spread ring's geometry, and the on-screen markers:
// which objects get one, edge arrows, distance scale, the locked target's colour, detection fade, life bar
// trail and draw order.
#include "Game/GameHUD/HEMapView.h"
#include "Game/GameHUD/HEScreen.h"
#include "Game/GameHUD/HudCrosshairTank.h"
#include "Game/GameHUD/HudGappedCircle.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/Input/MapPanKeys.h"
#include "Game/Screens/DebugCommand.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "support/NarrowText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr float kDeg = 0.017453292f;
} // namespace

TEST(TankCrosshair, SearchesCastRaysOfAtMost300MetresUpTo1500AndNothingForBadLengths)
{
    struct Case
    {
        float length;
        int rays;
        float step;
    } cases[] = {
        {312.0f, 2, 300.0f},   // the first search of a fresh crosshair
        {323.88f, 2, 300.0f},  // the second
        {120.0f, 1, 120.0f},   // a lock 120 m away: one segment of its length
        {1500.0f, 5, 300.0f},  // past the lock: five of 300 m
        {300.0f, 1, 300.0f},
        {1e9f, 5, 300.0f},     // a stray lock distance is cut at 1500 m
        {0.0f, 0, 0.0f},
        {-4.0f, 0, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
        {std::numeric_limits<float>::infinity(), 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        float step = -1.0f;
        EXPECT_EQ(HudCrosshairTank::SearchSteps(c.length, &step), c.rays) << c.length;
        EXPECT_FLOAT_EQ(step, c.step) << c.length;
    }
}

TEST(TankCrosshair, RangeSpeedAndReloadTexts)
{
    char16_t text[64];
    const struct
    {
        float metres;
        const char* shown;
    } ranges[] = {{1234.0f, "1.23Km"}, {850.0f, "850m"}, {-1.0f, ">1km"}, {0.0f, ">1km"}};
    for (const auto& r : ranges)
    {
        HudCrosshairTank::FormatRange(r.metres, text, 64);
        EXPECT_EQ(Narrow(text), r.shown) << r.metres;
    }
    EXPECT_FALSE(HudCrosshairTank::FormatSpeed(0.5f, text, 64)); // 1.8 km/h
    ASSERT_TRUE(HudCrosshairTank::FormatSpeed(0.6f, text, 64));  // 2.16 km/h
    EXPECT_EQ(Narrow(text), "2 KPH");
    ASSERT_TRUE(HudCrosshairTank::FormatSpeed(-10.0f, text, 64)); // backwards shows too
    EXPECT_EQ(Narrow(text), "-36 KPH");

    const struct
    {
        float progress;
        bool drawn;
        float from, to;
    } sweeps[] = {{0.0f, true, -0.23f, 0.23f}, {0.5f, true, -0.23f, 0.0f}, {0.99f, false, 0, 0}, {1.0f, false, 0, 0},
                  {-3.0f, true, -0.23f, 0.23f}};
    for (const auto& s : sweeps)
    {
        float from = 9, to = 9;
        EXPECT_EQ(HudCrosshairTank::GetSweep(s.progress, &from, &to), s.drawn) << s.progress;
        if (s.drawn)
        {
            EXPECT_NEAR(from, s.from, 1e-6f) << s.progress;
            EXPECT_NEAR(to, s.to, 1e-6f) << s.progress;
        }
    }
}

TEST(TankCrosshair, LabelsLastTheirTimeAndAnEmptyTextClearsThem)
{
    HudCrosshairTank cross(nullptr, nullptr);
    cross.SetLabel(u"RELOAD", 1.5f);
    EXPECT_EQ(Narrow(cross.label), "RELOAD");
    EXPECT_FLOAT_EQ(cross.labelTime, 1.5f);
    cross.SetLabel(u"", 3.0f);
    EXPECT_EQ(cross.label[0], 0);
    EXPECT_FLOAT_EQ(cross.labelTime, 0.0f);
    std::u16string longText(300, u'x');
    cross.SetLabel(longText.c_str(), 1.0f);
    EXPECT_EQ(Narrow(cross.label).size(), 127u);
}

// With the UI scale 1 a fresh ring is white, radius 129, stroke 128..130; the gaps sit at 45 degrees of each
// quarter (points at 40.5, 45 and 49.5) and 36 and 54 are lit; the last two triangles close onto the first pair.
TEST(SpreadRing, AFreshRingHasItsRadiusStrokeGapsAndClosingTriangles)
{
    const float savedScale = SpriteScale;
    SpriteScale = 1.0f;
    {
        HudGappedCircle ring;
        EXPECT_FLOAT_EQ(ring.GetRadius(), 129.0f);
        EXPECT_EQ(ring.GetColour(), Color(255, 255, 255, 255));
        EXPECT_EQ(ring.GetIndexCount(), 320);
        EXPECT_FALSE(ring.HasBuffers()) << "no device in this test";
        const VertexPosColorTex* v = ring.GetVertices();
        EXPECT_NEAR(v[0].x, 130.0f, 1e-3f); // point 0 at angle 0: outer edge
        EXPECT_NEAR(v[1].x, 128.0f, 1e-3f); // inner edge
        EXPECT_NEAR(v[0].y, 0.0f, 1e-3f);

        // Point i stands at 360 - 4.5 i degrees.
        auto pointAt = [](float degrees) { return int(std::lround((360.0f - degrees) / 4.5f)) % 80; };
        for (float lit : {0.0f, 36.0f, 54.0f, 90.0f, 126.0f, 180.0f, 270.0f})
            EXPECT_FALSE(ring.GetGapMarks()[pointAt(lit)]) << lit;
        for (float quarter : {0.0f, 90.0f, 180.0f, 270.0f})
            for (float gap : {40.5f, 45.0f, 49.5f})
                EXPECT_TRUE(ring.GetGapMarks()[pointAt(quarter + gap)]) << quarter + gap;
        int gaps = 0;
        for (bool g : ring.GetGapMarks())
            gaps += g ? 1 : 0;
        EXPECT_EQ(gaps, 12);
        // A gap point's strip to the next point is transparent, and so is the next point's first pair.
        const int g = pointAt(45.0f);
        EXPECT_EQ(v[4 * g + 2].a, 0);
        EXPECT_EQ(v[4 * (g + 1) + 0].a, 0);
        EXPECT_EQ(v[4 * pointAt(36.0f) + 2].a, 255);

        const uint16_t* idx = ring.GetIndices();
        const int n = HudGappedCircle::kIndexCount;
        const uint16_t last[6] = {318, 319, 0, 319, 1, 0};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(idx[n - 6 + k], last[k]) << k;
        const uint16_t first[6] = {0, 1, 2, 1, 2, 3};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(idx[k], first[k]) << k;

        // Red at radius 0 collapses to a point two half widths across; nothing is clamped.
        ring.SetRadiusAndColour(0.0f, Color(255, 0, 0, 255));
        EXPECT_EQ(ring.GetColour(), Color(255, 0, 0, 255));
        EXPECT_NEAR(v[0].x - v[1].x, 2.0f, 1e-4f);
        // Point 54's strip (to 49.5) is lit; point 36 follows 40.5, a gap point, so its first pair is clear.
        EXPECT_EQ(v[4 * pointAt(54.0f)].r, 255);
        EXPECT_EQ(v[4 * pointAt(54.0f)].g, 0);
        EXPECT_EQ(v[4 * pointAt(36.0f)].a, 0);
    }
    SpriteScale = savedScale;
}

namespace
{
// An object whose HUD flags, team, life and place a test sets.
class MarkedObject : public GameObject
{
public:
    MarkedObject(bool onHud, bool onMap, uint8_t team, const Vector3& at)
    {
        m_showOnHud = onHud ? 1 : 0;
        m_showOnMap = onMap ? 1 : 0;
        m_markerFlag = 1;
        m_enabled = 1;
        StoreTeamId(team);
        SetPosition(at);
    }
};

// A match with teams, a scene whose camera sees with identity matrices (normalised x = world x, y = -world
// y, in front for negative z), and a HUD whose owner stands at the origin.
class MarkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedW = ScreenWidth;
        savedH = ScreenHeight;
        ScreenWidth = 1280;
        ScreenHeight = 720;
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        scene.frustum.Update(Matrix(), Matrix());
        savedTier = g_GraphicsInfo.qualityTier;
        g_GraphicsInfo.qualityTier = 0;
        FrameTime = 1.0f / 24.0f;
        hud.SetOwner(&owner);
        viewer.SetOwningHud(&hud);
        viewer.Show();
        AutoAimer::GetInstance()->Reset();
    }
    void TearDown() override
    {
        viewer.ClearEntities();
        hud.SetOwner(nullptr);
        AutoAimer::GetInstance()->Reset();
        g_GraphicsInfo.qualityTier = savedTier;
        SetCurrentGameMode(nullptr);
        ScreenWidth = savedW;
        ScreenHeight = savedH;
    }
    HEScreenEntity* Add(MarkedObject& object) { return static_cast<HEScreenEntity*>(viewer.AddEntity(&object)); }
    // Updates until the fade-in is complete.
    void Settle(HEScreenEntity* marker)
    {
        for (int i = 0; i < 30; ++i)
            marker->Update();
    }

    GameMode* mode = nullptr;
    Scene scene;
    TankHUD hud;
    HEScreen viewer{nullptr, nullptr};
    MarkedObject owner{true, true, 0, Vector3(0, 0, 0)};
    int32_t savedTier = 0;
    int savedW = 0, savedH = 0;
};
} // namespace

TEST_F(MarkerTest, OnlyObjectsShownOnTheHudOrTheMapGetAMarker)
{
    MarkedObject neither(false, false, 1, Vector3(0, 0, -10));
    MarkedObject mapOnly(false, true, 1, Vector3(0, 0, -10));
    MarkedObject hudOnly(true, false, 1, Vector3(0, 0, -10));
    EXPECT_EQ(viewer.AddEntity(&neither), nullptr);
    EXPECT_NE(viewer.AddEntity(&mapOnly), nullptr);
    HEScreenEntity* marker = Add(hudOnly);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(viewer.GetEntityCount(), 2);
    Settle(marker);
    EXPECT_TRUE(marker->GetDisplayFlag3());
    hudOnly.SetEnabled(false); // a disabled object hides its marker
    marker->Update();
    EXPECT_FALSE(marker->GetDisplayFlag3());
    EXPECT_EQ(marker->shown, 0);
}

TEST_F(MarkerTest, OffScreenEnemiesBecomeEdgeArrowsAndFriendsShowNone)
{
    struct Case
    {
        const char* name;
        Vector3 at;
        uint8_t team;
        bool edge, visible;
    } cases[] = {
        {"enemy at x 1.02: in place", Vector3(1.02f, 0, -10), 1, false, true},
        {"enemy at x 1.05: edge arrow", Vector3(1.05f, 0, -10), 1, true, true},
        {"enemy behind the camera: edge arrow", Vector3(0.3f, 0.2f, 10), 1, true, true},
        {"friend at x 1.05: no arrow", Vector3(1.05f, 0, -10), 0, true, false},
    };
    for (const Case& c : cases)
    {
        MarkedObject object(true, false, c.team, c.at);
        HEScreenEntity* marker = Add(object);
        ASSERT_NE(marker, nullptr) << c.name;
        Settle(marker);
        EXPECT_EQ(marker->edgeMode != 0, c.edge) << c.name;
        EXPECT_EQ(marker->GetDisplayFlag3(), c.visible) << c.name;
        if (c.edge)
        {
            // On the screen's border: one coordinate at 0 or the full width or height.
            const bool onBorder = std::fabs(marker->screenPos[0]) < 1e-3f ||
                                  std::fabs(marker->screenPos[0] - float(ScreenWidth)) < 1e-2f ||
                                  std::fabs(marker->screenPos[1]) < 1e-3f ||
                                  std::fabs(marker->screenPos[1] - float(ScreenHeight)) < 1e-2f;
            EXPECT_TRUE(onBorder) << c.name << " at " << marker->screenPos[0] << ", " << marker->screenPos[1];
            // 10 m from the owner: 1.5 - 0.1.
            EXPECT_NEAR(marker->scale, 1.4f, 1e-3f) << c.name;
        }
        viewer.RemoveEntity(&object);
    }
}

TEST_F(MarkerTest, BehindTheCameraTheArrowPointsAwayFromTheMirroredPoint)
{
    MarkedObject object(true, false, 1, Vector3(0.5f, 0.0f, 10.0f)); // behind, to the right
    HEScreenEntity* marker = Add(object);
    Settle(marker);
    ASSERT_TRUE(marker->edgeMode);
    // x = 0.5, y = -0: a zero coordinate keeps the previous angle (0); with y non-zero the mirrored point.
    EXPECT_FLOAT_EQ(marker->edgeAngle, 0.0f);
    object.SetPosition(Vector3(0.5f, -0.5f, 10.0f)); // normalised (0.5, 0.5), mirrored (-0.5, -0.5)
    marker->Update();
    EXPECT_NEAR(marker->edgeAngle, -135.0f * kDeg, 1e-4f);
    EXPECT_NEAR(marker->screenPos[0], 0.0f, 1e-3f);
    EXPECT_NEAR(marker->screenPos[1], 0.0f, 1e-3f);
}

TEST_F(MarkerTest, DistanceScaleAndTheLockedTargetsDarkerColour)
{
    HEScreenEntity marker;
    const struct
    {
        float depth, scale;
    } depths[] = {{0.0f, 1.25f}, {100.0f, 1.0f}, {200.0f, 0.75f}, {250.0f, 0.75f}};
    for (const auto& d : depths)
        EXPECT_FLOAT_EQ(marker.GetDistanceScale(d.depth), d.scale) << d.depth;
    g_GraphicsInfo.qualityTier = 2;
    EXPECT_FLOAT_EQ(marker.GetDistanceScale(0.0f), 1.0f);
    g_GraphicsInfo.qualityTier = 0;

    MarkedObject enemy(true, false, 1, Vector3(0, 0, -10));
    HEScreenEntity* m = Add(enemy);
    m->colour = Color(200, 100, 50, 255);
    m->UpdateColour(); // no player unit: the colour stays
    EXPECT_EQ(m->colour, Color(200, 100, 50, 255));
    AutoAimer::GetInstance()->target = &enemy;
    m->UpdateColour();
    EXPECT_EQ(m->colour, ScaleColor(Color(200, 100, 50, 255), 0.9f));
}

TEST_F(MarkerTest, DetectionBelowTwoFadesTheMarkerUnlessItIsAlwaysShown)
{
    MarkedObject enemy(true, false, 1, Vector3(0, 0, -10));
    HEScreenEntity* marker = Add(enemy);
    Settle(marker);
    EXPECT_FLOAT_EQ(marker->alpha, 1.0f); // the match has no sighting: fully seen
    // With a sighting that has both on record but no way to see: detection 0 fades the marker out.
    auto* sighting = new GameObjectSighting();
    mode->SetSighting(sighting); // owned by the mode
    sighting->AddObject(&owner);
    sighting->AddObject(&enemy);
    sighting->SetHiddenFromSphere(&enemy, true);
    sighting->SetHiddenFromCone(&enemy, true);
    marker->Update();
    EXPECT_FLOAT_EQ(marker->visibility, 0.0f);
    EXPECT_FALSE(marker->GetDisplayFlag3());
    // Always shown: full alpha whatever the detection, until its first event value asks for the fade again.
    marker->SetObjective(true);
    marker->markA = 0;
    marker->Update();
    EXPECT_FLOAT_EQ(marker->alpha, 1.0f);
    EXPECT_TRUE(marker->GetDisplayFlag3());
    marker->markA = 1;
    marker->Update();
    EXPECT_FALSE(marker->GetDisplayFlag3());
    sighting->RemoveObject(&enemy);
    sighting->RemoveObject(&owner);
}

TEST_F(MarkerTest, TheHudDebugSwitchShowsEveryEnemyTheSightingHidesAndNoFriend)
{
    MarkedObject enemy(true, false, 1, Vector3(0, 0, -10)), friendly(true, false, 0, Vector3(1, 0, -10));
    HEScreenEntity* enemyMarker = Add(enemy);
    HEScreenEntity* friendMarker = Add(friendly);
    auto* sighting = new GameObjectSighting();
    mode->SetSighting(sighting); // owned by the mode
    sighting->AddObject(&owner);
    for (MarkedObject* o : {&enemy, &friendly})
    {
        sighting->AddObject(o);
        sighting->SetHiddenFromSphere(o, true);
        sighting->SetHiddenFromCone(o, true);
    }
    enemyMarker->Update();
    friendMarker->Update();
    ASSERT_FALSE(enemyMarker->GetDisplayFlag3());
    // The console's "debug hud" turns the switch on.
    std::vector<std::string> words{"hud"};
    DebugCommand(&words);
    ASSERT_TRUE(DebugGraphicUtils::Instance()->hudAllEnemies);
    enemyMarker->Update();
    friendMarker->Update();
    EXPECT_TRUE(enemyMarker->GetDisplayFlag3());
    EXPECT_FLOAT_EQ(enemyMarker->alpha, 1.0f);
    EXPECT_FALSE(friendMarker->GetDisplayFlag3()) << "only enemies";
    DebugCommand(&words);
    EXPECT_FALSE(DebugGraphicUtils::Instance()->hudAllEnemies);
    enemyMarker->Update();
    EXPECT_FALSE(enemyMarker->GetDisplayFlag3());
    sighting->RemoveObject(&enemy);
    sighting->RemoveObject(&friendly);
    sighting->RemoveObject(&owner);
}

TEST_F(MarkerTest, ASecondViewMovesMarkersByHalfTheDifferenceOfTheViewportOffsets)
{
    MarkedObject enemy(true, false, 1, Vector3(0, 0, -10)), behind(true, false, 1, Vector3(0.3f, 0.2f, 10));
    HEScreenEntity* marker = Add(enemy);
    HEScreenEntity* arrow = Add(behind);
    Settle(marker);
    Settle(arrow);
    EXPECT_FLOAT_EQ(marker->adjustedPos[0], 640.0f);
    EXPECT_FLOAT_EQ(marker->adjustedPos[1], 360.0f);
    SceneSecondaryView second;
    second.viewportX = 100.0f;
    second.viewportY = 40.0f;
    second.mainViewportX = 20.0f;
    scene.secondaryView = &second;
    for (HEScreenEntity* m : {marker, arrow})
    {
        m->Update();
        EXPECT_FLOAT_EQ(m->adjustedPos[0], m->screenPos[0] + 40.0f);
        EXPECT_FLOAT_EQ(m->adjustedPos[1], m->screenPos[1] + 20.0f);
    }
    EXPECT_FLOAT_EQ(marker->screenPos[0], 640.0f) << "the screen point itself stays";
    scene.secondaryView = nullptr;
}

TEST_F(MarkerTest, AHitMarkerPulsesForASecondOfGameTime)
{
    const struct
    {
        float hitTime, now, scale;
    } cases[] = {
        {-1.0f, 5.0f, 1.0f},  // never hit
        {10.0f, 10.0f, 1.5f}, // just hit
        {10.0f, 10.49f, 1.5f},
        {10.0f, 10.75f, 1.25f},
        {10.0f, 11.0f, 1.0f},
        {10.0f, 9.0f, 1.0f}, // a clock that started again (a new match)
    };
    for (const auto& c : cases)
        EXPECT_NEAR(HEScreenEntity::PulseScale(c.hitTime, c.now), c.scale, 1e-5f) << c.hitTime << " at " << c.now;
    // The stamp is the game's clock, which runs with the match's steps (and stands while it is paused).
    MarkedObject enemy(true, false, 1, Vector3(0, 0, -10));
    HEScreenEntity* marker = Add(enemy);
    const float savedGameTime = GameTime;
    GameTime = 42.0f;
    viewer.MarkHit(&enemy);
    EXPECT_FLOAT_EQ(marker->hitTime, 42.0f);
    GameTime = savedGameTime;
}

TEST(MarkerLifeBar, TheTrailFollowsLifeDownByHalfTheGapPerSecondAndJumpsUp)
{
    const struct
    {
        const char* name;
        float shown, life, maxLife, step;
        float expectShown, expectReal;
    } cases[] = {
        {"falling: trail shrinks by half the gap per second", 1.0f, 50.0f, 100.0f, 1.0f, 0.75f, 0.5f},
        {"rising: refills at once", 0.2f, 80.0f, 100.0f, 1.0f, 0.8f, 0.8f},
        {"maximum 0: empty", 1.0f, 50.0f, 0.0f, 1.0f, 0.5f, 0.0f},
        {"negative maximum: empty", 0.0f, 50.0f, -10.0f, 1.0f, 0.0f, 0.0f},
        {"life above maximum: full", 0.5f, 150.0f, 100.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        float real = -1.0f;
        EXPECT_NEAR(HEScreenEntity::StepShownLife(c.shown, c.life, c.maxLife, c.step, &real), c.expectShown, 1e-5f)
            << c.name;
        EXPECT_FLOAT_EQ(real, c.expectReal) << c.name;
    }
}

TEST_F(MarkerTest, MarkersDrawFarthestFirstAndKeysThatAreNotNumbersLast)
{
    MarkedObject a(true, false, 1, Vector3(0, 0, -5)), b(true, false, 1, Vector3(0, 0, -20)),
        c(true, false, 1, Vector3(0, 0, -10));
    Add(a);
    Add(b);
    Add(c);
    viewer.Update();
    ASSERT_EQ(viewer.GetEntityCount(), 3);
    EXPECT_EQ(viewer.GetEntity(0)->target, &b);
    EXPECT_EQ(viewer.GetEntity(1)->target, &c);
    EXPECT_EQ(viewer.GetEntity(2)->target, &a);
    viewer.GetEntity(0)->sortKey = std::numeric_limits<float>::quiet_NaN();
    viewer.GetEntity(2)->sortKey = 1e6f;
    viewer.SortEntities();
    EXPECT_EQ(viewer.GetEntity(0)->target, &a);
    EXPECT_EQ(viewer.GetEntity(1)->target, &c);
    EXPECT_EQ(viewer.GetEntity(2)->target, &b);
    // Removing one keeps the others' order.
    viewer.RemoveEntity(&c);
    EXPECT_EQ(viewer.GetEntity(0)->target, &a);
    EXPECT_EQ(viewer.GetEntity(1)->target, &b);
}

namespace
{
// A map view in a match with a tank camera (zoom 800), its markers on two allied units that can be watched.
class MapViewTest : public MarkerTest
{
protected:
    void SetUp() override
    {
        MarkerTest::SetUp();
        camera = new TankCamera();
        mode->SetCamera(camera); // owned by the mode
        map.SetOwningHud(&hud);
        map.Show();
    }
    void TearDown() override
    {
        map.ClearEntities();
        MarkerTest::TearDown();
    }
    // A marker that can be picked at the screen point.
    HEMapView* PickableAt(MarkedObject& object, float x, float y)
    {
        auto* marker = static_cast<HEMapView*>(map.AddEntity(&object));
        marker->screenPos[0] = x;
        marker->screenPos[1] = y;
        marker->ally = 1;
        marker->pickRadius = 30.0f;
        return marker;
    }

    TankCamera* camera = nullptr;
    HEViewerMapView map{nullptr, nullptr};
};
} // namespace

TEST_F(MapViewTest, PinchingZoomsWithinItsLimitsAndOnePointPinchesNothing)
{
    struct Case
    {
        const char* name;
        float zoom;
        float second[2], firstFrom[2], firstTo[2];
        float expected;
    } cases[] = {
        {"apart at 800: zoom x 0.5", 800.0f, {100, 100}, {200, 100}, {300, 100}, 400.0f},
        {"together at 800: zoom x 2, capped at 1000", 800.0f, {100, 100}, {300, 100}, {200, 100}, 1000.0f},
        {"apart at 220: nothing", 220.0f, {100, 100}, {200, 100}, {300, 100}, 220.0f},
        {"together at 1000: nothing", 1000.0f, {100, 100}, {300, 100}, {200, 100}, 1000.0f},
        {"apart at 300: down to 220", 300.0f, {100, 100}, {110, 100}, {300, 100}, 220.0f},
        {"onto the other finger: nothing", 800.0f, {100, 100}, {200, 100}, {100, 100}, 800.0f},
    };
    for (const Case& c : cases)
    {
        camera->SetOverviewHeight(c.zoom);
        map.OnTouchDown(1, int(c.firstFrom[0]), int(c.firstFrom[1]));
        map.OnTouchDown(2, int(c.second[0]), int(c.second[1]));
        map.OnTouchMove(1, int(c.firstTo[0]), int(c.firstTo[1]));
        EXPECT_FLOAT_EQ(camera->GetOverviewHeight(), c.expected) << c.name;
        map.OnTouchUp(1, 0, 0);
        map.OnTouchUp(2, 0, 0);
        EXPECT_EQ(map.firstTouchId, -1) << c.name;
        EXPECT_EQ(map.secondTouchId, -1) << c.name;
    }
}

TEST_F(MapViewTest, ATapAcrossTwoMarkersOnlyUnselectsTheFirstAndAGoneMarkerIsNotKept)
{
    MarkedObject a(false, true, 0, Vector3(0, 0, -10)), b(false, true, 0, Vector3(5, 0, -10));
    HEMapView* first = PickableAt(a, 100, 100);
    PickableAt(b, 400, 100);
    map.OnTouchDown(1, 105, 100);
    EXPECT_EQ(map.pickedMarker, first);
    EXPECT_TRUE(first->selected);
    map.OnTouchUp(1, 400, 100);
    EXPECT_FALSE(first->selected);
    EXPECT_EQ(map.pickedMarker, nullptr);
    EXPECT_EQ(hud.GetOwner(), &owner) << "no unit was watched";
    // The tap's own marker: watched (the HUD follows it).
    map.OnTouchDown(1, 100, 100);
    map.OnTouchUp(1, 101, 100);
    EXPECT_EQ(hud.GetOwner(), &a);
    hud.SetOwner(&owner);
    // A marker that goes while picked takes the reference along.
    map.OnTouchDown(1, 100, 100);
    ASSERT_EQ(map.pickedMarker, first);
    map.RemoveEntity(&a);
    EXPECT_EQ(map.pickedMarker, nullptr);
    map.OnTouchUp(1, 100, 100);
    // Edge arrows cannot be picked.
    HEMapView* second = static_cast<HEMapView*>(map.FindEntity(&b));
    second->edgeMode = 1;
    map.OnTouchDown(1, 400, 100);
    EXPECT_EQ(map.pickedMarker, nullptr);
    map.OnTouchUp(1, 400, 100);
}

TEST_F(MapViewTest, WorldPerPixelIsTwoHundredOverThePixelSpanAndNothingForNone)
{
    // With identity matrices 200 world units span 200 normalised units: 100 x the screen width pixels.
    EXPECT_NEAR(map.GetWorldPerPixel(), 200.0f / (100.0f * float(ScreenWidth)), 1e-6f);
    // A view that squeezes everything onto one point measures nothing rather than dividing by it.
    Matrix flat;
    for (float& v : flat.m)
        v = 0.0f;
    flat.m[15] = 1.0f;
    scene.frustum.Update(flat, Matrix());
    EXPECT_FLOAT_EQ(map.GetWorldPerPixel(), 0.0f);
}

TEST_F(MapViewTest, HeldPanKeysSendTheirSumEveryUpdateWhileKeyboardControlIsOn)
{
    MapPanKeys& keys = GetMapPanKeys();
    const MapPanKeys saved = keys;
    static bool held[256];
    keys.isDown = [](int action) { return action >= 0 && action < 256 && held[action]; };
    const struct
    {
        const char* name;
        bool enabled;
        int down[2]; // actions held, 0 for none
        bool sent;
        float x, y;
    } cases[] = {
        {"nothing held: a zero pan all the same", true, {0, 0}, true, 0.0f, 0.0f},
        {"left and up", true, {69, 67}, true, -10.0f, 10.0f},
        {"right and down", true, {70, 68}, true, 10.0f, -10.0f},
        {"left and right cancel", true, {69, 70}, true, 0.0f, 0.0f},
        {"keyboard control off: nothing sent", false, {69, 0}, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        std::fill(std::begin(held), std::end(held), false);
        for (int a : c.down)
            if (a > 0)
                held[a] = true;
        keys.enabled = c.enabled;
        hud.DeleteOwnedActions();
        map.Update();
        GameActionVector2* pan = nullptr;
        for (GameAction* action : hud.queue)
            if (action->id == static_cast<GameActionId>(HEViewerMapView::kPanAction))
                pan = static_cast<GameActionVector2*>(action);
        ASSERT_EQ(pan != nullptr, c.sent) << c.name;
        if (pan)
        {
            EXPECT_FLOAT_EQ(pan->value.x, c.x) << c.name;
            EXPECT_FLOAT_EQ(pan->value.y, c.y) << c.name;
        }
    }
    hud.DeleteOwnedActions();
    keys = saved;
}
