#pragma once
// The map definition of a rail track (keyword "rail"): a path along which a track of constant cross-section
// is generated. Each ring of the track has four corners (outer foot, outer top, inner top, inner foot); one
// triangle strip covers the outer side, the top and the inner side, and six collision triangles per
// section cover the same faces for the rail's static body. The rail's game object (RailObject) draws it
// and builds its body from the collision list.
//
// Sections: the spline's length divided by "seg_len", truncated, at most kMaxSections. A "seg_len" of 0 or
// below, or a path shorter than one section, builds no track (no section count to divide the length by).
// The arrays grow, never shrink; Clear frees them. Each build also copies the vertices and the strip into
// the two "rail" GPU buffers, which RenderEditor draws from; DrawRail draws from the arrays. Without a
// device there are no buffers: the arrays, DrawRail and the collision list still work, RenderEditor draws
// nothing.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/Graphics/VertexPosTex.h"

#include <cstdint>

class BufferObject;
class Texture2D;

class RailDef : public MapPathDef
{
    KV_RCLASS_DECLARE(RailDef, MapPathDef)

    static constexpr int kMaxSections = 512;
    static constexpr const char* kTextureName = "data/models/textures/rail_road.png";

    RailDef();
    ~RailDef() override;

    // The path's own copy ("loop"); the rail's six values stay the copy's.
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void ResetClassSettings() override {}
    void DeclareProperties() override;
    void DeclareClassSettings() override {}
    // "Path len" then "Poly count" (sections × 6 triangles).
    void Describe(char* text, int capacity) override;
    const char* GetKeyword() const override { return "rail"; }
    // Both build when the points changed, so the track exists before the match runs.
    void OnMatchStart() override { Update(); }
    void RenderEditor(int pass) override;
    GameObject* NewGameObject() override;
    bool BuildFromPoints() override;

    // The track strip with the rail texture at the identity transform, from the arrays (nothing without
    // sections).
    void DrawRail();
    // The two "rail" buffers (null without a device or before the first build).
    BufferObject* GetVertexBuffer() const { return m_vertexBuffer; }
    BufferObject* GetIndexBuffer() const { return m_indexBuffer; }

    int GetSectionCount() const { return m_sectionCount; }
    int GetVertexCount() const { return m_sectionCount > 0 ? 4 * (m_sectionCount + 1) : 0; }
    int GetStripIndexCount() const { return m_sectionCount > 0 ? 6 * m_sectionCount + 10 : 0; }
    int GetCollisionIndexCount() const { return 18 * m_sectionCount; }
    const VertexPosTex* GetVertices() const { return m_vertices.begin(); }
    const uint16_t* GetStripIndices() const { return m_strip.begin(); }
    const uint16_t* GetCollisionIndices() const { return m_collision.begin(); }
    int GetCapacity() const { return m_capacity; }

    float topWidth = 5.0f;      // "top_width"
    float bottomWidth = 6.0f;   // "bottom_width"
    float topHeight = 0.5f;     // "top_height"
    float bottomHeight = 0.1f;  // "bottom_height"
    int32_t index = 0;          // "index": quarter of the texture across u
    float segLen = 25.0f;       // "seg_len"

private:
    void FreeGeometry();
    // Step 8 of a build: the vertices and the strip into the two buffers.
    void FillBuffers();
    // Texture loaded on first draw (the texture cache needs a device).
    Texture2D* GetTrackTexture();

    int m_sectionCount = 0;
    int m_capacity = 0; // rings the arrays hold
    Array<VertexPosTex> m_vertices;
    Array<uint16_t> m_strip;
    Array<uint16_t> m_collision;
    Texture2D* m_texture = nullptr;
    bool m_textureTried = false;
    BufferObject* m_vertexBuffer = nullptr; // capacity x 80 bytes: four VertexPosTex a ring
    BufferObject* m_indexBuffer = nullptr;  // capacity x 12 + 8 bytes: the strip's indices
};
