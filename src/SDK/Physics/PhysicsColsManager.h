#pragma once
// PhysicsColsManager: turns the library's contact manifolds into the bodies' contact calls, after every
// internal step. Only a manifold's first point is reported. A contact is one per body pair, however many
// manifolds the pair holds (a compound has one per touching part): it begins on the first step after which
// one of the pair's manifolds has a point, continues once per such manifold on every step while any has
// one, and ends on the first step after which all are empty or gone, or at once when either body leaves the
// world. Bodies without listener receive nothing (CollisionBody decides by its touching list).
#include "SDK/DataStructures/Array.h"

#include <functional>
#include <vector>

class btCollisionObject;
class btManifoldPoint;
class btPersistentManifold;
class CollisionBody;
class PhysicsBody;
class PhysicsWorld;

class PhysicsColsManager
{
public:
    // The manifolds of the previous update with their bodies (null for objects without a PhysicsBody).
    struct TManifoldEntry
    {
        btPersistentManifold* manifold = nullptr;
        CollisionBody* bodyA = nullptr;
        CollisionBody* bodyB = nullptr;
    };

    explicit PhysicsColsManager(PhysicsWorld* world) : m_world(world) {}
    virtual ~PhysicsColsManager() = default;
    PhysicsColsManager(const PhysicsColsManager&) = delete;
    PhysicsColsManager& operator=(const PhysicsColsManager&) = delete;

    // After every internal library step.
    void Update();
    // Before the body leaves the library world: ends every contact of the body on both sides.
    void OnBodyRemoved(PhysicsBody* body);

    // The deepest point (smallest distance) of the manifolds between the two objects, in either order.
    btManifoldPoint* FindDeepestPoint(const btCollisionObject* x, const btCollisionObject* y) const;
    // Appends every point of those manifolds.
    void CollectPoints(const btCollisionObject* x, const btCollisionObject* y, Array<btManifoldPoint*>& out) const;

    const Array<TManifoldEntry>& GetEntries() const { return m_entries; }

private:
    // An unordered body pair, the lower address first.
    struct TBodyPair
    {
        const CollisionBody* first = nullptr;
        const CollisionBody* second = nullptr;
    };
    static TBodyPair PairOf(const CollisionBody* x, const CollisionBody* y);
    static bool PairBefore(const TBodyPair& x, const TBodyPair& y)
    {
        const std::less<const CollisionBody*> before;
        return before(x.first, y.first) || (x.first == y.first && before(x.second, y.second));
    }
    bool PairHasPoint(const CollisionBody* x, const CollisionBody* y) const;

    PhysicsWorld* m_world;
    Array<TManifoldEntry> m_entries;
    Array<btPersistentManifold*> m_current;
    // The same manifolds sorted by address, for the lookup of the previous update's entries: a step costs
    // n log n in the manifolds however many tanks touch, and keeps its storage from step to step (no
    // allocation per manifold). Only searched, never walked, so the report order stays the library's.
    std::vector<const btPersistentManifold*> m_currentSorted;
    // The body pairs with a manifold holding a point this update, sorted; only searched.
    std::vector<TBodyPair> m_pairsWithPoint;
};
