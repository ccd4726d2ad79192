// Wrecks: model names, the kinds CreateGibs makes, the unlaunched wreck, crashing planes, forgotten trails
// and the ship's blown-off pieces.
#include "SDK/GFX/EffectWorld.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/effect/particles/Gibs.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The ground height returned for every position. A test sets it before installing GibsGround as
// the override, for example above a plane to force an early impact.
float g_gibsGround = 0.0f;
float GibsGround(float, float) { return g_gibsGround; }

// Seeds the generator for repeatable launches and undoes the process-wide state each test touches.
// It does not derive from EffectTest.
class GibsTest : public ::testing::Test
{
protected:
    void SetUp() override { SeedGlobalRandom(77); }
    void TearDown() override
    {
        // Effects go first because particle systems still point at their configurations, which are
        // reset at the end.
        DeleteAllEffects();
        SetEffectGroundOverride(nullptr);
        ResetModels();
        PCfgMgr::Reset();
    }
    // Builds a model of equal boxes set side by side along x, one for each mesh name, and gives it
    // the file name under which CreateGibs looks it up. The mesh names matter: the ship treats
    // expl_ pieces differently from the rest.
    static Model* Register(const char* fileName, const std::vector<const char*>& meshNames, float size = 2.0f)
    {
        std::vector<ShapeMesh> meshes;
        float x = 0.0f;
        for (const char* name : meshNames)
        {
            ShapeMesh m = MakeBoxShape(name, size, size, size);
            // With size 2 the boxes stand at x = 0, 2, 4 and so on, so the pieces have distinct
            // positions.
            m.transform.InitTranslation(x, 0, 0);
            x += size;
            meshes.push_back(m);
        }
        Model* model = CreateModelFromShapes(meshes);
        model->SetFileName(fileName);
        return model;
    }
    // A configuration without groups is enough here: the tests need the system to exist and to be
    // recognisable by its configuration, not to emit particles.
    static PConfig* Config(const char* name)
    {
        PConfig* c = PCfgMgr::Register(name);
        c->FinishLoad();
        return c;
    }
};
} // namespace

// The folder is cut at either kind of slash, then the extension, and the name ends where _ful
// begins. So a\b/ship_ful_v2.glm becomes ship, and the variant flag adds _gibs. The result lies in
// data/models whatever the source folder was.
TEST(GibsModelName, CutsTheBaseNameAndPicksTheGibsVariant)
{
    struct Case
    {
        const char* file;
        bool variant;
        const char* model;
    };
    const Case cases[] = {
        {"data/models/tanks/tank_ful.POD", true, "data/models/tank_gibs.glm"},
        {"tank.POD", true, "data/models/tank_gibs.glm"},
        {"tank.POD", false, "data/models/tank.glm"},
        {"a\\b/ship_ful_v2.glm", true, "data/models/ship_gibs.glm"},
        {"plane", false, "data/models/plane.glm"},
    };
    for (const Case& c : cases)
    {
        char out[256];
        MakeGibsModelName(c.file, c.variant, out);
        EXPECT_STREQ(out, c.model) << c.file;
    }
    char out[256];
    // 300 characters cannot fit into the 256-byte buffer. The result must be empty rather than a
    // shortened name that might match another model.
    MakeGibsModelName(std::string(300, 'x').c_str(), true, out);
    EXPECT_STREQ(out, "");
}

// The gravity table is indexed by kind, so a new kind or a changed order has to be reflected here.
// The two pieces are the two meshes of the registered model.
TEST_F(GibsTest, EachKindHasItsClassAndGravity)
{
    Register("data/models/tank_gibs.glm", {"body", "turret"});
    const float gravity[5] = {-0.5f, -100.0f, -100.0f, -0.5f, -600.0f};
    for (int kind = 0; kind < 5; ++kind)
    {
        std::unique_ptr<Gibs> gibs(CreateGibs(kind, "tank_ful.POD", true));
        ASSERT_NE(gibs, nullptr) << kind;
        EXPECT_EQ(gibs->GetEffectType(), 2);
        EXPECT_EQ(gibs->GetRenderPasses(), 1);
        EXPECT_EQ(gibs->GetPieceCount(), 2);
        EXPECT_FLOAT_EQ(gibs->GetGravity(), gravity[kind]) << kind;
    }
    // A kind outside 0 to 4 and a name without a registered gibs model both give null, so callers
    // have to check before launching.
    EXPECT_EQ(CreateGibs(5, "tank_ful.POD", true), nullptr);
    EXPECT_EQ(CreateGibs(-1, "tank_ful.POD", true), nullptr);
    EXPECT_EQ(CreateGibs(0, "missing_ful.POD", true), nullptr);
}

// The updates add up to 50 seconds, far beyond the life of a launched plain wreck, so any ageing
// before Launch would end it. A negative age marks the unlaunched state.
TEST_F(GibsTest, AnUnlaunchedWreckNeitherMovesNorAgesAndStaysAlive)
{
    Register("data/models/tank_gibs.glm", {"body", "turret"});
    std::unique_ptr<Gibs> gibs(CreateGibs(GIBS_KIND_VEHICLE, "tank.POD", true));
    // A copy, not a reference; otherwise the final check would compare the transform with itself.
    const Matrix before = gibs->GetPiece(1).transform;
    for (int i = 0; i < 100; ++i)
        gibs->Update(0.5f);
    EXPECT_LT(gibs->GetAge(), 0.0f);
    EXPECT_TRUE(gibs->IsAlive());
    EXPECT_EQ(gibs->GetPiece(1).transform.m[12], before.m[12]);
}

TEST_F(GibsTest, LaunchedPiecesFlyFallAndTheWreckEndsAfterFiveSeconds)
{
    Register("data/models/tank_gibs.glm", {"body", "turret"});
    std::unique_ptr<Gibs> gibs(CreateGibs(GIBS_KIND_PLAIN, "tank.POD", true));
    Matrix at;
    at.InitTranslation(0, 10, 0);
    gibs->Launch(at, Vector3(), Vector3(1, 1, 1), 0);
    const float vy = gibs->GetPiece(0).velocity.y;
    // The vertical speed is random in size and may point up or down, so the limits apply to its
    // absolute value.
    EXPECT_GE(std::fabs(vy), 15.0f);
    EXPECT_LT(std::fabs(vy), 50.0f);
    gibs->Update(1.0f);
    EXPECT_FLOAT_EQ(gibs->GetPiece(0).velocity.y, vy - 0.5f);
    // The first step moves by the launch speed and leaves out that step's gravity. Using the
    // reduced speed would give a height 0.5 lower, well outside the tolerance.
    EXPECT_NEAR(gibs->GetPiece(0).transform.m[13], 10.0f + vy, 1e-3f);
    // Together with the first update this makes four seconds, still alive; the fifth one-second
    // step ends the wreck.
    for (int i = 0; i < 3; ++i)
        gibs->Update(1.0f);
    EXPECT_TRUE(gibs->IsAlive());
    gibs->Update(1.0f);
    EXPECT_FALSE(gibs->IsAlive());
}

// The ground at 500 lies above the plane at 100, so the first update already counts as an impact.
// The explosion and the release of the pieces fall in two successive updates, which the test
// checks separately.
TEST_F(GibsTest, APlaneThatHitsTheGroundEarlyExplodesAndReleasesEveryPiece)
{
    Register("data/models/plane_gibs.glm", {"body", "wing_l", "wing_r", "tail", "body_rear"});
    Config("plane_burn_air.psc");
    PConfig* groundBlast = Config("plane_explode_ground.psc");
    g_gibsGround = 500.0f;
    SetEffectGroundOverride(&GibsGround);
    auto* gibs = static_cast<PlaneAirGibs*>(CreateGibs(GIBS_KIND_PLANE_AIR, "plane_ful.POD", true));
    Matrix at;
    at.InitTranslation(0, 100, 0);
    gibs->Launch(at, Vector3(0, 0, -80), Vector3(1, 1, 1), 0);
    EXPECT_NE(gibs->GetTrail(), nullptr);
    for (int i = 0; i < gibs->GetPieceCount(); ++i)
        EXPECT_EQ(gibs->GetPiece(i).attached, 1);
    gibs->Update(1.0f / 30.0f);
    // A negative air time marks that the plane has exploded.
    EXPECT_LT(gibs->GetAirTime(), 0.0f);
    EXPECT_EQ(gibs->GetTrail(), nullptr) << "the trail stops at the explosion";
    gibs->Update(1.0f / 30.0f);
    for (int i = 0; i < gibs->GetPieceCount(); ++i)
        EXPECT_EQ(gibs->GetPiece(i).attached, 0) << i;
    // The blast is still in the queue at this point and would be missed by the walk over live
    // effects.
    FlushEffectQueues();
    int blasts = 0;
    // A particle system answers with its configuration as source key, so comparing that pointer
    // counts the ground blasts; each match adds one.
    for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
        blasts += e->GetSourceKey() == groundBlast;
    EXPECT_EQ(blasts, 1);
    // The wreck was not handed to the effect manager, so the test has to delete it.
    delete gibs;
}

// The manager may delete the trail while the wreck still refers to it. The pointer must then read
// as null, and the following ten seconds of updates have to run to the end without it.
TEST_F(GibsTest, ATrailDeletedElsewhereIsForgotten)
{
    Register("data/models/plane_gibs.glm", {"body", "wing"});
    Config("plane_burn_air.psc");
    std::unique_ptr<Gibs> gibs(CreateGibs(GIBS_KIND_PLANE_AIR, "plane.POD", true));
    Matrix at;
    at.InitTranslation(0, 100, 0);
    gibs->Launch(at, Vector3(0, 0, -80), Vector3(1, 1, 1), 0);
    auto* plane = static_cast<PlaneAirGibs*>(gibs.get());
    ASSERT_NE(plane->GetTrail(), nullptr);
    DeleteAllEffects();
    EXPECT_EQ(plane->GetTrail(), nullptr);
    for (int i = 0; i < 300; ++i)
        gibs->Update(1.0f / 30.0f);
    EXPECT_FALSE(gibs->IsAlive());
}

// A ship with expl_ pieces blows off some of them and has no explosion points; one without such
// pieces keeps all of them attached and gets one to five points instead. A detach time of 99999
// means the piece stays on.
TEST_F(GibsTest, ShipsBlowOffAtMostSevenPiecesOrUseExplosionPoints)
{
    Register("data/models/ship_gibs.glm", {"hull", "expl_1", "expl_2", "expl_3", "expl_4", "expl_5", "expl_6",
                                            "expl_7", "expl_8", "expl_9", "expl_10"}, 20.0f);
    Register("data/models/boat_gibs.glm", {"hull", "deck", "mast"}, 20.0f);
    // The number of pieces and points is random, so twenty seeds try the limits. Reseeding in each
    // round makes every round repeatable.
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        SeedGlobalRandom(seed);
        std::unique_ptr<Gibs> ship(CreateGibs(GIBS_KIND_SHIP, "ship.POD", true));
        ship->Launch(Matrix(), Vector3(0, 0, -10), Vector3(1, 1, 1), 0);
        int blown = 0;
        for (int i = 0; i < ship->GetPieceCount(); ++i)
            blown += ship->GetPiece(i).detachTime < 99999.0f;
        EXPECT_GE(blown, 3);
        EXPECT_LE(blown, 7);
        EXPECT_EQ(static_cast<ShipGibs*>(ship.get())->GetExplosionPointCount(), 0);

        std::unique_ptr<Gibs> boat(CreateGibs(GIBS_KIND_SHIP, "boat.POD", true));
        boat->Launch(Matrix(), Vector3(0, 0, -10), Vector3(1, 1, 1), 0);
        const int points = static_cast<ShipGibs*>(boat.get())->GetExplosionPointCount();
        EXPECT_GE(points, 1);
        EXPECT_LE(points, 5);
        for (int i = 0; i < boat->GetPieceCount(); ++i)
            EXPECT_EQ(boat->GetPiece(i).detachTime, 99999.0f);
    }
}

// The life of a ship is its main timer plus fifteen seconds. The timer is read after Launch and
// before the first update, because the expected end is counted from there.
TEST_F(GibsTest, ASinkingShipEndsFifteenSecondsAfterItsTimer)
{
    Register("data/models/boat_gibs.glm", {"hull", "deck"}, 20.0f);
    std::unique_ptr<Gibs> boat(CreateGibs(GIBS_KIND_SHIP, "boat.POD", true));
    boat->Launch(Matrix(), Vector3(0, 0, -10), Vector3(1, 1, 1), 0);
    auto* ship = static_cast<ShipGibs*>(boat.get());
    const float timer = ship->GetMainTimer();
    int frames = 0;
    // The frame limit, 1000 seconds of updates, turns a ship that does not end into a failed check
    // instead of an endless loop.
    while (boat->IsAlive() && frames < 10000)
    {
        boat->Update(0.1f);
        ++frames;
    }
    // Time passes in steps of 0.1, so the end may fall up to a frame late; the tolerance is one
    // and a half steps.
    EXPECT_NEAR(frames * 0.1f, timer + 15.0f, 0.15f);
    EXPECT_LT(boat->GetWorldTransform().m[13], -100.0f) << "the hull sinks";
}

// Small, zero or zero-scaled sizes give 10, and large ones go down to 2. Radius and scale work
// together: 50 at scale 2 gives the same 3 as 100 at scale 1.
TEST(ShipSpin, FloorFollowsTheSizeAndAZeroRadiusTakesTheCeiling)
{
    struct Case
    {
        float radius, scale, q;
    };
    const Case cases[] = {{0.0f, 1.0f, 10.0f}, {10.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 10.0f},
                          {100.0f, 1.0f, 3.0f}, {1000.0f, 1.0f, 2.0f}, {50.0f, 2.0f, 3.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ShipGibs::SpinFloor(c.radius, c.scale), c.q) << c.radius << " " << c.scale;
}
