/*
 * Turns a spline into a rail track and draws it. BuildFromPoints cuts the path into equal
 * sections, lays a ring of four vertices at each section border, links the rings into one triangle
 * strip and a separate collision list, and has FillBuffers copy vertices and strip to the GPU. The
 * section count ties it together: the index counts, both draw methods and the description derive
 * from it, so it must match what the arrays hold.
 */
#include "SDK/GameMap/Script/defs/RailDef.h"

#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/RailObject.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureLoader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

KV_RCLASS_IMPLEMENT(RailDef, MapPathDef)

RailDef::RailDef() { RailDef::Clear(); }

RailDef::~RailDef() { FreeGeometry(); }

void RailDef::CopyTo(ScriptDef* target) { MapPathDef::CopyTo(target); }

void RailDef::Clear()
{
    MapPathDef::Clear();
    topWidth = 5.0f;
    bottomWidth = 6.0f;
    topHeight = 0.5f;
    bottomHeight = 0.1f;
    index = 0;
    segLen = 25.0f;
    // Team 126 is neutral, and the mask with all bits set matches any spawn mode. Both follow the
    // base Clear so that it cannot overwrite them.
    team = 126;
    spawnMask = 0xFFFFFFFFu;
    FreeGeometry();
}

// Runs from the constructor too, through Clear, when both buffers are still null and deleting them
// does nothing. The zero section count makes both draw methods return early, and the zero capacity
// forces the next build that lays sections to allocate arrays and buffers again.
void RailDef::FreeGeometry()
{
    m_vertices.Free();
    m_strip.Free();
    m_collision.Free();
    delete m_vertexBuffer;
    delete m_indexBuffer;
    m_vertexBuffer = m_indexBuffer = nullptr;
    m_sectionCount = 0;
    m_capacity = 0;
}

// Needs the section count of the current build, since the byte sizes come from it. A buffer that
// is missing, too small or cannot be mapped is skipped without failing the build.
void RailDef::FillBuffers()
{
    const struct
    {
        BufferObject* buffer;
        const void* data;
        size_t bytes;
    } copies[] = {
        {m_vertexBuffer, m_vertices.begin(), sizeof(VertexPosTex) * size_t(GetVertexCount())},
        {m_indexBuffer, m_strip.begin(), sizeof(uint16_t) * size_t(GetStripIndexCount())},
    };
    for (const auto& c : copies)
        if (c.buffer && c.bytes <= c.buffer->GetSize())
            if (void* mapped = c.buffer->MapNext())
            {
                std::memcpy(mapped, c.data, c.bytes);
                c.buffer->Unmap();
            }
}

void RailDef::DeclareProperties()
{
    MapPathDef::DeclareProperties();
    if (!AddProperty(SVT_FLOAT, &topWidth, "top_width") || !AddProperty(SVT_FLOAT, &bottomWidth, "bottom_width") ||
        !AddProperty(SVT_FLOAT, &topHeight, "top_height") ||
        !AddProperty(SVT_FLOAT, &bottomHeight, "bottom_height"))
        return;
    ScriptValue* v = AddProperty(SVT_INT32, &index, "index");
    if (!v)
        return;
    v->SetRange(0, 3);
    AddProperty(SVT_FLOAT, &segLen, "seg_len");
}

void RailDef::Describe(char* text, int capacity)
{
    MapPathDef::Describe(text, capacity);
    if (!text || capacity <= 0)
        return;
    // The line is appended to the base text, so the end of that text is looked for within the
    // capacity; with no room beyond the terminator nothing is added.
    const size_t used = strnlen(text, size_t(capacity));
    if (used + 1 >= size_t(capacity))
        return;
    // Six triangles per section: two for each of the three faces, so 4 sections give 24.
    std::snprintf(text + used, size_t(capacity) - used, "Poly count: <b>%d</b><br>", m_sectionCount * 6);
}

GameObject* RailDef::NewGameObject() { return new RailObject(this); }

bool RailDef::BuildFromPoints()
{
    if (!MapPathDef::BuildFromPoints())
        return false;
    const float length = m_spline.GetLength();
    // No section fits (or the length is no number): nothing to lay, and no section length to step by.
    // A hair of tolerance: a spline measured a rounding short of whole sections keeps the last one.
    const float sections = segLen > 0.0f && std::isfinite(length) ? length / segLen + 1e-4f : 0.0f;
    // The limit is compared as a float before the conversion, because a tiny segment length can
    // give a quotient too large for an int.
    int count = sections >= float(kMaxSections) ? kMaxSections : int(sections);
    if (count < 1)
    {
        // Still a successful build: the arrays keep their old content, but a count of 0 keeps it
        // from being drawn or used.
        m_sectionCount = 0;
        return true;
    }
    // The sections are stretched to fill the whole path: length 110 with a segment length of 25
    // gives 4 sections of 27.5 each.
    const float step = length / float(count);
    // A path of n sections has n + 1 rings. Arrays and buffers are replaced together and only on
    // growth, so a shorter path reuses them.
    if (m_capacity < count + 1)
    {
        m_capacity = count + 1;
        m_vertices.SetSize(4 * m_capacity);
        // Three faces of two indices per ring, plus two joining indices at each of the two face
        // changes: 4 sections need 6 * 5 + 4 = 34. The index buffer below has the same size in
        // bytes, at two bytes an index.
        m_strip.SetSize(6 * m_capacity + 4);
        m_collision.SetSize(18 * m_capacity);
        delete m_vertexBuffer;
        delete m_indexBuffer;
        m_vertexBuffer = m_indexBuffer = nullptr;
        if (Graphics::GetInstance())
        {
            m_vertexBuffer = CreateVertexBuffer("rail", uint32_t(m_capacity) * 4 * sizeof(VertexPosTex), false);
            m_indexBuffer = CreateIndexBuffer("rail", uint32_t(m_capacity) * 12 + 8, false);
        }
    }
    m_sectionCount = count;

    const float u0 = float(index) * 0.25f;
    // The outer tenths of the texture quarter go to the sides and the rest to the top. Index 1
    // gives 0.25, 0.275, 0.475 and 0.5.
    const float us[4] = {u0, u0 + 0.025f, u0 + 0.225f, u0 + 0.25f};
    for (int i = 0; i <= count; ++i)
    {
        const float d = float(i) * step;
        TPosTangPair pt;
        m_spline.GetPosTangAtDistance(d, pt);
        Vector3 t = pt.tangent;
        const float tl = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        // A zero tangent is left as it is to avoid dividing by zero; its ring then has no width.
        if (tl > 0.0f)
            t = Vector3(t.x / tl, t.y / tl, t.z / tl);
        // up × T; left unnormalised so a slope narrows the track by its cosine.
        const Vector3 side(t.z, 0.0f, -t.x);
        const Vector3& p = pt.position;
        // Unless the segment floats, the terrain height replaces the spline's own height.
        const float ground = IsSegmentFloating(d) ? p.y : GetTerrainHeightClamped(p);
        const float halfBottom = bottomWidth * 0.5f;
        const float halfTop = topWidth * 0.5f;
        VertexPosTex* ring = &m_vertices[4 * i];
        ring[0].position = Vector3(p.x + side.x * halfBottom, ground - bottomHeight, p.z + side.z * halfBottom);
        ring[1].position = Vector3(p.x + side.x * halfTop, ground + topHeight, p.z + side.z * halfTop);
        ring[2].position = Vector3(p.x - side.x * halfTop, ground + topHeight, p.z - side.z * halfTop);
        ring[3].position = Vector3(p.x - side.x * halfBottom, ground - bottomHeight, p.z - side.z * halfBottom);
        for (int c = 0; c < 4; ++c)
        {
            ring[c].u = us[c];
            // Alternates 0 and 1 from ring to ring, so the texture is mirrored in every second
            // section.
            ring[c].v = float(i % 2);
        }
    }

    // One strip over the three faces, the faces joined by degenerate triangles.
    int k = 0;
    // With at most 512 sections the highest vertex index is 4 * 512 + 3 = 2051, which fits 16
    // bits.
    const uint16_t n = uint16_t(count);
    for (int face = 0; face < 3; ++face)
    {
        if (face > 0)
        {
            // Repeats the last index of the previous face, then the first of the next. With 4
            // sections, face 1 is joined as 16, 17, 17, 1, 1, 2. Each face starts at an even place
            // in the strip, so the winding stays the same.
            m_strip[k++] = uint16_t(4 * n + face);
            m_strip[k++] = uint16_t(face);
        }
        for (int r = 0; r <= count; ++r)
        {
            m_strip[k++] = uint16_t(4 * r + face);
            m_strip[k++] = uint16_t(4 * r + face + 1);
        }
    }

    for (int s = 0; s < count; ++s)
    {
        const uint16_t t = uint16_t(4 * s);
        // Two triangles per face between this ring and the next, whose corners are 4 higher.
        // Section 1 starts with 4, 8, 9 and 4, 9, 5.
        const uint16_t tri[18] = {t,     uint16_t(t + 4), uint16_t(t + 5), t,               uint16_t(t + 5),
                                  uint16_t(t + 1), uint16_t(t + 1), uint16_t(t + 5), uint16_t(t + 6),
                                  uint16_t(t + 1), uint16_t(t + 6), uint16_t(t + 2), uint16_t(t + 2),
                                  uint16_t(t + 6), uint16_t(t + 7), uint16_t(t + 2), uint16_t(t + 7),
                                  uint16_t(t + 3)};
        std::memcpy(&m_collision[18 * s], tri, sizeof(tri));
    }
    FillBuffers();
    return true;
}

Texture2D* RailDef::GetTrackTexture()
{
    // The flag is set before loading, so a failed load is not repeated on each draw.
    if (!m_textureTried)
    {
        m_textureTried = true;
        m_texture = LoadTexture(kTextureName, FilterTrilinear, WrapRepeat, false);
    }
    return m_texture;
}

void RailDef::RenderEditor(int pass)
{
    if (pass != 1 || m_sectionCount <= 0)
        return;
    Graphics* device = Graphics::GetInstance();
    if (!device || !m_vertexBuffer || !m_indexBuffer)
        return;
    device->SetPendingTexture(0, GetTrackTexture());
    device->depthState = DepthDefault;
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterizerState::CullNone;
    // With the two buffers current, the vertex and index pointers are offsets into them.
    device->SetCurrentBuffer(m_vertexBuffer);
    device->SetCurrentBuffer(m_indexBuffer);
    device->DrawIndexedPosTex(DRAW_TRIANGLE_STRIP, nullptr, nullptr, GetStripIndexCount(), Matrix());
    // Puts the placeholders back, so that a later draw passing client memory addresses does not
    // have them read as offsets into the rail's buffers.
    device->SetCurrentBuffer(BufferObject::DefaultVertex);
    device->SetCurrentBuffer(BufferObject::DefaultIndex);
}

// Sets no depth, blend or culling state, unlike RenderEditor, so those already on the device
// apply.
void RailDef::DrawRail()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || m_sectionCount <= 0)
        return;
    // Unit 0 is bound when the draw applies its states: a texture bound at once would be replaced there.
    device->SetPendingTexture(0, GetTrackTexture());
    // The arrays live in client memory: the placeholder buffers make the draw read them as addresses
    // (another model's buffers may still be current).
    device->SetCurrentBuffer(BufferObject::DefaultVertex);
    device->SetCurrentBuffer(BufferObject::DefaultIndex);
    device->DrawIndexedPosTex(DRAW_TRIANGLE_STRIP, m_vertices.begin(), m_strip.begin(), GetStripIndexCount(), Matrix());
}
