#pragma once
// TankAsmPart: one part of an assembled tank (body, turret, gun, tracks) over its shared model. It keeps the
// part's four matrices, its collision shape (the convex hull of its "colz_" meshes, made on first use and
// owned here), the index bytes the physics writes, and for the tracks its road-wheel nodes ("rw_" meshes).
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class Model;
class PhysicsShape;

enum class TankAsmPartKind : uint8_t
{
    Body,
    Turret,
    Gun,
    Tracks,
};

// The event that asks the tracks part for its road-wheel nodes (argument: Array<AsmMesh*>*).
constexpr int kTankAsmEventRoadWheels = 17;
// Mesh name prefixes the parts look for.
constexpr const char* kTankCollisionMeshPrefix = "colz_";
constexpr const char* kTankRoadWheelPrefix = "rw_";

class TankAsmPart
{
public:
    // Bounds record: centre, then half extents.
    struct Bounds
    {
        Vector3 centre;
        Vector3 halfExtents;
    };

    // placement: where the part sits in the tank's model space (kind 2); bind: where it sits in its parent
    // (kind 3). The model is the shared cache's, not owned.
    TankAsmPart(TankAsmPartKind kind, Model* model, const Matrix& placement, const Matrix& bind, bool hasConfig);
    ~TankAsmPart();
    TankAsmPart(const TankAsmPart&) = delete;
    TankAsmPart& operator=(const TankAsmPart&) = delete;

    // Kind 1 world, 2 placement in the tank, 3 bind in the parent, 4 local animation; null for other kinds.
    Matrix* GetMatrixPtr(int kind);
    // The collision shape's local bounds when the part has a shape, else the model's box.
    Bounds GetShapeTransform();
    // The model's box (centre and half extents); zero without a model.
    Bounds GetModelBounds() const;
    // Made on first use from the "colz_" meshes; null when the part has no configuration or no such mesh.
    PhysicsShape* CreateCollisionShape();
    PhysicsShape* GetCollisionShape() const { return m_shape; }
    // Tracks only: appends the road-wheel nodes to *(Array<AsmMesh*>*)argument and answers true.
    bool HandleEvent(int event, void* argument);
    void SetShapeIndex(int index) { m_shapeIndex = static_cast<int8_t>(index & 0xFF); }
    int8_t GetShapeIndex() const { return m_shapeIndex; }
    void SetPartIndex(uint8_t index) { m_partIndex = index; }
    uint8_t GetPartIndex() const { return m_partIndex; }
    bool HasConfig() const { return m_hasConfig; }
    TankAsmPartKind GetKind() const { return m_kind; }
    Model* GetModel() const { return m_model; }
    // Tracks: the radius of the road wheels (half the height of the first road-wheel mesh); 0 otherwise.
    float GetRoadWheelRadius() const { return m_roadWheelRadius; }
    const Array<AsmMesh*>& GetRoadWheels() const { return m_roadWheels; }

private:
    TankAsmPartKind m_kind;
    Model* m_model;
    bool m_hasConfig;
    int8_t m_shapeIndex = -1;
    uint8_t m_partIndex = 255;
    float m_roadWheelRadius = 0.0f;
    Matrix m_matrices[4];
    PhysicsShape* m_shape = nullptr;
    Array<AsmMesh*> m_roadWheels;
};
