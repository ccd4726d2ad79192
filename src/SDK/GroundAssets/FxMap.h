#pragma once
// The terrain effect map: a square grid of 4-bit cells telling what kind of ground (tar, path, asphalt,
// snow, ... underwater) lies under a point. Loaded with a match from the terrain's "fx_map.bit"; a missing
// or malformed file gives a 1024 x 1024 grid of PATH.
#include "SDK/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct FxSurfaceKind
{
    void Set(uint8_t cls, const char* kindName, const uint8_t rgba[4], const char* effectName, float tractionFactor,
             float gripFactor);

    float traction = 1.0f;
    float grip = 1.0f;
    uint8_t groundClass = 1;
    char name[32] = {};
    char effect[64] = {};
    uint8_t colour[4] = {0, 128, 0, 255};
};

constexpr int FX_SURFACE_KINDS = 12;
constexpr int FX_SURFACE_PATH = 1;

class CollisionBody;
class PhysicsCollisionInfo;
class Texture2D;
class Weapon;

// One shot's mark on the grid: the hole strength, the cell (row, column), the point and the weapon (compared,
// never dereferenced).
struct FxImpactMark
{
    float strength = 0.0f;
    int row = 0;
    int column = 0;
    Vector3 point;
    const Weapon* weapon = nullptr;
};

class FxMap
{
public:
    // A circle that overrides the grid: flat ones test only the horizontal distance (their centre is kept at
    // height 0); a patch with time left above 0 goes when Update has run it out, one of 0 or less stays.
    struct TPatchInfo
    {
        int id = 0;
        Vector3 centre;
        float radius = 0.0f;
        uint8_t flat = 0;
        int kind = 0;
        float remaining = 0.0f;
    };

    FxMap();
    // Clears the scene's overlay when it is this map's preview.
    ~FxMap();
    FxMap(const FxMap&) = delete;
    FxMap& operator=(const FxMap&) = delete;
    // "data/<fileName>" through the file system; worldSize is the world span the grid covers (world units).
    static FxMap* Load(const char* fileName, float worldSize);

    // The kind of cell (x, z), or -1 outside the grid.
    int GetCell(int x, int z) const;
    // Outside the grid nothing; the cell takes kind mod 16 (and the preview its colour for kinds 0..11).
    void SetCell(int x, int z, int kind);
    // Kinds 0..11 only.
    void SetCellAtPoint(const Vector3& point, int kind);
    // Every grid cell within radius (world units) of the point; kinds 0..11 only.
    void PaintCircle(const Vector3& point, int kind, float radius);
    // The cell (column, row) of a point, as floats; the point (height 0) at a cell's low corner.
    void CellOfPoint(const Vector3& point, float& cellX, float& cellZ) const;
    Vector3 PointOfCell(float cellX, float cellZ) const;

    // The kind under a point: the first patch that covers it, else its grid cell; -1 outside or without a grid.
    int GetSurfaceAtPoint(const Vector3& point) const;
    // The kind a contact touches: body B at point B (the other body, seen from the one that asks).
    int GetSurfaceType(const PhysicsCollisionInfo& contact) const;
    // As GetSurfaceType for the contact's body `index` (0: A, 1: B); -1 for any other index.
    int GetSurfaceTypeAt(const PhysicsCollisionInfo& contact, int index) const;
    // A prop's or a destructible layer's own kind, else the grid under the point.
    int GetSurfaceOfBody(CollisionBody* body, const Vector3& point) const;

    // Returns the new patch's id (one counter for every map of the run).
    int AddPatch(const Vector3& centre, float radius, int kind, bool flat, float time);
    void RemovePatch(int id);
    // Ages the timed patches by the frame's elapsed time.
    void Update();
    void Update(float elapsed);
    int GetPatchCount() const { return static_cast<int>(m_patches.size()); }
    const TPatchInfo& GetPatch(int i) const { return m_patches[static_cast<size_t>(i)]; }

    // "<NONE>" and (0, 0, 0, 255) outside 0..11.
    const char* GetKindName(int index) const;
    void GetKindColour(int index, uint8_t out[4]) const;

    // The grid as an RGB image (row r shows grid row side - r - 1), built on first use and kept in step
    // with SetCell. The texture is made only with a graphics device; the image always.
    Texture2D* GetPreviewTexture();
    const uint8_t* GetPreviewImage() const { return m_preview.empty() ? nullptr : m_preview.data(); }
    // Shows the preview as the scene's terrain overlay (or hides it). Shown, each point of the terrain takes
    // the colour of its cell: the overlay's mapping is PreviewMapping's.
    void ShowPreview(bool show);
    // Whether the scene's overlay is this map's preview.
    bool IsPreviewShown() const;
    // Texture coordinates of the preview at world (x, z): (x, z) * (out[0], out[1]) + (out[2], out[3]). u
    // follows the cell column, v runs against the cell row (the image is the grid flipped); zeros without a
    // grid.
    void PreviewMapping(float out[4]) const;
    const FxSurfaceKind* GetKind(int index) const
    {
        return index >= 0 && index < FX_SURFACE_KINDS ? &kinds[index] : nullptr;
    }
    void ResetKinds();

    // The grid's place in the world: its origin (x, z), the side of a cell (world units; 0 for a grid without
    // a world size) and the largest cell index.
    float originX = 0.0f;
    float originZ = 0.0f;
    float GetCellSize() const { return m_scale > 0.0f ? 1.0f / m_scale : 0.0f; }
    int GetMaxIndex() const { return m_side - 1; }
    // A shot struck the cell (row, column): the mark is kept, the oldest going when the list is full.
    void MarkImpact(float strength, int row, int column, const Vector3& point, int index, const Weapon* weapon);
    static constexpr int kMaxImpactMarks = 64;
    int GetImpactCount() const { return static_cast<int>(m_impacts.size()); }
    const FxImpactMark& GetImpact(int i) const { return m_impacts[static_cast<size_t>(i)]; }

    int GetSide() const { return m_side; }
    float GetScale() const { return m_scale; }
    int GetCellCount() const { return m_cellCount; }

    FxSurfaceKind kinds[FX_SURFACE_KINDS];

private:
    // Reads the packed cells; false (nothing changed) for a count the words do not hold.
    bool ReadCells(const uint8_t* bytes, int size);
    void FillPath();

    void BuildPreviewImage();
    void SetPreviewPixel(int x, int z, int kind);

    std::vector<uint32_t> m_words;
    std::vector<FxImpactMark> m_impacts;
    std::vector<TPatchInfo> m_patches;
    std::vector<uint8_t> m_preview; // side x side x 3, empty until asked for
    Texture2D* m_previewTexture = nullptr;
    bool m_previewChanged = false; // the image has cells the texture does not show yet
    int m_cellCount = 0;
    int m_side = 0;
    float m_scale = 0.0f; // cells per world unit
};
