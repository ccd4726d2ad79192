#include "SDK/Physics/PhysicsColsManager.h"

#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsCompoundPart.h"
#include "SDK/Physics/PhysicsDynamicsWorld.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <algorithm>
#include <functional>

namespace
{
// End of the contact between self and other, told to self when it touches the other.
void EndContact(CollisionBody* self, CollisionBody* other)
{
    if (!self || !self->IsTouching(other ? other->GetPhysicsBody() : nullptr))
        return;
    PhysicsCollisionInfo info;
    info.SetFromContact(self, other, nullptr, false);
    self->OnContactEnd(info);
}

// Self's view of the manifold: begin or continue while it has a point, end when it has none.
void ReportView(CollisionBody* self, CollisionBody* other, PhysicsCollisionInfo& info)
{
    if (self->IsTouching(other ? other->GetPhysicsBody() : nullptr))
        self->OnContactContinue(info);
    else
        self->OnContactBegin(info);
}

// Both bodies' views of a manifold that holds a point. The two views name the same point and parts, so they
// share one part search, which runs only for a side a listener asks about (the dearest part of a contact,
// and rarely read); it ends with the report, and a listener's copy of a view holds the answers.
void ReportManifold(CollisionBody* bodyA, CollisionBody* bodyB, btPersistentManifold* manifold)
{
    if (!bodyA && !bodyB)
        return;
    const btManifoldPoint& point = manifold->getContactPoint(0);
    ContactPartSearch parts;
    PhysicsCollisionInfo::PrepareContactParts(parts, bodyA, bodyB, point);
    PhysicsCollisionInfo first;
    first.SetFromContact(bodyA, bodyB, &point, false, &parts);
    PhysicsCollisionInfo second;
    second.SetFromContact(bodyB, bodyA, &point, true, &parts);
    if (bodyA)
        ReportView(bodyA, bodyB, first);
    if (bodyB)
        ReportView(bodyB, bodyA, second);
}

template <typename Visit> void ForEachManifoldBetween(btDispatcher* dispatcher, const btCollisionObject* x,
                                                      const btCollisionObject* y, Visit visit)
{
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        if ((manifold->getBody0() == x && manifold->getBody1() == y) ||
            (manifold->getBody0() == y && manifold->getBody1() == x))
            visit(manifold);
    }
}
}

PhysicsColsManager::TBodyPair PhysicsColsManager::PairOf(const CollisionBody* x, const CollisionBody* y)
{
    const std::less<const CollisionBody*> before;
    return before(y, x) ? TBodyPair{y, x} : TBodyPair{x, y};
}

bool PhysicsColsManager::PairHasPoint(const CollisionBody* x, const CollisionBody* y) const
{
    return std::binary_search(m_pairsWithPoint.begin(), m_pairsWithPoint.end(), PairOf(x, y), PairBefore);
}

void PhysicsColsManager::Update()
{
    btDispatcher* dispatcher = m_world->GetDynamicsWorld()->getDispatcher();
    const int count = dispatcher->getNumManifolds();
    m_current.Clear();
    m_currentSorted.clear();
    m_pairsWithPoint.clear();
    for (int i = 0; i < count; ++i)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        m_current.Add(manifold);
        m_currentSorted.push_back(manifold);
        if (manifold->getNumContacts() > 0)
            m_pairsWithPoint.push_back(PairOf(PhysicsBodyOf(manifold->getBody0()), PhysicsBodyOf(manifold->getBody1())));
    }
    const std::less<const btPersistentManifold*> byAddress;
    std::sort(m_currentSorted.begin(), m_currentSorted.end(), byAddress);
    std::sort(m_pairsWithPoint.begin(), m_pairsWithPoint.end(), PairBefore);

    // A contact belongs to the body pair, not to one manifold: a compound holds a manifold per touching part,
    // and while any of them has a point the pair is in touch. Manifolds that are gone end their pair's
    // contact unless another manifold of the pair holds a point now. The pool reuses manifold memory, so an
    // address that is still listed but now joins other bodies counts as gone too.
    for (const TManifoldEntry& entry : m_entries)
    {
        btPersistentManifold* manifold = entry.manifold;
        const bool alive =
            std::binary_search(m_currentSorted.begin(), m_currentSorted.end(), manifold, byAddress) &&
            PhysicsBodyOf(manifold->getBody0()) == entry.bodyA && PhysicsBodyOf(manifold->getBody1()) == entry.bodyB;
        if (alive || PairHasPoint(entry.bodyA, entry.bodyB))
            continue;
        EndContact(entry.bodyA, entry.bodyB);
        EndContact(entry.bodyB, entry.bodyA);
    }
    m_entries.Clear();

    // Every manifold with a point begins the pair's contact or continues it; an empty one ends it only when
    // no manifold of the pair holds a point.
    for (btPersistentManifold* manifold : m_current)
    {
        TManifoldEntry entry;
        entry.manifold = manifold;
        entry.bodyA = PhysicsBodyOf(manifold->getBody0());
        entry.bodyB = PhysicsBodyOf(manifold->getBody1());
        m_entries.Add(entry);
        if (manifold->getNumContacts() > 0)
            ReportManifold(entry.bodyA, entry.bodyB, manifold);
        else if (!PairHasPoint(entry.bodyA, entry.bodyB))
        {
            EndContact(entry.bodyA, entry.bodyB);
            EndContact(entry.bodyB, entry.bodyA);
        }
    }
}

void PhysicsColsManager::OnBodyRemoved(PhysicsBody* body)
{
    CollisionBody* removed = body;
    for (int i = 0; i < m_entries.Length();)
    {
        const TManifoldEntry entry = m_entries[i];
        if (entry.bodyA != removed && entry.bodyB != removed)
        {
            ++i;
            continue;
        }
        EndContact(entry.bodyA, entry.bodyB);
        EndContact(entry.bodyB, entry.bodyA);
        m_entries.RemoveAt(i);
    }
}

btManifoldPoint* PhysicsColsManager::FindDeepestPoint(const btCollisionObject* x, const btCollisionObject* y) const
{
    btManifoldPoint* deepest = nullptr;
    ForEachManifoldBetween(m_world->GetDynamicsWorld()->getDispatcher(), x, y, [&](btPersistentManifold* manifold) {
        for (int k = 0; k < manifold->getNumContacts(); ++k)
        {
            btManifoldPoint& point = manifold->getContactPoint(k);
            if (!deepest || point.getDistance() < deepest->getDistance())
                deepest = &point;
        }
    });
    return deepest;
}

void PhysicsColsManager::CollectPoints(const btCollisionObject* x, const btCollisionObject* y,
                                       Array<btManifoldPoint*>& out) const
{
    ForEachManifoldBetween(m_world->GetDynamicsWorld()->getDispatcher(), x, y, [&](btPersistentManifold* manifold) {
        for (int k = 0; k < manifold->getNumContacts(); ++k)
            out.Add(&manifold->getContactPoint(k));
    });
}
