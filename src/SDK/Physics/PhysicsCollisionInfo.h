#pragma once
// PhysicsCollisionInfo: the record of one contact notification or one ray-test result, as game code sees it:
// the two bodies, the points on each, the normal, distances, sub-shape tags and identifiers, and the grid
// cell of a forest hit. A hit that travels in a match message uses its byte form (Write / Read):
//   byte 0: kind of body A (low 4 bits) and of body B (high 4 bits), 0 for a missing body;
//   A (kind != 0): identity, point A (3 floats);
//   B (kind != 0): identity, point B, normal (3 floats each).
//   Identity: game object: id (16 bits) and a part byte (255 = none); environment object: its 32-bit index;
//   boolean-damage model: its 32-bit id; terrain, forest and ground plane: nothing.
// All values little-endian. Read resolves identities against the current game mode; unknown ids give a
// null body with the stream kept in step, and a bad kinds byte fails the read.
#include "SDK/math/Vector3.h"

#include <cstdint>

class btManifoldPoint;
class CollisionBody;
class ContactPartSearch;
class DataBuffer;
class PhysicsBody;

// The 16 bytes a forest contact or ray hit carries: the grid cell and 8 further bytes.
struct PhysicsCellRecord
{
    int32_t cellX = 0;
    int32_t cellZ = 0;
    uint8_t extra[8] = {};
};
static_assert(sizeof(PhysicsCellRecord) == 16);

// What a ray callback hands over for one closest hit.
struct PhysicsRayHit
{
    Vector3 from;
    Vector3 to;
    bool hasHit = false;
    CollisionBody* body = nullptr; // the hit object's PhysicsBody
    Vector3 point;
    Vector3 normal;
    void* hitShapeTag = nullptr; // library shape of the hit compound child, else null
    int32_t shapePart = -1;
    int32_t triangleIndex = -1;
};

// The sub-shape tags of a record's two bodies (the library shape of the struck compound part, else null). A
// contact's may be left to the contact manager's part search, answered on the first read; a copy always
// holds the answers, as the search ends with the report that made it.
class PhysicsShapeTags
{
public:
    PhysicsShapeTags() = default;
    PhysicsShapeTags(const PhysicsShapeTags& other) : m_a(other.GetA()), m_b(other.GetB()) {}
    PhysicsShapeTags& operator=(const PhysicsShapeTags& other);

    void* GetA() const;
    void* GetB() const;
    void SetA(void* tag);
    void SetB(void* tag);
    // Both tags from the search: A from its side `sideA`, B from the other side.
    void Defer(ContactPartSearch* search, int sideA);

private:
    mutable void* m_a = nullptr;
    mutable void* m_b = nullptr;
    ContactPartSearch* m_search = nullptr;
    mutable uint8_t m_pending = 0; // bit 0: A still to ask, bit 1: B
    uint8_t m_sideA = 0;
};

class PhysicsCollisionInfo
{
public:
    PhysicsCollisionInfo() = default;
    virtual ~PhysicsCollisionInfo() = default;
    // Writes the byte form. Returns false when the buffer refused a write.
    virtual bool Write(DataBuffer& buffer);
    // Reads the byte form (reset first). False for a truncated record or kinds outside 0..6; the fields
    // read so far are kept.
    virtual bool Read(DataBuffer& buffer);

    void Reset();
    // This body's view of a manifold point; null point fills only the flags and the bodies. `secondBody`:
    // this body is the manifold's second object (normal negated, points swapped). With `parts` (its side 0
    // the manifold's first object, side 1 its second), the compounds are searched for the parts only when
    // the tags are read; both bodies' views share one search.
    void SetFromContact(CollisionBody* self, CollisionBody* other, const btManifoldPoint* point, bool secondBody,
                        ContactPartSearch* parts = nullptr);
    // Fills the search's sides for the manifold point between its first and second object's bodies.
    static void PrepareContactParts(ContactPartSearch& parts, CollisionBody* first, CollisionBody* second,
                                    const btManifoldPoint& point);
    void SetFromRayResult(const PhysicsRayHit& hit);

    void* GetShapeTagA() const { return shapeTags.GetA(); }
    void* GetShapeTagB() const { return shapeTags.GetB(); }
    void SetShapeTagA(void* tag) { shapeTags.SetA(tag); }
    void SetShapeTagB(void* tag) { shapeTags.SetB(tag); }
    // Shape tag to its user record: the tag's user pointer, else that of the object its next field names.
    void* GetShapeUserA() const { return ShapeUser(GetShapeTagA()); }
    void* GetShapeUserB() const { return ShapeUser(GetShapeTagB()); }
    int32_t GetTriangleIndexA() const { return part0 == -1 ? index0 : -1; }
    int32_t GetTriangleIndexB() const { return part1 == -1 ? index1 : -1; }
    PhysicsBody* GetPhysicsBodyA() const;
    PhysicsBody* GetPhysicsBodyB() const;
    CollisionBody* GetBodyA() const { return bodyA; }
    CollisionBody* GetBodyB() const { return bodyB; }
    bool IsContact() const { return isContact != 0; }
    bool IsRay() const { return isRay != 0; }
    bool HasPoint() const { return hasPoint != 0; }

    uint8_t isContact = 0;
    uint8_t isRay = 0;
    uint8_t hasPoint = 0;
    CollisionBody* bodyA = nullptr;
    CollisionBody* bodyB = nullptr;
    PhysicsCellRecord cell;
    Vector3 pointA;
    Vector3 pointB;
    Vector3 localPointA;
    Vector3 localPointB;
    Vector3 normal;
    float distance = 0.0f;
    Vector3 direction;
    float separation = 0.0f;
    const btManifoldPoint* contactPoint = nullptr;
    PhysicsShapeTags shapeTags;
    int32_t part0 = -1;
    int32_t part1 = -1;
    int32_t index0 = -1;
    int32_t index1 = -1;

private:
    static void* ShapeUser(void* tag);
};
