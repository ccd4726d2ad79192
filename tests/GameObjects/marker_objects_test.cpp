// Objects that mark places: way points, race markings, spawn points, proxies and the team AI base.
#include "GameObjects/VectorNear.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/RacePathMarkingsDef.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMap/Script/defs/WayPointDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ProxyObject.h"
#include "SDK/GameObjects/RacePathMarkingsObject.h"
#include "SDK/GameObjects/SpawnPointObject.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/GameObjects/WayPointObject.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Builds marker objects from definitions and checks their progress, effects and map icons without
// running a whole match. Effects, particle configurations and object ids are shared between tests,
// so they are cleared both before and after each one. A test that wants an effect registers its
// configuration before creating the object; without it the object simply has none.
class MarkerObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearEffects();
        PCfgMgr::Reset();
        ClearObjectIds();
    }
    void TearDown() override
    {
        // Objects go first, while the effects they may still refer to exist. Their definitions
        // live on until the fixture is destroyed.
        objects.clear();
        ClearEffects();
        PCfgMgr::Reset();
        ClearObjectIds();
    }
    // A race course over owned points (not created: the tests drive it).
    RacePathMarkingsObject* Course(std::initializer_list<Vector3> at)
    {
        // Each course keeps its own definition: an earlier course's object still reads its own.
        courses.push_back(std::make_unique<RacePathMarkingsDef>());
        // The raw pointer stays valid when the vector grows, since only the unique_ptr moves and
        // not the definition.
        RacePathMarkingsDef* course = courses.back().get();
        for (const Vector3& p : at)
        {
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->pos = p;
            course->AddPoint(points.back().get());
        }
        auto* markings = new RacePathMarkingsObject(course);
        objects.emplace_back(markings);
        // Init runs once all points have been added, and the fixture already owns the object by
        // then.
        markings->Init();
        return markings;
    }

    // Members are destroyed in reverse order, so courses go before the points they refer to.
    std::vector<std::unique_ptr<MapPointDef>> points;
    std::vector<std::unique_ptr<RacePathMarkingsDef>> courses;
    std::vector<std::unique_ptr<GameObject>> objects;
};
} // namespace

TEST_F(MarkerObjectsTest, TwoPointCourseFinishesPastItsSecondPlane)
{
    PCfgMgr::Register("way_point_beam.psc");
    RacePathMarkingsObject* race = Course({{0, 0, 0}, {0, 0, -100}});
    ASSERT_EQ(race->GetPointCount(), 2);
    // Index 0: through point 0, facing point 1; both beams stand.
    EXPECT_TRUE(race->IsPlaneMode());
    // The direction from point 0 to point 1 is (0, 0, -100), which normalises to (0, 0, -1).
    ExpectNear(race->GetPlaneNormal(), Vector3(0, 0, -1));
    EXPECT_FLOAT_EQ(race->GetPlaneD(), 0.0f);
    ASSERT_NE(race->GetCurrentBeam(), nullptr);
    ASSERT_NE(race->GetNextBeam(), nullptr);
    ExpectNear(race->GetNextBeam()->position, Vector3(0, 0, -100));

    // The rows are cumulative: one race is moved through them in order, so each index depends on
    // the rows before it.
    const struct
    {
        Vector3 player;
        int index;
    } steps[] = {
        {{0, 0, 5}, 0},     // behind the start
        {{50, 9, -1}, 1},   // past the first plane, anywhere along it
        {{0, 0, -99}, 1},   // not yet at the second
        {{0, 0, -101}, 2},  // past it: finished
        {{0, 0, -500}, 2},  // nothing more changes
    };
    for (const auto& s : steps)
    {
        // A point p is past the plane when normal . p + D is above 0. For the second plane, z =
        // -99 gives 99 - 100 = -1, still behind, and z = -101 gives 1, past it.
        race->CheckPosition(s.player);
        EXPECT_EQ(race->GetCurrentIndex(), s.index) << s.player.z;
        if (s.index == 1)
        {
            // The last point faces away from the one before it.
            ExpectNear(race->GetPlaneNormal(), Vector3(0, 0, -1));
            EXPECT_NEAR(race->GetPlaneD(), -100.0f, 0.01f); // the fast normalisation
            // Index 1 is the last of two points, so no further beam is left to show.
            EXPECT_EQ(race->GetNextBeam(), nullptr);
        }
    }
    // Finished means the index has reached the point count, here 2; both beams are gone by then.
    EXPECT_TRUE(race->IsFinished());
    EXPECT_EQ(race->GetCurrentBeam(), nullptr);
    EXPECT_EQ(race->GetNextBeam(), nullptr);

    // Going back to index 0 also brings the current beam back.
    race->Restart();
    EXPECT_EQ(race->GetCurrentIndex(), 0);
    EXPECT_NE(race->GetCurrentBeam(), nullptr);
}

TEST_F(MarkerObjectsTest, OnePointCourseAdvancesWithinTenMetresOnTheGround)
{
    // A single point gives no direction for a plane, so the course uses distance instead.
    RacePathMarkingsObject* race = Course({{100, 50, 100}});
    EXPECT_FALSE(race->IsPlaneMode());
    EXPECT_EQ(race->GetCurrentBeam(), nullptr); // no beam configuration: no effect, no error
    // 11 away along z, just outside the radius of 10.
    race->CheckPosition(Vector3(100, 50, 111));
    EXPECT_EQ(race->GetCurrentIndex(), 0);
    // Offsets of 6 and 7 give sqrt(36 + 49), about 9.2, which is inside 10 although the height
    // differs by 550.
    race->CheckPosition(Vector3(106, -500, 107)); // height ignored
    EXPECT_TRUE(race->IsFinished());
}

TEST_F(MarkerObjectsTest, CoursesWithoutPointsOrWithCoincidingPointsStaySound)
{
    // With no points, index 0 already equals the point count, so the course starts out finished
    // and CheckPosition leaves the index alone.
    RacePathMarkingsObject* empty = Course({});
    EXPECT_TRUE(empty->IsFinished());
    empty->CheckPosition(Vector3(1, 2, 3));
    EXPECT_EQ(empty->GetCurrentIndex(), 0);

    // The first two points coincide, so their direction has length 0. Normalising it must not put
    // NaN or infinity into the plane.
    RacePathMarkingsObject* same = Course({{5, 0, 5}, {5, 0, 5}, {5, 0, -20}});
    for (float v : {same->GetPlaneNormal().x, same->GetPlaneNormal().y, same->GetPlaneNormal().z, same->GetPlaneD()})
        EXPECT_TRUE(std::isfinite(v));
    // Advance moves on without a position check. Point 1 then faces point 2, along (0, 0, -25),
    // and the normal is well defined again.
    same->Advance();
    ExpectNear(same->GetPlaneNormal(), Vector3(0, 0, -1));
}

TEST_F(MarkerObjectsTest, RaceMarkingsFollowThePlayersObject)
{
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    RacePathMarkingsObject* race = Course({{0, 0, 0}, {0, 0, -50}, {0, 0, -100}});
    GameObject player;
    // Already past the planes at z = 0 and z = -50 but not the one at -100. Each Update advances
    // by one point at most, so reaching index 2 takes two calls.
    player.SetPosition(Vector3(0, 0, -60));
    race->Update(); // no player actor yet
    EXPECT_EQ(race->GetCurrentIndex(), 0);
    GameActor actor;
    actor.SetObject(&player);
    mode->SetPlayerActor(&actor);
    race->Update();
    EXPECT_EQ(race->GetCurrentIndex(), 1);
    race->Update();
    EXPECT_EQ(race->GetCurrentIndex(), 2);
    // The actor and the player's object are locals, so the links to them are cut before they go
    // out of scope.
    mode->SetPlayerActor(nullptr);
    actor.SetObject(nullptr);
    SetCurrentGameMode(nullptr);
}

TEST_F(MarkerObjectsTest, WayPointsShowTheirEffectAndABlinkingMarker)
{
    // Only "beacon" is registered, so the "missing" row names a configuration that cannot be
    // found. Definitions give the name without the .psc ending.
    PCfgMgr::Register("beacon.psc");
    const struct
    {
        const char* particle;
        bool ground;
        float height;
        bool effect;
        float effectHeight;
    } cases[] = {
        {"beacon", true, 40.0f, true, 0.0f},   // no terrain above 0: placed at 0
        {"beacon", false, 40.0f, true, 40.0f}, // floating: its own height
        {"missing", true, 40.0f, false, 0.0f},
        {nullptr, true, 40.0f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.particle ? c.particle : "none");
        WayPointDef def;
        def.ground = c.ground;
        def.pos = Vector3(3.0f, c.height, 4.0f);
        if (c.particle)
        {
            // One byte more than strlen for the terminator: "beacon" needs 7.
            def.particleSystemFile = new char[strlen(c.particle) + 1];
            strcpy(def.particleSystemFile, c.particle);
        }
        std::unique_ptr<WayPointObject> way(static_cast<WayPointObject*>(def.NewGameObject()));
        ASSERT_NE(way, nullptr);
        EXPECT_EQ(way->AsWayPoint(), way.get());
        // The effect is there as soon as the object is created, before Init. The assertion also
        // guards the dereferences that follow.
        ASSERT_EQ(way->GetEffect() != nullptr, c.effect);
        if (c.effect)
        {
            ExpectNear(way->GetEffect()->position, Vector3(3.0f, c.effectHeight, 4.0f));
            ExpectNear(way->GetEffect()->direction, Vector3(0, 1, 0));
        }
        way->Init();
        EXPECT_EQ(way->GetIconFrame(0), WayPointObject::kMarkerFrame);
        EXPECT_TRUE(way->IsBlinking());
        EXPECT_TRUE(way->HasMapPriority());
        EXPECT_FALSE(way->RotatesOnMap());
        way.reset();
        ClearEffects(); // the stopped system goes; nothing points back at the dead object
    }
    // AsWayPoint doubles as a type test: a plain object answers null.
    GameObject plain;
    EXPECT_EQ(plain.AsWayPoint(), nullptr);
}

TEST_F(MarkerObjectsTest, EffectsThatDieAreForgotten)
{
    PCfgMgr::Register("beacon.psc");
    WayPointDef def;
    def.particleSystemFile = new char[8];
    strcpy(def.particleSystemFile, "beacon");
    std::unique_ptr<WayPointObject> way(static_cast<WayPointObject*>(def.NewGameObject()));
    ASSERT_NE(way->GetEffect(), nullptr);
    // The effects are destroyed while the way point is alive. It must drop its pointer without an
    // Update, or GetEffect would return a dangling one.
    ClearEffects();
    EXPECT_EQ(way->GetEffect(), nullptr);

    PCfgMgr::Register("way_point_beam.psc");
    // Two points are needed for a next beam, so both of the race's effect pointers are tested.
    RacePathMarkingsObject* race = Course({{0, 0, 0}, {10, 0, 0}});
    ASSERT_NE(race->GetNextBeam(), nullptr);
    ClearEffects();
    EXPECT_EQ(race->GetCurrentBeam(), nullptr);
    EXPECT_EQ(race->GetNextBeam(), nullptr);
}

TEST_F(MarkerObjectsTest, SpawnPointsProxiesAndTeamAI)
{
    SpawnPointDef spawn;
    std::unique_ptr<GameObject> object(spawn.NewGameObject());
    ASSERT_NE(dynamic_cast<SpawnPointObject*>(object.get()), nullptr);

    // A proxy of a definition that is no terrain mesh forwards and has no body.
    struct CountingDef : ObjectDef
    {
        // Counting calls and recording pass numbers shows both that the proxy forwards and what it
        // passes on.
        void Update() override { ++updates; }
        void RenderEditor(int pass) override { passes.push_back(pass); }
        int updates = 0;
        std::vector<int> passes;
    } def;
    ProxyObject proxy(&def);
    proxy.CreatePhysics();
    EXPECT_EQ(proxy.GetPhysicsBody(), nullptr);
    proxy.Update();
    proxy.Render(2);
    // With both flags off, the second Update and Render must not reach the definition: the count
    // stays at 1 and pass 1 is never recorded.
    proxy.forwardUpdate = proxy.forwardRender = false;
    proxy.Update();
    proxy.Render(1);
    EXPECT_EQ(def.updates, 1);
    EXPECT_EQ(def.passes, std::vector<int>{2});

    // Without a team the AI still answers with an id, 126, and callers must expect a null GetTeam.
    TeamAI lone(nullptr);
    EXPECT_EQ(lone.GetTeamId(), 126);
    EXPECT_EQ(lone.GetTeam(), nullptr);
}
