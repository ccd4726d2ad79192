/*
 * Builds a tunnel around a path and draws it. BuildFromPoints lets the base class make the spline,
 * sweeps a cross-section along it into m_mesh, and then builds caps at the mouths found against
 * the ground. RenderEditor draws the swept surface in the pass that suits its transparency and can
 * show the caps in plain colours. The width, side and texture values belong to each tunnel, while
 * the drawing and editing switches are static and shared by all of them.
 */
#include "SDK/GameMap/Script/defs/TunnelDef.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/TunnelStaticObject.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/VertexBufferType.h"

#include <cmath>
#include <cstdio>
#include <cstring>

KV_RCLASS_IMPLEMENT(TunnelDef, TunnelStaticDef)

const ScriptEnumName kTunnelSideShapeNames[] = {{TUNNEL_SIDE_STRAIGHT, "STRAIGHT"},
                                                {TUNNEL_SIDE_ROUNDED, "ROUNDED"},
                                                {0, nullptr}};

// ResetClassSettings repeats these starting values, so change both together.
bool TunnelDef::s_renderCaps = false;
bool TunnelDef::s_editMode = false;
bool TunnelDef::s_drawTerrain = true;
float TunnelDef::s_snapMouseDelta = 10.0f;
bool TunnelDef::s_navMeshDepthDisabled = true;

namespace tunnel_def
{
// Key prefixes in declaration order and the side each names (sides run top, right, bottom, left).
struct SideKeys
{
    int side;
    const char* shape;
    const char* angle;
    const char* visible;
    const char* collide;
};
// The table order sets the order of the properties, while the number picks the entry of sides: the
// second row declares the B_ keys but writes sides[2].
const SideKeys kSideKeys[4] = {
    {0, "T_shape", "T_angle", "T_visible", "T_collide"},
    {2, "B_shape", "B_angle", "B_visible", "B_collide"},
    {3, "L_shape", "L_angle", "L_visible", "L_collide"},
    {1, "R_shape", "R_angle", "R_visible", "R_collide"},
};
const char* const kUvKeys[5] = {"UV0", "UV1", "UV2", "UV3", "UV4"};

void AppendText(char* text, int capacity, const char* format, double a)
{
    // The scan stops at the capacity, so a text without a terminator is not read past its buffer.
    const size_t used = strnlen(text, size_t(capacity));
    // Needs room for at least one character and the terminator. With capacity 10, a text of 8
    // characters can take one more and a text of 9 is left as it is.
    if (used + 1 < size_t(capacity))
        std::snprintf(text + used, size_t(capacity) - used, format, a);
}
} // namespace tunnel_def

TunnelDef::TunnelDef() { TunnelDef::Clear(); }

void TunnelDef::CopyTo(ScriptDef* target)
{
    TunnelStaticDef::CopyTo(target);
    TunnelDef* to = target ? RCast<TunnelDef>(target) : nullptr;
    if (!to || to == this)
        return;
    // Only settings are taken over here. The target's mesh and caps follow from its own
    // BuildFromPoints.
    to->width = width;
    to->height = height;
    to->segLen = segLen;
    to->subDiv = subDiv;
    to->tiling = tiling;
    to->mirror = mirror;
    for (int i = 0; i < 4; ++i)
        to->sides[i] = sides[i];
    for (int i = 0; i < 5; ++i)
        to->uv[i] = uv[i];
    // The pointer is copied, so both tunnels use the same texture.
    to->texture = texture;
    to->genCaps = genCaps;
    to->transparent = transparent;
}

void TunnelDef::Clear()
{
    TunnelStaticDef::Clear();
    width = 30.0f;
    height = 30.0f;
    segLen = 25.0f;
    subDiv = 6;
    tiling = 1;
    mirror = true;
    for (TunnelSide& side : sides)
        side = TunnelSide();
    const float uvs[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(uv, uvs, sizeof(uv));
    texture = nullptr;
    genCaps = true;
    extraCaps = 8.0f;
    portalDist = 20.0f;
    expand = -0.8f;
    transparent = false;
    animSpeed = 0.0f;
    // Set after the base clear so that these values win; the mask has every bit set.
    team = 126;
    spawnMask = 0xFFFFFFFFu;
    m_scroll = 0.0f;
}

void TunnelDef::ResetClassSettings()
{
    MapPathDef::ResetClassSettings();
    s_renderCaps = false;
    s_editMode = false;
    s_drawTerrain = true;
    s_snapMouseDelta = 10.0f;
    s_navMeshDepthDisabled = true;
}

void TunnelDef::DeclareClassSettings()
{
    if (!AddProperty(SVT_BOOL, &s_renderCaps, "render_caps") || !AddProperty(SVT_BOOL, &s_editMode, "edit_mode") ||
        !AddProperty(SVT_BOOL, &s_drawTerrain, "draw_terrain") ||
        !AddProperty(SVT_FLOAT, &s_snapMouseDelta, "st_snapMouseDelta"))
        return;
    AddProperty(SVT_BOOL, &s_navMeshDepthDisabled, "st_navMeshDepthDisabled");
}

void TunnelDef::DeclareProperties()
{
    using namespace tunnel_def;
    TunnelStaticDef::DeclareProperties();
    // These records come from the base declaration, so they can be found only after it has run. A
    // missing one is skipped.
    for (const char* key : {"spawnAtStart", "SpawnGameModeMask"})
        if (ScriptValue* v = FindProperty(key))
            v->SetShown(true)->SetSaved(true);
    if (ScriptValue* v = FindProperty("loop"))
        v->SetShown(false);

    // Returns whether the record was added, so calls can be chained with || and the first failure
    // ends the declaration.
    auto ranged = [this](int kind, void* member, const char* key, float low, float high) {
        ScriptValue* v = AddProperty(kind, member, key);
        if (v)
            v->SetRange(low, high);
        return v != nullptr;
    };
    if (!ranged(SVT_FLOAT, &width, "width", 1, 200) || !ranged(SVT_FLOAT, &height, "height", 1, 200) ||
        !ranged(SVT_FLOAT, &segLen, "seg_len", 1, 50) || !ranged(SVT_INT32, &subDiv, "subDiv", 4, 12) ||
        !ranged(SVT_INT32, &tiling, "tiling", 1, 10) || !AddProperty(SVT_BOOL, &mirror, "mirror"))
        return;
    for (const SideKeys& keys : kSideKeys)
    {
        // The records point straight into the side's entry, so an edited value lands in the tunnel
        // without a copy step.
        TunnelSide& side = sides[keys.side];
        ScriptValue* v = AddProperty(SVT_INT32, &side.shape, keys.shape);
        if (!v)
            return;
        v->SetEnum(kTunnelSideShapeNames);
        if (!ranged(SVT_FLOAT, &side.angle, keys.angle, 10, 180) ||
            !AddProperty(SVT_BOOL, &side.visible, keys.visible) || !AddProperty(SVT_BOOL, &side.collide, keys.collide))
            return;
    }
    for (int i = 0; i < 5; ++i)
        if (!ranged(SVT_FLOAT, &uv[i], kUvKeys[i], 0, 1))
            return;
    if (!AddProperty(SVT_TEXTURE, &texture, "texture") || !AddProperty(SVT_BOOL, &genCaps, "gen_caps") ||
        !ranged(SVT_FLOAT, &extraCaps, "extra_caps", 0, 50) || !ranged(SVT_FLOAT, &portalDist, "portal_dist", 0, 50) ||
        !ranged(SVT_FLOAT, &expand, "expand", -10, 10) || !AddProperty(SVT_BOOL, &transparent, "transparent"))
        return;
    ranged(SVT_FLOAT, &animSpeed, "anim_speed", -10, 10);
}

bool TunnelDef::IsPropertyEditable(ScriptValue* record)
{
    if (!record)
        return true;
    // An angle can be edited only while its own side is rounded: "T_angle" depends on sides[0],
    // "R_angle" on sides[1]. Keys that match no row stay editable.
    for (const tunnel_def::SideKeys& keys : tunnel_def::kSideKeys)
        if (strcmp(record->key, keys.angle) == 0)
            return sides[keys.side].shape == TUNNEL_SIDE_ROUNDED;
    return true;
}

void TunnelDef::Describe(char* text, int capacity)
{
    MapPathDef::Describe(text, capacity);
    // The base has already written its text, so the poly count is appended. A null or zero-sized
    // buffer is left alone.
    if (text && capacity > 0)
        tunnel_def::AppendText(text, capacity, "Poly count: <b>%.0f</b><br>", double(m_mesh.GetPolyCount()));
}

TunnelProfileSettings TunnelDef::GetProfileSettings() const
{
    TunnelProfileSettings settings;
    settings.width = width;
    settings.height = height;
    settings.subDiv = subDiv;
    for (int i = 0; i < 4; ++i)
        settings.sides[i] = sides[i];
    std::memcpy(settings.uv, uv, sizeof(uv));
    return settings;
}

bool TunnelDef::BuildFromPoints()
{
    // Without a spline there is nothing to sweep, so this method then leaves m_mesh and m_caps
    // untouched.
    if (!MapPathDef::BuildFromPoints())
        return false;
    // The order matters: the sweep carries the profile along the spline, and the caps are added
    // through the mesh, so they come last.
    m_mesh.BuildProfile(GetProfileSettings());
    m_mesh.Sweep(segLen, m_spline, tiling, mirror);
    BuildCaps();
    return true;
}

void TunnelDef::BuildCaps(const std::function<float(float, float)>& groundAt)
{
    // Cleared before the length check, so a path without length ends up with no caps instead of
    // the old ones.
    m_caps.Clear();
    // An empty function means the terrain's own height; a caller may pass another ground to
    // measure against. The height depends on x and z, so y is given as 0.
    const std::function<float(float, float)> ground =
        groundAt ? groundAt : [](float x, float z) { return GetTerrainHeightClamped(Vector3(x, 0.0f, z)); };
    const float length = m_spline.GetLength();
    // Written as a negation so that a length that is not a number is refused along with zero and
    // negative ones.
    if (!(length > 0.0f))
        return;
    const TunnelCapSettings settings{extraCaps, portalDist, expand};
    // Each mouth is a distance along the path plus a direction. Both the search and AddCap use the
    // same ground function, so the caps fit the mouths that were found.
    const std::vector<TunnelMouth> mouths =
        FindTunnelMouths(length, [this](float d) { return GetPointAtDistance(d); }, ground);
    for (const TunnelMouth& mouth : mouths)
        m_mesh.AddCap(m_caps, m_spline, mouth.distance, mouth.direction, settings, ground);
}

void TunnelDef::Update()
{
    MapPathDef::Update();
    // A positive speed lowers the value: speed 0.5 over a frame of 0.02 gives -0.01.
    m_scroll -= animSpeed * FrameTime;
    // A non-number speed or step would never come back into range.
    if (!std::isfinite(m_scroll))
        m_scroll = 0.0f;
    // The remainder keeps its sign, so -1.25 becomes -0.25 and the value stays between -1 and 1.
    // Without this it would grow until small steps were lost to rounding.
    m_scroll = std::fmod(m_scroll, 1.0f);
}

GameObject* TunnelDef::NewGameObject() { return new TunnelStaticObject(this); }

void TunnelDef::DrawSurface()
{
    Graphics* device = Graphics::GetInstance();
    // A tunnel that has not been swept yet has no sections and draws nothing.
    if (!device || m_mesh.GetSectionCount() <= 0)
        return;
    // Culling is off so that the walls show from inside and outside.
    device->rasterizerState = RasterNoCull;
    device->SetPendingTexture(0, texture); // bound when the draw applies its states
    device->SetCurrentBuffer(BufferObject::DefaultVertex);
    device->SetCurrentBuffer(BufferObject::DefaultIndex);
    device->DrawIndexedPosTex(DRAW_TRIANGLE_STRIP, m_mesh.GetVertices(), m_mesh.GetStripIndices(),
                              m_mesh.GetStripIndexCount(), Matrix());
    // This does not bring back the caller's state; RenderEditor does that at its end.
    device->rasterizerState = RasterCullBack;
}

void TunnelDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || (pass != 0 && pass != 1))
        return;
    // DrawSurface and the cap drawing change these states freely, because all four are put back at
    // the end.
    BlendState* blend = device->blendState;
    DepthState* depth = device->depthState;
    StencilState* stencil = device->stencilState;
    RasterizerState* raster = device->rasterizerState;
    if (s_editMode)
        device->depthState = DepthTestOnly;
    if (texture)
    {
        texture->SetFilterState(FilterTrilinear);
        texture->SetWrapState(WrapRepeat);
    }
    // An opaque tunnel is drawn in pass 1 and a transparent one in pass 0, so the surface appears
    // once per frame's pair of passes. Without a texture it is drawn in neither.
    if (pass == 1 && !transparent && texture)
        DrawSurface();
    if (pass == 0 && transparent && texture)
    {
        // Set whether or not edit mode is on, as a transparent surface needs this depth state in
        // both cases.
        device->depthState = DepthTestOnly;
        DrawSurface();
    }
    if (pass == 0 && s_renderCaps)
    {
        // The current colour is not among the four states saved above, so the cap drawing saves
        // and restores it by itself.
        const float saved[4] = {device->color[0], device->color[1], device->color[2], device->color[3]};
        auto draw = [device](const std::vector<Vector3>& points, const std::vector<uint16_t>& indices,
                             const float (&colour)[4]) {
            // An empty vector may give a null data pointer, so it never reaches the device.
            if (indices.empty())
                return;
            std::memcpy(device->color, colour, sizeof(colour));
            device->DrawIndexedWithTransform(VertexBufferType::Pos, DRAW_TRIANGLES, points.data(), indices.data(),
                                             int32_t(indices.size()), Matrix());
        };
        device->SetCurrentBuffer(BufferObject::DefaultVertex);
        device->SetCurrentBuffer(BufferObject::DefaultIndex);
        // The stencil cap is red and keeps the culling in force. The two collision lists, blue for
        // the start and yellow for the end, are drawn without culling so that they show from both
        // sides.
        draw(m_caps.stencil, m_caps.stencilIndices, {1.0f, 0.0f, 0.0f, 1.0f});
        device->rasterizerState = RasterNoCull;
        draw(m_caps.colStart, m_caps.colStartIndices, {0.0f, 0.0f, 1.0f, 1.0f});
        draw(m_caps.colEnd, m_caps.colEndIndices, {1.0f, 1.0f, 0.0f, 1.0f});
        std::memcpy(device->color, saved, sizeof(saved));
    }
    device->blendState = blend;
    device->depthState = depth;
    device->stencilState = stencil;
    device->rasterizerState = raster;
}
