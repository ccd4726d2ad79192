// Compound operations and caches of PhysicsShape.
#include "SDK/Physics/PhysicsShape.h"

#include "SDK/Physics/PhysicsCompoundPart.h"
#include "SDK/utils/Debug.h"

#include <btBulletCollisionCommon.h>

// With corners (-1, 0, -1) and (3, 2, 1) the centre is (1, 1, 0) and the half extents are (2, 1,
// 1). The shape must not be null.
void ComputeShapeBounds(const btCollisionShape* shape, const btTransform& at, PhysicsShape::LocalBounds& out)
{
    btVector3 lo, hi;
    shape->getAabb(at, lo, hi);
    const btVector3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    out.centre = Vector3(c.x(), c.y(), c.z());
    out.halfExtents = Vector3(h.x(), h.y(), h.z());
}

// Also false without a library shape, so the methods that test this first can cast m_shape to a
// compound.
bool PhysicsShape::IsCompound() const
{
    return m_shape && m_shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
}

bool PhysicsShape::AddChild(PhysicsShape* child, const Matrix& transform)
{
    if (!IsCompound() || !child || child == this || child->m_parent || !child->m_shape)
        return false;
    btTransform t;
    ToBullet(transform, t);
    ResolveOpenContactParts();
    // Bullet appends the shape, just as the list below does, which gives both the same index. The
    // library compound does not own its children; they are freed through their handles.
    static_cast<btCompoundShape*>(m_shape)->addChildShape(t, child->m_shape);
    m_children.Add(child);
    child->m_parent = this;
    child->m_childIndex = m_children.Length() - 1;
    RefreshCaches();
    RefreshBoundsInParent();
    return true;
}

void PhysicsShape::RemoveChild(PhysicsShape* child)
{
    if (!IsCompound())
        return;
    if (!child)
    {
        DebugLog("\nbreak no child");
        return;
    }
    // A shape that is not a direct child leaves everything as it was.
    const int at = m_children.IndexOf(child);
    if (at < 0)
        return;
    ResolveOpenContactParts();
    static_cast<btCompoundShape*>(m_shape)->removeChildShape(child->m_shape);
    // Same move-last-into-the-gap as the library compound, so list order keeps matching it.
    const int last = m_children.Length() - 1;
    // Removing B from A, B, C, D gives A, D, C, and D's index changes from 3 to 1. Indices held by
    // callers may therefore be stale after a removal.
    m_children[at] = m_children[last];
    m_children.count = last;
    if (at < last)
        m_children[at]->m_childIndex = at;
    // The child is only released, not deleted; from here on its handle belongs to the caller.
    child->m_parent = nullptr;
    RefreshCaches();
    RefreshBoundsInParent();
}

void PhysicsShape::SetParent(PhysicsShape* parent)
{
    // Detaching must come first, as AddChild refuses a child that still has a parent. If the new
    // parent refuses it for another reason, the shape stays without one.
    Detach();
    if (parent)
        parent->AddChild(this, Matrix());
}

void PhysicsShape::Detach()
{
    if (m_parent)
        m_parent->RemoveChild(this);
}

void PhysicsShape::UpdateChildTransform(int index, const Matrix& transform, bool recalculateLocalAabb)
{
    if (!IsCompound() || index < 0 || index >= GetChildCount())
        return;
    btTransform t;
    ToBullet(transform, t);
    ResolveOpenContactParts();
    // With the flag false, the compound's overall box waits for RecalculateLocalAabb, so several
    // children can be moved for the price of one recalculation.
    static_cast<btCompoundShape*>(m_shape)->updateChildTransform(index, t, recalculateLocalAabb);
    if (recalculateLocalAabb)
        RefreshBoundsInParent();
}

void PhysicsShape::GetChildTransform(int index, Matrix& out) const
{
    out = Matrix();
    if (!IsCompound() || index < 0 || index >= GetChildCount())
        return;
    FromBullet(static_cast<btCompoundShape*>(m_shape)->getChildTransform(index), out);
}

int PhysicsShape::GetChildCount() const
{
    // Counts the library's children, which is what the index checks before library calls need.
    return IsCompound() ? static_cast<btCompoundShape*>(m_shape)->getNumChildShapes() : 0;
}

void PhysicsShape::RecalculateLocalAabb()
{
    if (!IsCompound())
        return;
    static_cast<btCompoundShape*>(m_shape)->recalculateLocalAabb();
    RefreshBoundsInParent();
}

void PhysicsShape::RefreshBoundsInParent()
{
    // A compound inside a compound: the outer one keeps its own box of this child (its tree node and its local
    // box, which the broadphase uses), taken when the child joined; a turret swung past the hull would
    // otherwise poke out of the box every collision test starts from.
    for (PhysicsShape* child = this; child->m_parent && child->m_parent->IsCompound(); child = child->m_parent)
    {
        auto* outer = static_cast<btCompoundShape*>(child->m_parent->m_shape);
        const int index = child->m_childIndex;
        if (index < 0 || index >= outer->getNumChildShapes())
            return;
        // Setting the unchanged transform again makes Bullet read the child's box anew, and true
        // then updates the outer box. The loop works from the inside out, so each level reads a
        // box that is already up to date.
        outer->updateChildTransform(index, outer->getChildTransform(index), true);
    }
}

void PhysicsShape::RemoveAllChildren()
{
    if (!IsCompound())
        return;
    // Deleting a child makes its destructor call RemoveChild, which shortens the list and ends the
    // loop. Taking the last one avoids moving others into the gap.
    while (!m_children.IsEmpty())
        delete m_children.Last();
}

void PhysicsShape::CenterOnPrincipalAxes()
{
    const int n = GetChildCount();
    if (n == 0)
        return;
    auto* compound = static_cast<btCompoundShape*>(m_shape);
    btAlignedObjectArray<btScalar> masses;
    // Bullet reads one mass per child. Four children get 25 each; equal shares weigh each child
    // the same, and the resulting inertia is not used.
    masses.resize(n, btScalar(100.0f / n));
    btTransform principal;
    btVector3 inertia;
    compound->calculatePrincipalAxisTransform(&masses[0], principal, inertia);
    const btTransform inverse = principal.inverse();
    ResolveOpenContactParts();
    // Every child gets the same inverse, so their relative placement holds. Two equal unrotated
    // boxes at x = 0 and 4 have their centre at 2 and end up at -2 and 2.
    for (int i = 0; i < n; ++i)
        compound->updateChildTransform(i, inverse * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
}

const PhysicsShape::LocalBounds& PhysicsShape::GetLocalBounds(bool recompute)
{
    if (m_bounds && !recompute)
        return *m_bounds;
    // A recompute replaces the object, so a reference from an earlier call must not be kept across
    // it; adding or removing a child and SetShape recompute too.
    delete m_bounds;
    m_bounds = new LocalBounds();
    if (m_shape)
        ComputeShapeBounds(m_shape, btTransform::getIdentity(), *m_bounds);
    return *m_bounds;
}

const PhysicsShape::BoundingSphere& PhysicsShape::GetBoundingSphere(bool recompute)
{
    if (m_sphere && !recompute)
        return *m_sphere;
    delete m_sphere;
    m_sphere = new BoundingSphere();
    // Without a library shape the radius stays 0.
    if (m_shape)
    {
        btVector3 c;
        btScalar r = 0;
        m_shape->getBoundingSphere(c, r);
        m_sphere->centre = Vector3(c.x(), c.y(), c.z());
        m_sphere->radius = r;
    }
    return *m_sphere;
}

void PhysicsShape::RefreshCaches()
{
    GetLocalBounds(true);
    GetBoundingSphere(true);
}

void PhysicsShape::SetShape(btCollisionShape* shape)
{
    // Passing the current shape again must stop here, or it would be deleted and then kept.
    if (shape == m_shape)
        return;
    ResolveOpenContactParts();
    delete m_shape;
    m_shape = shape;
    // Hull points lived in the old shape.
    if (!m_meshInterface)
    {
        // With a mesh interface the buffer is the handle's own copy, and the pointer is kept so
        // that the destructor can free it.
        m_vertexBuffer = nullptr;
        m_pointCount = 0;
    }
    RefreshCaches();
}

void PhysicsShape::SetLocalScaling(const Vector3& scale)
{
    ResolveOpenContactParts();
    if (m_shape)
        m_shape->setLocalScaling(btVector3(scale.x, scale.y, scale.z));
}

void PhysicsShape::SetUserPointer(void* user)
{
    ResolveOpenContactParts();
    // The pointer is stored in the library shape, so it does not carry over to one put in by
    // SetShape.
    if (m_shape)
        m_shape->setUserPointer(user);
}
