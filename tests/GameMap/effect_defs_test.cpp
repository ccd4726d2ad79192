// Effect definitions of a map: one particle system at a place (its direction, size, restarts and stops) and
// effect areas (their spawn timing, limits, the random pick of names and points, and the push away from the
// player).
#include "GameObjects/CurrentModeFixture.h"

#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Definitions name the configuration without the ".psc" under which it is registered; the two
// spellings must keep the same stem, or StartEffect finds nothing to start.
constexpr const char* kFx = "area_fx";

class EffectDefsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        // Live systems are counted globally, so any left over from an earlier test would upset the
        // counts.
        DeleteAllEffects();
        config = PCfgMgr::Register("area_fx.psc");
        config->sizeScale = 2.0f;
    }
    void TearDown() override
    {
        DeleteAllEffects();
        CurrentModeTest::TearDown();
    }
    // Systems made during n updates of the area.
    static int SpawnsOver(EffectAreaDef& area, int updates, int* mostInOneUpdate = nullptr)
    {
        int total = 0;
        for (int i = 0; i < updates; ++i)
        {
            const int before = CountLiveParticleSystems();
            area.Update();
            const int made = CountLiveParticleSystems() - before;
            total += made;
            if (mostInOneUpdate)
                *mostInOneUpdate = std::max(*mostInOneUpdate, made);
        }
        return total;
    }
    PConfig* config = nullptr;
};

// A player object of model radius 4 at a place.
struct RoundPlayer : GameObject
{
    explicit RoundPlayer(const Vector3& at)
    {
        m_position = at;
        m_model = &shape;
    }
    // The pointer refers to the member shape, which is destroyed before the GameObject destructor
    // runs; clearing it here keeps the base from seeing a dead model.
    ~RoundPlayer() override { m_model = nullptr; }
    float GetRadius() override { return 4.0f; }
    Model shape;
};
} // namespace

TEST_F(EffectDefsTest, AnEffectStartsPointingAlongItsRotationAndSizedByItsScale)
{
    const struct
    {
        // Small rotations count as none: turned by 0.1 about x, the up vector would have y = cos
        // 0.1 = 0.995, far outside the 1e-5 tolerance, yet the row expects 1. At 0.2 the tilt is
        // applied and y becomes 0.980.
        Vector3 rot;
        Vector3 direction;
    } rows[] = {
        {Vector3(0.1f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)}, // the editor's untouched rotation
        {Vector3(0.0f, 0.0f, 0.105f), Vector3(0.0f, 1.0f, 0.0f)},
        {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)},
        {Vector3(0.2f, 0.0f, 0.0f), Vector3(0.0f, std::cos(0.2f), std::sin(0.2f))},
    };
    for (const auto& row : rows)
    {
        EffectDef def;
        EXPECT_STREQ(def.GetKeyword(), "effect");
        EXPECT_FLOAT_EQ(def.scl.x, 5.0f);
        def.particleSystemFile = DupScriptText(kFx);
        def.rot = row.rot;
        def.StartEffect();
        ASSERT_NE(def.GetSystem(), nullptr);
        const Vector3 d = def.GetSystem()->direction;
        EXPECT_NEAR(d.y, row.direction.y, 1e-5f) << row.rot.x;
        EXPECT_NEAR(std::fabs(d.z), std::fabs(row.direction.z), 1e-5f) << row.rot.x;
        EXPECT_FLOAT_EQ(def.GetSystem()->sizeScale, 10.0f); // the configuration's 2 times "scl" 5
        PSystem* running = def.GetSystem();
        def.StartEffect(); // already running: nothing new
        EXPECT_EQ(def.GetSystem(), running);
        def.StopEffect();
        EXPECT_EQ(def.GetSystem(), nullptr);
    }
    // A missing name and a name without a registered configuration end alike: no system is made.
    EffectDef unnamed;
    unnamed.StartEffect();
    EXPECT_EQ(unnamed.GetSystem(), nullptr);
    unnamed.particleSystemFile = DupScriptText("no_such_effect");
    unnamed.StartEffect();
    EXPECT_EQ(unnamed.GetSystem(), nullptr);
    unnamed.RebuildProperties();
    EXPECT_FALSE(unnamed.FindProperty("team")->saved);
    EXPECT_NE(unnamed.FindProperty("KeepSpawning"), nullptr);
}

TEST_F(EffectDefsTest, KeepSpawningRestartsADeadSystemOnlyWhenSpawnedAtStart)
{
    const struct
    {
        // A restart needs both flags; with either one false, Update leaves the definition without
        // a system.
        bool keep, atStart;
        bool restarted;
    } rows[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& row : rows)
    {
        EffectDef def;
        def.particleSystemFile = DupScriptText(kFx);
        def.keepSpawning = row.keep;
        def.spawnAtStart = row.atStart;
        // An effect makes no game object, so null is the normal result. The StartEffect below
        // covers rows that have not started yet and leaves a running system as it is.
        EXPECT_EQ(def.NewGameObject(), nullptr);
        def.StartEffect(); // a script start when not at start
        ASSERT_NE(def.GetSystem(), nullptr);
        DeleteAllEffects(); // the system dies
        EXPECT_EQ(def.GetSystem(), nullptr);
        def.Update();
        EXPECT_EQ(def.GetSystem() != nullptr, row.restarted) << row.keep << row.atStart;
        DeleteAllEffects();
        EXPECT_EQ(def.GetSystem(), nullptr);
    }
}

TEST_F(EffectDefsTest, AnAreaSpawnsAtItsRateWhileItsTimeLasts)
{
    // Steps of 1/24 s; a second is counted as 23 steps so the float step sum cannot tip one more in.
    const struct
    {
        // The gap between spawns is interval / rate, here 1 s / 4 = 0.25 s or 6 steps. The first
        // spawn comes at once: 23 updates cover the times 0, 0.25, 0.5 and 0.75, which makes 4.
        int32_t rate;
        float interval, spawnTime;
        int updates;
        int expected;
    } rows[] = {
        {4, 1.0f, -1.0f, 23, 4},    // one every 0.25 s
        {4, 1.0f, -1.0f, 239, 40},  // -1 never stops
        {100, 1.0f, -1.0f, 24, 24}, // at most one per update
        {0, 1.0f, -1.0f, 48, 0},    // no rate, no spawns
        {-3, 1.0f, -1.0f, 48, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.rate);
        EffectAreaDef area;
        // Every slot gets the name because each attempt picks a slot at random and an empty one
        // spawns nothing, which would make the counts vary.
        area.particleSystems[0] = DupScriptText(kFx);
        for (int i = 1; i < EffectAreaDef::kNameSlots; ++i)
            area.particleSystems[i] = DupScriptText(kFx);
        area.generateRate = row.rate;
        area.generateInterval = row.interval;
        area.spawnTime = row.spawnTime;
        EXPECT_EQ(SpawnsOver(area, 24), 0); // inactive
        // NewGameObject switches the area on; before it, and after Deactivate, updates spawn
        // nothing.
        area.NewGameObject();
        ASSERT_TRUE(area.IsActive());
        int most = 0;
        EXPECT_EQ(SpawnsOver(area, row.updates, &most), row.expected);
        EXPECT_LE(most, 1);
        area.Deactivate();
        EXPECT_EQ(SpawnsOver(area, 24), 0);
        DeleteAllEffects();
    }
    // "SpawnTime" 2: eight or nine spawns (as the step sum rounds) in the first 2 s of active time, none after.
    EffectAreaDef timed;
    timed.particleSystems[0] = DupScriptText(kFx);
    for (int i = 1; i < EffectAreaDef::kNameSlots; ++i)
        timed.particleSystems[i] = DupScriptText(kFx);
    timed.spawnTime = 2.0f;
    timed.Activate();
    const int first = SpawnsOver(timed, 48);
    EXPECT_GE(first, 8);
    EXPECT_LE(first, 9);
    EXPECT_EQ(SpawnsOver(timed, 96), 0);
    EXPECT_TRUE(timed.IsActive()); // active but silent
}

TEST_F(EffectDefsTest, OneNameOfTenSpawnsOnATenthOfTheAttempts)
{
    // A fixed seed makes the count repeatable. With 10000 attempts at 1 in 10 the mean is 1000 and
    // the standard deviation about 30, so the limits below lie more than three deviations away.
    SeedGlobalRandom(4711);
    EffectAreaDef area;
    area.particleSystems[3] = DupScriptText(kFx);
    int spawned = 0;
    for (int i = 0; i < 10000; ++i)
    {
        // This is a single attempt outside the timing, so the area need not be active; null means
        // an empty slot was picked.
        if (area.SpawnEffect())
            ++spawned;
        if (i % 1000 == 999)
            DeleteAllEffects();
    }
    EXPECT_GE(spawned, 900);
    EXPECT_LE(spawned, 1100);
}

TEST_F(EffectDefsTest, SpawnPointsLieInsideTheirShape)
{
    SeedGlobalRandom(99);
    for (int32_t shape : {int32_t(EFFECT_AREA_SPHERE), int32_t(EFFECT_AREA_BOX), int32_t(EFFECT_AREA_CYLINDER), 3, -1})
    {
        SCOPED_TRACE(shape);
        EffectAreaDef area;
        area.shape = shape;
        area.pos = Vector3(100.0f, 20.0f, -50.0f);
        area.maxScale = 8.0f;
        area.minScale = 2.0f;
        // The scale is taken from maxScale and the matrix built here, so this must follow the
        // settings above and come before the matrix is read.
        area.UpdateTransform();
        EXPECT_FLOAT_EQ(area.scl.y, 8.0f);
        Matrix inverse = area.GetMatrix();
        ASSERT_TRUE(inverse.Invert());
        for (int i = 0; i < 200; ++i)
        {
            Vector3 p;
            const bool picked = area.PickPoint(RandomRange(area.minScale, area.maxScale), p);
            ASSERT_EQ(picked, shape >= 0 && shape <= 2);
            if (!picked)
                break;
            // In local space the box reaches from -1 to 1, so a point 8 units along an axis from
            // the centre lies at 1.
            const Vector3 local = inverse.TransformPoint(p);
            if (shape == EFFECT_AREA_SPHERE)
                EXPECT_LE((p - area.pos).Length(), 8.0f + 1e-3f);
            else if (shape == EFFECT_AREA_BOX)
                EXPECT_LE(std::max({std::fabs(local.x), std::fabs(local.y), std::fabs(local.z)}), 1.0f + 1e-4f);
            else
            {
                // Cylinder points lie on the curved wall, not within it: x * x + y * y is 1
                // whatever scale between 2 and 8 was drawn. The axis is local z.
                EXPECT_NEAR(local.x * local.x + local.y * local.y, 1.0f, 1e-3f);
                EXPECT_LE(std::fabs(local.z), 1.0f + 1e-4f);
            }
        }
        // An unknown shape spawns nothing.
        area.particleSystems[0] = DupScriptText(kFx);
        for (int i = 1; i < EffectAreaDef::kNameSlots; ++i)
            area.particleSystems[i] = DupScriptText(kFx);
        EXPECT_EQ(area.SpawnEffect() != nullptr, shape >= 0 && shape <= 2);
        DeleteAllEffects();
    }
}

TEST_F(EffectDefsTest, ASpawnNearThePlayerIsPushedOutOfItsReach)
{
    RoundPlayer player(Vector3(10.0f, 0.0f, 0.0f));
    GameActor actor;
    actor.SetObject(&player);
    // The mode now points to a local actor, which points to a local player; both links are cut at
    // the end, before the locals go out of scope.
    mode->SetPlayerActor(&actor);
    const struct
    {
        // The push is a fixed 6 along the line away from the player, not a move to a set distance:
        // points 1 and 2 away end up 7 and 8 away. A point already 7 away stays.
        Vector3 at, expected;
    } rows[] = {
        {Vector3(11.0f, 0.0f, 0.0f), Vector3(17.0f, 0.0f, 0.0f)}, // 1 from a radius-4 player: 6 further
        {Vector3(10.0f, 0.0f, -2.0f), Vector3(10.0f, 0.0f, -8.0f)},
        {Vector3(17.0f, 0.0f, 0.0f), Vector3(17.0f, 0.0f, 0.0f)}, // out of reach already
    };
    for (const auto& row : rows)
    {
        Vector3 p = row.at;
        EffectAreaDef::PushAwayFromPlayer(p);
        EXPECT_NEAR((p - row.expected).Length(), 0.0f, 1e-3f) << row.at.x << " " << row.at.z;
    }
    mode->SetPlayerActor(nullptr);
    actor.SetObject(nullptr);
}
