#pragma once
// EnvAtlas: the environment database. Built offline from environment models that were created from their
// mesh files (AddModel, then Build writes "envdb.edb", the atlas page images and four text lists into a
// folder of the user folder); loaded at run time (Load) with the geometry left in the file until a model is
// asked for (LoadModel, MarkModel).
//
// The database file, little-endian, no header: the texture table (stand-alone textures by name sum, then
// the nameless atlas pages), then the model table (by name sum) with each model's bounds, area, collision
// mesh and parts; each part holds its six sub-mesh entries in the slot order 0, 2, 1, 3, 4, 5 and its three
// texture indices. Texture coordinates are stored relative to each sub-mesh's rectangle unless they wrap.
// Names are keyed by their name sum (characters as signed bytes); the lists are kept in the order of the
// sums taken as unsigned values, which is the order the searches halve over (a nameless page, sum -1, comes
// last).
#include "SDK/GroundAssets/EnvAtlas/AtlasPacker.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BufferObject;
class EnvModelGeneric;
class EnvModelPart;
class File;
class Texture2D;

// The sum of the characters taken as signed 8-bit values.
int32_t EnvAtlasNameSum(const char* name);

// One texture of the database: a source texture (stand-alone or atlased) or, in a loaded database, a page.
struct EnvAtlasTexture
{
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t nameSum = 0; // -1 for a nameless page read from a file
    int32_t index = 0;   // place in the written texture table (stand-alone) or the packing key (atlased)
    uint8_t listed = 0;  // named in the white list
    uint8_t whole = 0;   // a sub-mesh wraps over it, or a rectangle is larger than a page
    uint8_t used = 0;    // needed by the current map
    std::vector<IntRect> usedRects;

    bool IsStandAlone() const { return whole || listed; }
    // Records a used rectangle: nothing for a stand-alone texture; a rectangle inside one already kept is
    // dropped, one containing a kept one replaces the first such.
    void AddUsedRect(const IntRect& rect, bool wraps);
    // Snaps the rectangles outward to a grid of 2^(q + 6) texels (within the texture), then merges pairs
    // while a union costs less than the smaller one's own area.
    void CompactRects(int32_t q);
};

// One stored sub-mesh: arrays owned (vertices array new, indices malloc, as EnvSubMesh holds them), null
// until loaded; for an atlased texture the rectangle is in its texture's texels, after a build in the page's.
template <typename V> struct EnvAtlasSubMesh
{
    V* vertices = nullptr;
    uint16_t* indices = nullptr;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int64_t dataOffset = 0; // where the vertex data starts in the loaded file
    Vector3 boundsCentre;
    Vector3 boundsHalf;
    IntRect rect;
    float surfaceArea = 0.0f;
    uint8_t wraps = 0;
    uint8_t remapped = 0;
    uint16_t atlasX = 0;
    uint16_t atlasY = 0;

    EnvAtlasSubMesh() = default;
    ~EnvAtlasSubMesh() { FreeArrays(); }
    EnvAtlasSubMesh(const EnvAtlasSubMesh&) = delete;
    EnvAtlasSubMesh& operator=(const EnvAtlasSubMesh&) = delete;

    bool HasGeometry() const { return vertexCount > 0 && indexCount > 0; }
    bool IsLoaded() const { return vertices && indices; }
    // Frees both arrays; the counts stay.
    void FreeArrays();
};

using EnvAtlasPackedSubMesh = EnvAtlasSubMesh<VertexPosNormalTexPacked>;
using EnvAtlasTexSubMesh = EnvAtlasSubMesh<VertexPosTex>;
using EnvAtlasCollisionMesh = EnvAtlasSubMesh<Vector3>;

// One stored part: the six slots (0 to 4 packed vertices, 5 position and texture) with the part's fields.
struct EnvAtlasPart
{
    static constexpr int kSlots = 6;
    // The order slots are stored in the file.
    static constexpr int kFileSlotOrder[kSlots] = {0, 2, 1, 3, 4, 5};

    EnvAtlasPackedSubMesh packed[5];
    EnvAtlasTexSubMesh slot5;
    Vector3 slot2Translation;
    Vector3 slot3Translation;
    Vector3 boundsCentre;
    Vector3 boundsHalf;
    uint8_t slideAxis = 0;
    uint8_t rotationSlot = 0;
    int8_t commercialSlot = -1;
    int8_t lampCount = -1;
    uint8_t damageKind = 0;
    float animBase = 0.0f;
    float animAmplitude = 0.0f;
    int32_t kind = 1;
    EnvAtlasTexture* textureA = nullptr; // slots 0 to 3
    EnvAtlasTexture* textureB = nullptr; // slot 4
    EnvAtlasTexture* textureC = nullptr; // slot 5

    // The group texture of a slot (A for 0 to 3, B for 4, C for 5).
    EnvAtlasTexture*& TextureOf(int slot) { return slot < 4 ? textureA : slot == 4 ? textureB : textureC; }
    bool SlotHasGeometry(int slot) const { return slot < 5 ? packed[slot].HasGeometry() : slot5.HasGeometry(); }
    const IntRect& SlotRect(int slot) const { return slot < 5 ? packed[slot].rect : slot5.rect; }
    bool SlotWraps(int slot) const { return slot < 5 ? packed[slot].wraps : slot5.wraps; }
};

struct EnvAtlasModel
{
    Vector3 boundsCentre;
    Vector3 boundsHalf;
    float totalArea = 0.0f;
    EnvAtlasCollisionMesh collision;
    std::string name;
    std::vector<std::unique_ptr<EnvAtlasPart>> parts;
    EnvModelGeneric* built = nullptr; // owned; made by the run-time atlas
    int32_t nameSum = 0;
    uint8_t used = 0;
};

class EnvAtlas
{
public:
    EnvAtlas() = default;
    ~EnvAtlas();
    EnvAtlas(const EnvAtlas&) = delete;
    EnvAtlas& operator=(const EnvAtlas&) = delete;

    // --- building --------------------------------------------------------------------------------------
    // Adds one model (its parts' arrays must still be in memory); a second model of the same name is
    // ignored. Slots whose texture is missing are reported and left out.
    void AddModel(const EnvModelGeneric* model);
    // Writes the database of every model added so far into the user folder + folder (a relative folder
    // ending in '/', nothing outside the user folder): "envdb.edb", the pages "<n>.tga", and the lists
    // "models.txt", "textures.txt", "textures_white.txt", "textures_black.txt". Source images of atlased
    // textures are read from sourceFolder + name + ".tga" (32-bit TGA); a missing or short one is
    // reported and leaves its rectangles black. The optional white list names textures kept stand-alone.
    // False when the folder is refused or a file cannot be written.
    bool Build(const char* folder, File* whiteList, const char* sourceFolder);

    // --- searching (lists in ascending unsigned name-sum order, as after a build or a load) -------------
    EnvAtlasTexture* FindTexture(const char* name, int32_t nameSum) const;
    EnvAtlasModel* FindModel(const char* name, int32_t nameSum) const;

    // --- loading -----------------------------------------------------------------------------------------
    // Reads "<folder>envdb.edb" through the file system (folder "data/models/envatlas/" by default); null
    // when missing, and null with a logged reason when the file is malformed (counts or names past its
    // end, texture indices outside the table, rectangles outside their texture, sub-meshes of more than
    // 65,536 vertices, trailing bytes).
    static EnvAtlas* Load(const char* folder = "data/models/envatlas/");
    // Reads from bytes already in memory (the loader's own parse; tests and fuzzing).
    static EnvAtlas* LoadFromBytes(const uint8_t* data, size_t size, const char* folder);
    // The model entry with its geometry read from the kept file; null when missing or when its geometry is
    // malformed (an index past its vertices).
    EnvAtlasModel* LoadModel(const char* name);
    bool HasModel(const char* name) const;
    // Loads the model and marks it and its textures as used, recording the rectangles it needs once.
    // Reports a missing model ("Expression: mod") and returns false.
    bool MarkModel(const char* name);

    // --- the run-time atlas (needs the graphics device) ---------------------------------------------------
    // Builds, for the marked models, fresh DXT5 pages holding only their used rectangles (copied block by
    // block from "<folder><n>.dds" for a stored page n, "<name>.dds" otherwise), loads their stand-alone
    // textures, creates their models with coordinates remapped into the final textures, and copies the
    // geometry into the shared "EnvAtlas" buffers. False when nothing could be built.
    bool BuildAtlas();
    // The built model of a marked model, its arrays read again and remapped; null (reported) when the
    // model is not marked, null without a report when there is no such model.
    EnvModelGeneric* GetModel(const char* name);
    // Null when no texture entry has that name; the built texture of a used stand-alone entry; otherwise
    // the texture loaded by name.
    Texture2D* GetTexture(const char* name);
    // Gives back what BuildAtlas made and clears every mark; the entries and the file stay.
    void Release();

    std::vector<std::unique_ptr<EnvAtlasTexture>> textures;
    std::vector<std::unique_ptr<EnvAtlasModel>> models;
    std::string folder;
    // The textures in use: the stand-alone ones by their index (from the texture cache), then the pages
    // (made here and deleted by Release).
    std::vector<Texture2D*> texturesInUse;
    int32_t pageCount = 0;
    BufferObject* vertexBuffer = nullptr;
    BufferObject* indexBuffer = nullptr;

private:
    bool ReadGeometry(EnvAtlasModel& model);
    EnvModelPart* CreatePart(EnvAtlasPart& part, const std::vector<AtlasPage>& pages);
    void RemapPart(EnvAtlasPart& stored, EnvModelPart& part);
    void UploadGeometry();

    std::vector<uint8_t> m_file;
};

// Maps coordinates stored relative to a rectangle into a final texture of W x H texels (full size) where
// the rectangle starts at (x, y), keeping a border of b texels inside it:
// u := ((width - 2b) / W) u + (b + x) / W, v likewise.
template <typename V>
void EnvAtlasRemapCoordinates(V* vertices, int32_t count, const IntRect& rect, int32_t x, int32_t y, int32_t border,
                              int32_t fullWidth, int32_t fullHeight)
{
    if (!vertices || fullWidth <= 0 || fullHeight <= 0)
        return;
    const float su = float(double(rect.width - 2 * border) / fullWidth), ou = float(double(border + x) / fullWidth);
    const float sv = float(double(rect.height - 2 * border) / fullHeight), ov = float(double(border + y) / fullHeight);
    for (int32_t i = 0; i < count; ++i)
    {
        vertices[i].u = su * vertices[i].u + ou;
        vertices[i].v = sv * vertices[i].v + ov;
    }
}

// Line syntax of the white list: names separated by any run of carriage returns and line feeds (or a zero
// byte), each at most 1,000 characters (the character after a cut line is dropped).
std::vector<std::string> ReadEnvAtlasWhiteList(File* file);
