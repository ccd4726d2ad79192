#pragma once
// BooleanDamage: a destructible prop after its first hit. It stands in for the environment prop and from
// then on every hit punches a hole: triangles near the impact leave both its drawn geometry and its
// collision shape. The holed geometry comes from the prop's destroy model, whose meshes are sorted by name
// into damage layers ("dmg_soft" yields within half the hit radius, "dmg_hard" within a quarter,
// "dmg_off" never). Near the camera the destroy model is drawn two-sided (the inner faces of holes show),
// further away the intact prop model, beyond the far limit nothing.
//
// Ownership: every live object sits in one global list (creation order) until ClearBooleanDamages. Shapes
// and bodies replaced by a hit are only queued; they are deleted at the start of the next update, never
// while the physics world may still hold them in the step that made the hit.
#include "SDK/DataStructures/Array.h"
#include "SDK/GeoTerrain/TerrainInfoGroundObject.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <string>

class BufferObject;
class EnvModelGeneric;
class EnvObject;
class Frustum;
class Model;
class PhysicsBody;
class PhysicsShape;
class Texture2D;
struct Mesh;

// Collision filter of the holed prop's static body.
constexpr uint16_t kBooleanDamageGroup = kCollisionProps;
constexpr uint16_t kBooleanDamageMask = kCollisionStaticSceneryMask;

class BooleanDamage : public CollisionObject, public TerrainInfoGroundObject
{
public:
    // One destroy-model mesh taking part. Cuttable layers (damage factor above 0) hold their own index copy
    // and draw from the object's own index buffer; fixed layers keep the mesh's indices and draw from the
    // destroy model's index buffer.
    struct DestructionLayer_t
    {
        int vertexLayout = 0;       // VertexBufferType
        uint32_t baseVertex = 0;    // the mesh's first vertex in its vertex run
        int indexCount = 0;         // current indices, a multiple of 3
        uint32_t vertexCount = 0;
        uint32_t vertexStride = 0;  // bytes per vertex of the layout
        uint8_t* vertexData = nullptr;   // own copy of the mesh's vertices (cutting and collision)
        uint32_t vertexSource = 0;       // byte offset of the vertex run in the model's vertex buffer
        uint16_t* indexData = nullptr;   // own copy (cuttable) or the mesh's indices (fixed)
        int firstIndex = 0;              // byte offset into the index buffer drawn from
        int materialFlag = 1;            // 1 default, 3 emissive ("_em" texture), 4 metal ("_metal" mesh)
        float damageFactor = 1.0f;       // 0.5 "dmg_soft", 0.25 "dmg_hard", 0 "dmg_off"
        PhysicsShape* shape = nullptr;   // triangle mesh over the layer, or null
        Texture2D* texture = nullptr;
        BufferObject* indexBuffer = nullptr;
        bool cuttable = false;
    };

    // A bare record that only carries its key (the physics layer's replicated collision records); it belongs
    // to its creator, and ClearBooleanDamages leaves it alone.
    explicit BooleanDamage(uint32_t key);
    // Replaces the prop: bounds and limits from its body, the destroy model's layers; takes the prop's body
    // out of the physics world.
    explicit BooleanDamage(EnvObject* prop);
    ~BooleanDamage() override;
    BooleanDamage(const BooleanDamage&) = delete;
    BooleanDamage& operator=(const BooleanDamage&) = delete;

    BooleanDamage* AsBooleanDamage() override { return this; }
    int GetSurfaceKind() override;

    // Removes every triangle of a cuttable layer that has a vertex strictly within radius x the layer's
    // damage factor of the point (world space); true when any was removed. The first call makes the static
    // body, whatever it removed.
    bool ApplyHit(float radius, const Vector3& worldPoint);
    // HashBytes of the placement's translation (floor(v x 100) as little-endian int32 x, y, z, clamped into
    // the int32 range) and the prop model's file name with its terminator.
    uint32_t ComputeKey() const;
    static uint32_t ComputeKey(const Matrix& world, const char* modelFileName);

    // Per frame: the deferred deletions, the distance lift and the LOD state.
    void Update(float dt, const Vector3& camera, float distanceScale, const Frustum* frustum);
    void Render();
    void RenderShadow(const Frustum& frustum);

    // Rewrites the own index buffer from the cuttable layers; false when there is nothing to write.
    bool RebuildIndexBuffer();

    uint32_t GetKey() const { return m_key; }
    // Kept for the collision records, which name the object by its key.
    uint32_t GetId() const { return m_key; }
    PhysicsBody* GetPhysicsBody() const { return m_body; }
    // Not owned (bare records only).
    void SetPhysicsBody(PhysicsBody* body) { m_body = body; }
    PhysicsShape* GetCompoundShape() const { return m_compound; }
    const Array<DestructionLayer_t*>& GetLayers() const { return m_layers; }
    int GetPendingShapeCount() const { return m_pendingShapes.Length(); }
    int GetPendingBodyCount() const { return m_pendingBodies.Length(); }
    uint8_t GetLodState() const { return m_lodState; }
    bool IsVisible() const { return m_visible != 0; }
    bool IsIndexBufferDirty() const { return m_indexDirty != 0; }
    float GetFarLimit() const { return m_farLimit; }
    float GetNearLimit() const { return m_nearLimit; }
    const Matrix& GetRenderTransform() const { return m_renderTransform; }
    const Matrix& GetWorldTransform() const { return m_worldTransform; }
    const std::string& GetDestroyModelPath() const { return m_destroyPath; }
    Model* GetDestroyModel() const { return m_destroyModel; }
    // Made from a prop (on the heap): the list owns it and ClearBooleanDamages deletes it.
    bool IsStandIn() const { return m_standIn; }

private:
    void AddLayer(Mesh& mesh, float damageFactor);
    bool CutLayer(DestructionLayer_t& layer, float radius, const Vector3& modelPoint);
    void RebuildLayerShape(DestructionLayer_t& layer);
    void EnsureBody();
    void DestroyBody();
    void QueueShape(PhysicsShape* shape);
    void DeletePending();
    void DrawLayers(bool depthOnly);
    void DrawPropModel(bool depthOnly);

    Matrix m_worldTransform;
    Matrix m_renderTransform;
    Matrix m_inverseWorld;
    EnvModelGeneric* m_propModel = nullptr; // not owned
    std::string m_propFileName;
    std::string m_destroyPath;
    Model* m_destroyModel = nullptr; // the model cache's
    BufferObject* m_indexBuffer = nullptr;
    BufferObject* m_vertexBuffer = nullptr;
    Array<DestructionLayer_t*> m_layers;
    Array<PhysicsShape*> m_pendingShapes;
    Array<PhysicsBody*> m_pendingBodies;
    float m_farLimit = 0.0f;
    float m_nearLimit = 0.0f;
    float m_largestHalfExtent = 0.0f;
    Vector3 m_boundsCentre;
    Vector3 m_boundsHalf;
    uint8_t m_visible = 0;
    uint8_t m_indexDirty = 0;
    uint8_t m_lodState = 0;
    PhysicsBody* m_body = nullptr;
    PhysicsShape* m_compound = nullptr;
    bool m_ownsBody = false;
    bool m_standIn = false;
    uint32_t m_key = 0;
};

// The destroy model of a prop model: "%s/models_destroy/%s" around the second "/models/" when the name
// holds two, else beside it; the extension (from the last '.') becomes "_destroy.POD". A name without '.'
// (or longer than 511 characters) gives an empty name.
std::string MakeDestroyModelPath(const char* modelFileName);

// The first live object with that key, else null.
BooleanDamage* FindBooleanDamage(uint32_t key);
// Every live object, in creation order.
const Array<BooleanDamage*>& GetBooleanDamages();
// The scene's per-frame calls: update (FrameTime, the scene camera), colour pass, one shadow cascade, and
// the game mode's unload, which deletes every stand-in made from a prop.
void UpdateBooleanDamages();
void RenderBooleanDamages();
void RenderBooleanDamagesShadow(const Frustum& frustum);
void ClearBooleanDamages();
