#pragma once
// Which part of a compound shape a ray or a contact point touches. The library names only one child index
// for a hit or a manifold point, which says nothing about the path through nested compounds, so the leaves
// are tested one by one: the best leaf (the ray's closest hit, or the leaf whose surface holds the point)
// decides, and the answer is the deepest shape with a user pointer (a tag: the part a leaf belongs to) on
// the path to that leaf, or the top-level child when no shape on the path carries one. Ray records
// (PhysicsWorld::RunRay) and contact records (PhysicsCollisionInfo::SetFromContact) both come here, so a
// ray and a contact at the same point name the same part. Main thread only.
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btTransform;
class btVector3;

// The part of the compound (placed at `at`) that the segment from -> to (world space) hits first; null when
// it misses every leaf.
const btCollisionShape* FindCompoundPartOnRay(const btCollisionObject* object, const btCompoundShape* compound,
                                              const btTransform& at, const btVector3& from, const btVector3& to);
// The part whose leaf holds the world point: the leaf with the smallest signed distance from the point (0
// on its surface, negative inside). Null for a compound without leaves.
const btCollisionShape* FindCompoundPartAtPoint(const btCompoundShape* compound, const btTransform& at,
                                                const btVector3& point);
