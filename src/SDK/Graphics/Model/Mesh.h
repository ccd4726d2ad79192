#pragma once
// Mesh: one record of a Model's mesh array. Vertex positions are the first 12 bytes of every vertex; the
// vertex size follows from vertexType (GetVertexTypeStride). Indices are 16-bit.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

class Model;
class ModelMaterial;
class Texture2D;
struct PodNode;
struct PodMesh;

// Primitive mode of triangle lists (GL_TRIANGLES).
constexpr uint16_t MESH_PRIMITIVE_TRIANGLES = 4;
// Vertex type of meshes whose attribute combination no model layout handles: never drawn.
constexpr uint8_t VERTEX_TYPE_UNSUPPORTED = 255;

// Bytes per vertex of each vertex layout id, from the device's layout table (the skinned type counts both of
// its streams); 0 for ids without a layout.
uint32_t GetVertexTypeStride(uint8_t vertexType);
// The vertex types the model code uploads and draws (0, 2, 3, 8, 12, 21, 22, 27).
bool IsModelVertexType(uint8_t vertexType);

struct Mesh
{
    void* vertices = nullptr;    // CPU vertex data (source data) or null
    uint16_t* indices = nullptr; // CPU index data (source data) or null
    uint32_t vertexOffset = 0;   // byte offset of the mesh's vertex run in the model's vertex buffer
    uint32_t indexOffset = 0;    // byte offset of the mesh's indices in the model's index buffer
    char* name = nullptr;        // owned by the model
    int32_t nameSum = 0;
    Matrix transform;            // model-space transform
    Vector3 boundsMin;           // mesh-space bounding box
    Vector3 boundsMax;
    Vector3 boundsCentre;
    float boundsRadius = 0.0f; // half the box diagonal
    uint16_t primitive = MESH_PRIMITIVE_TRIANGLES;
    uint8_t indexFormat = 1; // 0: 8-bit indices; any other value: 16-bit
    uint8_t vertexType = 0;  // VertexBufferType id
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t reserved = 0;
    Model* model = nullptr; // owning model
    uint32_t meshIndex = 0;
    Mesh* parent = nullptr;
    Array<Mesh*> children; // not owned
    PodNode* podNode = nullptr;
    PodNode* podParentNode = nullptr;
    PodMesh* podMesh = nullptr;
    int16_t podNodeIndex = -1;
    int16_t podParentNodeIndex = -1;
    int16_t podMeshIndex = -1;
    uint16_t baseVertex = 0;
    uint8_t hidden = 0;
    uint8_t skinned = 0;
    uint8_t animated = 0;
    Matrix localTransform;
    Matrix* collisionInverse = nullptr; // owned by the model
    ModelMaterial* material = nullptr;

    // Makes the owning model's source data present, then returns the vertex data (null when it cannot be
    // restored).
    void* GetVertexData() const;
    uint32_t GetVertexByteSize() const { return GetVertexTypeStride(vertexType) * vertexCount; }
    uint32_t GetIndexByteSize() const { return indexCount * 2; }

    bool IsDescendantOf(const Mesh* other) const;
    // The transform relative to the parent: the POD node's at the scene's current frame, else localTransform.
    void GetLocalMatrix(Matrix& out) const;
    // The model-space transform: the POD node's world matrix at the current frame, else transform.
    void GetModelMatrix(Matrix& out) const;
    ModelMaterial* GetMaterial() const { return material; }
    void SetMaterial(ModelMaterial* m) { material = m; }
    void SetDefaultMaterial();
    Texture2D* GetTexture() const;
    Mesh* GetParent() const { return parent; }
    Array<Mesh*>& GetChildren() { return children; }

    // Draws from the owning model's GPU buffers (built on demand); a mesh without indices draws nothing.
    // With the device's built-in program of the vertex type, the matrix as the object matrix.
    void Draw(const Matrix& matrix) const;
    // With the device's textured built-in program ("#USE_TEX"), the matrix as the object matrix; vertex
    // types 0, 2, 3, 12, 21 and 22 only.
    void DrawWithProgram(const Matrix& matrix) const;
    // In the current colour with the plain built-in program (Graphics::DrawVertexBatch): vertex types 0, 2,
    // 3, 12, 21 and 22; a mesh without indices draws nothing.
    void DrawFlat(const Matrix& world) const;
    // With the renderer's current material program for the pass (3 emissive, 4 metallic).
    void RenderPass(const Matrix& matrix, int pass) const;
    // With the plain shadow-caster program; vertex types the flat layout does not fit are skipped.
    void RenderFlat(const Matrix& matrix) const;
    // With whatever program and uniforms are current.
    void BindAndDraw() const;
    // The same for parts of the mesh's indices: `pairs` (first index, index count) pairs.
    void BindAndDrawRanges(const uint32_t* ranges, int pairs) const;

    // The model's index buffer current (its GPU buffers built first when missing); the mesh's byte offset
    // in it.
    uint32_t GetIndices() const;
    // The same with the vertex buffer. One member per vertex record type; the bodies are the same.
    template <typename T> uint32_t GetVertices() const { return BindVertices(); }
    uint32_t GetVerticesPos4() const { return BindVertices(); }
    uint32_t GetVerticesPosNormalTex4() const { return BindVertices(); }
    uint32_t GetVerticesPosNormalTangentTex() const { return BindVertices(); }

private:
    uint32_t BindVertices() const;
public:
};
