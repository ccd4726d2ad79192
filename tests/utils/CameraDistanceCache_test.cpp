/*
 * Checks a per-step cache of object distances, view distances and sightings against a small fake
 * world. The fixture hands the world to the singleton cache, and the cache pulls positions, teams,
 * radii and the object list from it on demand. Tests change the records or the world directly and
 * call Clear to begin a new step, because answers already stored in a step outlive such changes.
 */
#include "SDK/utils/CameraDistanceCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The cache treats objects as opaque handles: the test's world hands out its own records as GameObject
// pointers and turns them back (the engine's GameObject class is never touched here).
struct CamTestObject
{
    int id;
    Vector3 position;
    uint8_t team;
    float radius;
};

const CamTestObject* CamTestRecord(const GameObject* o) { return reinterpret_cast<const CamTestObject*>(o); }
GameObject* CamTestHandle(CamTestObject* o) { return reinterpret_cast<GameObject*>(o); }

class CamTestWorld : public CameraDistanceWorld
{
public:
    int GetObjectId(const GameObject* o) const override { return CamTestRecord(o)->id; }
    Vector3 GetObjectPosition(const GameObject* o) const override
    {
        // Counts position reads so a test can tell a cached answer from a recomputed one; the
        // counter is mutable because the interface's getters are const.
        ++positionQueries;
        return CamTestRecord(o)->position;
    }
    uint8_t GetObjectTeam(const GameObject* o) const override { return CamTestRecord(o)->team; }
    float GetObjectRadius(const GameObject* o) const override { return CamTestRecord(o)->radius; }
    int GetObjectCount() const override { return static_cast<int>(list.size()); }
    GameObject* GetObjectAt(int i) const override { return list[i]; }
    GameObject* GetPlayerObject() const override { return player; }
    Vector3 GetCameraPosition() const override { return camera; }

    std::vector<GameObject*> list;
    GameObject* player = nullptr;
    Vector3 camera;
    mutable int positionQueries = 0;
};

// TearDown runs before the fixture's members are destroyed, so the singleton goes away while the
// world and records it was given still exist.
class CameraDistanceCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        cache = CameraDistanceCache::GetInstance();
        cache->SetWorld(&world);
    }
    void TearDown() override { CameraDistanceCache::DestroyInstance(); }

    CameraDistanceCache* cache = nullptr;
    CamTestWorld world;
    // Positions give round results: a to b is a 3-4-5 triangle (squared 25), and a to c is 10.
    CamTestObject ra{1, Vector3(0, 0, 0), 0, 0.5f};
    CamTestObject rb{2, Vector3(3, 4, 0), 1, 1.0f};
    CamTestObject rc{-7, Vector3(0, 0, 10), 1, 0.0f};
    GameObject* a = CamTestHandle(&ra);
    GameObject* b = CamTestHandle(&rb);
    GameObject* c = CamTestHandle(&rc);
};
}

TEST_F(CameraDistanceCacheTest, PairKeysAreSymmetricAndUnique)
{
    EXPECT_EQ(CameraDistanceCache::PairKey(5, 9), CameraDistanceCache::PairKey(9, 5));
    EXPECT_EQ(CameraDistanceCache::PairKey(5, 9), (int64_t(9) << 32) | 5);
    // The larger signed id fills the high half and the smaller one the low half as 32 unsigned
    // bits. Sign-extending -1 would overwrite the high half, and the two -7 keys below would
    // become equal.
    EXPECT_EQ(CameraDistanceCache::PairKey(-1, 3), int64_t(0x00000003FFFFFFFFll));
    EXPECT_NE(CameraDistanceCache::PairKey(-7, 1), CameraDistanceCache::PairKey(-7, 2));
    EXPECT_NE(CameraDistanceCache::PairKey(1, 2), CameraDistanceCache::PairKey(2, 2));
}

TEST_F(CameraDistanceCacheTest, EachDistanceIsComputedOncePerStep)
{
    EXPECT_FLOAT_EQ(cache->GetDistanceSqBetween(a, b), 25.0f);
    const int queries = world.positionQueries;
    EXPECT_FLOAT_EQ(cache->GetDistanceSqBetween(b, a), 25.0f);
    EXPECT_EQ(world.positionQueries, queries);
    EXPECT_NEAR(cache->GetDistanceBetween(a, b), 5.0f, 5.0f * 5e-6f);
    EXPECT_FLOAT_EQ(cache->GetDistanceBetween(a, a), 0.0f);

    rb.position = Vector3(30, 40, 0); // moved within the step: the cached value stays
    EXPECT_FLOAT_EQ(cache->GetDistanceSqBetween(a, b), 25.0f);
    cache->Clear();
    EXPECT_EQ(cache->GetEntryCount(), 0u);
    EXPECT_FLOAT_EQ(cache->GetDistanceSqBetween(a, b), 2500.0f);

    world.camera = Vector3(0, 0, 2);
    EXPECT_FLOAT_EQ(cache->GetDistanceSqToCamera(a), 4.0f);
    EXPECT_NEAR(cache->GetDistanceToCamera(c), 8.0f, 1e-4f);
}

TEST_F(CameraDistanceCacheTest, NearestListedObjectAndViewDistance)
{
    EXPECT_FLOAT_EQ(cache->GetMinDistanceSqToObjects(a, 0), -1.0f); // empty list
    cache->Clear();
    world.list = {a, b, c};
    // From a, b is at squared distance 25 and c at 100. From c, a is at 100 and b at 125, so 10
    // comes from a. The zero distance of an object to itself is not the answer.
    EXPECT_FLOAT_EQ(cache->GetMinDistanceSqToObjects(a, 1), 25.0f);
    EXPECT_NEAR(cache->GetMinDistanceToObjects(c, 1), 10.0f, 1e-4f);

    world.camera = Vector3(0, 0, 4);
    EXPECT_NEAR(cache->GetViewDistance(a), 4.0f - 0.5f, 1e-4f);
    // The squared form subtracts the squared radius, 16 - 0.25 = 15.75; it is not the square of
    // the 3.5 above.
    EXPECT_NEAR(cache->GetViewDistanceSq(a), 16.0f - 0.25f, 1e-4f);
    cache->Clear();
    // With a player set, the distance runs from the player instead of the camera: 5 from b, less
    // a's radius.
    world.player = b;
    EXPECT_NEAR(cache->GetViewDistance(a), 5.0f - 0.5f, 1e-4f);
}

TEST_F(CameraDistanceCacheTest, SightingsPerObserverAndTeam)
{
    world.list = {a, b, c};
    EXPECT_EQ(cache->CanSee(a, c), 0);
    EXPECT_EQ(cache->SetCanSee(a, c, 1), 1);
    EXPECT_EQ(cache->CanSee(a, c), 1);
    EXPECT_EQ(cache->CanSee(c, a), 1); // pair keys are symmetric
    EXPECT_EQ(cache->TeamCanSee(0, c), 1);
    EXPECT_EQ(cache->TeamCanSee(1, b), 0); // computed from the list and stored for this step
    cache->SetCanSee(c, b, 1);              // a sighting marks the observer's team at once
    EXPECT_EQ(cache->TeamCanSee(1, b), 1);
    cache->Clear();
    cache->SetCanSee(b, a, 0);
    EXPECT_EQ(cache->TeamCanSee(1, a), 0);

    cache->SetWorld(nullptr); // no world: everything at the origin, no list
    EXPECT_FLOAT_EQ(cache->GetDistanceSqBetween(a, b), 0.0f);
    EXPECT_EQ(cache->TeamCanSee(3, a), 0);
}
