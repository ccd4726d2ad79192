#pragma once
// ProcForestRenderer: the forest drawn into one sun-shadow view. A small second copy of the forest's near-tree
// collection: the trees around the main camera that fall inside the shadow view go into this renderer's own
// instance buffer and are drawn depth-only (trunks, crowns), with the falling trees one by one and the
// forest's billboard patches of the camera pass (those outside the shadow view are only flagged hidden).
//
// The shadow pass keeps one per shadow view and sets `forest` before every Update. Main thread only, during
// the render; the forest's worker has finished by then.
#include "SDK/DataStructures/Array.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/math/Frustum.h"

#include <cstdint>

class BufferObject;

class ProcForestRenderer
{
public:
    // The shadow pass gives 100: trees beyond min(g, maxDistance) from the camera cast through their billboards.
    explicit ProcForestRenderer(float maxDistance);
    ~ProcForestRenderer();
    ProcForestRenderer(const ProcForestRenderer&) = delete;
    ProcForestRenderer& operator=(const ProcForestRenderer&) = delete;

    // Collects for the shadow view; skipped while the main camera stays in its cell, no tree falls, no cell
    // changed its group, the forest is the same and the view moved less than 5 units and about 8 degrees.
    void Update(const Frustum& shadowFrustum);
    // Depth-only draws into the current target with the current (shadow) view matrices.
    void Draw();

    ProceduralForest* forest = nullptr;

    // ---- Read access (tests) ----
    float GetRadius() const { return m_radius; }
    float GetInnerRadiusSquared() const { return m_innerSquared; }
    int GetTotal() const { return m_total; }
    int GetCount(int kind) const { return kind >= 0 && kind < 8 ? m_lists[kind].items.Length() : 0; }
    int GetCollections() const { return m_collections; }

private:
    struct KindList
    {
        const ForestKind* kind = nullptr;
        Array<ForestNearInstance> items;
        uint32_t byteOffset = 0;
    };
    void Collect(int row, int column, const Frustum& frustum);

    KindList m_lists[ProceduralForest::kKindCount];
    float m_maxDistance = 100.0f;
    float m_radius = 0.0f;
    float m_radiusSquared = 0.0f;
    float m_innerSquared = 0.0f;
    int m_total = 0;
    int m_collections = 0;
    const ProceduralForest* m_lastForest = nullptr;
    uint32_t m_lastGroupChanges = 0;
    int m_lastRow = -1;
    int m_lastColumn = -1;
    Frustum m_frustum;
    BufferObject* m_buffer = nullptr;
};
