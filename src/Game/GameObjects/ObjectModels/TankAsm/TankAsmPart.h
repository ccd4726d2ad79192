#pragma once
// TankAsmPart: one part of an assembled tank (body, turret, gun, tracks) over its shared model. It keeps the
// part's four matrices, its collision shape (the convex hull of its "colz_" meshes, made on first use and
// owned here), the index bytes the physics writes, and for the tracks its road-wheel nodes ("rw_" meshes).
// Parts built into a tree (CreateTankAsmPart) own their children, in the order they were added; the shown
// tanks of the menus update and draw the tree from its root.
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
    // Sets the matrix of that kind; false, and nothing changed, for a kind outside 1..4.
    bool SetMatrix(int kind, const Matrix& matrix);

    // The tree: the part takes ownership of child (none is ignored, as is a part that has a parent already).
    void AddChild(TankAsmPart* child);
    TankAsmPart* GetParent() const { return m_parent; }
    const Array<TankAsmPart*>& GetChildren() const { return m_children; }
    TankAsmPart* AsTracks() { return m_kind == TankAsmPartKind::Tracks ? this : nullptr; }
    TankAsmPart* AsBody() { return m_kind == TankAsmPartKind::Body ? this : nullptr; }
    // A body part of a hover build carries a skirt that hides the tracks under it.
    void SetHasSkirtMesh(bool on) { m_hasSkirtMesh = on; }
    bool HasSkirtMesh() const { return m_hasSkirtMesh; }

    // The part's own step; the parts have no animation of their own yet.
    void Update() {}
    // Each child's world matrix from this part's world, its bind and its local animation, then the child's
    // Update and its own children, depth first.
    void UpdateRecursive();
    // Draws the model at the world matrix in the solid pass (0); other passes draw nothing yet.
    void Render(int pass);
    // Readies the part's model for drawing (and with children, the subtree's).
    void PrepareModel(bool withChildren);
    // Takes up a changed model or paint (and with children, the subtree's).
    void RefreshModel(bool withChildren);
    bool IsModelPrepared() const { return m_prepared; }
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
    TankAsmPart* m_parent = nullptr;
    Array<TankAsmPart*> m_children; // owned
    bool m_hasSkirtMesh = false;
    bool m_prepared = false;
};
