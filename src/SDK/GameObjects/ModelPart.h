#pragma once
// ModelPart: one visible piece of a GameObjectModel, owned by it. Up to four mesh variants (high or low
// detail, intact or damaged) of which the mesh-choice table picks the one drawn, a render kind, textures, a
// place in the part hierarchy and an optional debris body and particle effect. The part never deletes its
// meshes, textures or effect.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

struct Mesh;
struct Skin;
struct JointInstance;
class Texture2D;
class StreamedTexture;
class RasterizerState;
class PSystem;
class PhysicsBody;
class PhysicsShape;

// Render kinds of parts: a render call draws only the parts of the kind it is asked for.
enum ModelPartKind : int
{
    PART_KIND_ALPHA = 0,
    PART_KIND_OPAQUE = 1,
    PART_KIND_EMISSIVE = 3,
    PART_KIND_METAL = 4, // the lit programs' material variant of metal parts (not a part's kind)
};

// The mesh the part draws for a detail level and damage state: high/low x intact/damaged; null draws nothing.
Mesh* ChooseModelPartMesh(Mesh* high, Mesh* low, Mesh* highDamaged, Mesh* lowDamaged, bool highDetail, bool damaged);

struct ModelPart
{
    // The current mesh is the first non-null of the four; the part takes that mesh's transforms, name,
    // visibility, texture and kind (3 when the material's texture name carries "_em").
    ModelPart(Mesh* high, Mesh* low, Mesh* highDamaged, Mesh* lowDamaged);
    // A model owns its parts as ModelPart pointers and deletes them so; kinds of their own (a vehicle's
    // wheels) must go whole.
    virtual ~ModelPart() = default;
    ModelPart(const ModelPart&) = delete;
    ModelPart& operator=(const ModelPart&) = delete;

    // Damaged flag and current mesh by the table, then the same for every descendant.
    void SetDamaged(bool on);
    // Detail level and current mesh by the table; world and rest are left alone.
    void SetHighDetail(bool on);
    void SetRestTransform(const Matrix& m);
    // World from rest down the subtree (bodies and roots keep their rest as world).
    void PropagateWorld();
    // Local from the mesh and the adjustments, world from the parent's, down the subtree.
    void UpdateTransform();
    // Re-picks the current mesh by the table.
    void ChooseMesh();

    // Adjustments on top of the rest transform; whoever sets one sets its dirty flag (not initialised
    // otherwise).
    Vector3 offset;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Quaternion rotation;
    bool offsetDirty = false;
    bool scaleDirty = false;
    bool rotationDirty = false;
    bool worldChanged = true;
    Mesh* highMesh = nullptr;
    Mesh* lowMesh = nullptr;
    Mesh* highDamagedMesh = nullptr;
    Mesh* lowDamagedMesh = nullptr;
    Mesh* currentMesh = nullptr;
    Mesh* alternateMesh = nullptr;   // filled only by specialisations
    Mesh* initialHighMesh = nullptr; // the constructor's first argument
    Skin* skinBinding = nullptr;     // the model's skin of the current mesh
    JointInstance* joint = nullptr;  // the joint the part follows
    bool damaged = false;
    int kind = PART_KIND_OPAQUE;
    Texture2D* diffuse = nullptr;
    Texture2D* normalMap = nullptr;
    StreamedTexture* streamedTexture = nullptr;
    bool metal = false;
    bool highDetail = true;
    bool nodeAnimated = false;
    bool subclassFlag = false; // set and read only by specialisations
    RasterizerState* rasterizerState = nullptr;
    PSystem* effect = nullptr;
    PhysicsBody* body = nullptr; // debris body
    PhysicsShape* bodyShape = nullptr; // the debris body's shape, deleted with it
    Vector3 velocity;            // falling debris
    const char* name = nullptr;  // borrowed: the first mesh's name
    Matrix world;                // model space: parent world x local
    Matrix local;
    bool visible = true;
    uint8_t index = 255; // the mesh's index in the model; 0 for the root part
    ModelPart* parent = nullptr;
    Array<ModelPart*> children; // not owned
    Matrix rest;                // rest local transform relative to the parent
};
