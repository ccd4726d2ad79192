#include "SDK/Physics/PhysicsCompoundPart.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace
{
// Scores one leaf at its world placement: true with a score (lower is better) when the leaf qualifies.
struct CompoundLeafScorer
{
    virtual ~CompoundLeafScorer() = default;
    virtual bool Score(const btCollisionShape* leaf, const btTransform& at, btScalar& score) const = 0;
};

struct CompoundPartSearch
{
    const CompoundLeafScorer* scorer = nullptr;
    btScalar best = BT_LARGE_FLOAT;
    const btCollisionShape* found = nullptr;
};

void WalkCompoundParts(CompoundPartSearch& search, const btCompoundShape* compound, const btTransform& at,
                  const btCollisionShape* owner, const btCollisionShape* top)
{
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child)
            continue;
        const btTransform childAt = at * compound->getChildTransform(i);
        const btCollisionShape* childTop = top ? top : child;
        const btCollisionShape* childOwner = child->getUserPointer() ? child : owner;
        if (child->isCompound())
        {
            WalkCompoundParts(search, static_cast<const btCompoundShape*>(child), childAt, childOwner, childTop);
            continue;
        }
        btScalar score = 0;
        // Ties go to the later leaf, as the library's closest-hit test keeps an equal fraction.
        if (search.scorer->Score(child, childAt, score) && score <= search.best)
        {
            search.best = score;
            search.found = childOwner ? childOwner : childTop;
        }
    }
}

const btCollisionShape* FindCompoundPart(const CompoundLeafScorer& scorer, const btCompoundShape* compound, const btTransform& at)
{
    if (!compound)
        return nullptr;
    CompoundPartSearch search;
    search.scorer = &scorer;
    WalkCompoundParts(search, compound, at, nullptr, nullptr);
    return search.found;
}

struct CompoundRayScorer : CompoundLeafScorer
{
    const btCollisionObject* object = nullptr;
    btTransform from, to;
    bool Score(const btCollisionShape* leaf, const btTransform& at, btScalar& score) const override
    {
        btCollisionWorld::ClosestRayResultCallback hit(from.getOrigin(), to.getOrigin());
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object), leaf, at, hit);
        score = hit.m_closestHitFraction;
        return hit.hasHit();
    }
};

struct CompoundPointScorer : CompoundLeafScorer
{
    btVector3 point;
    bool Score(const btCollisionShape* leaf, const btTransform& at, btScalar& score) const override
    {
        if (leaf->isConvex())
        {
            btGjkEpaSolver2::sResults results;
            score = btGjkEpaSolver2::SignedDistance(point, 0, static_cast<const btConvexShape*>(leaf), at, results);
            // The solver's margin-free answer, less the collision margin that the contact was found with.
            score -= leaf->getMargin();
            return true;
        }
        // Meshes and other concave leaves: the distance to their box (0 inside it).
        btVector3 lo, hi;
        leaf->getAabb(at, lo, hi);
        btVector3 d(0, 0, 0);
        for (int k = 0; k < 3; ++k)
            d[k] = point[k] < lo[k] ? lo[k] - point[k] : (point[k] > hi[k] ? point[k] - hi[k] : btScalar(0));
        score = d.length();
        return true;
    }
};
} // namespace

const btCollisionShape* FindCompoundPartOnRay(const btCollisionObject* object, const btCompoundShape* compound,
                                              const btTransform& at, const btVector3& from, const btVector3& to)
{
    CompoundRayScorer scorer;
    scorer.object = object;
    scorer.from.setIdentity();
    scorer.from.setOrigin(from);
    scorer.to.setIdentity();
    scorer.to.setOrigin(to);
    return FindCompoundPart(scorer, compound, at);
}

namespace
{
// One leaf of a compound at its world placement, with the part it answers for and a floor under its score.
struct CompoundLeaf
{
    const btCollisionShape* leaf = nullptr;
    btTransform at;
    const btCollisionShape* part = nullptr;
    btScalar floor = 0;
    int order = 0;
};

void CollectCompoundLeaves(std::vector<CompoundLeaf>& leaves, const btCompoundShape* compound, const btTransform& at,
                           const btCollisionShape* owner, const btCollisionShape* top, const btVector3& point)
{
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child)
            continue;
        const btTransform childAt = at * compound->getChildTransform(i);
        const btCollisionShape* childTop = top ? top : child;
        const btCollisionShape* childOwner = child->getUserPointer() ? child : owner;
        if (child->isCompound())
        {
            CollectCompoundLeaves(leaves, static_cast<const btCompoundShape*>(child), childAt, childOwner, childTop,
                                  point);
            continue;
        }
        CompoundLeaf entry;
        entry.leaf = child;
        entry.at = childAt;
        entry.part = childOwner ? childOwner : childTop;
        entry.order = int(leaves.size());
        // The box round the leaf holds it with its margin: a point outside the box is no nearer to the leaf
        // than to the box, and a convex leaf's score takes the margin off once more, so its floor is the box
        // distance less it. A point within the box may lie deep inside the leaf: no floor.
        btVector3 lo, hi;
        child->getAabb(childAt, lo, hi);
        btVector3 d(0, 0, 0);
        for (int k = 0; k < 3; ++k)
            d[k] = point[k] < lo[k] ? lo[k] - point[k] : (point[k] > hi[k] ? point[k] - hi[k] : btScalar(0));
        const btScalar outside = d.length();
        entry.floor = outside > 0 ? outside - (child->isConvex() ? child->getMargin() : btScalar(0)) : -BT_LARGE_FLOAT;
        leaves.push_back(entry);
    }
}
} // namespace

const btCollisionShape* FindCompoundPartAtPoint(const btCompoundShape* compound, const btTransform& at,
                                                const btVector3& point)
{
    if (!compound)
        return nullptr;
    // A contact point lies on one leaf's surface: the leaves are scored nearest box first, and those whose
    // floor lies beyond the best score so far are never scored (the exact distance test is the dearest part of
    // a tank's contact). The answer is the walk's: the smallest score, a tie going to the later leaf.
    static std::vector<CompoundLeaf> leaves;
    leaves.clear();
    CollectCompoundLeaves(leaves, compound, at, nullptr, nullptr, point);
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](const CompoundLeaf& a, const CompoundLeaf& b) { return a.floor < b.floor; });
    constexpr btScalar kFloorSlack = btScalar(0.01); // the exact test's own rounding
    CompoundPointScorer scorer;
    scorer.point = point;
    btScalar best = BT_LARGE_FLOAT;
    int bestOrder = -1;
    const btCollisionShape* found = nullptr;
    for (const CompoundLeaf& entry : leaves)
    {
        if (found && entry.floor > best + kFloorSlack)
            break;
        btScalar score = 0;
        if (!scorer.Score(entry.leaf, entry.at, score))
            continue;
        if (score < best || (score == best && entry.order > bestOrder))
        {
            best = score;
            bestOrder = entry.order;
            found = entry.part;
        }
    }
    return found;
}

thread_local ContactPartSearch* ContactPartSearch::s_open = nullptr;

ContactPartSearch::ContactPartSearch() : m_outer(s_open) { s_open = this; }

ContactPartSearch::~ContactPartSearch()
{
    // Searches end in the reverse order of their making (they live on the reporting code's stack).
    s_open = m_outer;
}

void ContactPartSearch::SetSide(int side, const btCollisionShape* shape, const btTransform& at, const btVector3& point)
{
    Side& s = m_sides[side];
    s.compound = nullptr;
    s.part = nullptr;
    s.pending = false;
    if (!shape || !shape->isCompound())
        return;
    s.compound = static_cast<const btCompoundShape*>(shape);
    s.at = at;
    s.point = point;
    s.pending = true;
}

const btCollisionShape* ContactPartSearch::GetPart(int side)
{
    Side& s = m_sides[side];
    if (s.pending)
    {
        s.pending = false;
        s.part = FindCompoundPartAtPoint(s.compound, s.at, s.point);
    }
    return s.part;
}

void ContactPartSearch::ResolveOpen()
{
    for (ContactPartSearch* search = s_open; search; search = search->m_outer)
    {
        search->GetPart(0);
        search->GetPart(1);
    }
}
