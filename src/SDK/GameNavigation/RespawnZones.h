#pragma once
// Where units may (re)appear. RespawnZones keeps the objects near which spawns are refused (fed by the game
// mode's enabled/disabled messages) and chooses points in zones: rectangles of flat walkable cells stored as
// a compact block. RespawnMap (the one the game uses) answers from a cell grid instead; RespawnZonesSimple
// takes random points. Main thread only: the zone heap compares against a query cell held by the object.
#include "SDK/DataStructures/Array.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameNavigation;
class GameObject;
class GeoTerrain;

// Generation parameters of BuildZones.
struct RespawnZoneParams
{
    int32_t columns = 1024;
    int32_t rows = 1024;
    float minimumUp = 0.9f;         // smallest y of a flat cell's terrain normal
    int32_t passes = 3;             // thinning passes
    int32_t passes2 = 1;
    int32_t neighbourThreshold = 7; // a cell survives thinning when its score exceeds this + 1
    int32_t minimumArea = 11;       // cells
    int32_t maximumSide = 10;       // cells; larger rectangles are cut
    char name[64] = {};
};

// A zone: column, height level, row, width (columns), depth (rows).
struct RespawnZonePos
{
    uint16_t x = 0, level = 0, z = 0, w = 0, h = 0;
};

class RespawnZones : public MessageSystemListener
{
public:
    // Registers for every message of the current game mode (when there is one).
    explicit RespawnZones(GameNavigation* navigation);
    ~RespawnZones() override;

    // Message_ObjectEnabled adds its object, Message_ObjectDisabled removes it.
    void OnMessage(Message* message) override;
    // Builds zones over the current terrain and navigation; *data (new[], caller owns) gets the block of
    // 40 + 10 n bytes. False when no zone could be made.
    virtual bool BuildZones(const RespawnZoneParams& params, uint8_t** data, int* size);
    // Replaces the zones from a block (newer layout for version >= 32); the block stays the caller's.
    // A block whose sizes disagree or whose zones leave the grid is reported and leaves no zones.
    virtual bool Load(const void* data, int size, int version);
    virtual void DebugDraw() {}
    virtual void Update() {}
    int GetZoneCount() const { return m_zoneCount; }
    int GetDataSize() const { return 28 + 8 * m_zoneCount; }
    void ClearObjects() { m_objects.Clear(); }
    void AddObject(GameObject* object);
    void RemoveObject(GameObject* object) { m_objects.Remove(object); }
    const Array<GameObject*>& GetObjects() const { return m_objects; }
    virtual bool FindSpawnPosition(const Vector3& position, float radius, Vector3* out, bool avoidObjects);
    virtual bool GeneratePosition(Vector3* out, bool avoidObjects);
    virtual bool FindNearestSpawn(const Vector3& position, Vector3* out, bool avoidObjects);
    virtual int GetType() const { return 0; }
    void Reset();

    // Cuts a rectangle into pieces of at most maxSide, in bands of rows from its first row, each band from
    // its first column; the last band and piece take the remainder.
    static void CutRectangle(const RespawnZonePos& rect, int maxSide, Array<RespawnZonePos>& out);
    // Writes the newer-layout block of the current zones (new[], caller owns).
    uint8_t* WriteBlock(int* size) const;
    // The zone point for a query around position; false when there are no zones.
    bool ChooseZonePoint(const Vector3& position, Vector3* out, bool avoidObjects);
    const RespawnZonePos* GetZones() const { return m_zones; }

    bool drawZones = false;
    float progress = 0.0f;

protected:
    void CellOf(const Vector3& p, int* column, int* row, int* level) const;
    Vector3 CellToWorldRandom(int column, int row, int level) const;
    bool ZoneHoldsObject(const RespawnZonePos& zone) const;
    // The terrain's bounding box half extents (500, 500 without terrain).
    static Vector3 TerrainHalfExtents(float* halfHeight);
    static GeoTerrain* SceneTerrain();

    RespawnZoneParams m_params;
    float m_halfWidth = 500, m_halfDepth = 500, m_yOffset = 0, m_width = 1000, m_depth = 1000;
    float m_heightRange = 1000, m_cellWidth = 1, m_cellDepth = 1, m_heightStep = 1;
    RespawnZonePos* m_zones = nullptr;
    int m_zoneCount = -1;
    Array<GameObject*> m_objects;
    GameNavigation* m_navigation;
};

// Random points around the query, snapped onto the mesh; no grid, no zones.
class RespawnZonesSimple : public RespawnZones
{
public:
    using RespawnZones::RespawnZones;
    bool Load(const void*, int, int) override { return true; }
    void DebugDraw() override {}
    bool FindSpawnPosition(const Vector3& position, float radius, Vector3* out, bool avoidObjects) override;
    bool GeneratePosition(Vector3* out, bool avoidObjects) override;
    bool FindNearestSpawn(const Vector3& position, Vector3* out, bool avoidObjects) override;
    int GetType() const override { return 1; }

private:
    bool Snap(const Vector3& p, Vector3* out);
    bool Accept(const Vector3& p, Vector3* out, bool avoidObjects, int attempt);
};
