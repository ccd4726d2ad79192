/*
 * Builds a collision record from a contact point, a ray hit or a byte stream, and writes it back
 * out as bytes. Both fill routines and Read start from Reset, so nothing survives from an earlier
 * use. Shape tags can be deferred: PrepareContactParts loads both sides of a ContactPartSearch,
 * SetFromContact links the record to it, and the compound is searched only when a tag is read. A
 * linked record must therefore be read or copied while that search exists. Write and Read mirror
 * each other field for field, since the stream holds no lengths.
 */
#include "SDK/Physics/PhysicsCollisionInfo.h"

#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCompoundPart.h"
#include "SDK/Physics/PhysicsContactStamp.h"
#include "SDK/Physics/PhysicsPartHooks.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <btBulletDynamicsCommon.h>

PhysicsShapeTags& PhysicsShapeTags::operator=(const PhysicsShapeTags& other)
{
    // Reading through the getters settles whatever the source still has pending, so the copy never
    // needs the search. Both reads come before m_search is cleared, which keeps self-assignment
    // correct too.
    void* a = other.GetA();
    void* b = other.GetB();
    m_a = a;
    m_b = b;
    m_search = nullptr;
    m_pending = 0;
    return *this;
}

void* PhysicsShapeTags::GetA() const
{
    if (m_pending & 1)
    {
        // The bit is cleared with the answer stored, so later reads return m_a without asking the
        // search again, even when the answer was null.
        m_pending &= ~1;
        m_a = const_cast<btCollisionShape*>(m_search->GetPart(m_sideA));
    }
    return m_a;
}

void* PhysicsShapeTags::GetB() const
{
    if (m_pending & 2)
    {
        m_pending &= ~2;
        // B takes the side A does not: with m_sideA 1, A asks side 1 and B asks side 0.
        m_b = const_cast<btCollisionShape*>(m_search->GetPart(1 - m_sideA));
    }
    return m_b;
}

void PhysicsShapeTags::SetA(void* tag)
{
    // An explicit tag cancels the deferred lookup for this side only; without clearing the bit,
    // the next read would overwrite it.
    m_a = tag;
    m_pending &= ~1;
}

void PhysicsShapeTags::SetB(void* tag)
{
    m_b = tag;
    m_pending &= ~2;
}

void PhysicsShapeTags::Defer(ContactPartSearch* search, int sideA)
{
    m_search = search;
    m_sideA = static_cast<uint8_t>(sideA);
    // Sets both bits (1 for A, 2 for B), which hides any older m_a and m_b until they are fetched.
    // The search is borrowed, not owned.
    m_pending = 3;
}

void PhysicsCollisionInfo::Reset()
{
    *this = PhysicsCollisionInfo();
}

PhysicsBody* PhysicsCollisionInfo::GetPhysicsBodyA() const { return bodyA ? bodyA->GetPhysicsBody() : nullptr; }
PhysicsBody* PhysicsCollisionInfo::GetPhysicsBodyB() const { return bodyB ? bodyB->GetPhysicsBody() : nullptr; }

void* PhysicsCollisionInfo::ShapeUser(void* tag)
{
    // The cast is unchecked, so a tag must be null or point to a btCollisionShape. The result is
    // null as well when that shape has no user pointer.
    return tag ? static_cast<btCollisionShape*>(tag)->getUserPointer() : nullptr;
}

namespace
{
// The body's library object when it has one (the compound search reads its shape and placement).
const btCollisionObject* LibraryObjectOf(CollisionBody* body)
{
    PhysicsBody* physics = body ? body->GetPhysicsBody() : nullptr;
    return physics ? physics->GetRigidBody() : nullptr;
}

// The part of the body's compound that holds the body's contact point (shared with the rays, so both name
// the same part); null for other shapes.
void* ContactPartTag(CollisionBody* body, const btVector3& worldPoint)
{
    const btCollisionObject* object = LibraryObjectOf(body);
    const btCollisionShape* shape = object ? object->getCollisionShape() : nullptr;
    if (!shape || !shape->isCompound())
        return nullptr;
    return const_cast<btCollisionShape*>(FindCompoundPartAtPoint(static_cast<const btCompoundShape*>(shape),
                                                                 object->getWorldTransform(), worldPoint));
}

// |d| by the fast inverse square root: the length estimate and, when asked, d made unit length.
float FastLength(const Vector3& d)
{
    // Multiplying the square by its inverse root gives the root: for (3, 4, 0), 25 * 0.2 = 5,
    // within the estimate's precision.
    const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
    return sq * FastInvSqrt(sq);
}
}

void PhysicsCollisionInfo::PrepareContactParts(ContactPartSearch& parts, CollisionBody* first, CollisionBody* second,
                                               const btManifoldPoint& point)
{
    // Side 0 is the manifold's first object and side 1 its second, each with the contact point on
    // its own surface. SetFromContact relies on this order when it picks sideA. Nothing is
    // searched yet.
    CollisionBody* bodies[2] = {first, second};
    const btVector3* points[2] = {&point.getPositionWorldOnA(), &point.getPositionWorldOnB()};
    for (int side = 0; side < 2; ++side)
    {
        const btCollisionObject* object = LibraryObjectOf(bodies[side]);
        if (object)
            parts.SetSide(side, object->getCollisionShape(), object->getWorldTransform(), *points[side]);
        else
            parts.SetSide(side, nullptr, btTransform::getIdentity(), *points[side]);
    }
}

void PhysicsCollisionInfo::SetFromContact(CollisionBody* self, CollisionBody* other, const btManifoldPoint* point,
                                          bool secondBody, ContactPartSearch* parts)
{
    Reset();
    isContact = 1;
    bodyA = self;
    bodyB = other;
    // The end of a contact arrives with no point; the flags and bodies are then set and the
    // geometry and tags keep their reset values.
    if (!point)
        return;
    hasPoint = 1;
    CopyContactStamp(*point, reinterpret_cast<uint8_t*>(&cell));
    const btVector3& onA = point->getPositionWorldOnA();
    const btVector3& onB = point->getPositionWorldOnB();
    // The record is always seen from self, so the second body swaps the points and flips the
    // normal: (0, 1, 0) on the manifold becomes (0, -1, 0) in its view.
    pointA = FromBullet(secondBody ? onB : onA);
    pointB = FromBullet(secondBody ? onA : onB);
    localPointA = FromBullet(secondBody ? point->m_localPointB : point->m_localPointA);
    localPointB = FromBullet(secondBody ? point->m_localPointA : point->m_localPointB);
    normal = FromBullet(secondBody ? -point->m_normalWorldOnB : point->m_normalWorldOnB);
    // Bullet's distance is signed, negative when the bodies overlap, while separation below is the
    // unsigned gap between the two points.
    distance = point->getDistance();
    const Vector3 d = pointB - pointA;
    separation = FastLength(d);
    // Coinciding points give no direction, so the zero difference is kept instead of dividing by
    // zero.
    direction = separation != 0.0f ? d * (1.0f / separation) : d;
    // Borrowed from the manifold, which owns the point and may change or drop it in a later step.
    contactPoint = point;
    if (parts)
        shapeTags.Defer(parts, secondBody ? 1 : 0);
    else
    {
        // With no shared search, both compounds are searched at once, each with the point on its
        // own body.
        shapeTags.SetA(ContactPartTag(self, secondBody ? onB : onA));
        shapeTags.SetB(ContactPartTag(other, secondBody ? onA : onB));
    }
    part0 = point->m_partId0;
    part1 = point->m_partId1;
    index0 = point->m_index0;
    index1 = point->m_index1;
}

void PhysicsCollisionInfo::SetFromRayResult(const PhysicsRayHit& hit)
{
    Reset();
    isRay = 1;
    hasPoint = hit.hasHit ? 1 : 0;
    // Only B is set, as a ray has no body of its own; Write therefore sends neither an identity
    // nor pointA for side A.
    bodyB = hit.hasHit ? hit.body : nullptr;
    pointA = hit.from;
    pointB = hit.hasHit ? hit.point : hit.to;
    normal = hit.hasHit ? hit.normal : Vector3();
    // Unlike a contact's, this direction is not unit length. A ray from the origin to (0, 0, 10)
    // that hits at (0, 0, 4) gives (0, 0, 4) and a separation of about 4; a miss gives (0, 0, 10)
    // and about 10.
    direction = pointB - pointA;
    separation = FastLength(direction);
    if (hit.hasHit)
    {
        shapeTags.SetB(hit.hitShapeTag);
        part1 = hit.shapePart;
        index1 = hit.triangleIndex;
    }
}

// --- byte form -------------------------------------------------------------------------------------------

namespace
{
void WriteIdentity(DataBuffer& buffer, CollisionBody* body, CollisionBodyKind kind, void* shapeUser)
{
    switch (kind)
    {
    case COLLISION_BODY_GAME_OBJECT:
    {
        GameObject* object = body->AsGameObject();
        buffer.WriteUInt16(object->GetId());
        const PhysicsPartHooks& hooks = GetPhysicsPartHooks();
        // The part byte is written even without a known part or an installed hook, because the
        // reader always expects one after the id.
        uint8_t part = kNoPartByte;
        if (shapeUser && hooks.partOfShapeUser)
            part = hooks.partOfShapeUser(object, shapeUser);
        buffer.WriteUInt8(part);
        break;
    }
    case COLLISION_BODY_ENV_OBJECT:
        buffer.WriteInt32(body->AsEnvObject()->GetIndex());
        break;
    case COLLISION_BODY_BOOLEAN_DAMAGE:
        buffer.WriteUInt32(body->AsBooleanDamage()->GetId());
        break;
    default:
        break;
    }
}

// Reads one identity; the body (or null when nothing matches) and, for a tank part, its shape tag.
CollisionBody* ReadIdentity(DataBuffer& buffer, int kind, void** shapeTag, bool second)
{
    GameMode* mode = GetCurrentGameMode();
    switch (kind)
    {
    case COLLISION_BODY_GAME_OBJECT:
    {
        // Id and part are both consumed before the lookup, so an object that no longer exists
        // still leaves the stream at the next field.
        const uint16_t id = buffer.ReadUInt16();
        const uint8_t part = buffer.ReadUInt8();
        GameObject* object = mode ? mode->FindEntryById(id) : nullptr;
        if (!object)
            return nullptr;
        const PhysicsPartHooks& hooks = GetPhysicsPartHooks();
        if (part <= kMaxPartByte && hooks.shapeOfPart)
        {
            *shapeTag = hooks.shapeOfPart(object, part);
            if (second)
                DebugLog("\nparse shapeIndex second %d", part);
        }
        return object->GetPhysicsBody();
    }
    case COLLISION_BODY_TERRAIN:
        return mode ? mode->GetTerrainBody() : nullptr;
    case COLLISION_BODY_ENV_OBJECT:
    {
        const int32_t index = buffer.ReadInt32();
        EnvObject* env = mode ? mode->GetEnvObject(index) : nullptr;
        return env ? env->GetPhysicsBody() : nullptr;
    }
    case COLLISION_BODY_BOOLEAN_DAMAGE:
    {
        BooleanDamage* model = FindBooleanDamage(buffer.ReadUInt32());
        return model ? model->GetPhysicsBody() : nullptr;
    }
    case COLLISION_BODY_GROUND_PLANE:
        return mode ? mode->GetGroundPlaneBody() : nullptr;
    default: // the forest: no body
        return nullptr;
    }
}
}

bool PhysicsCollisionInfo::Write(DataBuffer& buffer)
{
    const CollisionBodyKind kindA = bodyA ? bodyA->GetKind() : COLLISION_BODY_OTHER;
    const CollisionBodyKind kindB = bodyB ? bodyB->GetKind() : COLLISION_BODY_OTHER;
    // Packs both kinds into one byte: kinds 2 and 5 give 2 | (5 << 4) = 0x52, which Read splits
    // back into 2 and 5.
    buffer.WriteUInt8(static_cast<uint8_t>(kindA | (kindB << 4)));
    if (kindA != COLLISION_BODY_OTHER)
    {
        // Asking for the shape user may run a deferred part search, so a contact's own record has
        // to be written before its report ends.
        WriteIdentity(buffer, bodyA, kindA, GetShapeUserA());
        buffer.WriteVector3(pointA);
    }
    if (kindB != COLLISION_BODY_OTHER)
    {
        WriteIdentity(buffer, bodyB, kindB, GetShapeUserB());
        buffer.WriteVector3(pointB);
        // The normal travels with B, so a record without body B carries none.
        buffer.WriteVector3(normal);
    }
    return !buffer.Failed();
}

bool PhysicsCollisionInfo::Read(DataBuffer& buffer)
{
    Reset();
    const uint8_t kinds = buffer.ReadUInt8();
    const int kindA = kinds & 0x0f, kindB = kinds >> 4;
    if (buffer.Failed())
    {
        DebugPrint(DEBUG_PRINT_WARNING, "collision record: cut short");
        return false;
    }
    // Four bits can hold up to 15, more than there are kinds; an unknown kind has an unknown
    // identity size, so the rest could not be read in step.
    if (kindA >= kCollisionBodyKindCount || kindB >= kCollisionBodyKindCount)
    {
        DebugPrint(DEBUG_PRINT_WARNING, "collision record: bad body kinds 0x%02x", kinds);
        return false;
    }
    if (kindA != COLLISION_BODY_OTHER)
    {
        void* tag = nullptr;
        bodyA = ReadIdentity(buffer, kindA, &tag, false);
        shapeTags.SetA(tag);
        buffer.ReadVector3(pointA);
    }
    if (kindB != COLLISION_BODY_OTHER)
    {
        void* tag = nullptr;
        bodyB = ReadIdentity(buffer, kindB, &tag, true);
        shapeTags.SetB(tag);
        buffer.ReadVector3(pointB);
        buffer.ReadVector3(normal);
    }
    if (buffer.Failed())
    {
        DebugPrint(DEBUG_PRINT_WARNING, "collision record: cut short");
        // The bodies may come from incomplete ids, so they are dropped.
        bodyA = bodyB = nullptr;
        return false;
    }
    // Success means the bytes were complete, not that the bodies were found: either may still be
    // null. The contact and ray flags, distances and local points are not in the stream and stay
    // at their reset values.
    return true;
}
