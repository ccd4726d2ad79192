#pragma once
// Models built in code: simple shapes (the built-in placeholder models are made from these), the screen-quad
// model of the screen passes, and a small skinned column with a bending clip.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SDK/math/Matrix.h"

class Model;
struct Limb;
struct AnimClip;
struct AnimTrack;

// One mesh of vertex type 3 (position, normal, texture coordinate: 8 floats a vertex).
struct ShapeMesh
{
    std::string name;
    std::string texture; // stored as the material name; empty: none
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    Matrix transform;

    uint32_t VertexCount() const { return static_cast<uint32_t>(vertices.size() / 8); }
    void AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
};

ShapeMesh MakeBoxShape(const char* name, float sx, float sy, float sz);
// The same box with every face cut into tiles of at most `tile` units a side (1 to 64 tiles per edge), so
// that holes can be cut into it triangle by triangle.
ShapeMesh MakeTiledBoxShape(const char* name, float sx, float sy, float sz, float tile);
ShapeMesh MakeSphereShape(const char* name, float radius, int rings, int segments);
// Along +y from 0 to height; topRadius 0 gives a cone.
ShapeMesh MakeCylinderShape(const char* name, float radius, float topRadius, float height, int segments);
// A flat arrow in the xz plane pointing along +z.
ShapeMesh MakeFlatArrowShape(const char* name, float length, float width);

// A model owning copies of the meshes (no file name: its source data is its own). Bounds are computed.
Model* CreateModelFromShapes(const std::vector<ShapeMesh>& shapes);

// The screen-quad model: five meshes of full-screen triangles and the centred quad.
Model* CreateScreenQuadModel();

// A square column along +y: one ring of 4 vertices (half width from the axis) at each height, normals
// outward, the rings joined by quads.
ShapeMesh MakeRingColumnShape(const char* name, const char* texture, const std::vector<float>& heights, float halfWidth);
// Appends a limb to a model built in code: its index is its place in the list, its parent a limb already
// added (-1 or anything else: a root); world and inverse bind follow from the parent's bind pose.
Limb* AddShapeLimb(Model& model, const char* name, int parent, const Matrix& bindLocal, int meshIndex);
// Appends to the clip a track of keyCount keys (times and values left to the caller) driving the limb.
AnimTrack* AddShapeTrack(Model& model, AnimClip& clip, int limb, int keyCount);
// Binds every vertex of the model's mesh 0 (made from shape) wholly to the limb limbAtHeight gives for its
// y, then builds the palette, the skin streams, the clip links and the mesh tree (clips added before).
void FinishRigidSkin(Model& model, const ShapeMesh& shape, const std::function<int(float)>& limbAtHeight);

// A column 2 high along +y over two limbs, "bone_root" (bind at the origin) and "bone_tip" (bind at y = 1),
// skinned vertex by vertex to the limb below and above y = 1, with one clip "bend" of length 1 s in which
// bone_tip turns from 0 to 90 degrees about +z. Saved by the sample data and read back by the tests.
Model* CreateSkinnedColumnModel();
