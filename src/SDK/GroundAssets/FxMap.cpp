/*
 * Keeps a square grid of ground kinds for a terrain and answers which kind lies under a point or a
 * touching body. Load fills the grid from a file, or with one uniform kind, then fixes the side
 * and scale that the conversions between world and cells rely on. Circular patches lie over the
 * grid and win over it in lookups. Edits go through SetCell, which also repaints the preview
 * image; GetPreviewTexture later sends that image to the GPU, and the scene can borrow the texture
 * as its overlay.
 */
#include "SDK/GroundAssets/FxMap.h"

#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GeoTerrain/TerrainInfoGroundObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
struct DefaultKind
{
    const char* name;
    float grip;
    uint8_t groundClass;
    const char* effect;
    uint8_t r, g, b;
};
// The position in this table is the number stored in a cell, so PATH at index 1 is what a cell
// value of 1 means. Moving a row would change the meaning of the grids read from files.
constexpr DefaultKind kDefaultKinds[FX_SURFACE_KINDS] = {
    {"TAR", 1.0f, 0, "", 0, 0, 0},
    {"PATH", 1.0f, 2, "track_dust.psc", 153, 153, 0},
    {"ASPHALT", 1.0f, 2, "track_asphalt.psc", 153, 153, 153},
    {"SNOW", 1.0f, 0, "track_snow.psc", 255, 255, 255},
    {"DIRT", 1.0f, 1, "track_dirt.psc", 204, 102, 51},
    {"MUD", 0.7f, 0, "track_mud.psc", 102, 51, 0},
    {"GRASS", 0.8f, 1, "track_grass.psc", 51, 153, 0},
    {"GRAVEL", 1.0f, 1, "track_pebble.psc", 102, 102, 102},
    {"SAND", 1.0f, 0, "track_sand.psc", 255, 255, 102},
    {"ICE", 0.15f, 2, "", 102, 255, 255},
    {"ROCK", 1.0f, 1, "track_pebble.psc", 0, 51, 102},
    {"UWATER", 0.5f, 0, "", 0, 0, 153},
};
// 1024 x 1024 is 1048576 cells, a multiple of 8, so FillPath gets a whole number of words.
constexpr int kMissingSide = 1024;
// Larger grids than this are not a terrain's effect map.
constexpr uint32_t kMaxCells = 4096u * 4096u;
// Patch ids are unique over the run, whichever map asks.
int g_NextPatchId = 0;
}

// Null names become empty strings and a null colour gives four zeros, alpha included. Longer text
// is cut to 31 characters for the name and 63 for the effect, leaving room for the terminator.
void FxSurfaceKind::Set(uint8_t cls, const char* kindName, const uint8_t rgba[4], const char* effectName,
                        float tractionFactor, float gripFactor)
{
    groundClass = cls;
    std::snprintf(name, sizeof(name), "%s", kindName ? kindName : "");
    std::snprintf(effect, sizeof(effect), "%s", effectName ? effectName : "");
    for (int i = 0; i < 4; ++i)
        colour[i] = rgba ? rgba[i] : 0;
    traction = tractionFactor;
    grip = gripFactor;
}

FxMap::FxMap() { ResetKinds(); }

FxMap::~FxMap()
{
    if (m_previewTexture)
    {
        // The scene holds a bare pointer, so it has to let go before the texture is deleted; an
        // overlay that is not this map's stays.
        if (Scene* scene = GetScene(); scene && scene->world.terrainOverlay == m_previewTexture)
            scene->world.terrainOverlay = nullptr;
        delete m_previewTexture;
        m_previewTexture = nullptr;
    }
}

void FxMap::ResetKinds()
{
    for (int i = 0; i < FX_SURFACE_KINDS; ++i)
    {
        const DefaultKind& d = kDefaultKinds[i];
        FxSurfaceKind& k = kinds[i];
        // Starting from a fresh value brings traction back to 1, which the table does not carry.
        k = FxSurfaceKind();
        k.grip = d.grip;
        k.groundClass = d.groundClass;
        std::snprintf(k.name, sizeof(k.name), "%s", d.name);
        std::snprintf(k.effect, sizeof(k.effect), "%s", d.effect);
        k.colour[0] = d.r;
        k.colour[1] = d.g;
        k.colour[2] = d.b;
        k.colour[3] = 255;
    }
}

void FxMap::FillPath()
{
    m_cellCount = kMissingSide * kMissingSide;
    // Each hex digit is one cell, so a word of eight ones is eight cells of PATH; 131072 such
    // words cover the grid.
    m_words.assign(size_t(m_cellCount) / 8, 0x11111111u);
}

// The data starts with two 32-bit counts, cells and words, followed by the words with eight cells
// each. The checks come before the first change to the map, so a refusal leaves it ready for
// FillPath.
bool FxMap::ReadCells(const uint8_t* bytes, int size)
{
    DataBuffer in(bytes, size);
    const uint32_t cells = in.ReadUInt32();
    const uint32_t words = in.ReadUInt32();
    // The words must hold every cell and the file every word.
    if (in.Failed() || cells == 0 || cells > kMaxCells || words < (cells + 7) / 8 ||
        uint64_t(words) * 4 > uint64_t(in.Remaining()))
        return false;
    // Memory is sized by the file's own count only after that count was checked against the bytes
    // left. For 9 cells the check asks for (9 + 7) / 8 = 2 words; surplus words are kept but not
    // indexed.
    m_words.resize(words);
    for (uint32_t& w : m_words)
        w = in.ReadUInt32();
    m_cellCount = int(cells);
    return true;
}

// The caller owns the returned map. A file that cannot be opened, is empty, comes up short or
// fails ReadCells ends in the PATH grid, so there is no null result to handle.
FxMap* FxMap::Load(const char* fileName, float worldSize)
{
    auto* map = new FxMap();
    char path[600];
    std::snprintf(path, sizeof(path), "data/%s", fileName ? fileName : "");
    bool read = false;
    if (File* file = FileSystem::Open(path))
    {
        const int size = file->GetSize();
        if (size > 0)
        {
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
            read = file->Read(bytes.get(), size) == size && map->ReadCells(bytes.get(), size);
        }
        file->Close();
        delete file;
    }
    if (!read)
        map->FillPath();
    // Rounded down, so side x side does not exceed the cells held: 10 cells give a side of 3 and
    // the tenth is out of reach.
    map->m_side = int(std::sqrt(double(map->m_cellCount)));
    // A world without a size would divide by zero: one cell per world unit stands in.
    map->m_scale = worldSize > 0.0f ? float(map->m_side) / worldSize : 1.0f;
    return map;
}

int FxMap::GetCell(int x, int z) const
{
    // Each coordinate is checked on its own: x = side would otherwise read the first cell of the
    // next row.
    if (x < 0 || z < 0 || x >= m_side || z >= m_side)
        return -1;
    const int i = z * m_side + x;
    // Cells fill a word from its lowest four bits up: cell 10 sits in word 1, shifted by 4 * (10 %
    // 8) = 8.
    return int((m_words[size_t(i) / 8] >> (4 * (i % 8))) & 0xF);
}

// Erasing from the front keeps the list in order of arrival, so index 0 of GetImpact is the oldest
// mark.
void FxMap::MarkImpact(float strength, int row, int column, const Vector3& point, int /*index*/, const Weapon* weapon)
{
    if (m_impacts.size() >= static_cast<size_t>(kMaxImpactMarks))
        m_impacts.erase(m_impacts.begin());
    FxImpactMark mark;
    mark.strength = strength;
    mark.row = row;
    mark.column = column;
    mark.point = point;
    mark.weapon = weapon;
    m_impacts.push_back(mark);
}

void FxMap::SetCell(int x, int z, int kind)
{
    if (x < 0 || z < 0 || x >= m_side || z >= m_side)
        return;
    const int i = z * m_side + x;
    uint32_t& word = m_words[size_t(i) / 8];
    const int shift = 4 * (i % 8);
    // The cell's four bits are cleared before the new ones go in, or the old kind would mix into
    // the new; the other seven cells of the word keep their values.
    word = (word & ~(0xFu << shift)) | (uint32_t(kind & 0xF) << shift);
    SetPreviewPixel(x, z, kind);
}

void FxMap::SetPreviewPixel(int x, int z, int kind)
{
    // Before the image is built there is nothing to keep in step, as BuildPreviewImage reads the
    // whole grid later. A kind without an entry in the table leaves the pixel as it was.
    if (m_preview.empty() || kind < 0 || kind >= FX_SURFACE_KINDS)
        return;
    // Rows are flipped: with a side of 4, cell (1, 0) goes to image row 3, so its pixel starts at
    // byte (3 * 4 + 1) * 3 = 39.
    uint8_t* pixel = &m_preview[(size_t(m_side - z - 1) * size_t(m_side) + size_t(x)) * 3];
    for (int c = 0; c < 3; ++c)
        pixel[c] = kinds[kind].colour[c];
    m_previewChanged = true;
}

void FxMap::CellOfPoint(const Vector3& point, float& cellX, float& cellZ) const
{
    // Bounded before the integer conversion: a point far outside is simply outside the grid.
    auto cell = [this](float w) {
        const float scaled = std::clamp(m_scale * w, -1.0e9f, 1.0e9f);
        // The world origin maps to cell side / 2: with 0.5 cells per unit and a side of 1024, x =
        // 100 gives 50 + 512 = 562.
        return float(int(scaled) + m_side / 2);
    };
    cellX = cell(point.x);
    cellZ = cell(point.z);
}

// Undoes CellOfPoint up to the cut to whole world units: cell 562 gives (562 - 512) / 0.5 = 100.
// It divides by m_scale, which Load leaves above zero.
Vector3 FxMap::PointOfCell(float cellX, float cellZ) const
{
    const float half = float(m_side / 2);
    return Vector3(float(int((cellX - half) / m_scale)), 0.0f, float(int((cellZ - half) / m_scale)));
}

void FxMap::SetCellAtPoint(const Vector3& point, int kind)
{
    // Checked here because SetCell keeps just the low four bits: 17 would be stored as 1, PATH.
    if (kind < 0 || kind >= FX_SURFACE_KINDS)
        return;
    float x, z;
    CellOfPoint(point, x, z);
    SetCell(int(x), int(z), kind);
}

void FxMap::PaintCircle(const Vector3& point, int kind, float radius)
{
    if (kind < 0 || kind >= FX_SURFACE_KINDS || m_side <= 0)
        return;
    float cx, cz;
    CellOfPoint(point, cx, cz);
    // The radius counts in cells from here on: 4 world units at scale 0.5 make r = 2, which covers
    // 13 cells away from the border.
    const float r = m_scale * radius;
    // The square around the circle, cut to the grid: a huge radius costs no more than the grid.
    const int x0 = std::max(0, int(std::max(cx - r, -1.0f)));
    // The limits are bounded as floats first, since converting a float too large for an int is
    // undefined. A circle far off the grid ends up with its low limit above its high one and
    // paints nothing.
    const int x1 = std::min(m_side - 1, int(std::min(cx + r, float(m_side))));
    const int z0 = std::max(0, int(std::max(cz - r, -1.0f)));
    const int z1 = std::min(m_side - 1, int(std::min(cz + r, float(m_side))));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
        {
            const float dx = cx - float(x), dz = cz - float(z);
            if (dx * dx + dz * dz <= r * r)
                SetCell(x, z, kind);
        }
}

int FxMap::GetSurfaceAtPoint(const Vector3& point) const
{
    // Patches count only on top of a grid; without one the answer is -1 even inside a circle.
    if (m_side <= 0)
        return -1;
    // Patches are tried in the order they were added, so where two overlap the older one decides.
    for (const TPatchInfo& patch : m_patches)
    {
        const float dx = patch.centre.x - point.x;
        // A flat patch has its centre at height 0 and takes the point's height as 0 too, so dy
        // vanishes and the circle acts as an upright cylinder.
        const float dy = patch.centre.y - (patch.flat ? 0.0f : point.y);
        const float dz = patch.centre.z - point.z;
        if (dx * dx + dy * dy + dz * dz <= patch.radius * patch.radius)
            return patch.kind;
    }
    float x, z;
    CellOfPoint(point, x, z);
    return GetCell(int(x), int(z));
}

// The terrain takes the last path as well, since its kind depends on the place, whereas a prop or
// a layer reports one kind for its whole body.
int FxMap::GetSurfaceOfBody(CollisionBody* body, const Vector3& point) const
{
    // A body without an owner answers none of the queries and counts as the ground under the point.
    if (body && !body->AsGeoTerrain())
    {
        if (EnvObject* prop = body->AsEnvObject())
            return prop->GetSurfaceKind();
        if (BooleanDamage* layer = body->AsBooleanDamage())
            return layer->GetSurfaceKind();
    }
    return GetSurfaceAtPoint(point);
}

int FxMap::GetSurfaceTypeAt(const PhysicsCollisionInfo& contact, int index) const
{
    if (index == 0)
        return GetSurfaceOfBody(contact.bodyA, contact.pointA);
    if (index == 1)
        return GetSurfaceOfBody(contact.bodyB, contact.pointB);
    return -1;
}

int FxMap::GetSurfaceType(const PhysicsCollisionInfo& contact) const { return GetSurfaceTypeAt(contact, 1); }

int FxMap::AddPatch(const Vector3& centre, float radius, int kind, bool flat, float time)
{
    TPatchInfo patch;
    patch.id = g_NextPatchId++;
    patch.centre = centre;
    if (flat)
        patch.centre.y = 0.0f;
    patch.radius = radius;
    patch.flat = flat ? 1 : 0;
    patch.kind = kind;
    patch.remaining = time;
    m_patches.push_back(patch);
    return patch.id;
}

// An id that is not in the list, such as that of a patch Update has already removed, changes
// nothing. Erasing in place keeps the order that settles overlaps.
void FxMap::RemovePatch(int id)
{
    for (size_t i = 0; i < m_patches.size(); ++i)
        if (m_patches[i].id == id)
        {
            m_patches.erase(m_patches.begin() + long(i));
            return;
        }
}

void FxMap::Update() { Update(FrameTime); }

void FxMap::Update(float elapsed)
{
    // Walks from the back so that an erase shifts just the entries already handled.
    for (size_t i = m_patches.size(); i-- > 0;)
    {
        TPatchInfo& patch = m_patches[i];
        // A patch that runs out is erased in the same call, so a value of 0 or less met here
        // belongs to one that was added to stay. With 0.05 left and steps of 0.03, the first call
        // leaves 0.02 and the second removes the patch.
        if (patch.remaining <= 0.0f)
            continue;
        patch.remaining -= elapsed;
        if (patch.remaining <= 0.0f)
            m_patches.erase(m_patches.begin() + long(i));
    }
}

const char* FxMap::GetKindName(int index) const
{
    return index >= 0 && index < FX_SURFACE_KINDS ? kinds[index].name : "<NONE>";
}

void FxMap::GetKindColour(int index, uint8_t out[4]) const
{
    static const uint8_t kNone[4] = {0, 0, 0, 255};
    const uint8_t* colour = index >= 0 && index < FX_SURFACE_KINDS ? kinds[index].colour : kNone;
    for (int i = 0; i < 4; ++i)
        out[i] = colour[i];
}

void FxMap::BuildPreviewImage()
{
    // Sizing comes first because SetPreviewPixel ignores an empty image. Cells of kinds 12 to 15
    // stay black.
    m_preview.assign(size_t(m_side) * size_t(m_side) * 3, 0);
    for (int z = 0; z < m_side; ++z)
        for (int x = 0; x < m_side; ++x)
            SetPreviewPixel(x, z, GetCell(x, z));
}

// The map keeps ownership of the texture and deletes it in its destructor. A failed upload leaves
// the pointer null, so the next call tries again.
Texture2D* FxMap::GetPreviewTexture()
{
    if (m_side <= 0)
        return nullptr;
    if (m_preview.empty())
        BuildPreviewImage();
    if (!m_previewTexture && Graphics::GetInstance())
    {
        TextureImage image;
        image.width = uint32_t(m_side);
        image.height = uint32_t(m_side);
        image.format = TextureFormat::RGB8;
        image.levels = 1;
        image.premultiply = false;
        image.data = m_preview.data();
        image.dataSize = m_preview.size();
        auto* texture = new Texture2DOGL();
        texture->CreateHandle();
        if (texture->UploadImage(image, FilterState::Linear, WrapState::Clamp, 0))
            m_previewTexture = texture;
        else
            delete texture;
        // The upload takes the whole image, and so does a later retry, so clearing the flag loses
        // no edit.
        m_previewChanged = false;
    }
    else if (m_previewTexture && m_previewChanged)
    {
        // Cells painted since the upload: the texture shows the image again (one level, no mipmaps).
        m_previewTexture->UploadRegion(0, 0, 0, 0, uint32_t(m_side), uint32_t(m_side), uint32_t(m_preview.size()),
                                       m_preview.data());
        m_previewChanged = false;
    }
    return m_previewTexture;
}

void FxMap::PreviewMapping(float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (m_side <= 0 || m_scale <= 0.0f)
        return;
    // Column scale * x + side / 2 over side cells; the image's first row is the grid's last one.
    const float k = m_scale / float(m_side);
    const float half = float(m_side / 2) / float(m_side);
    // With a side of 1024 and a scale of 0.5, x = 100 gives u = 100 * 0.5 / 1024 + 0.5, about
    // 0.549, which is column 562 of 1024. For z = 100, v is 1 minus that, about 0.451.
    out[0] = k;
    out[1] = -k;
    out[2] = half;
    out[3] = 1.0f - half;
}

bool FxMap::IsPreviewShown() const
{
    const Scene* scene = GetScene();
    return scene && m_previewTexture && scene->world.terrainOverlay == m_previewTexture;
}

void FxMap::ShowPreview(bool show)
{
    Scene* scene = GetScene();
    if (!scene)
        return;
    if (show)
    {
        // When no texture could be made this stores null, which clears whatever overlay was shown.
        scene->world.terrainOverlay = GetPreviewTexture();
        PreviewMapping(scene->world.terrainOverlayMapping);
    }
    else if (m_previewTexture && scene->world.terrainOverlay == m_previewTexture)
        scene->world.terrainOverlay = nullptr;
}
