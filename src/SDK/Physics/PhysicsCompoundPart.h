#pragma once
// Which part of a compound shape a ray or a contact point touches. The library names only one child index
// for a hit or a manifold point, which says nothing about the path through nested compounds, so the leaves
// are tested one by one: the best leaf (the ray's closest hit, or the leaf whose surface holds the point)
// decides, and the answer is the deepest shape with a user pointer (a tag: the part a leaf belongs to) on
// the path to that leaf, or the top-level child when no shape on the path carries one. Ray records
// (PhysicsWorld::RunRay) and contact records (PhysicsCollisionInfo::SetFromContact) both come here, so a
// ray and a contact at the same point name the same part. Main thread only.
#include <LinearMath/btTransform.h>

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;

// The part of the compound (placed at `at`) that the segment from -> to (world space) hits first; null when
// it misses every leaf.
const btCollisionShape* FindCompoundPartOnRay(const btCollisionObject* object, const btCompoundShape* compound,
                                              const btTransform& at, const btVector3& from, const btVector3& to);
// The part whose leaf holds the world point: the leaf with the smallest signed distance from the point (0
// on its surface, negative inside). Null for a compound without leaves.
const btCollisionShape* FindCompoundPartAtPoint(const btCompoundShape* compound, const btTransform& at,
                                                const btVector3& point);

// The parts one contact touches on its two sides, searched for only when a reader asks: most contacts are
// never asked which part they touch (the tank's own contact handling reads the bodies, points and normal),
// and the search is the dearest part of reporting a tank's contact. Each side keeps what the search reads as
// it was when the contact was reported: the compound, the body's placement (a copy) and the world point.
// What it also reads lives in the shapes (the compound's children and their placements, scaling, user
// pointers); while a search is open, PhysicsShape resolves it before it changes any of them or ends a shape
// (ResolveOpenContactParts), so a late answer is always the one an immediate search would have given. A
// search is open from its making to its end; searches opened within one another stack.
class ContactPartSearch
{
public:
    ContactPartSearch();
    ~ContactPartSearch();
    ContactPartSearch(const ContactPartSearch&) = delete;
    ContactPartSearch& operator=(const ContactPartSearch&) = delete;

    // Side 0 or 1: the body's shape at `at` with the world point on it. A shape that is no compound has no
    // parts: the side answers null without a search.
    void SetSide(int side, const btCollisionShape* shape, const btTransform& at, const btVector3& point);
    // The side's part (FindCompoundPartAtPoint), searched for on the first call.
    const btCollisionShape* GetPart(int side);
    // Both sides' searches, in side order, for every open search.
    static void ResolveOpen();

private:
    struct Side
    {
        const btCompoundShape* compound = nullptr;
        btTransform at;
        btVector3 point;
        const btCollisionShape* part = nullptr;
        bool pending = false;
    };
    Side m_sides[2];
    ContactPartSearch* m_outer = nullptr;
    // Per thread: a shape built on a loading thread never reaches the main thread's contacts.
    static thread_local ContactPartSearch* s_open;
};

// Before a shape changes in a way a contact part search reads, or ends: the open searches are answered first.
inline void ResolveOpenContactParts() { ContactPartSearch::ResolveOpen(); }
