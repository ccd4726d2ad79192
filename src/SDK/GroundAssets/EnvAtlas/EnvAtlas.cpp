// The environment database: records, adding built models, the build that writes the database file, the
// page images and the lists, and the searches.
#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"

#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileDisk.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>

// Adds the bytes of the name, case-sensitive and blind to their order: "ab" and "ba" both give 97
// + 98 = 195. Equal sums therefore prove nothing, and every lookup here compares the names as
// well. Null and empty names give 0.
int32_t EnvAtlasNameSum(const char* name)
{
    int32_t sum = 0;
    for (const char* p = name; p && *p; ++p)
        sum += static_cast<signed char>(*p);
    return sum;
}

template <typename V> void EnvAtlasSubMesh<V>::FreeArrays()
{
    // The two arrays come from different allocators, new[] for vertices and malloc for indices, so
    // each needs its own release. Nulling the pointers makes a second call harmless; the counts
    // are left as they were.
    delete[] vertices;
    free(indices);
    vertices = nullptr;
    indices = nullptr;
}

// The template body lives in this source file, so other sources can link only against the vertex
// types instantiated here. A further vertex type needs its own line.
template struct EnvAtlasSubMesh<VertexPosNormalTexPacked>;
template struct EnvAtlasSubMesh<VertexPosTex>;
template struct EnvAtlasSubMesh<Vector3>;

// --- rectangles of a texture -------------------------------------------------------------------------------

void EnvAtlasTexture::AddUsedRect(const IntRect& r, bool wraps)
{
    // Once set, whole stays set: coordinates that repeat the texture cannot work from a part of a
    // shared page. Rectangles collected earlier stay in the list until Build clears them.
    whole = whole || wraps;
    if (whole || listed)
        return;
    // Stops at the first entry that covers r or is covered by it. Further entries covered by r may
    // remain; CompactRects joins them later, since absorbing a contained rectangle costs 0.
    for (IntRect& e : usedRects)
    {
        if (e.Contains(r))
            return;
        if (r.Contains(e))
        {
            e = r;
            return;
        }
    }
    usedRects.push_back(r);
}

namespace
{
// Widened before multiplying: 65536 x 65536 is 2^32 texels, which does not fit in int32_t.
int64_t EnvRectArea(const IntRect& r) { return int64_t(r.width) * r.height; }

// Rounds towards minus infinity, where integer division would round towards zero: -1 on a grid of
// 64 gives -64, not 0. EnvCeilTo takes 64 bits because it is handed the sum of a position and a
// size.
int32_t EnvFloorTo(int32_t v, int32_t grid) { return int32_t(std::floor(double(v) / grid) * grid); }
int32_t EnvCeilTo(int64_t v, int32_t grid) { return int32_t(std::ceil(double(v) / grid) * grid); }
} // namespace

// Snaps each rectangle outwards to a grid, then greedily joins pairs whose union takes less area
// than the two apart. The results still cover every original rectangle inside the texture, which
// is what lets Build find a slot's rectangle later by containment.
void EnvAtlasTexture::CompactRects(int32_t q)
{
    if (IsStandAlone() || usedRects.empty())
        return;
    // q = 0 gives a grid of 64 texels and each step doubles or halves it. The clamp keeps the
    // shift between 0 and 20, so q of -6 or less means a grid of 1.
    const int32_t grid = 1 << std::clamp(q + 6, 0, 20);
    for (IntRect& r : usedRects)
    {
        const int32_t x0 = EnvFloorTo(r.x, grid), y0 = EnvFloorTo(r.y, grid);
        // The far edges are clipped because the texture size need not be a multiple of the grid:
        // in a texture 100 wide, texels 70 to 90 become 64 to 100, not 64 to 128.
        const int32_t right = std::min(EnvCeilTo(int64_t(r.x) + r.width, grid), width);
        const int32_t bottom = std::min(EnvCeilTo(int64_t(r.y) + r.height, grid), height);
        r.Set(x0, y0, right - x0, bottom - y0);
    }
    // Smallest first, so small rectangles look for a larger partner to be absorbed by.
    std::sort(usedRects.begin(), usedRects.end(),
              [](const IntRect& a, const IntRect& b) { return EnvRectArea(a) < EnvRectArea(b); });
    for (size_t i = 0; i < usedRects.size();)
    {
        // 0 can stand for "no partner" because j starts at i + 1 and is never 0.
        size_t bestJ = 0;
        // Keeping i apart costs its own area, so a partner must cost strictly less. A 64 x 64
        // rectangle beside a 128 x 64 one costs 12288 - 8192 = 4096, equal to its own area, and
        // stays apart; lying inside the larger one it costs 0 and is joined.
        int64_t bestCost = EnvRectArea(usedRects[i]);
        for (size_t j = i + 1; j < usedRects.size(); ++j)
        {
            const int64_t cost = EnvRectArea(IntRect::Union(usedRects[i], usedRects[j])) - EnvRectArea(usedRects[j]);
            if (cost < bestCost)
            {
                bestCost = cost;
                bestJ = j;
            }
        }
        if (bestJ == 0)
        {
            ++i;
            continue;
        }
        // i does not advance, so the grown rectangle is tried again against the rest. Each join
        // removes one entry, which ends the loop. The list may no longer be sorted by area
        // afterwards; the search only relies on j being past i.
        usedRects[i] = IntRect::Union(usedRects[i], usedRects[bestJ]);
        usedRects.erase(usedRects.begin() + std::ptrdiff_t(bestJ));
    }
}

// --- adding a built model -----------------------------------------------------------------------------------

namespace
{
// Gathers a box from centre and half-size pairs. AddModel uses one per part, grown by its slots,
// and one per model, grown by the closed part boxes.
struct EnvBoundsAccumulator
{
    // The limits start inverted, so the first Grow replaces both of them whatever its position.
    Vector3 maxima{-1.0e37f, -1.0e37f, -1.0e37f};
    Vector3 minima{1.0e37f, 1.0e37f, 1.0e37f};

    void Grow(const Vector3& centre, const Vector3& half)
    {
        maxima = Vector3::Max(maxima, centre + half);
        minima = Vector3::Min(minima, centre - half);
    }
    void Close(Vector3& centre, Vector3& half) const
    {
        centre = (maxima + minima) * 0.5f;
        half = (maxima - minima) * 0.5f;
        // Still negative means Grow was never called: the starting limits give a half size of
        // -1.0e37. The box then becomes zero at the origin. Testing x is enough because Grow moves
        // the three axes together.
        if (half.x < 0.0f)
            centre = half = Vector3();
    }
};

// These overloads let EnvAtlasConvertSlot treat both vertex types alike. They return references
// because it also writes the coordinates through them.
float& EnvTexU(VertexPosNormalTexPacked& v) { return v.u; }
float& EnvTexV(VertexPosNormalTexPacked& v) { return v.v; }
float& EnvTexU(VertexPosTex& v) { return v.u; }
float& EnvTexV(VertexPosTex& v) { return v.v; }
} // namespace

// Converts one source slot into a stored sub-mesh: counts, area and bounds (through EnvSubMesh's own
// computations over a copy), texture coordinates relative to the used rectangle (or shifted by whole numbers
// when they wrap), and the rectangle in the texture's texels. Returns false when the slot has no geometry.
template <typename V>
static bool EnvAtlasConvertSlot(const EnvSubMesh<V>& source, Texture2D* texture, EnvAtlasSubMesh<V>& out,
                                EnvBoundsAccumulator& partBounds, float& modelArea)
{
    // Both refusals come before out, the part's box or the model's area is touched, so a refused
    // slot leaves no trace in the totals.
    if (source.vertexCount <= 0 || source.indexCount <= 0 || !source.vertices || !source.indices)
        return false;
    // The file name is the identity of a stored texture, so a slot whose texture has none cannot
    // be recorded.
    if (!texture || !texture->GetFileName() || !*texture->GetFileName())
    {
        EnvReportExpression("tex != NULL && tex != Texture2D::Empty");
        return false;
    }
    EnvSubMesh<V> copy;
    // The source is only read; the texture coordinates are rewritten below in this copy. The
    // arrays must come from new[] and malloc to match FreeArrays.
    V* vertices = new V[size_t(source.vertexCount)];
    std::copy(source.vertices, source.vertices + source.vertexCount, vertices);
    auto* indices = static_cast<uint16_t*>(malloc(size_t(source.indexCount) * 2));
    memcpy(indices, source.indices, size_t(source.indexCount) * 2);
    copy.Adopt(vertices, source.vertexCount, indices, source.indexCount);
    out.vertexCount = source.vertexCount;
    out.indexCount = source.indexCount;
    out.surfaceArea = copy.surfaceArea;
    modelArea += copy.surfaceArea;
    out.boundsCentre = copy.boundsCentre;
    out.boundsHalf = copy.boundsHalf;
    partBounds.Grow(copy.boundsCentre, copy.boundsHalf);
    out.vertices = copy.vertices;
    out.indices = copy.indices;
    // out owns the arrays from here on. Emptying the copy leaves it nothing to release when it
    // goes out of scope.
    copy.vertices = nullptr;
    copy.indices = nullptr;
    copy.vertexCount = copy.indexCount = 0;

    float umin = 1.0e37f, umax = -1.0e37f, vmin = 1.0e37f, vmax = -1.0e37f;
    for (int i = 0; i < out.vertexCount; ++i)
    {
        umin = std::min(umin, EnvTexU(out.vertices[i]));
        umax = std::max(umax, EnvTexU(out.vertices[i]));
        vmin = std::min(vmin, EnvTexV(out.vertices[i]));
        vmax = std::max(vmax, EnvTexV(out.vertices[i]));
    }
    // Exactly 0 and exactly 1 do not count as wrapping; one coordinate outside that range marks
    // the whole slot.
    out.wraps = umin < 0.0f || umax > 1.0f || vmin < 0.0f || vmax > 1.0f;
    if (out.wraps)
    {
        // A whole-number shift leaves a repeating texture looking the same while bringing the
        // values near zero: u from 3.2 to 4.6 has its middle at 3.9, so 4 is subtracted, giving
        // -0.8 to 0.6.
        const float r = std::round((umin + umax) * 0.5f), s = std::round((vmin + vmax) * 0.5f);
        for (int i = 0; i < out.vertexCount; ++i)
        {
            EnvTexU(out.vertices[i]) -= r;
            EnvTexV(out.vertices[i]) -= s;
        }
        // The limits must follow the vertices, because the rectangle below is computed from them.
        umin -= r;
        umax -= r;
        vmin -= s;
        vmax -= s;
    }
    else
    {
        // A slot with a single u or v value gets scale 0, which avoids a division by zero and sets
        // that coordinate to 0 on every vertex.
        const float gu = umax == umin ? 0.0f : 1.0f / (umax - umin);
        const float gv = vmax == vmin ? 0.0f : 1.0f / (vmax - vmin);
        for (int i = 0; i < out.vertexCount; ++i)
        {
            float& u = EnvTexU(out.vertices[i]);
            float& v = EnvTexV(out.vertices[i]);
            // Stretches the used range to 0 to 1: u from 0.25 to 0.75 has scale 2, so 0.25 becomes
            // 0 and 0.75 becomes 1. The lost offset and scale live on in out.rect, without which
            // the coordinates cannot be placed in the texture.
            u = u * gu - umin * gu;
            v = v * gv - vmin * gv;
        }
    }
    const float w = float(texture->width), h = float(texture->height);
    // Rounded outwards so that partly used texels are included: in a texture 256 wide, u from 0.1
    // to 0.3 spans 25.6 to 76.8 and gives x = 25 and width = 77 - 25 = 52. For a wrapping slot x
    // and y can be negative.
    const int32_t x = int32_t(std::floor(w * umin)), y = int32_t(std::floor(h * vmin));
    out.rect.Set(x, y, int32_t(std::ceil(w * umax)) - x, int32_t(std::ceil(h * vmax)) - y);
    return true;
}

// Copies a built model into the database's own records and registers the texture rectangles it
// uses. A model whose name is already present is ignored, so the first one added stays. The lists
// are only appended to here and are not in search order until Build sorts them, hence the linear
// lookups.
void EnvAtlas::AddModel(const EnvModelGeneric* source)
{
    if (!source)
        return;
    const char* name = source->name ? source->name : source->fileName.c_str();
    const int32_t sum = EnvAtlasNameSum(name);
    // The sum is a cheap first test; the string comparison runs only when it matches.
    for (const auto& m : models)
        if (m->nameSum == sum && m->name == name)
            return;
    models.push_back(std::make_unique<EnvAtlasModel>());
    EnvAtlasModel& model = *models.back();
    model.name = name;
    model.nameSum = sum;

    // Returns the stored texture of that name, adding it on first use. Parts keep the raw pointer;
    // it survives growth and sorting of the list, since these move only the unique_ptr and not the
    // texture it owns. Called only after EnvAtlasConvertSlot has made sure of a file name.
    auto textureEntry = [this](Texture2D* t) {
        const char* texName = t->GetFileName();
        const int32_t texSum = EnvAtlasNameSum(texName);
        for (const auto& e : textures)
            if (e->nameSum == texSum && e->name == texName)
                return e.get();
        textures.push_back(std::make_unique<EnvAtlasTexture>());
        EnvAtlasTexture& e = *textures.back();
        e.name = texName;
        e.width = t->width;
        e.height = t->height;
        e.nameSum = texSum;
        return &e;
    };

    EnvBoundsAccumulator modelBounds;
    for (EnvModelPart* sourcePart : source->allParts)
    {
        if (!sourcePart)
            continue;
        model.parts.push_back(std::make_unique<EnvAtlasPart>());
        EnvAtlasPart& part = *model.parts.back();
        part.slot2Translation = sourcePart->slot2Translation;
        part.slot3Translation = sourcePart->slot3Translation;
        part.slideAxis = sourcePart->slideAxis;
        part.rotationSlot = sourcePart->rotationSlot;
        part.commercialSlot = sourcePart->commercialSlot;
        part.lampCount = sourcePart->lampCount;
        part.damageKind = sourcePart->damageKind;
        part.animBase = sourcePart->animBase;
        part.animAmplitude = sourcePart->animAmplitude;
        part.kind = sourcePart->kind;
        EnvBoundsAccumulator partBounds;
        for (int slot = 0; slot < EnvAtlasPart::kSlots; ++slot)
        {
            // Slots 0 to 3 draw with texture A, slot 4 with B and slot 5 with C. Build relies on
            // the same mapping when it writes the slots.
            Texture2D* texture = slot < 4 ? sourcePart->textureA : slot == 4 ? sourcePart->textureB : sourcePart->textureC;
            const bool converted =
                slot < 5 ? EnvAtlasConvertSlot(sourcePart->subMeshes.packed[slot], texture, part.packed[slot], partBounds,
                                               model.totalArea)
                         : EnvAtlasConvertSlot(sourcePart->subMeshes.slot5, texture, part.slot5, partBounds,
                                               model.totalArea);
            if (converted)
                part.TextureOf(slot) = textureEntry(texture);
        }
        // Slots 0 to 3 share texture A and one stored texture index, so they must end in one page: their
        // rectangles are recorded as one (their union); each slot's own rectangle lies inside it.
        bool haveA = false;
        // haveA makes the first slot set the rectangle instead of joining it with the empty
        // default one, which could stretch the union to the origin. One wrapping slot among the
        // four marks the whole texture.
        IntRect groupA;
        bool wrapsA = false;
        for (int slot = 0; slot < 4; ++slot)
            if (part.SlotHasGeometry(slot))
            {
                groupA = haveA ? IntRect::Union(groupA, part.SlotRect(slot)) : part.SlotRect(slot);
                wrapsA = wrapsA || part.SlotWraps(slot);
                haveA = true;
            }
        if (haveA && part.textureA)
            part.textureA->AddUsedRect(groupA, wrapsA);
        if (part.SlotHasGeometry(4) && part.textureB)
            part.textureB->AddUsedRect(part.SlotRect(4), part.SlotWraps(4));
        if (part.SlotHasGeometry(5) && part.textureC)
            part.textureC->AddUsedRect(part.SlotRect(5), part.SlotWraps(5));
        // Closed before the model's box grows by it, because Grow needs the final centre and half
        // size.
        partBounds.Close(part.boundsCentre, part.boundsHalf);
        modelBounds.Grow(part.boundsCentre, part.boundsHalf);
    }
    modelBounds.Close(model.boundsCentre, model.boundsHalf);

    // The collision mesh: slot 0 of the extra parts, indices moved past the positions gathered before.
    std::vector<Vector3> positions;
    std::vector<uint16_t> indices;
    for (EnvModelPart* extra : source->extraParts)
    {
        if (!extra)
            continue;
        const EnvPackedSubMesh& sub = extra->subMeshes.packed[0];
        if (sub.indexCount <= 0 || sub.vertexCount <= 0 || !sub.vertices || !sub.indices)
            continue;
        // Number of positions gathered so far: after a first part with 100 vertices, index 5 of
        // the second becomes 105. The 16-bit sum can wrap on very large input; the size check
        // after the loop drops a mesh above the limit.
        const uint16_t base = uint16_t(positions.size());
        for (int i = 0; i < sub.vertexCount; ++i)
            positions.emplace_back(sub.vertices[i].x, sub.vertices[i].y, sub.vertices[i].z);
        for (int i = 0; i < sub.indexCount; ++i)
            indices.push_back(uint16_t(sub.indices[i] + base));
    }
    if (!positions.empty() && !indices.empty())
    {
        // Too many vertices for 16-bit indices: the collision mesh is left empty, but the model
        // and its parts stay in the database.
        if (positions.size() > size_t(kEnvMaxSubMeshVertices))
            EnvReportExpression("numVertices <= 65536");
        else
        {
            EnvAtlasCollisionMesh& c = model.collision;
            c.vertexCount = int32_t(positions.size());
            c.indexCount = int32_t(indices.size());
            c.vertices = new Vector3[positions.size()];
            std::copy(positions.begin(), positions.end(), c.vertices);
            c.indices = static_cast<uint16_t*>(malloc(indices.size() * 2));
            memcpy(c.indices, indices.data(), indices.size() * 2);
        }
    }
}

// --- searching ----------------------------------------------------------------------------------------------

namespace
{
// Binary search by name sum, then a walk over the entries sharing that sum. The list must be in
// EnvAtlasSort's order; after AddModel has appended to it, an entry can be missed until the next
// sort.
template <typename T> T* EnvAtlasFind(const std::vector<std::unique_ptr<T>>& list, const char* name, int32_t sum)
{
    // Must match the unsigned comparison of EnvAtlasSort: a sum of -23 becomes 4294967273 and
    // sorts behind all non-negative ones.
    const uint32_t key = uint32_t(sum);
    size_t lo = 0, hi = list.size();
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        const uint32_t at = uint32_t(list[mid]->nameSum);
        if (at < key)
            lo = mid + 1;
        else if (at > key)
            hi = mid;
        else
        {
            // The search may hit the middle of a run of equal sums, such as "ab" and "ba", so it
            // steps back to the start of the run before comparing names.
            size_t first = mid;
            while (first > 0 && uint32_t(list[first - 1]->nameSum) == key)
                --first;
            for (size_t i = first; i < list.size() && uint32_t(list[i]->nameSum) == key; ++i)
                if (list[i]->name == (name ? name : ""))
                    return list[i].get();
            return nullptr;
        }
    }
    return nullptr;
}

// Names break ties between equal sums, so the order, and with it the indices and lists Build
// derives from it, does not depend on the order in which models were added.
template <typename T> void EnvAtlasSort(std::vector<std::unique_ptr<T>>& list)
{
    std::sort(list.begin(), list.end(), [](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
        if (uint32_t(a->nameSum) != uint32_t(b->nameSum))
            return uint32_t(a->nameSum) < uint32_t(b->nameSum);
        return a->name < b->name;
    });
}
} // namespace

// The caller supplies the sum, which must be EnvAtlasNameSum of the same name; any other value
// searches the wrong run and finds nothing.
EnvAtlasTexture* EnvAtlas::FindTexture(const char* name, int32_t sum) const { return EnvAtlasFind(textures, name, sum); }
EnvAtlasModel* EnvAtlas::FindModel(const char* name, int32_t sum) const { return EnvAtlasFind(models, name, sum); }

bool EnvAtlas::HasModel(const char* name) const { return FindModel(name, EnvAtlasNameSum(name)) != nullptr; }

// --- the white list -----------------------------------------------------------------------------------------

std::vector<std::string> ReadEnvAtlasWhiteList(File* file)
{
    std::vector<std::string> names;
    if (!file)
        return names;
    // One byte larger than the limit handed to ReadLine.
    char line[1001];
    while (file->Tell() < file->GetSize())
    {
        const int n = file->ReadLine(line, 1000);
        // Blank lines yield no name.
        if (n > 0)
            names.emplace_back(line, size_t(n));
    }
    return names;
}

// --- the build ----------------------------------------------------------------------------------------------

namespace
{
// Little-endian writer of the database file.
struct EnvAtlasWriter
{
    // The whole file is gathered in memory and handed to EnvWriteWhole in one piece.
    std::vector<uint8_t> bytes;

    void Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void I32(int32_t v)
    {
        const uint32_t u = uint32_t(v);
        // Shifts fix the byte order independently of the machine: 4096 is written as 00 10 00 00.
        const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        Raw(b, 4);
    }
    void F32(float v)
    {
        uint32_t u;
        // Moves the bit pattern unchanged; a cast would convert the value instead.
        memcpy(&u, &v, 4);
        I32(int32_t(u));
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void Vec(const Vector3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Name(const std::string& s)
    {
        // The length comes first and there is no terminator: "ab" becomes 02 00 00 00 61 62.
        I32(int32_t(s.size()));
        Raw(s.data(), s.size());
    }
    template <typename V> void Vertices(const V* v, int32_t n)
    {
        // Vertices are written as they lie in memory, so the layout of V is part of the file
        // format: adding or reordering a field changes the file.
        static_assert(std::is_trivially_copyable_v<V>);
        Raw(v, size_t(n) * sizeof(V)); // the build and its readers run on little-endian machines
    }
};

// Creates or replaces a file with the given bytes. A size of 0 still creates the file but skips
// the write, so data may then be null. A short write returns false and leaves what was written.
bool EnvWriteWhole(const std::string& path, const void* data, size_t size)
{
    FileDisk* file = FileDisk::OpenWrite(path.c_str());
    if (!file)
        return false;
    const bool ok = size == 0 || file->Write(data, int(size)) == int(size);
    delete file;
    return ok;
}

bool EnvWriteList(const std::string& path, const std::vector<const std::string*>& names)
{
    // Every name ends in a newline, the last one too; an empty list gives an empty file.
    std::string text;
    for (const std::string* n : names)
        text += *n + "\n";
    return EnvWriteWhole(path, text.data(), text.size());
}

// A build folder: relative, inside its root, ending in '/', no link below the user folder.
bool EnvAtlasFolderAllowed(const char* folder)
{
    if (!folder || !IsSafeRelativeName(folder))
        return false;
    const size_t n = strlen(folder);
    // The slash is required because Build appends file names directly to the folder.
    return folder[n - 1] == '/' && !PathHasLinkBelow(GetUserFolder(), folder);
}
} // namespace

// Sorts, chooses which textures stay whole, packs the rest into pages, then writes the database,
// the page images and the lists. Textures are numbered with the stand-alone ones first and the
// pages after them; the database records, the part indices and the image names all depend on this
// numbering. A refused folder returns before anything is changed. Later write failures only make
// the result false, and the remaining files are still written.
bool EnvAtlas::Build(const char* folderName, File* whiteList, const char* sourceFolder)
{
    if (!EnvAtlasFolderAllowed(folderName))
    {
        DebugLog("EnvAtlas: refused database folder '%s'\n", folderName ? folderName : "");
        return false;
    }
    const std::string out = std::string(GetUserFolder()) + folderName;
    // A global setting, changed for the duration of the build and put back after the page images.
    // A new early return in between would have to restore it too.
    const int32_t savedSkip = TextureSkipLevels;
    TextureSkipLevels = 0;

    // FindTexture below needs this order, and from the numbering on, items refer to textures by
    // position, so the list must not be reordered again during the build.
    EnvAtlasSort(textures);
    EnvAtlasSort(models);
    for (const std::string& listedName : ReadEnvAtlasWhiteList(whiteList))
        if (EnvAtlasTexture* t = FindTexture(listedName.c_str(), EnvAtlasNameSum(listedName.c_str())))
        {
            t->listed = 1;
            t->usedRects.clear();
        }

    constexpr int32_t kPageSide = 4096;
    // Rectangles are compacted first: a texture with one larger than a page cannot be atlased and stays
    // whole (packing would have no page for it).
    for (const auto& t : textures)
    {
        // Compaction comes before the size test because joining can produce a rectangle larger
        // than any of those recorded.
        t->CompactRects(0);
        for (const IntRect& r : t->usedRects)
            if (r.width > kPageSide || r.height > kPageSide || r.x < 0 || r.y < 0)
                t->whole = 1;
        if (t->whole)
            t->usedRects.clear();
    }
    // Serves as the next free number during the loop and as the count of stand-alone textures, and
    // so the number of the first page, after it.
    int32_t standAlone = 0;
    std::vector<AtlasItem> itemStore;
    for (size_t j = 0; j < textures.size(); ++j)
    {
        EnvAtlasTexture& t = *textures[j];
        // The index has two meanings. A stand-alone texture gets its final number in the file; an
        // atlased one gets its position in the list, the key its items carry and FindItem looks
        // for. For atlased, stand-alone, atlased the indices are 0, 0, 2.
        if (t.IsStandAlone())
            t.index = standAlone++;
        else
        {
            t.index = int32_t(j);
            for (const IntRect& r : t.usedRects)
            {
                // Sets both the place and the source place to the rectangle; packing then
                // overwrites only the place, and the source place tells the copy loop where to
                // read.
                AtlasItem item(r.width, r.height, r.x, r.y, int32_t(j));
                itemStore.push_back(item);
            }
        }
    }
    // Pointers are taken only once itemStore is complete, since growing it would move the items.
    // The pages keep these pointers, so itemStore must stay unchanged until the images are
    // written.
    std::vector<AtlasItem*> items;
    for (AtlasItem& item : itemStore)
        items.push_back(&item);
    std::vector<AtlasPage> pages;
    PackAtlas(items, kPageSide, pages);
    // Pages become square with a power-of-two side: a used extent of 1300 x 700 gives 2048 x 2048.
    // Both the database record and the image use this side.
    for (AtlasPage& page : pages)
        page.width = page.height = AtlasPowerOfTwoSide(page.width, page.height);
    const int32_t pageCount = int32_t(pages.size());

    // Old outputs of this folder go first: pages past the new count would otherwise stay behind.
    for (const char* old : {"models.txt", "textures.txt", "envdb.edb"})
        RemoveFile((out + old).c_str());
    for (int n = 0; n < 1000; ++n)
    {
        const std::string base = out + std::to_string(n);
        if (!FileExists((base + ".tga").c_str()))
            continue;
        RemoveFile((base + ".tga").c_str());
        // With 3 stand-alone textures and 2 pages the numbers in use are 0 to 4, and the page
        // images are 3.tga and 4.tga. From 5 on, the .dds and .pvr files go as well.
        if (n >= standAlone + pageCount)
        {
            RemoveFile((base + ".dds").c_str());
            RemoveFile((base + ".pvr").c_str());
        }
    }
    CreateFolderPath(out.c_str());

    // The database file.
    EnvAtlasWriter w;
    // The records follow in number order, stand-alone textures first and pages after them, so a
    // record's position equals the value textureIndex returns.
    w.I32(standAlone + pageCount);
    for (const auto& t : textures)
        if (t->IsStandAlone())
        {
            w.I32(t->width);
            w.I32(t->height);
            w.Name(t->name);
            w.U8(t->listed);
        }
    for (const AtlasPage& page : pages)
    {
        w.I32(page.width);
        w.I32(page.height);
        // A page record has the same layout as a texture record; this zero is the length of an
        // empty name and the byte after it is the listed flag.
        w.I32(0);
        w.U8(0);
    }
    // The stored rectangle and texture index of one slot: in the texture itself when it is stand-alone,
    // in its page otherwise. Slots 0 to 3 of a part look in the page that holds all of them.
    auto place = [&](const EnvAtlasTexture* t, const IntRect& rect, int32_t page, IntRect* stored) {
        *stored = rect;
        // Without a page the rectangle stays in the texture's own texels, as set above.
        if (!t || t->IsStandAlone() || page < 0)
            return;
        // Looks up by containment, because an item is a snapped and possibly joined rectangle that
        // covers the slot's own.
        if (AtlasItem* item = pages[size_t(page)].FindItem(t->index, rect))
            item->MapRect(rect, *stored);
    };
    auto pageOf = [&](const EnvAtlasTexture* t, std::initializer_list<IntRect> rects) -> int32_t {
        if (!t || t->IsStandAlone())
            return -1;
        for (size_t p = 0; p < pages.size(); ++p)
        {
            bool all = true;
            // Each rectangle may lie in a different item, but all of them must be on the same
            // page, since a part stores one texture index for the group.
            for (const IntRect& r : rects)
                all = all && pages[p].FindItem(t->index, r);
            if (all)
                return int32_t(p);
        }
        EnvReportExpression("0");
        return -1;
    };
    auto textureIndex = [&](const EnvAtlasTexture* t, int32_t page) -> int32_t {
        if (!t)
            return -1;
        if (t->IsStandAlone())
            return t->index;
        // With 3 stand-alone textures, page 1 gets number 4, the same number its image file is
        // named after.
        return page < 0 ? -1 : standAlone + page;
    };
    // From here on the order of the writes is the file layout. There are no tags or offsets, so a
    // reader must consume the fields in the same order.
    w.I32(int32_t(models.size()));
    for (const auto& m : models)
    {
        w.Name(m->name);
        w.Vec(m->boundsCentre);
        w.Vec(m->boundsHalf);
        w.F32(m->totalArea);
        w.I32(m->collision.vertexCount);
        w.I32(m->collision.indexCount);
        if (m->collision.HasGeometry())
        {
            w.Vertices(m->collision.vertices, m->collision.vertexCount);
            w.Raw(m->collision.indices, size_t(m->collision.indexCount) * 2);
        }
        w.I32(int32_t(m->parts.size()));
        for (const auto& p : m->parts)
        {
            w.Vec(p->slot2Translation);
            w.Vec(p->slot3Translation);
            w.Vec(p->boundsCentre);
            w.Vec(p->boundsHalf);
            w.U8(p->slideAxis);
            w.U8(p->rotationSlot);
            w.U8(uint8_t(p->commercialSlot));
            w.U8(uint8_t(p->lampCount));
            w.U8(p->damageKind);
            w.F32(p->animBase);
            w.F32(p->animAmplitude);
            w.I32(p->kind);
            // Rebuilds the same union that AddModel recorded. That union lies in a single item, so
            // the page found holds all four slots; looking them up one by one could give different
            // pages for one stored index.
            int32_t pageA = -1;
            {
                bool any = false;
                IntRect u;
                for (int s = 0; s < 4; ++s)
                    if (p->SlotHasGeometry(s))
                    {
                        u = any ? IntRect::Union(u, p->SlotRect(s)) : p->SlotRect(s);
                        any = true;
                    }
                if (any)
                    pageA = pageOf(p->textureA, {u});
            }
            const int32_t pageB = p->SlotHasGeometry(4) ? pageOf(p->textureB, {p->SlotRect(4)}) : -1;
            const int32_t pageC = p->SlotHasGeometry(5) ? pageOf(p->textureC, {p->SlotRect(5)}) : -1;
            bool missing = false;
            // The slots go to the file in the order of kFileSlotOrder, which a reader must share.
            // An empty slot is just two zero counts, with no geometry or rectangle after them.
            for (int s : EnvAtlasPart::kFileSlotOrder)
            {
                const bool has = p->SlotHasGeometry(s);
                const int32_t vc = s < 5 ? p->packed[s].vertexCount : p->slot5.vertexCount;
                const int32_t ic = s < 5 ? p->packed[s].indexCount : p->slot5.indexCount;
                w.I32(has ? vc : 0);
                w.I32(has ? ic : 0);
                if (!has)
                    continue;
                EnvAtlasTexture* t = s < 4 ? p->textureA : s == 4 ? p->textureB : p->textureC;
                missing = missing || !t;
                IntRect stored;
                place(t, p->SlotRect(s), s < 4 ? pageA : s == 4 ? pageB : pageC, &stored);
                // Generic because slot 5 has a different vertex type from the packed slots.
                auto writeGeometry = [&w](const auto& sub) {
                    w.Vertices(sub.vertices, sub.vertexCount);
                    w.Raw(sub.indices, size_t(sub.indexCount) * 2);
                    w.Vec(sub.boundsCentre);
                    w.Vec(sub.boundsHalf);
                    w.F32(sub.surfaceArea);
                    w.U8(sub.wraps);
                };
                if (s < 5)
                    writeGeometry(p->packed[s]);
                else
                    writeGeometry(p->slot5);
                w.I32(stored.x);
                w.I32(stored.y);
                w.I32(stored.width);
                w.I32(stored.height);
            }
            // Reported once per part, however many of its slots lack a texture.
            if (missing)
                EnvReportExpression("tex");
            // Each part ends with three texture indices, for A, B and C; -1 stands for no
            // geometry, no texture or no page.
            const bool hasA = p->SlotHasGeometry(0) || p->SlotHasGeometry(1) || p->SlotHasGeometry(2) || p->SlotHasGeometry(3);
            w.I32(hasA ? textureIndex(p->textureA, pageA) : -1);
            w.I32(p->SlotHasGeometry(4) ? textureIndex(p->textureB, pageB) : -1);
            w.I32(p->SlotHasGeometry(5) ? textureIndex(p->textureC, pageC) : -1);
        }
    }
    bool ok = EnvWriteWhole(out + "envdb.edb", w.bytes.data(), w.bytes.size());

    // The page images: opaque black, then every item's rectangle copied row by row from its source.
    const std::string sources = sourceFolder ? sourceFolder : "";
    // Source images are loaded when a page first needs them and kept until the build ends, since
    // one texture can have items on several pages. sourceOpened stops a failed file from being
    // tried and reported again.
    std::vector<std::vector<uint8_t>> sourceImages(textures.size());
    std::vector<bool> sourceOpened(textures.size(), false);
    auto sourceOf = [&](int32_t j) -> const std::vector<uint8_t>* {
        if (j < 0 || size_t(j) >= textures.size())
            return nullptr;
        if (!sourceOpened[size_t(j)])
        {
            sourceOpened[size_t(j)] = true;
            const EnvAtlasTexture& t = *textures[size_t(j)];
            FileDisk* file = IsSafeRelativeName(t.name.c_str())
                                 ? FileDisk::OpenRead((sources + t.name + ".tga").c_str())
                                 : nullptr;
            // An 18-byte header and 4 bytes per texel: 256 x 128 needs 18 + 131072 = 131090 bytes.
            // A longer file is accepted and the rest of it ignored.
            const int64_t need = 18 + int64_t(t.width) * t.height * 4;
            if (file && file->GetSize() >= need)
            {
                sourceImages[size_t(j)].resize(size_t(need));
                if (file->Read(sourceImages[size_t(j)].data(), int(need)) != int(need))
                    sourceImages[size_t(j)].clear();
            }
            delete file;
            if (sourceImages[size_t(j)].empty())
                EnvReportExpression(
                    "filesrc[i] && filesrc[i]->Size() >= (textures[i]->width * textures[i]->height * 4)");
        }
        // Null makes the copy loop skip the item, so its area stays black; the result of Build is
        // not affected.
        return sourceImages[size_t(j)].empty() ? nullptr : &sourceImages[size_t(j)];
    };
    for (int32_t p = 0; p < pageCount; ++p)
    {
        const AtlasPage& page = pages[size_t(p)];
        const int32_t side = page.width;
        std::vector<uint8_t> image(18 + size_t(side) * side * 4, 0);
        // TGA header: type 2 is uncompressed true colour, bytes 12 to 15 hold width and height
        // with the low byte first (2048 is 0, 8), 16 is the bits per pixel and 17 declares 8 alpha
        // bits.
        image[2] = 2;
        image[12] = uint8_t(side);
        image[13] = uint8_t(side >> 8);
        image[14] = uint8_t(side);
        image[15] = uint8_t(side >> 8);
        image[16] = 32;
        image[17] = 8;
        // Alpha is the fourth byte of each texel, so the first one follows the header by 3.
        for (size_t i = 18 + 3; i < image.size(); i += 4)
            image[i] = 255;
        for (const AtlasItem* item : page.items)
        {
            const std::vector<uint8_t>* src = sourceOf(item->textureIndex);
            if (!src)
                continue;
            // Source rows are as long as the full texture, not the item. The source header is not
            // examined, so the file must hold uncompressed 32-bit texels at the recorded width.
            const int32_t pitch = textures[size_t(item->textureIndex)]->width;
            // Each side has its own row length: an item at (64, 128) in a page of side 2048 starts
            // at byte 18 + 4 * (64 + 128 * 2048) = 1048850. Rows are copied in stored order,
            // without flipping.
            for (int32_t k = 0; k < item->height; ++k)
                memcpy(&image[18 + 4 * (size_t(item->x) + size_t(item->y + k) * side)],
                       &(*src)[18 + 4 * (size_t(item->sourceX) + size_t(item->sourceY + k) * pitch)],
                       size_t(item->width) * 4);
        }
        // ok stands last so that the write still runs after an earlier failure.
        ok = EnvWriteWhole(out + std::to_string(standAlone + p) + ".tga", image.data(), image.size()) && ok;
    }
    TextureSkipLevels = savedSkip;

    std::vector<const std::string*> all, white, black, modelNames;
    for (const auto& m : models)
        modelNames.push_back(&m->name);
    // The white list file receives every stand-alone texture, including those that wrap or are too
    // large for a page, not just the names read from whiteList. The black one receives the rest.
    for (const auto& t : textures)
    {
        all.push_back(&t->name);
        (t->IsStandAlone() ? white : black).push_back(&t->name);
    }
    ok = EnvWriteList(out + "models.txt", modelNames) && ok;
    ok = EnvWriteList(out + "textures.txt", all) && ok;
    ok = EnvWriteList(out + "textures_white.txt", white) && ok;
    ok = EnvWriteList(out + "textures_black.txt", black) && ok;
    return ok;
}
