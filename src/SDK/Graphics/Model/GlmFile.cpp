// The engine's .glm model files. All values little-endian, floats IEEE single. "Align" skips 0..3 bytes so
// the offset from the file start is a multiple of 4.
//   header (48): magic "glm" + version byte 2 or 3, u32 meshCount, model boundsMin, boundsMax, boundsCentre
//                (3 floats each), f32 boundsRadius
//   meshCount zero-terminated texture names; align; meshCount mesh records of 132 bytes (see GlmMeshRecord)
//   per mesh: align, vertex data (types 0, 2, 3, 8, 12 only), indices (u16, or u8 for indexFormat 0),
//             type 12 extra data (2 pad bytes for an odd count, indexCount/3 x 12 bytes, u32 N, N x 8 bytes),
//             the mesh name
//   version 3 with bytes left: align, u32 limbCount, limbs (align, 208-byte record, name); align,
//   u32 clipCount, clips (align, start, end, A, B, trackCount, tracks {limb id, keyCount, 44-byte keys}, name);
//   when a clip remains: align, u32 skinCount, skins (align, meshIndex, align, vertexCount, per vertex
//   u32 count and 24-byte influences {limb id, weight, C, 12 zero bytes}).
// The reader checks every count and index against the file and the skeleton limits and refuses a file that
// does not hold together.
#include <cstdio>
#include <cstring>
#include <string>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

namespace
{
// Copied whole to and from the file with memcpy, so field order and widths are the on-disk layout.
// Natural alignment leaves no gaps: the floats end at byte 112, the counts at 120, and the 12
// spare bytes bring it to 132.
struct GlmMeshRecord
{
    uint32_t unused0;
    // Written on save but not taken on load, where the sum is computed again from the mesh name.
    int32_t nameSum;
    float transform[16];
    float boundsMin[3];
    float boundsMax[3];
    float boundsCentre[3];
    float boundsRadius;
    uint16_t primitive;
    uint8_t indexFormat;
    uint8_t vertexType;
    // Sixteen bits on disk, which is why SerializeGlm refuses meshes with more than 65535 indices
    // or vertices.
    uint16_t indexCount;
    uint16_t vertexCount;
    uint8_t unused[12];
};
static_assert(sizeof(GlmMeshRecord) == GLM_MESH_RECORD_SIZE);

// A bounds-checked cursor over an image it does not own. A failure is sticky: once ok is false,
// Take and Text return null and U32 and F32 return 0, so a caller may read several fields in a row
// and test ok once before using them.
struct GlmReader
{
    const uint8_t* p;
    uint32_t size;
    uint32_t pos = 0;
    bool ok = true;

    // The comparison keeps the unsigned subtraction from wrapping to a huge value if pos has been
    // set past the end.
    uint32_t Left() const { return pos <= size ? size - pos : 0; }
    void Align()
    {
        // Position 49 moves to 52, while 48 stays put. When the file ends before the next multiple
        // of 4, the reader fails and pos does not move.
        const uint32_t next = (pos + 3u) & ~3u;
        if (next > size)
            ok = false;
        else
            pos = next;
    }
    // The size is 64-bit so that a count times a record size reaches the check untruncated. The
    // result points into the image, and a size of 0 still gives a non-null pointer while ok holds.
    const uint8_t* Take(uint64_t n)
    {
        if (!ok || n > Left())
        {
            ok = false;
            return nullptr;
        }
        const uint8_t* at = p + pos;
        pos += static_cast<uint32_t>(n);
        return at;
    }
    uint32_t U32()
    {
        // Copied bytewise because the position need not be a multiple of 4, for example right
        // after a name.
        uint32_t v = 0;
        if (const uint8_t* d = Take(4))
            std::memcpy(&v, d, 4);
        return v;
    }
    float F32()
    {
        float v = 0;
        if (const uint8_t* d = Take(4))
            std::memcpy(&v, d, 4);
        return v;
    }
    // Returns a pointer into the image, valid only as long as the image is. The terminator must
    // lie within the remaining bytes, so strcmp and strlen on the result stay inside the buffer.
    const char* Text()
    {
        if (!ok)
            return nullptr;
        const void* end = std::memchr(p + pos, 0, Left());
        if (!end)
        {
            ok = false;
            return nullptr;
        }
        const char* s = reinterpret_cast<const char*>(p + pos);
        pos = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - p) + 1;
        return s;
    }
};

// Appends to out. Align pads by the length of out, so offsets match the file only if out was empty
// when writing began.
struct GlmWriter
{
    Array<uint8_t>& out;
    void Bytes(const void* d, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(d);
        for (size_t i = 0; i < n; ++i)
            out.Add(b[i]);
    }
    void U32(uint32_t v) { Bytes(&v, 4); }
    void F32(float v) { Bytes(&v, 4); }
    // A null string becomes an empty name, a single zero byte, which the reader needs because it
    // expects a name for each entry.
    void Text(const char* s)
    {
        if (s)
            Bytes(s, std::strlen(s));
        out.Add(0);
    }
    void Align()
    {
        // Padding: the first byte is the offset modulo 4, the others 0.
        const uint32_t mod = static_cast<uint32_t>(out.Length()) % 4u;
        if (mod == 0)
            return;
        // At length 49 this adds the bytes 1, 0, 0; at length 51 it adds just the byte 3.
        out.Add(static_cast<uint8_t>(mod));
        for (uint32_t i = mod + 1; i < 4; ++i)
            out.Add(0);
    }
};

// Measures the block at "at" without moving the reader. For 9 indices and N = 2 it is 2 pad bytes,
// 3 x 12 record bytes, 4 for N and 16 for the entries, 58 in all. On failure it returns 0 and
// clears ok; it does not set ok to true, so an earlier failure survives.
uint32_t GlmExtraBytes(const uint8_t* at, uint32_t indexCount, uint32_t left, bool& ok)
{
    // Type 12 extra data: pad for an odd count, per-triangle records, then u32 N and N x 8 bytes.
    uint64_t n = (indexCount & 1u) ? 2u : 0u;
    n += uint64_t(indexCount / 3) * 12u;
    if (n + 4 > left)
    {
        ok = false;
        return 0;
    }
    uint32_t count = 0;
    // N is read only after the check above has shown that its 4 bytes exist. The sum is 64-bit, so
    // a huge N fails the next check instead of wrapping to a small size.
    std::memcpy(&count, at + n, 4);
    n += 4 + uint64_t(count) * 8u;
    if (n > left)
    {
        ok = false;
        return 0;
    }
    return static_cast<uint32_t>(n);
}

// Texture names from files are refused when they would leave the data folder.
bool GlmSafeName(const char* name)
{
    // The ".." is matched anywhere, so a name such as a..b.tga is refused as well. The colon test
    // rules out drive prefixes.
    return name && *name && name[0] != '/' && name[0] != '\\' && !std::strstr(name, "..") && !std::strchr(name, ':');
}

// Returns the folder without its trailing separator: "data/m/a.glm" gives "data/m" and '/'. The
// backslash is tried only when no forward slash was found, and sep tells the caller which one to
// join with. Index 0 is not looked at, so "/a.glm" gives an empty folder.
std::string GlmFolderOf(const char* fileName, char& sep)
{
    sep = '/';
    if (!fileName)
        return std::string();
    const size_t n = std::strlen(fileName);
    for (size_t i = n; i-- > 1;)
        if (fileName[i] == '/')
            return std::string(fileName, i);
    sep = '\\';
    for (size_t i = n; i-- > 1;)
        if (fileName[i] == '\\')
            return std::string(fileName, i);
    return std::string();
}

// Ignores the extension the candidate came with: "m/skin.psd" counts as present if m/skin.dds,
// .tga, .png or .bmp exists.
bool GlmTextureFileExists(const std::string& candidate)
{
    std::string base = candidate;
    const size_t dot = base.find_last_of('.');
    const size_t slash = base.find_last_of("/\\");
    // A dot before the last separator belongs to a folder name, so "v1.2/skin" is not cut.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    static const char* const kExts[] = {".dds", ".tga", ".png", ".bmp"};
    for (const char* e : kExts)
        if (FileSystem::Exists((base + e).c_str()))
            return true;
    return false;
}

// Passed one by one to HideMeshesByPrefix during loading, after the mesh walk has set the names.
const char* const kGlmHiddenPrefixes[] = {"colz_s", "colz_b", "col_body", "col_wingl", "col_wingr", "col_tail",
                                          "sv_",    "col_",   "trigger",  "slot",      "rocket",    "dummy",
                                          "ground", "smoke",  "h_",       "#",         "collision"};

// Walks the mesh data of an image, pointing each mesh at its vertices and indices. With check set, the
// counts must match the meshes already in the model (a re-read of the same file).
bool GlmWalkMeshData(Model& model, GlmReader& r, bool check, bool setNames)
{
    for (uint32_t i = 0; i < model.meshCount; ++i)
    {
        Mesh& m = model.meshes[i];
        r.Align();
        // Types without vertex data in the file get stride 0, so the read below takes no bytes and
        // the mesh ends up with null vertices even if its vertexCount is not 0.
        const uint32_t stride = GlmHoldsVertexData(m.vertexType) ? GetVertexTypeStride(m.vertexType) : 0;
        const uint64_t vbytes = uint64_t(stride) * m.vertexCount;
        const uint8_t* v = r.Take(vbytes);
        const uint64_t ibytes = uint64_t(m.indexCount) * (m.indexFormat == 0 ? 1 : 2);
        const uint8_t* idx = r.Take(ibytes);
        if (!r.ok)
            return false;
        // An index equal to or above vertexCount would lead later users past the vertex block.
        // Meshes without vertices in the file are left out, since there is nothing to compare
        // against.
        if (stride && m.indexFormat != 0)
            for (uint32_t k = 0; k < m.indexCount; ++k)
            {
                uint16_t value;
                std::memcpy(&value, idx + k * 2, 2);
                if (value >= m.vertexCount)
                    return false;
            }
        // Both pointers lead into the image rather than to copies, so they are valid only while
        // the model keeps fileImage.
        m.vertices = stride ? const_cast<uint8_t*>(v) : nullptr;
        m.indices = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(idx));
        // Offsets and totals are set on the first load only; a re-read would add the sizes a
        // second time. Index bytes are rounded up to 4, so 3 indices count as 8 bytes.
        if (!check)
        {
            m.vertexOffset = static_cast<uint32_t>(v - r.p);
            m.indexOffset = static_cast<uint32_t>(idx - r.p);
            model.vertexBytes += static_cast<uint32_t>(vbytes);
            model.indexBytes += static_cast<uint32_t>((ibytes + 3u) & ~3ull);
        }
        if (m.vertexType == 12)
        {
            // The extra block is only measured and stepped over here; SerializeGlm finds it again
            // right behind the indices. If the measuring fails, ok is already false and the name
            // read below returns null.
            const uint32_t extra = GlmExtraBytes(r.p + r.pos, m.indexCount, r.Left(), r.ok);
            r.Take(extra);
        }
        const char* name = r.Text();
        if (!r.ok)
            return false;
        if (check)
        {
            // A mesh without a name matches only an empty name in the file.
            if ((m.name ? std::strcmp(m.name, name) : *name) != 0)
                return false;
        }
        else if (setNames)
        {
            m.name = ModelCopyText(name);
            m.nameSum = ModelNameSum(name);
        }
    }
    return true;
}

// Reads limbs, clips and skins in file order, then links the hierarchy. Each limb, clip and skin
// is handed to the model soon after it is created, so on false the model holds a half-built
// skeleton and the caller must delete it.
bool GlmReadSkeleton(Model& model, GlmReader& r)
{
    r.Align();
    const uint32_t limbCount = r.U32();
    // Each limb takes at least its record and a name terminator, so an absurd count is refused
    // before anything is allocated.
    if (!r.ok || uint64_t(limbCount) * (GLM_LIMB_RECORD_SIZE + 1) > r.Left())
        return false;
    for (uint32_t i = 0; i < limbCount; ++i)
    {
        r.Align();
        const uint8_t* rec = r.Take(GLM_LIMB_RECORD_SIZE);
        const char* name = r.Text();
        if (!r.ok)
            return false;
        Limb* l = new Limb();
        model.limbs.Add(l);
        // The record starts with four 32-bit integers, followed by three 64-byte matrices at
        // offsets 16, 80 and 144, which end at 208.
        int32_t v[4];
        std::memcpy(v, rec, 16);
        l->id = v[0];
        l->boneIndex = v[1];
        l->meshIndex = v[2];
        l->parentIndex = v[3];
        std::memcpy(l->bindLocal.m, rec + 16, 64);
        std::memcpy(l->world.m, rec + 80, 64);
        std::memcpy(l->inverseBind.m, rec + 144, 64);
        l->local = l->bindLocal;
        l->name = ModelCopyText(name);
        l->index = static_cast<int32_t>(i);
        // -1 stands for no mesh here and for a root in the parent test below. Other values are
        // used as array indices later without another check.
        if (l->meshIndex < -1 || l->meshIndex >= int32_t(model.meshCount))
            return false;
        if (l->parentIndex < -1 || l->parentIndex >= int32_t(limbCount) || l->parentIndex == int32_t(i))
            return false;
    }
    // Parent chains must end at a root.
    for (uint32_t i = 0; i < limbCount; ++i)
    {
        // Without a cycle a chain has at most limbCount - 1 steps. Two limbs that name each other
        // reach step 3 with limbCount 2 and are refused; otherwise this walk would not end.
        int32_t p = model.limbs[int(i)]->parentIndex;
        uint32_t steps = 0;
        while (p >= 0)
        {
            if (++steps > limbCount)
                return false;
            p = model.limbs[p]->parentIndex;
        }
    }

    r.Align();
    const uint32_t clipCount = r.U32();
    // 21 bytes is the smallest clip: five 4-byte fields and a name terminator.
    if (!r.ok || uint64_t(clipCount) * 21 > r.Left())
        return false;
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        r.Align();
        AnimClip* clip = new AnimClip();
        model.clips.Add(clip);
        clip->start = r.F32();
        const float end = r.F32();
        clip->valueA = static_cast<int32_t>(r.U32());
        clip->valueB = static_cast<int32_t>(r.U32());
        const uint32_t trackCount = r.U32();
        // The tracks of a clip sit in a fixed array, so a larger count would write past it.
        if (!r.ok || trackCount > CLIP_MAX_TRACKS)
            return false;
        for (uint32_t t = 0; t < trackCount; ++t)
        {
            const uint32_t limbId = r.U32();
            const uint32_t keyCount = r.U32();
            // The limb id in a track is a position in model.limbs, not the id field of a limb. The
            // key size is checked here so that the Take in the copy below cannot fail.
            if (!r.ok || limbId >= limbCount || uint64_t(keyCount) * sizeof(AnimKey) > r.Left())
                return false;
            AnimTrack* track = new AnimTrack();
            clip->tracks[clip->trackCount++] = track;
            track->limb = model.limbs[int(limbId)];
            track->limbId = static_cast<int32_t>(limbId);
            track->keyCount = static_cast<int32_t>(keyCount);
            track->keys = keyCount ? new AnimKey[keyCount] : nullptr;
            // AnimKey has the file's 44-byte key layout, so the whole list is copied in one go.
            // Changing its fields would change the file format.
            if (keyCount)
                std::memcpy(static_cast<void*>(track->keys), r.Take(uint64_t(keyCount) * sizeof(AnimKey)),
                            keyCount * sizeof(AnimKey));
        }
        // The length must be taken before start is reset. A clip from 2 to 5 gets length 3 and
        // start 0, and its key at 2.5 moves to 0.5, which matches key times counted from the clip
        // start.
        clip->length = end - clip->start;
        if (clip->start != 0.0f)
        {
            for (int t = 0; t < clip->trackCount; ++t)
                for (int k = 0; k < clip->tracks[t]->keyCount; ++k)
                    clip->tracks[t]->keys[k].time -= clip->start;
            clip->start = 0.0f;
        }
        clip->SetName(r.Text());
        if (!r.ok)
            return false;
    }
    // Clips without tracks are dropped; the rest keep their order.
    for (int c = 0; c < model.clips.Length();)
    {
        if (model.clips[c]->trackCount == 0)
        {
            // The next clip slides into slot c, so c must not advance. Indices are given out in
            // the same pass and therefore have no gaps.
            delete model.clips[c];
            model.clips.RemoveAt(c);
            continue;
        }
        model.clips[c]->index = c;
        ++c;
    }

    if (!model.clips.IsEmpty())
    {
        r.Align();
        const uint32_t skinCount = r.U32();
        if (!r.ok || uint64_t(skinCount) * 8 > r.Left())
            return false;
        for (uint32_t s = 0; s < skinCount; ++s)
        {
            r.Align();
            const uint32_t meshIndex = r.U32();
            r.Align();
            const uint32_t vertexCount = r.U32();
            // The vertex count must equal the mesh's own, because influences are stored per
            // vertex. A mesh that already has a skin is refused, so a mesh has at most one.
            if (!r.ok || meshIndex >= model.meshCount || vertexCount != model.meshes[meshIndex].vertexCount ||
                model.meshes[meshIndex].skinned || uint64_t(vertexCount) * 4 > r.Left())
                return false;
            Skin* skin = new Skin();
            model.skins.Add(skin);
            Mesh& mesh = model.meshes[meshIndex];
            skin->mesh = &mesh;
            skin->meshIndex = static_cast<int32_t>(meshIndex);
            skin->vertexCount = static_cast<int32_t>(vertexCount);
            // Zeroed, so that a false return partway leaves the vertices not yet read with count 0
            // and a null record list.
            skin->influenceCounts = new int32_t[vertexCount]();
            skin->influences = new SkinInfluence*[vertexCount]();
            mesh.skinned = 1;
            // Reserves room for the skin stream on top of the mesh vertices: 100 skinned vertices
            // add 2000 bytes.
            model.vertexBytes += SKIN_STREAM_STRIDE * vertexCount;
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                const uint32_t n = r.U32();
                if (!r.ok || uint64_t(n) * GLM_INFLUENCE_SIZE > r.Left())
                    return false;
                // Only the first four influences in file order are kept. The others are still
                // read, to reach the next vertex, and their limb ids are still checked. A vertex
                // without influences gets one default record, so its pointer is not null, but its
                // count stays 0.
                const uint32_t keep = n < 4 ? n : 4;
                skin->influences[v] = new SkinInfluence[keep ? keep : 1];
                skin->influenceCounts[v] = static_cast<int32_t>(keep);
                float sum = 0.0f;
                for (uint32_t k = 0; k < n; ++k)
                {
                    const uint8_t* rec = r.Take(GLM_INFLUENCE_SIZE);
                    uint32_t limbId, c;
                    float w;
                    std::memcpy(&limbId, rec, 4);
                    std::memcpy(&w, rec + 4, 4);
                    std::memcpy(&c, rec + 8, 4);
                    // Bone indices travel as one byte in the skin stream.
                    if (limbId >= limbCount || limbId > 255)
                        return false;
                    if (k >= keep)
                        continue;
                    SkinInfluence& inf = skin->influences[v][k];
                    inf.limbId = static_cast<int32_t>(limbId);
                    inf.limb = model.limbs[int(limbId)];
                    inf.weight = w;
                    inf.valueC = static_cast<int32_t>(c);
                    sum += w;
                }
                // Dropping influences loses weight, so the kept ones are scaled back to a sum of
                // 1: of 0.4, 0.2, 0.2, 0.1, 0.1 the first four sum to 0.9, and 0.4 becomes about
                // 0.444. Lists of four or fewer keep their weights as written, and a zero sum is
                // not divided by.
                if (n > 4 && sum != 0.0f)
                    for (uint32_t k = 0; k < keep; ++k)
                        skin->influences[v][k].weight /= sum;
            }
        }
        model.skinCount = static_cast<uint32_t>(model.skins.Length());
    }

    for (Limb* l : model.limbs)
    {
        // Linked in a separate pass because a parent may come after its child in the file.
        // Children keep file order.
        if (l->parentIndex < 0)
        {
            model.rootLimbs.Add(l);
            continue;
        }
        Limb* parent = model.limbs[l->parentIndex];
        const int32_t keepIndex = l->parentIndex;
        // The child table is fixed at 32 entries; a parent with more makes the whole skeleton
        // fail.
        if (parent->childCount >= LIMB_MAX_CHILDREN)
            return false;
        parent->children[parent->childCount++] = l;
        l->parent = parent;
        l->parentIndex = keepIndex;
    }
    if (!model.limbs.IsEmpty())
        model.bonePalette = new Matrix3x4[model.limbs.Length()]();
    model.BuildSkinStreams();
    model.LinkClipTracks();
    return true;
}
} // namespace

// Used by both the loader and SerializeGlm, which must agree on which types have vertex bytes.
// Changing this set changes where everything after such a mesh is found.
bool GlmHoldsVertexData(uint8_t vertexType)
{
    return vertexType == 0 || vertexType == 2 || vertexType == 3 || vertexType == 8 || vertexType == 12;
}

// Takes over the image, which must come from new[]: it is deleted on an early refusal and
// otherwise belongs to the model, whose meshes point into it. The caller must not free it in
// either case. fault may be null; it receives null on success and a constant text on failure.
Model* LoadGlmModelFromImage(const char* fileName, uint8_t* image, uint32_t size, const char** fault)
{
    const char* ignored = nullptr;
    // Binds to the caller's pointer or to a local dummy, so the code below can set a reason
    // without testing for null each time.
    const char*& why = fault ? *fault : ignored;
    why = nullptr;
    if (!image || size < GLM_HEADER_SIZE)
    {
        why = "shorter than the header";
        delete[] image;
        return nullptr;
    }
    GlmReader r{image, size};
    const uint32_t magic = r.U32();
    const uint32_t meshCount = r.U32();
    // Each mesh needs at least its texture name byte, its record and its name byte.
    if ((magic != GLM_MAGIC_V2 && magic != GLM_MAGIC_V3) ||
        uint64_t(meshCount) * (GLM_MESH_RECORD_SIZE + 2) > size - GLM_HEADER_SIZE)
    {
        why = (magic != GLM_MAGIC_V2 && magic != GLM_MAGIC_V3) ? "not a .glm file (magic)" : "more meshes than the file holds";
        delete[] image;
        return nullptr;
    }
    Model* model = new Model();
    // From here on a failure deletes the model and no longer the image itself.
    model->fileImage = image;
    model->fileImageSize = size;
    model->SetFileName(fileName);
    // The box, centre and radius follow the 8 bytes of magic and mesh count, at offsets 8, 20, 32
    // and 44, and end at the 48-byte header size.
    std::memcpy(&model->boundsMin, image + 8, 12);
    std::memcpy(&model->boundsMax, image + 20, 12);
    std::memcpy(&model->boundsCentre, image + 32, 12);
    std::memcpy(&model->boundsRadius, image + 44, 4);
    r.pos = GLM_HEADER_SIZE;
    model->AllocateMeshes(meshCount);

    char sep = '/';
    const std::string folder = GlmFolderOf(fileName, sep);
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        const char* tex = r.Text();
        // Leaves ok false, which skips the record loop and is reported by the check after it.
        if (!r.ok)
            break;
        ModelMaterial mat;
        if (*tex)
        {
            mat.SetName(tex);
            // A refused name still names the material, so it survives a save, but no texture path
            // is set from it.
            if (GlmSafeName(tex))
            {
                // The model's own folder comes first: for data/m/car.glm and body.tga that is
                // data/m/body.tga. If no file of that base name is there, or the model path has no
                // folder, data/models/textures/body.tga is used without checking that it exists.
                std::string candidate = folder.empty() ? std::string() : folder + sep + tex;
                if (candidate.empty() || !GlmTextureFileExists(candidate))
                    candidate = std::string("data/models/textures/") + tex;
                mat.SetTexturePath(candidate.c_str());
            }
            model->meshes[i].material = model->ShareMaterial(mat);
        }
        else
            model->meshes[i].material = model->ShareMaterial(*ModelMaterial::GetDefault());
    }
    // One alignment serves the whole record block, since 132 is a multiple of 4.
    r.Align();
    for (uint32_t i = 0; i < meshCount && r.ok; ++i)
    {
        GlmMeshRecord rec;
        const uint8_t* d = r.Take(GLM_MESH_RECORD_SIZE);
        if (!d)
            break;
        std::memcpy(&rec, d, sizeof(rec));
        Mesh& m = model->meshes[i];
        std::memcpy(m.transform.m, rec.transform, 64);
        m.boundsMin = Vector3{rec.boundsMin[0], rec.boundsMin[1], rec.boundsMin[2]};
        m.boundsMax = Vector3{rec.boundsMax[0], rec.boundsMax[1], rec.boundsMax[2]};
        m.boundsCentre = Vector3{rec.boundsCentre[0], rec.boundsCentre[1], rec.boundsCentre[2]};
        m.boundsRadius = rec.boundsRadius;
        m.primitive = rec.primitive;
        m.indexFormat = rec.indexFormat;
        m.vertexType = rec.vertexType;
        m.indexCount = rec.indexCount;
        m.vertexCount = rec.vertexCount;
        // 8-bit index lists cannot be drawn or read as the 16-bit lists every user expects.
        if (m.indexFormat == 0 && m.indexCount > 0)
            r.ok = false;
    }
    // The walk needs the types and counts from the records, so it can run only after all of them
    // have been read.
    if (!r.ok || !GlmWalkMeshData(*model, r, false, true))
    {
        why = "damaged mesh records or mesh data";
        delete model;
        return nullptr;
    }
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        Mesh& m = model->meshes[i];
        // Matches the text anywhere in the name, not just at its start. The inverse transform is
        // computed once here and kept with the mesh, which is not drawn.
        if (m.name && (std::strstr(m.name, "colz_s") || std::strstr(m.name, "colz_b")))
        {
            m.collisionInverse = new Matrix();
            Matrix::GetInverse(m.transform, *m.collisionInverse);
            m.hidden = 1;
        }
        // The file holds no vertices for these types: nothing of them can be drawn.
        if (!GlmHoldsVertexData(m.vertexType) && m.vertexCount > 0)
            m.hidden = 1;
    }
    for (const char* prefix : kGlmHiddenPrefixes)
        model->HideMeshesByPrefix(prefix);

    // Too few bytes left to align, or none after it, means a model without a skeleton, not a
    // damaged one, so the result is not treated as a fault. Whatever follows the meshes in a
    // version 2 file is ignored.
    r.Align();
    const bool skeleton = magic == GLM_MAGIC_V3 && r.ok && r.pos < size;
    if (skeleton && !GlmReadSkeleton(*model, r))
    {
        why = "damaged skeleton, clips or skins";
        delete model;
        return nullptr;
    }
    model->BuildMeshTreeFromLimbs();
    model->EnsureMaterials();
    return model;
}

namespace
{
// The caller owns the returned array. A missing or empty file and a short read all give null with
// size 0.
uint8_t* GlmReadWholeFile(const char* fileName, uint32_t& size)
{
    size = 0;
    File* f = FileSystem::Open(fileName);
    if (!f)
        return nullptr;
    const int n = f->GetSize();
    uint8_t* image = nullptr;
    if (n > 0)
    {
        image = new uint8_t[size_t(n)];
        if (f->Read(image, n) != n)
        {
            delete[] image;
            image = nullptr;
        }
        else
            size = static_cast<uint32_t>(n);
    }
    f->Close();
    delete f;
    return image;
}
} // namespace

Model* LoadGlmModel(const char* fileName, bool loadTextures, FilterState* filterState, WrapState* wrapState)
{
    uint32_t size = 0;
    uint8_t* image = GlmReadWholeFile(fileName, size);
    if (!image)
    {
        // A missing file is not a fault here: the loader tries the other form and says when both are missing.
        if (fileName && FileSystem::Exists(fileName))
            LogModelNotLoaded(fileName, "empty or unreadable");
        return nullptr;
    }
    const char* fault = nullptr;
    // The image belongs to the callee from here, whether or not a model comes back.
    Model* model = LoadGlmModelFromImage(fileName, image, size, &fault);
    if (!model)
        LogModelNotLoaded(fileName, fault);
    if (model && loadTextures)
        model->LoadTextures(filterState, wrapState);
    return model;
}

// Reads the file again when the model no longer holds its image, and points the meshes back at
// their vertices and indices. Returns true at once if the image is still there. On failure the
// model is left without an image and without mesh pointers.
bool RestoreGlmSourceData(Model& model)
{
    if (model.fileImage)
        return true;
    uint32_t size = 0;
    uint8_t* image = GlmReadWholeFile(model.fileName, size);
    if (!image)
        return false;
    GlmReader r{image, size};
    const uint32_t magic = r.U32();
    const uint32_t meshCount = r.U32();
    // The file must still be the one the model was read from.
    bool ok = (magic == GLM_MAGIC_V2 || magic == GLM_MAGIC_V3) && meshCount == model.meshCount;
    if (ok)
    {
        r.pos = GLM_HEADER_SIZE;
        // The texture names are only stepped over to reach the records; a changed name does not
        // count as a different file.
        for (uint32_t i = 0; i < meshCount && r.ok; ++i)
            r.Text();
        r.Align();
        for (uint32_t i = 0; i < meshCount && r.ok; ++i)
        {
            GlmMeshRecord rec;
            const uint8_t* d = r.Take(GLM_MESH_RECORD_SIZE);
            if (!d)
                break;
            std::memcpy(&rec, d, sizeof(rec));
            const Mesh& m = model.meshes[i];
            // The walk below takes sizes from the model's meshes, not from the file, so these must
            // agree before it runs.
            if (rec.vertexType != m.vertexType || rec.indexCount != m.indexCount ||
                rec.vertexCount != m.vertexCount || rec.indexFormat != m.indexFormat)
                ok = false;
        }
        ok = ok && r.ok;
    }
    if (ok)
    {
        // Stored before the walk, which sets pointers into this image as it goes; the block below
        // undoes both if the walk fails.
        model.fileImage = image;
        model.fileImageSize = size;
        ok = GlmWalkMeshData(model, r, true, false);
    }
    if (!ok)
    {
        // The walk may have set some meshes before it failed, so all pointers are cleared before
        // the image they lead into is freed.
        for (uint32_t i = 0; i < model.meshCount; ++i)
            model.meshes[i].vertices = nullptr, model.meshes[i].indices = nullptr;
        model.fileImage = nullptr;
        model.fileImageSize = 0;
        delete[] image;
    }
    return ok;
}

// Writes the layout the loader reads. The checks in the first loop run before out is cleared, so a
// refusal there leaves out untouched; a later failure on type 12 data leaves it partly filled.
bool Model::SerializeGlm(Array<uint8_t>& out)
{
    // The result is not needed: if the data could not be restored, the null pointers make the
    // checks below refuse the model.
    RestoreSourceData();
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        const Mesh& m = meshes[i];
        // Vertices of other types have no place in the file: refuse rather than drop them silently.
        if (!GlmHoldsVertexData(m.vertexType) && m.vertices && m.vertexCount > 0)
            return false;
        // Indices are written as 2 bytes each, so index format 0 is refused even for a mesh
        // without indices.
        if (m.indexCount > 0xFFFF || m.vertexCount > 0xFFFF || m.indexFormat == 0 ||
            (m.indexCount > 0 && !m.indices) || (GlmHoldsVertexData(m.vertexType) && m.vertexCount && !m.vertices))
            return false;
    }
    out.Clear();
    GlmWriter w{out};
    // The version follows from the clips alone: a model with limbs but no clips is written as
    // version 2, without limbs or skins.
    w.U32(clips.IsEmpty() ? GLM_MAGIC_V2 : GLM_MAGIC_V3);
    w.U32(meshCount);
    w.Bytes(&boundsMin, 12);
    w.Bytes(&boundsMax, 12);
    w.Bytes(&boundsCentre, 12);
    w.F32(boundsRadius);
    for (uint32_t i = 0; i < meshCount; ++i)
        w.Text(meshes[i].material ? meshes[i].material->name : nullptr);
    w.Align();
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        const Mesh& m = meshes[i];
        GlmMeshRecord rec{};
        rec.nameSum = m.nameSum;
        std::memcpy(rec.transform, m.transform.m, 64);
        std::memcpy(rec.boundsMin, &m.boundsMin, 12);
        std::memcpy(rec.boundsMax, &m.boundsMax, 12);
        std::memcpy(rec.boundsCentre, &m.boundsCentre, 12);
        rec.boundsRadius = m.boundsRadius;
        rec.primitive = m.primitive;
        rec.indexFormat = m.indexFormat;
        rec.vertexType = m.vertexType;
        rec.indexCount = static_cast<uint16_t>(m.indexCount);
        rec.vertexCount = static_cast<uint16_t>(m.vertexCount);
        w.Bytes(&rec, sizeof(rec));
    }
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        const Mesh& m = meshes[i];
        w.Align();
        if (GlmHoldsVertexData(m.vertexType))
            w.Bytes(m.vertices, size_t(GetVertexTypeStride(m.vertexType)) * m.vertexCount);
        w.Bytes(m.indices, size_t(m.indexCount) * 2);
        if (m.vertexType == 12)
        {
            bool ok = true;
            // The mesh has no pointer to its extra data, so a type 12 mesh can be saved only while
            // its indices still lie in fileImage.
            const uint8_t* extra = reinterpret_cast<const uint8_t*>(m.indices) + size_t(m.indexCount) * 2;
            // The extra data sits after the indices in the file image it was read from.
            if (!fileImage || extra < fileImage || extra >= fileImage + fileImageSize)
                return false;
            const uint32_t n = GlmExtraBytes(extra, m.indexCount,
                                             static_cast<uint32_t>(fileImage + fileImageSize - extra), ok);
            if (!ok)
                return false;
            w.Bytes(extra, n);
        }
        w.Text(m.name ? m.name : "");
    }
    if (clips.IsEmpty())
        return true;
    w.Align();
    w.U32(static_cast<uint32_t>(limbs.Length()));
    for (const Limb* l : limbs)
    {
        w.Align();
        // The parent is taken from the link, not from parentIndex, and written as that limb's
        // index, which must equal its position in limbs for the file to load correctly.
        const int32_t v[4] = {l->id, l->boneIndex, l->meshIndex, l->parent ? l->parent->index : -1};
        w.Bytes(v, 16);
        w.Bytes(l->bindLocal.m, 64);
        w.Bytes(l->world.m, 64);
        w.Bytes(l->inverseBind.m, 64);
        w.Text(l->name ? l->name : "");
    }
    w.Align();
    w.U32(static_cast<uint32_t>(clips.Length()));
    for (const AnimClip* c : clips)
    {
        w.Align();
        w.F32(c->start);
        // The file holds an end time, so it is rebuilt from the length. A clip loaded as 2 to 5
        // goes back as 0 to 3, in line with its shifted keys.
        w.F32(c->start + c->length);
        w.U32(static_cast<uint32_t>(c->valueA));
        w.U32(static_cast<uint32_t>(c->valueB));
        w.U32(static_cast<uint32_t>(c->trackCount));
        for (int t = 0; t < c->trackCount; ++t)
        {
            const AnimTrack* tr = c->tracks[t];
            // The linked limb's index wins; the stored id is the fallback for a track without a
            // link.
            w.U32(static_cast<uint32_t>(tr->limb ? tr->limb->index : tr->limbId));
            w.U32(static_cast<uint32_t>(tr->keyCount));
            w.Bytes(tr->keys, size_t(tr->keyCount) * sizeof(AnimKey));
        }
        w.Text(c->name ? c->name : "");
    }
    w.Align();
    w.U32(static_cast<uint32_t>(skins.Length()));
    for (const Skin* s : skins)
    {
        w.Align();
        w.U32(static_cast<uint32_t>(s->meshIndex));
        w.Align();
        w.U32(static_cast<uint32_t>(s->vertexCount));
        for (int v = 0; v < s->vertexCount; ++v)
        {
            w.U32(static_cast<uint32_t>(s->influenceCounts[v]));
            for (int k = 0; k < s->influenceCounts[v]; ++k)
            {
                const SkinInfluence& inf = s->influences[v][k];
                // Zeroed first, so the 12 bytes after limb id, weight and C are written as zeros.
                uint8_t rec[GLM_INFLUENCE_SIZE] = {};
                const uint32_t id = static_cast<uint32_t>(inf.limb ? inf.limb->index : inf.limbId);
                std::memcpy(rec, &id, 4);
                std::memcpy(rec + 4, &inf.weight, 4);
                std::memcpy(rec + 8, &inf.valueC, 4);
                w.Bytes(rec, sizeof(rec));
            }
        }
    }
    return true;
}

// Everything is built in memory first, so a model that cannot be written does not touch an
// existing file. A short write returns false but leaves the file behind.
bool Model::SaveGlm(const char* file)
{
    Array<uint8_t> bytes;
    if (!SerializeGlm(bytes))
        return false;
    File* f = FileSystem::CreateFile(file);
    if (!f)
        return false;
    const int written = f->Write(bytes.begin(), bytes.Length());
    f->Close();
    delete f;
    std::printf("Saved model to file size = %d\n", written);
    return written == bytes.Length();
}

AnimClip* Model::LoadClip(const char* file)
{
    uint32_t size = 0;
    uint8_t* image = GlmReadWholeFile(file, size);
    if (!image)
        return nullptr;
    AnimClip* last = LoadClipFromImage(file, image, size);
    delete[] image;
    return last;
}

// Appends the clips of a clip file, which is the version 3 magic, a clip count and clips in the
// same form as in a model. Limb ids are positions in this model's limbs. Damage stops the reading,
// but clips completed before it stay. Returns the last clip read, or null.
AnimClip* Model::LoadClipFromImage(const char* file, const uint8_t* image, uint32_t size)
{
    if (!image)
        return nullptr;
    GlmReader r{image, size};
    const uint32_t magic = r.U32();
    const uint32_t count = r.U32();
    AnimClip* last = nullptr;
    // Marks where the new clips begin, so the cleanup below leaves the existing ones alone.
    const int first = clips.Length();
    if (magic == GLM_MAGIC_V3 && r.ok && uint64_t(count) * 21 <= r.Left())
    {
        for (uint32_t c = 0; c < count; ++c)
        {
            r.Align();
            const float start = r.F32();
            const float end = r.F32();
            const uint32_t a = r.U32(), b = r.U32(), trackCount = r.U32();
            if (!r.ok || trackCount > CLIP_MAX_TRACKS)
                break;
            AnimClip* clip = new AnimClip();
            clip->valueA = int32_t(a);
            clip->valueB = int32_t(b);
            bool good = true;
            for (uint32_t t = 0; t < trackCount && good; ++t)
            {
                const uint32_t limbId = r.U32(), keyCount = r.U32();
                if (!r.ok || limbId >= uint32_t(limbs.Length()) || uint64_t(keyCount) * sizeof(AnimKey) > r.Left())
                {
                    good = false;
                    break;
                }
                AnimTrack* track = new AnimTrack();
                clip->tracks[clip->trackCount++] = track;
                track->limb = limbs[int(limbId)];
                track->limbId = int32_t(limbId);
                track->keyCount = int32_t(keyCount);
                track->keys = keyCount ? new AnimKey[keyCount] : nullptr;
                if (keyCount)
                    std::memcpy(static_cast<void*>(track->keys), r.Take(uint64_t(keyCount) * sizeof(AnimKey)),
                                keyCount * sizeof(AnimKey));
            }
            const char* name = good ? r.Text() : nullptr;
            if (!good || !r.ok)
            {
                // The clip has not been added to the model yet, so it has to be deleted here
                // together with the tracks read so far.
                delete clip;
                break;
            }
            clip->length = end - start;
            // Key times are made relative to the clip, as in GlmReadSkeleton; clip->start keeps
            // its default of 0.
            if (start != 0.0f)
                for (int t = 0; t < clip->trackCount; ++t)
                    for (int k = 0; k < clip->tracks[t]->keyCount; ++k)
                        clip->tracks[t]->keys[k].time -= start;
            clip->SetName(name);
            clips.Add(clip);
            last = clip;
        }
    }
    for (int c = first; c < clips.Length();)
    {
        if (clips[c]->trackCount == 0)
        {
            // The pointer must not outlive the clip. If the last clip read has no tracks, the
            // function returns null even though earlier ones were kept.
            if (clips[c] == last)
                last = nullptr;
            delete clips[c];
            clips.RemoveAt(c);
            continue;
        }
        // Numbering continues from the clips already present: with three loaded before, the first
        // new one gets index 3.
        clips[c]->index = c;
        ++c;
    }
    if (last && file)
    {
        // The last clip takes the file's name in place of its stored one, extension included:
        // "anims/walk.glm" gives "walk.glm". Either kind of slash ends a folder.
        const char* base = file;
        for (const char* p = file; *p; ++p)
            if (*p == '/' || *p == '\\')
                base = p + 1;
        last->SetName(base);
    }
    return last;
}
