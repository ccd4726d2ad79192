// Sighting: who sees whom through spheres, gun cones and cone queries, which objects are watched as teams
// and the enable/disable messages change, and the queue of recent explosions with its ages and expiry.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/utils/CameraDistanceCache.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
struct Unit : GameObject
{
    explicit Unit(ObjectDef* def) : GameObject(def) {}
};

// Answers each assert report with "continue", so a report raised while a test runs does not hold
// it up for a decision.
int IgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// Builds a current game mode with a sighting object for each test. Spawn places enabled units in
// it, Seen turns one observer's query into a single number, and Advance moves the explosion clock.
// The members are public because the set-up functions of the sight table reach them from outside
// the class.
class SightingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        SetAssertAnswerOverride(IgnoreReport);
        mode = new GameMode();
        SetCurrentGameMode(mode);
        // The virtual call lets a derived fixture run this same set-up without a team list; Spawn
        // then takes its other branch.
        if (WithTeams())
            mode->CreateTeams();
        sighting = new GameObjectSighting();
        mode->SetSighting(sighting);
        // FrameTime is a global that Advance overwrites, so each test starts again from one 24th
        // of a second.
        FrameTime = 1.0f / 24.0f;
    }
    virtual bool WithTeams() const { return true; }
    void TearDown() override
    {
        units.clear(); // objects leave the mode's lists as they go
        // Comes after the units are gone, because their destruction still has to find the mode and
        // its sighting to take themselves off the lists.
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
    }
    // An enabled unit of the team at the position, with the sight keys of its definition.
    Unit* Spawn(int team, const Vector3& at, float sphere = 20.0f, float coneLength = 500.0f, float coneAngle = 30.0f)
    {
        // Each definition has its own allocation, so the pointer handed to the unit stays valid
        // when the vector grows.
        defs.push_back(std::make_unique<ObjectDef>());
        ObjectDef* def = defs.back().get();
        def->sightingSphereRadius = sphere;
        def->sightingConeHeight = coneLength;
        def->sightingConeAngle = coneAngle;
        units.push_back(std::make_unique<Unit>(def));
        Unit* u = units.back().get();
        u->Create();
        u->SetPosition(at);
        mode->AddObject(u);
        // The team is settled before the unit is enabled, so one of TEAM_NEUTRAL ends up
        // unwatched. Without a team list there is nothing to register with and only the id on the
        // object is stored.
        if (GameTeamList* teams = mode->GetTeamList())
            teams->SetObjectTeam(u, team);
        else
            u->StoreTeamId(static_cast<uint8_t>(team));
        mode->EnableObject(u);
        return u;
    }
    // The distance the observer sees the target at, -1 when it does not see it.
    float Seen(GameObject* observer, GameObject* target)
    {
        // The limit of 100 is far above the number of units a test spawns, so a target is not lost
        // by being cut off. A real distance is 0 or more, which keeps -1 free to mean "not seen";
        // a target standing on the observer gives 0.
        Array<GameObjectSighting::ResultInfo> results;
        sighting->FindVisibleTargets(observer, 100, results);
        for (const GameObjectSighting::ResultInfo& r : results)
            if (r.object == target)
                return r.distance;
        return -1.0f;
    }
    // Ages the queued explosions by the whole time in one Update instead of many frames. FrameTime
    // keeps the given value afterwards.
    void Advance(float seconds)
    {
        FrameTime = seconds;
        sighting->Update();
    }

public:
    GameMode* mode = nullptr;
    GameObjectSighting* sighting = nullptr;
    // Declared before the units so that it is destroyed after them: a unit is built on a pointer
    // to its definition.
    std::vector<std::unique_ptr<ObjectDef>> defs;
    std::vector<std::unique_ptr<Unit>> units;
};

struct SightCase
{
    const char* name;
    Vector3 target;
    // Runs once both units are spawned and before the query, to change the sighting or the
    // relations. Null leaves the defaults of Spawn.
    std::function<void(SightingTest&, Unit* observer, Unit* target)> setUp;
    // The allowed error grows with this value: about 0.051 at 5000, 0.004 at 300, and just under
    // 0.001 for -1.
    float expected; // -1: not seen
};

class SightTable : public SightingTest, public ::testing::WithParamInterface<SightCase>
{
};

// The observer stands at the origin facing -Z (no weapon: its cone looks along its forward axis), sphere 20,
// cone 500 long with a 30 degree half angle; the target is an enemy (team 1 against team 0).
TEST_P(SightTable, ObserverSeesTargetAsTheRulesSay)
{
    const SightCase& c = GetParam();
    Unit* observer = Spawn(0, Vector3());
    Unit* target = Spawn(1, c.target);
    if (c.setUp)
        c.setUp(*this, observer, target);
    // Distances come from the fast inverse square root: a few parts in a million off.
    EXPECT_NEAR(Seen(observer, target), c.expected, 1e-3f + 1e-5f * c.expected) << c.name;
}

// The targets at (10, 0, 0) stand 90 degrees off the observer's heading, outside the 30 degree
// cone, so the sphere alone decides there. With factor 0.4 its radius is 20 * 0.4 = 8, short of
// the 10 to the target.
INSTANTIATE_TEST_SUITE_P(
    Sighting, SightTable,
    ::testing::Values(
        SightCase{"enemy inside the sphere", {10, 0, 0}, nullptr, 10.0f},
        SightCase{"range factor 0.4 shrinks the sphere", {10, 0, 0},
                  [](SightingTest& t, Unit* o, Unit*) { t.sighting->SetRangeFactor(o, 0.4f); }, -1.0f},
        SightCase{"an ally is never seen", {10, 0, 0},
                  [](SightingTest& t, Unit*, Unit*) { t.mode->GetTeamList()->SetRelation(0, 1, TEAM_RELATION_ALLIED, true); },
                  -1.0f},
        SightCase{"a neutral relation is never seen", {10, 0, 0},
                  [](SightingTest& t, Unit*, Unit*) { t.mode->GetTeamList()->SetRelation(0, 1, TEAM_RELATION_NEUTRAL, true); },
                  -1.0f},
        SightCase{"always sighted at any distance, sphere and cone off", {5000, 0, 0},
                  [](SightingTest& t, Unit* o, Unit* e) {
                      // At 5000 the target is beyond sphere and cone anyway; switching both off
                      // leaves the flag as the one reason it is seen. The reported distance is
                      // still the real one.
                      e->SetAlwaysSighted(true);
                      t.sighting->SetSphereEnabled(o, false);
                      t.sighting->SetConeEnabled(o, false);
                  },
                  5000.0f},
        SightCase{"cone ahead", {0, 0, -300}, nullptr, 300.0f},
        SightCase{"cone behind", {0, 0, 300}, nullptr, -1.0f},
        SightCase{"behind but inside the sphere", {0, 0, 15}, nullptr, 15.0f},
        SightCase{"hidden from spheres", {10, 0, 0},
                  [](SightingTest& t, Unit*, Unit* e) { t.sighting->SetHiddenFromSphere(e, true); }, -1.0f},
        SightCase{"hidden from cones", {0, 0, -300},
                  [](SightingTest& t, Unit*, Unit* e) { t.sighting->SetHiddenFromCone(e, true); }, -1.0f},
        SightCase{"a cone turned to the side", {300, 0, 0},
                  [](SightingTest& t, Unit* o, Unit*) { t.sighting->SetCone(o, 1.6f, 500.0f); }, 300.0f},
        SightCase{"standing on the observer: the sphere sees it", {0, 0, 0}, nullptr, 0.0f},
        SightCase{"standing on the observer, sphere off: no direction for the cone", {0, 0, 0},
                  [](SightingTest& t, Unit* o, Unit*) {
                      // The sphere would report this target at 0, as the row before shows, so it
                      // is off to let the cone decide alone.
                      t.sighting->SetSphereEnabled(o, false);
                      t.sighting->SetCone(o, 3.0f, 500.0f);
                  },
                  -1.0f}),
    [](const ::testing::TestParamInfo<SightCase>& info) {
        // Test names may hold only letters, digits and underscores, so "cone ahead" becomes
        // "cone_ahead". Two row names that differ only in punctuation would collide.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

class SightingWithoutTeamsTest : public SightingTest
{
protected:
    bool WithTeams() const override { return false; }
};

TEST_F(SightingWithoutTeamsTest, EveryObjectIsACandidate)
{
    // Both units have team id 0, yet without a team list no relation rules the second one out, and
    // 10 is inside the sphere of 20.
    Unit* observer = Spawn(0, Vector3());
    Unit* sameTeam = Spawn(0, Vector3(10, 0, 0));
    EXPECT_NEAR(Seen(observer, sameTeam), 10.0f, 1e-3f);
}

TEST_F(SightingTest, AConeQueryUsesNeitherSphereNorCone)
{
    Unit* observer = Spawn(0, Vector3());
    // Each of the other two would be found by an ordinary query: this one by the sphere, and the
    // one at 150 by the 500 long cone. The query's own direction and its range of 100 must leave
    // both out.
    Unit* inSphere = Spawn(1, Vector3(10, 0, 0));
    Unit* inQuery = Spawn(1, Vector3(0, 0, -50));
    Unit* pastRange = Spawn(1, Vector3(0, 0, -150));
    Array<GameObjectSighting::ResultInfo> results;
    sighting->FindVisibleTargetsInCone(observer, 10, results, Vector3(0, 0, -1), 0.9f, 100.0f);
    ASSERT_EQ(results.Length(), 1);
    EXPECT_EQ(results[0].object, inQuery);
    // The query's state must not outlast the call, or later ordinary searches by this observer
    // would still be limited to it.
    EXPECT_FALSE(sighting->FindTargetInfo(observer)->queryActive);
    // Afterwards the sphere and cone work again.
    EXPECT_GE(Seen(observer, inSphere), 0.0f);
    EXPECT_GE(Seen(observer, pastRange), 0.0f);
}

TEST_F(SightingTest, ResultsAreTheNearestFirstAndFillTheStepCache)
{
    // The sphere of 1000 takes in all the enemies, at 40, 10, 20 and 30, so only the limit of 2
    // cuts the list. The ally at 5 would come first if allies counted.
    Unit* observer = Spawn(0, Vector3(), 1000.0f);
    Unit* far = Spawn(1, Vector3(40, 0, 0));
    Unit* near = Spawn(1, Vector3(10, 0, 0));
    Unit* middle = Spawn(1, Vector3(0, 20, 0));
    Spawn(1, Vector3(0, 0, 30));
    Unit* friendUnit = Spawn(0, Vector3(5, 0, 0));
    Array<GameObjectSighting::ResultInfo> results;
    sighting->FindVisibleTargets(observer, 2, results);
    ASSERT_EQ(results.Length(), 2);
    EXPECT_EQ(results[0].object, near);
    EXPECT_EQ(results[1].object, middle);
    CameraDistanceCache* cache = CameraDistanceCache::GetInstance();
    EXPECT_EQ(cache->CanSee(observer, far), 1) << "seen even when cut from the results";
    EXPECT_EQ(cache->CanSee(observer, friendUnit), 0);
    EXPECT_EQ(cache->TeamCanSee(0, near), 1);
}

TEST_F(SightingTest, WatchedObjectsFollowTeamsAndMessages)
{
    Unit* observer = Spawn(0, Vector3());
    Unit* neutral = Spawn(TEAM_NEUTRAL, Vector3(5, 0, 0));
    EXPECT_EQ(sighting->FindTargetInfo(neutral), nullptr);
    Array<GameObjectSighting::ResultInfo> results;
    // An object that is not watched may still ask: it gets an empty answer, although an enabled
    // unit stands 5 away.
    sighting->FindVisibleTargets(neutral, 10, results);
    EXPECT_EQ(results.Length(), 0);

    GameTeamList* teams = mode->GetTeamList();
    teams->SetObjectTeam(neutral, 1);
    EXPECT_NE(sighting->FindTargetInfo(neutral), nullptr) << "leaving team 126 starts the watch";
    teams->SetObjectTeam(neutral, TEAM_NEUTRAL);
    EXPECT_EQ(sighting->FindTargetInfo(neutral), nullptr) << "entering team 126 stops it";

    const int before = sighting->GetTargetCount();
    sighting->AddObject(observer); // the list and the message both add: the second changes nothing
    EXPECT_EQ(sighting->GetTargetCount(), before);
    mode->DisableObject(observer);
    EXPECT_EQ(sighting->FindTargetInfo(observer), nullptr);
    mode->EnableObject(observer);
    EXPECT_NE(sighting->FindTargetInfo(observer), nullptr);
}

TEST_F(SightingTest, AnObjectThatGoesLeavesTheSighting)
{
    Unit* observer = Spawn(0, Vector3());
    Spawn(1, Vector3(10, 0, 0));
    const int before = sighting->GetTargetCount();
    // Destroys the enemy, the last unit spawned. Its destruction alone must take it out of the
    // sighting, or the query below would reach a dead object.
    units.pop_back(); // destroyed without a disable message
    EXPECT_EQ(sighting->GetTargetCount(), before - 1);
    Array<GameObjectSighting::ResultInfo> results;
    sighting->FindVisibleTargets(observer, 10, results);
    EXPECT_EQ(results.Length(), 0);
}

TEST_F(SightingTest, ARemoteActorsStepRefreshesItsView)
{
    Unit* observer = Spawn(0, Vector3());
    Unit* enemy = Spawn(1, Vector3(10, 0, 0));
    GameActor actor;
    actor.SetObject(observer);
    actor.SetKind(ACTOR_KIND_REMOTE);
    // Emptied first, so that the 1 found below can only come from the actor's step.
    CameraDistanceCache::GetInstance()->Clear();
    actor.Update();
    EXPECT_EQ(CameraDistanceCache::GetInstance()->CanSee(observer, enemy), 1);
    actor.SetObject(nullptr);
}

TEST_F(SightingTest, RemovingAnObjectClearsItFromQueuedExplosions)
{
    Unit* shooter = Spawn(0, Vector3());
    Unit* victim = Spawn(1, Vector3(10, 0, 0));
    sighting->QueueExplosion(Vector3(10, 0, 0), shooter, victim);
    sighting->QueueExplosion(Vector3(20, 0, 0), victim, nullptr);
    // The queue can outlive the objects it names, so removal clears the pointers to the victim in
    // both roles but keeps the entries.
    sighting->RemoveObject(victim);
    Array<GameObjectSighting::ExplosionInfo*> out;
    // Both entries come back because neither lies at the asking position (1, 1, 1) and their age
    // is below 20. The newest is first, so out[0] is the explosion the victim had shot.
    ASSERT_EQ(sighting->GetRecentExplosions(20.0f, Vector3(1, 1, 1), 100, out), 2);
    EXPECT_EQ(out[0]->shooter, nullptr);
    EXPECT_EQ(out[1]->shooter, shooter);
    EXPECT_EQ(out[1]->victim, nullptr);
}

TEST_F(SightingTest, ExplosionsExpireAfterFifteenSeconds)
{
    sighting->QueueExplosion(Vector3(1, 0, 0), nullptr, nullptr);
    Advance(1.5f);
    sighting->QueueExplosion(Vector3(2, 0, 0), nullptr, nullptr);
    Advance(14.0f); // ages 15.5 and 14
    ASSERT_EQ(sighting->GetExplosionCount(), 1);
    Array<GameObjectSighting::ExplosionInfo*> out;
    // A maximum age of 100 filters nothing here, so the single result shows that the expiry itself
    // removed the older entry.
    sighting->GetRecentExplosions(100.0f, Vector3(), 10, out);
    ASSERT_EQ(out.Length(), 1);
    EXPECT_EQ(out[0]->position, Vector3(2, 0, 0));
}

TEST_F(SightingTest, RecentExplosionsAreNewestFirstAndStopAtTheFirstTooOld)
{
    sighting->QueueExplosion(Vector3(10, 0, 0), nullptr, nullptr);
    Advance(8.0f);
    sighting->QueueExplosion(Vector3(2, 0, 0), nullptr, nullptr);
    Advance(1.5f);
    sighting->QueueExplosion(Vector3(0.5f, 0, 0), nullptr, nullptr);
    sighting->QueueExplosion(Vector3(7, 7, 7), nullptr, nullptr); // at the asking position: skipped
    Advance(0.5f); // ages 10, 2, 0.5, 0.5

    GameObjectSighting::ExplosionInfo mine;
    Array<GameObjectSighting::ExplosionInfo*> out;
    out.Add(&mine); // the caller's entries stay; the answer is appended
    // Walking back from the newest, the search skips (7, 7, 7), takes the ages 0.5 and 2, and
    // stops at 10, which is over 5. The return value counts only what was appended, so it is 2
    // while the array holds 3.
    EXPECT_EQ(sighting->GetRecentExplosions(5.0f, Vector3(7, 7, 7), 100, out), 2);
    ASSERT_EQ(out.Length(), 3);
    EXPECT_EQ(out[0], &mine);
    EXPECT_EQ(out[1]->position, Vector3(0.5f, 0, 0));
    EXPECT_EQ(out[2]->position, Vector3(2, 0, 0));

    out.Clear();
    // The newest entry is the skipped one, so getting 1 also shows that a skipped entry does not
    // use up the limit.
    EXPECT_EQ(sighting->GetRecentExplosions(5.0f, Vector3(7, 7, 7), 1, out), 1) << "maxCount stops the walk";
}
} // namespace

namespace
{
struct DebugRecordCounts
{
    int boxInstances = 0, pyramids = 0, lines = 0, other = 0;
};
// Sorts the records by shape. Boxes are drawn as instances of a shared record, so their instances
// are counted and not the record; a cone is recognised by its 5 vertices and a sight line by its
// 2. Records of another layer or shape go to other, which the test expects to stay 0.
DebugRecordCounts CountDebugRecords(int layer)
{
    DebugRecordCounts n;
    for (const DebugGraphicUtils::RenderData* r : DebugGraphicUtils::Instance()->GetRecords())
    {
        if (r->layer != layer)
            ++n.other;
        else if (r->shared)
            n.boxInstances += r->instances.Length();
        else if (r->primitive == DebugGraphicUtils::PRIM_TRIANGLES && r->vertexCount == 5)
            ++n.pyramids;
        else if (r->primitive == DebugGraphicUtils::PRIM_LINES && r->vertexCount == 2)
            ++n.lines;
        else
            ++n.other;
    }
    return n;
}
} // namespace

TEST_F(SightingTest, TheSightDebugLayerDrawsEachObserversVolumesAndALinePerSeenTarget)
{
    // The records live in a single shared instance, so it is reset here and after each row to keep
    // earlier drawings out of the counts.
    DebugGraphicUtils::ResetInstance();
    Spawn(1, Vector3(0, 0, 0));
    Spawn(2, Vector3(10, 0, 0));
    // About 424 from the first unit and behind it, since units face -Z, so that one's cone misses
    // it. The second unit is on its own team.
    Spawn(2, Vector3(300, 0, 300), 20.0f, 1.0f); // sees nothing, seen by nobody
    // With the layer on, 3 observers give 3 * 2 = 6 boxes and 3 cones. The pair that sees each
    // other gives 2 lines, one for each direction.
    const struct
    {
        bool on;
        int boxes, pyramids, lines;
    } cases[] = {{false, 0, 0, 0}, {true, 6, 3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.on);
        DebugGraphicUtils::Instance()->SetLayerEnabled(DebugGraphicUtils::kLayerSight, c.on);
        mode->DebugDraw(false);
        const DebugRecordCounts n = CountDebugRecords(DebugGraphicUtils::kLayerSight);
        EXPECT_EQ(n.boxInstances, c.boxes) << "a marker and a reach box per observer";
        EXPECT_EQ(n.pyramids, c.pyramids) << "a cone per observer";
        EXPECT_EQ(n.lines, c.lines) << "the two enemies see each other";
        EXPECT_EQ(n.other, 0);
        DebugGraphicUtils::ResetInstance();
    }
}
