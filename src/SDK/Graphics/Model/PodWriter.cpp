// Writes POD scenes in the layout PodScene::ReadFromMemory reads (sample data and tests).
#include <cmath>
#include <cstring>
#include <vector>

#include "SDK/Graphics/Model/PodScene.h"
#include "SDK/Graphics/Model/ModelShapes.h"

namespace
{
// Appends the four bytes as they lie in memory, so the byte order is that of the machine that
// writes. The copy does not need out's size to be a multiple of 4, which it often is not after a
// text block.
void PodPutU32(std::vector<uint8_t>& out, uint32_t v)
{
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
}

// The payload follows the 8-byte header directly, with no padding: 3 bytes of data make a block of
// 11. data may be null when len is 0, as it is then not read.
void PodPutBlock(std::vector<uint8_t>& out, uint32_t tag, const void* data, size_t len)
{
    PodPutU32(out, tag);
    PodPutU32(out, static_cast<uint32_t>(len));
    if (len)
    {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        out.insert(out.end(), b, b + len);
    }
}

void PodPutValue(std::vector<uint8_t>& out, uint32_t tag, uint32_t v)
{
    PodPutBlock(out, tag, &v, 4);
}

// The terminator counts in the length, so "ab" is written as 3 bytes and an empty string as 1. A
// text block therefore cannot have the length of 0 that marks a group.
void PodPutText(std::vector<uint8_t>& out, uint32_t tag, const std::string& s)
{
    PodPutBlock(out, tag, s.c_str(), s.size() + 1);
}

// An empty vector writes nothing, because a block with length 0 would look like the opening of a
// group.
void PodPutFloats(std::vector<uint8_t>& out, uint32_t tag, const std::vector<float>& v)
{
    if (!v.empty())
        PodPutBlock(out, tag, v.data(), v.size() * 4);
}

void PodOpen(std::vector<uint8_t>& out, uint32_t tag)
{
    PodPutBlock(out, tag, nullptr, 0);
}

// Needs the same tag as the matching PodOpen, and inner groups closed first. POD_SCENE_MESH, 2012
// or 0x7DC, closes as 0x800007DC.
void PodClose(std::vector<uint8_t>& out, uint32_t tag)
{
    PodPutBlock(out, tag | POD_TAG_END_FLAG, nullptr, 0);
}

void PodPutData(std::vector<uint8_t>& out, uint32_t tag, const PodData& d)
{
    if (!d.Present())
        return;
    PodOpen(out, tag);
    PodPutValue(out, POD_DATA_TYPE, d.type);
    PodPutValue(out, POD_DATA_N, d.n);
    PodPutValue(out, POD_DATA_STRIDE, d.stride);
    // The choice is made for each stream by whether it holds bytes, not by the mesh's
    // interleavedMesh flag. The faces of an interleaved mesh so keep their own bytes, while its
    // normals at offset 12 write just the value 12 under the same tag.
    if (!d.data.empty())
        PodPutBlock(out, POD_DATA_DATA, d.data.data(), d.data.size());
    else
        PodPutValue(out, POD_DATA_DATA, d.offset); // interleaved: the offset into the block
    PodClose(out, tag);
}
} // namespace

// Replaces whatever out held. Node, mesh, texture, material and uv counts come from the vectors,
// but numMeshNode, numFrame, numVertex, numFaces and numStrips are written as they stand, so
// whoever fills the scene must keep them in step with the data.
void WritePodScene(const PodScene& scene, std::vector<uint8_t>& out)
{
    out.clear();
    PodPutBlock(out, POD_TAG_VERSION, kPodVersionText, strlen(kPodVersionText) + 1);
    PodOpen(out, POD_TAG_SCENE);
    PodPutValue(out, POD_SCENE_NUM_NODE, scene.NumNode());
    PodPutValue(out, POD_SCENE_NUM_MESH_NODE, scene.numMeshNode);
    PodPutValue(out, POD_SCENE_NUM_MESH, scene.NumMesh());
    PodPutValue(out, POD_SCENE_NUM_TEXTURE, uint32_t(scene.textures.size()));
    PodPutValue(out, POD_SCENE_NUM_MATERIAL, uint32_t(scene.materials.size()));
    PodPutValue(out, POD_SCENE_NUM_FRAME, scene.numFrame);
    PodPutValue(out, POD_SCENE_FPS, scene.fps);
    for (const std::string& t : scene.textures)
    {
        PodOpen(out, POD_SCENE_TEXTURE);
        PodPutText(out, POD_TEXTURE_FILENAME, t);
        PodClose(out, POD_SCENE_TEXTURE);
    }
    for (const PodMaterial& m : scene.materials)
    {
        PodOpen(out, POD_SCENE_MATERIAL);
        PodPutText(out, POD_MATERIAL_NAME, m.name);
        // An index of -1 (none) goes out as 0xFFFFFFFF, the same 32 bits, and is -1 again once
        // taken as int32_t. The node indices below rely on this too.
        PodPutValue(out, POD_MATERIAL_IDX_TEX_DIFFUSE, uint32_t(m.idxTexDiffuse));
        PodPutValue(out, POD_MATERIAL_IDX_TEX_OPACITY, uint32_t(m.idxTexOpacity));
        PodClose(out, POD_SCENE_MATERIAL);
    }
    for (const PodMesh& m : scene.meshes)
    {
        PodOpen(out, POD_SCENE_MESH);
        PodPutValue(out, POD_MESH_NUM_VERTEX, m.numVertex);
        PodPutValue(out, POD_MESH_NUM_FACES, m.numFaces);
        PodPutValue(out, POD_MESH_NUM_STRIPS, m.numStrips);
        PodPutValue(out, POD_MESH_NUM_UVW, m.NumUVW());
        // The block goes ahead of the streams, whose offsets point into it.
        if (m.interleavedMesh)
            PodPutBlock(out, POD_MESH_INTERLEAVED, m.interleaved.data(), m.interleaved.size());
        PodPutData(out, POD_MESH_FACES, m.faces);
        PodPutData(out, POD_MESH_VERTEX, m.vertex);
        PodPutData(out, POD_MESH_NORMAL, m.normals);
        PodPutData(out, POD_MESH_TANGENT, m.tangents);
        PodPutData(out, POD_MESH_BINORMAL, m.binormals);
        // The uv sets share one tag, so their order in the file is what tells them apart.
        for (const PodData& d : m.uvw)
            PodPutData(out, POD_MESH_UVW, d);
        PodPutData(out, POD_MESH_COLOUR, m.colours);
        PodPutData(out, POD_MESH_BONE_IDX, m.boneIdx);
        PodPutData(out, POD_MESH_BONE_WEIGHT, m.boneWeight);
        PodClose(out, POD_SCENE_MESH);
    }
    for (const PodNode& n : scene.nodes)
    {
        PodOpen(out, POD_SCENE_NODE);
        PodPutValue(out, POD_NODE_IDX, uint32_t(n.idx));
        PodPutText(out, POD_NODE_NAME, n.name);
        PodPutValue(out, POD_NODE_IDX_MATERIAL, uint32_t(n.idxMaterial));
        PodPutValue(out, POD_NODE_IDX_PARENT, uint32_t(n.idxParent));
        PodPutValue(out, POD_NODE_ANIM_FLAGS, n.animFlags);
        PodPutFloats(out, POD_NODE_POS, n.position);
        PodPutFloats(out, POD_NODE_ROT, n.rotation);
        PodPutFloats(out, POD_NODE_SCALE, n.scale);
        PodPutFloats(out, POD_NODE_MATRIX, n.matrix);
        if (!n.matrixIdx.empty())
            PodPutBlock(out, POD_NODE_MATRIX_IDX, n.matrixIdx.data(), n.matrixIdx.size() * 4);
        PodClose(out, POD_SCENE_NODE);
    }
    PodClose(out, POD_TAG_SCENE);
}

namespace
{
// The shape's triangle list as the mesh's 16-bit face stream.
void SetPodFaces(PodMesh& m, const ShapeMesh& s)
{
    // The indices are copied as raw bytes, which needs 16-bit elements in the shape: two triangles
    // are 6 indices and 12 bytes.
    m.faces.type = POD_DATA_USHORT;
    m.faces.n = 1;
    m.faces.stride = 2;
    m.faces.data.resize(s.indices.size() * 2);
    std::memcpy(m.faces.data.data(), s.indices.data(), m.faces.data.size());
}

// A float stream of `count` components inside the interleaved block.
PodData PodFloatStream(uint32_t count, uint32_t stride, uint32_t offset)
{
    // data stays empty on purpose: that is what makes PodPutData write the offset.
    PodData d;
    d.type = POD_DATA_FLOAT;
    d.n = count;
    d.stride = stride;
    d.offset = offset;
    return d;
}
} // namespace

PodMesh MakePodMeshFromShape(const ShapeMesh& s)
{
    PodMesh m;
    m.numVertex = s.VertexCount();
    m.numFaces = static_cast<uint32_t>(s.indices.size() / 3);
    m.interleavedMesh = true;
    // The shape's floats are taken over unchanged, 8 to a vertex, so 4 vertices fill 128 bytes.
    // The stride of 32 and the offsets 0, 12 and 24 below describe that order and must change with
    // it.
    m.interleaved.resize(s.vertices.size() * 4);
    std::memcpy(m.interleaved.data(), s.vertices.data(), m.interleaved.size());
    SetPodFaces(m, s);
    auto stream = [](uint32_t n, uint32_t offset) { return PodFloatStream(n, 32, offset); };
    m.vertex = stream(3, 0);
    m.normals = stream(3, 12);
    m.uvw.push_back(stream(2, 24));
    return m;
}

void AddPodMeshNode(PodScene& scene, const ShapeMesh& s, bool withTangents)
{
    PodNode node;
    // The index is read before the push, while the size still equals the position the new mesh
    // will get. The material and texture indices below are taken the same way.
    node.idx = static_cast<int32_t>(scene.meshes.size());
    scene.meshes.push_back(withTangents ? MakePodMeshWithTangents(s) : MakePodMeshFromShape(s));
    node.name = s.name;
    node.matrix.assign(s.transform.m, s.transform.m + 16);
    // A shape without a texture keeps idxMaterial at -1. Each textured shape adds its own material
    // and texture entry, even when two shapes name the same texture.
    if (!s.texture.empty())
    {
        node.idxMaterial = static_cast<int32_t>(scene.materials.size());
        PodMaterial mat;
        mat.name = s.name;
        mat.idxTexDiffuse = static_cast<int32_t>(scene.textures.size());
        scene.materials.push_back(mat);
        scene.textures.push_back(s.texture);
    }
    scene.nodes.push_back(std::move(node));
    ++scene.numMeshNode;
}

PodMesh MakePodMeshWithTangents(const ShapeMesh& s)
{
    constexpr uint32_t kStride = 56;
    const uint32_t n = s.VertexCount();
    // Each vertex's tangent: the sum over its triangles of the direction u grows in, made normal to the
    // vertex normal; the handedness from whether v grows along normal x tangent.
    std::vector<Vector3> tangents(n), bitangents(n);
    // Adding 2 to t, rather than subtracting from the size, avoids unsigned wraparound on an empty
    // list; one or two leftover indices are ignored.
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
    {
        const uint16_t i[3] = {s.indices[t], s.indices[t + 1], s.indices[t + 2]};
        if (i[0] >= n || i[1] >= n || i[2] >= n)
            continue;
        auto at = [&](uint16_t k, int c) { return s.vertices[size_t(k) * 8 + c]; };
        const Vector3 e1(at(i[1], 0) - at(i[0], 0), at(i[1], 1) - at(i[0], 1), at(i[1], 2) - at(i[0], 2));
        const Vector3 e2(at(i[2], 0) - at(i[0], 0), at(i[2], 1) - at(i[0], 1), at(i[2], 2) - at(i[0], 2));
        const float du1 = at(i[1], 6) - at(i[0], 6), dv1 = at(i[1], 7) - at(i[0], 7);
        const float du2 = at(i[2], 6) - at(i[0], 6), dv2 = at(i[2], 7) - at(i[0], 7);
        // Twice the signed area of the triangle in uv space. Near 0 the uvs fall on a line or a
        // point, give no direction and would blow up the division below, so the triangle adds
        // nothing.
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-12f)
            continue;
        const float r = 1.0f / det;
        // Solves e1 = du1 * tu + dv1 * tv and e2 = du2 * tu + dv2 * tv. With e1 = (1,0,0), e2 =
        // (0,1,0) and uv steps (1,0) and (0,1), det is 1, tu is (1,0,0) and tv is (0,1,0). With
        // the second step (0,-1), det is -1, tu stays and tv turns to (0,-1,0).
        const Vector3 tu = (e1 * dv2 - e2 * dv1) * r;
        const Vector3 tv = (e2 * du1 - e1 * du2) * r;
        for (uint16_t k : i)
        {
            // The sums need no averaging: the tangent is brought to length 1 later, and of the
            // bitangent only the side it lies on is used.
            tangents[k] = tangents[k] + tu;
            bitangents[k] = bitangents[k] + tv;
        }
    }
    PodMesh m;
    m.numVertex = n;
    m.numFaces = static_cast<uint32_t>(s.indices.size() / 3);
    m.interleavedMesh = true;
    m.interleaved.assign(size_t(n) * kStride, 0);
    for (uint32_t k = 0; k < n; ++k)
    {
        const float* v = &s.vertices[size_t(k) * 8];
        const Vector3 normal(v[3], v[4], v[5]);
        // Takes out the part along the normal, which is exact only for a normal of length 1.
        Vector3 t = tangents[k] - normal * Vector3::Dot(normal, tangents[k]);
        // Reached by vertices no triangle contributed to, and by those whose sums cancel out or
        // run along the normal. Without it the division by the length below could be by zero.
        if (t.Length() < 1e-6f)
        {
            // No usable uv gradient: any direction across the normal.
            t = std::fabs(normal.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
            t = t - normal * Vector3::Dot(normal, t);
        }
        t = t * (1.0f / t.Length());
        // For normal (0,0,1) and t (1,0,0) the cross product is (0,1,0): a bitangent of (0,1,0)
        // gives 1, a mirrored (0,-1,0) gives -1. A zero bitangent counts as 1.
        const float w = Vector3::Dot(Vector3::Cross(normal, t), bitangents[k]) < 0.0f ? -1.0f : 1.0f;
        // 14 floats are the 56 bytes of kStride. Their order has to match the stream offsets
        // below: tangent and w from byte 24, the zero pair from 40, uv from 48.
        const float out[14] = {v[0], v[1], v[2], v[3], v[4], v[5], t.x, t.y, t.z, w, 0.0f, 0.0f, v[6], v[7]};
        std::memcpy(m.interleaved.data() + size_t(k) * kStride, out, sizeof(out));
    }
    SetPodFaces(m, s);
    auto stream = [](uint32_t count, uint32_t offset) { return PodFloatStream(count, kStride, offset); };
    m.vertex = stream(3, 0);
    m.normals = stream(3, 12);
    m.tangents = stream(4, 24);
    // The spare pair between tangent and uv carries the binormal stream the reader picks the layout by.
    m.binormals = stream(2, 40);
    m.uvw.push_back(stream(2, 48));
    return m;
}
