// The forest in the physics world: one static body over the whole grid whose mask-static shape asks the forest,
// cell by cell, for the tree standing there (ForestTreeHeightRange, ForestTreeShape). The body has no contact
// response: vehicles drive on through trees, and the contacts it reports fell them (GameMode::OnTreeHit).
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/Debug.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <algorithm>

namespace
{
// The forest meets what the other static scenery meets (props and the forest share a group).
constexpr uint16_t kForestGroup = kCollisionProps;
constexpr uint16_t kForestMask = kCollisionStaticSceneryMask;

Matrix MatrixOfRows(const ForestMatrix34& a)
{
    // TransformPoint takes x from elements 0, 4 and 8: the record's first row.
    Matrix m = Matrix::Identity;
    for (int i = 0; i < 3; ++i)
    {
        m[i] = a.rows[i].x;
        m[4 + i] = a.rows[i].y;
        m[8 + i] = a.rows[i].z;
    }
    return m;
}
} // namespace

bool ProceduralForest::CreatePhysics(PhysicsWorld* world)
{
    DestroyPhysics();
    if (!m_built || !world || m_cellsPerSide < 2)
        return false;
    // Each variant's trunk: its kind's collision mesh under matrix A, standing on the tree's base.
    for (int v = 0; v < kVariantCount; ++v)
    {
        ForestVariant& variant = m_variants[v];
        variant.physicsShape = nullptr;
        const ForestKind* kind = m_kinds[variant.kindIndex & 7];
        const EnvModelGeneric* model = kind ? kind->model : nullptr;
        if (!model || model->collisionMesh.vertexCount <= 0 || model->collisionMesh.indexCount < 3)
            continue;
        const EnvCollisionMesh& mesh = model->collisionMesh;
        PhysicsShape* shape = PhysicsShape::CreateFromIndexedVerticesTransformed(
            mesh.vertices, sizeof(Vector3), mesh.indices, mesh.indexCount, mesh.vertexCount, MatrixOfRows(m_matrixA[v]));
        if (!shape)
            continue;
        m_variantShapes[v] = shape;
        variant.physicsShape = shape->GetShape();
        const PhysicsShape::LocalBounds& bounds = shape->GetLocalBounds();
        // The height range a cell answers runs from the tree's base to the top of its trunk shape.
        variant.collisionHeight = bounds.centre.y + bounds.halfExtents.y;
    }

    // The box: the grid's square, its cells centred where their trees stand (a tree lies in [cell/6, 5 cell/6]
    // of its cell), and the trees' whole vertical range.
    float low = m_origin.y, high = m_origin.y + m_size.y;
    for (const ForestPatch& patch : m_patches)
        if (patch.count > 0)
        {
            low = std::min(low, patch.boxCentre.y - patch.boxHalf.y);
            high = std::max(high, patch.boxCentre.y + patch.boxHalf.y);
        }
    const float extent = float(m_cellsPerSide) * m_cellSize;
    m_physicsBoxCenter = Vector3(m_origin.x + (extent + m_cellSize) * 0.5f, (low + high) * 0.5f,
                                 m_origin.z + (extent + m_cellSize) * 0.5f);
    m_physicsBoxHalfSize = Vector3(extent * 0.5f, (high - low) * 0.5f, extent * 0.5f);

    m_gridShape = PhysicsShape::CreateMaskStatic(this);
    if (!m_gridShape)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest: no grid shape, the trees cannot be hit");
        DestroyPhysics();
        return false;
    }
    Matrix at;
    at.InitTranslationV(m_physicsBoxCenter);
    m_body = new PhysicsBody(0.0f, at, m_gridShape, kForestGroup, kForestMask, false);
    m_body->SetCollisionFlags(m_body->GetCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m_body->SetDebugDrawEnabled(false);
    m_body->SetCollisionListener(this);
    m_body->SetCollisionObject(this);
    world->AddBody(m_body);
    return true;
}

void ProceduralForest::DestroyPhysics()
{
    // The body leaves its world before its shape goes (deleting it removes it).
    delete m_body;
    m_body = nullptr;
    delete m_gridShape;
    m_gridShape = nullptr;
    for (int v = 0; v < kVariantCount; ++v)
    {
        m_variants[v].physicsShape = nullptr;
        delete m_variantShapes[v];
        m_variantShapes[v] = nullptr;
    }
}

void ProceduralForest::OnCollisionBegin(PhysicsCollisionInfo& info)
{
    if (GameMode* mode = GetCurrentGameMode())
        mode->OnTreeHit(this, info);
}
