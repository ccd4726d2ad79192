#pragma once
// EnvModelGeneric: the shared model of an environment prop kind, drawn for every placed copy. It holds its
// parts (EnvModelPart, six sub-mesh slots each) with one draw list per slot, its bounds and surface area, a
// position-only collision mesh with the shape built over it, its LOD distances, material and destroy kind,
// and answers the ground surface kind of the prop. The source model (`model`) belongs to the model cache.
#include "SDK/GeoTerrain/TerrainInfoGroundObject.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/math/Matrix.h"

#include <cstdint>
#include <string>

class BufferObject;
class Model;
class PhysicsShape;

// The transform boats share: the identity until the environment's update animates it. Models pointing at it
// draw through the transformed programs even while it equals the identity.
extern Matrix EnvSwayMatrix;

class EnvModelGeneric : public TerrainInfoGroundObject
{
public:
    EnvModelGeneric() = default;
    // Deletes the collision shape, clears the collision mesh, deletes the parts of the all-parts and
    // extra-parts lists, then releases the lists.
    ~EnvModelGeneric() override;
    EnvModelGeneric(const EnvModelGeneric&) = delete;
    EnvModelGeneric& operator=(const EnvModelGeneric&) = delete;

    // 9 (ice) for ENVTYPE_ICE, 2 for every other material.
    int GetSurfaceKind() override { return material == ENVTYPE_ICE ? 9 : 2; }
    int GetSurfaceKind() const { return material == ENVTYPE_ICE ? 9 : 2; }

    // Takes ownership: lists the part in the all-parts list and in each slot list its slots fill (slots 4
    // and 5 by whether it has lamps).
    void AddPart(EnvModelPart* part);
    // Sets the owner; takes ownership and lists the part only when its slot 0 has indices.
    void AddExtraPart(EnvModelPart* part);
    // The position-only mesh over the extra parts' slot 0 (the slot-0 parts' without extras), once; needs
    // the slot-0 arrays, so it runs before packing. Not built over 65,536 vertices (16-bit indices).
    void BuildCollisionMesh();

    // Assembles a model from a loaded model's meshes through the mesh definitions; null when no part was
    // built (reported "Expression: !empty").
    static EnvModelGeneric* CreateFromModel(Model* source);

    Vector3 boundsCentre;
    Vector3 boundsHalf;
    float radius = 0.0f; // the size: largest half-size component
    float farLodDistance = 0.0f;
    float middleLodDistance = 0.0f;
    float totalArea = 0.0f;
    uint32_t reserved = 0;
    int32_t material = ENVTYPE_UNSET;
    uint8_t castsShadow = 1;
    uint8_t alternateProgram = 0;
    uint16_t destroyKind = 0;
    PhysicsShape* collisionShape = nullptr; // owned
    EnvCollisionMesh collisionMesh;
    const Matrix* transform = &Matrix::Identity;
    uint32_t nameHash = 0;
    const char* name = nullptr; // the source's, not owned

    EnvPartList allParts;
    EnvPartList slotParts[4];  // slots 0 to 3
    EnvPartList slot4NoLamp;
    EnvPartList slot5NoLamp;
    EnvPartList slot4Lamp;
    EnvPartList slot5Lamp;
    EnvPartList extraParts;

    BufferObject* vertexBuffer = nullptr;
    BufferObject* indexBuffer = nullptr;
    int32_t sortIndex = 0;

    std::string fileName;
    Model* model = nullptr; // the source: not owned, the model cache's
};
