#pragma once
// Our own reader of POD scene files ("AB.POD.2.0", tagged blocks) for what the model code takes from them:
// nodes, meshes with their interleaved vertex blocks and 16-bit faces, materials, texture names, frames and
// node transforms at a frame. The writer (PodWriter.h) makes the files our sample data uses.
//
// Blocks: u32 tag, u32 length. A group opens with its tag and a length of 0 and closes with tag | 0x80000000;
// a value block carries length bytes. Every count and index is checked against the file and the other
// counts; a file that does not hold together is refused as a whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SDK/math/Matrix.h"

enum PodTag : uint32_t
{
    POD_TAG_VERSION = 1000,
    POD_TAG_SCENE = 1001,
    POD_TAG_END_FLAG = 0x80000000u,

    POD_SCENE_NUM_MESH = 2004,
    POD_SCENE_NUM_NODE = 2005,
    POD_SCENE_NUM_MESH_NODE = 2006,
    POD_SCENE_NUM_TEXTURE = 2007,
    POD_SCENE_NUM_MATERIAL = 2008,
    POD_SCENE_NUM_FRAME = 2009,
    POD_SCENE_MESH = 2012,
    POD_SCENE_NODE = 2013,
    POD_SCENE_TEXTURE = 2014,
    POD_SCENE_MATERIAL = 2015,
    POD_SCENE_FPS = 2017,

    POD_NODE_IDX = 4000,
    POD_NODE_NAME = 4001,
    POD_NODE_IDX_MATERIAL = 4002,
    POD_NODE_IDX_PARENT = 4003,
    POD_NODE_POS = 4004,
    POD_NODE_ROT = 4005,
    POD_NODE_SCALE = 4006,
    POD_NODE_MATRIX = 4011,
    POD_NODE_ANIM_FLAGS = 4012,
    POD_NODE_MATRIX_IDX = 4016,

    POD_MESH_NUM_VERTEX = 5000,
    POD_MESH_NUM_FACES = 5001,
    POD_MESH_NUM_UVW = 5002,
    POD_MESH_FACES = 5003,
    POD_MESH_NUM_STRIPS = 5005,
    POD_MESH_VERTEX = 5006,
    POD_MESH_NORMAL = 5007,
    POD_MESH_TANGENT = 5008,
    POD_MESH_BINORMAL = 5009,
    POD_MESH_UVW = 5010,
    POD_MESH_COLOUR = 5011,
    POD_MESH_BONE_IDX = 5012,
    POD_MESH_BONE_WEIGHT = 5013,
    POD_MESH_INTERLEAVED = 5014,

    POD_TEXTURE_FILENAME = 7000,
    POD_MATERIAL_NAME = 8000,
    POD_MATERIAL_IDX_TEX_DIFFUSE = 8001,
    POD_MATERIAL_IDX_TEX_OPACITY = 8002,

    POD_DATA_TYPE = 9000,
    POD_DATA_N = 9001,
    POD_DATA_STRIDE = 9002,
    POD_DATA_DATA = 9003,
};

enum PodDataType : uint32_t
{
    POD_DATA_NONE = 0,
    POD_DATA_FLOAT = 1,
    POD_DATA_USHORT = 3,
    POD_DATA_RGBA = 4,
    POD_DATA_UBYTE = 10,
};

enum PodAnimFlags : uint32_t
{
    POD_ANIM_POSITION = 1,
    POD_ANIM_ROTATION = 2,
    POD_ANIM_SCALE = 4,
    POD_ANIM_MATRIX = 8,
};

extern const char kPodVersionText[11]; // "AB.POD.2.0" with its terminator

// One vertex stream (or the faces): components of a type; in an interleaved mesh the offset is into the
// interleaved block, otherwise the data is held here.
struct PodData
{
    uint32_t type = POD_DATA_NONE;
    uint32_t n = 0;
    uint32_t stride = 0;
    uint32_t offset = 0;
    std::vector<uint8_t> data;
    bool Present() const { return n > 0; }
    void Free()
    {
        data.clear();
        data.shrink_to_fit();
    }
};

struct PodMesh
{
    uint32_t numVertex = 0;
    uint32_t numFaces = 0;
    uint32_t numStrips = 0;
    PodData faces; // 16-bit indices in data
    PodData vertex, normals, tangents, binormals, colours, boneIdx, boneWeight;
    std::vector<PodData> uvw;
    std::vector<uint8_t> interleaved;
    bool interleavedMesh = false; // the streams live in the interleaved block

    uint32_t NumUVW() const { return static_cast<uint32_t>(uvw.size()); }
    uint8_t* Interleaved() { return interleaved.empty() ? nullptr : interleaved.data(); }
    uint16_t* Faces() { return faces.data.empty() ? nullptr : reinterpret_cast<uint16_t*>(faces.data.data()); }
};

struct PodNode
{
    int32_t idx = -1; // mesh index of mesh nodes
    std::string name;
    int32_t idxMaterial = -1;
    int32_t idxParent = -1;
    uint32_t animFlags = 0;
    std::vector<float> position; // 3 a frame when animated, else 3
    std::vector<float> rotation; // quaternion x y z w, 4 a frame when animated, else 4
    std::vector<float> scale;    // 3 a frame when animated, else 3
    std::vector<float> matrix;   // 16 per matrix; empty: built from position, rotation and scale
    std::vector<uint32_t> matrixIdx; // float offset of each frame's matrix (optional)
};

struct PodMaterial
{
    std::string name;
    int32_t idxTexDiffuse = -1;
    int32_t idxTexOpacity = -1;
};

struct PodScene
{
    std::vector<PodNode> nodes;
    std::vector<PodMesh> meshes;
    std::vector<std::string> textures;
    std::vector<PodMaterial> materials;
    uint32_t numMeshNode = 0;
    uint32_t numFrame = 0;
    uint32_t fps = 30;
    int32_t frame = 0;
    float blend = 0.0f;

    uint32_t NumNode() const { return static_cast<uint32_t>(nodes.size()); }
    uint32_t NumMesh() const { return static_cast<uint32_t>(meshes.size()); }

    // Reads a scene; false (and the scene emptied) for anything that is not a consistent POD file.
    bool ReadFromMemory(const uint8_t* bytes, size_t size);
    void Clear();
    // Current frame: the integer frame and the blend toward the next.
    void SetFrame(float f);
    // A node's transformation relative to its parent at the current frame (identity for a bad index).
    void GetTransformationMatrix(uint32_t node, Matrix& out) const;
    // A node's model-space matrix at the current frame.
    void GetWorldMatrix(uint32_t node, Matrix& out) const;

    // Copies one mesh's data (faces, streams, interleaved block) into another mesh.
    static void CopyMesh(PodMesh& to, const PodMesh& from) { to = from; }
};

// Writes a scene in the layout ReadFromMemory reads.
void WritePodScene(const PodScene& scene, std::vector<uint8_t>& out);

struct ShapeMesh;
// A mesh of vertex type 3 (interleaved position, normal, uv; 16-bit triangle list) made from a shape.
PodMesh MakePodMeshFromShape(const ShapeMesh& shape);
// A mesh of vertex type 22 (position, normal, tangent with handedness, a spare pair, uv; 56 bytes) made from
// a shape, the tangents following the uv's u direction over each vertex's triangles.
PodMesh MakePodMeshWithTangents(const ShapeMesh& shape);
// Appends a mesh node made from a shape (placed by the shape's transform; its own material when the shape
// names a texture), of type 22 with withTangents, else type 3. Mesh nodes must come before every other node.
void AddPodMeshNode(PodScene& scene, const ShapeMesh& shape, bool withTangents = false);
