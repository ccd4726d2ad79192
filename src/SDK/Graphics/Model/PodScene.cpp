/*
 * Reads a POD scene from memory and works out node matrices at a chosen frame. The data is a run
 * of tagged blocks: a cursor walks them, and groups nest by calling the group reader again from a
 * child callback. Once the scene group has closed, counts, index ranges, stream sizes and parent
 * chains are checked, and the matrix code builds on those checks. A failed read leaves the scene
 * empty. SetFrame stores the frame and blend that the matrix queries use, so call it before them;
 * a successful read ends at frame 0.
 */
#include "SDK/Graphics/Model/PodScene.h"

#include <algorithm>
#include <cstring>

#include "SDK/math/Quaternion.h"

// Ten characters and the terminating zero: the version block must be exactly 11 bytes long, and
// the zero is compared too.
const char kPodVersionText[11] = "AB.POD.2.0";

namespace
{
// Upper bounds that keep a hostile file from asking for absurd allocations before its data is checked.
constexpr uint32_t kPodMaxItems = 65535;
constexpr uint32_t kPodMaxFrames = 100000;

// A read position over borrowed bytes. pos never passes size, which keeps the subtraction size -
// pos from wrapping.
struct PodCursor
{
    const uint8_t* p;
    size_t size;
    size_t pos;
    bool ok = true;

    // Reads the 8-byte header, tag then payload length, and leaves pos at the start of the
    // payload; skipping the payload is up to the caller. False means that the header or the
    // payload would run past the end.
    bool ReadBlock(uint32_t& tag, uint32_t& len)
    {
        if (size - pos < 8)
        {
            ok = false;
            return false;
        }
        std::memcpy(&tag, p + pos, 4);
        std::memcpy(&len, p + pos + 4, 4);
        pos += 8;
        // Compared by subtraction because pos + len could overflow where size_t has 32 bits.
        if (len > size - pos)
        {
            ok = false;
            return false;
        }
        return true;
    }
};

bool PodReadU32(const uint8_t* d, uint32_t len, uint32_t& out)
{
    if (len != 4)
        return false;
    std::memcpy(&out, d, 4);
    return true;
}

// A block of length 0 gives an empty track, which later means the default value is used.
bool PodReadFloats(const uint8_t* d, uint32_t len, std::vector<float>& out)
{
    if (len % 4 != 0)
        return false;
    out.resize(len / 4);
    if (len)
        std::memcpy(out.data(), d, len);
    return true;
}

// Bytes per component; 0 marks an unknown type, which PodStreamFits refuses.
uint32_t PodComponentSize(uint32_t type)
{
    switch (type)
    {
    case POD_DATA_FLOAT:
        return 4;
    case POD_DATA_USHORT:
        return 2;
    case POD_DATA_RGBA:
        return 4; // one packed colour a component
    case POD_DATA_UBYTE:
        return 1;
    default:
        return 0;
    }
}

// Skips to the end tag of the group `tag`, reading its children with fn; false on any malformed block.
template <typename Fn>
bool PodReadGroup(PodCursor& c, uint32_t tag, Fn&& fn)
{
    for (;;)
    {
        uint32_t t = 0, len = 0;
        if (!c.ReadBlock(t, len))
            return false;
        // A group closes with its own tag plus the end flag, and that closing block must carry no
        // payload.
        if (t == (tag | POD_TAG_END_FLAG))
            return len == 0;
        if (t & POD_TAG_END_FLAG)
            return false; // an end tag that closes something else
        const uint8_t* d = c.p + c.pos;
        // Remembered to tell the two kinds of child apart. A nested group moves the cursor by at
        // least the 8 bytes of its end tag, so an unmoved cursor means a value block whose payload
        // still has to be skipped.
        const size_t start = c.pos;
        if (!fn(t, d, len))
            return false;
        // Groups (length 0) advanced the cursor themselves; value blocks are skipped here.
        if (c.pos == start)
            c.pos += len;
    }
}

bool PodReadData(PodCursor& c, uint32_t tag, PodData& out)
{
    // The tag is passed in because the same layout serves every stream, and the group must close
    // with the tag that opened it.
    return PodReadGroup(c, tag, [&](uint32_t t, const uint8_t* d, uint32_t len) {
        switch (t)
        {
        case POD_DATA_TYPE:
            return PodReadU32(d, len, out.type);
        case POD_DATA_N:
            return PodReadU32(d, len, out.n);
        case POD_DATA_STRIDE:
            return PodReadU32(d, len, out.stride);
        case POD_DATA_DATA:
            out.data.assign(d, d + len);
            return true;
        default:
            return true; // unknown value blocks are skipped
        }
    });
}

bool PodReadMeshBlocks(PodCursor& c, PodMesh& m)
{
    return PodReadGroup(c, POD_SCENE_MESH, [&](uint32_t t, const uint8_t* d, uint32_t len) {
        switch (t)
        {
        case POD_MESH_NUM_VERTEX:
            return PodReadU32(d, len, m.numVertex);
        case POD_MESH_NUM_FACES:
            return PodReadU32(d, len, m.numFaces);
        case POD_MESH_NUM_STRIPS:
            return PodReadU32(d, len, m.numStrips);
        case POD_MESH_NUM_UVW:
        {
            uint32_t n = 0;
            // Sizing the list here creates the empty slots that the texture coordinate groups
            // fill, so a group that comes before its count finds no slot and is refused.
            if (!PodReadU32(d, len, n) || n > 8)
                return false;
            m.uvw.resize(n);
            return true;
        }
        case POD_MESH_INTERLEAVED:
            m.interleaved.assign(d, d + len);
            m.interleavedMesh = true;
            return true;
        case POD_MESH_FACES:
            return len == 0 && PodReadData(c, t, m.faces);
        case POD_MESH_VERTEX:
            return len == 0 && PodReadData(c, t, m.vertex);
        case POD_MESH_NORMAL:
            return len == 0 && PodReadData(c, t, m.normals);
        case POD_MESH_TANGENT:
            return len == 0 && PodReadData(c, t, m.tangents);
        case POD_MESH_BINORMAL:
            return len == 0 && PodReadData(c, t, m.binormals);
        case POD_MESH_COLOUR:
            return len == 0 && PodReadData(c, t, m.colours);
        case POD_MESH_BONE_IDX:
            return len == 0 && PodReadData(c, t, m.boneIdx);
        case POD_MESH_BONE_WEIGHT:
            return len == 0 && PodReadData(c, t, m.boneWeight);
        case POD_MESH_UVW:
        {
            // The sets come in order; the count block must precede them.
            size_t slot = 0;
            // Takes the first slot not filled yet. With a count of 2, the first two groups go to
            // slots 0 and 1 and a third is refused.
            while (slot < m.uvw.size() && m.uvw[slot].Present())
                ++slot;
            if (len != 0 || slot >= m.uvw.size())
                return false;
            return PodReadData(c, t, m.uvw[slot]);
        }
        default:
            return len != 0 || false; // unknown groups are refused, unknown values skipped
        }
    });
}

// In an interleaved mesh a stream's data block holds its offset into the interleaved block.
bool PodResolveInterleaved(PodData& d)
{
    if (!d.Present())
        return true;
    if (d.data.size() != 4)
        return false;
    // The four bytes are an offset, not vertex data, so they are dropped once it has been taken
    // over.
    std::memcpy(&d.offset, d.data.data(), 4);
    d.Free();
    return true;
}

bool PodReadMesh(PodCursor& c, PodMesh& m)
{
    if (!PodReadMeshBlocks(c, m))
        return false;
    if (!m.interleavedMesh)
        return true;
    // Resolved only after the whole group is read, so the interleaved block may come before or
    // after the streams. The faces are not in this list: they keep their own data in both kinds of
    // mesh.
    PodData* streams[] = {&m.vertex, &m.normals, &m.tangents, &m.binormals, &m.colours, &m.boneIdx, &m.boneWeight};
    for (PodData* s : streams)
        if (!PodResolveInterleaved(*s))
            return false;
    for (PodData& s : m.uvw)
        if (!PodResolveInterleaved(s))
            return false;
    return true;
}

bool PodReadNode(PodCursor& c, PodNode& n)
{
    return PodReadGroup(c, POD_SCENE_NODE, [&](uint32_t t, const uint8_t* d, uint32_t len) {
        uint32_t v = 0;
        switch (t)
        {
        case POD_NODE_IDX:
            if (!PodReadU32(d, len, v))
                return false;
            // The file's 0xFFFFFFFF becomes -1 here, which means "none" for a parent.
            n.idx = static_cast<int32_t>(v);
            return true;
        case POD_NODE_NAME:
            // The name ends at the first zero byte, or at the block's end if there is none, so a
            // missing terminator does no harm.
            n.name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), len));
            return true;
        case POD_NODE_IDX_MATERIAL:
            if (!PodReadU32(d, len, v))
                return false;
            n.idxMaterial = static_cast<int32_t>(v);
            return true;
        case POD_NODE_IDX_PARENT:
            if (!PodReadU32(d, len, v))
                return false;
            n.idxParent = static_cast<int32_t>(v);
            return true;
        case POD_NODE_ANIM_FLAGS:
            return PodReadU32(d, len, n.animFlags);
        case POD_NODE_POS:
            return PodReadFloats(d, len, n.position);
        case POD_NODE_ROT:
            return PodReadFloats(d, len, n.rotation);
        case POD_NODE_SCALE:
            return PodReadFloats(d, len, n.scale);
        case POD_NODE_MATRIX:
            return PodReadFloats(d, len, n.matrix);
        case POD_NODE_MATRIX_IDX:
            if (len % 4 != 0)
                return false;
            n.matrixIdx.resize(len / 4);
            if (len)
                std::memcpy(n.matrixIdx.data(), d, len);
            return true;
        default:
            return len != 0;
        }
    });
}

// Checks that every vertex of the stream can be read from its buffer. An absent stream passes, so
// callers must test separately for streams they need.
bool PodStreamFits(const PodMesh& m, const PodData& s)
{
    if (!s.Present())
        return true;
    const uint32_t comp = PodComponentSize(s.type);
    if (comp == 0 || s.n > 16)
        return false;
    const uint64_t elem = uint64_t(comp) * s.n;
    if (m.numVertex == 0)
        return true;
    if (m.interleavedMesh)
    {
        if (s.stride < elem)
            return false;
        // The last vertex needs just its element, not a full stride: a normal of 12 bytes at
        // offset 12, with stride 32 and 10 vertices, ends at 12 + 9 * 32 + 12 = 312. The 64-bit
        // arithmetic keeps large file values from wrapping.
        const uint64_t end = uint64_t(s.offset) + uint64_t(s.stride) * (m.numVertex - 1) + elem;
        return end <= m.interleaved.size();
    }
    // In a separate buffer a stride of 0 means tightly packed elements.
    const uint64_t stride = s.stride ? s.stride : elem;
    if (stride < elem)
        return false;
    return stride * (m.numVertex - 1) + elem <= s.data.size();
}

bool PodMeshValid(const PodMesh& m)
{
    // Indices are 16 bits wide, which bounds the vertex count as well.
    if (m.numVertex > 65535 || m.numFaces > kPodMaxItems * 3u)
        return false;
    // Strip meshes get no geometry in the model code, but their positions are still read (bounds, scaling).
    if (m.numStrips == 0 && m.numFaces > 0)
    {
        if (m.faces.type != POD_DATA_USHORT || m.faces.n != 1)
            return false;
        // Three indices of 2 bytes per face, so 2 faces need 12 bytes.
        const uint64_t bytes = uint64_t(m.numFaces) * 3 * 2;
        if (m.faces.data.size() < bytes)
            return false;
        const uint16_t* f = reinterpret_cast<const uint16_t*>(m.faces.data.data());
        for (uint64_t i = 0; i < uint64_t(m.numFaces) * 3; ++i)
        {
            uint16_t idx;
            std::memcpy(&idx, reinterpret_cast<const uint8_t*>(f) + i * 2, 2);
            // Each index must name an existing vertex, so that code which follows the indices
            // stays inside the vertex block.
            if (idx >= m.numVertex)
                return false;
        }
    }
    // Bounds and scaling copy three floats per vertex without looking at the type, so this check
    // has to hold for them.
    if (m.numVertex > 0 && (!m.vertex.Present() || m.vertex.type != POD_DATA_FLOAT || m.vertex.n < 3))
        return false;
    const PodData* streams[] = {&m.vertex, &m.normals, &m.tangents, &m.binormals, &m.colours, &m.boneIdx, &m.boneWeight};
    for (const PodData* s : streams)
        if (!PodStreamFits(m, *s))
            return false;
    for (const PodData& s : m.uvw)
        if (!PodStreamFits(m, s))
            return false;
    return true;
}

// An animated track needs a key for every frame: 100 frames of position (width 3) need 300 floats.
// A fixed one needs only whole keys, and an empty one is fine because a default replaces it.
bool PodNodeTrackValid(const std::vector<float>& track, uint32_t width, bool animated, uint32_t frames)
{
    if (track.empty())
        return true;
    if (track.size() % width != 0)
        return false;
    return !animated || track.size() >= uint64_t(width) * frames;
}

bool PodSceneValid(const PodScene& s)
{
    const uint32_t numNode = s.NumNode();
    if (s.numMeshNode > numNode || s.numFrame > kPodMaxFrames)
        return false;
    // A scene without frames is still evaluated at frame 0, so animated tracks need at least one
    // key.
    const uint32_t frames = s.numFrame ? s.numFrame : 1;
    // Every parent index first: the chain walks below follow other nodes' parents.
    for (uint32_t i = 0; i < numNode; ++i)
        if (s.nodes[i].idxParent < -1 || s.nodes[i].idxParent >= int32_t(numNode))
            return false;
    for (uint32_t i = 0; i < numNode; ++i)
    {
        const PodNode& n = s.nodes[i];
        // Only the leading mesh nodes need a valid mesh index; idx of the other nodes is not
        // checked.
        if (i < s.numMeshNode && (n.idx < 0 || uint32_t(n.idx) >= s.NumMesh()))
            return false;
        if (n.idxParent < -1 || n.idxParent >= int32_t(numNode) || n.idxParent == int32_t(i))
            return false;
        // Parent chains must end: a loop would hang every world-matrix query.
        int32_t p = n.idxParent;
        // Without a loop a chain has fewer steps than there are nodes. With 3 nodes where 0 and 1
        // are each other's parent, the fourth step exceeds 3 and the scene is refused.
        uint32_t steps = 0;
        while (p >= 0)
        {
            if (++steps > numNode)
                return false;
            p = s.nodes[p].idxParent;
        }
        if (!PodNodeTrackValid(n.position, 3, n.animFlags & POD_ANIM_POSITION, frames) ||
            !PodNodeTrackValid(n.rotation, 4, n.animFlags & POD_ANIM_ROTATION, frames) ||
            !PodNodeTrackValid(n.scale, 3, n.animFlags & POD_ANIM_SCALE, frames) ||
            !PodNodeTrackValid(n.matrix, 16, (n.animFlags & POD_ANIM_MATRIX) && n.matrixIdx.empty(), frames))
            return false;
        // With an index list every frame needs an entry, and each entry is an offset counted in
        // floats, not in matrices, with 16 floats following it.
        if (!n.matrixIdx.empty())
        {
            if (n.matrixIdx.size() < frames)
                return false;
            for (uint32_t off : n.matrixIdx)
                if (uint64_t(off) + 16 > n.matrix.size())
                    return false;
        }
    }
    for (const PodMesh& m : s.meshes)
        if (!PodMeshValid(m))
            return false;
    return true;
}

// Returns a pointer into the node's own matrix data, or null when the node is described by
// separate tracks. Frames past the end use the last matrix, and matrices are not blended between
// frames.
const float* PodNodeMatrixAt(const PodNode& n, int32_t frame)
{
    if (n.matrix.empty())
        return nullptr;
    if (!(n.animFlags & POD_ANIM_MATRIX))
        return n.matrix.data();
    if (!n.matrixIdx.empty())
        return n.matrix.data() + n.matrixIdx[std::min<size_t>(frame, n.matrixIdx.size() - 1)];
    const size_t count = n.matrix.size() / 16;
    // Without an index list the matrices lie one after another: frame 5 starts at float 80.
    return n.matrix.data() + 16 * std::min<size_t>(frame, count - 1);
}

// A track value at the scene's frame, blended toward the next frame.
void PodTrackAt(const std::vector<float>& track, uint32_t width, bool animated, int32_t frame, float blend,
                float* out, const float* fallback)
{
    // Too short for even one key: the caller's default is used, such as 1, 1, 1 for a scale.
    if (track.size() < width)
    {
        std::memcpy(out, fallback, width * sizeof(float));
        return;
    }
    if (!animated)
    {
        std::memcpy(out, track.data(), width * sizeof(float));
        return;
    }
    const size_t count = track.size() / width;
    const size_t a = std::min<size_t>(frame, count - 1);
    // On the last key a and b are the same, so blending has no effect there. Elsewhere keys of 10
    // and 14 with blend 0.25 give 11.
    const size_t b = std::min<size_t>(a + 1, count - 1);
    for (uint32_t k = 0; k < width; ++k)
        out[k] = track[a * width + k] + (track[b * width + k] - track[a * width + k]) * blend;
}
} // namespace

void PodScene::Clear()
{
    *this = PodScene();
}

// The bytes are needed only during the call, since all values are copied out. Data after the end
// of the scene group is ignored.
bool PodScene::ReadFromMemory(const uint8_t* bytes, size_t size)
{
    Clear();
    if (!bytes)
        return false;
    PodCursor c{bytes, size, 0};
    uint32_t tag = 0, len = 0;
    if (!c.ReadBlock(tag, len) || tag != POD_TAG_VERSION || len != sizeof(kPodVersionText) ||
        std::memcmp(bytes + c.pos, kPodVersionText, len) != 0)
        return false;
    // ReadBlock stops at the payload, so the version text has to be skipped by hand before the
    // scene header.
    c.pos += len;
    if (!c.ReadBlock(tag, len) || tag != POD_TAG_SCENE || len != 0)
        return false;
    // These start at 0 and act as limits below, so each count must come before its items: a node
    // that appears ahead of the node count is refused.
    uint32_t numNode = 0, numMesh = 0, numTexture = 0, numMaterial = 0;
    bool ok = PodReadGroup(c, POD_TAG_SCENE, [&](uint32_t t, const uint8_t* d, uint32_t l) {
        switch (t)
        {
        case POD_SCENE_NUM_NODE:
            return PodReadU32(d, l, numNode) && numNode <= kPodMaxItems;
        case POD_SCENE_NUM_MESH:
            return PodReadU32(d, l, numMesh) && numMesh <= kPodMaxItems;
        case POD_SCENE_NUM_MESH_NODE:
            return PodReadU32(d, l, numMeshNode);
        case POD_SCENE_NUM_TEXTURE:
            return PodReadU32(d, l, numTexture) && numTexture <= kPodMaxItems;
        case POD_SCENE_NUM_MATERIAL:
            return PodReadU32(d, l, numMaterial) && numMaterial <= kPodMaxItems;
        case POD_SCENE_NUM_FRAME:
            return PodReadU32(d, l, numFrame);
        case POD_SCENE_FPS:
            return PodReadU32(d, l, fps);
        case POD_SCENE_NODE:
            if (l != 0 || nodes.size() >= numNode)
                return false;
            nodes.emplace_back();
            return PodReadNode(c, nodes.back());
        case POD_SCENE_MESH:
            if (l != 0 || meshes.size() >= numMesh)
                return false;
            meshes.emplace_back();
            return PodReadMesh(c, meshes.back());
        case POD_SCENE_TEXTURE:
            if (l != 0 || textures.size() >= numTexture)
                return false;
            textures.emplace_back();
            return PodReadGroup(c, POD_SCENE_TEXTURE, [&](uint32_t tt, const uint8_t* dd, uint32_t ll) {
                if (tt == POD_TEXTURE_FILENAME)
                    textures.back().assign(reinterpret_cast<const char*>(dd),
                                           strnlen(reinterpret_cast<const char*>(dd), ll));
                return ll != 0 || tt == POD_TEXTURE_FILENAME;
            });
        case POD_SCENE_MATERIAL:
            if (l != 0 || materials.size() >= numMaterial)
                return false;
            materials.emplace_back();
            return PodReadGroup(c, POD_SCENE_MATERIAL, [&](uint32_t tt, const uint8_t* dd, uint32_t ll) {
                PodMaterial& m = materials.back();
                uint32_t v = 0;
                switch (tt)
                {
                case POD_MATERIAL_NAME:
                    m.name.assign(reinterpret_cast<const char*>(dd), strnlen(reinterpret_cast<const char*>(dd), ll));
                    return true;
                case POD_MATERIAL_IDX_TEX_DIFFUSE:
                    if (!PodReadU32(dd, ll, v))
                        return false;
                    m.idxTexDiffuse = int32_t(v);
                    return true;
                case POD_MATERIAL_IDX_TEX_OPACITY:
                    if (!PodReadU32(dd, ll, v))
                        return false;
                    m.idxTexOpacity = int32_t(v);
                    return true;
                default:
                    return ll != 0;
                }
            });
        default:
            return l != 0;
        }
    });
    // Fewer items than declared is an error as well. The validity check runs last because it
    // follows indices between nodes and meshes, which needs the full lists.
    ok = ok && c.ok && nodes.size() == numNode && meshes.size() == numMesh && textures.size() == numTexture &&
         materials.size() == numMaterial && PodSceneValid(*this);
    if (!ok)
    {
        // Drops whatever was read up to the error, so a failed read does not leave a half-filled
        // scene.
        Clear();
        return false;
    }
    SetFrame(0.0f);
    return true;
}

void PodScene::SetFrame(float f)
{
    // Written as a negated comparison so that NaN also ends at frame 0.
    if (numFrame == 0 || !(f >= 0.0f))
    {
        frame = 0;
        blend = 0.0f;
        return;
    }
    if (f > float(numFrame - 1))
        f = float(numFrame - 1);
    frame = static_cast<int32_t>(f);
    blend = f - float(frame);
}

// The node's matrix relative to its parent at the current frame; an index out of range gives
// identity. Stored matrices win over the position, rotation and scale tracks.
void PodScene::GetTransformationMatrix(uint32_t node, Matrix& out) const
{
    out = Matrix::Identity;
    if (node >= nodes.size())
        return;
    const PodNode& n = nodes[node];
    if (const float* m = PodNodeMatrixAt(n, frame))
    {
        std::memcpy(out.m, m, sizeof(out.m));
        return;
    }
    static const float kZero[3] = {0, 0, 0};
    static const float kIdentityRotation[4] = {0, 0, 0, 1};
    static const float kOne[3] = {1, 1, 1};
    float p[3], r[4], s[3];
    PodTrackAt(n.position, 3, n.animFlags & POD_ANIM_POSITION, frame, blend, p, kZero);
    PodTrackAt(n.scale, 3, n.animFlags & POD_ANIM_SCALE, frame, blend, s, kOne);
    // Rotations need spherical blending to stay unit quaternions, so they do not go through
    // PodTrackAt when animated. Keys are stored as x, y, z, w.
    if (n.rotation.size() >= 4 && (n.animFlags & POD_ANIM_ROTATION))
    {
        const size_t count = n.rotation.size() / 4;
        const size_t a = std::min<size_t>(frame, count - 1), b = std::min<size_t>(a + 1, count - 1);
        const Quaternion qa(n.rotation[a * 4], n.rotation[a * 4 + 1], n.rotation[a * 4 + 2], n.rotation[a * 4 + 3]);
        const Quaternion qb(n.rotation[b * 4], n.rotation[b * 4 + 1], n.rotation[b * 4 + 2], n.rotation[b * 4 + 3]);
        const Quaternion q = Quaternion::Slerp(qa, qb, blend);
        r[0] = q.x, r[1] = q.y, r[2] = q.z, r[3] = q.w;
    }
    else
        PodTrackAt(n.rotation, 4, false, 0, 0.0f, r, kIdentityRotation);
    Matrix rot = Quaternion::ToMatrix(Quaternion(r[0], r[1], r[2], r[3]));
    // Each group of four elements is one axis of the rotation, so the node scales along its own
    // axes before it is turned. The translation is written afterwards and stays unscaled.
    for (int k = 0; k < 4; ++k)
    {
        rot.m[k] *= s[0];
        rot.m[4 + k] *= s[1];
        rot.m[8 + k] *= s[2];
    }
    rot.m[12] = p[0];
    rot.m[13] = p[1];
    rot.m[14] = p[2];
    out = rot;
}

// Starts from the local matrix and multiplies each ancestor on from the left: for hand under arm
// under root this gives arm * hand, then root * (arm * hand). Every call walks the chain again, so
// the result follows the current frame.
void PodScene::GetWorldMatrix(uint32_t node, Matrix& out) const
{
    GetTransformationMatrix(node, out);
    if (node >= nodes.size())
        return;
    // Parent chains were checked for loops when the scene was read.
    int32_t p = nodes[node].idxParent;
    uint32_t guard = 0;
    while (p >= 0 && guard++ < nodes.size())
    {
        Matrix parent;
        GetTransformationMatrix(uint32_t(p), parent);
        out = Matrix::Multiply(parent, out);
        p = nodes[p].idxParent;
    }
}
