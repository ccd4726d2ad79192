#pragma once
// GameObjectDeathVisualBF: one marked mesh of a destroyed prop broken into five physical pieces that
// tumble, fall, throw dust and vanish. The mesh is cut by four planes (horizontal slabs for tall meshes,
// else slabs along the longer horizontal axis); each piece becomes a rigid body of the physics world and is
// drawn from one vertex and one index buffer shared by the visual.
//
// Ownership: every live visual sits in one global list from construction until UpdateObjectGibs deletes it
// (one finished visual per frame) or ClearObjectGibs deletes them all. Particle effects a visual spawns
// belong to the effect manager.
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class BufferObject;
class Frustum;
class PhysicsBody;
class PhysicsShape;
class Texture2D;
struct Mesh;

// Collision filter of debris bodies (model parts and gibs; they meet vehicles and buildings, not the ground).
constexpr uint16_t kBrokenPartGroup = kCollisionParts;
constexpr uint16_t kBrokenPartMask = kCollisionSolids;
constexpr int kBrokenPartCount = 5;
constexpr float kDeathVisualLifetime = 10.0f; // seconds

class GameObjectDeathVisualBF
{
public:
    struct BrokenPart
    {
        // Axis-aligned bounds of the referenced vertices; the centre moves into the transform and out of
        // every vertex.
        void ComputeBounds();

        int baseVertex = 0;
        int firstIndex = 0; // byte offset in the shared index buffer
        Matrix transform;
        Array<VertexPosNormalTex> vertices;
        Array<uint16_t> indices;
        Vector3 centre;
        Vector3 halfExtents;
        float radius = 0.0f;
        uint8_t landed = 0;
        PhysicsBody* body = nullptr;
        PhysicsShape* shape = nullptr;
    };

    // A cache entry of collapsed object meshes (kept for object kinds that collapse several meshes).
    struct GameObjectCollapsedMeshes
    {
        Array<VertexPosNormalTex> vertices;
        Array<uint16_t> indices;
        uint32_t key = 0;
    };

    enum State : int
    {
        STATE_BUILT = 0,
        STATE_RUNNING = 1,
        STATE_FINISHED = 2,
    };

    // Builds the five pieces from the mesh and joins the global list. The caller sets the texture.
    explicit GameObjectDeathVisualBF(const Mesh& mesh);
    ~GameObjectDeathVisualBF();
    GameObjectDeathVisualBF(const GameObjectDeathVisualBF&) = delete;
    GameObjectDeathVisualBF& operator=(const GameObjectDeathVisualBF&) = delete;

    // Converts the mesh's vertices to position, normal, uv records and appends them and its indices (as
    // they are); false (nothing appended) for a layout that cannot be converted.
    static bool AppendMeshGeometry(const Mesh& mesh, Array<VertexPosNormalTex>& vertices, Array<uint16_t>& indices);
    // Cuts the geometry into the five pieces by four planes, given the mesh's box (centre, half extents).
    void SplitMesh(const Array<VertexPosNormalTex>& vertices, const Array<uint16_t>& indices, const Vector3& centre,
                   const Vector3& half);
    void CreateBuffers();

    void Launch(const Matrix& world);
    void Start();
    void Update(float dt);
    void UpdatePart(BrokenPart& part);
    void Render();
    void RenderShadow(const Frustum& frustum);
    // Deletes the buffers and every piece's body and shape.
    void Release();

    void SetTexture(Texture2D* texture) { m_texture = texture; }
    Texture2D* GetTexture() const { return m_texture; }
    int GetState() const { return m_state; }
    float GetElapsed() const { return m_elapsed; }
    BrokenPart& GetPart(int i) { return m_parts[i]; }
    const BrokenPart& GetPart(int i) const { return m_parts[i]; }
    const Matrix& GetWorldTransform() const { return m_world; }
    bool HasBuffers() const { return m_vertexBuffer && m_indexBuffer; }
    int debrisKind = 10;    // 10 for environment meshes; 2 concrete, 5 small, 4 and 8 fall in slabs
    uint8_t objectKind = 0; // 0 for environment meshes; 4 turns the cut and the kick

private:
    Matrix m_world;
    int m_state = STATE_BUILT;
    Texture2D* m_texture = nullptr;
    BrokenPart m_parts[kBrokenPartCount];
    float m_elapsed = 0.0f;
    BufferObject* m_vertexBuffer = nullptr;
    BufferObject* m_indexBuffer = nullptr;
};

// Every live visual, in creation order.
const Array<GameObjectDeathVisualBF*>& GetObjectGibs();
const Array<GameObjectDeathVisualBF::GameObjectCollapsedMeshes>& GetCollapsedMeshCache();
// Per frame: deletes the first finished visual, then updates the rest with FrameTime.
void UpdateObjectGibs();
// Colour pass of every visual (scene camera), device states restored afterwards.
void RenderObjectGibs();
// Depth-only pass of the pieces inside the frustum (the first shadow cascade).
void RenderObjectGibsShadow(const Frustum& frustum);
// Releases and deletes every visual; empties the list and the collapsed-mesh cache.
void ClearObjectGibs();
// The renderer's draw of one index range of 32-byte position, normal, uv vertices from the current buffers
// with the default lit program and the transform as object matrix.
void DrawDefaultLitIndexed(int baseVertex, int firstIndexByte, int indexCount, const Matrix& transform);
