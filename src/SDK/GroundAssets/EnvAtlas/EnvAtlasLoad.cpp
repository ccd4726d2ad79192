// Reading the environment database file: the tables are parsed and checked against the file's size up
// front, the geometry stays in the kept bytes until a model is loaded.
#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"

#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <cstdlib>
#include <cstring>

namespace
{
// A bounded little-endian reader: any read past the end fails and stays failed.
struct EnvAtlasReader
{
    const uint8_t* data;
    size_t size;
    // Stays at or below size because each advance is checked first, so the subtraction size - pos
    // in Left and Take cannot wrap.
    size_t pos = 0;
    bool failed = false;

    size_t Left() const { return failed ? 0 : size - pos; }
    bool Take(void* out, size_t n)
    {
        if (failed || n > size - pos)
        {
            failed = true;
            return false;
        }
        // A null target skips the bytes without copying them, which is how EnvAtlasReadCounts
        // steps over geometry.
        if (out)
            memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    int32_t I32()
    {
        // Starts as zeros, so a failed read yields 0 and callers may read several fields before
        // testing failed once. The bytes 2C 01 00 00 give 300 whatever the byte order of the
        // machine.
        uint8_t b[4] = {};
        Take(b, 4);
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    float F32()
    {
        const uint32_t u = uint32_t(I32());
        float f;
        memcpy(&f, &u, 4);
        return f;
    }
    uint8_t U8()
    {
        uint8_t b = 0;
        Take(&b, 1);
        return b;
    }
    Vector3 Vec()
    {
        // Separate declarators run left to right and keep x, y, z in file order; as constructor
        // arguments their order would be unspecified.
        const float x = F32(), y = F32(), z = F32();
        return Vector3(x, y, z);
    }
    // A count of entries of at least minBytes each that the bytes left can hold.
    bool Count(int32_t& n, size_t minBytes)
    {
        // Dividing the bytes left avoids an overflowing product: with 130 bytes left and 13 per
        // entry, 10 passes and 11 is refused. A refused count may leave failed unset, so the
        // caller has to test the result.
        n = I32();
        return !failed && n >= 0 && size_t(n) <= Left() / minBytes;
    }
    bool Name(std::string& out)
    {
        const int32_t n = I32();
        // A length of 0 is accepted and gives an empty name. As in Count, a refused length does
        // not set failed; only the result tells.
        if (failed || n < 0 || size_t(n) > Left())
            return false;
        out.assign(reinterpret_cast<const char*>(data + pos), size_t(n));
        pos += size_t(n);
        // A zero byte would cut the name short of what the file says.
        return out.find('\0') == std::string::npos;
    }
};

// Width, height, name length and the listed byte: 4 + 4 + 4 + 1, with an empty name. These
// minimums follow the fields read in LoadFromBytes and must change with them, since one set too
// high would refuse valid files.
constexpr size_t kTextureEntryMin = 13;
constexpr size_t kSubMeshEntryMin = 8;
// Two translations, two bounds vectors, five single bytes, two floats with the kind, six empty
// sub-meshes and three texture indices: 125 bytes.
constexpr size_t kPartEntryMin = 24 + 24 + 5 + 12 + 6 * kSubMeshEntryMin + 12;
// Name length, bounds, area, the two collision counts and the part count: 44 bytes for an unnamed
// model without parts.
constexpr size_t kModelEntryMin = 4 + 24 + 4 + 8 + 4;

// Counts of a geometry entry: both 0 or both within 16-bit indexing and the bytes left; the data skipped.
bool EnvAtlasReadCounts(EnvAtlasReader& r, int32_t& vertices, int32_t& indices, int64_t& offset, size_t vertexSize)
{
    vertices = r.I32();
    indices = r.I32();
    if (r.failed || vertices < 0 || indices < 0 || vertices > kEnvMaxSubMeshVertices)
        return false;
    if (vertices == 0 || indices == 0)
    {
        vertices = indices = 0; // nothing follows: the entry counts as empty
        offset = 0;
        return true;
    }
    offset = int64_t(r.pos);
    // Computed in 64 bits and compared before the cast to size_t. Four 12-byte vertices and six
    // indices need 48 + 12 = 60 bytes.
    const uint64_t bytes = uint64_t(vertices) * vertexSize + uint64_t(indices) * 2;
    return bytes <= r.Left() && r.Take(nullptr, size_t(bytes));
}

template <typename V> bool EnvAtlasReadSubMesh(EnvAtlasReader& r, EnvAtlasSubMesh<V>& sub)
{
    if (!EnvAtlasReadCounts(r, sub.vertexCount, sub.indexCount, sub.dataOffset, sizeof(V)))
        return false;
    // An empty entry ends after its two counts; reading bounds or a rectangle here would swallow
    // the next entry's bytes.
    if (!sub.HasGeometry())
        return true;
    sub.boundsCentre = r.Vec();
    sub.boundsHalf = r.Vec();
    sub.surfaceArea = r.F32();
    sub.wraps = r.U8() != 0;
    const int32_t x = r.I32(), y = r.I32(), w = r.I32(), h = r.I32();
    sub.rect.Set(x, y, w, h);
    return !r.failed && w >= 0 && h >= 0;
}

bool EnvAtlasFail(const char* folder, const char* what, size_t at)
{
    DebugLog("EnvAtlas: %senvdb.edb refused: %s (byte %zu)\n", folder, what, at);
    return false;
}

template <typename V> bool EnvAtlasLoadArrays(const std::vector<uint8_t>& file, EnvAtlasSubMesh<V>& sub)
{
    // Loading twice is harmless: arrays still held are kept, while those handed to a built part
    // have left null pointers behind and are read again.
    if (!sub.HasGeometry() || sub.IsLoaded())
        return true;
    // Offsets and sizes were checked against the file when the tables were read.
    auto* vertices = new V[size_t(sub.vertexCount)];
    memcpy(static_cast<void*>(vertices), file.data() + sub.dataOffset, size_t(sub.vertexCount) * sizeof(V));
    auto* indices = static_cast<uint16_t*>(malloc(size_t(sub.indexCount) * 2));
    memcpy(indices, file.data() + sub.dataOffset + int64_t(sub.vertexCount) * int64_t(sizeof(V)),
           size_t(sub.indexCount) * 2);
    // Ownership passes to the sub-mesh before the indices are checked, so that ReadGeometry can
    // free the arrays when the check fails.
    sub.vertices = vertices;
    sub.indices = indices;
    // Fresh arrays hold the file's rectangle-relative coordinates again, so RemapPart has to treat
    // them as not yet mapped.
    sub.remapped = 0;
    for (int32_t i = 0; i < sub.indexCount; ++i)
        if (indices[i] >= sub.vertexCount)
            return false;
    return true;
}
} // namespace

// The built models, the pages and the two buffers are raw pointers that the member destructors
// would not free.
EnvAtlas::~EnvAtlas() { Release(); }

EnvAtlas* EnvAtlas::Load(const char* folderName)
{
    if (!folderName || !IsSafeRelativeName(folderName))
        return nullptr;
    const std::string path = std::string(folderName) + "envdb.edb";
    File* file = FileSystem::Open(path.c_str());
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes;
    const int size = file->GetSize();
    if (size > 0)
    {
        bytes.resize(size_t(size));
        // A short read counts as a failure. An empty file, by contrast, goes on to LoadFromBytes
        // and is refused there at the texture count.
        if (file->Read(bytes.data(), size) != size)
            bytes.clear();
    }
    file->Close();
    delete file;
    if (size > 0 && bytes.empty())
    {
        EnvAtlasFail(folderName, "cannot be read", 0);
        return nullptr;
    }
    return LoadFromBytes(bytes.data(), bytes.size(), folderName);
}

EnvAtlas* EnvAtlas::LoadFromBytes(const uint8_t* data, size_t size, const char* folderName)
{
    const char* where = folderName ? folderName : "";
    EnvAtlasReader r{data, data ? size : 0};
    // Held by a unique_ptr until the last check, so each early return also destroys the partly
    // filled atlas.
    auto atlas = std::make_unique<EnvAtlas>();
    atlas->folder = where;
    int32_t textureCount = 0;
    if (!r.Count(textureCount, kTextureEntryMin))
        return EnvAtlasFail(where, "texture count", r.pos), nullptr;
    for (int32_t i = 0; i < textureCount; ++i)
    {
        auto t = std::make_unique<EnvAtlasTexture>();
        // The table position is what the parts' texture indices refer to, and it serves as the
        // packing key in BuildAtlas.
        t->index = i;
        t->width = r.I32();
        t->height = r.I32();
        if (!r.Name(t->name))
            return EnvAtlasFail(where, "texture name", r.pos), nullptr;
        // An empty name marks an atlas page; -1 is what the wrap check below and the file naming
        // in BuildAtlas test for.
        t->nameSum = t->name.empty() ? -1 : EnvAtlasNameSum(t->name.c_str());
        t->listed = r.U8() != 0;
        if (r.failed || t->width < 0 || t->height < 0 || t->width > 65536 || t->height > 65536)
            return EnvAtlasFail(where, "texture size", r.pos), nullptr;
        // Entries are separate heap objects, so the pointers that parts keep to them survive
        // growth of the vector.
        atlas->textures.push_back(std::move(t));
    }
    int32_t modelCount = 0;
    if (!r.Count(modelCount, kModelEntryMin))
        return EnvAtlasFail(where, "model count", r.pos), nullptr;
    for (int32_t i = 0; i < modelCount; ++i)
    {
        auto m = std::make_unique<EnvAtlasModel>();
        if (!r.Name(m->name))
            return EnvAtlasFail(where, "model name", r.pos), nullptr;
        m->nameSum = EnvAtlasNameSum(m->name.c_str());
        m->boundsCentre = r.Vec();
        m->boundsHalf = r.Vec();
        m->totalArea = r.F32();
        // The collision mesh stores only counts and data, with no bounds, wrap flag or rectangle,
        // hence no call to EnvAtlasReadSubMesh.
        if (!EnvAtlasReadCounts(r, m->collision.vertexCount, m->collision.indexCount, m->collision.dataOffset,
                                sizeof(Vector3)))
            return EnvAtlasFail(where, "collision mesh", r.pos), nullptr;
        int32_t partCount = 0;
        if (!r.Count(partCount, kPartEntryMin))
            return EnvAtlasFail(where, "part count", r.pos), nullptr;
        for (int32_t k = 0; k < partCount; ++k)
        {
            auto p = std::make_unique<EnvAtlasPart>();
            p->slot2Translation = r.Vec();
            p->slot3Translation = r.Vec();
            p->boundsCentre = r.Vec();
            p->boundsHalf = r.Vec();
            p->slideAxis = r.U8();
            p->rotationSlot = r.U8();
            // The byte is reinterpreted as signed, so a stored 255 becomes -1.
            p->commercialSlot = int8_t(r.U8());
            p->lampCount = int8_t(r.U8());
            p->damageKind = r.U8();
            p->animBase = r.F32();
            p->animAmplitude = r.F32();
            p->kind = r.I32();
            for (int s : EnvAtlasPart::kFileSlotOrder)
            {
                const bool ok = s < 5 ? EnvAtlasReadSubMesh(r, p->packed[s]) : EnvAtlasReadSubMesh(r, p->slot5);
                if (!ok)
                    return EnvAtlasFail(where, "sub-mesh", r.pos), nullptr;
            }
            // The groups come in the order A, B, C. An index of -1 means the group has no texture,
            // which is accepted only if its slots are empty.
            for (int g = 0; g < 3; ++g)
            {
                const int32_t index = r.I32();
                if (r.failed || index < -1 || index >= textureCount)
                    return EnvAtlasFail(where, "texture index", r.pos), nullptr;
                (g == 0 ? p->textureA : g == 1 ? p->textureB : p->textureC) =
                    index < 0 ? nullptr : atlas->textures[size_t(index)].get();
            }
            // Every slot with geometry needs its group's texture, and a rectangle that lies in it unless
            // the slot wraps (then the texture is stand-alone and never a page).
            for (int s = 0; s < EnvAtlasPart::kSlots; ++s)
            {
                if (!p->SlotHasGeometry(s))
                    continue;
                const EnvAtlasTexture* t = p->TextureOf(s);
                const IntRect& rect = p->SlotRect(s);
                if (!t)
                    return EnvAtlasFail(where, "sub-mesh without texture", r.pos), nullptr;
                // The sums are taken in 64 bits so that large values cannot overflow. In a texture
                // 1024 wide, x 960 with width 64 ends at 1024 and passes; x 961 is refused.
                if (p->SlotWraps(s) ? t->nameSum == -1
                                    : (rect.x < 0 || rect.y < 0 || int64_t(rect.x) + rect.width > t->width ||
                                       int64_t(rect.y) + rect.height > t->height))
                    return EnvAtlasFail(where, "rectangle outside its texture", r.pos), nullptr;
            }
            m->parts.push_back(std::move(p));
        }
        atlas->models.push_back(std::move(m));
    }
    if (r.Left() != 0)
        return EnvAtlasFail(where, "bytes after the model table", r.pos), nullptr;
    // Each dataOffset counts from the start of these bytes, so they must stay unchanged for as
    // long as geometry may be read.
    atlas->m_file.assign(data, data + size);
    return atlas.release();
}

bool EnvAtlas::ReadGeometry(EnvAtlasModel& model)
{
    bool ok = EnvAtlasLoadArrays(m_file, model.collision);
    for (const auto& p : model.parts)
    {
        for (int s = 0; s < 5; ++s)
            ok = ok && EnvAtlasLoadArrays(m_file, p->packed[s]);
        ok = ok && EnvAtlasLoadArrays(m_file, p->slot5);
    }
    if (ok)
        return true;
    DebugLog("EnvAtlas: model '%s' refused: an index past its vertices\n", model.name.c_str());
    // Frees the slots that did load as well, so a refused model is never left half loaded. Counts
    // and offsets remain, and a later call tries again.
    model.collision.FreeArrays();
    for (const auto& p : model.parts)
    {
        for (auto& sub : p->packed)
            sub.FreeArrays();
        p->slot5.FreeArrays();
    }
    return false;
}

EnvAtlasModel* EnvAtlas::LoadModel(const char* name)
{
    EnvAtlasModel* model = FindModel(name, EnvAtlasNameSum(name));
    if (!model || !ReadGeometry(*model))
        return nullptr;
    return model;
}

bool EnvAtlas::MarkModel(const char* name)
{
    EnvAtlasModel* model = LoadModel(name);
    if (!model)
    {
        EnvReportExpression("mod");
        return false;
    }
    if (model->used)
        return true;
    // Set before the rectangles are recorded; a repeated call returns above and adds none twice.
    model->used = 1;
    for (const auto& p : model->parts)
    {
        // Slots 0 to 3 share texture A and so one page: their rectangles go in as one, as the build
        // recorded them.
        bool haveA = false;
        IntRect groupA;
        for (int s = 0; s < EnvAtlasPart::kSlots; ++s)
        {
            if (!p->SlotHasGeometry(s))
                continue;
            (s < 5 ? p->packed[s].remapped : p->slot5.remapped) = 0;
            // Not null in a loaded database, since the loader refuses a slot that has geometry but
            // no texture.
            EnvAtlasTexture* t = p->TextureOf(s);
            t->used = 1;
            // One wrapping slot makes the texture stand-alone for every model. Rectangles recorded
            // for it earlier stay in the list, but BuildAtlas passes over them.
            t->whole = t->whole || p->SlotWraps(s);
            if (s < 4)
            {
                groupA = haveA ? IntRect::Union(groupA, p->SlotRect(s)) : p->SlotRect(s);
                haveA = true;
            }
            else if (!t->IsStandAlone())
                t->usedRects.push_back(p->SlotRect(s));
        }
        // Waits until all slots are seen, because a later slot of the group may wrap and turn
        // texture A stand-alone.
        if (haveA && !p->textureA->IsStandAlone())
            p->textureA->usedRects.push_back(groupA);
    }
    return true;
}
