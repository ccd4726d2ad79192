#pragma once
// Mesh: one record of a Model's mesh array. Vertex positions are the first 12 bytes of every vertex; the
// vertex size follows from vertexType (see GetVertexTypeStride). Indices are 16-bit.
#include <cstdint>

#include "SDK/math/Vector3.h"

class Model;

// Primitive mode of triangle lists (GL_TRIANGLES).
constexpr uint16_t MESH_PRIMITIVE_TRIANGLES = 4;

// Bytes per vertex of each vertex layout id (0..33); 0 for ids without a layout.
uint32_t GetVertexTypeStride(uint8_t vertexType);

struct Mesh
{
    void* vertices = nullptr;    // CPU vertex data (source data) or null
    uint16_t* indices = nullptr; // CPU index data (source data) or null
    Vector3 boundsMin;           // mesh-space bounding box
    Vector3 boundsMax;
    Vector3 boundsCentre;
    float boundsRadius = 0.0f; // half the box diagonal
    uint16_t primitive = MESH_PRIMITIVE_TRIANGLES;
    uint8_t indexFormat = 1; // 0: 8-bit indices; any other value: 16-bit
    uint8_t vertexType = 0;  // VertexBufferType id
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    Model* model = nullptr; // owning model

    // Makes the owning model's source data present, then returns the vertex data (null when it cannot be
    // restored).
    void* GetVertexData() const;
    uint32_t GetVertexByteSize() const { return GetVertexTypeStride(vertexType) * vertexCount; }
    uint32_t GetIndexByteSize() const { return indexCount * 2; }
};
