#pragma once
// EnvInstanceRenderer: one view's culling and instanced drawing of a map's environment objects. An update
// walks the manager's cells through a cell filter (the main view, a shadow cascade, the sea's two views),
// writes one 60-byte record per visible object into its own instance buffer and groups the records into
// batches, at most one near and one far batch per model (cells are in model order); the draws then issue
// one instanced draw per part and batch, grouped by texture. While the view, the manager and its objects
// stay as they were, the last result is kept and the buffer is not touched.
//
// The manager owns the main view's renderer; the shadow cascades and the sea keep their own. A renderer
// only names the manager's models between its update and the draws of the same frame.
#include "SDK/DataStructures/Array.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstancing.h"
#include "SDK/math/Frustum.h"

#include <cstdint>
#include <vector>

class BufferObject;
class EnvModelGeneric;
class EnvModelPart;
class EnvObjects;
class Graphics;
class RasterizerState;
struct EnvObjectCell;

struct InstanceBatch
{
    EnvModelGeneric* model = nullptr;
    uint32_t instanceOffset = 0; // byte offset of the first record in the instance buffer
    int32_t instanceCount = 0;
};

// Chooses the cells a view draws: each cell the filter does not skip is tested against the frustum (a cell
// of one object with the box test, visible counting as inside; others classified inside, intersecting or
// outside), the result kept in the cell's visibility, and a visible cell appended to the near or the far
// list. Returns how many objects the accepted cells hold.
using EnvCellFilter = int (*)(const Frustum& frustum, EnvObjects* manager, Array<EnvObjectCell*>& nearCells,
                              Array<EnvObjectCell*>& farCells);
// Every cell with a level of detail: near cells (lod 1) to the near list, far ones to the far list.
int EnvFilterMainView(const Frustum&, EnvObjects*, Array<EnvObjectCell*>&, Array<EnvObjectCell*>&);
// Cells of models that cast shadows; near only within a quarter of the middle LOD distance.
int EnvFilterShadow(const Frustum&, EnvObjects*, Array<EnvObjectCell*>&, Array<EnvObjectCell*>&);
// The sea's mirror: cells that reach below height 0.
int EnvFilterWaterA(const Frustum&, EnvObjects*, Array<EnvObjectCell*>&, Array<EnvObjectCell*>&);
// The sea's low view: near cells that reach low enough, far list only.
int EnvFilterWaterB(const Frustum&, EnvObjects*, Array<EnvObjectCell*>&, Array<EnvObjectCell*>&);

class EnvInstanceRenderer
{
public:
    // Empty lists, bound to the manager (may be null), reset. The instance buffer is made with the first
    // rebuild that has a device, so a renderer can be made before the device and without one.
    explicit EnvInstanceRenderer(EnvObjects* manager = nullptr);
    ~EnvInstanceRenderer();
    EnvInstanceRenderer(const EnvInstanceRenderer&) = delete;
    EnvInstanceRenderer& operator=(const EnvInstanceRenderer&) = delete;

    // Forgets the cached result: the next update rebuilds.
    void Reset();
    // Takes a cell the manager is about to delete off the culled lists, so the draws before the next update do
    // not read it (the batches name models, not cells).
    void ForgetCell(const EnvObjectCell* cell);
    // Whether the culled lists the draws read (the last update's) name the cell.
    bool NamesCell(const EnvObjectCell* cell) const;
    // Rebuilds the batches for the view unless the cached result still holds: same manager (and the same
    // build of it), same object count, nothing removed or falling since, and a frustum near the cached one
    // (planes within 0.99 in direction and a tolerance that grows with the scene's field of view). Returns
    // whether it rebuilt.
    bool Update(const Frustum& frustum, EnvCellFilter filter);

    // The main view: slots 0 to 3 by texture, heaviest first (then the traffic).
    void DrawMain();
    // Lamp parts (slots 4 and 5 with a lamp count), lit by the lamp colour table.
    void DrawEmissive();
    // Alpha-tested slots: slot 4 near (swaying with the manager's clock), slot 5 far.
    void DrawSecondary();
    // The sea's low view: the far slots (1 and 3) of every batch.
    void DrawMainLow();
    // The sea's low view: slot 5 of every batch.
    void DrawSecondaryLow();
    // A shadow cascade: slots 0 to 3, adjacent index ranges merged into one draw.
    void DrawShadow();
    // A shadow cascade: slots 4 and 5.
    void DrawShadowSecondary();

    int GetInstanceCount() const { return instanceCount; }
    // Records written by the last rebuild (at most the instance count; hidden objects of straddling cells are
    // left out).
    int GetWrittenCount() const { return writtenCount; }
    int GetRebuildCount() const { return rebuildCount; }
    const Array<InstanceBatch>& GetNearBatches() const { return nearBatches; }
    const Array<InstanceBatch>& GetFarBatches() const { return farBatches; }
    BufferObject* GetInstanceBuffer() const { return instanceBuffer; }
    // Draw calls issued since the last rebuild (tests and the benchmark).
    int drawCalls = 0;

    // The manager to draw; the owner sets it before each update.
    EnvObjects* manager = nullptr;

private:
    // Writes the cells' records at `out`, grouping them into batches; returns the records written.
    int FillBatches(const Array<EnvObjectCell*>& cells, Array<InstanceBatch>& batches, int written);
    bool BindBuffers(const EnvModelGeneric* model);
    // Fills the manager's buckets (near batches into slots 0 and 2, far ones into 1 and 3; every batch as far
    // when allFar) and draws them heaviest first.
    void DrawBuckets(bool allFar);
    bool DrawPart(const EnvModelPart* part, int slot, const InstanceBatch& batch, int mode, const Matrix* transform);
    // Models none of whose meshes became parts are drawn from their source model, copy by copy.
    void DrawPartless(bool depthOnly);
    void DrawSecondaryParts(RasterizerState* cull);
    Graphics* BeginOpaquePass(RasterizerState* cull);

    EnvObjects* lastManager = nullptr;
    uint32_t lastSerial = 0;
    uint32_t lastRevision = 0;
    Frustum cachedFrustum;
    int instanceCount = 0;
    int writtenCount = 0;
    int objectCount = 0;
    int listIndex = 0;
    int rebuildCount = 0;
    BufferObject* instanceBuffer = nullptr; // owned
    Array<InstanceBatch> nearBatches;
    Array<InstanceBatch> farBatches;
    Array<EnvObjectCell*> nearCells[2];
    Array<EnvObjectCell*> farCells[2];
    // The last rebuild's records, copied into the instance buffer when there is a device.
    std::vector<InstancePosRot> records;

public:
    const std::vector<InstancePosRot>& GetRecords() const { return records; }
};
